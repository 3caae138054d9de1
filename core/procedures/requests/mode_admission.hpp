// Admission of commands by the arm's control state: the 35 mode handlers
// the ModeTable names, dispatch to them, and the mode triples and command
// words they set.
#pragma once

#include <array>
#include <cstdint>

#include "core/procedures/services/mode_table.hpp"

namespace zr70 {

struct CoreSlot;

constexpr int kHandlerCount = 35;

// A mode handler: 1 accepted, 0 refused.
using ModeHandler = int (*)(CoreSlot& s, int code);

// The handler of each index, in index order.
extern const std::array<ModeHandler, kHandlerCount> HandlerTable;

int dispatch_mode_command(CoreSlot& s, int code);
int mode_handler_index(CoreSlot& s, int mode, int sub_mode);
void trace_refused_command(const char* name, CoreSlot& s, int code);

void set_arm_mode(CoreSlot& s, int mode, int sub_mode, int flag);
void set_mode_triple2(CoreSlot& s, int mode, int sub_mode, int flag);
void set_return_mode(CoreSlot& s, int mode, int sub_mode, int flag);
void set_mode_command(CoreSlot& s, int previous, int code, int argument);
void clear_arm_modes(CoreSlot& s);

void copy_command_params(CoreSlot& s);
void copy_target_words(CoreSlot& s);
// Target joints and their goal from the running playback segment: its start
// forward, its end otherwise.
void copy_segment_joints_to_target(CoreSlot& s);
int redundancy_change_in_motion(CoreSlot& s);

// Handlers whose states are built: the refusal path for the others (trace
// line, 0) is the same as for a code that a built handler does not list.
int refuse_with_trace(const char* name, CoreSlot& s, int code);

}  // namespace zr70
