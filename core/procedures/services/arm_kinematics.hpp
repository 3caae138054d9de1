// The slot side of the kinematics: each slot's geometry from its parameters,
// and the per-cycle pose and work-sphere distance of the slot's records.
#pragma once

#include "core/model/parameters.hpp"
#include "core/model/records.hpp"

namespace zr70 {

struct CoreSlot;

// Rebuilds the slot's geometry from its control step's prm copy and configuration.
void apply_geometry(CoreSlot& s, const ArmConfig& config);
// Distance of the pose's wrist centre from the shoulder, with the slot's geometry.
double work_sphere_distance_of(CoreSlot& s, const ArmPose& pose);
// The per-cycle update: the slot's tool offset from its working prm, then the current
// pose from the slot's joint counts.
void update_joint_pose(CoreSlot& s);

}  // namespace zr70
