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

}  // namespace zr70
