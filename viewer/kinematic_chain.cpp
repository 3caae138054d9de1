// Flange pose and tool point of the viewer's chain, in single precision.
#include "viewer/kinematic_chain.hpp"

#include <cmath>

namespace zr70::viewer {
namespace {

constexpr double kDegToRad = 0.017453292519943334;

// Joint i's matrix: the offset along the parent's y first, then the rotation,
// about y for S1, S3, E2, W2 and about x for S2, E1, W1.
Mat4 joint_matrix(int i, float angle_deg) {
    const float theta = float(angle_deg * kDegToRad);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    Mat4 m = mat4_identity();
    if (i % 2 == 0) {
        m[0] = {c, 0.0f, s, 0.0f};
        m[2] = {-s, 0.0f, c, 0.0f};
    } else {
        m[1] = {0.0f, c, -s, 0.0f};
        m[2] = {0.0f, s, c, 0.0f};
    }
    m[1][3] = kLinkOffsetTable[std::size_t(i)];
    return m;
}

}  // namespace

Mat4 mat4_identity() {
    Mat4 m{};
    for (int i = 0; i < 4; ++i) m[std::size_t(i)][std::size_t(i)] = 1.0f;
    return m;
}

void mat4_multiply(Mat4& a, const Mat4& b) {
    Mat4 t{};
    for (std::size_t r = 0; r < 4; ++r) {
        for (std::size_t c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (std::size_t k = 0; k < 4; ++k) sum += a[r][k] * b[k][c];
            t[r][c] = sum;
        }
    }
    a = t;
}

Mat4 compute_flange_pose(const std::array<float, kJointCount>& angles_deg) {
    Mat4 t = mat4_identity();
    for (int i = 0; i < kJointCount; ++i) mat4_multiply(t, joint_matrix(i, angles_deg[std::size_t(i)]));
    return t;
}

Vec3f update_tool_point(const Mat4& f) {
    return {f[0][3] + kToolLength * f[0][1], f[1][3] + kToolLength * f[1][1],
            f[2][3] + kToolLength * f[2][1]};
}

}  // namespace zr70::viewer
