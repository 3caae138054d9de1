// Rotation matrices of the arm's poses and frame records: the check of a
// frame's rotation and the tip angles the reply publishes.
#pragma once

#include <cstdint>

#include "core/model/records.hpp"

namespace zr70 {

// 0 when the nine floats (row-major) are a right-handed orthonormal rotation
// within the tolerances of a frame record, else -1.
int32_t check_noa(const float r[9]);

// out[0..2] the tip position, out[3..5] alpha, beta, gamma of R = Rz(gamma) Ry(beta) Rx(alpha).
void rotation_to_angles(const ArmPose& pose, float out[6]);

}  // namespace zr70
