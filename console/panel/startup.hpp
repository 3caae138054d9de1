// The console's start-up: Main (globals, library initialisation, the arm
// choice, the main panel) and starting control of the chosen arm.
#pragma once

#include <cstdint>

#include "console/core/program.hpp"

namespace zr70::console {

// The program's entry: start folder and globals, zr_ini_sys, the modal arm
// choice, then the main panel; the program ends when the choice is left.
void Main();

// What the arm choice's Select does for arm once the operator has confirmed the
// start, in simulation or on the actual machine: error-log housekeeping, the day's start-up log lines,
// zr_opn_arm, the start of control (with the magnification dialog on a first
// simulation start), the number of axes, the extended I/O flag and the
// magnification. Returns 0 once control has been started (whatever the start
// routines answered), the negative result of zr_opn_arm when the arm could not
// be opened (logged and shown; nothing is started), or kStartEnded when the
// program ended on the way (the magnification dialog was left without Set).
inline constexpr int32_t kStartEnded = 1;
int32_t StartArmControl(int32_t arm, bool simulation);

}  // namespace zr70::console
