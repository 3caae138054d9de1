// Each-axis moves through the ticking core in simulation: the planned cycles,
// arrival at the target, the override, suspend and resume, stop, target
// clamps and the checking-time watchdog. The environment starts one core per
// test program (set_arm and ini_sys() in a private folder and scope); ctest
// runs every test in a process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "core/procedures/services/mode_table.hpp"
#include "core/procedures/supervision/motion_supervisor.hpp"
#include "core/wiring/tests/live_core.hpp"

namespace zr70 {
namespace {

using testing::done;
using testing::result;
using testing::slot0;
using testing::ticks;
using testing::word;

using testing::counts;
using testing::host;
using testing::reply;
using testing::wait_for;

constexpr int kArm = 7;
constexpr double kDeg = 3.14159265359 / 180.0;
constexpr double kArrivalDeg = 0.01;

int32_t supervision() {
    return word(slot0().state.supervision_state);
}
double segment_time() {
    return word(slot0().state.segment_time);
}
double joint_deg(int axis) {
    return word(slot0().block.servo_status[axis]) * kRadPerCount / kDeg;
}

struct Request {
    int32_t cls;
    int32_t code;
    int32_t mask = 0;
    float values[kAxisCount] = {};
    int32_t value = 0;
    float real = 0.0f;
};

// Writes the request as the library does and waits for its acknowledge.
void send(const Request& r) {
    RequestBlock& q = host().request;
    const int32_t ack = load_acquire(reply().ack_count);
    q.cmd_class = r.cls;
    q.cmd_code = r.code;
    q.cmd_axis_mask = r.mask;
    for (int i = 0; i < kAxisCount; ++i) q.cmd_axis_values[i] = r.values[i];
    q.cmd_value = r.value;
    q.cmd_real = r.real;
    testing::signal_request();
    ASSERT_TRUE(wait_for([&] { return load_acquire(reply().ack_count) != ack; }));
}

void start_simulation() {
    const int32_t before = done();
    send({4, 301});
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
    ASSERT_TRUE(wait_for([] { return word(slot0().state.link_running) == 1; }));
    ASSERT_EQ(arm_state_number(testing::slot0()), 3);
}

Request axis_move(double s1_deg, double e1_deg = 0.0) {
    Request r{1, 9, 127};
    r.values[0] = static_cast<float>(s1_deg * kDeg);
    r.values[3] = static_cast<float>(e1_deg * kDeg);
    return r;
}

// Sends a motion and waits for its one completion; the bound only guards
// against a hang of the motion (10 s of ticks and more).
void run_to_completion(const Request& r) {
    const int32_t before = done();
    send(r);
    ASSERT_TRUE(wait_for([&] { return done() != before; }, 30000));
    // A second completion would show within these ticks.
    const int32_t t = ticks();
    ASSERT_TRUE(wait_for([&] { return ticks() - t >= 25; }));
    EXPECT_EQ(done(), before + 1);
}

// Ticks from the moment the supervisor takes up the motion to its arrival check.
int32_t ticks_of_motion(int32_t state) {
    EXPECT_TRUE(wait_for([&] { return supervision() == state; }));
    const int32_t start = ticks();
    EXPECT_TRUE(wait_for([] { return supervision() == kStateJointArrival; }, 30000));
    return ticks() - start;
}

TEST(EachAxisMotion, TenDegreeS1MovePlansItsCyclesAndArrives) {
    start_simulation();
    run_to_completion(axis_move(10.0));
    // 10 degrees at 50 deg/s with 1 s ramps: V shrinks to S / 1 s, no cruise,
    // T = 2 s, N = 1000 + 1.
    EXPECT_EQ(slot0().motion.joint_plan.N, 1001);
    EXPECT_EQ(slot0().motion.joint_plan.N0, 500);
    EXPECT_EQ(slot0().motion.joint_plan.N1, 500);
    EXPECT_NEAR(slot0().motion.joint_plan.V, 10.0 * kDeg, 1e-6);
    EXPECT_EQ(result(), 0);
    EXPECT_NEAR(slot0().block.target_pose.joints[0], 10.0 * kDeg, 1e-6);
    EXPECT_NEAR(joint_deg(0), 10.0, kArrivalDeg);
    for (int i = 1; i < kAxisCount; ++i) EXPECT_NEAR(joint_deg(i), 0.0, kArrivalDeg) << i;
    // Arrived: state 23, the each-axis servo lock, with nothing supervised.
    EXPECT_EQ(arm_state_number(testing::slot0()), 23);
    EXPECT_EQ(supervision(), 0);
}

TEST(EachAxisMotion, HomeFromTheEscapePostureFollowsE1) {
    start_simulation();
    // Brake stop takes no posture move: a move in place leads to the servo lock first.
    run_to_completion(axis_move(0.0));
    run_to_completion({1, 61, 127});
    const Prm& prm = slot0().block.prm;
    for (int i = 0; i < kAxisCount; ++i)
        EXPECT_NEAR(joint_deg(i), prm.f[kPrmEscapePosture + i] / kDeg, kArrivalDeg) << i;

    const int32_t before = done();
    send({1, 60, 127});
    EXPECT_TRUE(wait_for([] { return arm_state_number(testing::slot0()) == 8; }));
    EXPECT_TRUE(wait_for([] { return supervision() == 60; }));
    // E1 moves 90 degrees at 50 deg/s and governs: S = pi/2, V = 50 deg/s,
    // T = 1 s + 1.8 s, deceleration from 1.8 s.
    const JointMotionPlan& plan = slot0().motion.joint_plan;
    EXPECT_NEAR(plan.S, 90.0 * kDeg, 1e-6);
    EXPECT_NEAR(plan.V, 50.0 * kDeg, 1e-6);
    EXPECT_EQ(plan.N0, 500);
    EXPECT_EQ(plan.N1, 900);
    EXPECT_EQ(plan.N, 1401);
    EXPECT_TRUE(wait_for([] { return supervision() == kStateJointArrival; }, 30000));
    EXPECT_TRUE(wait_for([&] { return done() != before; }, 30000));
    const int32_t t = ticks();
    ASSERT_TRUE(wait_for([&] { return ticks() - t >= 25; }));
    EXPECT_EQ(done(), before + 1);
    EXPECT_EQ(arm_state_number(testing::slot0()), 23);
    EXPECT_EQ(result(), 0);
    for (int i = 0; i < kAxisCount; ++i)
        EXPECT_NEAR(joint_deg(i), prm.f[kPrmHomePosture + i] / kDeg, kArrivalDeg) << i;
}

TEST(EachAxisMotion, HalfOverrideStretchesTheMotionToTwiceItsCycles) {
    start_simulation();
    send(axis_move(4.0));
    const int32_t full = ticks_of_motion(9);
    ASSERT_TRUE(wait_for([] { return arm_state_number(testing::slot0()) == 23; }, 30000));

    const int32_t sub_before = load_acquire(reply().sub_done_count);
    Request ov{1, 106};
    ov.real = 0.5f;
    send(ov);
    ASSERT_TRUE(wait_for([&] { return load_acquire(reply().sub_done_count) != sub_before; }));
    send(axis_move(0.0));
    const int32_t half = ticks_of_motion(9);
    // N - 1 ticks at 1.0, 2 (N - 1) at 0.5; the polling adds a few ticks either way.
    const int32_t n = slot0().motion.joint_plan.N;
    EXPECT_NEAR(full, n - 1, 20);
    EXPECT_NEAR(half, 2 * (n - 1), 40);
    ASSERT_TRUE(wait_for([] { return arm_state_number(testing::slot0()) == 23; }, 30000));
    EXPECT_NEAR(joint_deg(0), 0.0, kArrivalDeg);
}

TEST(EachAxisMotion, SuspendKeepsTheSegmentTimeAndResumeContinuesFromIt) {
    start_simulation();
    send(axis_move(20.0));
    ASSERT_TRUE(wait_for([] { return supervision() == 9 && segment_time() > 300.0; }));
    int32_t before = done();
    send({1, 25});
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
    EXPECT_EQ(arm_state_number(testing::slot0()), 23);
    EXPECT_EQ(word(slot0().state.suspended_state), 9);
    const double paused_at = segment_time();
    const int32_t t = ticks();
    ASSERT_TRUE(wait_for([&] { return ticks() - t >= 50; }));
    EXPECT_EQ(segment_time(), paused_at);
    EXPECT_EQ(supervision(), 0);

    before = done();
    send({1, 26});
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
    EXPECT_EQ(arm_state_number(testing::slot0()), 8);
    EXPECT_TRUE(wait_for([&] { return segment_time() > paused_at; }));
    EXPECT_LT(segment_time(), paused_at + 60.0);
    ASSERT_TRUE(
        wait_for([] { return arm_state_number(testing::slot0()) == 23 && supervision() == 0; }, 30000));
    EXPECT_NEAR(joint_deg(0), 20.0, kArrivalDeg);
    EXPECT_EQ(result(), 0);
}

TEST(EachAxisMotion, StopEndsTheMotionAtOnceInBrakeStop) {
    start_simulation();
    send(axis_move(30.0));
    ASSERT_TRUE(wait_for([] { return supervision() == 9 && segment_time() > 200.0; }));
    const int32_t before = done();
    send({1, 3});
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
    EXPECT_EQ(arm_state_number(testing::slot0()), 3);
    EXPECT_EQ(supervision(), 0);
    const ArmState& st = slot0().state;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(st.mode[k] | st.follow_mode[k] | st.return_mode[k], 0);
    // Brake stop holds every axis short of the target.
    const double where = joint_deg(0);
    const int32_t t = ticks();
    ASSERT_TRUE(wait_for([&] { return ticks() - t >= 50; }));
    EXPECT_LT(where, 30.0);
    EXPECT_NEAR(joint_deg(0), where, 0.01);
    EXPECT_EQ(done(), before + 1);
}

TEST(EachAxisMotion, TargetsBeyondTheJointLimitsAreClamped) {
    start_simulation();
    Request r{1, 9, 127};
    r.values[0] = 4.0f;   // S1 upper limit 177 degrees
    r.values[3] = -3.0f;  // E1 lower limit of the six-axis arm, -107 degrees
    send(r);
    ASSERT_TRUE(wait_for([] { return supervision() == 9; }));
    const Prm& prm = slot0().block.prm;
    EXPECT_FLOAT_EQ(slot0().block.joint_goal[0], prm.f[kPrmUpperLimit + 0]);
    EXPECT_FLOAT_EQ(slot0().block.joint_goal[3], prm.f[kPrmLowerLimit + 3]);
    // The last clamp stands in the error word; the move runs.
    EXPECT_TRUE(wait_for([] { return result() == -1033; }));
    const int32_t before = done();
    send({1, 3});
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
}

TEST(EachAxisMotion, JogWithoutRequestsStopsOnTheCheckingTime) {
    start_simulation();
    const int32_t before = done();
    send({1, 10, 127});
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
    EXPECT_EQ(arm_state_number(testing::slot0()), 9);
    // 100 ms without a request: -2070 and a stop into brake stop.
    ASSERT_TRUE(wait_for([] { return arm_state_number(testing::slot0()) == 3; }));
    EXPECT_TRUE(wait_for([] { return result() == kErrCheckingTime; }));
    EXPECT_EQ(supervision(), 0);
    // The jog's start and the stop each complete once.
    EXPECT_TRUE(wait_for([&] { return done() == before + 2; }));
    const int32_t t = ticks();
    ASSERT_TRUE(wait_for([&] { return ticks() - t >= 25; }));
    EXPECT_EQ(done(), before + 2);
}

}  // namespace
}  // namespace zr70

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new zr70::testing::LiveCoreEnvironment(zr70::kArm, "ea"));
    return RUN_ALL_TESTS();
}
