// Mode handlers of the brake-stop, each-axis, servo-lock, each-axis playback
// and direct-teaching states (control modes 0, 2, 3 and 5). Each handler is
// its state's table: one row per code list, the row's steps in their order.
#include <chrono>
#include <initializer_list>
#include <thread>

#include "core/model/error_codes.hpp"
#include "core/model/kinematics.hpp"
#include "core/motion/motion_targets.hpp"
#include "core/motion/redundancy.hpp"
#include "core/runtime/arm_services.hpp"
#include "core/runtime/core_state.hpp"
#include "core/runtime/core_tasks.hpp"
#include "core/runtime/mode_admission.hpp"
#include "core/runtime/mode_handler_rows.hpp"
#include "core/runtime/mode_handlers.hpp"
#include "core/runtime/teach_glue.hpp"

namespace zr70 {

namespace {
using namespace mode_rows;

// Teaching-data targets of the direct-teaching states and of state 15.
const CodeList kDirectTargets = {{24, 24},   {46, 47},   {51, 51},   {210, 210},
                                 {230, 230}, {232, 232}, {310, 312}, {503, 504}};
// Each pair is a first and last code, both included: {28, 29} takes two codes and {73, 73} one.
// Unlike the codes of kDirectTargets, these go on without the targets step.
const CodeList kDirectPass = {{28, 29}, {36, 37}, {42, 43},   {63, 65},   {69, 71},   {73, 73},
                              {76, 76}, {78, 79}, {231, 231}, {233, 236}, {701, 706}, {711, 716}};

bool no_points(int slot) {
    return teach_store().teach_point_count(slot) == 0;
}

// A failed copy also gives 0, the same answer as a real kind-0 point, and approach_33 would then
// choose the each-axis approach. It asks no_points first, so an empty store does not get this far.
int32_t current_point_kind(int slot) {
    PointImage image;
    if (teach_store().copy_point_data(slot, PointRef::kCurrent, 0, image) != 0) return 0;
    return image.data.kind;
}

// The each-axis approach to the current teaching point (33 with a kind-0
// point, and 75), ending in the playback axis correction state 17.
int each_axis_approach(int slot, int code) {
    // The approach runs in mode (3, 0, 0) with (3, 4, 1) kept as the follow-up. When code 4
    // reports the end of the move, lMod17 makes that follow-up the mode. The target pose is
    // refreshed before joint_targets because axes that are not commanded keep their value from it.
    return Row(slot, code)
        .mode(3, 0, 0)
        .follow(3, 4, 1)
        .cmd(code, 0, 0)
        .current_to_target()
        .params()
        .joint_targets(code)
        .post(code);
}

// Code 33 in the servo-lock states.
int approach_33(int slot, int code) {
    // Without a teaching point the request still ends as done, with the error set and the mode
    // untouched. Returning a refusal here would be a different answer to the client.
    if (no_points(slot)) {
        set_arm_error(slot, kErrNoPlaybackData);
        return Row(slot, code).done();
    }
    if (current_point_kind(slot) == 0) return each_axis_approach(slot, code);
    // Points of another kind are approached in Cartesian mode, under command 44 in place of 33.
    // Nothing is posted from this row: the mode (4, 0, 2) is an entry phase, and the follow-up (4,
    // 6, 2) takes over after it.
    return Row(slot, code).mode(4, 0, 2).follow(4, 6, 2).cmd(44, 44, 0).current_to_target().params();
}

// Code 75: an each-axis approach, unless the point can only be reached under
// resolved motion rate control.
int approach_75(int slot, int code) {
    if (no_points(slot)) {
        set_arm_error(slot, kErrNoPlaybackData);
        return Row(slot, code).done();
    }
    // The store decides from the point and from whether the arm stands at an arc end. On 1 the
    // request is completed with an error and no motion starts, where approach_33 would switch to
    // the Cartesian approach.
    if (teach_store().approach_needs_rmrc(slot, slot_of(slot).state.at_arc_end) == 1) {
        set_arm_error(slot, kErrNoEachAxisApproach);
        return Row(slot, code).done();
    }
    return each_axis_approach(slot, code);
}

// A frame move's rotation must pass check_noa; otherwise -1060 and done.
bool noa_fails(int slot) {
    // A result of 0 from check_noa means the rotation is acceptable. On failure this function
    // answers the request itself, with the error and one done count, so the caller must not count
    // it again. A frame move whose words are all zero ends this way with -1060.
    if (check_noa(&slot_of(slot).block.frame_move.word[kPoseRotationWord]) == 0) return false;
    set_arm_error(slot, kErrNoaInvalid);
    bump_done(slot);
    return true;
}

// The redundant-axis and tip rows shared by servo lock and the servo-lock
// states 15 and 23; `ref_first` is 1 where the tip-move row starts with ref.
int servo_lock_tip_rows(int slot, int code, bool ref_first) {
    // Call this only with codes that is_tip_row accepts: whatever is not 137 or 138 falls through
    // to the tip-move row at the end. All rows enter through mode (4, 0, 0) and differ in the
    // follow-up: (4, 8, 0) for 137, (4, 9, 0) for 138 and (4, 1, 0) for the tip moves.
    Row r(slot, code);
    if (code == 137)
        return r.redundancy(2)
            .capture_reference()
            .mode(4, 0, 0)
            .follow(4, 8, 0)
            .no_return()
            .cmd(137, 137, 0)
            .current_to_target()
            .params();
    if (code == 138)
        return r.mode(4, 0, 0)
            .follow(4, 9, 0)
            .no_return()
            .cmd(138, 138, 0)
            .capture_reference()
            .current_to_target()
            .params();
    // The rotation is checked before any step of the row runs, so a rejected frame move leaves
    // mode, reference and target as they were. The result is 1 because noa_fails has already
    // completed the request.
    if ((code == 142 || code == 143) && noa_fails(slot)) return 1;
    if (ref_first) r.capture_reference();
    return r.mode(4, 0, 0).follow(4, 1, 0).no_return().cmd(code, code, 0).current_to_target().params();
}

// This is the gate to servo_lock_tip_rows, so the two must change together. A code added here
// without a row of its own there is treated as a plain tip move.
bool is_tip_row(int code) {
    return code == 137 || code == 138 || code == 142 || code == 143 || in_list(code, kTipMoves);
}

// Follow-up sub-mode of the Cartesian segment codes of the each-axis playback states.
int cartesian_follow_sub_mode(int code, int line_220) {
    // The result is the second number of the follow-up triple: 16 gives (4, 3, 1), the circle and
    // arc state, and 18 gives (4, 4, 1), the line state. For 220 the caller chooses, 12 from the
    // segment states and 4 from lMod16. The default is not reached by the present callers, which
    // pass just the codes listed.
    switch (code) {
        case 16:
            return 3;
        case 17:
            return 5;
        case 18:
            return 4;
        case 89:
        case 90:
            return 10;
        case 220:
            return line_220;
        default:
            return 0;
    }
}

// Rows of the playback segment states 29 and 34 (each-axis interpolation and
// move between teaching data), which differ only in their trace names.
int segment_state(const char* name, int slot, int code, bool accepts_221) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().outputs().pass();
        case 4:
            // The end report is accepted without a step: the mode stays until the code of the next
            // segment or a stop arrives.
            return 1;
        case 15:
        case 21:
            // Code 15 leads to (3, 1, 1) and code 21 to (3, 5, 1). The flag stays 1 because
            // playback goes on.
            return r.mode(3, code == 15 ? 1 : 5, 1).no_follow().no_return().cmd(code, 0, 0);
        case 221:
            // Where 221 is not accepted, the break leads to the refusal at the end, as for an
            // unknown code.
            if (!accepts_221) break;
            return r.mode(3, 7, 1).no_follow().no_return().cmd(code, 0, 0);
        case 16:
        case 17:
        case 18:
        case 89:
        case 90:
        case 220:
            return r.mode(4, 0, 1)
                .follow(4, cartesian_follow_sub_mode(code, 12), 1)
                .no_return()
                .cmd(code, 0, 0)
                .current_to_target();
        case 19:
            // return_to_current comes before the mode change, while the mode is still that of the
            // interrupted segment. Code 26 in servo lock later goes back to it through
            // mode_from_return. The flag 1 in (3, 3, 1) is what sends that later code to the
            // playback side of lMod15.
            return r.return_to_current().mode(3, 3, 1).no_follow().cmd_old(19, 0).outputs().post(19);
        case 25:
            // Both suspend codes share the row below, but only 25 clears resume_blocked, which
            // stops the supervision ticks of cycle_tick. The command record keeps the code
            // received, while the motion task gets 25 in either case.
            r.resume_blocked(0);
            [[fallthrough]];
        case 225:
            return r.return_to_current().mode(3, 3, 1).no_follow().cmd_old(code, 0).outputs().post(25);
        default:
            break;
    }
    return refuse_with_trace(name, slot, code);
}

}  // namespace

// State 3, brake stop.
int lMod03(int slot, int code) {
    // The switch comes first, so a code with a row of its own is never taken by the lists after
    // it. This order holds in the other handlers too: a code that is both in a list and in the
    // switch follows the switch.
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
        case 25:
            return r.resume_blocked(1).pass();
        case 225:
            return r.pass();
        case 9:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(9).post(9);
        case 10:
            return r.mode(2, 2, 0).current_to_target().params().post(10);
        case 27:
            // The request is finished on the spot with done, and nothing is posted to the motion
            // task.
            return r.mode(3, 2, 0).cmd(27, 0, 0).current_to_target().params().done();
        case 53:
            return r.targets().in_motion().pass();
        default:
            break;
    }
    if (code == 92 || in_list(code, kListT)) return r.targets().pass();
    if (code == 993 || code == 994 || in_list(code, kListB)) return r.pass();
    return refuse_with_trace("lMod03", slot, code);
}

// State 8, each-axis angle control: an each-axis move runs.
int lMod08(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 4:
            // Code 4 reports that the move has ended. The state falls back to servo lock (3, 3,
            // 0), and the motion task gets 25, the same code as for a suspend. No return mode is
            // recorded, because a finished move has nothing to resume.
            return r.mode(3, 3, 0).post(25);
        case 25:
            r.resume_blocked(0);
            [[fallthrough]];
        case 225:
            // The interrupted move is recorded as the return mode before (3, 3, 0) replaces it.
            // The flag is 0, so the next code goes to servo_lock_each_axis, whose row for 26
            // resumes the move.
            return r.return_to_current().mode(3, 3, 0).cmd_old(code, 0).post(25);
        default:
            return refuse_with_trace("lMod08", slot, code);
    }
}

// State 9, each-axis angle velocity (jog).
int lMod09(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
            return r.stop().post(2);
        case 3:
        case 4:
            // Here 4 is treated like 3 and reaches the motion task as 3, whereas 2 keeps its own
            // code.
            return r.stop().post(3);
        case 10:
            // A repeated 10 changes the running jog: the parameters are taken again and the mode
            // stays.
            return r.params().post(10);
        case 25:
            // A suspended jog records no return mode, unlike the move in lMod08, and sets
            // resume_blocked to 1 where that one sets 0.
            return r.resume_blocked(1).mode(3, 3, 0).cmd_old(25, 0).post(25);
        case 225:
            return r.mode(3, 3, 0).cmd_old(225, 0).post(25);
        case 53:
            return r.targets().in_motion().pass();
        case 60:
        case 61:
        case 62:
            return r.mode(2, 1, 0).params().joint_targets(code).pass();
        default:
            break;
    }
    if (in_list(code, kListS)) return r.targets().pass();
    if (code == 54 || in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod09", slot, code);
}

// State 10, servo lock.
int lMod10(int slot, int code) {
    static const CodeList kPass = {{20, 20},   {28, 29},   {35, 37},   {42, 43},   {52, 52},
                                   {63, 67},   {69, 71},   {73, 73},   {76, 76},   {78, 79},
                                   {212, 212}, {231, 231}, {233, 236}, {701, 706}, {711, 716}};
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 10:
            return r.mode(2, 2, 0).params().post(10);
        case 11:
            return r.mode(5, 2, 0).params().cmd_old(11, 0).done();
        // Code 11 is complete as soon as the mode is set and ends with done. Code 12 below is
        // handed to the motion task instead.
        case 12:
            return r.mode(5, 3, 0).params().cmd_old(12, 0).post(12);
        case 25:
            r.resume_blocked(1);
            [[fallthrough]];
        case 225:
            // The arm is already held, so the mode triple is written again and the code recorded,
            // with no post to the motion task.
            return r.mode(3, 3, 0).cmd_old(code, 0);
        case 33:
            return approach_33(slot, code);
        case 53:
            return r.targets().in_motion().pass();
        case 60:
        case 61:
        case 62:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
        case 75:
            return approach_75(slot, code);
        case 77:
            return r.mode(3, 6, 0).current_to_target().params().post(77);
        case 145:
            // Code 145 goes straight to (4, 11, 0) and posts at once, without the (4, 0, 0) entry
            // phase that the tip rows go through. The reference is captured before the mode
            // changes.
            return r.redundancy(4).capture_reference().mode(4, 11, 0).current_to_target().post(145);
        default:
            break;
    }
    if (is_tip_row(code)) return servo_lock_tip_rows(slot, code, false);
    if (code == 92 || in_list(code, kListT)) return r.targets().pass();
    if (in_list(code, kPass)) return r.pass();
    return refuse_with_trace("lMod10", slot, code);
}

// State 11, simplified self-weight compensation.
int lMod11(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().outputs().pass();
        case 25:
            r.resume_blocked(1);
            [[fallthrough]];
        case 225:
            // Self-weight compensation lets the arm be moved away from its old target. The target
            // is therefore refreshed on the way out, so that servo lock holds the present pose and
            // does not pull the arm back.
            return r.mode(3, 3, 0).cmd_old(code, 0).current_to_target();
        case 31:
            return r.outputs().mode(3, 2, 0).cmd(31, 0, 0).current_to_target().params().done();
        default:
            break;
    }
    if (in_list(code, kDirectTargets)) return r.targets().pass();
    if (in_list(code, kDirectPass)) return r.pass();
    return refuse_with_trace("lMod11", slot, code);
}

// State 12, self-weight compensation (direct teaching); suspend is refused.
int lMod12(int slot, int code) {
    // Codes 25 and 225 have no row on purpose and end in the refusal. The way out is 31, which,
    // unlike in lMod11, also drops follow-up and return mode and is posted to the motion task
    // instead of being completed here.
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.outputs().stop().pass();
        case 12:
            return r.mode(5, 3, 0).params().cmd_old(12, 0).current_to_target().post(12);
        case 31:
            return r.outputs()
                .mode(3, 2, 0)
                .no_follow()
                .no_return()
                .cmd(31, 0, 0)
                .current_to_target()
                .params()
                .post(31);
        default:
            break;
    }
    if (in_list(code, kDirectTargets)) return r.targets().pass();
    if (in_list(code, kDirectPass)) return r.pass();
    return refuse_with_trace("lMod12", slot, code);
}

namespace {

// State 15, each-axis control servo lock with the mode flag set: a suspended
// or ended playback that a resume can return into.
int servo_lock_playback(int slot, int code) {
    // The codes of these first two lists clear the mode flag, which ends the suspended playback:
    // lMod15 hands the next command to servo_lock_each_axis. After code 20, for example, the mode
    // flag is 0. The codes in kTargets and kPass leave the flag set, so the playback can still be
    // resumed.
    static const CodeList kTargetsFlag0 = {{68, 68}, {210, 211}, {313, 313}};
    static const CodeList kFlag0Pass = {{20, 20}, {28, 29}, {35, 37},   {43, 43},   {63, 67},  {69, 71},
                                        {73, 73}, {78, 79}, {212, 212}, {701, 706}, {711, 716}};
    static const CodeList kTargets = {{24, 24},   {46, 47},   {51, 51},   {57, 59},
                                      {230, 230}, {232, 232}, {310, 312}, {503, 504}};
    static const CodeList kPass = {{42, 42},   {48, 49},   {55, 56},   {76, 76},   {216, 216},
                                   {231, 231}, {233, 236}, {601, 601}, {611, 611}, {621, 621}};
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 4:
            return 1;
        case 9:
            return r.mode(2, 1, 0).no_follow().no_return().current_to_target().params().joint_targets(9).post(
                9);
        case 10:
            return r.mode(2, 2, 0).params().post(10);
        case 14:
        case 34:
            // With no teaching point the code is accepted but has no effect: no error, no done
            // count and no change of mode.
            if (no_points(slot)) return 1;
            return r.mode_from_return().no_return().cmd(code, 0, 0).current_to_target().pass();
        case 22:
        case 23:
            if (no_points(slot)) return 1;
            // Codes 22 and 23 also drop the follow-up, which 14 and 34 keep.
            return r.mode_from_return().no_return().no_follow().cmd(code, 0, 0).current_to_target().pass();
        case 25:
        case 225:
            return r.done();
        case 26:
            // This is set before the check for points, so it takes effect even when the row then
            // ends early. It undoes the 0 left by a suspend with 25 and lets cycle_tick post
            // supervision ticks again.
            r.resume_blocked(1);
            if (no_points(slot)) return 1;
            return r.mode_from_return().no_return().cmd_keep_argument(26, 0).post(26);
        case 27:
            return r.mode(3, 2, 0)
                .no_follow()
                .no_return()
                .cmd_old(27, 27)
                .current_to_target()
                .params()
                .done();
        case 33:
            return approach_33(slot, code);
        case 53:
            return r.targets().pass();
        case 60:
        case 61:
        case 62:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
        case 75:
            return approach_75(slot, code);
        case 77:
            return r.mode(3, 6, 0).no_follow().no_return().current_to_target().params().post(77);
        case 80:
            // Code 80 gives up the suspended playback: the arm stays in servo lock, but with flag
            // 0 and without follow-up or return mode, so a later 26 has no playback to go back to.
            return r.mode(3, 3, 0).no_follow().no_return();
        case 144:
            // Code 144 brings joint targets of its own and so takes the parameters and computes
            // the targets before its post. Code 145 needs neither step and posts straight after
            // the target refresh.
            return r.redundancy4_with_reference()
                .mode(4, 11, 0)
                .current_to_target()
                .params()
                .joint_targets(144)
                .post(144);
        case 145:
            return r.redundancy4_with_reference().mode(4, 11, 0).current_to_target().post(145);
        default:
            break;
    }
    if (is_tip_row(code)) return servo_lock_tip_rows(slot, code, true);
    // The lists are tested in turn and the first match wins. A code must therefore stand in just
    // one of them, or the flag may be cleared where it should be kept.
    if (in_list(code, kTargetsFlag0)) return r.targets().mode_flag_off().pass();
    if (in_list(code, kFlag0Pass)) return r.mode_flag_off().pass();
    if (in_list(code, kTargets)) return r.targets().pass();
    if (in_list(code, kPass)) return r.pass();
    return refuse_with_trace("lMod15-1", slot, code);
}

// State 23, the same servo lock with flag 0: after an each-axis move or jog.
int servo_lock_each_axis(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 4:
            return 1;
        case 9:
            // The target pose is not refreshed here, unlike on the playback side. Axes outside the
            // commanded mask keep the target of the last move.
            return r.mode(2, 1, 0).no_follow().no_return().params().joint_targets(9).post(9);
        case 10:
            return r.mode(2, 2, 0).current_to_target().params().post(10);
        case 25:
        case 225:
            return r.done();
        case 26: {
            // The earlier command is read before the chain runs, because the chain rewrites the
            // command record. The resumed move then continues under its own code, while the motion
            // task is told 26.
            const int previous = slot_of(slot).state.command[2];
            return r.resume_blocked(1).mode_from_return().no_return().cmd_keep_argument(previous, 0).post(26);
        }
        case 27:
            return r.mode(3, 2, 0).no_follow().no_return().cmd(27, 27, 0).current_to_target().params().done();
        case 33:
            return approach_33(slot, code);
        case 60:
        case 61:
        case 62:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
        case 75:
            return approach_75(slot, code);
        case 77:
            return r.mode(3, 6, 0).no_follow().no_return().current_to_target().params().post(77);
        case 144:
            return r.redundancy4_with_reference()
                .mode(4, 11, 0)
                .current_to_target()
                .params()
                .joint_targets(144)
                .post(144);
        case 145:
            return r.redundancy4_with_reference().mode(4, 11, 0).current_to_target().post(145);
        case 999:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(999).post(999);
        default:
            break;
    }
    if (is_tip_row(code)) return servo_lock_tip_rows(slot, code, true);
    if (code == 53 || in_list(code, kListT)) return r.targets().pass();
    if (in_list(code, kListB)) return r.pass();
    return refuse_with_trace("lMod15-2", slot, code);
}

}  // namespace

int lMod15(int slot, int code) {
    // One state number covers two tables, and the mode flag chooses between them. A suspend that
    // sets (3, 3, 1) arrives at the playback table, one that sets (3, 3, 0) at the each-axis
    // table.
    return slot_of(slot).state.mode[2] != 0 ? servo_lock_playback(slot, code)
                                            : servo_lock_each_axis(slot, code);
}

// State 16, each-axis playback between segments.
int lMod16(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().outputs().pass();
        case 4:
            return 1;
        case 16:
        case 17:
        case 18:
        case 220:
        case 89:
        case 90:
            // Between segments the reference is captured before the switch to Cartesian mode, a
            // step that segment_state leaves out. For 220 the follow-up is (4, 4, 1) here and (4,
            // 12, 1) there.
            return r.capture_reference()
                .mode(4, 0, 1)
                .follow(4, cartesian_follow_sub_mode(code, 4), 1)
                .no_return()
                .cmd(code, 0, 0)
                .current_to_target();
        case 21:
            return r.mode(3, 5, 1).no_follow().no_return().cmd(21, 0, 0);
        case 19:
            return r.return_to_current().mode(3, 3, 1).no_follow().cmd_old(19, 0).outputs().post(19);
        case 25:
            r.resume_blocked(0);
            [[fallthrough]];
        case 225:
            return r.return_to_current().mode(3, 3, 1).no_follow().cmd_old(code, 0).outputs().post(25);
        default:
            return refuse_with_trace("lMod16", slot, code);
    }
}

// State 17, playback axis correction: the each-axis approach before playback.
int lMod17(int slot, int code) {
    Row r(slot, code);
    CoreSlot& s = slot_of(slot);
    switch (code) {
        case 2:
        case 3:
            return r.stop().outputs().pass();
        case 4:
            // The approach has arrived. The follow-up stored by each_axis_approach, (3, 4, 1),
            // becomes the mode, both stored modes are cleared, and done completes the request that
            // began the approach.
            return r.mode_from_follow().no_follow().no_return().cmd(4, 0, 0).done();
        case 25:
            r.resume_blocked(0);
            [[fallthrough]];
        case 225:
            // The present flag is carried over, not set to 1: an approach begun with (3, 0, 0)
            // suspends into (3, 3, 0) and so lands in the each-axis table of lMod15. The row ends
            // with pass, so 225 is not turned into 25 here.
            return r.return_to_current()
                .mode(3, 3, s.state.mode[2])
                .cmd_old(code, 0)
                .current_to_target()
                .outputs()
                .pass();
        case 87: {
            // Code 87 turns the joint approach into a Cartesian one with flag 3 in both mode and
            // follow-up. The rotation and position of the target are then recomputed from its
            // joints, because the Cartesian side works from the pose and it must describe the same
            // point as the joints.
            r.capture_reference().mode(4, 0, 3).follow(4, 6, 3).no_return().cmd(87, 0, 0);
            ArmPose& t = s.block.target_pose;
            forward_kinematics(s.geometry, t.joints, t.rotation, t.position);
            return 1;
        }
        default:
            return refuse_with_trace("lMod17", slot, code);
    }
}

// State 22, waiting for playback start (each-axis side).
int lMod22(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
            return r.stop().post(2);
        case 3:
            return r.stop().post(3);
        case 14:
        case 22:
        case 23:
        case 34:
            // Without points the start is accepted and ignored, as in servo_lock_playback.
            // Otherwise the mode stays and the code is handed on; the codes 15 to 18, 21, 220 and
            // 221 below are what begin a segment.
            if (no_points(slot)) return 1;
            return r.cmd(code, 0, 0).current_to_target().pass();
        case 15:
            return r.mode(3, 1, 1).no_follow().no_return().cmd_old(15, 15);
        case 21:
            return r.mode(3, 5, 1).no_follow().no_return().cmd_old(21, 21);
        case 16:
        case 17:
        case 18:
            return r.mode(4, 0, 1)
                .follow(4, cartesian_follow_sub_mode(code, 4), 1)
                .no_return()
                .cmd_old(code, code);
        case 220:
            // Code 220 goes directly to (4, 12, 1), without the entry phase that 16, 17 and 18
            // pass through. It never reaches cartesian_follow_sub_mode from here.
            return r.mode(4, 12, 1).no_follow().no_return().cmd_old(220, 0);
        case 221:
            return r.mode(3, 7, 1).no_follow().no_return().cmd(221, 0, 0);
        case 25:
            // Only 25 clears the field and waits. Code 225 enters below and takes the common row
            // at once.
            r.resume_blocked(0);
            // Blocks task 2 for this time, as the state asks.
            task_wait_ms(20);
            [[fallthrough]];
        case 225:
            return r.return_to_current().mode(3, 3, 1).no_follow().cmd_old(code, 0).outputs().post(25);
        case 53:
            return r.targets().pass();
        case 60:
        case 61:
        case 62:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
        case 42:
        case 76:
            return r.pass();
        default:
            return refuse_with_trace("lMod22", slot, code);
    }
}

// State 29, playback each-axis interpolation.
int lMod29(int slot, int code) {
    return segment_state("lMod29", slot, code, true);
}

// State 32, each-axis real-time control.
int lMod32(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().outputs().pass();
        case 25:
            // Real-time control sets 1 on suspend where the segment states set 0, and it locks
            // with flag 0. The next code is therefore answered by servo_lock_each_axis.
            r.resume_blocked(1);
            [[fallthrough]];
        case 225:
            return r.return_to_current().mode(3, 3, 0).cmd_old(code, 0).post(25);
        case 60:
        case 61:
        case 62:
            return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
        case 77:
            // Code 77 is what starts this control, so a repeat is accepted and changes nothing.
            return 1;
        default:
            break;
    }
    if (in_list(code, kListS)) return r.targets().pass();
    if (in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod32", slot, code);
}

// State 34, move between teaching data by each-axis control.
int lMod34(int slot, int code) {
    // Shares the table of state 29 except for 221, which is refused here.
    return segment_state("lMod34", slot, code, false);
}

}  // namespace zr70
