// Supervision services, motion targets and the supervisor's ticks on an
// explicit slot, without tasks: arrival checks and their retry budget, the
// watchdog, the posture and speed setters, the each-axis targets.
#include "core/procedures/supervision.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/model/parameters.hpp"
#include "core/procedures/motion_supervisor.hpp"
#include "core/procedures/motion_targets.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

// Radians per degree. Joint values in these tests are in radians, so a bound stated in degrees is
// multiplied by this and an angle is divided by it.
constexpr double kDeg = 3.14159265359 / 180.0;

// Slot 0 with default six-axis parameters in simulation and a block of our own.
class SlotFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        block_ = std::make_unique<ArmSharedBlock>();
        // The core only borrows this pointer: the fixture owns the block through block_, and
        // TearDown clears the pointer before block_ is destroyed, so the core never points at a
        // freed block.
        core().shm = block_.get();
        CoreSlot& s = slot_of(0);
        reset_slot(s);
        default_params(s.block.prm, 6);
        // The parameters exist in several copies. They start equal here, so a setter test can tell
        // which copies a setter has really written.
        s.control.prm = s.client_prm = s.block.prm;
        s.state.axes = 6;
        s.state.dt = 0.002;
        // Run state 2 selects the narrow arrival band of 0.01 degree. The band test switches to
        // run state 1 to get 0.1 degree.
        s.state.run_state = 2;
        s.state.user_override = s.state.internal_override = 1.0;
        // At 2 ms a cycle, 100 ms is 50 wait steps, the number the watchdog test loops over.
        s.checking_time_ms = 100;
        reset_motion_supervision(slot_of(0));
    }
    void TearDown() override { core().shm = nullptr; }
    CoreSlot& slot() { return slot_of(0); }
    RequestBlock& request() { return core().shm->internal[0].command; }
    std::unique_ptr<ArmSharedBlock> block_;
};

// Each failed check takes one from the budget. Ticks 1 to 5000 bring it from 5000 to 0 without an
// error, and tick 5001 finds it spent and reports.
TEST_F(SlotFixture, ArrivalFailsWithMinus2071WhenTheBudgetIsSpent) {
    slot().block.joint_goal[0] = 0.5f;  // the arm stands at 0
    slot().state.supervision_state = kStateJointArrival;
    reset_retries(slot_of(0));
    ASSERT_EQ(get_retry_budget(slot_of(0)), 5000);
    for (int k = 0; k < 5000; ++k) {
        motion_tick(slot_of(0));
        ASSERT_EQ(get_arm_error(slot_of(0)), 0) << k;
    }
    motion_tick(slot_of(0));
    EXPECT_EQ(get_arm_error(slot_of(0)), kErrNotReached);
    // The state stays until the stop clears it; the check starts over.
    EXPECT_EQ(slot().state.supervision_state, kStateJointArrival);
    EXPECT_EQ(get_retry_budget(slot_of(0)), 5000);
}

// Seven differs from the default of 5000, so both effects show: a failed check takes the budget to
// 6, and a successful one puts it back to 5000.
TEST_F(SlotFixture, ArrivalNeedsEveryAxisOnTheSameCheckAndRestoresTheBudget) {
    set_retry_budget(slot_of(0), 7);
    int32_t mask = 0;
    slot().block.joint_goal[1] = static_cast<float>(0.02 * kDeg);  // beyond 0.01 degree
    // The result 1 means not yet arrived. The mask collects the axes in position: 0x7F & ~2 is
    // 0x7D, so only the axis with index 1 is missing.
    EXPECT_EQ(check_joints_in_position(slot_of(0), 0, &mask, 0x7F, 88), 1);
    EXPECT_EQ(mask, 0x7F & ~2);
    EXPECT_EQ(get_retry_budget(slot_of(0)), 6);
    slot().block.joint_goal[1] = static_cast<float>(0.009 * kDeg);
    // The mask is cleared between checks so that the success below comes from this check alone and
    // not from bits left by the one before.
    mask = 0;
    EXPECT_EQ(check_joints_in_position(slot_of(0), 0, &mask, 0x7F, 88), 0);
    EXPECT_EQ(get_retry_budget(slot_of(0)), 5000);
    // Outside simulation the band is 0.1 degree.
    slot().state.run_state = 1;
    slot().block.joint_goal[1] = static_cast<float>(0.09 * kDeg);
    mask = 0;
    EXPECT_EQ(check_joints_in_position(slot_of(0), 0, &mask, 0x7F, 88), 0);
}

// The samples reach both ends of the range, where the cosine is flat. The cosine of 0.001 degree
// rounds to 1.0f, so only the sine entries still carry that angle. The tolerance of 0.001 degree
// is a tenth of the narrow arrival band.
TEST_F(SlotFixture, OrientationCheckMeasuresTheAngleBetweenRotations) {
    const float I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (double deg : {0.001, 0.5, 30.0, 179.0}) {
        const float c = static_cast<float>(std::cos(deg * kDeg)),
                    s = static_cast<float>(std::sin(deg * kDeg));
        const float Rz[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
        EXPECT_NEAR(rotation_angle_between(Rz, I) / kDeg, deg, 1e-3) << deg;
    }
}

TEST_F(SlotFixture, WatchdogExpiresWithoutARequestInAWholeCheckingTime) {
    slot().checking_time_ms = 0;
    EXPECT_EQ(check_watchdog_time(slot_of(0)), 1);  // checking time 0: the first tick
    slot().checking_time_ms = 100;
    clear_wait_time(slot_of(0));
    // The check comes before the step, so the last check of this loop sees 49 steps, or 98 ms,
    // which is still below 100 ms. The loop leaves 50 steps on the count.
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(check_watchdog_time(slot_of(0)), 0);
        add_wait_time(slot_of(0));
    }
    bump_command_count(slot_of(0));
    EXPECT_EQ(check_watchdog_time(slot_of(0)), 0);  // a request came: the count restarts
    // With no request in between, 50 steps reach exactly 100 ms, and that already counts as
    // expired.
    for (int k = 0; k < 50; ++k) add_wait_time(slot_of(0));
    EXPECT_EQ(check_watchdog_time(slot_of(0)), 1);
}

TEST_F(SlotFixture, StreamedJointsAreClampedIntoTheLimitsInStream77) {
    slot().state.supervision_state = 77;
    slot().motion.stream_pose.joints[0] = 4.0f;
    motion_tick(slot_of(0));
    EXPECT_FLOAT_EQ(slot().motion.stream_pose.joints[0], slot().block.prm.f[kPrmUpperLimit]);
    EXPECT_FLOAT_EQ(slot().block.target_pose.joints[0], slot().block.prm.f[kPrmUpperLimit]);
}

TEST_F(SlotFixture, SavedPostureAndDefaultSpeedSetters) {
    Prm& image = request().cmd_prm;
    // The image starts as a copy of the present parameters, so just the entries edited below
    // differ from what the slot holds.
    image = slot().block.prm;
    image.f[kPrmHomePosture + 0] = 0.3f;
    image.f[kPrmHomePosture + 2] = 0.7f;
    EXPECT_EQ(set_saved_posture(slot_of(0), 57), 0);
    EXPECT_FLOAT_EQ(slot().block.prm.f[kPrmHomePosture], 0.3f);
    EXPECT_FLOAT_EQ(slot().control.prm.f[kPrmHomePosture], 0.3f);
    EXPECT_FLOAT_EQ(core().shm->host[0].reply.rep_prm.f[kPrmHomePosture], 0.3f);
    EXPECT_FLOAT_EQ(slot().block.prm.f[kPrmHomePosture + 2], 0.0f);  // six-axis: no S3
    image.f[kPrmSafetyPosture + 1] = 3.0f;                           // above the S2 limit
    EXPECT_EQ(set_saved_posture(slot_of(0), 59), kErrOutOfRange);
    // The image still holds the out-of-range posture, yet the error is the one for the code: an
    // unknown code is reported ahead of a bad value.
    EXPECT_EQ(set_saved_posture(slot_of(0), 60), kErrCommandInvalid);

    struct Case {
        int32_t code;
        int entry;
        float value;
        int32_t result;
    };
    const Case cases[] = {
        {48, kPrmJointSpeed, 1.0f, 0},  // equal to the maximum: accepted
        {48, kPrmJointSpeed, 1.01f, kErrOutOfRange},
        {48, kPrmJointSpeed, 0.0f, kErrOutOfRange},   // never a divisor later
        {49, kPrmTipSpeed, 1000.0f, kErrOutOfRange},  // equal to the limit: refused
        {49, kPrmTipSpeed, 999.0f, 0},
        {49, kPrmTipSpeed, -5.0f, kErrOutOfRange},
        {55, kPrmOrientSpeed, 0.0f, kErrOutOfRange},
        {55, kPrmOrientSpeed, 0.5f, 0},
        {50, kPrmTipSpeed, 1.0f, kErrCommandInvalid},
    };
    for (const Case& c : cases) {
        // The image is rebuilt for each case, so a refused value such as 1.01 does not reach the
        // next one. An accepted value stays in the slot and becomes the starting point of later
        // cases.
        image = slot().block.prm;
        image.f[c.entry] = c.value;
        const float before = slot().block.prm.f[c.entry];
        EXPECT_EQ(set_speed_limit(slot_of(0), c.code), c.result) << c.code << " " << c.value;
        EXPECT_FLOAT_EQ(slot().block.prm.f[c.entry], c.result == 0 ? c.value : before) << c.code;
    }
}

TEST_F(SlotFixture, EachAxisTargetsKeepOtherAxesAndClampToTheLimits) {
    for (int i = 0; i < kAxisCount; ++i) slot().block.target_pose.joints[i] = 0.1f * static_cast<float>(i);
    // Bit i selects axis index i, so 4 | 1 selects the indices 0 and 2. The others must keep the
    // target pose set above, which is why each has its own value.
    slot().block.param_axis_mask = 4 | 1;
    slot().block.param_axis_values[0] = 3.5f;  // above 177 degrees
    slot().block.param_axis_values[2] = 1.0f;  // S3 of a six-axis arm stays 0
    set_joint_targets(slot_of(0), 9);
    EXPECT_FLOAT_EQ(slot().block.joint_goal[0], slot().block.prm.f[kPrmUpperLimit]);
    // The error names the axis: -1030 minus the axis index, so index 0 gives -1030 and index 1
    // gives -1031 further down.
    EXPECT_EQ(get_arm_error(slot_of(0)), -1030);
    EXPECT_FLOAT_EQ(slot().block.joint_goal[2], 0.0f);
    for (int i : {1, 3, 4, 5, 6})
        EXPECT_FLOAT_EQ(slot().block.joint_goal[i], 0.1f * static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(slot().motion.segment.entry[kSegmentEnd].pose.joints[3], 0.3f);

    // A value that is not a number is out of range too: the present target stays.
    slot().block.param_axis_mask = 2;
    // Comparisons with NaN are false, so a limit check that just asks whether the value is too
    // large or too small would let it through.
    slot().block.param_axis_values[1] = std::nanf("");
    set_joint_targets(slot_of(0), 9);
    EXPECT_FLOAT_EQ(slot().block.joint_goal[1], 0.1f);
    EXPECT_EQ(get_arm_error(slot_of(0)), -1031);

    slot().block.param_axis_mask = 127;
    // Code 61 takes its goals from the escape posture in the parameters. The NaN still standing in
    // param_axis_values[1] therefore has no effect.
    set_joint_targets(slot_of(0), 61);
    for (int i = 0; i < kAxisCount; ++i)
        EXPECT_FLOAT_EQ(slot().block.joint_goal[i], slot().block.prm.f[kPrmEscapePosture + i]) << i;
}

}  // namespace
}  // namespace zr70
