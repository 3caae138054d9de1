// The slot's error word and event counters, and the count of its commands.
#pragma once

#include <cstdint>

namespace zr70 {

struct CoreSlot;

// Error word (event counter 15): -1002 never replaces a pending error.
void set_arm_error(CoreSlot& s, int32_t code);
int32_t get_arm_error(CoreSlot& s);
void clear_arm_error(CoreSlot& s);
// The event counters of the working record; the reply task publishes them
// into the block for the clients.
void bump_event_counter(CoreSlot& s, int k);
int32_t event_counter(CoreSlot& s, int k);

void bump_command_count(CoreSlot& s);
void clear_command_count(CoreSlot& s);
int32_t get_command_count(CoreSlot& s);

}  // namespace zr70
