// Task 8's teaching-point generation: the commands that add points (single
// points and CP recording) and the step that inserts them after each tick.
#pragma once

#include <cstdint>

namespace zr70 {

struct CoreSlot;

// True when code is a point-generating command; it is then handled here.
bool is_point_generation_code(int32_t code);
void point_generation_command(CoreSlot& s, int32_t code);
// After every tick of the slot, whatever the supervision state.
void point_generation_tick(CoreSlot& s);

// Most nodes a slot's list takes from continuous-path recording; a recording that reaches it
// ends with kErrCpLimit rather than running the core out of memory.
inline constexpr int32_t kMaxCpListNodes = 100000;
// One continuous-path point (codes 28 and 65): a kind-0 point after (or before) the current one,
// with the work-sphere test; key names the key an empty list starts. kErrCpLimit once the list holds
// kMaxCpListNodes nodes.
int32_t insert_cp_point(CoreSlot& s, int32_t key, bool before);

}  // namespace zr70
