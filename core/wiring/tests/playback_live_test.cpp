// Playback of taught points through the ticking core in simulation: forward
// and backward continuous playback reach every point in order, a repeat count
// plays the list that many times, and a dwell holds the arm for its cycles.
// The points are taught into the core's store directly; the arm is brought to
// the first point by the move-to-point request, as a client does. ini_sys()
// starts the one core of this program (see the environment in main).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "core/model/kinematics.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/procedures/supervision/motion_supervisor.hpp"
#include "core/procedures/supervision/playback.hpp"
#include "core/wiring/tests/live_core.hpp"

namespace zr70 {
namespace {

using testing::done;
using testing::slot0;
using testing::ticks;
using testing::word;

using testing::host;
using testing::reply;
using testing::wait_for;

constexpr int kArm = 6;
constexpr int32_t kKey = 1;
constexpr double kDeg = 3.14159265359 / 180.0;
// Within this of a taught point the arm counts as standing at it; the points
// lie 6 degrees and more apart, the in-position check of simulation is 0.01.
constexpr double kAtPointDeg = 0.05;

int32_t supervision() {
    return word(slot0().state.supervision_state);
}
double joint_rad(int axis) {
    return word(slot0().block.servo_status[kServoJointCounts + axis]) * kRadPerCount;
}

void send(int32_t cls, int32_t code, int32_t arg0 = 0, int32_t mask = 127) {
    RequestBlock& q = host().request;
    const int32_t ack = load_acquire(reply().ack_count);
    q.cmd_class = cls;
    q.cmd_code = code;
    q.cmd_arg0 = arg0;
    q.cmd_axis_mask = mask;
    for (float& v : q.cmd_axis_values) v = 0.0f;
    testing::signal_request();
    ASSERT_TRUE(wait_for([&] { return load_acquire(reply().ack_count) != ack; }));
}

void run_to_completion(int32_t cls, int32_t code, int32_t arg0 = 0, int32_t mask = 127) {
    const int32_t before = done();
    send(cls, code, arg0, mask);
    ASSERT_TRUE(wait_for([&] { return done() != before; }, 60000));
}

struct Taught {
    double deg[kAxisCount];
    int32_t dwell_10ms = 0;
};

// EACH points of key 1 in the order given, quick ramps, the head current.
void teach_each_points(const std::vector<Taught>& points) {
    TeachStore& store = testing::arm().teach;
    TeachArmContext ctx = teach_arm_context(testing::slot0());
    int32_t id = 0;
    for (const Taught& p : points) {
        for (int i = 0; i < kAxisCount; ++i) ctx.joints_rad[i] = static_cast<float>(p.deg[i] * kDeg);
        ASSERT_EQ(store.teach_insert_after(0, kKey, 0, 4, ctx), 0);
        PointImage image;
        ASSERT_EQ(store.copy_point_data(0, PointRef::kCurrent, 0, image), 0);
        image.data.id = ++id;
        image.data.second_speed = 0.5f;  // rad/s
        image.data.startup_time = 10;    // 0.1 s
        image.data.shutdown_time = 10;
        image.data.dwell_10ms = p.dwell_10ms;
        ASSERT_EQ(store.load_point_image(0, 0, image, nullptr), 0);
    }
    ASSERT_EQ(store.renumber_points(0), 0);
    ASSERT_EQ(store.teach_point_count(0), static_cast<int32_t>(points.size()));
}

void go_head() {
    testing::arm().teach.teach_go_head(0, ArcPhase{slot0().state.at_arc_end, slot0().state.at_point});
}
void go_tail() {
    testing::arm().teach.teach_go_tail(0, ArcPhase{slot0().state.at_arc_end, slot0().state.at_point});
}

// Simulation started, the arm at rest in the servo lock, then moved to the
// current point: the arm waits for playback start.
void arm_at_current_point() {
    const int32_t before = done();
    send(4, 301);
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
    ASSERT_TRUE(wait_for([] { return word(slot0().state.link_running) == 1; }));
    run_to_completion(1, 9, 0, 127);
    ASSERT_EQ(arm_state_number(testing::slot0()), 23);
    run_to_completion(1, 75);
    ASSERT_EQ(load_acquire(reply().result_code), 0);
    ASSERT_EQ(arm_state_number(testing::slot0()), 22);
}

// The index of the taught point the arm stands at, -1 between points.
int at_point(const std::vector<Taught>& points) {
    for (size_t k = 0; k < points.size(); ++k) {
        bool near = true;
        for (int i = 0; i < kAxisCount && near; ++i)
            near = std::fabs(joint_rad(i) - points[k].deg[i] * kDeg) < kAtPointDeg * kDeg;
        if (near) return static_cast<int>(k);
    }
    return -1;
}

// Runs a playback request to its completion and gives the points the arm
// came to rest at, in order (a point is listed again only after the arm
// was at another one).
// The index of the taught point whose tip position the arm's tip passes
// within 2 mm of (for points an interpolated segment passes through, where the
// redundant arm need not take the taught joint angles), or -1.
int tip_at_point(const std::vector<Taught>& points, size_t k) {
    float joints[kAxisCount], rotation[9], taught[3];
    for (int i = 0; i < kAxisCount; ++i) joints[i] = static_cast<float>(points[k].deg[i] * kDeg);
    forward_kinematics(slot0().geometry, joints, rotation, taught);
    const ArmPose& now = slot0().block.current_pose;
    double d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = now.position[i] - taught[i];
        d2 += d * d;
    }
    return d2 < 4.0 ? static_cast<int>(k) : -1;
}

std::vector<int> play(int32_t code, int32_t repeat, const std::vector<Taught>& points,
                      int passed_through = -1) {
    std::vector<int> visits;
    const int32_t before = done();
    send(1, code, repeat);
    const bool ended = wait_for(
        [&] {
            int k = at_point(points);
            if (k < 0 && passed_through >= 0) k = tip_at_point(points, static_cast<size_t>(passed_through));
            if (k >= 0 && (visits.empty() || visits.back() != k)) visits.push_back(k);
            return done() != before;
        },
        120000);
    EXPECT_TRUE(ended);
    return visits;
}

const std::vector<Taught> kThreePoints = {
    {{0, 10, 0, 20, 0, 10, 0}},
    {{8, 16, 0, 26, 0, 4, 6}},
    {{16, 10, 0, 32, 6, 10, 12}},
};

TEST(Playback, ForwardPlaysEveryEachPointInOrderAndEndsAtTheLast) {
    teach_each_points(kThreePoints);
    go_head();
    arm_at_current_point();
    const std::vector<int> visits = play(14, 0, kThreePoints);
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(load_acquire(reply().result_code), 0);
    EXPECT_EQ(supervision(), 0);
    EXPECT_EQ(testing::arm().teach.current_point_number(0), 3);
    // The end of a single pass leaves the arm in the playback servo lock.
    EXPECT_EQ(arm_state_number(testing::slot0()), 15);
}

TEST(Playback, BackwardPlaysFromTheLastPointToTheHead) {
    teach_each_points(kThreePoints);
    go_tail();
    arm_at_current_point();
    const std::vector<int> visits = play(34, 0, kThreePoints);
    EXPECT_EQ(visits, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(load_acquire(reply().result_code), 0);
    EXPECT_EQ(testing::arm().teach.current_point_number(0), 1);
    for (int i = 0; i < kAxisCount; ++i)
        EXPECT_NEAR(joint_rad(i), kThreePoints[0].deg[i] * kDeg, 0.01 * kDeg);
}

TEST(Playback, RepeatCountThreePlaysTheListThreeTimes) {
    teach_each_points(kThreePoints);
    go_head();
    arm_at_current_point();
    const std::vector<int> visits = play(14, 3, kThreePoints);
    // Three passes, each wrapping back to the head, where the count is used up.
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(word(slot0().state.repeat_count), 0);
    EXPECT_EQ(load_acquire(reply().result_code), 0);
}

TEST(Playback, DwellOf150WaitsSevenHundredFiftyCyclesBeforeLeaving) {
    std::vector<Taught> points = kThreePoints;
    points.resize(2);
    points[0].dwell_10ms = 150;
    teach_each_points(points);
    go_head();
    arm_at_current_point();
    const int32_t before = done();
    send(1, 14, 0);
    // The dwell is counted down one per tick at t = 1; every sample gives
    // the tick the dwell started at.
    ASSERT_TRUE(
        wait_for([] { return word(slot0().state.dwell_cycles) == 750 && supervision() == 14; }, 10000));
    int32_t dwell_start = -1, leaving = -1;
    ASSERT_TRUE(wait_for(
        [&] {
            const int32_t t = ticks();
            const int32_t left = word(slot0().motion.dwell_count);
            if (word(slot0().state.segment_time) > 1.0) {
                leaving = t;
                return true;
            }
            if (left < 750 && dwell_start < 0) dwell_start = t - (750 - left);
            return false;
        },
        20000));
    ASSERT_GE(dwell_start, 0);
    EXPECT_NEAR(leaving - dwell_start, 750, 4);
    // The arm did not move during the dwell.
    ASSERT_TRUE(wait_for([&] { return done() != before; }, 60000));
    EXPECT_EQ(at_point(points), 1);
}

#if __has_include("core/procedures/motion/cartesian_planning.hpp")
constexpr bool kCartesianSegments = true;
#else
constexpr bool kCartesianSegments = false;
#endif

// [EACH, LINE, ARC with its two auxiliary points, EACH], forward then back.
TEST(Playback, MixedEachLineArcPlaysForwardAndBackward) {
    if (!kCartesianSegments) GTEST_SKIP() << "line and arc segments are not planned in this build";
    TeachStore& store = testing::arm().teach;
    TeachArmContext ctx = teach_arm_context(testing::slot0());
    const double deg[6][kAxisCount] = {
        {0, 20, 0, 40, 0, 30, 0},  {6, 20, 0, 40, 0, 30, 0},  {12, 22, 0, 40, 0, 28, 0},
        {16, 26, 0, 38, 0, 26, 0}, {20, 30, 0, 36, 0, 24, 0}, {26, 24, 0, 40, 4, 20, 6},
    };
    const int32_t types[4] = {4, 1, 2, 4};
    int row = 0;
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < kAxisCount; ++i) ctx.joints_rad[i] = static_cast<float>(deg[row][i] * kDeg);
        ASSERT_EQ(store.teach_insert_after(0, kKey, 0, types[p], ctx), 0);
        ++row;
        if (types[p] == 2) {
            for (int aux = 1; aux <= 2; ++aux, ++row) {
                for (int i = 0; i < kAxisCount; ++i)
                    ctx.joints_rad[i] = static_cast<float>(deg[row][i] * kDeg);
                ASSERT_EQ(store.make_aux_points(0, aux, 0, 2, ctx), 0);
            }
        }
    }
    ASSERT_EQ(store.renumber_points(0), 0);
    // The main points and the arc's auxiliary points, in playing order.
    std::vector<Taught> order;
    for (const auto& r : deg) {
        Taught t;
        for (int i = 0; i < kAxisCount; ++i) t.deg[i] = r[i];
        order.push_back(t);
    }
    go_head();
    arm_at_current_point();
    // The arc passes its middle point (index 3) by the tip; the others are reached.
    const std::vector<int> forward = play(14, 0, order, 3);
    EXPECT_EQ(forward, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    const std::vector<int> backward = play(34, 0, order, 3);
    EXPECT_EQ(backward, (std::vector<int>{5, 4, 3, 2, 1, 0}));
}

}  // namespace
}  // namespace zr70

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new zr70::testing::LiveCoreEnvironment(zr70::kArm, "pb"));
    return RUN_ALL_TESTS();
}
