// The building blocks of the mode handlers' state tables: code lists and the
// steps of a table row, named as the tables name them.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/procedures/arm_services.hpp"
#include "core/procedures/core_tasks.hpp"
#include "core/procedures/mode_admission.hpp"
#include "core/procedures/motion_targets.hpp"
#include "core/procedures/redundancy.hpp"
#include "core/state/core_state.hpp"

namespace zr70::mode_rows {

struct CodeRange {
    int16_t first, last;
};
using CodeList = std::initializer_list<CodeRange>;

inline bool in_list(int code, CodeList list) {
    for (const CodeRange& r : list)
        if (code >= r.first && code <= r.last) return true;
    return false;
}

// The code lists the state tables share.
inline const CodeList kListB = {{20, 20},   {28, 29},   {35, 37},   {42, 43},   {48, 49},
                                {54, 56},   {63, 67},   {69, 71},   {73, 73},   {76, 76},
                                {78, 79},   {212, 212}, {216, 216}, {231, 231}, {233, 236},
                                {601, 601}, {611, 611}, {621, 621}, {701, 706}, {711, 716}};
inline const CodeList kListA = {{28, 29},   {36, 37},   {42, 43},   {63, 65},   {69, 71},   {73, 73},
                                {76, 76},   {78, 79},   {216, 216}, {231, 231}, {233, 236}, {601, 601},
                                {611, 611}, {621, 621}, {701, 706}, {711, 716}};
inline const CodeList kListT = {{24, 24},   {46, 47},   {51, 51},   {57, 59},   {68, 68},
                                {210, 211}, {230, 230}, {232, 232}, {310, 313}, {503, 504}};
inline const CodeList kListS = {{57, 59}, {68, 68}, {210, 210}, {230, 230}, {232, 232}};
inline const CodeList kTipMoves = {{131, 136}, {139, 141}, {146, 147}};

// The steps of a table row; an accepted row converts to 1.
class Row {
  public:
    Row(CoreSlot& s, int code) : s_(s), code_(code), st_(s.state) {}

    Row& stop() { return clear_arm_modes(s_), *this; }
    Row& outputs() { return apply_dlc_mode(s_), *this; }
    Row& mode(int a, int b, int c) { return set_arm_mode(s_, a, b, c), *this; }
    Row& mode_flag_off() { return mode(st_.mode[0], st_.mode[1], 0); }
    Row& mode_from_return() { return mode(st_.return_mode[0], st_.return_mode[1], st_.return_mode[2]); }
    Row& mode_from_follow() { return mode(st_.follow_mode[0], st_.follow_mode[1], st_.follow_mode[2]); }
    Row& follow(int a, int b, int c) { return set_mode_triple2(s_, a, b, c), *this; }
    Row& no_follow() { return follow(0, 0, 0); }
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
    operator int() const { return 1; }

  private:
    CoreSlot& s_;
    int code_;
    ArmState& st_;
};

}  // namespace zr70::mode_rows
