// The motion supervisor, task 8, for commanded and streamed motions.
#include "core/procedures/supervision/motion_supervisor.hpp"

#include <cstring>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/kinematics.hpp"
#include "core/model/rotations.hpp"
#include "core/procedures/motion/cartesian_interpolation.hpp"
#include "core/procedures/motion/joint_profile.hpp"
#include "core/procedures/motion/motion_targets.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/control_words.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/procedures/supervision/planning_task.hpp"
#include "core/procedures/supervision/playback.hpp"
#include "core/procedures/supervision/point_generation.hpp"
#include "core/procedures/supervision/supervision.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// Stamps the message with this task as its sender, which a receiving loop can use to tell what a
// code means, as motion_task_proc does with its own messages.
void post(int task, CoreSlot& s, int32_t code) {
    post_task(task, s, code, kTaskMotion);
}

// Also drops the suspended state, so a resume after this finds nothing to go on with. Segment time
// restarts at 1.0 and not at 0, because the first setpoint evaluated is already one step into the
// segment.
void clear_supervision(ArmState& st) {
    st.supervision_state = st.follow_on_state = st.suspended_state = 0;
    st.segment_cycles = 0;
    st.segment_time = 1.0;
}
// Unlike clear_supervision this leaves suspended_state alone. The state stays 0, which keeps
// motion_tick idle, until motion_plan_result writes the planned motion's code into it.
void begin_motion(ArmState& st) {
    st.supervision_state = st.follow_on_state = 0;
    st.segment_cycles = 0;
    st.segment_time = 1.0;
}
// The segment starts from the last commanded pose rather than the measured one, so the new
// setpoints join on to the old ones without a step.
void take_start_pose(CoreSlot& s) {
    s.motion.segment.entry[kSegmentStart].pose = s.block.target_pose;
}
// Branches that hand a code to another task return without this call, because the command is not
// over at that point.
void complete(CoreSlot& s) {
    bump_done(s);
}

// The velocity modes read these joints as velocity inputs on each tick, so zeros mean no commanded
// movement until an order arrives.
void zero_stream_joints(CoreSlot& s) {
    for (int i = 0; i < kAxisCount; ++i) s.motion.stream_pose.joints[i] = 0.0f;
}
// The joints come from the current pose but the tip words from the commanded target pose. The
// words from kPoseExtraWord on are left as they were.
void capture_stream_pose(CoreSlot& s) {
    for (int i = 0; i < kAxisCount; ++i) s.motion.stream_pose.joints[i] = s.block.current_pose.joints[i];
    for (int w = kPosePositionWord; w < kPoseExtraWord; ++w)
        s.motion.stream_pose.word[w] = s.block.target_pose.word[w];
}

// Written as a negated comparison so that a distance that is not a number counts as beyond the
// sphere, as does one exactly equal to the radius.
bool target_beyond_outer_sphere(const CoreSlot& s) {
    return !(work_sphere_distance(s.geometry, s.block.target_pose.word) < s.geometry.outer_radius);
}

// Each of these codes becomes the supervision state itself, so each needs its case in motion_tick;
// a code added only here would start a mode that does nothing.
bool is_velocity_mode(int32_t code) {
    switch (code) {
        case kCmdEachAxisVelocity:
        case kCmdVelBasePosition:
        case kCmdVelTipPosition:
        case kCmdVelTipOrientation:
        case kCmdRedundancyParameterMode:
        case kCmdVelBaseOrientation:
        case kCmdS3RotationMode:
        case kCmdVelBasePose:
        case kCmdVelTipPose:
            return true;
        default:
            return false;
    }
}

// The codes that motion_command refuses while a CP recording runs. Those of is_task11_code go to
// the same task but without that check, so the list a code stands in decides whether it can
// disturb a recording.
bool is_teach_edit(int32_t code) {
    switch (code) {
        case kCmdGoFirstPoint:
        case kCmdPointTipSpeed:
        case kCmdGoLastPoint:
        case kCmdDeleteNextStep:
        case kCmdDeleteKey:
        case kCmdPointProfile:
        case kCmdPointSecondSpeed:
        case kCmdPointDwell:
        case kCmdReplacePoint:
        case kCmdGoNextMain:
        case kCmdGoPreviousMain:
        case kCmdGoPointId:
        case kCmdDeleteStep:
        case kCmdKeepCurrentB:
        case kCmdKeepCurrentA:
        case kCmdSelectKey:
        case kCmdRenumberKey:
        case kCmdJumpToComment:
        case kCmdPointPositionAccuracy:
        case kCmdPointJointAccuracy:
        case kCmdPointJumpNumber:
        case kCmdDeleteJump:
        case kCmdPointOutputs:
        case kCmdPointId:
            return true;
        default:
            // These range tests rely on the arc and circle codes being numbered without foreign
            // codes between the first and the last.
            return (code >= kCmdArcPoint1 && code <= kCmdNoapArcPoint3) ||
                   (code >= kCmdCirclePoint1 && code <= kCmdNoapCirclePoint3);
    }
}

bool is_task11_code(int32_t code) {
    switch (code) {
        case kCmdCurrentPoint:
        case kCmdRedundancyMode:
        case kCmdRedundancyReset:
        case kCmdToolOffset:
        case kCmdSelectedPoint:
        case kCmdMounting:
        case kCmdPointJump:
        case kCmdDefineHome:
        case kCmdDefineEscape:
        case kCmdDefineSafety:
            return true;
        default:
            return code >= kCmdCubeDefine && code <= kCmdCubeRead;
    }
}

// Clearing the command count and the wait time first keeps time gathered in an earlier mode from
// counting against the new one. The state has to be written after clear_supervision, which zeroes
// it.
void start_watched_mode(CoreSlot& s, int32_t code) {
    clear_command_count(s);
    clear_wait_time(s);
    clear_supervision(s.state);
    s.state.supervision_state = code;
    s.state.segment_cycles = 0;
    s.state.segment_time = 1.0;
}

// Evaluates the running segment at t into the target pose and moves t on by
// the effective override. True when the segment has ended.
template <class Evaluate>
bool advance(CoreSlot& s, Evaluate evaluate) {
    ArmState& st = s.state;
    // Evaluated into a local pose, so the evaluator can still read the previous target from the
    // slot while it works.
    ArmPose pose;
    evaluate(pose, s, st.segment_time);
    s.block.target_pose = pose;
    // The override scales time, not the path. With segment_cycles 3 and override 1.0 the times
    // evaluated are 1 and 2, and the second call returns true; with 0.5 they are 1, 1.5, 2 and
    // 2.5, so the same path takes four ticks. An override of 0 would hold the segment at its
    // present time.
    st.segment_time += get_effective_override(s);
    return st.segment_cycles <= st.segment_time;
}

// The next state goes in after the clearing, which would wipe it. The retries start afresh because
// the next state is an arrival check, first run on the following tick.
void end_segment(CoreSlot& s, int32_t next_state) {
    ArmState& st = s.state;
    clear_supervision(st);
    st.supervision_state = next_state;
    reset_retries(s);
}

// A watched mode's tick: -2070 and a stop when a whole checking time passed
// without a request for the slot; the tick's other steps still run.
void watchdog_tick(CoreSlot& s) {
    if (check_watchdog_time(s) == 1) {
        set_arm_error(s, kErrCheckingTime);
        post(kTaskDispatch, s, kReportStop);
    }
    // Added after the check, so the check sees the time gathered up to the previous tick.
    add_wait_time(s);
}

// An arrival check's answer: true when arrived; a failure stops the arm.
bool arrived(CoreSlot& s, int32_t answer) {
    // A positive answer means not there yet: the arrival state stays and the next tick asks again.
    // A failure also returns false, so the caller does not report an arrival.
    if (answer == 0) return true;
    if (answer < 0) {
        set_arm_error(s, answer);
        post(kTaskDispatch, s, kReportStop);
    }
    return false;
}

// A tip, orientation or matrix move: the target from the start pose, then
// planning. A target cut back to the work sphere runs; any other refusal
// ends the command without motion. The mode handler has already put the arm
// into RMRC control (state 13), which only a motion's end or a stop leaves:
// the refusal stops the arm, and the stop completes the command, so that it
// ends in brake stop as when the servo step finds the wrist beyond reach.
void start_tip_move(CoreSlot& s, int32_t code) {
    begin_motion(s.state);
    int32_t rc;
    // For these position and orientation moves the start pose must be in the segment before the
    // target is computed from it.
    if (code == kCmdBasePosition || code == kCmdToolPosition) {
        take_start_pose(s);
        rc = set_position_target(s, code);
    } else if (code == kCmdToolOrientation || code == kCmdBaseOrientation) {
        take_start_pose(s);
        rc = set_orientation_target(s, code);
    } else {
        rc = set_frame_target(s, code);
    }
    // The start and end poses are complete: the planner keeps them.
    s.motion.segment.entry[kSegmentStart].pose_valid = 1;
    s.motion.segment.entry[kSegmentEnd].pose_valid = 1;
    if (rc == kErrCutToSphere) {
        set_arm_error(s, rc);
    } else if (rc != 0) {
        set_arm_error(s, rc);
        post(kTaskDispatch, s, kReportStop);
        return;
    }
    post(kTaskPlan, s, code);
}

// One tick of a planned Cartesian move; true when the segment has ended.
bool cartesian_tick(CoreSlot& s, int32_t state) {
    // This only asks for the suspend. The present tick still evaluates its setpoint, and the
    // segment halts when the suspend command comes back and motion_command zeroes the state.
    if (s.state.limit_stop != 0) post(kTaskDispatch, s, kReportSuspend);
    // For these states (44, 87 and 141 to 143, so 142 but not 140) the joints of the setpoint are
    // replaced by those of the planned end point. That has to follow advance, which overwrites the
    // whole target pose.
    const bool joints_from_end = state == 44 || state == 87 || (state >= 141 && state <= 143);
    const bool ended = advance(s, [](ArmPose& p, CoreSlot& sl, double t) { cartesian_setpoint(p, sl, t); });
    if (joints_from_end)
        for (int i = 0; i < kAxisCount; ++i)
            s.block.target_pose.joints[i] = s.motion.segment_end_point.joints[i];
    return ended;
}

bool is_cartesian_interpolation(int32_t interpolation) {
    return interpolation == kInterpLine || interpolation == kInterpArc || interpolation == kInterpCircle;
}

}  // namespace

// Run for each slot before the task takes its first message, so no command or tick meets leftover
// supervision values.
void reset_motion_supervision(CoreSlot& s) {
    clear_supervision(s.state);
    s.motion.retry_budget = 1000;
    s.motion.checking_timer_ms = 0;
    s.motion.dwell_count = 0;
    s.motion.pending_generation_result = 0;
}

// Sorts a command by the first group it fits: velocity modes, teaching edits, other codes for the
// command task, point generation, and then the switch. Short commands complete here; planned
// motions only begin here and complete after their motion has run. A code that fits nowhere is
// dropped without being completed.
void motion_command(CoreSlot& s, int32_t code) {
    ArmState& st = s.state;
    if (is_velocity_mode(code)) {
        // The error is reported but does not refuse the mode. Joint velocities are exempt from the
        // test.
        if (code != kCmdEachAxisVelocity && target_beyond_outer_sphere(s))
            set_arm_error(s, kErrOutsideSphere);
        start_watched_mode(s, code);
        // Both the inputs and the stream they are refilled from must be zeroed; otherwise the next
        // tick would copy the old stream back in as a velocity.
        for (float& v : s.velocity_input) v = 0.0f;
        zero_stream_joints(s);
        complete(s);
        return;
    }
    if (is_teach_edit(code)) {
        // A refused edit is completed here because no other task will hear of it; an accepted one
        // is left to the command task.
        if (st.cp_recording == 1) {
            set_arm_error(s, kErrCpRetrieving);
            complete(s);
        } else {
            post(kTaskCommand, s, code);
        }
        return;
    }
    if (is_task11_code(code)) {
        post(kTaskCommand, s, code);
        return;
    }
    if (is_point_generation_code(code)) {
        point_generation_command(s, code);
        return;
    }
    switch (code) {
        // Clears like a stop but does not complete the command.
        case kCmdEndMachine:
            clear_supervision(st);
            return;
        case kCmdStop:
        case kCmdDirectOff:
            clear_supervision(st);
            complete(s);
            return;
        case kCmdEachAxis:
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
        case kCmdTimedJointMove:
            begin_motion(st);
            take_start_pose(s);
            // The start pose is in place before the planner hears of the motion. Its answer
            // arrives later as a message handled by motion_plan_result.
            post(kTaskPlan, s, code);
            return;
        case kCmdWeightCompensation:
            clear_command_count(s);
            clear_wait_time(s);
            st.supervision_state = 12;
            complete(s);
            return;
        case kCmdPlayList:
        case kCmdStepForward:
        case kCmdStepBack:
        case kCmdPlayBackward:
            playback_command(s, code);
            return;
        case kCmdPlaybackEnded:
            st.supervision_state = 0;
            complete(s);
            return;
        case kCmdSuspend:
        case kCmdHold:
            // The state is saved before it is zeroed. Segment time and cycle count are left alone,
            // so a resume goes on at the setpoint that was due next.
            st.suspended_state = st.supervision_state;
            st.supervision_state = 0;
            clear_command_count(s);
            clear_wait_time(s);
            complete(s);
            return;
        case kCmdResume:
            st.supervision_state = st.suspended_state;
            st.suspended_state = 0;
            // In arm state 17 with mode[2] at 1 the joints go on from the joint goal, not from the
            // target left at the suspend.
            if (arm_state_number(s) == 17 && st.mode[2] == 1)
                for (int i = 0; i < kAxisCount; ++i) s.block.target_pose.joints[i] = s.block.joint_goal[i];
            complete(s);
            return;
        case kCmdMoveToPoint:
        case kCmdAxisMoveToPoint:
        case kCmdRmrcMoveToPoint:
        case kCmdTipCorrection:
            // A move to the current point needs one; 87 continues a Cartesian approach.
            if (code != kCmdTipCorrection && teach_store(s).teach_point_count(s.number) == 0) {
                set_arm_error(s, kErrNoPlaybackData);
                complete(s);
                return;
            }
            begin_motion(st);
            // Unlike the moves that take the target pose as their start, this one has its segment
            // loaded from the teaching side before planning.
            load_segment_forward(s);
            post(kTaskPlan, s, code);
            return;
        case kCmdBasePosition:
        case kCmdToolPosition:
        case kCmdToolOrientation:
        case kCmdBaseOrientation:
        case kCmdMatrixBase:
        case kCmdMatrixTip:
        case kCmdMatrixAbsolute:
            start_tip_move(s, code);
            return;
        // Ends supervision and zeroes the streamed values without completing the command.
        case kCmdIoCheckEvent:
            clear_supervision(st);
            zero_stream_joints(s);
            return;
        case kCmdJointVelocities:
        case kCmdTipVelocity:
        case kCmdOrientVelocity:
            // The answer is passed on untested, so set_arm_error has to accept a success answer as
            // well as an error code.
            set_arm_error(s, set_speed_limit(s, code));
            complete(s);
            return;
        case kCmdAmplifier:
            s.block.control_request[kCtlReqLatchHold] = 1;
            complete(s);
            return;
        case kCmdHomePosture:
        case kCmdEscapePosture:
        case kCmdSafetyPosture:
            set_arm_error(s, set_saved_posture(s, code));
            complete(s);
            return;
        case kCmdDirectPosition:
            if (target_beyond_outer_sphere(s)) set_arm_error(s, kErrOutsideSphere);
            [[fallthrough]];
        case kCmdEachAxisMode:
            clear_command_count(s);
            clear_wait_time(s);
            // Until the first order arrives the ticks follow the stream, so it is filled with the
            // arm's present pose; an old streamed value would otherwise become the target at once.
            capture_stream_pose(s);
            st.supervision_state = code;
            st.segment_cycles = 0;
            st.segment_time = 1.0;
            complete(s);
            return;
        case kCmdVelocityOrder:
        case kCmdAxisOrder:
            // The order only replaces the stream. What it means depends on the mode whose tick
            // reads it: velocities in the velocity modes, joint targets in kCmdEachAxisMode.
            std::memcpy(s.motion.stream_pose.word, command_of(s).cmd_velocity,
                        sizeof s.motion.stream_pose.word);
            complete(s);
            return;
        case kCmdDirectPositionOrder:
            // With no supervision running the order is dropped, yet still completed.
            if (st.supervision_state != 0) {
                const float* order = command_of(s).cmd_velocity;
                // The rotation is checked before anything is copied, so a refused order leaves the
                // last good pose in the stream and the arm keeps following that.
                if (check_noa(order + kPoseRotationWord) == 0)
                    std::memcpy(s.motion.stream_pose.word, order, sizeof s.motion.stream_pose.word);
                else
                    set_arm_error(s, kErrNoaInvalid);
            }
            complete(s);
            return;
        case kCmdRedundancyMove:
            if (target_beyond_outer_sphere(s)) set_arm_error(s, kErrOutsideSphere);
            begin_motion(st);
            take_start_pose(s);
            post(kTaskPlan, s, code);
            return;
        case kCmdOffsetOrder: {
            const int32_t kind = command_of(s).cmd_offset_set.kind;
            s.offsets.kind = kind;
            set_tool_vectors(s, kind);
            // This order is counted through bump_sub_done instead of complete, so the running
            // motion's own completion is not touched.
            bump_sub_done(s);
            return;
        }
        default:
            return;
    }
}

// Does one cycle's work for the state the slot is in. The usual course is a motion state that runs
// its segment, then an arrival state that waits for the arm, then a report to the dispatch task.
// The state is read once, so a change made during a tick takes effect on the next.
void motion_tick(CoreSlot& s) {
    ArmState& st = s.state;
    // Taken before any case writes a new target, so it holds the previous tick's setpoint; on a
    // tick that moves nothing the two are equal.
    s.motion.previous_target = s.block.target_pose;
    const int32_t state = st.supervision_state;
    switch (state) {
        case kCmdEachAxis:
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            if (advance(s, [](ArmPose& p, CoreSlot& sl, double t) { joint_profile_eval(p, sl, t); }))
                end_segment(s, kStateJointArrival);
            return;
        case kCmdTimedJointMove:
            if (advance(s, [](ArmPose& p, CoreSlot& sl, double t) { sample_joint_profile(p, sl, t); }))
                end_segment(s, kStateJointArrival);
            return;
        case kCmdMoveToPoint:
        case kCmdAxisMoveToPoint:
            if (advance(s, [](ArmPose& p, CoreSlot& sl, double t) { joint_profile_eval(p, sl, t); }))
                end_segment(s, kStatePointArrival);
            return;
        case kCmdRedundancyMove:
            if (st.limit_stop != 0) post(kTaskDispatch, s, kReportSuspend);
            if (advance(s, [](ArmPose& p, CoreSlot& sl, double t) { joint_profile_eval(p, sl, t); }))
                end_segment(s, kStateS3Arrival);
            return;
        case kCmdBasePosition:
        case kCmdToolPosition:
        case kCmdToolOrientation:
        case kCmdBaseOrientation:
        case kCmdMatrixBase:
        case kCmdMatrixTip:
        case kCmdMatrixAbsolute:
        case kCmdRmrcMoveToPoint:
        case kCmdTipCorrection:
            if (cartesian_tick(s, state)) {
                // These two finish with the segment itself, without an arrival check, and complete
                // the command here. The other Cartesian moves go on to the pose arrival state.
                if (state == 44 || state == 87) {
                    clear_supervision(st);
                    complete(s);
                    post(kTaskDispatch, s, kReportFinished);
                } else {
                    end_segment(s, kStatePoseArrival);
                }
            }
            return;
        case kCmdEachAxisVelocity:
        case kCmdVelBasePosition:
        case kCmdVelTipPosition:
        case kCmdVelTipOrientation:
        case kCmdVelBaseOrientation:
        case kCmdS3RotationMode:
        case kCmdVelBasePose:
        case kCmdVelTipPose:
        case kCmdRedundancyParameterMode:
            watchdog_tick(s);
            // Refreshed on each tick, so an order that has come in since the last one takes effect
            // now.
            for (int i = 0; i < kAxisCount; ++i) s.velocity_input[i] = s.motion.stream_pose.joints[i];
            // The velocity task is asked only while mode[1] is set, and never for state 137; the
            // inputs above are updated either way.
            if (state != 137 && st.mode[1] != 0) post(kTaskVelocity, s, state);
            return;
        case kCmdDirectPosition:
            watchdog_tick(s);
            // Stops short of the extra words, so those of the target pose keep their values.
            std::memcpy(s.block.target_pose.word, s.motion.stream_pose.word, kPoseExtraWord * sizeof(float));
            return;
        case kCmdEachAxisMode:
            watchdog_tick(s);
            for (int i = 0; i < kAxisCount; ++i) {
                // A reference, so the corrected value goes back into the stream as well. With an
                // upper limit of 2.0, an order of 2.5 leaves 2.0 in both the stream and the
                // target.
                float& v = s.motion.stream_pose.joints[i];
                const float lower = s.block.prm.f[kPrmLowerLimit + i],
                            upper = s.block.prm.f[kPrmUpperLimit + i];
                // A streamed value that is not a number keeps the present target.
                if (v != v) v = s.block.target_pose.joints[i];
                // These limits cannot catch a value that is not a number, since both comparisons
                // would be false; that is why it is replaced first.
                if (v < lower) v = lower;
                if (v > upper) v = upper;
                s.block.target_pose.joints[i] = v;
            }
            return;
        case kCmdWeightCompensation:
            watchdog_tick(s);
            return;
        case kCmdPlayList:
        case kCmdStepForward:
        case kCmdStepBack:
        case kCmdPlayBackward:
        case kStateJumpEvaluation:
        case kStateForwardApproach:
        case kStateBackwardApproach:
        case kStateForwardArrival:
        case kStateBackwardArrival:
            playback_tick(s, state);
            return;
        case kStateJointArrival:
        case kStateS3Arrival: {
            int32_t mask = 0;
            // 0x7F has its seven lowest bits set and 0x04 only bit 2, so the S3 arrival waits for
            // a single axis where the joint arrival waits for seven.
            const int32_t axes = state == kStateJointArrival ? 0x7F : 0x04;
            if (arrived(s, check_joints_in_position(s, 0, &mask, axes, state))) {
                clear_supervision(st);
                post(kTaskDispatch, s, kReportArrived);
            }
            return;
        }
        case kStatePoseArrival: {
            int32_t mask = 0;
            if (arrived(s, check_pose_in_position(s, 0, &mask))) {
                clear_supervision(st);
                post(kTaskDispatch, s, kReportArrived);
            }
            return;
        }
        case kStatePointArrival: {
            int32_t mask = 0;
            if (!arrived(s, check_joints_in_position(s, 0, &mask, 0x7F, state))) return;
            clear_supervision(st);
            PointImage current, previous;
            teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, current);
            teach_store(s).copy_point_data(s.number, PointRef::kPrevious, 0, previous);
            // An absent predecessor reads as zeros, which is no Cartesian interpolation.
            const bool cartesian = is_cartesian_interpolation(current.data.interpolation) ||
                                   is_cartesian_interpolation(previous.data.interpolation);
            // Either end of the approach being Cartesian is enough: a line at the previous point
            // and an each-axis move at the current one still reports kReportCartesian.
            post(kTaskDispatch, s, cartesian ? kReportCartesian : kReportFinished);
            return;
        }
        default:
            return;
    }
}

// Takes the planner's answer: a negative result is an error code, any other is the length of the
// segment in cycles, so 250 means 250 cycles at override 1.0. Writing the state below is what lets
// motion_tick start running the segment.
void motion_plan_result(CoreSlot& s, int32_t result) {
    ArmState& st = s.state;
    if (result < 0) {
        // The error stands; the 225 makes the mode handler end the motion,
        // and the suspend it answers with completes the command, once.
        set_arm_error(s, result);
        post(kTaskDispatch, s, kReportArrived);
        return;
    }
    st.segment_cycles = result;
    // The message carries only the result, so which motion was planned is read from the segment
    // header.
    const int32_t code = s.motion.header.motion_code;
    switch (code) {
        case kCmdEachAxis:
        case kCmdMoveToPoint:
        case kCmdRmrcMoveToPoint:
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
        case kCmdAxisMoveToPoint:
        case kCmdTipCorrection:
        case kCmdBasePosition:
        case kCmdToolPosition:
        case kCmdToolOrientation:
        case kCmdBaseOrientation:
        case kCmdMatrixBase:
        case kCmdMatrixTip:
        case kCmdMatrixAbsolute:
        case kCmdRedundancyMove:
        case kCmdTimedJointMove:
            st.supervision_state = code;
            return;
        case kCmdPlayList:
        case kCmdStepForward:
        case kCmdStepBack:
        case kCmdPlayBackward:
        // The segment toward a jump target has a code of its own but belongs to playback like the
        // four commands above.
        case kJumpSegmentCode:
            playback_plan_result(s, code);
            return;
        default:
            return;
    }
}

// Moves on to the follow-on state only when no state is active, so a late report cannot replace a
// running motion. After clear_supervision both are 0 and the report changes nothing.
void motion_velocity_report(CoreSlot& s) {
    ArmState& st = s.state;
    if (st.supervision_state == 0) st.supervision_state = st.follow_on_state;
}

// The sender decides how a message is read: the same code field is a command from the dispatch
// task and a result from the planner, and is ignored from the cycle and velocity tasks. Commands,
// ticks and answers are handled one after another in this loop, so a handler never meets a
// half-finished change by another.
int motion_task_proc(ArmCore& arm, int task_number) {
    for (int slot = 0; slot < kArmSlots; ++slot) reset_motion_supervision(arm.slot(slot));
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        CoreSlot& s = arm.slot(m.slot);
        switch (m.sender) {
            case kTaskCycle:
                motion_tick(s);
                // Runs after the motion tick, so a target it reads is the one set in this same
                // cycle.
                point_generation_tick(s);
                break;
            case kTaskDispatch:
                motion_command(s, m.code);
                break;
            case kTaskVelocity:
                motion_velocity_report(s);
                break;
            case kTaskPlan:
                motion_plan_result(s, m.code);
                break;
            default:
                break;
        }
    });
}

}  // namespace zr70
