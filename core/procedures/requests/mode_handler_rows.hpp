// The building blocks of the mode handlers' state tables: code lists, the
// steps of a table row named as the tables name them, a state's table of rows
// and the rows that several states list with the same steps.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/mode_states.hpp"
#include "core/model/records.hpp"
#include "core/model/rotations.hpp"
#include "core/procedures/motion/motion_targets.hpp"
#include "core/procedures/motion/redundancy.hpp"
#include "core/procedures/requests/mode_admission.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70::mode_rows {

// A code or a range of codes "first to last".
struct CodeRange {
    constexpr CodeRange() = default;
    constexpr CodeRange(int code) : first(static_cast<int16_t>(code)), last(static_cast<int16_t>(code)) {}
    constexpr CodeRange(int from, int to)
        : first(static_cast<int16_t>(from)), last(static_cast<int16_t>(to)) {}
    int16_t first = 1, last = 0;  // empty
};

// The codes a table row or a code list names, as the tables write them:
// {24, {46, 47}, 51} is 24, 46 to 47 and 51.
class Codes {
  public:
    constexpr Codes() = default;
    constexpr Codes(std::initializer_list<CodeRange> ranges) {
        for (const CodeRange& r : ranges) ranges_.at(count_++) = r;
    }
    constexpr bool contains(int code) const {
        for (size_t i = 0; i < count_; ++i)
            if (code >= ranges_[i].first && code <= ranges_[i].last) return true;
        return false;
    }

  private:
    std::array<CodeRange, 20> ranges_{};
    size_t count_ = 0;
};

// The code lists the state tables share.
inline constexpr Codes kListB = {20,         {28, 29}, {35, 37}, {42, 43}, {48, 49},   {54, 56},  {63, 67},
                                 {69, 71},   73,       76,       {78, 79}, 212,        216,       231,
                                 {233, 236}, 601,      611,      621,      {701, 706}, {711, 716}};
inline constexpr Codes kListA = {{28, 29}, {36, 37}, {42, 43},   {63, 65},  {69, 71},   73,
                                 76,       {78, 79}, 216,        231,       {233, 236}, 601,
                                 611,      621,      {701, 706}, {711, 716}};
inline constexpr Codes kListT = {24,         {46, 47}, 51,  {57, 59},   68,
                                 {210, 211}, 230,      232, {310, 313}, {503, 504}};
inline constexpr Codes kListS = {{57, 59}, 68, 210, 230, 232};
inline constexpr Codes kTipMoves = {{131, 136}, {139, 141}, 146, 147};

// The servo locks of a suspended or ended playback (states 15 and 21): the
// teaching-data edits that clear the mode flag, so that a resume no longer
// returns into the playback, with and without taking the target words, and
// the target words that keep it.
inline constexpr Codes kEditTargetsClearFlag = {68, {210, 211}, 313};
inline constexpr Codes kEditsClearFlag = {20, {28, 29}, {35, 37}, 43,         {63, 67},  {69, 71},
                                          73, {78, 79}, 212,      {701, 706}, {711, 716}};
inline constexpr Codes kTargetsKeepFlag = {24, {46, 47}, 51, {57, 59}, 230, 232, {310, 312}, {503, 504}};

inline bool is_frame_move(int code) {
    return code == kCmdMatrixTip || code == kCmdMatrixAbsolute;
}

// The state a Cartesian segment code leads to; the follow-up of the
// redundant-axis entry phase when the segment starts from an each-axis state.
inline ModeTriple cartesian_segment_state(int code) {
    switch (code) {
        case kCmdSegmentCircle:
            return kPlaybackCircle;
        case kCmdSegmentArc:
            return kPlaybackArc;
        case kCmdSegmentLine:
            return kPlaybackLine;
        case kCmdSegmentApproachBack:
        case kCmdSegmentApproachForward:
            return kPlaybackConversion;
        default:  // kCmdSegmentRmrcToPoint
            return kPlaybackRmrcToPoint;
    }
}

// The state an each-axis segment code leads to.
inline ModeTriple axis_segment_state(int code) {
    if (code == kCmdSegmentNoMotion) return kAxisPlaybackBetween;
    return code == kCmdSegmentEachAxis ? kPlaybackEachAxis : kPlaybackAxisToPoint;
}

inline bool no_points(CoreSlot& s) {
    return teach_store(s).teach_point_count(s.number) == 0;
}

inline int32_t current_point_kind(CoreSlot& s) {
    PointImage image;
    if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, image) != 0) return 0;
    return image.data.kind;
}

// A frame move's rotation must pass check_noa; otherwise -1060 and done.
inline bool noa_fails(CoreSlot& s) {
    if (check_noa(&s.block.frame_move.word[kPoseRotationWord]) == 0) return false;
    set_arm_error(s, kErrNoaInvalid);
    bump_done(s);
    return true;
}

// The steps of a table row, in the order the row lists them.
class Row {
  public:
    Row(CoreSlot& s, int code) : s_(s), code_(code), st_(s.state) {}

    CoreSlot& slot() const { return s_; }
    int code() const { return code_; }

    Row& stop() { return clear_arm_modes(s_), *this; }
    Row& outputs() { return apply_dlc_mode(s_), *this; }
    Row& mode(ModeTriple t) { return set_arm_mode(s_, t.mode, t.sub_mode, t.flag), *this; }
    // M(a, b, kept): the state's control mode and sub-mode with the mode flag unchanged.
    Row& mode_keep_flag(ModeTriple t) { return set_arm_mode(s_, t.mode, t.sub_mode, st_.mode[2]), *this; }
    // M(same, 0).
    Row& mode_flag_off() { return set_arm_mode(s_, st_.mode[0], st_.mode[1], kModeFlagNone), *this; }
    Row& mode_from_return() {
        return set_arm_mode(s_, st_.return_mode[0], st_.return_mode[1], st_.return_mode[2]), *this;
    }
    Row& mode_from_follow() {
        return set_arm_mode(s_, st_.follow_mode[0], st_.follow_mode[1], st_.follow_mode[2]), *this;
    }
    Row& follow(ModeTriple t) { return set_mode_triple2(s_, t.mode, t.sub_mode, t.flag), *this; }
    Row& no_follow() { return set_mode_triple2(s_, 0, 0, 0), *this; }
    Row& return_to_current() { return set_return_mode(s_, st_.mode[0], st_.mode[1], st_.mode[2]), *this; }
    Row& no_return() { return set_return_mode(s_, 0, 0, 0), *this; }
    // cmd(c, a; p): current code c, argument a, previous code p.
    Row& cmd(int c, int a, int p) { return set_mode_command(s_, p, c, a), *this; }
    // cmd(c, a; old): the previous code is the current code before this row.
    Row& cmd_old(int c, int a) { return cmd(c, a, st_.command[0]); }
    Row& cmd_keep_argument(int c, int p) { return cmd(c, st_.command[1], p); }
    // cmd(c, argument kept; old).
    Row& cmd_kept_old(int c) { return cmd(c, st_.command[1], st_.command[0]); }
    // cmd(prev, 0; 0): the previous code becomes current again.
    Row& cmd_prev() { return cmd(st_.command[2], 0, 0); }
    Row& targets() { return copy_target_words(s_), *this; }
    Row& params() { return copy_command_params(s_), *this; }
    Row& current_to_target() { return copy_current_to_target(s_, 3), *this; }
    Row& joints() { return copy_current_joints_to_target(s_), *this; }
    Row& segment_to_target() { return copy_segment_joints_to_target(s_), *this; }
    Row& joint_targets(int x) { return set_joint_targets(s_, x), *this; }
    Row& capture_reference() { return capture_null_space_reference(s_), *this; }
    Row& redundancy(int m) { return set_redundancy_mode(s_, m), *this; }
    Row& redundancy4_with_reference() { return store_redundancy_mode(s_, 4), capture_reference(); }
    // A redundancy change while a timed motion runs stores the mode again with flag 0.
    Row& in_motion() {
        redundancy_changed_in_motion();
        return *this;
    }
    // True when that change applied.
    bool redundancy_changed_in_motion() {
        if (redundancy_change_in_motion(s_) != 1) return false;
        mode_flag_off();
        return true;
    }
    Row& resume_blocked(int v) { return st_.resume_blocked = v, *this; }
    Row& done() { return bump_done(s_), *this; }
    Row& post(int x) { return post_task(kTaskMotion, s_, x, kTaskDispatch), *this; }
    Row& pass() { return post(code_); }

  private:
    CoreSlot& s_;
    int code_;
    ArmState& st_;
};

// One row of a state's table: the codes it lists (with a shared code list,
// where the row names one) and its steps. A listed code is accepted; a row
// whose steps end early (no teaching point, a failed rotation check) has
// still accepted it.
struct StateRow {
    Codes codes;
    void (*steps)(Row& r);
    const Codes* also = nullptr;
};

// Runs the row that lists the code, the rows of `tables` tried in order; a
// code that no row lists is refused with the state's trace line.
inline int run_state_tables(const char* trace, std::initializer_list<std::span<const StateRow>> tables,
                            CoreSlot& s, int code) {
    for (std::span<const StateRow> rows : tables)
        for (const StateRow& row : rows) {
            if (!row.codes.contains(code) && (row.also == nullptr || !row.also->contains(code))) continue;
            Row r(s, code);
            row.steps(r);
            return 1;
        }
    return refuse_with_trace(trace, s, code);
}

inline int run_state_rows(const char* trace, std::span<const StateRow> rows, CoreSlot& s, int code) {
    return run_state_tables(trace, {rows}, s, code);
}

// The rows below stand with the same steps in every state that lists them.

inline void accept_only(Row&) {}
inline void pass_on(Row& r) {
    r.pass();
}
inline void targets_pass(Row& r) {
    r.targets().pass();
}
inline void stop_pass(Row& r) {
    r.stop().pass();
}
inline void stop_outputs_pass(Row& r) {
    r.stop().outputs().pass();
}
inline void complete_now(Row& r) {
    r.done();
}
// 53, the redundancy mode, in states 3, 9, 10, 13, 24 and 28.
inline void redundancy_mode_row(Row& r) {
    r.targets().in_motion().pass();
}

// 60 to 62: the each-axis move to the home, escape or safety posture.
inline void posture_move(Row& r) {
    r.mode(kAxisAngleControl).current_to_target().params().joint_targets(r.code()).pass();
}

// 9 from the servo locks of states 15, 21, 24 and from state 28.
inline void axis_move_from_lock(Row& r) {
    r.mode(kAxisAngleControl)
        .no_follow()
        .no_return()
        .current_to_target()
        .params()
        .joint_targets(kCmdEachAxis)
        .post(kCmdEachAxis);
}

// 10 from brake stop and the servo locks of states 21, 23 and 24.
inline void axis_jog_with_targets(Row& r) {
    r.mode(kAxisAngleVelocity).current_to_target().params().post(kCmdEachAxisVelocity);
}

// 77 from the servo locks of states 15, 21, 23 and 24.
inline void axis_real_time_from_lock(Row& r) {
    r.mode(kAxisRealTime).no_follow().no_return().current_to_target().params().post(kCmdEachAxisMode);
}

// 144 from the servo locks of states 15, 21, 23 and 24.
inline void redundancy_move(Row& r) {
    r.redundancy4_with_reference()
        .mode(kS3Interpolation)
        .current_to_target()
        .params()
        .joint_targets(kCmdRedundancyMove)
        .post(kCmdRedundancyMove);
}

// 145 from the servo locks of states 15, 21, 23 and 24.
inline void s3_rotation_jog(Row& r) {
    r.redundancy4_with_reference().mode(kS3Interpolation).current_to_target().post(kCmdS3RotationMode);
}

// 142, 143: noa; then as the state's row of a tip move (or of a suspend).
template <void (*Steps)(Row&)>
void noa_then(Row& r) {
    if (!noa_fails(r.slot())) Steps(r);
}

// The approach to the current teaching point (33 and 75): without a teaching
// point -1046 and done.
inline bool refuse_approach_without_points(Row& r) {
    if (!no_points(r.slot())) return false;
    set_arm_error(r.slot(), kErrNoPlaybackData);
    r.done();
    return true;
}

// The each-axis approach (75, or 33 to a kind-0 point) into the playback axis
// correction, which takes the waiting state 22 when the motion task reports 4.
// The rate-control servo locks also clear the return triple.
inline void each_axis_approach(Row& r, bool clears_return) {
    r.mode(kAxisCorrection).follow(kAxisPlaybackWait);
    if (clears_return) r.no_return();
    r.cmd(r.code(), 0, 0).current_to_target().params().joint_targets(r.code()).post(r.code());
}

// 75: the each-axis approach, unless only rate control reaches the point (-1081, done).
inline void approach_75(Row& r, bool clears_return) {
    if (refuse_approach_without_points(r)) return;
    if (teach_store(r.slot()).approach_needs_rmrc(r.slot().number, r.slot().state.at_arc_end) == 1) {
        set_arm_error(r.slot(), kErrNoEachAxisApproach);
        r.done();
        return;
    }
    each_axis_approach(r, clears_return);
}

// 225 in states 8 and 32, which their 25 also takes.
inline void axis_hold(Row& r) {
    r.return_to_current().mode(kAxisServoLock).cmd_old(r.code(), 0).post(kCmdSuspend);
}

// 225 in states 13, 27 and 31, which their 25 also takes.
inline void rmrc_hold(Row& r) {
    r.return_to_current().mode(kRmrcServoLock).no_follow().cmd_old(r.code(), 0).post(kCmdSuspend);
}

// The end (19) and the suspend (225) of the each-axis playback states 16, 22,
// 29 and 34 save the playback state as return triple.
inline Row& axis_playback_hold(Row& r) {
    return r.return_to_current().mode(kAxisServoLockPlayback).no_follow().cmd_old(r.code(), 0).outputs();
}
inline void axis_playback_end(Row& r) {
    axis_playback_hold(r).post(kCmdPlaybackEnded);
}
inline void axis_playback_suspend(Row& r) {
    axis_playback_hold(r).post(kCmdSuspend);
}

// The same for the Cartesian playback states 18, 19, 20, 25, 30 and 33; the
// suspend posts 25 in states 18, 20 and 25 and passes its own code in the others.
inline Row& cartesian_playback_hold(Row& r) {
    return r.return_to_current().mode(kRmrcServoLockPlayback).no_follow().cmd_old(r.code(), 0).outputs();
}
inline void cartesian_playback_end(Row& r) {
    cartesian_playback_hold(r).post(kCmdPlaybackEnded);
}
inline void cartesian_playback_suspend(Row& r) {
    cartesian_playback_hold(r).post(kCmdSuspend);
}
inline void cartesian_playback_suspend_passed(Row& r) {
    cartesian_playback_hold(r).pass();
}

// 14, 22, 23, 34 in states 22 and 30: the playback starts when there are points.
inline void start_playback(Row& r) {
    if (no_points(r.slot())) return;
    r.cmd(r.code(), 0, 0).current_to_target().pass();
}

// 4 in states 17, 26 and 30: the state takes its follow-up triple.
inline Row& take_follow_up(Row& r) {
    return r.mode_from_follow().no_follow().no_return().cmd(kCmdMotionFinished, 0, 0);
}

// A Cartesian segment after an each-axis one (states 29 and 34): through the
// redundant-axis entry phase, with the segment's state as follow-up.
inline void enter_cartesian_segment(Row& r) {
    r.mode(kRmrcEntryPlayback)
        .follow(cartesian_segment_state(r.code()))
        .no_return()
        .cmd(r.code(), 0, 0)
        .current_to_target();
}

// A Cartesian segment after a Cartesian one (states 18, 19, 20, 33), and 220
// in states 22, 25 and 30: its state at once.
inline void take_cartesian_segment(Row& r) {
    r.mode(cartesian_segment_state(r.code())).no_follow().no_return().cmd_old(r.code(), 0);
}

// An each-axis segment after an each-axis one (states 29 and 34; 21 in state
// 16, 221 in states 22 and 25).
inline void take_axis_segment(Row& r) {
    r.mode(axis_segment_state(r.code())).no_follow().no_return().cmd(r.code(), 0, 0);
}

// An each-axis segment after a Cartesian one (states 19 and 33; 21 in states 25
// and 30): the follow-up triple stays.
inline void return_to_axis_segment(Row& r) {
    r.mode(axis_segment_state(r.code())).no_return().cmd_old(r.code(), r.code()).segment_to_target();
}

// 15, a point without motion after a Cartesian segment (states 19, 25, 33):
// the axis correction, then the each-axis playback between segments.
inline void correct_axes_for_segment(Row& r) {
    r.mode(kAxisCorrectionInPlayback)
        .follow(kAxisPlaybackBetween)
        .no_return()
        .cmd_old(kCmdSegmentNoMotion, kCmdSegmentNoMotion)
        .segment_to_target();
}

}  // namespace zr70::mode_rows
