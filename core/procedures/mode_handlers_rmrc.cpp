// Mode handlers of control mode 4: resolved motion rate control of the tip,
// its redundant-axis entry phase, the Cartesian playback states and the
// states of the redundant-axis and real-time modes. Each handler is its
// state's table: one row per code list, the row's steps in their order.
#include <initializer_list>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/motion_records.hpp"
#include "core/procedures/arm_services.hpp"
#include "core/procedures/core_tasks.hpp"
#include "core/procedures/mode_admission.hpp"
#include "core/procedures/mode_handler_rows.hpp"
#include "core/procedures/mode_handlers.hpp"
#include "core/procedures/motion_targets.hpp"
#include "core/procedures/redundancy.hpp"
#include "core/procedures/teach_glue.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {
using namespace mode_rows;

// Velocity modes under supervision: a suspend of these cannot be resumed.
const CodeList kVelocitySupervision = {{133, 135}, {137, 137}, {140, 140}, {145, 147}};

bool no_points(CoreSlot& s) {
    return teach_store(s).teach_point_count(s.number) == 0;
}

// Gives 0 when the point cannot be copied, so approach_33 then takes the each-axis way.
int32_t current_point_kind(CoreSlot& s) {
    PointImage image;
    if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, image) != 0) return 0;
    return image.data.kind;
}

// A frame move's rotation must pass check_noa; otherwise -1060 and done.
bool noa_fails(CoreSlot& s) {
    // A result of 0 is a pass. After a failure the callers return 1, which also tells the callers
    // of servo_lock_common that the code has been handled.
    if (check_noa(&s.block.frame_move.word[kPoseRotationWord]) == 0) return false;
    set_arm_error(s, kErrNoaInvalid);
    bump_done(s);
    return true;
}

bool is_frame_move(int code) {
    return code == kCmdMatrixTip || code == kCmdMatrixAbsolute;
}

// Sub-mode of the Cartesian states by segment code (16 circle, 17 arc, 18 line, 220 RMRC move).
int cartesian_sub_mode(int code) {
    // Gives the second mode number of the segment's state: a circle runs in (4, 3, 1). Code 220
    // reaches 12 through the default, as would any other code, so callers must pass segment codes
    // only.
    switch (code) {
        case kCmdSegmentCircle:
            return 3;
        case kCmdSegmentArc:
            return 5;
        case kCmdSegmentLine:
            return 4;
        default:
            return 12;
    }
}

// 60, 61, 62: the each-axis move to a stored posture.
int posture_move(Row& r, int code) {
    // Works on the caller's row. The target is set to the current position before joint_targets
    // puts in the posture chosen by the code.
    return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
}

// Code 33 from the RMRC servo-lock states.
int approach_33(CoreSlot& s, int code) {
    Row r(s, code);
    // Tested first because current_point_kind gives 0 for an unreadable point, which would
    // otherwise start an each-axis move with no data.
    if (no_points(s)) {
        set_arm_error(s, kErrNoPlaybackData);
        return r.done();
    }
    // A kind-0 point is approached in control mode 3; lMod17 takes over the follow-up (3, 4, 1)
    // when the move is finished.
    if (current_point_kind(s) == 0)
        return r.mode(3, 0, 0)
            .follow(3, 4, 1)
            .no_return()
            .cmd(kCmdMoveToPoint, 0, 0)
            .current_to_target()
            .params()
            .joint_targets(kCmdMoveToPoint)
            .post(kCmdMoveToPoint);
    // The tip is already under rate control, so there is no entry phase. The row sets directly
    // what lMod14's case 2 reaches from the each-axis side: mode (4, 6, 2), follow-up (4, 7, 1),
    // and kCmdRmrcMoveToPoint posted.
    return r.mode(4, 6, 2)
        .follow(4, 7, 1)
        .cmd(kCmdRmrcMoveToPoint, kCmdRmrcMoveToPoint, 0)
        .params()
        .post(kCmdRmrcMoveToPoint);
}

// Code 75: the each-axis approach, unless only rate control reaches the point.
int approach_75(CoreSlot& s, int code) {
    Row r(s, code);
    if (no_points(s)) {
        set_arm_error(s, kErrNoPlaybackData);
        return r.done();
    }
    // Asked only after the point count, and only a result of 1 refuses. Mode and return mode are
    // still untouched at that moment.
    if (teach_store(s).approach_needs_rmrc(s.number, s.state.at_arc_end) == 1) {
        set_arm_error(s, kErrNoEachAxisApproach);
        return r.done();
    }
    // Clears the return mode, so after this approach has begun a resume cannot go back to the
    // playback held before it.
    return r.mode(3, 0, 0)
        .follow(3, 4, 1)
        .no_return()
        .cmd(code, 0, 0)
        .current_to_target()
        .params()
        .joint_targets(code)
        .post(code);
}

// The rows that states 21 and 24 share: -1 when the code is not one of them.
int servo_lock_common(CoreSlot& s, int code) {
    // Callers go on to their own rows when the result is negative, so every row here must give 0
    // or more; a row that gave -1 would have its code handled twice.
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdEachAxis:
            // Leaves rate control for a new move, so both stored modes are dropped. The target
            // starts from the current position before the joint goal is put in.
            return r.mode(2, 1, 0)
                .no_follow()
                .no_return()
                .current_to_target()
                .params()
                .joint_targets(kCmdEachAxis)
                .post(kCmdEachAxis);
        case kCmdEachAxisVelocity:
            return r.mode(2, 2, 0).current_to_target().params().post(kCmdEachAxisVelocity);
        case kCmdSuspend:
        case kCmdHold:
            // Already held, so the return mode is left alone. Saving the current mode here would
            // lose the motion a resume should go back to.
            return r.done();
        case kCmdMoveToPoint:
            return approach_33(s, code);
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            return posture_move(r, code);
        case kCmdAxisMoveToPoint:
            return approach_75(s, code);
        case kCmdEachAxisMode:
            return r.mode(3, 6, 0).no_follow().no_return().current_to_target().params().post(
                kCmdEachAxisMode);
        case kCmdRedundancyParameterMode:
            // Enters (4, 8, 0) directly and posts the code. From the each-axis servo locks the
            // same code first passes through (4, 0, 0) and reaches (4, 8, 0) as the follow-up.
            return r.redundancy(2)
                .capture_reference()
                .mode(4, 8, 0)
                .no_follow()
                .no_return()
                .cmd_old(kCmdRedundancyParameterMode, 0)
                .params()
                .post(kCmdRedundancyParameterMode);
        case kCmdDirectPosition:
            // The direct way into (4, 9, 0). The reference is captured before the parameters are
            // set and the code is posted.
            return r.mode(4, 9, 0)
                .no_follow()
                .no_return()
                .cmd_old(kCmdDirectPosition, 0)
                .capture_reference()
                .params()
                .post(kCmdDirectPosition);
        case kCmdRedundancyMove:
            // The reference is taken together with the redundancy setting, before the mode
            // changes, and joint_targets comes after current_to_target so that the goal is kept.
            return r.redundancy4_with_reference()
                .mode(4, 11, 0)
                .current_to_target()
                .params()
                .joint_targets(kCmdRedundancyMove)
                .post(kCmdRedundancyMove);
        case kCmdS3RotationMode:
            return r.redundancy4_with_reference().mode(4, 11, 0).current_to_target().post(kCmdS3RotationMode);
        default:
            break;
    }
    // The rotation is checked before the shared tip row. Returning 1 rather than -1 stops the
    // caller from going on to its own lists and refusing the code as well.
    if (is_frame_move(code) && noa_fails(s)) return 1;
    // The arm is already under rate control, so the move starts in (4, 1, 0) at once, with no
    // follow-up and with argument 0.
    if (in_list(code, kTipMoves) || is_frame_move(code))
        return r.mode(4, 1, 0).no_follow().no_return().cmd_old(code, 0).params().pass();
    return -1;
}

// State 21, RMRC servo lock with the mode flag set (after a Cartesian playback).
int servo_lock_flag1(CoreSlot& s, int code) {
    // The four lists have no code in common. They combine two choices, running targets and
    // clearing the mode flag: 68 does both, 20 only clears the flag, 57 only runs targets, and 55
    // does neither.
    static const CodeList kTargetsFlag0 = {{68, 68}, {210, 211}, {313, 313}};
    static const CodeList kFlag0Pass = {{20, 20}, {28, 29}, {35, 37},   {43, 43},   {63, 67},  {69, 71},
                                        {73, 73}, {78, 79}, {212, 212}, {701, 706}, {711, 716}};
    static const CodeList kTargets = {{24, 24},   {46, 47},   {51, 51},   {57, 59},
                                      {230, 230}, {232, 232}, {310, 312}, {503, 504}};
    static const CodeList kPass = {{42, 42},   {48, 49},   {55, 55},   {76, 76},   {216, 216},
                                   {231, 231}, {233, 236}, {601, 601}, {611, 611}, {621, 621}};
    // The shared rows come first, so a code in both places takes the shared one.
    const int common = servo_lock_common(s, code);
    if (common >= 0) return common;
    Row r(s, code);
    switch (code) {
        case kCmdPlayList:
        case kCmdStepForward:
        case kCmdStepBack:
        case kCmdPlayBackward:
            if (no_points(s)) return 1;
            // The saved mode is copied before it is cleared. The follow-up is dropped as well, so
            // playback does not carry over one from before the hold.
            return r.mode_from_return().no_return().no_follow().cmd(code, 0, 0).pass();
        case kCmdResume:
            // Set before the point test, so a resume uses up its permission even when there are no
            // points and the row ends.
            r.resume_blocked(1);
            if (no_points(s)) return 1;
            // The follow-up mode is left in place, because a correction that was held before its
            // end still takes it over on finishing.
            return r.mode_from_return().cmd_prev().post(kCmdResume);
        case kCmdDirectOn:
            return r.no_return()
                .mode(3, 2, 0)
                .no_follow()
                .cmd(kCmdDirectOn, 0, 0)
                .current_to_target()
                .params()
                .done();
        case kCmdRedundancyMode:
            r.targets();
            // A redundancy change reported as made in motion closes the way to a resume; without
            // such a change the suspended playback stays open. targets has to run first, so the
            // question is asked after it.
            if (r.redundancy_changed_in_motion()) r.resume_blocked(1);
            return r.pass();
        case kCmdFrames:
            // Gives up the held playback: flag 0 sends the next code to servo_lock_flag0, and no
            // stored mode is left to return to.
            return r.mode(4, 2, 0).no_follow().no_return();
        default:
            break;
    }
    // After mode_flag_off, lMod21 chooses servo_lock_flag0 for the next code, so the playback
    // table no longer applies.
    if (in_list(code, kTargetsFlag0)) return r.targets().mode_flag_off().pass();
    if (in_list(code, kFlag0Pass)) return r.mode_flag_off().pass();
    if (in_list(code, kTargets)) return r.targets().pass();
    if (in_list(code, kPass)) return r.pass();
    return refuse_with_trace("lMod21-1", s, code);
}

// State 24, RMRC servo lock with flag 0 (after a tip move or jog).
int servo_lock_flag0(CoreSlot& s, int code) {
    const int common = servo_lock_common(s, code);
    if (common >= 0) return common;
    Row r(s, code);
    switch (code) {
        case kCmdResume:
            // Needs no point test, since the motion held here was a tip move or jog and not a
            // playback.
            return r.resume_blocked(1).mode_from_return().cmd_prev().post(kCmdResume);
        case kCmdDirectOn:
            return r.mode(3, 2, 0)
                .no_follow()
                .no_return()
                .cmd_old(kCmdDirectOn, 0)
                .current_to_target()
                .params()
                .done();
        case kCmdRedundancyMode:
            r.targets();
            r.in_motion();
            return r.pass();
        default:
            break;
    }
    if (in_list(code, kListT)) return r.targets().pass();
    // kCmdToolOffset is kept out of kListB in this state, so unless kListT has already taken it,
    // it goes on to the refusal.
    if (code != kCmdToolOffset && in_list(code, kListB)) return r.pass();
    return refuse_with_trace("lMod21-2", s, code);
}

// The suspend rows of the Cartesian playback states: R := M; M(4, 2, 1); F := 0;
// cmd(code, 0; old); outputs; then post 25 or pass the code.
int playback_hold(Row& r, int code, bool post_25) {
    // The return mode is saved before (4, 2, 1) is set. The flag 1 makes lMod21 use the table that
    // can resume a playback. The stored command is the code received, even when 25 is posted.
    r.return_to_current().mode(4, 2, 1).no_follow().cmd_old(code, 0).outputs();
    return post_25 ? r.post(kCmdSuspend) : r.pass();
}

// Has the steps of a hold but posts the end of playback, and does not touch the resume setting.
int playback_end(Row& r) {
    return r.return_to_current()
        .mode(4, 2, 1)
        .no_follow()
        .cmd_old(kCmdPlaybackEnded, 0)
        .outputs()
        .post(kCmdPlaybackEnded);
}

// The rows of states 19, 20 and 33 (one table each, small differences).
struct SegmentRows {
    // Name given to refuse_with_trace, so that a refusal shows which of the states sharing this
    // table it came from.
    const char* trace;
    int cartesian_codes[3];  // the three segment codes that switch the Cartesian sub-mode
    bool previous_zero;      // rows 15, 21, 221 store previous code 0 instead of old
    bool hold_posts_25;      // 225 posts 25 (else the code is passed)
};

// One table for three handlers. Their differences are all in rows, so a change to a case here
// affects states 19 and 33 and handler 20 together.
int segment_state(const SegmentRows& rows, CoreSlot& s, int code) {
    Row r(s, code);
    const ArmState& st = s.state;
    // Read before any step of the row, because cmd replaces the current code that is wanted here
    // as the previous one.
    const int previous = rows.previous_zero ? 0 : st.command[0];
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().outputs().pass();
        case kCmdSegmentNoMotion:
            // Leaves rate control by way of (3, 0, 1) with (3, 1, 1) to follow. The code is stored
            // as the argument too, and the segment's data becomes the target.
            return r.mode(3, 0, 1)
                .follow(3, 1, 1)
                .no_return()
                .cmd(kCmdSegmentNoMotion, kCmdSegmentNoMotion, previous)
                .segment_to_target();
        case kCmdSegmentEachAxis:
        case kCmdSegmentEachAxisToPoint:
            // The two codes differ only in the second mode number, 5 or 7. The follow-up mode is
            // not cleared here, unlike in the Cartesian rows below.
            return r.mode(3, code == kCmdSegmentEachAxis ? 5 : 7, 1)
                .no_return()
                .cmd(code, code, previous)
                .segment_to_target();
        case kCmdPlaybackEnded:
            return playback_end(r);
        case kCmdSuspend:
            r.resume_blocked(0);
            [[fallthrough]];
        case kCmdHold:
            return playback_hold(r, code, rows.hold_posts_25);
        default:
            break;
    }
    // Worked through for state 19, whose codes are 16, 17 and 220: code 17 gives mode (4, 5, 1)
    // and 220 gives (4, 12, 1), while 18, the line, matches none and is refused.
    for (int c : rows.cartesian_codes)
        if (c == code) return r.mode(4, cartesian_sub_mode(code), 1).no_follow().no_return().cmd_old(code, 0);
    return refuse_with_trace(rows.trace, s, code);
}

}  // namespace

// State 13, RMRC control.
int lMod13(CoreSlot& s, int code) {
    Row r(s, code);
    ArmState& st = s.state;
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdMatrixTip:
        case kCmdMatrixAbsolute:
            // A frame that passes goes on through the suspend and hold steps: the arm is held in
            // (4, 2, 0) with the frame's code stored and 25 posted.
            if (noa_fails(s)) return 1;
            [[fallthrough]];
        case kCmdSuspend:
            // Decided by the supervision state at this moment. With 134 the range 133 to 135
            // matches and the resume is blocked; 136 lies between two ranges, so the resume stays
            // possible.
            r.resume_blocked(in_list(st.supervision_state, kVelocitySupervision) ? 1 : 0);
            [[fallthrough]];
        case kCmdHold:
            // Hold enters here and leaves the resume setting unchanged. The return mode must be
            // saved before the mode is set to (4, 2, 0).
            return r.return_to_current().mode(4, 2, 0).no_follow().cmd_old(code, 0).post(kCmdSuspend);
        case kCmdIoCheckEvent:
            return r.pass();
        case kCmdRedundancyMode:
            r.targets();
            r.in_motion();
            return r.pass();
        default:
            break;
    }
    // Codes that need targets are looked for first; those in kListA pass without that step.
    if (in_list(code, kListS)) return r.targets().pass();
    if (code == kCmdRedundancyReset || in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod13", s, code);
}

// State 14, the redundant-axis entry phase of RMRC.
int lMod14(CoreSlot& s, int code) {
    Row r(s, code);
    ArmState& st = s.state;
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdMotionFinished:
            // The third mode number, set by whoever began the phase, says what it leads to: 1 a
            // playback segment, 2 the move to a point, 3 the tip correction, anything else a code
            // kept in the argument. In each case the follow-up mode becomes the mode before a new
            // follow-up is written.
            switch (st.mode[2]) {
                case 1:
                    return r.no_return()
                        .mode_from_follow()
                        .no_follow()
                        .cmd(kCmdMotionFinished, 0, 0)
                        .post(kCmdMotionFinished);
                case 2:
                    // The two stages chain: from (4, 0, 2) with follow-up (4, 6, 2) the mode
                    // becomes (4, 6, 2), and (4, 7, 1) is stored for lMod26 to take over at the
                    // end. Writing the new follow-up first would skip the middle stage.
                    return r.no_return()
                        .mode_from_follow()
                        .follow(4, 7, 1)
                        .cmd(kCmdMotionFinished, kCmdMotionFinished, 0)
                        .post(kCmdRmrcMoveToPoint);
                case 3:
                    return r.no_return()
                        .mode_from_follow()
                        .follow(4, 7, 1)
                        .cmd(kCmdMotionFinished, kCmdMotionFinished, 0)
                        .post(kCmdTipCorrection);
                default: {
                    // Saved first, because cmd overwrites the argument. A tip code c begun in
                    // lMod10 with follow-up (4, 1, 0) gives mode (4, 1, 0), current code c,
                    // argument 0, and c is posted.
                    const int argument = st.command[1];
                    return r.no_return().mode_from_follow().no_follow().cmd(argument, 0, 0).post(argument);
                }
            }
        case kCmdSuspend:
            r.resume_blocked(0);
            [[fallthrough]];
        case kCmdHold: {
            // Read before the mode is rewritten, so that the servo lock keeps it: a playback entry
            // with flag 1 is held in (3, 3, 1), a tip entry with flag 0 in (3, 3, 0).
            const int flag = st.mode[2];
            // Held in control mode 3, the side from which the phase started. The follow-up mode is
            // not cleared, because a resumed phase must still know where to go when it finishes.
            return r.return_to_current()
                .mode(3, 3, flag)
                .cmd_kept_old(code)
                .current_to_target()
                .post(kCmdSuspend);
        }
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            return posture_move(r, code);
        default:
            return refuse_with_trace("lMod14", s, code);
    }
}

// State 18, playback circle and arc interpolation.
int lMod18(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().outputs().pass();
        case kCmdSegmentNoMotion:
            // Unlike the same row in segment_state, this one stores argument 0 and posts the code
            // after the target is set.
            return r.mode(3, 0, 1)
                .follow(3, 1, 1)
                .no_return()
                .cmd_old(kCmdSegmentNoMotion, 0)
                .segment_to_target()
                .post(kCmdSegmentNoMotion);
        case kCmdSegmentArc:
        case kCmdSegmentLine:
        case kCmdSegmentRmrcToPoint:
            // A further circle has no row here and is refused; the codes taken are those that
            // change the sub-mode, such as the line, which gives (4, 4, 1).
            return r.mode(4, cartesian_sub_mode(code), 1).no_follow().no_return().cmd_old(code, 0);
        case kCmdSegmentEachAxis:
        case kCmdSegmentEachAxisToPoint:
            // Sub-mode 5 or 7 by code. The segment's data is made the target before the code is
            // passed on.
            return r.mode(3, code == kCmdSegmentEachAxis ? 5 : 7, 1)
                .no_return()
                .cmd_old(code, 0)
                .segment_to_target()
                .pass();
        case kCmdPlaybackEnded:
            return playback_end(r);
        case kCmdSuspend:
            r.resume_blocked(0);
            [[fallthrough]];
        case kCmdHold:
            return playback_hold(r, code, true);
        default:
            return refuse_with_trace("lMod18", s, code);
    }
}

// State 19, playback linear interpolation.
int lMod19(CoreSlot& s, int code) {
    // Codes 16, 17 and 220 are taken. The line, 18, is missing because it is this state's own
    // motion. A hold passes its code instead of posting 25.
    static const SegmentRows kRows{"lMod19", {16, 17, 220}, false, false};
    return segment_state(kRows, s, code);
}

// Handler 20, playback arc interpolation (no mode-table cell selects it).
int lMod20(CoreSlot& s, int code) {
    // Leaves out 17, the handler's own arc, stores 0 as previous code in the each-axis rows, and
    // posts 25 on suspend and hold.
    static const SegmentRows kRows{"lMod20", {16, 18, 220}, true, true};
    return segment_state(kRows, s, code);
}

// States 21 (mode flag set) and 24 (flag 0), RMRC servo lock.
int lMod21(CoreSlot& s, int code) {
    // Any flag other than 0 takes the playback table, including the 2 that lMod26 stores when a
    // tip correction is held.
    return s.state.mode[2] != 0 ? servo_lock_flag1(s, code) : servo_lock_flag0(s, code);
}

// State 25, waiting for playback start on the RMRC side.
int lMod25(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdMotionFinished:
            return 1;
        case kCmdPlayList:
        case kCmdStepForward:
        case kCmdStepBack:
        case kCmdPlayBackward:
            if (no_points(s)) return 1;
            // The playback code is recorded and passed on while the mode stays; the segment codes
            // below set the motion's mode.
            return r.cmd(code, 0, 0).pass();
        case kCmdSegmentNoMotion:
            // Crosses to the each-axis side through (3, 0, 1), with the no-motion mode (3, 1, 1)
            // to follow.
            return r.mode(3, 0, 1)
                .follow(3, 1, 1)
                .no_return()
                .cmd_old(kCmdSegmentNoMotion, kCmdSegmentNoMotion)
                .segment_to_target();
        case kCmdSegmentCircle:
        case kCmdSegmentArc:
        case kCmdSegmentLine:
            // Already under rate control, so no entry phase is needed: a line gives (4, 4, 1) at
            // once. The code is stored as the argument too, unlike for 220 below.
            return r.mode(4, cartesian_sub_mode(code), 1).no_follow().no_return().cmd_old(code, code);
        case kCmdSegmentRmrcToPoint:
            return r.mode(4, 12, 1).no_follow().no_return().cmd_old(kCmdSegmentRmrcToPoint, 0);
        case kCmdSegmentEachAxis:
            return r.mode(3, 5, 1)
                .no_return()
                .cmd_old(kCmdSegmentEachAxis, kCmdSegmentEachAxis)
                .segment_to_target();
        case kCmdSegmentEachAxisToPoint:
            return r.mode(3, 7, 1).no_follow().no_return().cmd(kCmdSegmentEachAxisToPoint, 0, 0);
        case kCmdPlaybackEnded:
            // No segment is running, so the mode is kept; the row only handles the outputs and
            // posts the end.
            return r.outputs().post(kCmdPlaybackEnded);
        case kCmdSuspend:
            r.resume_blocked(0);
            [[fallthrough]];
        case kCmdHold:
            return playback_hold(r, code, true);
        case kCmdRedundancyMode:
            return r.targets().pass();
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            return posture_move(r, code);
        case kCmdCurrentPoint:
        case kCmdSelectedPoint:
            return r.pass();
        default:
            return refuse_with_trace("lMod25", s, code);
    }
}

// State 26, playback tip correction.
int lMod26(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdMotionFinished:
            // The correction hands over to the stored follow-up, (4, 7, 1) when it came from
            // approach_33 or the entry phase. Nothing is posted.
            return r.mode_from_follow().no_follow().no_return().cmd(kCmdMotionFinished, 0, 0);
        case kCmdSuspend:
            r.resume_blocked(0);
            [[fallthrough]];
        case kCmdHold:
            // The flag 2 is kept so that the servo lock still differs from one without playback.
            // The follow-up mode stays stored, since a resumed correction takes it over at its
            // end.
            return r.return_to_current().mode(4, 2, 2).cmd_kept_old(code).outputs().post(kCmdSuspend);
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            return posture_move(r, code);
        case kCmdCurrentPoint:
        case kCmdSelectedPoint:
            return r.pass();
        default:
            return refuse_with_trace("lMod26", s, code);
    }
}

namespace {

// The tip rows of states 27, 28 and 31: M(4, 1, 0); cmd(code, 0; 0); then the
// state's own steps; pass.
template <class Steps>
int tip_row(CoreSlot& s, int code, Steps steps) {
    // The rotation is checked before the row writes anything, so a rejected frame leaves the
    // current control running.
    if (is_frame_move(code) && noa_fails(s)) return 1;
    Row r(s, code);
    r.mode(4, 1, 0).cmd(code, 0, 0);
    // The state's own steps run after mode and command are set and before the code is passed on,
    // so they must complete whatever the passed code relies on.
    steps(r);
    return r.pass();
}

}  // namespace

// State 27, redundant-axis control.
int lMod27(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdSuspend:
            // Redundant-axis control cannot be resumed after a suspend. Hold, below, leaves the
            // setting as it is.
            r.resume_blocked(1);
            [[fallthrough]];
        case kCmdHold:
            return r.return_to_current().mode(4, 2, 0).no_follow().cmd_old(code, 0).post(kCmdSuspend);
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            return posture_move(r, code);
        default:
            break;
    }
    // Tested before kListS and kListA, so a tip code goes to the tip row even if one of those
    // lists also has it.
    if (is_frame_move(code) || in_list(code, kTipMoves))
        return tip_row(s, code, [](Row& t) { t.params().joints(); });
    if (in_list(code, kListS)) return r.targets().pass();
    if (in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod27", s, code);
}

// State 28, RMRC real-time control.
int lMod28(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdEachAxis:
            return r.mode(2, 1, 0)
                .no_follow()
                .no_return()
                .current_to_target()
                .params()
                .joint_targets(kCmdEachAxis)
                .post(kCmdEachAxis);
        case kCmdSuspend:
            r.resume_blocked(1);
            [[fallthrough]];
        case kCmdHold:
            // Captures the reference after the switch to (4, 2, 0) and before the post, a step
            // that the hold rows of states 13 and 27 do not have.
            return r.return_to_current().mode(4, 2, 0).no_follow().capture_reference().cmd_old(code, 0).post(
                kCmdSuspend);
        case kCmdRedundancyMode:
            r.targets();
            r.in_motion();
            return r.pass();
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            return r.mode(2, 1, 0)
                .capture_reference()
                .current_to_target()
                .params()
                .joint_targets(code)
                .pass();
        case kCmdDirectPosition:
            // Only renews the reference; the mode stays in real-time control.
            return r.capture_reference().done();
        default:
            break;
    }
    // The reference is captured on both sides of the parameter step: before it, and again
    // afterwards with the new parameters set.
    if (is_frame_move(code) || in_list(code, kTipMoves))
        return tip_row(s, code, [](Row& t) { t.capture_reference().params().capture_reference(); });
    if (in_list(code, kListS)) return r.targets().pass();
    if (in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod28", s, code);
}

// State 30, coordinates conversion position interpolation.
int lMod30(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().outputs().pass();
        case kCmdMotionFinished:
            // Copies the stored follow-up mode and then clears it together with the return mode;
            // the reverse order would lose it.
            return r.mode_from_follow().no_follow().no_return().cmd(kCmdMotionFinished, 0, 0).done();
        case kCmdPlayList:
        case kCmdStepForward:
        case kCmdStepBack:
        case kCmdPlayBackward:
            if (no_points(s)) return 1;
            return r.cmd(code, 0, 0).current_to_target().pass();
        case kCmdSegmentCircle:
        case kCmdSegmentArc:
        case kCmdSegmentLine:
            // The follow-up mode is not cleared in this row, while the 220 row below does clear
            // it.
            return r.mode(4, cartesian_sub_mode(code), 1).no_return().cmd(code, 0, 0);
        case kCmdSegmentEachAxis:
            return r.mode(3, 5, 1)
                .no_return()
                .cmd_old(kCmdSegmentEachAxis, kCmdSegmentEachAxis)
                .segment_to_target();
        case kCmdSegmentRmrcToPoint:
            return r.mode(4, 12, 1).no_follow().no_return().cmd_old(kCmdSegmentRmrcToPoint, 0);
        case kCmdPlaybackEnded:
            return playback_end(r);
        case kCmdSuspend:
            r.resume_blocked(0);
            [[fallthrough]];
        case kCmdHold:
            // With false the received code is passed on, 25 or 225, instead of 25 being posted for
            // both.
            return playback_hold(r, code, false);
        case kCmdRedundancyMode:
            return r.targets().pass();
        default:
            return refuse_with_trace("lMod30", s, code);
    }
}

namespace {
// State 31's row of code 225, which its suspend (25) also takes after its wait.
int state31_hold(CoreSlot& s, int code) {
    // Shared by the direct hold and the delayed suspend. The two differ only in the code stored as
    // the command; both save the return mode, enter (4, 2, 0) and post 25.
    Row r(s, code);
    return r.return_to_current().mode(4, 2, 0).no_follow().cmd_old(code, 0).post(kCmdSuspend);
}
}  // namespace

// Stores 25 as the command, since a suspend started the wait. The resume setting was already made
// before the timer was started.
int lMod31_hold_after_wait(CoreSlot& s) {
    return state31_hold(s, kCmdSuspend);
}

// State 31, redundant axis S3 interpolation control.
int lMod31(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdMotionFinished:
            return 1;
        case kCmdSuspend:
            // The S3 move is given time to settle before it is held: task 2
            // waits, and the hold runs on the timer's message (lMod31_hold_after_wait).
            r.resume_blocked(0);
            // The message carries the slot number, so the hold reaches the right arm. Until it
            // comes the mode is unchanged and codes are still handled by this state's table.
            core_of(s).kernel.post_after(kSuspendWaitMs, kTaskDispatch, s.number, kResumeHoldState31);
            return 1;
        case kCmdHold:
            // A hold does not wait and does not change the resume setting.
            return state31_hold(s, code);
        default:
            break;
    }
    // A tip code leaves the S3 motion for (4, 1, 0), with parameters and joints set before the
    // code is passed.
    if (is_frame_move(code) || in_list(code, kTipMoves))
        return tip_row(s, code, [](Row& t) { t.params().joints(); });
    if (in_list(code, kListS)) return r.targets().pass();
    if (in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod31", s, code);
}

// State 33, move between teaching data by RMRC control.
int lMod33(CoreSlot& s, int code) {
    // Takes circle, arc and line, giving (4, 3, 1), (4, 5, 1) and (4, 4, 1). Code 220 is left out
    // and so refused, since a move between points is what this state already does.
    static const SegmentRows kRows{"lMod33", {16, 17, 18}, false, false};
    return segment_state(kRows, s, code);
}

}  // namespace zr70
