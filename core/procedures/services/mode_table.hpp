// The arm's control states: the 6x15 ModeTable from (control mode, sub-mode)
// to a mode handler's index, and the state number clients see.
#pragma once

#include <array>
#include <cstdint>

namespace zr70 {

struct CoreSlot;

constexpr int kControlModes = 6;
constexpr int kSubModes = 15;

// (control mode, sub-mode) -> handler index.
inline constexpr std::array<std::array<int8_t, kSubModes>, kControlModes> ModeTable = {{
    {3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 8, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {17, 16, 10, 15, 22, 29, 32, 34, 1, 1, 1, 1, 1, 1, 1},
    {14, 13, 21, 18, 19, 18, 25, 26, 27, 28, 30, 31, 33, 1, 1},
    {1, 1, 11, 12, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
}};

// The ModeTable's entry of a (control mode, sub-mode) pair inside its bounds.
int mode_table_entry(int mode, int sub_mode);

// The state number of the slot's mode triple: the ModeTable's entry, 23 and
// 24 for entries 15 and 21 without the flag, -1 outside the table.
int arm_state_number(CoreSlot& s);

}  // namespace zr70
