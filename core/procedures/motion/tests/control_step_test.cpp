// The control step's pieces without tasks: the hold law, the transition
// table, the range windows, the redundancy modes and the status words.
#include "core/procedures/motion/control_step.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/procedures/motion/position_hold.hpp"
#include "core/procedures/motion/redundancy.hpp"
#include "core/procedures/motion/tick_cycle.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_kinematics.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

constexpr double kDeg = 3.14159265359 / 180.0;

struct HoldFixture {
    Prm prm{};
    float commanded[7] = {};
    double measured[7] = {};
    float limits[7] = {};
    int32_t counters[7] = {};
    double velocity[7] = {};
    int32_t command[7] = {};
    HoldFixture() {
        const float gains[7] = {8, 4, 8, 5, 14, 13, 10};
        for (int i = 0; i < 7; ++i) {
            prm.f[kPrmGainHold + i] = gains[i];
            prm.f[kPrmMaxJointSpeed + i] = 1.0f;
            limits[i] = 1.0f;
        }
        prm.f[96] = 0.01f;
        prm.f[97] = 0.02f;
        prm.f[98] = 0.03f;
    }
    int32_t run(int32_t mask, int32_t ramp = 0) {
        return position_hold({mask, commanded, measured, limits, &prm, ramp}, {counters, velocity, command});
    }
};

TEST(PositionHold, ProportionalCommandTruncatedTowardZero) {
    HoldFixture f;
    f.measured[0] = -0.01;  // an error of 0.01 rad (commanded angles are floats: 0.01f would give 399)
    f.measured[1] = 0.4 / 5000.0 / 4.0;  // S2: v x 5000 = -0.4
    f.run(127);
    EXPECT_NEAR(f.velocity[0], 8 * 0.01, 1e-6);
    EXPECT_EQ(f.command[0], 400);
    EXPECT_EQ(f.command[1], 0);  // -0.4 truncates to 0, not -1
    EXPECT_LT(f.velocity[1], 0.0);
}

TEST(PositionHold, AxesOutsideTheMaskGetNothing) {
    HoldFixture f;
    for (float& c : f.commanded) c = 0.05f;
    f.run(0b0000101);
    for (int i = 0; i < 7; ++i) {
        const bool in = i == 0 || i == 2;
        EXPECT_EQ(f.command[i] != 0, in) << i;
        EXPECT_EQ(f.velocity[i] != 0.0, in) << i;
    }
}

TEST(PositionHold, DeviationCountersByToleranceGroup) {
    HoldFixture f;
    // Errors exactly at, and just past, each group's tolerance.
    const double tol[7] = {0.01, 0.01, 0.02, 0.02, 0.03, 0.03, 0.03};
    for (int i = 0; i < 7; ++i) {
        f.counters[i] = 5;
        f.measured[i] = -static_cast<double>(static_cast<float>(tol[i])) * (i % 2 == 0 ? 1.0 : 1.001);
    }
    f.run(127);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(f.counters[i], i % 2 == 0 ? 4 : 6) << i;
    // Counters never go below 0, and are left alone while the ramp runs.
    HoldFixture g;
    g.run(127);
    for (int32_t c : g.counters) EXPECT_EQ(c, 0);
    g.measured[0] = 1.0;
    g.run(127, 1);
    EXPECT_EQ(g.counters[0], 0);
}

TEST(PositionHold, SpeedLimitAndOverSpeed) {
    HoldFixture f;
    f.commanded[0] = 1.0f;  // 8 rad/s asked
    for (float& l : f.limits) l = 0.0f;
    EXPECT_EQ(f.run(127), 0);
    EXPECT_EQ(f.command[0], 0);
    EXPECT_NEAR(f.velocity[0], 8.0, 1e-6);  // the unlimited value stays
    f.limits[0] = 0.5f;
    EXPECT_EQ(f.run(127), 0);
    EXPECT_EQ(f.command[0], 2500);
    // A limit above the maximum joint speed: cut at the maximum, over-speed on S1 only.
    f.limits[0] = 3.0f;
    f.commanded[4] = -1.0f;
    f.limits[4] = 3.0f;
    EXPECT_EQ(f.run(127), 0b10001);
    EXPECT_EQ(f.command[0], 5000);
    EXPECT_EQ(f.command[4], -5000);
}

TEST(PositionHold, NonFiniteGainGivesNoCommand) {
    HoldFixture f;
    f.prm.f[kPrmGainHold] = NAN;
    f.commanded[0] = 0.1f;
    f.run(1);
    EXPECT_EQ(f.command[0], 0);
}

TEST(ModeTransitions, TableInPartOrder) {
    using TA = TransitionAction;
    const char* rows[6] = {"HHHHHH", "HHHHHH", "JJ-JJJ", "JJJSJJ", "CCCC-C", "DDDDD-"};
    for (int n = 0; n < 6; ++n) {
        for (int p = 0; p < 6; ++p) {
            TA want = TA::kNone;
            switch (rows[n][p]) {
                case 'H':
                    want = TA::kHold;
                    break;
                case 'J':
                    want = TA::kJoint;
                    break;
                case 'S':
                    want = TA::kJointStep;
                    break;
                case 'C':
                    want = TA::kCartesian;
                    break;
                case 'D':
                    want = TA::kDirect;
                    break;
                default:
                    break;
            }
            EXPECT_EQ(mode_transition_action(n, p), want) << n << "," << p;
        }
    }
    EXPECT_EQ(mode_transition_action(9, 0), TA::kHold);
}

class RangeWindows : public testing::ArmFixture {};

TEST_F(RangeWindows, MovingWindowAroundTheCommandedAngle) {
    float up = 0, lo = 0;
    moving_window(0.2, 0.2, 3.0f, -3.0f, &up, &lo);
    EXPECT_NEAR(up, 0.2 + 25 * kDeg, 1e-6);
    EXPECT_NEAR(lo, 0.2 - 25 * kDeg, 1e-6);
    // A lag of 0.1 widens the window by twice the lag, symmetric about the command.
    moving_window(0.1, 0.2, 3.0f, -3.0f, &up, &lo);
    EXPECT_NEAR(up, 0.3 + 25 * kDeg, 1e-6);
    EXPECT_NEAR(lo, 0.1 - 25 * kDeg, 1e-6);
    // Cut to the joint limits.
    moving_window(0.0, 0.0, 0.2f, -0.1f, &up, &lo);
    EXPECT_FLOAT_EQ(up, 0.2f);
    EXPECT_FLOAT_EQ(lo, -0.1f);
}

// The slot-level step on slot 1 with a local block (no tasks run here).
class SlotStep : public testing::ArmFixture {
  protected:
    void SetUp() override {
        s_ = &slot_of(kSlot);
        s_->state.axes = 7;
        for (int i = 0; i < 7; ++i) {
            s_->block.prm.f[kPrmUpperLimit + i] = 2.0f;
            s_->block.prm.f[kPrmLowerLimit + i] = -2.0f;
            s_->block.prm.f[kPrmMaxJointSpeed + i] = 1.0f;
            s_->block.prm.f[kPrmGainHold + i] = 250.0f;
        }
        for (int k = 0; k < 3; ++k) s_->block.prm.f[96 + k] = 0.01f;
        s_->block.param_axis_mask = 127;
    }
    void mode(int m, int sub, int flag) {
        s_->block.control_request[kCtlReqModeTriple] = m;
        s_->block.control_request[kCtlReqModeTriple + 1] = sub;
        s_->block.control_request[kCtlReqModeTriple + 2] = flag;
    }
    void cycle() {
        copy_servo_status(slot_of(kSlot));
        servo_cycle_step(slot_of(kSlot));
    }
    static constexpr int kSlot = 1;
    CoreSlot* s_ = nullptr;
};

TEST_F(SlotStep, HoldModeClearsEveryCycleAndJointModeEntersOnce) {
    mode(0, 0, 0);
    s_->offsets.vectors[2][1] = 5.0f;
    cycle();
    EXPECT_EQ(s_->servo.image[kServoCmdMaskA], 127);
    EXPECT_EQ(s_->servo.image[kServoCmdServoOn], 0);
    EXPECT_FLOAT_EQ(s_->offsets.vectors[2][1], 0.0f);
    // Mode 3: the entry latches nothing; requests are answered by the per-cycle step.
    mode(3, 2, 1);
    s_->block.param_axis_mask = 0b0000011;
    cycle();
    EXPECT_EQ(s_->servo.image[kServoCmdServoOn], 3);
    EXPECT_EQ(s_->servo.image[kServoCmdMaskA], 127 & ~3);
    s_->block.control_request[kCtlReqLatchHold] = 1;
    s_->block.servo_status[kServoAxisValues + 1] = -77;
    cycle();
    EXPECT_EQ(s_->servo.answer[kCtlReqLatchHold], 2);
    EXPECT_EQ(s_->servo.hold_angles[1], -77);
    EXPECT_EQ(s_->servo.hold_latched, 1);
    // Direct teaching sub-mode 2 puts the latched values into the axis commands.
    mode(5, 2, 1);
    cycle();
    EXPECT_EQ(s_->servo.image[kServoCmdAxisCommand + 1], -77);
    EXPECT_EQ(s_->servo.image[kServoCmdMaskC], 127);
    EXPECT_EQ(s_->servo.hold_latched, 0);
}

TEST_F(SlotStep, SixAxisArmAlwaysHoldsS3) {
    s_->state.axes = 6;
    for (int m : {3, 4, 5}) {
        mode(0, 0, 0);
        cycle();
        mode(m, 2, 1);
        cycle();
        EXPECT_TRUE(s_->servo.image[kServoCmdMaskA] & 4) << m;
        EXPECT_FALSE(s_->servo.image[kServoCmdServoOn] & 4) << m;
    }
}

// Tool words written on their own into the working parameters (as the tool command does)
// reach the current pose in the next cycle, without a parameter apply.
TEST_F(SlotStep, JointPoseTakesTheToolWordsOfTheWorkingParameters) {
    const float links[7] = {315, 450, 0, 500, 0, 80, 0};
    const float no_tool[3] = {0, 0, 0};
    s_->geometry = make_arm_geometry(links, no_tool, 0.0f, 7);
    update_joint_pose(*s_);
    EXPECT_FLOAT_EQ(s_->block.current_pose.position[2], 1345.0f);
    s_->block.prm.f[kPrmToolOffset] = 10.0f;
    s_->block.prm.f[kPrmToolOffset + 1] = 20.0f;
    s_->block.prm.f[kPrmToolOffset + 2] = 30.0f;
    s_->block.prm.f[kPrmHandZOffset] = 5.0f;
    update_joint_pose(*s_);
    // All joints 0: the hand frame is the base frame, the tool adds straight on.
    EXPECT_FLOAT_EQ(s_->block.current_pose.position[0], 10.0f);
    EXPECT_FLOAT_EQ(s_->block.current_pose.position[1], 20.0f);
    EXPECT_FLOAT_EQ(s_->block.current_pose.position[2], 1380.0f);
    // The wrist centre and so the work-sphere distance do not move with the tool.
    EXPECT_NEAR(work_sphere_distance_of(*s_, s_->block.current_pose), 950.0, 1e-3);  // L1 + L3
}

TEST_F(SlotStep, CartesianEntryKeepsE1OnItsSide) {
    for (int32_t count : {1000, 0, -1000}) {
        mode(0, 0, 0);
        cycle();
        s_->block.servo_status[kServoJointCounts + 3] = count;
        mode(4, 2, 1);
        // The entry action alone: the window step of the same cycle restores
        // the windows of sub-modes other than 8 and 11 again.
        copy_servo_status(slot_of(kSlot));
        record_mode_history(slot_of(kSlot), 4, 2, 1);
        dispatch_mode_transition(slot_of(kSlot), 4, 0);
        if (count > 0) {
            EXPECT_FLOAT_EQ(s_->servo.lower_window[3], 0.0f);
            EXPECT_FLOAT_EQ(s_->servo.upper_window[3], 2.0f);
        } else {
            EXPECT_FLOAT_EQ(s_->servo.upper_window[3], 0.0f);
            EXPECT_FLOAT_EQ(s_->servo.lower_window[3], -2.0f);
        }
    }
}

TEST_F(SlotStep, StartUpRampHoldsStillThenGrowsToTheMaximum) {
    mode(3, 0, 1);
    s_->block.target_pose.joints[0] = 0.5f;
    cycle();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(s_->servo.image[kServoCmdVelocity + i], 0);
    EXPECT_FLOAT_EQ(s_->servo.speed_limits[0], 0.0f);
    cycle();
    const double step = 10 * kDeg / 50.0;  // rad/s per cycle
    EXPECT_NEAR(s_->servo.speed_limits[0], step, 1e-7);
    EXPECT_EQ(s_->servo.image[kServoCmdVelocity], static_cast<int32_t>(static_cast<float>(step) * 5000.0));
    for (int k = 0; k < 1000; ++k) cycle();
    EXPECT_FLOAT_EQ(s_->servo.speed_limits[0], 1.0f);
    EXPECT_EQ(get_arm_error(slot_of(kSlot)), 0);  // the ramp never raises over-speed
}

class Redundancy : public testing::ArmFixture {};

TEST_F(Redundancy, ModesMasksAndTarget) {
    static ArmSharedBlock block{};
    arm().shm = &block;
    const int slot = 1;
    CoreSlot& s = slot_of(slot);
    s.block.servo_status[kServoJointCounts + 2] = 40000;
    struct Row {
        int32_t mode, result, mask;
    };
    const Row rows[] = {{1, 0, 127},   {4, 0, 127},   {2, 0, 4},      {8, 0, 4},     {0, 0, 0},
                        {3, -1003, 0}, {5, -1003, 0}, {-1, -1003, 0}, {16, -1003, 0}};
    for (const Row& r : rows) {
        s.block.target_pose.joints[2] = -1.0f;
        EXPECT_EQ(set_redundancy_mode(slot_of(slot), r.mode), r.result) << r.mode;
        EXPECT_EQ(get_redundancy_joint_mask(slot_of(slot)), r.mask) << r.mode;
        if (r.result == 0) {
            EXPECT_EQ(get_redundancy_mode(slot_of(slot)), r.mode);
            EXPECT_FLOAT_EQ(s.block.target_pose.joints[2], static_cast<float>(40000 * kRadPerCount));
            EXPECT_EQ(s.block.control_request[kCtlReqJointMask], r.mask);
        } else {
            EXPECT_EQ(get_redundancy_mode(slot_of(slot)), 0);
            EXPECT_FLOAT_EQ(s.block.target_pose.joints[2], -1.0f);
        }
    }
    double ref[7];
    read_null_space_reference(slot_of(slot), ref);
    EXPECT_DOUBLE_EQ(ref[2], 40000 * kRadPerCount);
}

class TipStatus : public testing::ArmFixture {};

TEST_F(TipStatus, ElapsedTimeAndPoseWords) {
    static ArmSharedBlock block{};
    arm().shm = &block;
    CoreSlot& s = slot_of(1);
    s.state.tick_count = 1234;
    for (int k = 0; k < 25; ++k) s.block.current_pose.word[k] = static_cast<float>(k);
    write_arm_status(slot_of(1));
    const ReplyArea& reply = block.host[1].reply;
    EXPECT_EQ(reply.rep_debug_elapsed_ms, 2468);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(reply.rep_debug_xyz[k], 7.0f + k);
    for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(reply.rep_debug_rotation[k], 10.0f + k);
    int32_t ticks = (1 << 30) + 1;  // x 2 ms passes 2^31
    EXPECT_EQ(elapsed_ms_word(ticks, 2, 1), 0u);
    EXPECT_EQ(ticks, 0);
    ticks = 1 << 30;  // exactly 2^31 stays
    EXPECT_EQ(elapsed_ms_word(ticks, 2, 1), 1u << 31);
}

}  // namespace
}  // namespace zr70
