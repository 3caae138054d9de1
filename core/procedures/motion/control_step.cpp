// The control step of task 6: mode history, the 6 x 6 transition table, the
// range windows and speed limits of the mode, and its servo law.
#include "core/procedures/motion/control_step.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/procedures/link/amplifier_model.hpp"
#include "core/procedures/motion/cartesian_servo_step.hpp"
#include "core/procedures/motion/direct_teaching.hpp"
#include "core/procedures/motion/frames_offsets.hpp"
#include "core/procedures/motion/position_hold.hpp"
#include "core/procedures/motion/redundancy.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// Runs one servo cycle for a slot: offsets are summed into the commanded pose, the requested mode
// triple is recorded, the transition table picks an entry or per-cycle action, and the mode then
// sets its windows, speed limits and servo law. The resulting velocity commands finally drive the
// amplifier model. The stages share the slot's ServoRecord, where control_triple holds mode,
// sub-mode and flag. Their order matters, because entry actions prepare masks, guards and
// reference state that the mode's own step uses later in the same cycle.
constexpr double kPi = 3.14159265359;
constexpr double deg_to_rad(double deg) {
    return deg * kPi / 180.0;
}

// Start-up ramp of the joint modes: 10 degrees in radians x 5000 / 50 in
// command units per cycle, i.e. 0.0034907 rad/s per cycle, added to limits
// kept in rad/s and capped at the maximum joint speed.
constexpr double kRampStepCommand = deg_to_rad(10.0) * kCommandPerRadS / 50.0;
constexpr double kRampStepRadS = kRampStepCommand / kCommandPerRadS;

constexpr double kS3WindowHalfWidth = deg_to_rad(45.0);
constexpr double kS3WindowStep = deg_to_rad(0.1);
constexpr double kMovingWindowMargin = deg_to_rad(25.0);

// 127 sets bits 0 to 6, one per axis. kS3Bit is a mask, for axis index 2, whereas kE1 is an index
// and has to be shifted before use in a mask.
constexpr int32_t kAllAxes = 127;
constexpr int32_t kS3Bit = 4;
constexpr int kE1 = 3;

using TA = TransitionAction;
// Row = new mode, column = previous mode. A diagonal entry is the mode's
// per-cycle action, an off-diagonal one its entry action.
constexpr std::array<std::array<TA, 6>, 6> kModeTransitionTable = {{
    {TA::kHold, TA::kHold, TA::kHold, TA::kHold, TA::kHold, TA::kHold},
    {TA::kHold, TA::kHold, TA::kHold, TA::kHold, TA::kHold, TA::kHold},
    {TA::kJoint, TA::kJoint, TA::kNone, TA::kJoint, TA::kJoint, TA::kJoint},
    {TA::kJoint, TA::kJoint, TA::kJoint, TA::kJointStep, TA::kJoint, TA::kJoint},
    {TA::kCartesian, TA::kCartesian, TA::kCartesian, TA::kCartesian, TA::kNone, TA::kCartesian},
    {TA::kDirect, TA::kDirect, TA::kDirect, TA::kDirect, TA::kDirect, TA::kNone},
}};

ServoRecord& record_of(CoreSlot& s) {
    return s.servo;
}

double measured_rad(const ServoRecord& r, int axis) {
    return static_cast<double>(r.servo_status[kServoJointCounts + axis]) * kRadPerCount;
}

// Joint and direct modes: the axes of the command are servoed, the others held;
// a six-axis arm always holds S3.
void masks_from_command(CoreSlot& s) {
    // The two masks are complementary. With command mask 5 on a six-axis arm, hold starts as 122
    // and on as 5; moving S3 over gives hold 126 and on 1.
    const int32_t m = s.block.param_axis_mask & kAllAxes;
    int32_t hold = ~m & kAllAxes;
    int32_t on = m;
    if (s.state.axes == 6) {
        hold |= kS3Bit;
        on &= ~kS3Bit;
    }
    s.servo.image[kServoCmdMaskA] = hold;
    s.servo.image[kServoCmdServoOn] = on;
}

// Acts only in sub-mode 0; in the other sub-modes an earlier finish result and its armed state are
// left as they stand.
void arm_finish_detection(ServoRecord& r) {
    if (r.control_triple[1] == 0) {
        r.finished = 0;
        r.finish_armed = 1;
    }
}

void speed_limits_at_maximum(ServoRecord& r) {
    for (int i = 0; i < kAxisCount; ++i) r.speed_limits[i] = r.prm.f[kPrmMaxJointSpeed + i];
}

// The ramp applies in sub-mode 0 with flag 1. Limits start at zero and grow by 0.0034907 rad/s per
// cycle, so an axis with a maximum of 2 rad/s gets there after about 573 cycles. When the
// condition drops, full limits return at once and the next ramp starts from zero again.
void joint_mode_speed_limits(ServoRecord& r) {
    const bool ramp = r.control_triple[1] == 0 && r.control_triple[2] == 1;
    if (!ramp) {
        r.ramp_started = 0;
        speed_limits_at_maximum(r);
        return;
    }
    if (r.ramp_started == 0) {
        // The arm is held still for one cycle.
        r.ramp_started = 1;
        for (float& l : r.speed_limits) l = 0.0f;
        return;
    }
    for (int i = 0; i < kAxisCount; ++i) {
        const double maximum = r.prm.f[kPrmMaxJointSpeed + i];
        const double next = std::min(static_cast<double>(r.speed_limits[i]) + kRampStepRadS, maximum);
        // The floor at zero keeps a negative maximum from producing a negative speed limit.
        r.speed_limits[i] = static_cast<float>(std::max(next, 0.0));
    }
}

void s3_window_step(CoreSlot& s) {
    ServoRecord& r = s.servo;
    const double a = measured_rad(r, 2);
    if (r.s3_window_started == 0) {
        r.s3_window_started = 1;
        r.upper_window[2] = static_cast<float>(a + kS3WindowHalfWidth);
        r.lower_window[2] = static_cast<float>(a - kS3WindowHalfWidth);
    } else {
        const double v = s.velocity_input[0];
        // Inputs between -0.5 and 0.5 leave the window where it is. The angle test stops the slide
        // before the trailing edge would pass the arm, so S3 stays inside a window that is moving
        // away from it.
        if (v > 0.5 && a > r.lower_window[2] + kS3WindowStep) {
            r.upper_window[2] = static_cast<float>(r.upper_window[2] + kS3WindowStep);
            r.lower_window[2] = static_cast<float>(r.lower_window[2] + kS3WindowStep);
        } else if (v < -0.5 && a < r.upper_window[2] - kS3WindowStep) {
            r.upper_window[2] = static_cast<float>(r.upper_window[2] - kS3WindowStep);
            r.lower_window[2] = static_cast<float>(r.lower_window[2] - kS3WindowStep);
        }
    }
    // S3 is left out of the mask, since restoring it would overwrite the window just placed.
    restore_range_windows(s, kAllAxes & ~kS3Bit);
}

void moving_windows(CoreSlot& s, int32_t axis_mask) {
    ServoRecord& r = record_of(s);
    for (int i = 0; i < kAxisCount; ++i) {
        if ((axis_mask & (1 << i)) == 0) continue;
        moving_window(measured_rad(r, i), r.commanded_pose.joints[i], r.prm.f[kPrmUpperLimit + i],
                      r.prm.f[kPrmLowerLimit + i], &r.upper_window[i], &r.lower_window[i]);
    }
}

void cartesian_windows(CoreSlot& s) {
    ServoRecord& r = s.servo;
    r.ramp_started = 0;
    // While the flag is set, the S3 window loses its start state every cycle, so sub-mode 8
    // centres it on the arm afresh instead of sliding it.
    if (r.control_triple[2] != 0) r.s3_window_started = 0;
    switch (r.control_triple[1]) {
        case 8:
            // Redundant-axis control: the joint set-points follow the arm.
            for (int i = 0; i < kAxisCount; ++i)
                s.block.target_pose.joints[i] = static_cast<float>(measured_rad(r, i));
            s3_window_step(s);
            break;
        case 11:
            r.s3_window_started = 0;
            moving_windows(s, kAllAxes);
            break;
        default: {
            r.s3_window_started = 0;
            restore_range_windows(s, kAllAxes);
            const int32_t mode = get_redundancy_mode(s);
            // The full ranges were restored first, so axes outside the chosen mask keep them. A
            // redundancy mask of 5 narrows only indices 0 and 2, while following S3 narrows all
            // axes.
            if (r.redundancy_joint_mask != 0 || mode == kRedundancyFollowS3)
                moving_windows(s, mode == kRedundancyFollowS3 ? kAllAxes : r.redundancy_joint_mask);
            break;
        }
    }
    // The side of 0 that E1 took on entry holds for the whole of the mode:
    // the window updates above would otherwise undo it on the entry cycle.
    if (r.e1_guard > 0) r.lower_window[kE1] = std::max(r.lower_window[kE1], 0.0f);
    if (r.e1_guard < 0) r.upper_window[kE1] = std::min(r.upper_window[kE1], 0.0f);
    speed_limits_at_maximum(r);
}

}  // namespace

TransitionAction mode_transition_action(int new_mode, int previous_mode) {
    // The mode word is 0 to 5; anything else is held as brake stop.
    if (new_mode < 0 || new_mode > 5) return TA::kHold;
    // An unknown previous mode counts as 0, so a valid new mode still gets its entry action and
    // not its per-cycle one.
    if (previous_mode < 0 || previous_mode > 5) previous_mode = 0;
    return kModeTransitionTable[static_cast<size_t>(new_mode)][static_cast<size_t>(previous_mode)];
}

void moving_window(double actual_rad, double commanded_rad, float upper_limit, float lower_limit,
                   float* upper, float* lower) {
    // Reflecting the actual angle about the command centres the window on the command and widens
    // it with the deviation. For actual 0.5 and commanded 0.6 rad, mirrored is 0.7; with the 0.436
    // margin the window runs from 0.064 to 1.136, before clipping to the axis limits.
    const double mirrored = 2.0 * commanded_rad - actual_rad;
    const double up =
        std::min(std::max(actual_rad, mirrored) + kMovingWindowMargin, static_cast<double>(upper_limit));
    const double lo =
        std::max(std::min(actual_rad, mirrored) - kMovingWindowMargin, static_cast<double>(lower_limit));
    *upper = static_cast<float>(up);
    *lower = static_cast<float>(lo);
}

void record_mode_history(CoreSlot& s, int mode, int sub_mode, int flag) {
    ServoRecord& r = record_of(s);
    // The old triple must be saved before it is overwritten; otherwise every cycle would look like
    // an unchanged mode and no entry action would run.
    std::memcpy(r.previous_triple, r.control_triple, sizeof r.previous_triple);
    r.control_triple[0] = mode;
    r.control_triple[1] = sub_mode;
    r.control_triple[2] = flag;
}

void dispatch_mode_transition(CoreSlot& s, int new_mode, int previous_mode) {
    switch (mode_transition_action(new_mode, previous_mode)) {
        // Staying in mode 2, 4 or 5 lands here; their recurring work is done by
        // update_range_windows.
        case TA::kNone:
            break;
        case TA::kHold:
            enter_hold_mode(s);
            break;
        case TA::kJoint:
            enter_joint_mode(s);
            break;
        case TA::kJointStep:
            joint_mode_step(s);
            break;
        case TA::kCartesian:
            enter_cartesian_mode(s);
            break;
        case TA::kDirect:
            enter_direct_mode(s);
            break;
    }
}

void restore_range_windows(CoreSlot& s, int32_t axis_mask) {
    ServoRecord& r = record_of(s);
    for (int i = 0; i < kAxisCount; ++i) {
        if ((axis_mask & (1 << i)) == 0) continue;
        r.upper_window[i] = r.prm.f[kPrmUpperLimit + i];
        r.lower_window[i] = r.prm.f[kPrmLowerLimit + i];
    }
}

void clear_servo_offsets(CoreSlot& s, int32_t offset_mask) {
    OffsetSet& offsets = s.offsets;
    for (int k = 0; k < kOffsetVectors; ++k) {
        if ((offset_mask & (1 << k)) == 0) continue;
        for (float& w : offsets.vectors[k]) w = 0.0f;
    }
    // The same mask goes to the integrators, so vectors and integrators are cleared together.
    clear_offset_integrators(s, offset_mask);
}

// Also the per-cycle action of modes 0 and 1, so the zero commands are rewritten every cycle.
// servo_cycle_step then passes zero velocity to the model.
void enter_hold_mode(CoreSlot& s) {
    ServoRecord& r = record_of(s);
    r.image[kServoCmdMaskA] = kAllAxes;
    r.image[kServoCmdServoOn] = 0;
    r.image[kServoCmdMaskC] = 0;
    std::memset(r.deviation_counters, 0, sizeof r.deviation_counters);
    for (int i = 0; i < kAxisCount; ++i) {
        r.image[kServoCmdAxisCommand + i] = 0;
        r.image[kServoCmdVelocity + i] = 0;
        r.joint_velocity[i] = 0.0;
    }
    restore_range_windows(s, kAllAxes);
    clear_servo_offsets(s, 63);
    reset_frame_rotation(s);
}

void enter_joint_mode(CoreSlot& s) {
    ServoRecord& r = record_of(s);
    std::memset(r.deviation_counters, 0, sizeof r.deviation_counters);
    // Drops hold angles latched in an earlier stay, so a later direct-mode entry can use only a
    // latch requested after this point.
    r.hold_latched = 0;
    masks_from_command(s);
    r.image[kServoCmdMaskC] = 0;
    arm_finish_detection(r);
    restore_range_windows(s, kAllAxes);
    clear_servo_offsets(s, 63);
    reset_frame_rotation(s);
}

void joint_mode_step(CoreSlot& s) {
    ServoRecord& r = record_of(s);
    masks_from_command(s);
    r.image[kServoCmdMaskC] = 0;
    // A latch request stores the present axis values for enter_direct_mode and is acknowledged
    // with 2 in the answer slot of the same index.
    if (r.request[kCtlReqLatchHold] == 1) {
        r.hold_latched = 1;
        for (int i = 0; i < kAxisCount; ++i) r.hold_angles[i] = r.servo_status[kServoAxisValues + i];
        r.answer[kCtlReqLatchHold] = 2;
    }
    if (r.request[kCtlReqRestoreWindows] == 1) {
        restore_range_windows(s, kAllAxes);
        r.s3_window_started = 0;
        r.answer[kCtlReqRestoreWindows] = 2;
    }
    arm_finish_detection(r);
    clear_servo_offsets(s, 63);
}

void enter_cartesian_mode(CoreSlot& s) {
    ServoRecord& r = s.servo;
    capture_null_space_reference(s);
    std::memset(r.deviation_counters, 0, sizeof r.deviation_counters);
    if (s.state.axes == 6) {
        r.image[kServoCmdMaskA] = kS3Bit;
        r.image[kServoCmdServoOn] = kAllAxes & ~kS3Bit;
    } else {
        r.image[kServoCmdMaskA] = 0;
        r.image[kServoCmdServoOn] = kAllAxes;
    }
    r.image[kServoCmdMaskC] = 0;
    restore_range_windows(s, kAllAxes);
    // E1 stays on the side of 0 where it stands.
    if (r.servo_status[kServoJointCounts + kE1] > 0) {
        r.lower_window[kE1] = 0.0f;
        r.e1_guard = 1;
    } else {
        // A reading of exactly 0 also comes here, leaving E1 the negative side. The guard's sign
        // lets cartesian_windows reapply the limit after each window update.
        r.upper_window[kE1] = 0.0f;
        r.e1_guard = -1;
    }
    arm_finish_detection(r);
    reset_frame_rotation(s);
    clear_servo_offsets(s, 63);
    // Runs before update_range_windows calls the servo step in this same cycle, so the first step
    // already works on fresh state.
    reset_cartesian_servo_state(s);
}

void enter_direct_mode(CoreSlot& s) {
    ServoRecord& r = record_of(s);
    masks_from_command(s);
    r.image[kServoCmdMaskC] = kAllAxes;
    restore_range_windows(s, kAllAxes);
    if (r.control_triple[1] == 2) {
        // Sub-mode 2 starts from the latched hold angles if there are any, otherwise from the
        // present axis values. The latch is then used up, so the next entry cannot pick up old
        // angles.
        for (int i = 0; i < kAxisCount; ++i)
            r.image[kServoCmdAxisCommand + i] =
                r.hold_latched == 1 ? r.hold_angles[i] : r.servo_status[kServoAxisValues + i];
        r.hold_latched = 0;
    }
}

void update_range_windows(CoreSlot& s) {
    ServoRecord& r = record_of(s);
    switch (r.control_triple[0]) {
        case 2:
        case 3:
            restore_range_windows(s, kAllAxes);
            r.s3_window_started = 0;
            // Cartesian servoing may leave a reduced internal override behind, so the joint and
            // hold modes set it back to 1.
            set_internal_override(s, 1.0);
            joint_mode_speed_limits(r);
            position_hold_step(s);
            break;
        case 4:
            cartesian_windows(s);
            // Follows cartesian_windows because the step takes the upper and lower windows as
            // inputs and needs this cycle's values.
            cartesian_servo_step(s);
            break;
        case 5:
            restore_range_windows(s, kAllAxes);
            r.s3_window_started = 0;
            speed_limits_at_maximum(r);
            if (r.control_triple[1] == 3) direct_teach_step(s);
            break;
        default:  // 0 and 1
            restore_range_windows(s, kAllAxes);
            r.s3_window_started = 0;
            set_internal_override(s, 1.0);
            speed_limits_at_maximum(r);
            break;
    }
}

void servo_cycle_step(CoreSlot& s) {
    ServoRecord& r = record_of(s);
    // Integrator members are numbered from 1, hence the inclusive upper bound. They run before
    // offset_sum and before the mode change, so clearing offsets on entry first affects the next
    // cycle's sum.
    for (int member = 1; member <= kOffsetIntegrators; ++member) offset_integrator(s, member);
    offset_sum(s, r.commanded_pose);
    r.commanded_pose_copy = r.commanded_pose;
    record_mode_history(s, r.request[kCtlReqModeTriple], r.request[kCtlReqModeTriple + 1],
                        r.request[kCtlReqModeTriple + 2]);
    // Must follow record_mode_history, which supplies both the new mode and the previous one
    // compared here.
    dispatch_mode_transition(s, r.control_triple[0], r.previous_triple[0]);
    update_range_windows(s);
    // The model integrates the limited command an amplifier receives, never
    // the unlimited joint_velocity of the servo law.
    for (int i = 0; i < kAxisCount; ++i)
        set_model_velocity(s, i, static_cast<double>(r.image[kServoCmdVelocity + i]) / kCommandPerRadS);
}

}  // namespace zr70
