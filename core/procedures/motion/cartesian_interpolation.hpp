// Set-points of a planned Cartesian motion: the tool pose of cycle k of a
// line, an arc or circle, or a resolved-motion-rate move, from the slot's
// Cartesian plan.
#pragma once

#include "core/model/records.hpp"

namespace zr70 {

struct CoreSlot;

// Path parameters s[3] of the plan at cycle index k (0 < k < N2).
void cartesian_path_parameters(CoreSlot& s, double k);

void line_pose_at(CoreSlot& s, ArmPose& pose, double k);
void arc_pose_at(CoreSlot& s, ArmPose& pose, double k);
void line_setpoint(ArmPose& pose_out, CoreSlot& s, double k);
void arc_setpoint(ArmPose& pose_out, CoreSlot& s, double k);
void cartesian_setpoint(ArmPose& pose_out, CoreSlot& s, double k);

}  // namespace zr70
