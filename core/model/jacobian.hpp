// Closed-form Jacobian of the arm for the flange point: joint rates to the
// flange velocity (rows 0..2, mm/rad) and the hand's angular velocity (rows
// 3..5), both expressed in the hand frame.
#pragma once

#include <cstdint>

#include "core/model/kinematics.hpp"

namespace zr70 {

// The slot's jacobian is 7 x 7 doubles row by row (element (r, c) at 7*r + c);
// row 6 is never written.
constexpr int32_t kJacobianSize = 7;
constexpr int32_t kJacobianWords = kJacobianSize * kJacobianSize;

// Seven-axis arm: rows 0..5, columns 0..6 (S1..W2) written. q in radians.
void jacobian_7axis(const ArmGeometry& geometry, const double q_rad[7], double jacobian[kJacobianWords]);

// Six-axis arm: q in the seven-joint layout, S3 (q[2]) taken as 0; columns
// 0..5 hold S1, S2, E1, E2, W1, W2; column 6 and row 6 keep what they held.
void jacobian_6axis(const ArmGeometry& geometry, const double q_rad[7], double jacobian[kJacobianWords]);

// Per-cycle form: the angles are the encoder counts times kRadPerCount, kept in
// double; the geometry's axis count picks the six- or seven-axis layout.
void jacobian_from_counts(const ArmGeometry& geometry, const int32_t joint_counts[7],
                          double jacobian[kJacobianWords]);

}  // namespace zr70
