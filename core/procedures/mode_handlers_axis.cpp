// Mode handlers of the brake-stop, each-axis, servo-lock, each-axis playback
// and direct-teaching states (control modes 0, 2, 3 and 5). Each handler is
// its state's table: one row per code list, the row's steps in their order.
#include <initializer_list>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/kinematics.hpp"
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

// Teaching-data targets of the direct-teaching states and of state 15.
const CodeList kDirectTargets = {{24, 24},   {46, 47},   {51, 51},   {210, 210},
                                 {230, 230}, {232, 232}, {310, 312}, {503, 504}};
// Codes that the two direct-teaching states let through without the targets step. kDirectTargets
// is searched first, and the lists have no code in common: 232 is a target code, while its
// neighbours 231 and 233 are here. A code in neither list and without a case of its own is
// refused.
const CodeList kDirectPass = {{28, 29}, {36, 37}, {42, 43},   {63, 65},   {69, 71},   {73, 73},
                              {76, 76}, {78, 79}, {231, 231}, {233, 236}, {701, 706}, {711, 716}};

// Guards the rows that need teaching data, so that they end before the mode changes when the
// slot's count is 0.
bool no_points(CoreSlot& s) {
    return teach_store(s).teach_point_count(s.number) == 0;
}

// A point that cannot be copied counts as kind 0, so a failed read leads approach_33 to the
// each-axis approach. Callers test no_points first, which keeps an empty store from being taken
// for a kind-0 point.
int32_t current_point_kind(CoreSlot& s) {
    PointImage image;
    if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, image) != 0) return 0;
    return image.data.kind;
}

// The each-axis approach to the current teaching point (33 with a kind-0
// point, and 75), ending in the playback axis correction state 17.
int each_axis_approach(CoreSlot& s, int code) {
    // The move runs in (3, 0, 0) with (3, 4, 1) stored as the follow-up mode, which lMod17 copies
    // into the mode when the motion finishes. current_to_target comes before joint_targets, since
    // the reverse order would put the current position over the new joint goal.
    return Row(s, code)
        .mode(3, 0, 0)
        .follow(3, 4, 1)
        .cmd(code, 0, 0)
        .current_to_target()
        .params()
        .joint_targets(code)
        .post(code);
}

// Code 33 in the servo-lock states.
int approach_33(CoreSlot& s, int code) {
    // Without points the row ends with the error set and the mode untouched, so the arm stays in
    // the servo lock it was in.
    if (no_points(s)) {
        set_arm_error(s, kErrNoPlaybackData);
        return Row(s, code).done();
    }
    // Kind 0 goes by each-axis control. Any other kind needs the tip under rate control, which
    // from these states starts with the redundant-axis entry phase.
    if (current_point_kind(s) == 0) return each_axis_approach(s, code);
    // Worked through: the mode becomes (4, 0, 2) with follow-up (4, 6, 2). When that phase
    // finishes, lMod14 takes its case 2, moves to (4, 6, 2), sets (4, 7, 1) as the next follow-up
    // and posts kCmdRmrcMoveToPoint. The move itself is therefore not posted here.
    return Row(s, code)
        .mode(4, 0, 2)
        .follow(4, 6, 2)
        .cmd(kCmdRmrcMoveToPoint, kCmdRmrcMoveToPoint, 0)
        .current_to_target()
        .params();
}

// Code 75: an each-axis approach, unless the point can only be reached under
// resolved motion rate control.
int approach_75(CoreSlot& s, int code) {
    // The point count is tested before approach_needs_rmrc is asked, so that question is put only
    // when the slot has teaching points.
    if (no_points(s)) {
        set_arm_error(s, kErrNoPlaybackData);
        return Row(s, code).done();
    }
    // Only a result of 1 refuses the approach; every other result goes on to the each-axis move.
    // The refusal comes before any mode step, so the servo lock stays as it is.
    if (teach_store(s).approach_needs_rmrc(s.number, s.state.at_arc_end) == 1) {
        set_arm_error(s, kErrNoEachAxisApproach);
        return Row(s, code).done();
    }
    return each_axis_approach(s, code);
}

// A frame move's rotation must pass check_noa; otherwise -1060 and done.
bool noa_fails(CoreSlot& s) {
    // Reads the rotation part of the frame already stored in the slot's block, so the frame must
    // be in place before its code arrives. On true the callers return 1 without a further step,
    // because the error and the done count are already dealt with here.
    if (check_noa(&s.block.frame_move.word[kPoseRotationWord]) == 0) return false;
    set_arm_error(s, kErrNoaInvalid);
    bump_done(s);
    return true;
}

// The redundant-axis and tip rows shared by servo lock and the servo-lock
// states 15 and 23; `ref_first` is 1 where the tip-move row starts with ref.
int servo_lock_tip_rows(CoreSlot& s, int code, bool ref_first) {
    // Entered only for codes that is_tip_row accepts: the last row has no test of its own and
    // would start a tip move for any other code. A code added to one of the two functions needs a
    // matching change in the other.
    Row r(s, code);
    if (code == kCmdRedundancyParameterMode)
        return r.redundancy(2)
            .capture_reference()
            .mode(4, 0, 0)
            .follow(4, 8, 0)
            .no_return()
            .cmd(kCmdRedundancyParameterMode, kCmdRedundancyParameterMode, 0)
            .current_to_target()
            .params();
    // The command is stored with its code as the argument too. When the entry phase ends, lMod14's
    // default row reads that argument, enters the follow-up mode (4, 9, 0) and posts the code
    // again, now in its real mode.
    if (code == kCmdDirectPosition)
        return r.mode(4, 0, 0)
            .follow(4, 9, 0)
            .no_return()
            .cmd(kCmdDirectPosition, kCmdDirectPosition, 0)
            .capture_reference()
            .current_to_target()
            .params();
    // The rotation is checked before any step of the row, so a rejected frame leaves mode, return
    // mode and command as they were.
    if ((code == kCmdMatrixTip || code == kCmdMatrixAbsolute) && noa_fails(s)) return 1;
    // For the playback and each-axis servo locks the reference is captured while the old mode is
    // still set. lMod10 passes false and skips this step.
    if (ref_first) r.capture_reference();
    // For a tip code c this stores mode (4, 0, 0), follow-up (4, 1, 0) and command c with argument
    // c. After the entry phase, lMod14 turns them into mode (4, 1, 0) and command c with argument
    // 0, then posts c.
    return r.mode(4, 0, 0).follow(4, 1, 0).no_return().cmd(code, code, 0).current_to_target().params();
}

// Handlers ask this before they search their own lists, so a code that were in both would take the
// tip row.
bool is_tip_row(int code) {
    return code == kCmdRedundancyParameterMode || code == kCmdDirectPosition || code == kCmdMatrixTip ||
           code == kCmdMatrixAbsolute || in_list(code, kTipMoves);
}

// Follow-up sub-mode of the Cartesian segment codes of the each-axis playback states.
int cartesian_follow_sub_mode(int code, int line_220) {
    // The result becomes the second number of the follow-up mode, so a circle is followed by (4,
    // 3, 1). Code 220 is the one case that depends on the caller: 12 from the segment states, 4
    // from lMod16. The callers pass only codes with a case here, so the final 0 does not arise.
    switch (code) {
        case kCmdSegmentCircle:
            return 3;
        case kCmdSegmentArc:
            return 5;
        case kCmdSegmentLine:
            return 4;
        case kCmdSegmentApproachBack:
        case kCmdSegmentApproachForward:
            return 10;
        case kCmdSegmentRmrcToPoint:
            return line_220;
        default:
            return 0;
    }
}

// Rows of the playback segment states 29 and 34 (each-axis interpolation and
// move between teaching data), which differ only in their trace names.
int segment_state(const char* name, CoreSlot& s, int code, bool accepts_221) {
    // The third mode number is 1 in each row that changes the mode, which marks a running
    // playback. When such a row later leads to the servo lock, lMod15 sees the flag and chooses
    // the table that can resume.
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().outputs().pass();
        case kCmdMotionFinished:
            // The end of a segment changes nothing by itself; the next segment code, or the end of
            // playback, decides the mode.
            return 1;
        case kCmdSegmentNoMotion:
        case kCmdSegmentEachAxis:
            // No motion gives (3, 1, 1) and an each-axis segment (3, 5, 1). Both stay in control
            // mode 3, so no entry phase is needed, and old follow-up and return modes are cleared
            // lest a later finish or resume pick them up.
            return r.mode(3, code == kCmdSegmentNoMotion ? 1 : 5, 1).no_follow().no_return().cmd(code, 0, 0);
        case kCmdSegmentEachAxisToPoint:
            // The flag is true for state 29 and false for state 34. In state 34 the break leads
            // code 221 to the refusal below the switch.
            if (!accepts_221) break;
            return r.mode(3, 7, 1).no_follow().no_return().cmd(code, 0, 0);
        case kCmdSegmentCircle:
        case kCmdSegmentArc:
        case kCmdSegmentLine:
        case kCmdSegmentApproachBack:
        case kCmdSegmentApproachForward:
        case kCmdSegmentRmrcToPoint:
            // The change from axis to tip control passes through (4, 0, 1). An arc, for example,
            // stores follow-up (4, 5, 1), which lMod14's case 1 copies into the mode when the
            // entry phase finishes.
            return r.mode(4, 0, 1)
                .follow(4, cartesian_follow_sub_mode(code, 12), 1)
                .no_return()
                .cmd(code, 0, 0)
                .current_to_target();
        case kCmdPlaybackEnded:
            // The current mode is saved as the return mode before (3, 3, 1) replaces it. In the
            // other order the servo lock would be its own return mode.
            return r.return_to_current()
                .mode(3, 3, 1)
                .no_follow()
                .cmd_old(kCmdPlaybackEnded, 0)
                .outputs()
                .post(kCmdPlaybackEnded);
        case kCmdSuspend:
            // Suspend opens the way for a later resume and then shares the hold row. Hold by
            // itself leaves the resume setting as it was.
            r.resume_blocked(0);
            [[fallthrough]];
        case kCmdHold:
            // The stored command keeps the code that came, 25 or 225, while 25 is posted in both
            // cases, so what follows the post need not tell them apart.
            return r.return_to_current().mode(3, 3, 1).no_follow().cmd_old(code, 0).outputs().post(
                kCmdSuspend);
        default:
            break;
    }
    return refuse_with_trace(name, s, code);
}

}  // namespace

// State 3, brake stop.
int lMod03(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
        case kCmdSuspend:
            // With the brakes on there is no motion to go back to, so these codes also close the
            // way to a resume. Hold, in the next row, leaves that setting alone.
            return r.resume_blocked(1).pass();
        case kCmdHold:
            return r.pass();
        case kCmdEachAxis:
            // The target is first set to where the arm is now, and joint_targets then puts in the
            // goal of the move. The post comes last, when mode and targets are complete.
            return r.mode(2, 1, 0)
                .current_to_target()
                .params()
                .joint_targets(kCmdEachAxis)
                .post(kCmdEachAxis);
        case kCmdEachAxisVelocity:
            return r.mode(2, 2, 0).current_to_target().params().post(kCmdEachAxisVelocity);
        case kCmdDirectOn:
            // Ends in done rather than a post: the row itself completes the command, with the
            // target at the current position so that no old goal is left standing.
            return r.mode(3, 2, 0).cmd(kCmdDirectOn, 0, 0).current_to_target().params().done();
        case kCmdRedundancyMode:
            return r.targets().in_motion().pass();
        default:
            break;
    }
    if (code == kCmdMounting || in_list(code, kListT)) return r.targets().pass();
    if (code == kCmdCoreLoadsFile || code == kCmdCoreSavesFile || in_list(code, kListB)) return r.pass();
    return refuse_with_trace("lMod03", s, code);
}

// State 8, each-axis angle control: an each-axis move runs.
int lMod08(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdMotionFinished:
            // A finished move goes to the each-axis servo lock with flag 0. No return mode is
            // saved, and 25 is posted although no suspend was received; the stored command stays
            // that of the finished move.
            return r.mode(3, 3, 0).post(kCmdSuspend);
        case kCmdSuspend:
            r.resume_blocked(0);
            [[fallthrough]];
        case kCmdHold:
            // Worked through for a move with code c in mode (2, 1, 0): the return mode becomes (2,
            // 1, 0), the mode (3, 3, 0), and the command 25 with c as its previous code.
            // servo_lock_each_axis reads those two values back on a resume.
            return r.return_to_current().mode(3, 3, 0).cmd_old(code, 0).post(kCmdSuspend);
        default:
            return refuse_with_trace("lMod08", s, code);
    }
}

// State 9, each-axis angle velocity (jog).
int lMod09(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
            return r.stop().post(kCmdEndMachine);
        case kCmdStop:
        case kCmdMotionFinished:
            // A jog that finishes is treated as a stop, so both post kCmdStop. End of machine has
            // its own row above because it must post its own code.
            return r.stop().post(kCmdStop);
        case kCmdEachAxisVelocity:
            // A further jog code while jogging refreshes the parameters only; the mode is already
            // right and stays.
            return r.params().post(kCmdEachAxisVelocity);
        case kCmdSuspend:
            // A jog is not resumed: the row blocks it and saves no return mode, unlike the suspend
            // of lMod08.
            return r.resume_blocked(1).mode(3, 3, 0).cmd_old(kCmdSuspend, 0).post(kCmdSuspend);
        case kCmdHold:
            return r.mode(3, 3, 0).cmd_old(kCmdHold, 0).post(kCmdSuspend);
        case kCmdRedundancyMode:
            return r.targets().in_motion().pass();
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            // Leaves the jog for a move to a stored posture. joint_targets is given the code,
            // which tells it which posture to use.
            return r.mode(2, 1, 0).params().joint_targets(code).pass();
        default:
            break;
    }
    if (in_list(code, kListS)) return r.targets().pass();
    if (code == kCmdRedundancyReset || in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod09", s, code);
}

// State 10, servo lock.
int lMod10(CoreSlot& s, int code) {
    // Codes that servo lock lets through unchanged. They are searched last, after the cases, the
    // tip rows and kListT, so an entry here has no effect if one of those already takes the code.
    static const CodeList kPass = {{20, 20},   {28, 29},   {35, 37},   {42, 43},   {52, 52},
                                   {63, 67},   {69, 71},   {73, 73},   {76, 76},   {78, 79},
                                   {212, 212}, {231, 231}, {233, 236}, {701, 706}, {711, 716}};
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdEachAxisVelocity:
            return r.mode(2, 2, 0).params().post(kCmdEachAxisVelocity);
        case kCmdSimpleWeightCompensation:
            // Simple compensation ends here with done, while full compensation in the next row
            // posts its code. Both store the old code as the previous one.
            return r.mode(5, 2, 0).params().cmd_old(kCmdSimpleWeightCompensation, 0).done();
        case kCmdWeightCompensation:
            return r.mode(5, 3, 0).params().cmd_old(kCmdWeightCompensation, 0).post(kCmdWeightCompensation);
        case kCmdSuspend:
            // Servo lock has no motion under way, so a suspend here must not leave an older return
            // mode open to a resume.
            r.resume_blocked(1);
            [[fallthrough]];
        case kCmdHold:
            // No return mode is saved and nothing is posted; the row ends once the command is
            // stored.
            return r.mode(3, 3, 0).cmd_old(code, 0);
        case kCmdMoveToPoint:
            return approach_33(s, code);
        case kCmdRedundancyMode:
            return r.targets().in_motion().pass();
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
        case kCmdAxisMoveToPoint:
            return approach_75(s, code);
        case kCmdEachAxisMode:
            return r.mode(3, 6, 0).current_to_target().params().post(kCmdEachAxisMode);
        case kCmdS3RotationMode:
            // The redundancy setting and the reference come before the mode change, so that they
            // are in place when the posted code is acted on in (4, 11, 0).
            return r.redundancy(4).capture_reference().mode(4, 11, 0).current_to_target().post(
                kCmdS3RotationMode);
        default:
            break;
    }
    if (is_tip_row(code)) return servo_lock_tip_rows(s, code, false);
    if (code == kCmdMounting || in_list(code, kListT)) return r.targets().pass();
    if (in_list(code, kPass)) return r.pass();
    return refuse_with_trace("lMod10", s, code);
}

// State 11, simplified self-weight compensation.
int lMod11(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().outputs().pass();
        case kCmdSuspend:
            r.resume_blocked(1);
            [[fallthrough]];
        case kCmdHold:
            // The target is set to the current position because the arm may have been moved while
            // compensation was on. Otherwise the servo lock would take over with a target from
            // before that.
            return r.mode(3, 3, 0).cmd_old(code, 0).current_to_target();
        case kCmdDirectOff:
            return r.outputs().mode(3, 2, 0).cmd(kCmdDirectOff, 0, 0).current_to_target().params().done();
        default:
            break;
    }
    if (in_list(code, kDirectTargets)) return r.targets().pass();
    if (in_list(code, kDirectPass)) return r.pass();
    return refuse_with_trace("lMod11", s, code);
}

// State 12, self-weight compensation (direct teaching); suspend is refused.
int lMod12(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.outputs().stop().pass();
        case kCmdWeightCompensation:
            // Repeats the mode lMod10 entered, so that parameters and target are renewed without
            // leaving compensation.
            return r.mode(5, 3, 0)
                .params()
                .cmd_old(kCmdWeightCompensation, 0)
                .current_to_target()
                .post(kCmdWeightCompensation);
        case kCmdDirectOff:
            // Unlike state 11, this row clears the follow-up and return modes and posts
            // kCmdDirectOff instead of ending with done.
            return r.outputs()
                .mode(3, 2, 0)
                .no_follow()
                .no_return()
                .cmd(kCmdDirectOff, 0, 0)
                .current_to_target()
                .params()
                .post(kCmdDirectOff);
        default:
            break;
    }
    if (in_list(code, kDirectTargets)) return r.targets().pass();
    if (in_list(code, kDirectPass)) return r.pass();
    return refuse_with_trace("lMod12", s, code);
}

namespace {

// State 15, each-axis control servo lock with the mode flag set: a suspended
// or ended playback that a resume can return into.
int servo_lock_playback(CoreSlot& s, int code) {
    // The four lists have no code in common and differ in two things, whether targets runs and
    // whether the mode flag is cleared. Code 210 does both, 43 only clears the flag, 230 only runs
    // targets, and 42 does neither.
    static const CodeList kTargetsFlag0 = {{68, 68}, {210, 211}, {313, 313}};
    static const CodeList kFlag0Pass = {{20, 20}, {28, 29}, {35, 37},   {43, 43},   {63, 67},  {69, 71},
                                        {73, 73}, {78, 79}, {212, 212}, {701, 706}, {711, 716}};
    static const CodeList kTargets = {{24, 24},   {46, 47},   {51, 51},   {57, 59},
                                      {230, 230}, {232, 232}, {310, 312}, {503, 504}};
    static const CodeList kPass = {{42, 42},   {48, 49},   {55, 56},   {76, 76},   {216, 216},
                                   {231, 231}, {233, 236}, {601, 601}, {611, 611}, {621, 621}};
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdMotionFinished:
            return 1;
        case kCmdEachAxis:
            // A new each-axis move gives up the suspended playback, so both stored modes are
            // cleared; a later resume must not find the old ones.
            return r.mode(2, 1, 0)
                .no_follow()
                .no_return()
                .current_to_target()
                .params()
                .joint_targets(kCmdEachAxis)
                .post(kCmdEachAxis);
        case kCmdEachAxisVelocity:
            return r.mode(2, 2, 0).params().post(kCmdEachAxisVelocity);
        case kCmdPlayList:
        case kCmdPlayBackward:
            if (no_points(s)) return 1;
            // The mode is taken from the return mode before that is cleared; the other way round
            // it would be lost. The target then starts from the current position.
            return r.mode_from_return().no_return().cmd(code, 0, 0).current_to_target().pass();
        case kCmdStepForward:
        case kCmdStepBack:
            if (no_points(s)) return 1;
            // A step also drops the follow-up mode, which the play row above keeps.
            return r.mode_from_return().no_return().no_follow().cmd(code, 0, 0).current_to_target().pass();
        case kCmdSuspend:
        case kCmdHold:
            // The arm is already held. Leaving the return mode alone matters here: saving the
            // current mode again would replace the playback mode with the servo lock's.
            return r.done();
        case kCmdResume:
            // Blocked before the point test, so even a resume that finds no points uses up the
            // permission.
            r.resume_blocked(1);
            if (no_points(s)) return 1;
            // The follow-up mode is deliberately left in place: a playback held in an entry phase
            // or approach still needs it when that phase finishes. The argument is kept for the
            // same reason, since lMod14 can read it.
            return r.mode_from_return().no_return().cmd_keep_argument(kCmdResume, 0).post(kCmdResume);
        case kCmdDirectOn:
            return r.mode(3, 2, 0)
                .no_follow()
                .no_return()
                .cmd_old(kCmdDirectOn, kCmdDirectOn)
                .current_to_target()
                .params()
                .done();
        case kCmdMoveToPoint:
            return approach_33(s, code);
        case kCmdRedundancyMode:
            return r.targets().pass();
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
        case kCmdAxisMoveToPoint:
            return approach_75(s, code);
        case kCmdEachAxisMode:
            return r.mode(3, 6, 0).no_follow().no_return().current_to_target().params().post(
                kCmdEachAxisMode);
        case kCmdFrames:
            // Sets the flag to 0 and clears both stored modes, so the playback is given up and the
            // next code is handled by servo_lock_each_axis.
            return r.mode(3, 3, 0).no_follow().no_return();
        case kCmdRedundancyMove:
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
    if (is_tip_row(code)) return servo_lock_tip_rows(s, code, true);
    // Clearing the flag makes lMod15 choose servo_lock_each_axis from the next code on, so the
    // suspended playback table no longer applies.
    if (in_list(code, kTargetsFlag0)) return r.targets().mode_flag_off().pass();
    if (in_list(code, kFlag0Pass)) return r.mode_flag_off().pass();
    if (in_list(code, kTargets)) return r.targets().pass();
    if (in_list(code, kPass)) return r.pass();
    return refuse_with_trace("lMod15-1", s, code);
}

// State 23, the same servo lock with flag 0: after an each-axis move or jog.
int servo_lock_each_axis(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().pass();
        case kCmdMotionFinished:
            return 1;
        case kCmdEachAxis:
            return r.mode(2, 1, 0)
                .no_follow()
                .no_return()
                .params()
                .joint_targets(kCmdEachAxis)
                .post(kCmdEachAxis);
        case kCmdEachAxisVelocity:
            return r.mode(2, 2, 0).current_to_target().params().post(kCmdEachAxisVelocity);
        case kCmdSuspend:
        case kCmdHold:
            // As in the playback table, a second suspend must not overwrite the return mode of the
            // interrupted move.
            return r.done();
        case kCmdResume: {
            // Holding code stored the interrupted command as the previous one. It is read before
            // the chain below rewrites the command, then becomes the current code again, while
            // kCmdResume is what gets posted.
            const int previous = s.state.command[2];
            return r.resume_blocked(1)
                .mode_from_return()
                .no_return()
                .cmd_keep_argument(previous, 0)
                .post(kCmdResume);
        }
        case kCmdDirectOn:
            return r.mode(3, 2, 0)
                .no_follow()
                .no_return()
                .cmd(kCmdDirectOn, kCmdDirectOn, 0)
                .current_to_target()
                .params()
                .done();
        case kCmdMoveToPoint:
            return approach_33(s, code);
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
        case kCmdAxisMoveToPoint:
            return approach_75(s, code);
        case kCmdEachAxisMode:
            return r.mode(3, 6, 0).no_follow().no_return().current_to_target().params().post(
                kCmdEachAxisMode);
        case kCmdRedundancyMove:
            return r.redundancy4_with_reference()
                .mode(4, 11, 0)
                .current_to_target()
                .params()
                .joint_targets(kCmdRedundancyMove)
                .post(kCmdRedundancyMove);
        case kCmdS3RotationMode:
            return r.redundancy4_with_reference().mode(4, 11, 0).current_to_target().post(kCmdS3RotationMode);
        case kCmdTimedJointMove:
            return r.mode(2, 1, 0)
                .current_to_target()
                .params()
                .joint_targets(kCmdTimedJointMove)
                .post(kCmdTimedJointMove);
        default:
            break;
    }
    if (is_tip_row(code)) return servo_lock_tip_rows(s, code, true);
    // These target codes leave the flag as it is; in this table it is already 0.
    if (code == kCmdRedundancyMode || in_list(code, kListT)) return r.targets().pass();
    if (in_list(code, kListB)) return r.pass();
    return refuse_with_trace("lMod15-2", s, code);
}

}  // namespace

// The third mode number is the only difference between the two states. Rows that write it, such as
// those using mode_flag_off, therefore also choose the table for the next code.
int lMod15(CoreSlot& s, int code) {
    return s.state.mode[2] != 0 ? servo_lock_playback(s, code) : servo_lock_each_axis(s, code);
}

// State 16, each-axis playback between segments.
int lMod16(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().outputs().pass();
        case kCmdMotionFinished:
            return 1;
        case kCmdSegmentCircle:
        case kCmdSegmentArc:
        case kCmdSegmentLine:
        case kCmdSegmentRmrcToPoint:
        case kCmdSegmentApproachBack:
        case kCmdSegmentApproachForward:
            // Captures the reference while still in each-axis control, before the entry phase is
            // set. The corresponding row of segment_state has no such step.
            return r.capture_reference()
                .mode(4, 0, 1)
                .follow(4, cartesian_follow_sub_mode(code, 4), 1)
                .no_return()
                .cmd(code, 0, 0)
                .current_to_target();
        case kCmdSegmentEachAxis:
            return r.mode(3, 5, 1).no_follow().no_return().cmd(kCmdSegmentEachAxis, 0, 0);
        case kCmdPlaybackEnded:
            return r.return_to_current()
                .mode(3, 3, 1)
                .no_follow()
                .cmd_old(kCmdPlaybackEnded, 0)
                .outputs()
                .post(kCmdPlaybackEnded);
        case kCmdSuspend:
            r.resume_blocked(0);
            [[fallthrough]];
        case kCmdHold:
            return r.return_to_current().mode(3, 3, 1).no_follow().cmd_old(code, 0).outputs().post(
                kCmdSuspend);
        default:
            return refuse_with_trace("lMod16", s, code);
    }
}

// State 17, playback axis correction: the each-axis approach before playback.
int lMod17(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().outputs().pass();
        case kCmdMotionFinished:
            // Takes over the follow-up mode stored by whoever began the approach: after
            // each_axis_approach, (3, 4, 1). It is copied first and cleared second.
            return r.mode_from_follow().no_follow().no_return().cmd(kCmdMotionFinished, 0, 0).done();
        case kCmdSuspend:
            r.resume_blocked(0);
            [[fallthrough]];
        case kCmdHold:
            // Keeps the flag of the approach: begun in (3, 0, 0) it holds in (3, 3, 0), begun in
            // (3, 0, 1) in (3, 3, 1). The follow-up mode is not cleared, because a resumed
            // approach needs it when it finishes.
            return r.return_to_current()
                .mode(3, 3, s.state.mode[2])
                .cmd_old(code, 0)
                .current_to_target()
                .outputs()
                .pass();
        case kCmdTipCorrection: {
            // Entry phase with flag 3: lMod14's case 3 later moves to (4, 6, 3) and posts
            // kCmdTipCorrection, so nothing is posted here.
            r.capture_reference().mode(4, 0, 3).follow(4, 6, 3).no_return().cmd(kCmdTipCorrection, 0, 0);
            ArmPose& t = s.block.target_pose;
            // Recomputes the target's rotation and position from its joints. The target keeps the
            // approach's goal, which current_to_target would have replaced with the present
            // position.
            forward_kinematics(s.geometry, t.joints, t.rotation, t.position);
            return 1;
        }
        default:
            return refuse_with_trace("lMod17", s, code);
    }
}

namespace {
// State 22's row of code 225, which its suspend (25) also takes after its wait.
int state22_hold(CoreSlot& s, int code) {
    // Builds its own row, so it can run from the handler or from the timer message. The code given
    // is stored as the command, and 25 is posted either way.
    Row r(s, code);
    return r.return_to_current().mode(3, 3, 1).no_follow().cmd_old(code, 0).outputs().post(kCmdSuspend);
}
}  // namespace

// Passes kCmdSuspend so that the stored command shows a suspend, not a hold. The return mode is
// the one in force when this runs, after the wait.
int lMod22_hold_after_wait(CoreSlot& s) {
    return state22_hold(s, kCmdSuspend);
}

// State 22, waiting for playback start (each-axis side).
int lMod22(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
            return r.stop().post(kCmdEndMachine);
        case kCmdStop:
            return r.stop().post(kCmdStop);
        case kCmdPlayList:
        case kCmdStepForward:
        case kCmdStepBack:
        case kCmdPlayBackward:
            if (no_points(s)) return 1;
            // Playback codes are recorded and passed without a mode change; the segment codes
            // below choose the mode.
            return r.cmd(code, 0, 0).current_to_target().pass();
        case kCmdSegmentNoMotion:
            return r.mode(3, 1, 1).no_follow().no_return().cmd_old(kCmdSegmentNoMotion, kCmdSegmentNoMotion);
        case kCmdSegmentEachAxis:
            return r.mode(3, 5, 1).no_follow().no_return().cmd_old(kCmdSegmentEachAxis, kCmdSegmentEachAxis);
        case kCmdSegmentCircle:
        case kCmdSegmentArc:
        case kCmdSegmentLine:
            // Code 220 has its own row below, so the 4 given for it is not used here. The segment
            // code is also stored as the argument.
            return r.mode(4, 0, 1)
                .follow(4, cartesian_follow_sub_mode(code, 4), 1)
                .no_return()
                .cmd_old(code, code);
        case kCmdSegmentRmrcToPoint:
            // Goes straight to (4, 12, 1) with no follow-up, whereas the circle, arc and line rows
            // go through the entry phase first.
            return r.mode(4, 12, 1).no_follow().no_return().cmd_old(kCmdSegmentRmrcToPoint, 0);
        case kCmdSegmentEachAxisToPoint:
            return r.mode(3, 7, 1).no_follow().no_return().cmd(kCmdSegmentEachAxisToPoint, 0, 0);
        case kCmdSuspend:
            // Task 2 waits before the hold, as the state asks: the hold runs
            // on the timer's message (lMod22_hold_after_wait).
            r.resume_blocked(0);
            core_of(s).kernel.post_after(kSuspendWaitMs, kTaskDispatch, s.number, kResumeHoldState22);
            return 1;
        case kCmdHold:
            // A hold acts at once; only a suspend goes through the timer.
            return state22_hold(s, code);
        case kCmdRedundancyMode:
            return r.targets().pass();
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
        case kCmdCurrentPoint:
        case kCmdSelectedPoint:
            return r.pass();
        default:
            return refuse_with_trace("lMod22", s, code);
    }
}

// State 29, playback each-axis interpolation.
int lMod29(CoreSlot& s, int code) {
    return segment_state("lMod29", s, code, true);
}

// State 32, each-axis real-time control.
int lMod32(CoreSlot& s, int code) {
    Row r(s, code);
    switch (code) {
        case kCmdEndMachine:
        case kCmdStop:
            return r.stop().outputs().pass();
        case kCmdSuspend:
            // Real-time control is not resumed. The hold row still saves the current mode, but the
            // block is already set.
            r.resume_blocked(1);
            [[fallthrough]];
        case kCmdHold:
            return r.return_to_current().mode(3, 3, 0).cmd_old(code, 0).post(kCmdSuspend);
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
        case kCmdEachAxisMode:
            // The arm is already in this mode, so the request counts as handled.
            return 1;
        default:
            break;
    }
    // kListS is searched before kListA, so a code in both would get the targets step.
    if (in_list(code, kListS)) return r.targets().pass();
    if (in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod32", s, code);
}

// State 34, move between teaching data by each-axis control.
int lMod34(CoreSlot& s, int code) {
    return segment_state("lMod34", s, code, false);
}

}  // namespace zr70
