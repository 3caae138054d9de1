// Geometry of the arm: closed-form forward kinematics of the seven-joint chain
// (and of its six-axis variant), the joint pose from encoder counts, and the
// work sphere that the wrist centre may reach.
#pragma once

#include <cstdint>

#include "core/model/records.hpp"

namespace zr70 {

// Kinematic record of one arm slot, rebuilt whenever the parameters are applied.
// Lengths in mm. L2 and L4 are carried but enter no computation.
struct ArmGeometry {
    double L0, L1, L2, L3, L4, L5, L6;
    double sphere_radius;           // L1 + L3 - 7, the inner work-sphere radius
    double outer_radius;            // sphere_radius + 2
    double tool_x, tool_y, tool_z;  // tool offset in the hand frame
    double hand_z_offset;           // extra offset along the hand z axis
    int32_t axis_count;             // 6: no S3 (taken as 0), otherwise 7
};

// Builds the record from the seven link lengths L0..L6, the tool offset x, y, z,
// the extra hand z offset and the arm's axis count (6 gives a six-axis arm,
// any other value a seven-axis arm).
ArmGeometry make_arm_geometry(const float link_lengths_mm[7], const float tool_offset_mm[3],
                              float hand_z_offset_mm, int32_t axis_count);

// Refreshes the tool words of the record, for callers whose tool offset changed
// without a full parameter apply.
void set_tool_offset(ArmGeometry& geometry, const float tool_offset_mm[3], float hand_z_offset_mm);

// Hand rotation (row by row; column j is hand axis j in the base frame) and tip
// position for the given joint angles. On a six-axis arm S3 is taken as 0.
void forward_kinematics(const ArmGeometry& geometry, const float joints_rad[7], float rotation[9],
                        float position[3]);

// The per-cycle joint pose: joint words from the encoder counts, rotation and tip
// from the forward kinematics of those (float) angles, the extra words 0.
void joint_pose_from_counts(const ArmGeometry& geometry, const int32_t joint_counts[7],
                            float pose[kPoseWords]);

// Wrist centre (intersection of the W1 and W2 axes) of a tip pose.
void wrist_point(const ArmGeometry& geometry, float out[3], const float rotation[9], const float position[3]);

// Distance of the pose's wrist centre from the shoulder point (0, 0, L0).
// A sum that overflows single precision gives +infinity (beyond any sphere).
double work_sphere_distance(const ArmGeometry& geometry, const float pose[kPoseWords]);

constexpr int32_t kSphereCrossing = 0;
constexpr int32_t kSphereNoCrossing = -1;

// Parameter t of a usable crossing of the inner work sphere along the step d
// from the pose's wrist centre; callers move their position by t*d. With no
// usable crossing *t_out is 0 and the result is kSphereNoCrossing.
int32_t work_sphere_intersect(const ArmGeometry& geometry, const float pose[kPoseWords], const float d[3],
                              float* t_out);

}  // namespace zr70
