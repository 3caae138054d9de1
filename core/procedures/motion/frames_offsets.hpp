// Coordinate frames and position offsets of a slot: the frame rotation that
// carries taught poses from the user frame into base coordinates, the path
// rotation of a running arc, and the four rate-limited offset integrators
// whose sum the control step adds to the commanded tip position.
#pragma once

#include <cstdint>

#include "core/model/records.hpp"

namespace zr70 {

struct CoreSlot;

// F from the two frames of the working record (frame 1 = frames[0], frame 2 = frames[1]).
void combine_base_tool_rotation(CoreSlot& s);
// p := F (p - p2) + p1 and R := F R on the tip words of `pose`.
void user_to_base_pose(CoreSlot& s, ArmPose& pose);
// The path rotation G of the slot's Cartesian plan := identity.
void reset_frame_rotation(CoreSlot& s);
// out := (F G) v: a vector given in the user frame along the path, in base coordinates.
void transform_vector(CoreSlot& s, const float v[3], float out[3]);
// One integrator (member 1 to 4) steps its integrated offset towards its request.
void offset_integrator(CoreSlot& s, int member);
// Adds the four integrated offsets to the tip position of `pose`.
void offset_sum(CoreSlot& s, ArmPose& pose);
// Zeroes the integrators whose bit (1 << k, k = 0..3) is in the mask.
void clear_offset_integrators(CoreSlot& s, int32_t mask);

// One component of an integrator step: the change clipped to +-limit (a
// clipped value of zero or more becomes +limit).
double clip_offset_step(double change, double limit);

}  // namespace zr70
