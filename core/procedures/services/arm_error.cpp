// The slot's error word, event counters and command count.
#include "core/procedures/services/arm_error.hpp"

#include "core/model/error_codes.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// Keeps a slot's error word, event counters and command count, with the error word stored as
// counter kEventResult, so bump_event_counter or event_counter on that index reaches the same word
// as the error functions.
void set_arm_error(CoreSlot& s, int32_t code) {
    int32_t& word = s.block.event_counters[kEventResult];
    if (code == kErrUnavailableInMode) {
        if (word == 0) word = code;
        return;
    }
    // Zero lands here too, so passing 0 drops a pending error just as clear_arm_error does.
    word = code;
}

int32_t get_arm_error(CoreSlot& s) {
    return s.block.event_counters[kEventResult];
}

void clear_arm_error(CoreSlot& s) {
    s.block.event_counters[kEventResult] = 0;
}

void bump_event_counter(CoreSlot& s, int k) {
    if (k < 0 || k >= 24) return;
    ++s.block.event_counters[k];
}

int32_t event_counter(CoreSlot& s, int k) {
    if (k < 0 || k >= 24) return 0;
    return s.block.event_counters[k];
}

void bump_command_count(CoreSlot& s) {
    ++s.state.command_count;
}
void clear_command_count(CoreSlot& s) {
    s.state.command_count = 0;
}
int32_t get_command_count(CoreSlot& s) {
    return s.state.command_count;
}

}  // namespace zr70
