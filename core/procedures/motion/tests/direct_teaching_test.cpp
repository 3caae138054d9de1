// Direct teaching on an explicit slot, without tasks: the gravity model's
// torques and sign, the friction onset, the soft push near the limits, the
// torque clamp, the hold axes' velocity commands, the digital-output
// condition and the window stop.
#include "core/procedures/motion/direct_teaching.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "core/model/parameters.hpp"
#include "core/procedures/motion/control_step.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

constexpr double kDeg = 3.14159265359 / 180.0;
// Indices into the seven-element joint arrays, and also the bit numbers in the axis masks.
constexpr int kS1 = 0, kS2 = 1, kS3 = 2, kE1 = 3, kW1 = 5;

// Prepares slot 0 as a running seven-axis arm at joint angles 0, with S3 held and the other axes
// under torque control. The tests then change single inputs and call either one helper or the
// whole direct_teach_step.
class DirectSlot : public testing::ArmFixture {
  protected:
    void SetUp() override {
        CoreSlot& s = running_slot(7);
        // The servo record works on its own copy of the parameters. Edits made later through prm()
        // reach that copy only, not the block's.
        s.servo.prm = s.block.prm;
        s.state.gravity_sign = 1;
        set_teach_axis_mask(slot_of(0), kTeachMaskNoS3);
        // The windows are opened to the full joint limits, so the window stop stays quiet until a
        // test moves a joint past them.
        for (int i = 0; i < 7; ++i) {
            s.servo.upper_window[i] = s.block.prm.f[kPrmUpperLimit + i];
            s.servo.lower_window[i] = s.block.prm.f[kPrmLowerLimit + i];
        }
        double q[7] = {};
        set_joints(q);
    }

    // The arm as the amplifiers report it: counts, and the current pose's joints.
    void set_joints(const double q[7]) {
        CoreSlot& s = slot_of(0);
        for (int i = 0; i < 7; ++i) {
            // Rounding to whole counts loses up to half a count, so the counts and the pose's
            // joints can differ slightly. Expected values have to come from the source the tested
            // code reads.
            s.servo.servo_status[kServoJointCounts + i] =
                static_cast<int32_t>(std::lround(q[i] / kRadPerCount));
            s.block.current_pose.joints[i] = static_cast<float>(q[i]);
        }
    }
    ServoRecord& record() { return slot_of(0).servo; }
    Prm& prm() { return slot_of(0).servo.prm; }
};

// The same pose is evaluated with both gravity signs, then a horizontal arm is examined for the
// size of its loads and their independence from S1.
TEST_F(DirectSlot, HorizontalArmLoadsTheShoulderAndElbowAndTheSignFlipsEveryTorque) {
    const double poses[][7] = {
        {0, 90 * kDeg, 0, 0, 0, 0, 0},  // stretched horizontally
        {0.3, 0.5, 0.2, 1.2, -0.4, 0.9, 0.1},
        {-1, -0.7, 1.5, -0.3, 2.0, -1.2, 0.6},
    };
    for (const auto& q : poses) {
        SCOPED_TRACE(q[1]);
        set_joints(q);
        slot_of(0).state.gravity_sign = 1;
        double up[7], down[7];
        gravity_torque(slot_of(0), kTeachMaskNoS3, up);
        set_gravity_sign(slot_of(0), -1);
        gravity_torque(slot_of(0), kTeachMaskNoS3, down);
        // S1 turns about the vertical, so gravity has no moment about it. S3 is zero for another
        // reason: the mask leaves it out.
        EXPECT_EQ(up[kS1], 0.0);
        EXPECT_EQ(up[kS3], 0.0);
        for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(down[i], -up[i]) << i;
    }
    // The loop ended on another pose with the sign at -1, so both are set again before the loads
    // are measured.
    const double horizontal[7] = {0, 90 * kDeg, 0, 0, 0, 0, 0};
    set_joints(horizontal);
    set_gravity_sign(slot_of(0), 1);
    double tau[7];
    gravity_torque(slot_of(0), kTeachMaskNoS3, tau);
    // Magnitudes are compared because the sign of each torque follows the gravity sign.
    EXPECT_GT(std::fabs(tau[kS2]), 1000.0);
    EXPECT_GT(std::fabs(tau[kE1]), 1000.0);
    // The shoulder carries the elbow's load and the upper arm's own.
    EXPECT_GT(std::fabs(tau[kS2]), std::fabs(tau[kE1]));
    // Turning S1 about the vertical changes nothing.
    const double turned[7] = {1.3, 90 * kDeg, 0, 0, 0, 0, 0};
    // Only S1 differs from the previous pose, 1.3 rad instead of 0, so a change in any torque
    // could come only from that turn.
    set_joints(turned);
    double tau_turned[7];
    gravity_torque(slot_of(0), kTeachMaskNoS3, tau_turned);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(tau_turned[i], tau[i], 1e-6) << i;
}

// Each row gives the value written and the value read back. Signs other than 1 and -1 read back as
// 1.
TEST_F(DirectSlot, SignAndMaskSettersStoreOnlyTheirValues) {
    const int32_t signs[][2] = {{-1, -1}, {1, 1}, {0, 1}, {-2, 1}, {5, 1}};
    for (const auto& c : signs) {
        set_gravity_sign(slot_of(0), c[0]);
        EXPECT_EQ(get_gravity_sign(slot_of(0)), c[1]) << c[0];
    }
    // The row after 126 shows that a refused mask selects 123 instead of keeping the earlier
    // value. In binary 123 lacks bit 2 (S3) and 126 lacks bit 0 (S1); a mask with all seven bits
    // is refused.
    const int32_t masks[][2] = {{123, 123}, {126, 126}, {127, 123}, {0, 123}, {1, 123}, {-1, 123}};
    for (const auto& c : masks) {
        set_teach_axis_mask(slot_of(0), c[0]);
        EXPECT_EQ(get_teach_axis_mask(slot_of(0)), c[1]) << c[0];
    }
}

// The push grows linearly from nothing at 15 degrees before a limit to a third of the axis' torque
// limit at the limit itself, and points back inside.
TEST_F(DirectSlot, SoftLimitPushesInwardsInTheLastFifteenDegrees) {
    struct Case {
        int axis;
        double offset_deg;  // from the upper (+) or lower (-) limit, towards the inside
        bool upper;
        int32_t push;  // added to the command
    };
    // Takes the depth into the zone, not the distance to the limit. For a torque limit of 14124, a
    // depth of 15 degrees gives 4708 and a depth of 1 degree gives 313.
    const auto push = [](int axis, double into_deg) {
        return static_cast<int32_t>(std::floor(into_deg / 15.0 * kTorqueLimit[axis] / 3.0));
    };
    const Case cases[] = {
        {kS2, 5, true, -push(kS2, 10)},                                  // 10 degrees into the zone
        {kE1, 5, false, push(kE1, 10)}, {kW1, 0, true, -push(kW1, 15)},  // at the limit: L / 3
        {kW1, 14, true, -push(kW1, 1)}, {kW1, 20, true, 0},              // outside the zone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        double q[7] = {};
        const double limit = c.upper ? prm().f[kPrmUpperLimit + c.axis] : prm().f[kPrmLowerLimit + c.axis];
        // Inside means below an upper limit and above a lower one, hence the change of sign.
        q[c.axis] = limit + (c.upper ? -1 : 1) * c.offset_deg * kDeg;
        set_joints(q);
        // Starting from 100 instead of 0 shows that the push is added to the command already
        // there, and that the other axes keep theirs.
        int32_t cmd[7] = {100, 100, 100, 100, 100, 100, 100};
        soft_limit_damping(slot_of(0), c.axis, cmd, kTorqueLimit);
        EXPECT_NEAR(cmd[c.axis], 100 + c.push, 1);  // the count's rounding of the angle
        for (int i = 0; i < 7; ++i) {
            if (i != c.axis) {
                EXPECT_EQ(cmd[i], 100);
            }
        }
    }
}

// The friction term needs an unbroken run of cycles in one direction. The run is counted per axis,
// and the term takes the sign of the motion.
TEST_F(DirectSlot, FrictionStartsOnTheFifthCycleOfMotionAndAReversalResetsIt) {
    // The three parameters belong to S2, E1 and W1 in that order, the same order as the lambda's
    // results.
    prm().i[kPrmFriction + 0] = 40;
    prm().i[kPrmFriction + 1] = 30;
    prm().i[kPrmFriction + 2] = 20;
    const double step = 0.01 * kDeg;  // above the threshold of 1/500 degree per cycle
    double q[7] = {};
    // Plays one control cycle: move the three axes, ask for each term once, then remember the
    // angles. A second call for the same axis within a cycle would disturb the count of cycles.
    const auto cycle = [&](double dq) {
        for (int axis : {kS2, kE1, kW1}) q[axis] += dq;
        set_joints(q);
        const double terms[3] = {friction_term(slot_of(0), kS2), friction_term(slot_of(0), kE1),
                                 friction_term(slot_of(0), kW1)};
        // Must come after the terms are read: they measure motion against the previous angles, and
        // storing first would make every movement look like zero. direct_teach_step does this
        // itself.
        for (int i = 0; i < 7; ++i) slot_of(0).direct_teach.previous_angles[i] = static_cast<float>(q[i]);
        return std::array<double, 3>{terms[0], terms[1], terms[2]};
    };
    // A cycle without motion records the starting angles, so the next call is the first one that
    // counts.
    cycle(0);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(cycle(step)[0], 0.0) << k;
    for (int k = 5; k <= 8; ++k) {
        const auto t = cycle(step);
        EXPECT_EQ(t[0], 40.0) << k;
        EXPECT_EQ(t[1], 30.0) << k;
        EXPECT_EQ(t[2], 20.0) << k;
    }
    // The forward run has lasted eight cycles, yet the first four backward cycles give nothing:
    // the count begins again instead of carrying over.
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(cycle(-step)[1], 0.0) << k;
    EXPECT_EQ(cycle(-step)[1], -30.0);
    // Standing still resets the count.
    EXPECT_EQ(cycle(0)[1], 0.0);
    // One moving cycle after the standstill is not enough, although the friction was active just
    // before it.
    EXPECT_EQ(cycle(-step)[1], 0.0);
    // Other axes have none.
    EXPECT_EQ(friction_term(slot_of(0), kS1), 0.0);
    EXPECT_EQ(friction_term(slot_of(0), 4), 0.0);
}

// One full step on a resting pose: six axes get torque commands, while S3 stays under position
// control with a velocity command.
TEST_F(DirectSlot, StepCommandsTorqueAxesAndHoldsTheOthers) {
    const double q[7] = {0.2, 0.4, 0.1, 0.8, -0.3, 0.5, 0.2};
    set_joints(q);
    // The offset of 0.01 rad gives the held axis an error to correct. For the torque axes it must
    // have no effect.
    for (int i = 0; i < 7; ++i) record().commanded_pose.joints[i] = static_cast<float>(q[i] + 0.01);
    // A non-zero leftover makes the later check for 0 meaningful: the step has to clear the
    // velocities of the torque axes, not merely leave them alone.
    for (int i = 0; i < 7; ++i) record().image[kServoCmdVelocity + i] = 777;  // the last hold velocities
    direct_teach_step(slot_of(0));
    ServoRecord& r = record();
    EXPECT_EQ(r.image[kServoCmdMaskA], 0);
    EXPECT_EQ(r.image[kServoCmdServoOn], 127);
    EXPECT_EQ(r.image[kServoCmdMaskC], kTeachMaskNoS3);
    double tau[7];
    // The expected torque is gravity alone. This is the first cycle, too early for friction, and
    // the pose has to stay out of the 15-degree zones or the soft push would be added.
    gravity_torque(slot_of(0), kTeachMaskNoS3, tau);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        if (i == kS3) {
            // Held: gain x error x 5000, within the speed bound.
            const double v = prm().f[kPrmGainHold + i] * (double{r.commanded_pose.joints[i]} -
                                                          double{slot_of(0).block.current_pose.joints[i]});
            // The product is cut toward zero when it becomes an integer, so the expectation
            // repeats the same double arithmetic to reach the same count.
            EXPECT_EQ(r.image[kServoCmdVelocity + i], static_cast<int32_t>(v * 5000));
            EXPECT_NE(r.image[kServoCmdVelocity + i], 0);
        } else {
            EXPECT_EQ(r.image[kServoCmdVelocity + i], 0);
            EXPECT_EQ(r.joint_velocity[i], 0.0);
            // The scaled torque is first cut to an integer and then clamped to the axis' limit,
            // both ways.
            const int32_t raw = static_cast<int32_t>(tau[i] / 50.0 / 1000.0 * kTorqueScale[i]);
            const int32_t expected = std::clamp(raw, -kTorqueLimit[i], kTorqueLimit[i]);
            EXPECT_EQ(r.image[kServoCmdAxisCommand + i], expected);
        }
    }
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(slot_of(0).direct_teach.previous_angles[i],
                        static_cast<float>(r.servo_status[kServoJointCounts + i] * kRadPerCount));
    // A normal step raises neither an arm error nor a stop request.
    EXPECT_EQ(get_arm_error(slot_of(0)), 0);
    EXPECT_EQ(r.answer[kCtlAnsStopRequest], 0);
}

// With the other mask S1 becomes the held axis. Its error of 2 rad asks for more than the joint
// may do, so the command ends at the maximum joint speed times 5000.
TEST_F(DirectSlot, HoldVelocityIsBoundedByTheJointSpeed) {
    set_teach_axis_mask(slot_of(0), kTeachMaskNoS1);
    record().commanded_pose.joints[kS1] = 2.0f;  // far from the arm at 0
    direct_teach_step(slot_of(0));
    EXPECT_EQ(record().image[kServoCmdVelocity + kS1],
              static_cast<int32_t>(prm().f[kPrmMaxJointSpeed] * 5000));
    EXPECT_EQ(record().image[kServoCmdMaskC], kTeachMaskNoS1);
}

// Also covers the divisor: a value as small as 0.5 is replaced by 100 before the torques are
// scaled.
TEST_F(DirectSlot, LargeTorqueIsClampedAndATinyDivisorReplaced) {
    prm().f[115] = 1e5f;  // a huge wrist load
    prm().f[92] = 1e3f;
    const double q[7] = {0, 90 * kDeg, 0, 0, 0, 0.3, 0};
    set_joints(q);
    prm().f[kPrmTorqueDivisor] = 0.5f;
    direct_teach_step(slot_of(0));
    EXPECT_EQ(prm().f[kPrmTorqueDivisor], 100.0f);
    // The replacement is written to the block's parameters as well as to the servo record's copy,
    // although the test changed only the copy.
    EXPECT_EQ(slot_of(0).block.prm.f[kPrmTorqueDivisor], 100.0f);
    // Even with the divisor raised to 100 the load is large enough to reach W1's limit. The sign
    // is left out, since only the clamp matters here.
    EXPECT_EQ(std::abs(record().image[kServoCmdAxisCommand + kW1]), 14124);
    for (int i = 0; i < 7; ++i)
        EXPECT_LE(std::abs(record().image[kServoCmdAxisCommand + i]), kTorqueLimit[i]);
}

// The error is -2030 minus the joint's index, so joint 3 gives -2033.
TEST_F(DirectSlot, FirstJointOutsideItsWindowStopsWithItsError) {
    struct Case {
        int axis;
        bool above;
        int32_t error;
    };
    const Case cases[] = {{0, true, -2030}, {3, false, -2033}, {6, true, -2036}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        // Prepared again for every row, so that the error, the stop request and the moved joints
        // of one row do not reach the next.
        SetUp();
        ServoRecord& r = record();
        double q[7] = {};
        set_joints(q);
        // Only the current pose is moved; the amplifier counts still say 0. The window test
        // therefore has to work from the pose.
        if (c.above)
            slot_of(0).block.current_pose.joints[c.axis] = r.upper_window[c.axis] + 0.001f;
        else
            slot_of(0).block.current_pose.joints[c.axis] = r.lower_window[c.axis] - 0.001f;
        // A later joint outside too: only the first counts.
        slot_of(0).block.current_pose.joints[6] =
            c.axis == 6 ? slot_of(0).block.current_pose.joints[6] : r.upper_window[6] + 1.0f;
        direct_teach_step(slot_of(0));
        EXPECT_EQ(get_arm_error(slot_of(0)), c.error);
        // Code 2 in this answer word is the one io_check_step turns into a stop command.
        EXPECT_EQ(r.answer[kCtlAnsStopRequest], 2);
    }
    // At the window's edges is inside.
    SetUp();
    // One joint sits exactly on its upper edge and another exactly on its lower edge, so both
    // comparisons have to be strict.
    slot_of(0).block.current_pose.joints[2] = record().upper_window[2];
    slot_of(0).block.current_pose.joints[4] = record().lower_window[4];
    direct_teach_step(slot_of(0));
    EXPECT_EQ(get_arm_error(slot_of(0)), 0);
    EXPECT_EQ(record().answer[kCtlAnsStopRequest], 0);
}

// Three input bytes are packed into one 24-bit word, tested against a condition mask, and the
// result switches the output bits of a second mask.
TEST_F(DirectSlot, DigitalInputConditionDrivesTheOutputMask) {
    ReplyArea& reply = arm().shm->host[0].reply;
    reply.rep_dio_in[0] = 0x0000AB00;  // byte 1
    reply.rep_dio_in[1] = 0x0000DCEF;  // bytes 4 and 5
    // Byte 1 (0xAB) lands in the top eight bits, byte 4 (0xEF) in the middle and byte 5 (0xDC) at
    // the bottom.
    EXPECT_EQ(read_dio_inputs(slot_of(0)), 0xABEFDC);

    CoreSlot& s = slot_of(0);
    // This bit lies outside the output mask 0x30 and has to survive every step below.
    s.state.output_word = 0x1;
    s.state.dio_condition_masks[0] = 0x000004;  // bit 2 of byte 5: 0xDC has it
    s.state.dio_condition_masks[1] = 0x30;
    direct_teach_step(slot_of(0));
    // The condition is met, so the mask is added to the word: 0x1 | 0x30 = 0x31.
    EXPECT_EQ(s.state.output_word, 0x31);
    // 0xD8 is 0xDC without bit 2, so the condition fails and the same outputs are switched off
    // again, leaving 0x1.
    reply.rep_dio_in[1] = 0x0000D8EF;  // bit 2 gone
    direct_teach_step(slot_of(0));
    EXPECT_EQ(s.state.output_word, 0x1);
    // No condition: the outputs are cleared.
    s.state.output_word = 0x31;
    // An empty condition mask counts as not met, even though the input bit is back on in the next
    // line.
    s.state.dio_condition_masks[0] = 0;
    reply.rep_dio_in[1] = 0x0000DCEF;
    direct_teach_step(slot_of(0));
    EXPECT_EQ(s.state.output_word, 0x1);
}

}  // namespace
}  // namespace zr70
