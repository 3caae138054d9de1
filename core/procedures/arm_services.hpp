// Small per-slot services shared by the core's tasks, on the slot's records: the error word and the
// event counters, the command count, the speed and time settings, the
// checking time, the overrides and the rotation check of a frame record.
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

// 0 when the nine floats (row-major) are a right-handed orthonormal rotation
// within the tolerances of a frame record, else -1.
int32_t check_noa(const float r[9]);

// I/O flags: kind 4 takes 0 or 1, kind 5 is the force-control mode.
int32_t set_io_flag(CoreSlot& s, int32_t kind, int32_t value);

}  // namespace zr70
