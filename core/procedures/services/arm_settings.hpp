// The slot's settings that requests change and the steps read: the move
// and offset speeds, the time scale, the checking time, the overrides, the
// output hold and the I/O flags.
#pragma once

#include <cstdint>

namespace zr70 {

struct CoreSlot;

// Move speed factor and offset speed limit (start values 1.0 and 2.0).
int32_t set_move_speed(CoreSlot& s, float v);
double get_move_speed(CoreSlot& s);
int32_t set_offset_speed(CoreSlot& s, double v);
double get_offset_speed(CoreSlot& s);

// Simulation time scale: 1.0 to 100 / cycle ms + 0.01.
int32_t set_time_scale(CoreSlot& s, double scale);

// Checking-time limit of the watchdog, in 10 ms units (0..100).
int32_t set_checking_time(CoreSlot& s, int32_t n);
int32_t get_checking_time(CoreSlot& s);

// Speed overrides: the user one (0.01..1.0) and the internal one.
int32_t set_speed_override(CoreSlot& s, double value);
void set_internal_override(CoreSlot& s, double value);
double get_effective_override(CoreSlot& s);

// The output hold: 0 clears the output word when applied.
int32_t get_dlc_mode(CoreSlot& s);
int32_t set_dlc_mode(CoreSlot& s, int32_t value);
int32_t apply_dlc_mode(CoreSlot& s);

// I/O flags: kind 4 takes 0 or 1, kind 5 is the force-control mode.
int32_t set_io_flag(CoreSlot& s, int32_t kind, int32_t value);

}  // namespace zr70
