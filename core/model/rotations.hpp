// Rotation matrices of the arm's poses and frame records (row-major): the
// check of a frame's rotation, the tip angles the reply publishes, rotations
// about an axis or by yaw, pitch and roll, the angle between two rotations
// and the repair of a drifted one.
#pragma once

#include <cstdint>

#include "core/model/records.hpp"

namespace zr70 {

// 0 when the nine floats (row-major) are a right-handed orthonormal rotation
// within the tolerances of a frame record, else -1.
int32_t check_noa(const float r[9]);

// out[0..2] the tip position, out[3..5] alpha, beta, gamma of R = Rz(gamma) Ry(beta) Rx(alpha).
void rotation_to_angles(const ArmPose& pose, float out[6]);

// Rot(w, alpha) = cos a I + (1 - cos a) w w^T + sin a [w]x, row-major.
void axis_rotation(const double w[3], double alpha, double out[9]);

// The yaw-pitch-roll increment Rz(a[2]) Ry(a[1]) Rx(a[0]), row-major.
void rotation_increment(const double a[3], double m[9]);

// Makes the rotation (row-major; column j is hand axis j) orthonormal again,
// keeping the approach axis (column 2) and the plane of it and column 0.
void reorthonormalise(double r[9]);

// Angle between two row-major rotations, as the orientation check measures it.
double rotation_angle_between(const float current[9], const float commanded[9]);

}  // namespace zr70
