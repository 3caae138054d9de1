// Velocity jogging and direct teaching through the ticking core of a
// seven-axis arm in simulation: the joint order's speed clamp and joint-limit
// stop, the stop on entering an interference area, and direct teaching that
// holds the simulated arm still. The environment writes "kinema%d.dat" with
// the seven-axis defaults and starts one core per test program (set_arm and
// ini_sys() in a private folder and scope); ctest runs every test in a
// process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/model/parameters.hpp"
#include "core/procedures/motion/direct_teaching.hpp"
#include "core/procedures/motion/interference_areas.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/wiring/tests/live_core.hpp"

namespace zr70 {
namespace {

using testing::done;
using testing::result;
using testing::slot0;
using testing::ticks;
using testing::word;

using testing::host;
using testing::reply;
using testing::wait_for;

constexpr int kArm = 3;
constexpr double kDeg = 3.14159265359 / 180.0;

float target_joint(int axis) {
    return word(slot0().block.target_pose.joints[axis]);
}
int32_t counts_of(int axis) {
    return word(slot0().block.servo_status[axis]);
}

struct Request {
    int32_t cls;
    int32_t code;
    int32_t mask = 0;
    float values[kAxisCount] = {};
    int32_t arg0 = 0;
};

void send(const Request& r) {
    RequestBlock& q = host().request;
    const int32_t ack = load_acquire(reply().ack_count);
    q.cmd_class = r.cls;
    q.cmd_code = r.code;
    q.cmd_arg0 = r.arg0;
    q.cmd_axis_mask = r.mask;
    for (int i = 0; i < kAxisCount; ++i) q.cmd_axis_values[i] = r.values[i];
    testing::signal_request();
    ASSERT_TRUE(wait_for([&] { return load_acquire(reply().ack_count) != ack; }));
}

void send_and_wait(const Request& r) {
    const int32_t before = done();
    send(r);
    ASSERT_TRUE(wait_for([&] { return done() != before; }, 30000));
}

// A streamed velocity order (class 7 code 81), acknowledged only.
void order(std::initializer_list<float> v) {
    RequestBlock& q = host().request;
    for (float& w : q.cmd_velocity) w = 0.0f;
    int k = 0;
    for (float x : v) q.cmd_velocity[k++] = x;
    send({7, 81});
}

void start_simulation() {
    send_and_wait({4, 301});
    ASSERT_TRUE(wait_for([] { return word(slot0().state.link_running) == 1; }));
    ASSERT_EQ(arm_state_number(testing::slot0()), 3);
    ASSERT_EQ(slot0().state.axes, 7);
}

// The each-axis velocity mode on the axes of the mask (state 9).
void start_jog(int32_t mask) {
    send_and_wait({1, 10, mask, {}, 2});
    ASSERT_EQ(arm_state_number(testing::slot0()), 9);
}

// Streams the order every few ticks until pred holds or the tick bound passes.
template <class Pred>
bool stream_until(std::initializer_list<float> v, Pred pred, int bound_ticks) {
    const int32_t start = ticks();
    while (ticks() - start < bound_ticks) {
        order(v);
        if (pred()) return true;
        const int32_t t = ticks();
        wait_for([&] { return ticks() - t >= 4; });
    }
    return pred();
}

TEST(VelocityJog, JointOrderMovesAtTheClampedSpeedAndStopsShortOfTheLimit) {
    start_simulation();
    start_jog(1);
    const Prm& prm = slot0().block.prm;
    // 2 rad/s on S1, whose limit is 1 rad/s: -1010, and dt per cycle.
    order({2.0f});
    ASSERT_TRUE(wait_for([] { return target_joint(0) > 0.01f; }));
    EXPECT_EQ(result(), -1010);
    // Sampled between ticks: the set-point advances dt x 1 rad/s per tick.
    std::vector<std::pair<int32_t, float>> samples;
    stream_until(
        {2.0f},
        [&] {
            samples.emplace_back(ticks(), target_joint(0));
            return samples.size() >= 40;
        },
        2000);
    ASSERT_GE(samples.size(), 2u);
    const double per_tick = (samples.back().second - samples.front().second) /
                            static_cast<double>(samples.back().first - samples.front().first);
    EXPECT_NEAR(per_tick, 0.002, 0.0002);
    for (int i = 1; i < kAxisCount; ++i) EXPECT_EQ(target_joint(i), 0.0f) << i;

    // On to the upper limit: held 0.01 degree short of it.
    const float stop = static_cast<float>(prm.f[kPrmUpperLimit] - 0.01 * kDeg);
    ASSERT_TRUE(stream_until(
        {2.0f}, [&] { return std::fabs(target_joint(0) - stop) < 1e-6f; }, 4000));
    const int32_t t = ticks();
    stream_until(
        {2.0f}, [&] { return ticks() - t >= 50; }, 200);
    EXPECT_NEAR(target_joint(0), stop, 1e-6f);
    EXPECT_EQ(arm_state_number(testing::slot0()), 9);
    // The arm follows its set-point there.
    ASSERT_TRUE(stream_until(
        {0.0f}, [&] { return std::fabs(counts_of(0) * kRadPerCount - stop) < 0.01 * kDeg; }, 3000));
    EXPECT_LT(counts_of(0) * kRadPerCount, prm.f[kPrmUpperLimit]);
    send_and_wait({1, 3});
    EXPECT_EQ(arm_state_number(testing::slot0()), 3);
}

TEST(VelocityJog, EnteringAnEnabledAreaStopsOnceEachTime) {
    start_simulation();
    // A box on the +x side: the straight-up arm's tip leans into it when S2
    // turns by some 11 degrees (1030 mm of arm above the shoulder).
    {
        CubeDefinition def{};
        def.position[0] = 400;
        def.position[1] = 100;
        def.position[2] = 2000;
        def.orientation[0] = 200;
        def.orientation[1] = -100;
        def.orientation[2] = 0;
        ASSERT_EQ(define_cube(slot0().cubes, 7, kCubeDefineNumbers, def), 0);
        ASSERT_EQ(enable_cube(slot0().cubes, 7, 1), 0);
    }
    const auto in_area = [] { return word(slot0().block.current_pose.position[0]) >= 200.0f; };
    const auto stopped = [] { return arm_state_number(testing::slot0()) == 3; };

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        start_jog(2);
        ASSERT_FALSE(in_area());
        ASSERT_TRUE(stream_until({0.0f, 0.3f}, stopped, 3000));
        EXPECT_EQ(result(), kErrInterfering);
        EXPECT_TRUE(in_area());
        EXPECT_EQ(word(slot0().state.interfering_cube), 1 << 7);
        send_and_wait({0, 100});  // the error word cleared
        ASSERT_EQ(result(), 0);

        // Inside, a jog is not stopped again; it leaves the area.
        start_jog(2);
        ASSERT_TRUE(stream_until(
            {0.0f, -0.3f}, [&] { return !in_area(); }, 3000));
        const int32_t t = ticks();
        stream_until(
            {0.0f, -0.3f}, [&] { return ticks() - t >= 25; }, 100);
        EXPECT_EQ(arm_state_number(testing::slot0()), 9);
        EXPECT_EQ(result(), 0);
        send_and_wait({1, 3});
        ASSERT_TRUE(stopped());
    }
}

TEST(VelocityJog, DirectTeachingHoldsTheSimulatedArmStill) {
    start_simulation();
    // Servo lock first (state 10), from which direct teaching starts.
    send_and_wait({1, 27});
    ASSERT_EQ(arm_state_number(testing::slot0()), 10);
    ASSERT_EQ(set_checking_time(testing::slot0(), 100), 0);  // one second between requests

    send_and_wait({1, 12, 127, {}, 2});
    ASSERT_EQ(arm_state_number(testing::slot0()), 12);
    EXPECT_EQ(get_teach_axis_mask(testing::slot0()), kTeachMaskNoS3);
    ASSERT_TRUE(wait_for([] { return word(slot0().servo.image[kServoCmdMaskC]) == kTeachMaskNoS3; }));
    int32_t at_start[kAxisCount];
    for (int i = 0; i < kAxisCount; ++i) at_start[i] = counts_of(i);
    const int32_t t = ticks();
    ASSERT_TRUE(wait_for([&] { return ticks() - t >= 200; }));
    for (int i = 0; i < kAxisCount; ++i) {
        EXPECT_EQ(counts_of(i), at_start[i]) << i;
        if (i != 2) {
            EXPECT_EQ(word(slot0().servo.image[kServoCmdVelocity + i]), 0) << i;
        }
    }
    // The straight-up arm still loads the shoulder through the model's offset term.
    EXPECT_NE(word(slot0().servo.image[kServoCmdAxisCommand + 1]), 0);
    EXPECT_EQ(result(), 0);
    send_and_wait({1, 3});
}

}  // namespace
}  // namespace zr70

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto* env = new zr70::testing::LiveCoreEnvironment(zr70::kArm, "vj");
    env->seven_axes();
    ::testing::AddGlobalTestEnvironment(env);
    return RUN_ALL_TESTS();
}
