// Tip moves through the ticking core in simulation on a seven-axis arm: the
// planned cycles of a relative line, the tip on the line and at its target
// (measured from the published joint counts through a forward kinematics of
// the test's own), and the refusal of a tip move from the stretched home posture.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>

#include "core/model/parameters.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/wiring/tests/live_core.hpp"
#include "core/wiring/tests/tip_oracle.hpp"

namespace zr70 {
namespace {

using testing::Mat3;
using testing::Mat4;
using testing::measured_tool;
using testing::mul;
using testing::rot3;
using testing::ry;
using testing::rz;
using testing::tr;

using testing::done;
using testing::slot0;
using testing::ticks;
using testing::word;

using testing::host;
using testing::reply;
using testing::wait_for;

constexpr int kArm = 5;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct Request {
    int32_t cls;
    int32_t code;
    int32_t mask = 0;
    float values[kAxisCount] = {};
    float xyz[3] = {};
};

void send(const Request& r) {
    RequestBlock& q = host().request;
    const int32_t ack = load_acquire(reply().ack_count);
    q.cmd_class = r.cls;
    q.cmd_code = r.code;
    q.cmd_axis_mask = r.mask;
    for (int i = 0; i < kAxisCount; ++i) q.cmd_axis_values[i] = r.values[i];
    for (int i = 0; i < 3; ++i) q.cmd_xyz[i] = r.xyz[i];
    testing::signal_request();
    ASSERT_TRUE(wait_for([&] { return load_acquire(reply().ack_count) != ack; }));
}

void run_to_completion(const Request& r) {
    const int32_t before = done();
    send(r);
    ASSERT_TRUE(wait_for([&] { return done() != before; }, 30000));
}

void start_simulation() {
    const int32_t before = done();
    send({4, 301});
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
    ASSERT_TRUE(wait_for([] { return word(slot0().state.link_running) == 1; }));
}

void settle(int cycles) {
    const int32_t t = ticks();
    ASSERT_TRUE(wait_for([&] { return ticks() - t >= cycles; }, 30000));
}

TEST(TipMotion, RelativeLineRunsItsCyclesOnTheLineAndEndsOnTheTarget) {
    start_simulation();
    Request posture{1, 9, 127};
    posture.values[1] = static_cast<float>(20 * kDeg);
    posture.values[3] = static_cast<float>(70 * kDeg);
    posture.values[5] = static_cast<float>(40 * kDeg);
    run_to_completion(posture);
    settle(50);
    const Mat4 start = measured_tool();

    Request line{1, 131};
    line.xyz[0] = 100.0f;
    const int32_t before = done();
    send(line);
    ASSERT_TRUE(wait_for([] { return word(slot0().state.supervision_state) == 131; }, 30000));
    EXPECT_EQ(word(slot0().state.segment_cycles), 326);
    double worst = 0.0;
    while (done() == before) {
        const Mat4 t = measured_tool();
        // Distance from the straight line through the start along x.
        worst = std::max(worst, std::hypot(t[7] - start[7], t[11] - start[11]));
        if (!wait_for([&] { return false; }, 1) && done() != before) break;
    }
    EXPECT_LT(worst, 0.1);
    settle(500);
    const Mat4 end = measured_tool();
    EXPECT_NEAR(end[3], start[3] + 100.0, 0.01);
    EXPECT_NEAR(end[7], start[7], 0.01);
    EXPECT_NEAR(end[11], start[11], 0.01);
    // Orientation kept: the angle of R_end R_start^T.
    double trace = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) trace += end[4 * i + k] * start[4 * i + k];
    const double angle = std::acos(std::min(1.0, (trace - 1.0) / 2.0));
    EXPECT_LT(angle / kDeg, 0.002);
    EXPECT_EQ(load_acquire(reply().result_code), 0);
    EXPECT_EQ(arm_state_number(testing::slot0()), 24);
}

TEST(TipMotion, TipMoveFromHomeIsRefusedWithABrakeStop) {
    start_simulation();
    // Brake stop takes no posture move: a move in place leads to the servo lock first.
    run_to_completion({1, 9, 127});
    run_to_completion({1, 60, 127});
    settle(50);
    Request line{1, 131};
    line.xyz[0] = 10.0f;
    send(line);
    EXPECT_TRUE(wait_for([] { return load_acquire(reply().result_code) == -2051; }, 30000));
    EXPECT_TRUE(wait_for([] { return arm_state_number(testing::slot0()) == 3; }, 30000));
}

// A move that ended, cut back to the work sphere with -1050 or on its target, leaves the arm
// holding its posture in the servo lock: over the next 10 s no joint turns by more than the
// servo's settling (hundredths of a degree), where the null space used to turn S3 and E2 by
// degrees toward their window centres.
TEST(TipMotion, AnEndedTipMoveHoldsEveryJoint) {
    start_simulation();
    struct Case {
        const char* what;
        int32_t code;
        float x;  // relative for 131, absolute for the frame move 141
        int32_t result;
    } cases[] = {
        {"relative line", 131, 100.0f, 0},
        {"absolute base X out of reach", 141, 5000.0f, -1050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run_to_completion({0, 100});
        Request posture{1, 9, 127};
        const double degrees[kAxisCount] = {10, 30, -21.8, 60, -22.2, 40, 10};
        for (int i = 0; i < kAxisCount; ++i) posture.values[i] = static_cast<float>(degrees[i] * kDeg);
        run_to_completion(posture);
        settle(50);
        if (c.code == 141) {
            // The absolute-target dialog's record: the present pose with a new X, no restraints.
            ArmPose record{};
            for (int k = 0; k < 3; ++k) record.position[k] = slot0().block.current_pose.position[k];
            for (int k = 0; k < 9; ++k) record.rotation[k] = slot0().block.current_pose.rotation[k];
            record.position[0] = c.x;
            host().request.cmd_matrix[0] = record;
            run_to_completion({6, 141, 127});
        } else {
            Request line{1, 131};
            line.xyz[0] = c.x;
            run_to_completion(line);
        }
        ASSERT_EQ(load_acquire(reply().result_code), c.result);
        ASSERT_EQ(arm_state_number(testing::slot0()), 24);
        double at_end[kAxisCount];
        for (int i = 0; i < kAxisCount; ++i)
            at_end[i] = slot0().block.servo_status[kServoJointCounts + i] * kRadPerCount;
        settle(5000);
        for (int i = 0; i < kAxisCount; ++i) {
            const double moved = slot0().block.servo_status[kServoJointCounts + i] * kRadPerCount - at_end[i];
            EXPECT_LT(std::fabs(moved) / kDeg, 0.05) << "joint " << i;
        }
        EXPECT_EQ(arm_state_number(testing::slot0()), 24);
    }
}

// Postures whose 1 mm tip move is refused with -2051: the first four have the wrist between the
// inner and the outer work sphere, where the move's end lies outside and no part of the move is
// left, the last two beyond the outer sphere. Every refusal ends in brake stop, and the arm then
// takes the next each-axis move.
TEST(TipMotion, EveryRefusedTipMoveEndsInBrakeStopAndTheArmMovesOn) {
    start_simulation();
    const float postures[][kAxisCount] = {
        {-0.1494f, 0.1482f, 0.0196f, -0.2364f, -0.0452f, 0.3025f, -0.2163f},
        {-0.1476f, -0.2863f, 0.1492f, 0.2267f, 0.2677f, -0.0700f, -0.3854f},
        {-0.1756f, -0.0431f, 0.2314f, -0.2223f, -0.3174f, -0.3413f, -0.0417f},
        {-0.0687f, 0.0325f, -0.3600f, 0.2124f, 0.0287f, -0.3637f, 0.1310f},
        {-0.2641f, -0.3526f, 0.3025f, 0.1364f, -0.3213f, 0.0745f, -0.0631f},
        {0.1373f, 0.3663f, -0.0706f, 0.0265f, -0.2420f, 0.1535f, -0.1683f},
    };
    for (const auto& joints : postures) {
        SCOPED_TRACE(joints[0]);
        run_to_completion({0, 100});  // the operator clears the error
        Request posture{1, 9, 127};
        for (int i = 0; i < kAxisCount; ++i) posture.values[i] = joints[i];
        run_to_completion(posture);
        ASSERT_EQ(load_acquire(reply().result_code), 0);
        ASSERT_EQ(arm_state_number(testing::slot0()), 23);
        for (int i = 0; i < kAxisCount; ++i)
            EXPECT_NEAR(slot0().block.servo_status[kServoJointCounts + i] * kRadPerCount, joints[i], 0.001);

        Request line{1, 131};
        line.xyz[0] = 1.0f;
        run_to_completion(line);
        EXPECT_EQ(load_acquire(reply().result_code), -2051);
        settle(200);
        EXPECT_EQ(arm_state_number(testing::slot0()), 3);
        EXPECT_EQ(word(slot0().state.supervision_state), 0);
    }
}

}  // namespace
}  // namespace zr70

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto* env = new zr70::testing::LiveCoreEnvironment(zr70::kArm, "tip");
    env->seven_axes();
    ::testing::AddGlobalTestEnvironment(env);
    return RUN_ALL_TESTS();
}
