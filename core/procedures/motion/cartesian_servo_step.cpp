// The control step's side of the Cartesian servo: feeds one slot's records to
// the pure rate step and applies what it asks of the slot.
#include "core/procedures/motion/cartesian_servo_step.hpp"

#include "core/model/cartesian_servo.hpp"
#include "core/model/command_codes.hpp"
#include "core/procedures/motion/cartesian_planning.hpp"
#include "core/procedures/motion/motion_targets.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/control_words.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// Carries one control cycle of Cartesian servoing: slot state is gathered into an input record, a
// pure rate step works on it together with the persistent s.rmrc, and its outputs are written back
// as velocity commands, finish flags, overrides, errors and task messages. The reset must run on
// entry to the mode, before the first step. It makes the previous target equal to the present one,
// so that first step sees no jump between them. Each step then ends by saving the target for the
// next cycle.
void reset_cartesian_servo_state(CoreSlot& s) {
    enter_cartesian_servo(s.rmrc);
    s.rmrc_previous_target = s.block.target_pose;
}

void cartesian_servo_step(CoreSlot& s) {
    ServoRecord& r = s.servo;
    const RmrcModel model{&s.geometry, &r.prm, &s.client_prm};

    // Value initialisation matters: the point speeds stay zero when the block below is skipped or
    // the point cannot be copied.
    CartesianServoInputs in{};
    in.jacobian = s.jacobian;
    in.current_pose = &s.block.current_pose;
    in.commanded_pose = &r.commanded_pose;
    in.target_pose = &s.block.target_pose;
    in.previous_target = &s.rmrc_previous_target;
    in.joint_counts = &s.block.servo_status[kServoJointCounts];
    in.upper_window = r.upper_window;
    in.lower_window = r.lower_window;
    in.force_override = s.force.override_value;
    in.force_control_mode = s.force.mode;
    in.force_frame_flag = s.io_flag4;
    in.run_state = s.state.run_state;
    in.axis_count = s.state.axes;
    in.redundancy_mode = s.redundancy_mode;
    in.null_space_reference = s.null_space_reference;
    in.dwell_count = s.state.dwell_cycles;
    in.mode_flag = r.control_triple[2];
    in.servo_lock = r.control_triple[1] == kRmrcServoLockSubMode ? 1 : 0;
    in.play_mode = s.state.play_mode;
    in.supervision_state = s.state.supervision_state;
    in.finish_armed = r.finish_armed;
    in.s3.governing_quantity = get_governing_quantity(s);
    // The point speeds count only while a playback segment runs (mode flag set).
    if (r.control_triple[2] != 0 && in.s3.governing_quantity != 0) {
        PointImage point;
        if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, point) == 0) {
            in.s3.point_speed = point.data.speed;
            in.s3.point_second_speed = point.data.second_speed;
        }
    }
    in.s3.mode_flag = r.control_triple[2];
    in.s3.move_speed = get_move_speed(s);

    CartesianServoOutputs out{};
    // This is the four-argument overload from the model, not a recursive call. It changes the slot
    // only through s.rmrc; its other requests come back in out and are carried out below.
    cartesian_servo_step(model, s.rmrc, in, out);

    for (int i = 0; i < kAxisCount; ++i) {
        r.joint_velocity[i] = out.joint_velocity[i];
        r.image[kServoCmdVelocity + i] = out.velocity_command[i];
    }
    // Value and complement are written as a pair that sums to 1, here full override. The step has
    // already run, so the reset first counts in the next cycle.
    if (out.reset_force_overrides) {
        for (int k = 0; k < 6; ++k) {
            s.force.override_value[k] = 1.0f;
            s.force.override_complement[k] = 0.0f;
        }
    }
    if (out.copy_current_joints) copy_current_to_target(s, 1);
    // Must follow the copy above: if both are requested, the previous target has the last word on
    // target_pose.
    if (out.restore_previous_target) s.block.target_pose = s.rmrc_previous_target;
    r.finish_armed = out.finish_armed;
    // Only ever raised here. Clearing belongs to arm_finish_detection, so a cycle without a finish
    // does not erase an earlier one.
    if (out.finished) r.finished = 1;
    s.state.limit_stop = s.rmrc.words.limit_stop;
    s.state.rmrc_words[0] = s.rmrc.words.singular_flag;
    s.state.rmrc_words[1] = s.rmrc.words.overspeed_mask;
    set_internal_override(s, out.events.internal_override);
    if (out.events.error != 0) set_arm_error(s, out.events.error);
    // The step gives a count, so one cycle can post several stop commands, or none at zero.
    for (int k = 0; k < out.events.stop_posts; ++k) post_task(kTaskDispatch, s, kCmdStop, kTaskControlStep);
    if (out.events.finish_post) post_task(kTaskDispatch, s, kCmdMotionFinished, kTaskIoCheck);
    if (out.events.stop_request == 2) r.answer[kCtlAnsStopRequest] = 2;
    // Taken after the copy and restore above, so the next cycle compares against the target as
    // this cycle finally left it.
    s.rmrc_previous_target = s.block.target_pose;
}

}  // namespace zr70
