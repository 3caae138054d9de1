// The viewer's own transform chain from the seven joint angles to the flange
// and the tool point, in the chain frame (y along the base axis, 10 mm units).
#pragma once

#include <array>

#include "viewer/view_state.hpp"

namespace zr70::viewer {

inline constexpr int kJointCount = 7;

// Offset along the parent's y ahead of each joint's rotation, S1 to W2.
inline constexpr std::array<float, kJointCount> kLinkOffsetTable{0.0f, 31.7f, 45.0f, 0.0f, 48.0f, 0.0f, 7.0f};

// Distance of the tool point from the flange origin along the flange's y axis.
inline constexpr float kToolLength = 15.0f;

// Row-major 4x4 acting on column vectors: rotation upper-left, position in column 3.
using Mat4 = std::array<std::array<float, 4>, 4>;

Mat4 mat4_identity();

// a := a x b.
void mat4_multiply(Mat4& a, const Mat4& b);

// Runs the chain on the joint angles in degrees, S1 to W2.
Mat4 compute_flange_pose(const std::array<float, kJointCount>& angles_deg);

// Flange origin plus kToolLength along the flange's y axis.
Vec3f update_tool_point(const Mat4& flange);

// The scene shows the chain frame turned half about the vertical: (x, y, z) -> (-x, y, -z).
inline Vec3f chain_to_scene(const Vec3f& p) {
    return {-p.x, p.y, -p.z};
}

}  // namespace zr70::viewer
