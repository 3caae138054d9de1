// Admission of commands by the arm's control state: the mode triples, the
// 6x15 ModeTable, the 35 mode handlers and the state number clients see.
#pragma once

#include <array>
#include <cstdint>

namespace zr70 {

struct CoreSlot;

constexpr int kControlModes = 6;
constexpr int kSubModes = 15;
constexpr int kHandlerCount = 35;

// (control mode, sub-mode) -> handler index.
inline constexpr std::array<std::array<int8_t, kSubModes>, kControlModes> ModeTable = {{
    {3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 8, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {17, 16, 10, 15, 22, 29, 32, 34, 1, 1, 1, 1, 1, 1, 1},
    {14, 13, 21, 18, 19, 18, 25, 26, 27, 28, 30, 31, 33, 1, 1},
    {1, 1, 11, 12, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
}};

// A mode handler: 1 accepted, 0 refused.
using ModeHandler = int (*)(CoreSlot& s, int code);

// The handler of each index, in index order.
extern const std::array<ModeHandler, kHandlerCount> HandlerTable;

int dispatch_mode_command(CoreSlot& s, int code);
int mode_handler_index(CoreSlot& s, int mode, int sub_mode);
int arm_state_number(CoreSlot& s);
void trace_refused_command(const char* name, CoreSlot& s, int code);

void set_arm_mode(CoreSlot& s, int mode, int sub_mode, int flag);
void set_mode_triple2(CoreSlot& s, int mode, int sub_mode, int flag);
void set_return_mode(CoreSlot& s, int mode, int sub_mode, int flag);
void set_mode_command(CoreSlot& s, int previous, int code, int argument);
void clear_arm_modes(CoreSlot& s);

void copy_command_params(CoreSlot& s);
void copy_target_words(CoreSlot& s);
void copy_current_to_target(CoreSlot& s, int flags);
void copy_current_joints_to_target(CoreSlot& s);
// Target joints and their goal from the running playback segment: its start
// forward, its end otherwise.
void copy_segment_joints_to_target(CoreSlot& s);
int redundancy_change_in_motion(CoreSlot& s);

int32_t get_dlc_mode(CoreSlot& s);
int32_t set_dlc_mode(CoreSlot& s, int32_t value);
int32_t apply_dlc_mode(CoreSlot& s);

// Handlers whose states are built: the refusal path for the others (trace
// line, 0) is the same as for a code that a built handler does not list.
int refuse_with_trace(const char* name, CoreSlot& s, int code);

}  // namespace zr70
