// The joint-space planners on a slot (the synchronised each-axis move and
// the timed each-axis move of code 999): their inputs from the slot, their
// plans in its motion record.
#pragma once

#include <cstdint>

#include "core/model/joint_planners.hpp"
#include "core/model/records.hpp"

namespace zr70 {

struct CoreSlot;

// Slot forms: read the slot's segment buffer (entry 0 start, entry 1 end),
// prm and cycle time, keep the plan in the slot's motion record. playback is 1
// for a playback "EACH" segment (code 21), whose speed and profile come from
// the start point. The limiting axis's clamp sets -(1010 + axis).
int32_t plan_joint_motion(CoreSlot& s, int playback, int code);
void joint_profile_eval(ArmPose& pose_out, CoreSlot& s, double k);
int32_t plan_joint_profile(CoreSlot& s);
void sample_joint_profile(ArmPose& pose_out, CoreSlot& s, double k);

}  // namespace zr70
