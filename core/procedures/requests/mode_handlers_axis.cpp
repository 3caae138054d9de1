// Mode handlers of the brake-stop, each-axis, servo-lock, each-axis playback
// and direct-teaching states (control modes 0, 2, 3 and 5). Each handler is
// its state's table: one row per code list, the row's steps in their order,
// the rows in the order the state's table gives them.
#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/kinematics.hpp"
#include "core/procedures/motion/motion_targets.hpp"
#include "core/procedures/motion/redundancy.hpp"
#include "core/procedures/requests/command_dispatch.hpp"
#include "core/procedures/requests/mode_admission.hpp"
#include "core/procedures/requests/mode_handler_rows.hpp"
#include "core/procedures/requests/mode_handlers.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {
using namespace mode_rows;

// Teaching-data targets and edits of the direct-teaching states.
constexpr Codes kDirectTargets = {24, {46, 47}, 51, 210, 230, 232, {310, 312}, {503, 504}};
constexpr Codes kDirectPass = {{28, 29}, {36, 37}, {42, 43}, {63, 65},   {69, 71},   73,
                               76,       {78, 79}, 231,      {233, 236}, {701, 706}, {711, 716}};

// 33 in servo lock and the each-axis servo locks: the each-axis approach to a
// kind-0 point; to any other the redundant-axis entry phase, after which the
// arm waits for playback start on the rate-control side.
void approach_33(Row& r) {
    if (refuse_approach_without_points(r)) return;
    if (current_point_kind(r.slot()) == kPointKindOutput) return each_axis_approach(r, false);
    r.mode(kRmrcEntryApproach)
        .follow(kRmrcPlaybackWait)
        .cmd(kCmdRmrcMoveToPoint, kCmdRmrcMoveToPoint, 0)
        .current_to_target()
        .params();
}

void approach_75_axis(Row& r) {
    approach_75(r, false);
}

// The redundant-axis and tip rows of servo lock and the each-axis servo locks
// (states 15 and 23): each enters the redundant-axis entry phase with the
// requested state as follow-up and its code as argument, which the entry
// phase posts when it ends.
void redundancy_parameter_entry(Row& r) {
    r.redundancy(2)
        .capture_reference()
        .mode(kRmrcEntry)
        .follow(kRedundantAxisControl)
        .no_return()
        .cmd(kCmdRedundancyParameterMode, kCmdRedundancyParameterMode, 0)
        .current_to_target()
        .params();
}
void real_time_position_entry(Row& r) {
    r.mode(kRmrcEntry)
        .follow(kRmrcRealTime)
        .no_return()
        .cmd(kCmdDirectPosition, kCmdDirectPosition, 0)
        .capture_reference()
        .current_to_target()
        .params();
}
void tip_move_entry(Row& r) {
    r.mode(kRmrcEntry)
        .follow(kRmrcControl)
        .no_return()
        .cmd(r.code(), r.code(), 0)
        .current_to_target()
        .params();
}
// States 15 and 23 capture the null-space reference first.
void tip_move_entry_with_reference(Row& r) {
    tip_move_entry(r.capture_reference());
}

}  // namespace

// State 3, brake stop (0, 0).
int lMod03(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop, kCmdSuspend}, [](Row& r) { r.resume_blocked(1).pass(); }},
        {{kCmdHold}, pass_on},
        {{kCmdEachAxis},
         [](Row& r) {
             r.mode(kAxisAngleControl)
                 .current_to_target()
                 .params()
                 .joint_targets(kCmdEachAxis)
                 .post(kCmdEachAxis);
         }},
        {{kCmdEachAxisVelocity}, axis_jog_with_targets},
        {{kCmdDirectOn},
         [](Row& r) { r.mode(kServoLock).cmd(kCmdDirectOn, 0, 0).current_to_target().params().done(); }},
        {{kCmdRedundancyMode}, redundancy_mode_row},
        {{kCmdMounting}, targets_pass, &kListT},
        {{kCmdCoreLoadsFile, kCmdCoreSavesFile}, pass_on, &kListB},
    };
    return run_state_rows("lMod03", kRows, s, code);
}

// State 8, each-axis angle control (2, 1): an each-axis move runs.
int lMod08(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_pass},
        {{kCmdMotionFinished}, [](Row& r) { r.mode(kAxisServoLock).post(kCmdSuspend); }},
        {{kCmdSuspend}, [](Row& r) { axis_hold(r.resume_blocked(0)); }},
        {{kCmdHold}, axis_hold},
    };
    return run_state_rows("lMod08", kRows, s, code);
}

// State 9, each-axis angle velocity (2, 2): each-axis jog.
int lMod09(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine}, [](Row& r) { r.stop().post(kCmdEndMachine); }},
        {{kCmdStop, kCmdMotionFinished}, [](Row& r) { r.stop().post(kCmdStop); }},
        {{kCmdEachAxisVelocity}, [](Row& r) { r.params().post(kCmdEachAxisVelocity); }},
        {{kCmdSuspend},
         [](Row& r) { r.resume_blocked(1).mode(kAxisServoLock).cmd_old(kCmdSuspend, 0).post(kCmdSuspend); }},
        {{kCmdHold}, [](Row& r) { r.mode(kAxisServoLock).cmd_old(kCmdHold, 0).post(kCmdSuspend); }},
        {{kCmdRedundancyMode}, redundancy_mode_row},
        {{kCmdHome, kCmdEscape, kCmdSafety},
         [](Row& r) { r.mode(kAxisAngleControl).params().joint_targets(r.code()).pass(); }},
        {{}, targets_pass, &kListS},
        {{kCmdRedundancyReset}, pass_on, &kListA},
    };
    return run_state_rows("lMod09", kRows, s, code);
}

// State 10, servo lock (3, 2).
int lMod10(CoreSlot& s, int code) {
    static constexpr Codes kPass = {20, {28, 29}, {35, 37}, {42, 43}, 52,         {63, 67},   {69, 71},  73,
                                    76, {78, 79}, 212,      231,      {233, 236}, {701, 706}, {711, 716}};
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_pass},
        {{kCmdEachAxisVelocity},
         [](Row& r) { r.mode(kAxisAngleVelocity).params().post(kCmdEachAxisVelocity); }},
        {{kCmdSimpleWeightCompensation},
         [](Row& r) {
             r.mode(kSimpleWeightCompensation).params().cmd_old(kCmdSimpleWeightCompensation, 0).done();
         }},
        {{kCmdWeightCompensation},
         [](Row& r) {
             r.mode(kWeightCompensation)
                 .params()
                 .cmd_old(kCmdWeightCompensation, 0)
                 .post(kCmdWeightCompensation);
         }},
        {{kCmdSuspend}, [](Row& r) { r.resume_blocked(1).mode(kAxisServoLock).cmd_old(r.code(), 0); }},
        {{kCmdHold}, [](Row& r) { r.mode(kAxisServoLock).cmd_old(r.code(), 0); }},
        {{kCmdMoveToPoint}, approach_33},
        {{kCmdRedundancyMode}, redundancy_mode_row},
        {{kCmdHome, kCmdEscape, kCmdSafety}, posture_move},
        {{kCmdAxisMoveToPoint}, approach_75_axis},
        {{kCmdEachAxisMode},
         [](Row& r) { r.mode(kAxisRealTime).current_to_target().params().post(kCmdEachAxisMode); }},
        {{kCmdRedundancyParameterMode}, redundancy_parameter_entry},
        {{kCmdDirectPosition}, real_time_position_entry},
        {{kCmdMatrixTip, kCmdMatrixAbsolute}, noa_then<tip_move_entry>},
        {{}, tip_move_entry, &kTipMoves},
        {{kCmdS3RotationMode},
         [](Row& r) {
             r.redundancy(4)
                 .capture_reference()
                 .mode(kS3Interpolation)
                 .current_to_target()
                 .post(kCmdS3RotationMode);
         }},
        {{kCmdMounting}, targets_pass, &kListT},
        {{}, pass_on, &kPass},
    };
    return run_state_rows("lMod10", kRows, s, code);
}

// State 11, simplified self-weight compensation (5, 2).
int lMod11(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_outputs_pass},
        {{kCmdSuspend},
         [](Row& r) { r.resume_blocked(1).mode(kAxisServoLock).cmd_old(r.code(), 0).current_to_target(); }},
        {{kCmdHold}, [](Row& r) { r.mode(kAxisServoLock).cmd_old(r.code(), 0).current_to_target(); }},
        {{kCmdDirectOff},
         [](Row& r) {
             r.outputs().mode(kServoLock).cmd(kCmdDirectOff, 0, 0).current_to_target().params().done();
         }},
        {{}, targets_pass, &kDirectTargets},
        {{}, pass_on, &kDirectPass},
    };
    return run_state_rows("lMod11", kRows, s, code);
}

// State 12, self-weight compensation (5, 3): direct teaching; suspend is refused.
int lMod12(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, [](Row& r) { r.outputs().stop().pass(); }},
        {{kCmdWeightCompensation},
         [](Row& r) {
             r.mode(kWeightCompensation)
                 .params()
                 .cmd_old(kCmdWeightCompensation, 0)
                 .current_to_target()
                 .post(kCmdWeightCompensation);
         }},
        {{kCmdDirectOff},
         [](Row& r) {
             r.outputs()
                 .mode(kServoLock)
                 .no_follow()
                 .no_return()
                 .cmd(kCmdDirectOff, 0, 0)
                 .current_to_target()
                 .params()
                 .post(kCmdDirectOff);
         }},
        {{}, targets_pass, &kDirectTargets},
        {{}, pass_on, &kDirectPass},
    };
    return run_state_rows("lMod12", kRows, s, code);
}

namespace {

// The rows that the each-axis servo locks with and without the mode flag
// (states 15 and 23) list alike.
constexpr StateRow kAxisServoLockRows[] = {
    {{kCmdEndMachine, kCmdStop}, stop_pass},
    {{kCmdMotionFinished}, accept_only},
    {{kCmdSuspend, kCmdHold}, complete_now},
    {{kCmdMoveToPoint}, approach_33},
    {{kCmdHome, kCmdEscape, kCmdSafety}, posture_move},
    {{kCmdAxisMoveToPoint}, approach_75_axis},
    {{kCmdEachAxisMode}, axis_real_time_from_lock},
    {{kCmdRedundancyParameterMode}, redundancy_parameter_entry},
    {{kCmdDirectPosition}, real_time_position_entry},
    {{kCmdMatrixTip, kCmdMatrixAbsolute}, noa_then<tip_move_entry_with_reference>},
    {{}, tip_move_entry_with_reference, &kTipMoves},
    {{kCmdRedundancyMove}, redundancy_move},
    {{kCmdS3RotationMode}, s3_rotation_jog},
};

// State 15, the servo lock with the mode flag set: a suspended or ended
// playback that a resume can return into.
constexpr Codes kState15Pass = {42, {48, 49}, {55, 56}, 76, 216, 231, {233, 236}, 601, 611, 621};
constexpr StateRow kState15[] = {
    {{kCmdEachAxis}, axis_move_from_lock},
    {{kCmdEachAxisVelocity}, [](Row& r) { r.mode(kAxisAngleVelocity).params().post(kCmdEachAxisVelocity); }},
    {{kCmdPlayList, kCmdPlayBackward},
     [](Row& r) {
         if (!no_points(r.slot()))
             r.mode_from_return().no_return().cmd(r.code(), 0, 0).current_to_target().pass();
     }},
    {{kCmdStepForward, kCmdStepBack},
     [](Row& r) {
         if (no_points(r.slot())) return;
         r.mode_from_return().no_return().no_follow().cmd(r.code(), 0, 0).current_to_target().pass();
     }},
    {{kCmdResume},
     [](Row& r) {
         r.resume_blocked(1);
         if (!no_points(r.slot()))
             r.mode_from_return().no_return().cmd_keep_argument(kCmdResume, 0).post(kCmdResume);
     }},
    {{kCmdDirectOn},
     [](Row& r) {
         r.mode(kServoLock)
             .no_follow()
             .no_return()
             .cmd_old(kCmdDirectOn, kCmdDirectOn)
             .current_to_target()
             .params()
             .done();
     }},
    {{kCmdRedundancyMode}, targets_pass},
    {{}, [](Row& r) { r.targets().mode_flag_off().pass(); }, &kEditTargetsClearFlag},
    {{}, [](Row& r) { r.mode_flag_off().pass(); }, &kEditsClearFlag},
    {{kCmdFrames}, [](Row& r) { r.mode(kAxisServoLock).no_follow().no_return(); }},
    {{}, targets_pass, &kTargetsKeepFlag},
    {{}, pass_on, &kState15Pass},
};

// State 23, the servo lock with flag 0: after an each-axis move or jog.
constexpr StateRow kState23[] = {
    {{kCmdEachAxis},
     [](Row& r) {
         r.mode(kAxisAngleControl)
             .no_follow()
             .no_return()
             .params()
             .joint_targets(kCmdEachAxis)
             .post(kCmdEachAxis);
     }},
    {{kCmdEachAxisVelocity}, axis_jog_with_targets},
    {{kCmdResume},
     [](Row& r) {
         const int previous = r.slot().state.command[2];
         r.resume_blocked(1).mode_from_return().no_return().cmd_keep_argument(previous, 0).post(kCmdResume);
     }},
    {{kCmdDirectOn},
     [](Row& r) {
         r.mode(kServoLock)
             .no_follow()
             .no_return()
             .cmd(kCmdDirectOn, kCmdDirectOn, 0)
             .current_to_target()
             .params()
             .done();
     }},
    {{kCmdTimedJointMove},
     [](Row& r) {
         r.mode(kAxisAngleControl)
             .current_to_target()
             .params()
             .joint_targets(kCmdTimedJointMove)
             .post(kCmdTimedJointMove);
     }},
    {{kCmdRedundancyMode}, targets_pass, &kListT},
    {{}, pass_on, &kListB},
};

}  // namespace

// States 15 (mode flag set) and 23 (flag 0), each-axis control servo lock (3, 3).
int lMod15(CoreSlot& s, int code) {
    if (s.state.mode[2] != kModeFlagNone)
        return run_state_tables("lMod15-1", {kAxisServoLockRows, kState15}, s, code);
    return run_state_tables("lMod15-2", {kAxisServoLockRows, kState23}, s, code);
}

// State 16, each-axis playback between segments (3, 1).
int lMod16(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_outputs_pass},
        {{kCmdMotionFinished}, accept_only},
        // Unlike states 29 and 34, a rate-control move to a point follows here as a line.
        {{kCmdSegmentCircle, kCmdSegmentArc, kCmdSegmentLine, kCmdSegmentRmrcToPoint, kCmdSegmentApproachBack,
          kCmdSegmentApproachForward},
         [](Row& r) {
             const int code = r.code();
             r.capture_reference()
                 .mode(kRmrcEntryPlayback)
                 .follow(code == kCmdSegmentRmrcToPoint ? kPlaybackLine : cartesian_segment_state(code))
                 .no_return()
                 .cmd(code, 0, 0)
                 .current_to_target();
         }},
        {{kCmdSegmentEachAxis}, take_axis_segment},
        {{kCmdPlaybackEnded}, axis_playback_end},
        {{kCmdSuspend}, [](Row& r) { axis_playback_suspend(r.resume_blocked(0)); }},
        {{kCmdHold}, axis_playback_suspend},
    };
    return run_state_rows("lMod16", kRows, s, code);
}

namespace {
// 225 in state 17, which its 25 also takes: the flag stays.
void axis_correction_hold(Row& r) {
    r.return_to_current()
        .mode_keep_flag(kAxisServoLock)
        .cmd_old(r.code(), 0)
        .current_to_target()
        .outputs()
        .pass();
}
}  // namespace

// State 17, playback axis correction (3, 0): the each-axis approach before playback.
int lMod17(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_outputs_pass},
        {{kCmdMotionFinished}, [](Row& r) { take_follow_up(r).done(); }},
        {{kCmdSuspend}, [](Row& r) { axis_correction_hold(r.resume_blocked(0)); }},
        {{kCmdHold}, axis_correction_hold},
        {{kCmdTipCorrection},
         [](Row& r) {
             r.capture_reference()
                 .mode(kRmrcEntryTipCorrection)
                 .follow(kRmrcPlaybackWaitCorrected)
                 .no_return()
                 .cmd(kCmdTipCorrection, 0, 0);
             // The tip target of the tip correction is the pose of the target joints.
             ArmPose& t = r.slot().block.target_pose;
             forward_kinematics(r.slot().geometry, t.joints, t.rotation, t.position);
         }},
    };
    return run_state_rows("lMod17", kRows, s, code);
}

// State 22's row of 225, which its suspend (25) also takes after its wait.
int lMod22_hold_after_wait(CoreSlot& s) {
    Row r(s, kCmdSuspend);
    axis_playback_suspend(r);
    return 1;
}

// State 22, waiting for playback start (3, 4) on the each-axis side.
int lMod22(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine}, [](Row& r) { r.stop().post(kCmdEndMachine); }},
        {{kCmdStop}, [](Row& r) { r.stop().post(kCmdStop); }},
        {{kCmdPlayList, kCmdStepForward, kCmdStepBack, kCmdPlayBackward}, start_playback},
        {{kCmdSegmentNoMotion},
         [](Row& r) {
             r.mode(kAxisPlaybackBetween)
                 .no_follow()
                 .no_return()
                 .cmd_old(kCmdSegmentNoMotion, kCmdSegmentNoMotion);
         }},
        {{kCmdSegmentEachAxis},
         [](Row& r) {
             r.mode(kPlaybackEachAxis)
                 .no_follow()
                 .no_return()
                 .cmd_old(kCmdSegmentEachAxis, kCmdSegmentEachAxis);
         }},
        {{kCmdSegmentCircle, kCmdSegmentArc, kCmdSegmentLine},
         [](Row& r) {
             r.mode(kRmrcEntryPlayback)
                 .follow(cartesian_segment_state(r.code()))
                 .no_return()
                 .cmd_old(r.code(), r.code());
         }},
        {{kCmdSegmentRmrcToPoint}, take_cartesian_segment},
        {{kCmdSegmentEachAxisToPoint}, take_axis_segment},
        {{kCmdSuspend},
         [](Row& r) {
             // Task 2 waits before the hold, as the state asks: the hold runs
             // on the timer's message (lMod22_hold_after_wait).
             r.resume_blocked(0);
             core_of(r.slot()).kernel.post_after(kSuspendWaitMs, kTaskDispatch, r.slot().number,
                                                 kResumeHoldState22);
         }},
        {{kCmdHold}, axis_playback_suspend},
        {{kCmdRedundancyMode}, targets_pass},
        {{kCmdHome, kCmdEscape, kCmdSafety}, posture_move},
        {{kCmdCurrentPoint, kCmdSelectedPoint}, pass_on},
    };
    return run_state_rows("lMod22", kRows, s, code);
}

namespace {

// The rows of states 29 and 34; state 29 also lists 221.
constexpr StateRow kAxisSegmentRows[] = {
    {{kCmdEndMachine, kCmdStop}, stop_outputs_pass},
    {{kCmdMotionFinished}, accept_only},
    {{kCmdSegmentNoMotion, kCmdSegmentEachAxis}, take_axis_segment},
    {{kCmdSegmentCircle, kCmdSegmentArc, kCmdSegmentLine, kCmdSegmentApproachBack, kCmdSegmentApproachForward,
      kCmdSegmentRmrcToPoint},
     enter_cartesian_segment},
    {{kCmdPlaybackEnded}, axis_playback_end},
    {{kCmdSuspend}, [](Row& r) { axis_playback_suspend(r.resume_blocked(0)); }},
    {{kCmdHold}, axis_playback_suspend},
};

}  // namespace

// State 29, playback each-axis interpolation (3, 5).
int lMod29(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {{{kCmdSegmentEachAxisToPoint}, take_axis_segment}};
    return run_state_tables("lMod29", {kAxisSegmentRows, kRows}, s, code);
}

// State 32, each-axis real-time control (3, 6).
int lMod32(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_outputs_pass},
        {{kCmdSuspend}, [](Row& r) { axis_hold(r.resume_blocked(1)); }},
        {{kCmdHold}, axis_hold},
        {{kCmdHome, kCmdEscape, kCmdSafety}, posture_move},
        {{kCmdEachAxisMode}, accept_only},
        {{}, targets_pass, &kListS},
        {{}, pass_on, &kListA},
    };
    return run_state_rows("lMod32", kRows, s, code);
}

// State 34, move between teaching data by each-axis control (3, 7).
int lMod34(CoreSlot& s, int code) {
    return run_state_rows("lMod34", kAxisSegmentRows, s, code);
}

}  // namespace zr70
