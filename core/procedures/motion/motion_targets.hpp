// Targets of commanded motions: the end point of the next segment (entry 1 of
// the segment buffer), taken from the command, a saved posture or the current
// teaching point, held inside the joint limits or the work sphere.
#pragma once

#include <cstdint>

#include "core/model/error_codes.hpp"

namespace zr70 {

struct CoreSlot;

// Clamps one each-axis target into [lower, upper]. Returns 0, or 1 when the
// value was changed (a value that is not a number keeps `present`).
int32_t clamp_joint_target(float* value, float upper, float lower, float present);

// Codes 9, 144, 999 (command values), 60 home, 61 escape, 62 safety, 33 and 75
// (current teaching point). Axes outside the command mask keep the present
// target; a clamped axis sets -(1030 + axis).
void set_joint_targets(CoreSlot& s, int32_t code);

// Cartesian targets from the start pose in entry 0 (codes 131/132, 136/139, 141..143).
int32_t set_position_target(CoreSlot& s, int32_t code);
int32_t set_orientation_target(CoreSlot& s, int32_t code);
int32_t set_frame_target(CoreSlot& s, int32_t code);

// The current pose into the target: flags 1 the joints (from the servo
// counts), 2 the Cartesian words.
void copy_current_to_target(CoreSlot& s, int flags);
void copy_current_joints_to_target(CoreSlot& s);

}  // namespace zr70
