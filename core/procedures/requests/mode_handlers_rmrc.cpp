// Mode handlers of control mode 4: resolved motion rate control of the tip,
// its redundant-axis entry phase, the Cartesian playback states and the
// states of the redundant-axis and real-time modes. Each handler is its
// state's table: one row per code list, the row's steps in their order, the
// rows in the order the state's table gives them.
#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/motion_records.hpp"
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

// Velocity modes under supervision: a suspend of these cannot be resumed.
constexpr Codes kVelocitySupervision = {{133, 135}, 137, 140, {145, 147}};

// 33 from the rate-control servo locks: the each-axis approach to a kind-0
// point; to any other the arm waits for playback start at once, with the
// tip correction as follow-up.
void approach_33(Row& r) {
    if (refuse_approach_without_points(r)) return;
    if (current_point_kind(r.slot()) == kPointKindOutput) return each_axis_approach(r, true);
    r.mode(kRmrcPlaybackWait)
        .follow(kTipCorrection)
        .cmd(kCmdRmrcMoveToPoint, kCmdRmrcMoveToPoint, 0)
        .params()
        .post(kCmdRmrcMoveToPoint);
}

// The tip moves from the rate-control servo locks start at once.
void tip_move_from_lock(Row& r) {
    r.mode(kRmrcControl).no_follow().no_return().cmd_old(r.code(), 0).params().pass();
}

// The rows that the rate-control servo locks with and without the mode flag
// (states 21 and 24) list alike.
constexpr StateRow kRmrcServoLockRows[] = {
    {{kCmdEndMachine, kCmdStop}, stop_pass},
    {{kCmdEachAxis}, axis_move_from_lock},
    {{kCmdEachAxisVelocity}, axis_jog_with_targets},
    {{kCmdSuspend, kCmdHold}, complete_now},
    {{kCmdMoveToPoint}, approach_33},
    {{kCmdHome, kCmdEscape, kCmdSafety}, posture_move},
    {{kCmdAxisMoveToPoint}, [](Row& r) { approach_75(r, true); }},
    {{kCmdEachAxisMode}, axis_real_time_from_lock},
    {{kCmdRedundancyParameterMode},
     [](Row& r) {
         r.redundancy(2)
             .capture_reference()
             .mode(kRedundantAxisControl)
             .no_follow()
             .no_return()
             .cmd_old(kCmdRedundancyParameterMode, 0)
             .params()
             .post(kCmdRedundancyParameterMode);
     }},
    {{kCmdDirectPosition},
     [](Row& r) {
         r.mode(kRmrcRealTime)
             .no_follow()
             .no_return()
             .cmd_old(kCmdDirectPosition, 0)
             .capture_reference()
             .params()
             .post(kCmdDirectPosition);
     }},
    {{kCmdMatrixTip, kCmdMatrixAbsolute}, noa_then<tip_move_from_lock>},
    {{}, tip_move_from_lock, &kTipMoves},
    {{kCmdRedundancyMove}, redundancy_move},
    {{kCmdS3RotationMode}, s3_rotation_jog},
};

// The rows of state 21 beside those.
constexpr Codes kState21Pass = {42, {48, 49}, 55, 76, 216, 231, {233, 236}, 601, 611, 621};
constexpr StateRow kState21[] = {
    {{kCmdPlayList, kCmdStepForward, kCmdStepBack, kCmdPlayBackward},
     [](Row& r) {
         if (!no_points(r.slot())) r.mode_from_return().no_return().no_follow().cmd(r.code(), 0, 0).pass();
     }},
    {{kCmdResume},
     [](Row& r) {
         r.resume_blocked(1);
         if (!no_points(r.slot())) r.mode_from_return().cmd_prev().post(kCmdResume);
     }},
    {{kCmdDirectOn},
     [](Row& r) {
         r.no_return()
             .mode(kServoLock)
             .no_follow()
             .cmd(kCmdDirectOn, 0, 0)
             .current_to_target()
             .params()
             .done();
     }},
    {{kCmdRedundancyMode},
     [](Row& r) {
         r.targets();
         if (r.redundancy_changed_in_motion()) r.resume_blocked(1);
         r.pass();
     }},
    {{}, [](Row& r) { r.targets().mode_flag_off().pass(); }, &kEditTargetsClearFlag},
    {{}, [](Row& r) { r.mode_flag_off().pass(); }, &kEditsClearFlag},
    {{kCmdFrames}, [](Row& r) { r.mode(kRmrcServoLock).no_follow().no_return(); }},
    {{}, targets_pass, &kTargetsKeepFlag},
    {{}, pass_on, &kState21Pass},
};

// The rows of state 24 beside those; list B without 56, the tool offset.
constexpr Codes kListBWithout56 = {20,         {28, 29}, {35, 37}, {42, 43}, {48, 49},   {54, 55},  {63, 67},
                                   {69, 71},   73,       76,       {78, 79}, 212,        216,       231,
                                   {233, 236}, 601,      611,      621,      {701, 706}, {711, 716}};
constexpr StateRow kState24[] = {
    {{kCmdResume}, [](Row& r) { r.resume_blocked(1).mode_from_return().cmd_prev().post(kCmdResume); }},
    {{kCmdDirectOn},
     [](Row& r) {
         r.mode(kServoLock)
             .no_follow()
             .no_return()
             .cmd_old(kCmdDirectOn, 0)
             .current_to_target()
             .params()
             .done();
     }},
    {{kCmdRedundancyMode}, redundancy_mode_row},
    {{}, targets_pass, &kListT},
    {{}, pass_on, &kListBWithout56},
};

// The tip moves of states 27 and 31.
void tip_move_with_joints(Row& r) {
    r.mode(kRmrcControl).cmd(r.code(), 0, 0).params().joints().pass();
}

// The rows of states 19 and 33 beside their Cartesian segment codes.
constexpr StateRow kLineAndPointRows[] = {
    {{kCmdEndMachine, kCmdStop}, stop_outputs_pass},
    {{kCmdSegmentNoMotion}, correct_axes_for_segment},
    {{kCmdSegmentEachAxis, kCmdSegmentEachAxisToPoint}, return_to_axis_segment},
    {{kCmdPlaybackEnded}, cartesian_playback_end},
    {{kCmdSuspend}, [](Row& r) { cartesian_playback_suspend_passed(r.resume_blocked(0)); }},
    {{kCmdHold}, cartesian_playback_suspend_passed},
};

}  // namespace

namespace {
// 25 in state 13: a suspended velocity mode cannot be resumed.
void rmrc_control_suspend(Row& r) {
    const bool velocity_mode = kVelocitySupervision.contains(r.slot().state.supervision_state);
    rmrc_hold(r.resume_blocked(velocity_mode ? 1 : 0));
}
}  // namespace

// State 13, RMRC control (4, 1): a tip move or tip jog runs.
int lMod13(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_pass},
        {{kCmdSuspend}, rmrc_control_suspend},
        // A frame move suspends the running tip motion like 25 and becomes the current command.
        {{kCmdMatrixTip, kCmdMatrixAbsolute}, noa_then<rmrc_control_suspend>},
        {{kCmdHold}, rmrc_hold},
        {{kCmdIoCheckEvent}, pass_on},
        {{kCmdRedundancyMode}, redundancy_mode_row},
        {{}, targets_pass, &kListS},
        {{kCmdRedundancyReset}, pass_on, &kListA},
    };
    return run_state_rows("lMod13", kRows, s, code);
}

namespace {
// 4 in state 14: the entry phase has ended; the state takes its follow-up
// triple and posts what the phase was waiting for.
void entry_phase_end(Row& r) {
    switch (r.slot().state.mode[2]) {
        case kModeFlagPlayback:  // a playback segment
            r.no_return()
                .mode_from_follow()
                .no_follow()
                .cmd(kCmdMotionFinished, 0, 0)
                .post(kCmdMotionFinished);
            return;
        case kModeFlagRmrcApproach:
            r.no_return()
                .mode_from_follow()
                .follow(kTipCorrection)
                .cmd(kCmdMotionFinished, kCmdMotionFinished, 0)
                .post(kCmdRmrcMoveToPoint);
            return;
        case kModeFlagTipCorrection:
            r.no_return()
                .mode_from_follow()
                .follow(kTipCorrection)
                .cmd(kCmdMotionFinished, kCmdMotionFinished, 0)
                .post(kCmdTipCorrection);
            return;
        default: {
            // Tip moves, velocity modes, 137 and 138 stored their code as argument.
            const int argument = r.slot().state.command[1];
            r.no_return().mode_from_follow().no_follow().cmd(argument, 0, 0).post(argument);
        }
    }
}

// 225 in state 14, which its 25 also takes: back to the each-axis servo lock, the flag kept.
void entry_phase_hold(Row& r) {
    r.return_to_current()
        .mode_keep_flag(kAxisServoLock)
        .cmd_kept_old(r.code())
        .current_to_target()
        .post(kCmdSuspend);
}
}  // namespace

// State 14, RMRC redundant-axis interpolation (4, 0): the entry phase of rate control.
int lMod14(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_pass},
        {{kCmdMotionFinished}, entry_phase_end},
        {{kCmdSuspend}, [](Row& r) { entry_phase_hold(r.resume_blocked(0)); }},
        {{kCmdHold}, entry_phase_hold},
        {{kCmdHome, kCmdEscape, kCmdSafety}, posture_move},
    };
    return run_state_rows("lMod14", kRows, s, code);
}

// State 18, playback circle and arc interpolation (4, 3) and (4, 5).
int lMod18(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_outputs_pass},
        {{kCmdSegmentNoMotion},
         [](Row& r) {
             r.mode(kAxisCorrectionInPlayback)
                 .follow(kAxisPlaybackBetween)
                 .no_return()
                 .cmd_old(kCmdSegmentNoMotion, 0)
                 .segment_to_target()
                 .post(kCmdSegmentNoMotion);
         }},
        {{kCmdSegmentArc, kCmdSegmentLine, kCmdSegmentRmrcToPoint}, take_cartesian_segment},
        {{kCmdSegmentEachAxis, kCmdSegmentEachAxisToPoint},
         [](Row& r) {
             r.mode(axis_segment_state(r.code())).no_return().cmd_old(r.code(), 0).segment_to_target().pass();
         }},
        {{kCmdPlaybackEnded}, cartesian_playback_end},
        {{kCmdSuspend}, [](Row& r) { cartesian_playback_suspend(r.resume_blocked(0)); }},
        {{kCmdHold}, cartesian_playback_suspend},
    };
    return run_state_rows("lMod18", kRows, s, code);
}

// State 19, playback linear interpolation (4, 4).
int lMod19(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdSegmentCircle, kCmdSegmentArc, kCmdSegmentRmrcToPoint}, take_cartesian_segment},
    };
    return run_state_tables("lMod19", {kRows, kLineAndPointRows}, s, code);
}

// Handler 20, playback arc interpolation (no mode-table cell selects it).
int lMod20(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_outputs_pass},
        {{kCmdSegmentNoMotion},
         [](Row& r) {
             r.mode(kAxisCorrectionInPlayback)
                 .follow(kAxisPlaybackBetween)
                 .no_return()
                 .cmd(kCmdSegmentNoMotion, kCmdSegmentNoMotion, 0)
                 .segment_to_target();
         }},
        {{kCmdSegmentCircle, kCmdSegmentLine, kCmdSegmentRmrcToPoint}, take_cartesian_segment},
        {{kCmdSegmentEachAxis, kCmdSegmentEachAxisToPoint},
         [](Row& r) {
             r.mode(axis_segment_state(r.code())).no_return().cmd(r.code(), r.code(), 0).segment_to_target();
         }},
        {{kCmdPlaybackEnded}, cartesian_playback_end},
        {{kCmdSuspend}, [](Row& r) { cartesian_playback_suspend(r.resume_blocked(0)); }},
        {{kCmdHold}, cartesian_playback_suspend},
    };
    return run_state_rows("lMod20", kRows, s, code);
}

// States 21 (mode flag set) and 24 (flag 0), RMRC control servo lock (4, 2).
int lMod21(CoreSlot& s, int code) {
    if (s.state.mode[2] != kModeFlagNone)
        return run_state_tables("lMod21-1", {kRmrcServoLockRows, kState21}, s, code);
    return run_state_tables("lMod21-2", {kRmrcServoLockRows, kState24}, s, code);
}

// State 25, waiting for playback start (4, 6) on the RMRC side.
int lMod25(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_pass},
        {{kCmdMotionFinished}, accept_only},
        {{kCmdPlayList, kCmdStepForward, kCmdStepBack, kCmdPlayBackward},
         [](Row& r) {
             if (!no_points(r.slot())) r.cmd(r.code(), 0, 0).pass();
         }},
        {{kCmdSegmentNoMotion}, correct_axes_for_segment},
        {{kCmdSegmentCircle, kCmdSegmentArc, kCmdSegmentLine},
         [](Row& r) {
             r.mode(cartesian_segment_state(r.code())).no_follow().no_return().cmd_old(r.code(), r.code());
         }},
        {{kCmdSegmentRmrcToPoint}, take_cartesian_segment},
        {{kCmdSegmentEachAxis}, return_to_axis_segment},
        {{kCmdSegmentEachAxisToPoint}, take_axis_segment},
        {{kCmdPlaybackEnded}, [](Row& r) { r.outputs().post(kCmdPlaybackEnded); }},
        {{kCmdSuspend}, [](Row& r) { cartesian_playback_suspend(r.resume_blocked(0)); }},
        {{kCmdHold}, cartesian_playback_suspend},
        {{kCmdRedundancyMode}, targets_pass},
        {{kCmdHome, kCmdEscape, kCmdSafety}, posture_move},
        {{kCmdCurrentPoint, kCmdSelectedPoint}, pass_on},
    };
    return run_state_rows("lMod25", kRows, s, code);
}

namespace {
// 225 in state 26, which its 25 also takes.
void tip_correction_hold(Row& r) {
    r.return_to_current().mode(kRmrcServoLockApproach).cmd_kept_old(r.code()).outputs().post(kCmdSuspend);
}
}  // namespace

// State 26, playback tip correction (4, 7).
int lMod26(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_pass},
        // The follow-up triple is taken without signalling completion.
        {{kCmdMotionFinished}, [](Row& r) { take_follow_up(r); }},
        {{kCmdSuspend}, [](Row& r) { tip_correction_hold(r.resume_blocked(0)); }},
        {{kCmdHold}, tip_correction_hold},
        {{kCmdHome, kCmdEscape, kCmdSafety}, posture_move},
        {{kCmdCurrentPoint, kCmdSelectedPoint}, pass_on},
    };
    return run_state_rows("lMod26", kRows, s, code);
}

// State 27, redundant-axis control (4, 8).
int lMod27(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_pass},
        {{kCmdSuspend}, [](Row& r) { rmrc_hold(r.resume_blocked(1)); }},
        {{kCmdHold}, rmrc_hold},
        {{kCmdHome, kCmdEscape, kCmdSafety}, posture_move},
        {{kCmdMatrixTip, kCmdMatrixAbsolute}, noa_then<tip_move_with_joints>},
        {{}, tip_move_with_joints, &kTipMoves},
        {{}, targets_pass, &kListS},
        {{}, pass_on, &kListA},
    };
    return run_state_rows("lMod27", kRows, s, code);
}

namespace {
// The tip moves of state 28, between two captures of the null-space reference.
void real_time_tip_move(Row& r) {
    r.mode(kRmrcControl).cmd(r.code(), 0, 0).capture_reference().params().capture_reference().pass();
}
// 225 in state 28, which its 25 also takes.
void real_time_hold(Row& r) {
    r.return_to_current()
        .mode(kRmrcServoLock)
        .no_follow()
        .capture_reference()
        .cmd_old(r.code(), 0)
        .post(kCmdSuspend);
}
}  // namespace

// State 28, RMRC real-time control (4, 9).
int lMod28(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_pass},
        {{kCmdEachAxis}, axis_move_from_lock},
        {{kCmdSuspend}, [](Row& r) { real_time_hold(r.resume_blocked(1)); }},
        {{kCmdHold}, real_time_hold},
        {{kCmdRedundancyMode}, redundancy_mode_row},
        {{kCmdHome, kCmdEscape, kCmdSafety},
         [](Row& r) {
             r.mode(kAxisAngleControl)
                 .capture_reference()
                 .current_to_target()
                 .params()
                 .joint_targets(r.code())
                 .pass();
         }},
        {{kCmdDirectPosition}, [](Row& r) { r.capture_reference().done(); }},
        {{kCmdMatrixTip, kCmdMatrixAbsolute}, noa_then<real_time_tip_move>},
        {{}, real_time_tip_move, &kTipMoves},
        {{}, targets_pass, &kListS},
        {{}, pass_on, &kListA},
    };
    return run_state_rows("lMod28", kRows, s, code);
}

// State 30, coordinates conversion position interpolation (4, 10).
int lMod30(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_outputs_pass},
        // The follow-up triple is taken and the request completes.
        {{kCmdMotionFinished}, [](Row& r) { take_follow_up(r).done(); }},
        {{kCmdPlayList, kCmdStepForward, kCmdStepBack, kCmdPlayBackward}, start_playback},
        {{kCmdSegmentCircle, kCmdSegmentArc, kCmdSegmentLine},
         [](Row& r) { r.mode(cartesian_segment_state(r.code())).no_return().cmd(r.code(), 0, 0); }},
        {{kCmdSegmentEachAxis}, return_to_axis_segment},
        {{kCmdSegmentRmrcToPoint}, take_cartesian_segment},
        {{kCmdPlaybackEnded}, cartesian_playback_end},
        {{kCmdSuspend}, [](Row& r) { cartesian_playback_suspend_passed(r.resume_blocked(0)); }},
        {{kCmdHold}, cartesian_playback_suspend_passed},
        {{kCmdRedundancyMode}, targets_pass},
    };
    return run_state_rows("lMod30", kRows, s, code);
}

// State 31's row of 225, which its suspend (25) also takes after its wait.
int lMod31_hold_after_wait(CoreSlot& s) {
    Row r(s, kCmdSuspend);
    rmrc_hold(r);
    return 1;
}

// State 31, redundant axis S3 interpolation control (4, 11).
int lMod31(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdEndMachine, kCmdStop}, stop_pass},
        {{kCmdMotionFinished}, accept_only},
        {{kCmdSuspend},
         [](Row& r) {
             // The S3 move is given time to settle before it is held: task 2
             // waits, and the hold runs on the timer's message (lMod31_hold_after_wait).
             r.resume_blocked(0);
             core_of(r.slot()).kernel.post_after(kSuspendWaitMs, kTaskDispatch, r.slot().number,
                                                 kResumeHoldState31);
         }},
        {{kCmdHold}, rmrc_hold},
        {{kCmdMatrixTip, kCmdMatrixAbsolute}, noa_then<tip_move_with_joints>},
        {{}, tip_move_with_joints, &kTipMoves},
        {{}, targets_pass, &kListS},
        {{}, pass_on, &kListA},
    };
    return run_state_rows("lMod31", kRows, s, code);
}

// State 33, move between teaching data by RMRC control (4, 12).
int lMod33(CoreSlot& s, int code) {
    static constexpr StateRow kRows[] = {
        {{kCmdSegmentCircle, kCmdSegmentArc, kCmdSegmentLine}, take_cartesian_segment},
    };
    return run_state_tables("lMod33", {kRows, kLineAndPointRows}, s, code);
}

}  // namespace zr70
