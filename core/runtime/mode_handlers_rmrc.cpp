// Mode handlers of control mode 4: resolved motion rate control of the tip,
// its redundant-axis entry phase, the Cartesian playback states and the
// states of the redundant-axis and real-time modes. Each handler is its
// state's table: one row per code list, the row's steps in their order.
#include <chrono>
#include <initializer_list>
#include <thread>

#include "core/model/error_codes.hpp"
#include "core/model/motion_records.hpp"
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

// Velocity modes under supervision: a suspend of these cannot be resumed.
const CodeList kVelocitySupervision = {{133, 135}, {137, 137}, {140, 140}, {145, 147}};

// Callers react to an empty store in two ways: the approaches for codes 33 and 75 set
// kErrNoPlaybackData and finish the command, while the other rows return 1 without setting an
// error.
bool no_points(int slot) {
    return teach_store().teach_point_count(slot) == 0;
}

// A failed copy gives 0, the same value as a point of kind 0, so approach_33 then takes its
// each-axis branch.
int32_t current_point_kind(int slot) {
    PointImage image;
    if (teach_store().copy_point_data(slot, PointRef::kCurrent, 0, image) != 0) return 0;
    return image.data.kind;
}

// A frame move's rotation must pass check_noa; otherwise -1060 and done.
bool noa_fails(int slot) {
    // Callers run this check before their first row step, so a bad rotation leaves the mode and
    // the stored command as they were. The command still counts as done, with the error set, and
    // the caller returns 1 instead of going through the refusal path.
    if (check_noa(&slot_of(slot).block.frame_move.word[kPoseRotationWord]) == 0) return false;
    set_arm_error(slot, kErrNoaInvalid);
    bump_done(slot);
    return true;
}

bool is_frame_move(int code) {
    return code == 142 || code == 143;
}

// Sub-mode of the Cartesian states by segment code (16 circle, 17 arc, 18 line, 220 RMRC move).
int cartesian_sub_mode(int code) {
    // Callers pass 16, 17, 18 or 220, so the default stands for 220. Code 17, for example, gives 5
    // and the row enters mode (4, 5, 1). A new segment code needs its own case, or it would
    // silently run as sub-mode 12.
    switch (code) {
        case 16:
            return 3;
        case 17:
            return 5;
        case 18:
            return 4;
        default:
            return 12;
    }
}

// 60, 61, 62: the each-axis move to a stored posture.
int posture_move(Row& r, int code) {
    // The follow and return modes are left as they are, unlike the row for code 9, which clears
    // both before entering the same mode (2, 1, 0).
    return r.mode(2, 1, 0).current_to_target().params().joint_targets(code).pass();
}

// Code 33 from the RMRC servo-lock states.
int approach_33(int slot, int code) {
    Row r(slot, code);
    // An empty store ends the command with an error before any mode is changed, so the arm stays
    // in its servo lock.
    if (no_points(slot)) {
        set_arm_error(slot, kErrNoPlaybackData);
        return r.done();
    }
    // Kind 0 is approached by each-axis motion under code 33. Any other kind is approached on the
    // RMRC side: the stored and posted code becomes 44, and the third mode value 2 is the flag
    // that lMod14 tests when it picks code 44 at the end of its phase.
    if (current_point_kind(slot) == 0)
        return r.mode(3, 0, 0)
            .follow(3, 4, 1)
            .no_return()
            .cmd(33, 0, 0)
            .current_to_target()
            .params()
            .joint_targets(33)
            .post(33);
    return r.mode(4, 6, 2).follow(4, 7, 1).cmd(44, 44, 0).params().post(44);
}

// Code 75: the each-axis approach, unless only rate control reaches the point.
int approach_75(int slot, int code) {
    Row r(slot, code);
    if (no_points(slot)) {
        set_arm_error(slot, kErrNoPlaybackData);
        return r.done();
    }
    // This test comes before the mode change because the row below can approach by each-axis
    // motion alone. Only the result 1 rejects the point. The row is the kind 0 branch of
    // approach_33 with the received code in place of 33.
    if (teach_store().approach_needs_rmrc(slot, slot_of(slot).state.at_arc_end) == 1) {
        set_arm_error(slot, kErrNoEachAxisApproach);
        return r.done();
    }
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
int servo_lock_common(int slot, int code) {
    // Both callers take any result of 0 or more as final and look in their own tables only after
    // -1. A row added here must therefore not return a negative value, and it hides a row for the
    // same code in servo_lock_flag1 and servo_lock_flag0.
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 9:
            return r.mode(2, 1, 0).no_follow().no_return().current_to_target().params().joint_targets(9).post(
                9);
        case 10:
            return r.mode(2, 2, 0).current_to_target().params().post(10);
        case 25:
        case 225:
            // A suspend in servo lock is just finished. Calling return_to_current here would
            // replace the return mode saved by the earlier hold, and code 26 needs that mode to
            // resume.
            return r.done();
        case 33:
            return approach_33(slot, code);
        case 60:
        case 61:
        case 62:
            return posture_move(r, code);
        case 75:
            return approach_75(slot, code);
        case 77:
            return r.mode(3, 6, 0).no_follow().no_return().current_to_target().params().post(77);
        case 137:
            // The reference is captured before the mode change here but after it in the row for
            // 138, so the two rows cannot be merged without changing the order of one.
            return r.redundancy(2)
                .capture_reference()
                .mode(4, 8, 0)
                .no_follow()
                .no_return()
                .cmd_old(137, 0)
                .params()
                .post(137);
        case 138:
            return r.mode(4, 9, 0).no_follow().no_return().cmd_old(138, 0).capture_reference().params().post(
                138);
        case 144:
            // Codes 144 and 145 enter the same mode (4, 11, 0); 144 also takes parameters and
            // joint targets before it posts.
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
    // The order of the && matters: noa_fails sets an error and counts the command as done, so it
    // may run for frame moves only. The result is 1 and not -1 because the command is already
    // finished, and -1 would make the caller look it up again.
    if (is_frame_move(code) && noa_fails(slot)) return 1;
    if (in_list(code, kTipMoves) || is_frame_move(code))
        return r.mode(4, 1, 0).no_follow().no_return().cmd_old(code, 0).params().pass();
    return -1;
}

// State 21, RMRC servo lock with the mode flag set (after a Cartesian playback).
int servo_lock_flag1(int slot, int code) {
    // The four lists cover two choices: whether the targets are taken, and whether the mode flag
    // is switched off. Code 68 does both, 20 only clears the flag, 24 only takes targets and 42 is
    // simply passed. Each pair is an inclusive range. No code stands in two lists, so the order of
    // the tests below has no effect; keep them disjoint.
    static const CodeList kTargetsFlag0 = {{68, 68}, {210, 211}, {313, 313}};
    static const CodeList kFlag0Pass = {{20, 20}, {28, 29}, {35, 37},   {43, 43},   {63, 67},  {69, 71},
                                        {73, 73}, {78, 79}, {212, 212}, {701, 706}, {711, 716}};
    static const CodeList kTargets = {{24, 24},   {46, 47},   {51, 51},   {57, 59},
                                      {230, 230}, {232, 232}, {310, 312}, {503, 504}};
    static const CodeList kPass = {{42, 42},   {48, 49},   {55, 55},   {76, 76},   {216, 216},
                                   {231, 231}, {233, 236}, {601, 601}, {611, 611}, {621, 621}};
    const int common = servo_lock_common(slot, code);
    if (common >= 0) return common;
    Row r(slot, code);
    switch (code) {
        case 14:
        case 22:
        case 23:
        case 34:
            if (no_points(slot)) return 1;
            // mode_from_return has to come before no_return, which clears the mode it reads. An
            // empty store returns 1 above, before the return mode is used up.
            return r.mode_from_return().no_return().no_follow().cmd(code, 0, 0).pass();
        case 26:
            // The resume is barred before the point check, so the flag stays at 1 even when the
            // store is empty and the row returns early. Code 25 in the playback states sets it
            // back to 0.
            r.resume_blocked(1);
            if (no_points(slot)) return 1;
            return r.mode_from_return().cmd_prev().post(26);
        case 27:
            return r.no_return().mode(3, 2, 0).no_follow().cmd(27, 0, 0).current_to_target().params().done();
        case 53:
            r.targets();
            // The targets are taken in either case; the resume is barred only when the redundancy
            // changed in motion.
            if (r.redundancy_changed_in_motion()) r.resume_blocked(1);
            return r.pass();
        case 80:
            // This goes over to the flag 0 servo lock and drops the return mode, so the held
            // playback mode is no longer there for code 26 to take back. The row ends without
            // pass, post or done, and the Row itself converts to the int result.
            return r.mode(4, 2, 0).no_follow().no_return();
        default:
            break;
    }
    if (in_list(code, kTargetsFlag0)) return r.targets().mode_flag_off().pass();
    if (in_list(code, kFlag0Pass)) return r.mode_flag_off().pass();
    if (in_list(code, kTargets)) return r.targets().pass();
    if (in_list(code, kPass)) return r.pass();
    return refuse_with_trace("lMod21-1", slot, code);
}

// State 24, RMRC servo lock with flag 0 (after a tip move or jog).
int servo_lock_flag0(int slot, int code) {
    const int common = servo_lock_common(slot, code);
    if (common >= 0) return common;
    Row r(slot, code);
    switch (code) {
        case 26:
            // Unlike state 21, no teaching points are required here. The return mode may come from
            // a suspended tip move, as the suspend rows of lMod13, 27, 28 and 31 save theirs
            // before entering mode (4, 2, 0).
            return r.resume_blocked(1).mode_from_return().cmd_prev().post(26);
        case 27:
            return r.mode(3, 2, 0).no_follow().no_return().cmd_old(27, 0).current_to_target().params().done();
        case 53:
            r.targets();
            r.in_motion();
            return r.pass();
        default:
            break;
    }
    if (in_list(code, kListT)) return r.targets().pass();
    // Code 56 is kept out of the shared list on purpose of this table, so it drops to the refusal
    // below.
    if (code != 56 && in_list(code, kListB)) return r.pass();
    return refuse_with_trace("lMod21-2", slot, code);
}

// The suspend rows of the Cartesian playback states: R := M; M(4, 2, 1); F := 0;
// cmd(code, 0; old); outputs; then post 25 or pass the code.
int playback_hold(Row& r, int code, bool post_25) {
    // return_to_current must run first: after mode(4, 2, 1) it would save the servo lock itself,
    // and a resume would lead back to the hold. The flag 1 sends the next command to
    // servo_lock_flag1, whose row 26 takes the saved mode back.
    r.return_to_current().mode(4, 2, 1).no_follow().cmd_old(code, 0).outputs();
    return post_25 ? r.post(25) : r.pass();
}

int playback_end(Row& r) {
    // These are the steps of playback_hold with 19 as both the stored and the posted code. The
    // mode that was left is saved here too.
    return r.return_to_current().mode(4, 2, 1).no_follow().cmd_old(19, 0).outputs().post(19);
}

// The rows of states 19, 20 and 33 (one table each, small differences).
struct SegmentRows {
    const char* trace;
    // Each table omits the code of its own motion: 18 for state 19, 17 for handler 20 and 220 for
    // state 33. A repeat of the running segment type is therefore refused.
    int cartesian_codes[3];  // the three segment codes that switch the Cartesian sub-mode
    bool previous_zero;      // rows 15, 21, 221 store previous code 0 instead of old
    bool hold_posts_25;      // 225 posts 25 (else the code is passed)
};

int segment_state(const SegmentRows& rows, int slot, int code) {
    Row r(slot, code);
    const ArmState& st = slot_of(slot).state;
    // The old code is read before any step runs, because cmd overwrites it. With 18 stored and
    // code 15 arriving, lMod19 stores (15, 15, 18) and lMod20 stores (15, 15, 0).
    const int previous = rows.previous_zero ? 0 : st.command[0];
    switch (code) {
        case 2:
        case 3:
            return r.stop().outputs().pass();
        case 15:
            return r.mode(3, 0, 1).follow(3, 1, 1).no_return().cmd(15, 15, previous).segment_to_target();
        case 21:
        case 221:
            // Code 21 enters mode (3, 5, 1) and 221 enters (3, 7, 1). The follow mode is left
            // alone, whereas row 15 sets it and the Cartesian rows clear it.
            return r.mode(3, code == 21 ? 5 : 7, 1).no_return().cmd(code, code, previous).segment_to_target();
        case 19:
            return playback_end(r);
        case 25:
            // Code 25 allows a later resume and then holds like 225. Code 225 skips this line, so
            // it leaves the resume flag at its earlier value.
            r.resume_blocked(0);
            [[fallthrough]];
        case 225:
            return playback_hold(r, code, rows.hold_posts_25);
        default:
            break;
    }
    // The accepted segment codes differ from table to table, so they are searched here and cannot
    // be case labels. A code not found, such as 18 in state 19, is refused under the table's trace
    // name.
    for (int c : rows.cartesian_codes)
        if (c == code) return r.mode(4, cartesian_sub_mode(code), 1).no_follow().no_return().cmd_old(code, 0);
    return refuse_with_trace(rows.trace, slot, code);
}

}  // namespace

// State 13, RMRC control.
int lMod13(int slot, int code) {
    Row r(slot, code);
    ArmState& st = slot_of(slot).state;
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 142:
        case 143:
            // A frame move that arrives during rate control does not start a new move. Once its
            // rotation passes, it falls through to the suspend: the mode becomes (4, 2, 0), the
            // frame code is stored and 25 is posted.
            if (noa_fails(slot)) return 1;
            [[fallthrough]];
        case 25:
            // The test looks at the supervised state, not at the received code. With 134 under
            // supervision, which lies in the range 133 to 135, the resume is blocked; with 142 it
            // is allowed. Code 225 enters below and leaves the flag unchanged.
            r.resume_blocked(in_list(st.supervision_state, kVelocitySupervision) ? 1 : 0);
            [[fallthrough]];
        case 225:
            return r.return_to_current().mode(4, 2, 0).no_follow().cmd_old(code, 0).post(25);
        case 45:
            return r.pass();
        case 53:
            r.targets();
            r.in_motion();
            return r.pass();
        default:
            break;
    }
    if (in_list(code, kListS)) return r.targets().pass();
    if (code == 54 || in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod13", slot, code);
}

// State 14, the redundant-axis entry phase of RMRC.
int lMod14(int slot, int code) {
    Row r(slot, code);
    ArmState& st = slot_of(slot).state;
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 4:
            // Code 4 ends the entry phase, and the mode flag set on entry decides what comes next.
            // Flags 2 and 3 continue with follow mode (4, 7, 1) and post 44 or 87, flag 1 posts 4,
            // and any other flag posts the code kept in command[1]. In each branch
            // mode_from_follow runs before the follow mode is replaced or cleared.
            switch (st.mode[2]) {
                case 1:
                    return r.no_return().mode_from_follow().no_follow().cmd(4, 0, 0).post(4);
                case 2:
                    return r.no_return().mode_from_follow().follow(4, 7, 1).cmd(4, 4, 0).post(44);
                case 3:
                    return r.no_return().mode_from_follow().follow(4, 7, 1).cmd(4, 4, 0).post(87);
                default: {
                    // The code is copied first because cmd overwrites the command fields. If
                    // command[1] holds 16, then 16 is both stored and posted.
                    const int argument = st.command[1];
                    return r.no_return().mode_from_follow().no_follow().cmd(argument, 0, 0).post(argument);
                }
            }
        case 25:
            r.resume_blocked(0);
            [[fallthrough]];
        case 225: {
            // The flag is carried into the hold, so flag 2 gives mode (3, 3, 2). The follow mode
            // is not cleared either, as code 4 still needs both after a resume.
            const int flag = st.mode[2];
            return r.return_to_current().mode(3, 3, flag).cmd_kept_old(code).current_to_target().post(25);
        }
        case 60:
        case 61:
        case 62:
            return posture_move(r, code);
        default:
            return refuse_with_trace("lMod14", slot, code);
    }
}

// State 18, playback circle and arc interpolation.
int lMod18(int slot, int code) {
    Row r(slot, code);
    // This state has its own table because its rows end differently from those of segment_state:
    // 15 posts itself, 21 and 221 are passed, and the second command value is 0. Code 16 has no
    // row, so a new circle is refused while 17 is accepted.
    switch (code) {
        case 2:
        case 3:
            return r.stop().outputs().pass();
        case 15:
            return r.mode(3, 0, 1).follow(3, 1, 1).no_return().cmd_old(15, 0).segment_to_target().post(15);
        case 17:
        case 18:
        case 220:
            return r.mode(4, cartesian_sub_mode(code), 1).no_follow().no_return().cmd_old(code, 0);
        case 21:
        case 221:
            return r.mode(3, code == 21 ? 5 : 7, 1).no_return().cmd_old(code, 0).segment_to_target().pass();
        case 19:
            return playback_end(r);
        case 25:
            r.resume_blocked(0);
            [[fallthrough]];
        case 225:
            return playback_hold(r, code, true);
        default:
            return refuse_with_trace("lMod18", slot, code);
    }
}

// State 19, playback linear interpolation.
int lMod19(int slot, int code) {
    // With these flags the old code is kept as the previous one, and 225 is passed on as it is,
    // not turned into 25.
    static const SegmentRows kRows{"lMod19", {16, 17, 220}, false, false};
    return segment_state(kRows, slot, code);
}

// Handler 20, playback arc interpolation (no mode-table cell selects it).
int lMod20(int slot, int code) {
    // With these flags rows 15, 21 and 221 store 0 as the previous code, and a hold by 225 posts
    // 25.
    static const SegmentRows kRows{"lMod20", {16, 18, 220}, true, true};
    return segment_state(kRows, slot, code);
}

// States 21 (mode flag set) and 24 (flag 0), RMRC servo lock.
int lMod21(int slot, int code) {
    // Any non-zero flag selects the first table, so the flag 2 left by a hold in lMod26 is handled
    // like the 1 left by playback_hold.
    return slot_of(slot).state.mode[2] != 0 ? servo_lock_flag1(slot, code) : servo_lock_flag0(slot, code);
}

// State 25, waiting for playback start on the RMRC side.
int lMod25(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 4:
            // Code 4 is accepted with no step run; a refusal would return 0 and write a trace
            // line.
            return 1;
        case 14:
        case 22:
        case 23:
        case 34:
            if (no_points(slot)) return 1;
            // Only the command is replaced. The state is already waiting for the start, so there
            // is no saved mode to take back as in state 21.
            return r.cmd(code, 0, 0).pass();
        case 15:
            return r.mode(3, 0, 1).follow(3, 1, 1).no_return().cmd_old(15, 15).segment_to_target();
        case 16:
        case 17:
        case 18:
            return r.mode(4, cartesian_sub_mode(code), 1).no_follow().no_return().cmd_old(code, code);
        case 220:
            // Sub-mode 12 is what cartesian_sub_mode gives for 220. The row stands apart because
            // its second command value is 0, where 16 to 18 store their own code twice.
            return r.mode(4, 12, 1).no_follow().no_return().cmd_old(220, 0);
        case 21:
            return r.mode(3, 5, 1).no_return().cmd_old(21, 21).segment_to_target();
        case 221:
            return r.mode(3, 7, 1).no_follow().no_return().cmd(221, 0, 0);
        case 19:
            // The mode stays as it is and no return mode is saved, unlike playback_end in the
            // states that are moving.
            return r.outputs().post(19);
        case 25:
            r.resume_blocked(0);
            [[fallthrough]];
        case 225:
            return playback_hold(r, code, true);
        case 53:
            return r.targets().pass();
        case 60:
        case 61:
        case 62:
            return posture_move(r, code);
        case 42:
        case 76:
            return r.pass();
        default:
            return refuse_with_trace("lMod25", slot, code);
    }
}

// State 26, playback tip correction.
int lMod26(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 4:
            // The correction hands over to the mode stored as follow, so that mode is read before
            // no_follow clears it.
            return r.mode_from_follow().no_follow().no_return().cmd(4, 0, 0);
        case 25:
            r.resume_blocked(0);
            [[fallthrough]];
        case 225:
            // The follow mode is kept through this hold, unlike in playback_hold, because code 4
            // reads it once the correction has been resumed.
            return r.return_to_current().mode(4, 2, 2).cmd_kept_old(code).outputs().post(25);
        case 60:
        case 61:
        case 62:
            return posture_move(r, code);
        case 42:
        case 76:
            return r.pass();
        default:
            return refuse_with_trace("lMod26", slot, code);
    }
}

namespace {

// The tip rows of states 27, 28 and 31: M(4, 1, 0); cmd(code, 0; 0); then the
// state's own steps; pass.
template <class Steps>
int tip_row(int slot, int code, Steps steps) {
    // The rotation is checked before the mode and command are set. The caller's steps then run
    // between cmd and pass, so they see the new mode. The follow and return modes are not cleared,
    // in contrast to the tip row of servo_lock_common.
    if (is_frame_move(code) && noa_fails(slot)) return 1;
    Row r(slot, code);
    r.mode(4, 1, 0).cmd(code, 0, 0);
    steps(r);
    return r.pass();
}

}  // namespace

// State 27, redundant-axis control.
int lMod27(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 25:
            // A suspend by 25 bars the resume here whatever is under supervision, where lMod13
            // decides by the supervised state.
            r.resume_blocked(1);
            [[fallthrough]];
        case 225:
            return r.return_to_current().mode(4, 2, 0).no_follow().cmd_old(code, 0).post(25);
        case 60:
        case 61:
        case 62:
            return posture_move(r, code);
        default:
            break;
    }
    if (is_frame_move(code) || in_list(code, kTipMoves))
        return tip_row(slot, code, [](Row& t) { t.params().joints(); });
    if (in_list(code, kListS)) return r.targets().pass();
    if (in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod27", slot, code);
}

// State 28, RMRC real-time control.
int lMod28(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 9:
            return r.mode(2, 1, 0).no_follow().no_return().current_to_target().params().joint_targets(9).post(
                9);
        case 25:
            r.resume_blocked(1);
            [[fallthrough]];
        case 225:
            // The reference is captured after the old mode is saved and the servo lock entered,
            // but before the command is replaced.
            return r.return_to_current().mode(4, 2, 0).no_follow().capture_reference().cmd_old(code, 0).post(
                25);
        case 53:
            r.targets();
            r.in_motion();
            return r.pass();
        case 60:
        case 61:
        case 62:
            return r.mode(2, 1, 0)
                .capture_reference()
                .current_to_target()
                .params()
                .joint_targets(code)
                .pass();
        case 138:
            // Rate control of this kind is already running, so 138 takes a new reference and
            // finishes without a mode change.
            return r.capture_reference().done();
        default:
            break;
    }
    if (is_frame_move(code) || in_list(code, kTipMoves))
        return tip_row(slot, code, [](Row& t) { t.capture_reference().params().capture_reference(); });
    if (in_list(code, kListS)) return r.targets().pass();
    if (in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod28", slot, code);
}

// State 30, coordinates conversion position interpolation.
int lMod30(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().outputs().pass();
        case 4:
            return r.mode_from_follow().no_follow().no_return().cmd(4, 0, 0).done();
        case 14:
        case 22:
        case 23:
        case 34:
            if (no_points(slot)) return 1;
            // The mode is kept, as in state 25, but the target is first set from the current
            // position.
            return r.cmd(code, 0, 0).current_to_target().pass();
        case 16:
        case 17:
        case 18:
            // The follow mode is kept for codes 16 to 18, while the row for 220 clears it.
            return r.mode(4, cartesian_sub_mode(code), 1).no_return().cmd(code, 0, 0);
        case 21:
            return r.mode(3, 5, 1).no_return().cmd_old(21, 21).segment_to_target();
        case 220:
            return r.mode(4, 12, 1).no_follow().no_return().cmd_old(220, 0);
        case 19:
            return playback_end(r);
        case 25:
            r.resume_blocked(0);
            [[fallthrough]];
        case 225:
            // With false, the received code itself is passed on, so 225 is not turned into 25 as
            // it is in states 18 and 25.
            return playback_hold(r, code, false);
        case 53:
            return r.targets().pass();
        default:
            return refuse_with_trace("lMod30", slot, code);
    }
}

// State 31, redundant axis S3 interpolation control.
int lMod31(int slot, int code) {
    Row r(slot, code);
    switch (code) {
        case 2:
        case 3:
            return r.stop().pass();
        case 4:
            return 1;
        case 25:
            // The wait below holds up the calling task for 20 ms and must come before the mode
            // change. Code 225 enters after it and holds at once.
            r.resume_blocked(0);
            // The S3 move is given time to settle before it is held.
            task_wait_ms(20);
            [[fallthrough]];
        case 225:
            return r.return_to_current().mode(4, 2, 0).no_follow().cmd_old(code, 0).post(25);
        default:
            break;
    }
    // Tip codes are tested before the two lists, so a code found in both would start a tip move.
    if (is_frame_move(code) || in_list(code, kTipMoves))
        return tip_row(slot, code, [](Row& t) { t.params().joints(); });
    if (in_list(code, kListS)) return r.targets().pass();
    if (in_list(code, kListA)) return r.pass();
    return refuse_with_trace("lMod31", slot, code);
}

// State 33, move between teaching data by RMRC control.
int lMod33(int slot, int code) {
    // The RMRC move can switch to a circle, arc or line, while 220 is refused. The flags match
    // lMod19: the old code is kept and 225 is passed on.
    static const SegmentRows kRows{"lMod33", {16, 17, 18}, false, false};
    return segment_state(kRows, slot, code);
}

}  // namespace zr70
