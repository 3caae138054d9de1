// Supervision services, motion targets and the supervisor's ticks on an
// explicit slot, without tasks: arrival checks and their retry budget, the
// watchdog, the posture and speed setters, the each-axis targets.
#include "core/procedures/supervision/supervision.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/model/parameters.hpp"
#include "core/model/rotations.hpp"
#include "core/procedures/motion/motion_targets.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/procedures/services/tests/teach_task_fixture.hpp"
#include "core/procedures/supervision/motion_supervisor.hpp"
#include "core/procedures/supervision/planning_task.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

// Calls the supervision services one at a time on slot 0 and compares what each leaves in the
// slot, so every tick is an explicit call. A test first writes its request into the command block,
// the parameter words or the state, then calls a setter, a check, a planner or motion_tick, and
// reads back the goal, the target pose, the retry budget and the arm error. Calls within one test
// build on each other, because the slot keeps what the earlier ones stored. The playback test at
// the end also inserts a taught point and expects a set point to change it in the teach store.
constexpr double kDeg = 3.14159265359 / 180.0;

// Slot 0 with default six-axis parameters in simulation and a block of our own.
class SlotFixture : public testing::ArmFixture {
  protected:
    void SetUp() override { reset_motion_supervision(running_slot(6)); }
    CoreSlot& slot() { return slot_of(0); }
    // Returns a reference into shared memory, so a test that writes here has already placed the
    // request the setters will read; there is no separate send step.
    RequestBlock& request() { return arm().shm->internal[0].command; }
};

// The goal is 0.5 rad away and nothing moves the arm, so each tick is a failed check that costs
// one retry.
TEST_F(SlotFixture, ArrivalFailsWithMinus2071WhenTheBudgetIsSpent) {
    slot().block.joint_goal[0] = 0.5f;  // the arm stands at 0
    slot().state.supervision_state = kStateJointArrival;
    reset_retries(slot_of(0));
    ASSERT_EQ(get_retry_budget(slot_of(0)), 5000);
    for (int k = 0; k < 5000; ++k) {
        motion_tick(slot_of(0));
        ASSERT_EQ(get_arm_error(slot_of(0)), 0) << k;
    }
    // This is tick 5001. The 5000 ticks before it used up the budget without an error, so the
    // failure comes from the tick that finds no retry left, not from the one that takes the last.
    motion_tick(slot_of(0));
    EXPECT_EQ(get_arm_error(slot_of(0)), kErrNotReached);
    // The state stays until the stop clears it; the check starts over.
    EXPECT_EQ(slot().state.supervision_state, kStateJointArrival);
    EXPECT_EQ(get_retry_budget(slot_of(0)), 5000);
}

TEST_F(SlotFixture, ArrivalNeedsEveryAxisOnTheSameCheckAndRestoresTheBudget) {
    set_retry_budget(slot_of(0), 7);
    int32_t mask = 0;
    slot().block.joint_goal[1] = static_cast<float>(0.02 * kDeg);  // beyond 0.01 degree
    EXPECT_EQ(check_joints_in_position(slot_of(0), 0, &mask, 0x7F, 88), 1);
    // Bit i stands for axis i. Only axis 1 is out of its band, by 0.02 degree against 0.01, so the
    // mask is 0x7F without 2, which is 0x7D.
    EXPECT_EQ(mask, 0x7F & ~2);
    // One failed check costs exactly one retry, however many axes are out: 7 becomes 6.
    EXPECT_EQ(get_retry_budget(slot_of(0)), 6);
    slot().block.joint_goal[1] = static_cast<float>(0.009 * kDeg);
    // The mask starts from 0 again so that its bits come from this check alone.
    mask = 0;
    EXPECT_EQ(check_joints_in_position(slot_of(0), 0, &mask, 0x7F, 88), 0);
    // Success restores the full default of 5000, not the 7 set at the start of the test.
    EXPECT_EQ(get_retry_budget(slot_of(0)), 5000);
    // Outside simulation the band is 0.1 degree.
    slot().state.run_state = 1;
    // 0.09 degree would fail the simulation band of 0.01, so passing here shows that the wider
    // band is in use.
    slot().block.joint_goal[1] = static_cast<float>(0.09 * kDeg);
    mask = 0;
    EXPECT_EQ(check_joints_in_position(slot_of(0), 0, &mask, 0x7F, 88), 0);
}

TEST_F(SlotFixture, OrientationCheckMeasuresTheAngleBetweenRotations) {
    const float I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The cases reach towards both ends of the range. At 0.001 degree the cosine rounds to 1 in
    // float, so only the sine entries, about 1.7e-5, still carry the angle.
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
    // The check comes before each wait is added, so it sees 0 to 49 waits and must not expire.
    // Only after the loop have 50 waits been counted.
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(check_watchdog_time(slot_of(0)), 0);
        add_wait_time(slot_of(0));
    }
    // Without the bump the 50 waits already counted would expire the check below. The next 50
    // waits do expire it, which fits 2 ms per wait for a checking time of 100 ms.
    bump_command_count(slot_of(0));
    EXPECT_EQ(check_watchdog_time(slot_of(0)), 0);  // a request came: the count restarts
    for (int k = 0; k < 50; ++k) add_wait_time(slot_of(0));
    EXPECT_EQ(check_watchdog_time(slot_of(0)), 1);
}

TEST_F(SlotFixture, StreamedJointsAreClampedIntoTheLimitsInStream77) {
    slot().state.supervision_state = 77;
    slot().motion.stream_pose.joints[0] = 4.0f;
    motion_tick(slot_of(0));
    // The clamp is written back into the streamed pose as well as into the target, so both hold
    // the limit instead of 4.0 rad.
    EXPECT_FLOAT_EQ(slot().motion.stream_pose.joints[0], slot().block.prm.f[kPrmUpperLimit]);
    EXPECT_FLOAT_EQ(slot().block.target_pose.joints[0], slot().block.prm.f[kPrmUpperLimit]);
}

TEST_F(SlotFixture, SavedPostureAndDefaultSpeedSetters) {
    Prm& image = request().cmd_prm;
    // Starting from the slot's own parameters leaves the two entries changed below as the only
    // differences in the request.
    image = slot().block.prm;
    image.f[kPrmHomePosture + 0] = 0.3f;
    image.f[kPrmHomePosture + 2] = 0.7f;
    EXPECT_EQ(set_saved_posture(slot_of(0), 57), 0);
    // An accepted posture must reach three copies: the slot's block, the control side and the
    // reply to the host. A copy left out would keep the old posture.
    EXPECT_FLOAT_EQ(slot().block.prm.f[kPrmHomePosture], 0.3f);
    EXPECT_FLOAT_EQ(slot().control.prm.f[kPrmHomePosture], 0.3f);
    EXPECT_FLOAT_EQ(arm().shm->host[0].reply.rep_prm.f[kPrmHomePosture], 0.3f);
    EXPECT_FLOAT_EQ(slot().block.prm.f[kPrmHomePosture + 2], 0.0f);  // six-axis: no S3
    image.f[kPrmSafetyPosture + 1] = 3.0f;                           // above the S2 limit
    EXPECT_EQ(set_saved_posture(slot_of(0), 59), kErrOutOfRange);
    EXPECT_EQ(set_saved_posture(slot_of(0), 60), kErrCommandInvalid);

    // One request: the setter's code, the parameter entry to change, the value asked for and the
    // expected result.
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
        // The image is taken afresh for each case, since a refused value stays behind in the
        // request. Accepted values carry over: after 1.0 is stored, the refused 1.01 must leave
        // 1.0 in place.
        image = slot().block.prm;
        image.f[c.entry] = c.value;
        const float before = slot().block.prm.f[c.entry];
        EXPECT_EQ(set_speed_limit(slot_of(0), c.code), c.result) << c.code << " " << c.value;
        EXPECT_FLOAT_EQ(slot().block.prm.f[c.entry], c.result == 0 ? c.value : before) << c.code;
    }
}

TEST_F(SlotFixture, EachAxisTargetsKeepOtherAxesAndClampToTheLimits) {
    for (int i = 0; i < kAxisCount; ++i) slot().block.target_pose.joints[i] = 0.1f * static_cast<float>(i);
    // 4 | 1 selects axes 0 and 2; the other axes must take their goal from the present target, 0.1
    // rad times the axis index.
    slot().block.param_axis_mask = 4 | 1;
    slot().block.param_axis_values[0] = 3.5f;  // above 177 degrees
    slot().block.param_axis_values[2] = 1.0f;  // S3 of a six-axis arm stays 0
    set_joint_targets(slot_of(0), 9);
    EXPECT_FLOAT_EQ(slot().block.joint_goal[0], slot().block.prm.f[kPrmUpperLimit]);
    // The code is -1030 less the axis index, so axis 0 gives -1030 and axis 1 gives -1031 further
    // down.
    EXPECT_EQ(get_arm_error(slot_of(0)), -1030);
    EXPECT_FLOAT_EQ(slot().block.joint_goal[2], 0.0f);
    for (int i : {1, 3, 4, 5, 6})
        EXPECT_FLOAT_EQ(slot().block.joint_goal[i], 0.1f * static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(slot().motion.segment.entry[kSegmentEnd].pose.joints[3], 0.3f);

    // A value that is not a number is out of range too: the present target stays.
    slot().block.param_axis_mask = 2;
    slot().block.param_axis_values[1] = std::nanf("");
    set_joint_targets(slot_of(0), 9);
    EXPECT_FLOAT_EQ(slot().block.joint_goal[1], 0.1f);
    EXPECT_EQ(get_arm_error(slot_of(0)), -1031);

    // The parameter values still hold 3.5 for axis 0 and the NaN for axis 1, so goals equal to the
    // escape posture show that code 61 does not read them.
    slot().block.param_axis_mask = 127;
    set_joint_targets(slot_of(0), 61);
    for (int i = 0; i < kAxisCount; ++i)
        EXPECT_FLOAT_EQ(slot().block.joint_goal[i], slot().block.prm.f[kPrmEscapePosture + i]) << i;
}

TEST_F(SlotFixture, TrajectoryFrameOffsetsAreTurnedByTheFrameAndPathRotations) {
    CoreSlot& s = slot();
    // F: a quarter turn about z; G: a quarter turn about x.
    const double F[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const double G[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    for (int k = 0; k < 9; ++k) {
        s.frame_state.frame_rotation[k] = F[k];
        s.cartesian.G[k] = G[k];
    }
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) s.block.current_pose.rotation[k] = identity[k];
    OffsetSet& asked = request().cmd_offset_set;
    for (int g = 0; g < kOffsetVectors; ++g) {
        asked.vectors[g][0] = 0.0f;
        asked.vectors[g][1] = 0.0f;
        asked.vectors[g][2] = 2.0f;
        // The 9 marks the old value, so a vector that was skipped can be told from one that was
        // written.
        s.offsets.vectors[g][0] = 9.0f;
    }
    // 16 | 32 | 4 selects vectors 4, 5 and 2 by their bit numbers.
    set_tool_vectors(s, 16 | 32 | 4);
    // (F G)(0, 0, 2): G takes z to -y, F takes -y to +x.
    for (int g : {4, 5}) {
        EXPECT_NEAR(s.offsets.vectors[g][0], 2.0f, 1e-6) << g;
        EXPECT_NEAR(s.offsets.vectors[g][1], 0.0f, 1e-6) << g;
        EXPECT_NEAR(s.offsets.vectors[g][2], 0.0f, 1e-6) << g;
    }
    EXPECT_FLOAT_EQ(s.offsets.vectors[2][2], 2.0f);                               // base frame: as given
    for (int g : {0, 1, 3}) EXPECT_FLOAT_EQ(s.offsets.vectors[g][0], 9.0f) << g;  // bit clear: kept
}

TEST_F(SlotFixture, CartesianPlaybackSetPointsTakeTheJointsOfTheSegmentsPointCopies) {
    CoreSlot& s = slot();
    for (int i = 0; i < kAxisCount; ++i) {
        for (int e = 0; e < 3; ++e) s.motion.segment.entry[e].pose.joints[i] = 0.0f;
        // The two point copies have opposite signs and the segment entries are zero, so the sign
        // of a result tells which point its joints came from.
        s.motion.segment_start_point.joints[i] = 0.1f * static_cast<float>(i + 1);
        s.motion.segment_end_point.joints[i] = -0.1f * static_cast<float>(i + 1);
    }
    struct Case {
        int32_t type, state;
        double t;
        bool from_end;
    };
    // In most rows t = 1 goes with the end point and t = 0 with the start point. Type 89 in state
    // 23 differs: it takes the end point's joints although t is 0.
    const Case cases[] = {
        {18, 14, 1.0, true}, {18, 22, 1.0, true},  {18, 23, 0.0, false}, {18, 34, 0.0, false},
        {17, 14, 1.0, true}, {16, 34, 0.0, false}, {90, 22, 1.0, true},  {89, 23, 0.0, true},
    };
    for (const Case& c : cases) {
        s.state.segment_type = c.type;
        segment_setpoint(s, c.t, c.state);
        const PointData& ref = c.from_end ? s.motion.segment_end_point : s.motion.segment_start_point;
        for (int i = 0; i < kAxisCount; ++i)
            EXPECT_FLOAT_EQ(s.block.target_pose.joints[i], ref.joints[i])
                << c.type << " " << c.state << " " << i;
        EXPECT_NE(s.block.target_pose.joints[0], 0.0f) << c.type;
    }
}

TEST_F(SlotFixture, TipMovesAndRmrcMovesNameTheirSegmentType) {
    CoreSlot& s = slot();
    for (int32_t code : {44, 87, 131, 132, 136, 139, 141, 142, 143}) {
        // 21 is none of the codes tried, so a segment type that was not written would show.
        s.state.segment_type = 21;
        s.state.start_kind = 2;
        plan_motion_request(s, code);
        EXPECT_EQ(s.state.segment_type, code) << code;
        EXPECT_EQ(s.motion.header.motion_code, code) << code;
        // 44 and 87 take the current point's kind (none here: 0).
        EXPECT_EQ(s.state.start_kind, (code == 44 || code == 87) ? 0 : 2) << code;
    }
}

class CpPlayback : public testing::TeachTaskFixture {};

TEST_F(CpPlayback, DigitalInputConditionChangesTheOutputBitsOfThePointItself) {
    CoreSlot& s = slot_of(0);
    const TeachArmContext ctx = teach_arm_context(s);
    ASSERT_EQ(arm().teach.teach_insert_after(0, 4, 0, 4, ctx), 0);
    // This gives the point the output word 0x101, which shares no bit with the mask 0x30.
    ASSERT_EQ(arm().teach.set_point_attribute(0, 503, 0x101, 0.0f, 0, 0, s.block.prm), 0);
    ReplyArea& reply = rep();
    s.state.segment_type = 15;
    s.state.dio_condition_masks[1] = 0x30;
    struct Case {
        int32_t condition, inputs_word1, word;
    };
    // The order of the cases matters because the point keeps each change: 0x101 | 0x30 gives
    // 0x131, and the second case then takes the 0x30 away again.
    const Case cases[] = {
        {0x000004, 0x0000DC00, 0x131},  // byte 5 (0xDC) has bit 2: the mask's bits are set
        {0x000001, 0x0000DC00, 0x101},  // no shared bit: cleared
        {0, 0x0000DC00, 0x101},         // no condition: the point stays as taught
    };
    for (const Case& c : cases) {
        reply.rep_dio_in[1] = c.inputs_word1;
        s.state.dio_condition_masks[0] = c.condition;
        segment_setpoint(s, 1.0, 14);
        PointImage image;
        // Reading the point back from the teach store shows that the taught point itself changed,
        // not only the word in the slot's state.
        ASSERT_EQ(arm().teach.copy_point_data(0, PointRef::kCurrent, 0, image), 0);
        EXPECT_EQ(image.data.output_word, c.word) << c.condition;
        EXPECT_EQ(s.state.output_word, c.word) << c.condition;
    }
}

}  // namespace
}  // namespace zr70
