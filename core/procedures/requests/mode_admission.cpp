// Mode admission: handler dispatch by the ModeTable and the mode triples.
#include "core/procedures/requests/mode_admission.hpp"

#include <cstdio>
#include <cstring>

#include "core/model/error_codes.hpp"
#include "core/model/motion_records.hpp"
#include "core/procedures/motion/direct_teaching.hpp"
#include "core/procedures/requests/mode_handlers.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// Refuses without the trace line that refuse_with_trace prints, so a command turned down in these
// states leaves nothing on stdout.
int refuse_silently(CoreSlot&, int) {
    return 0;
}
int accept_silently(CoreSlot&, int) {
    return 1;
}
}  // namespace

// The position is the handler index, so an entry must not be moved or dropped: indexes 0 to 2 and
// 4 to 7 refuse every code, 23 and 24 accept every code without doing anything.
const std::array<ModeHandler, kHandlerCount> HandlerTable = {
    refuse_silently, refuse_silently, refuse_silently, lMod03, refuse_silently, refuse_silently,
    refuse_silently, refuse_silently, lMod08,          lMod09, lMod10,          lMod11,
    lMod12,          lMod13,          lMod14,          lMod15, lMod16,          lMod17,
    lMod18,          lMod19,          lMod20,          lMod21, lMod22,          accept_silently,
    accept_silently, lMod25,          lMod26,          lMod27, lMod28,          lMod29,
    lMod30,          lMod31,          lMod32,          lMod33, lMod34,
};

// Returns -1 with the mode-management error set when the pair lies outside the table; the check
// has to come before the lookup.
int mode_handler_index(CoreSlot& s, int mode, int sub_mode) {
    if (mode < 0 || mode >= kControlModes || sub_mode < 0 || sub_mode >= kSubModes) {
        set_arm_error(s, kErrModeManagement);
        return -1;
    }
    return mode_table_entry(mode, sub_mode);
}

// The mode flag takes no part in choosing the handler. An invalid pair counts as a refusal (0),
// with the error already set.
int dispatch_mode_command(CoreSlot& s, int code) {
    const ArmState& st = s.state;
    const int k = mode_handler_index(s, st.mode[0], st.mode[1]);
    if (k < 0) return 0;
    return HandlerTable[static_cast<size_t>(k)](s, code);
}

void trace_refused_command(const char* name, CoreSlot& s, int code) {
    const int slot = s.number;
    std::printf("arm:%d (%s,%d)\n", slot, name, code);
    // Flushed at once so that the line is not held back in the stdout buffer.
    std::fflush(stdout);
}

int refuse_with_trace(const char* name, CoreSlot& s, int code) {
    trace_refused_command(name, s, code);
    return 0;
}

// Mode changes go through here to keep the state and the working record in step.
void set_arm_mode(CoreSlot& s, int mode, int sub_mode, int flag) {
    s.state.mode[0] = mode;
    s.state.mode[1] = sub_mode;
    s.state.mode[2] = flag;
    // The working record carries the state number and a copy of the triple
    // for the control step.
    s.block.control_request[2] = arm_state_number(s);
    s.block.control_request[3] = mode;
    s.block.control_request[4] = sub_mode;
    s.block.control_request[5] = flag;
}

void set_mode_triple2(CoreSlot& s, int mode, int sub_mode, int flag) {
    int32_t* t = s.state.follow_mode;
    t[0] = mode, t[1] = sub_mode, t[2] = flag;
}

// Row::return_to_current passes the current triple, so a row must call it before it sets the new
// mode, as axis_hold does.
void set_return_mode(CoreSlot& s, int mode, int sub_mode, int flag) {
    int32_t* t = s.state.return_mode;
    t[0] = mode, t[1] = sub_mode, t[2] = flag;
}

// The previous code comes first in the parameters but is stored last: code 225 after 9 gives {225,
// 0, 9}, and Row::cmd_prev turns that into {9, 0, 0}.
void set_mode_command(CoreSlot& s, int previous, int code, int argument) {
    int32_t* c = s.state.command;
    c[0] = code, c[1] = argument, c[2] = previous;
}

void clear_arm_modes(CoreSlot& s) {
    set_arm_mode(s, 0, 0, 0);
    set_mode_triple2(s, 0, 0, 0);
    set_return_mode(s, 0, 0, 0);
    set_mode_command(s, 0, 0, 0);
}

void copy_command_params(CoreSlot& s) {
    s.block.param_axis_mask = command_of(s).cmd_axis_mask;
    copy_target_words(s);
    set_teach_axis_mask(s, s.block.param_axis_mask);
}

// Leaves the axis mask alone, unlike copy_command_params.
void copy_target_words(CoreSlot& s) {
    const CommandBlock& cmd = command_of(s);
    ArmBlock& b = s.block;
    std::memcpy(b.param_axis_values, cmd.cmd_axis_values, sizeof b.param_axis_values);
    std::memcpy(b.param_xyz, cmd.cmd_xyz, sizeof b.param_xyz);
    std::memcpy(b.param_ypr, cmd.cmd_ypr, sizeof b.param_ypr);
    b.param_value = cmd.cmd_value;
    b.param_real = cmd.cmd_real;
}

// Target joints (and the goal they are checked against) from the running
// playback segment: its start forward, its end otherwise.
void copy_segment_joints_to_target(CoreSlot& s) {
    // Supervision states 14 and 22 select the segment's start, all others its end. Only the joints
    // of the target pose are replaced.
    const int32_t sv = s.state.supervision_state;
    const int entry = (sv == 14 || sv == 22) ? kSegmentStart : kSegmentEnd;
    for (int i = 0; i < kAxisCount; ++i) {
        s.block.target_pose.joints[i] = s.motion.segment.entry[entry].pose.joints[i];
        s.block.joint_goal[i] = s.block.target_pose.joints[i];
    }
}

// Tests the copied param_value, so the target words must be taken first, as redundancy_mode_row
// does. With segment_cycles at 10, value 4 gives 1 and value 3 gives 0.
int redundancy_change_in_motion(CoreSlot& s) {
    return (s.state.segment_cycles != 0 && (s.block.param_value == 2 || s.block.param_value == 4)) ? 1 : 0;
}

}  // namespace zr70
