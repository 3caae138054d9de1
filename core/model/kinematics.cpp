// Forward kinematics of the ZR70 chain: S1 z, S2 y, (L1), S3 z, E1 y, (L3),
// E2 z, W1 y, (L5), W2 z, then the tool. Double arithmetic, float storage.
#include "core/model/kinematics.hpp"

#include <cmath>
#include <limits>

#include "core/model/sin_cos.hpp"

namespace zr70 {

namespace {

// r := r * Rz(angle), with c, s its cosine and sine; r is 3x3 row by row.
inline void turn_about_z(double r[9], double c, double s) {
    for (int i = 0; i < 3; ++i) {
        const double x = r[3 * i], y = r[3 * i + 1];
        r[3 * i] = c * x + s * y;
        r[3 * i + 1] = c * y - s * x;
    }
}

// r := r * Ry(angle).
inline void turn_about_y(double r[9], double c, double s) {
    for (int i = 0; i < 3; ++i) {
        const double x = r[3 * i], z = r[3 * i + 2];
        r[3 * i] = c * x - s * z;
        r[3 * i + 2] = s * x + c * z;
    }
}

// p += length * (column 2 of r): a translation along the moving z axis.
inline void advance_along_z(double p[3], const double r[9], double length) {
    p[0] += length * r[2];
    p[1] += length * r[5];
    p[2] += length * r[8];
}

}  // namespace

ArmGeometry make_arm_geometry(const float link_lengths_mm[7], const float tool_offset_mm[3],
                              float hand_z_offset_mm, int32_t axis_count) {
    ArmGeometry g{};
    g.L0 = link_lengths_mm[0];
    g.L1 = link_lengths_mm[1];
    g.L2 = link_lengths_mm[2];
    g.L3 = link_lengths_mm[3];
    g.L4 = link_lengths_mm[4];
    g.L5 = link_lengths_mm[5];
    g.L6 = link_lengths_mm[6];
    g.sphere_radius = g.L1 + g.L3 - 7.0;
    g.outer_radius = g.sphere_radius + 2.0;
    g.axis_count = axis_count == 6 ? 6 : 7;
    set_tool_offset(g, tool_offset_mm, hand_z_offset_mm);
    return g;
}

void set_tool_offset(ArmGeometry& geometry, const float tool_offset_mm[3], float hand_z_offset_mm) {
    geometry.tool_x = tool_offset_mm[0];
    geometry.tool_y = tool_offset_mm[1];
    geometry.tool_z = tool_offset_mm[2];
    geometry.hand_z_offset = hand_z_offset_mm;
}

void forward_kinematics(const ArmGeometry& g, const float joints_rad[7], float rotation[9],
                        float position[3]) {
    double q[7], c[7], s[7];
    for (int i = 0; i < 7; ++i) q[i] = joints_rad[i];
    if (g.axis_count == 6) q[2] = 0.0;
    sin_cos_n(7, q, s, c);
    double r[9] = {c[0], -s[0], 0.0, s[0], c[0], 0.0, 0.0, 0.0, 1.0};
    double p[3] = {0.0, 0.0, g.L0};
    turn_about_y(r, c[1], s[1]);
    advance_along_z(p, r, g.L1);
    turn_about_z(r, c[2], s[2]);
    turn_about_y(r, c[3], s[3]);
    advance_along_z(p, r, g.L3);
    turn_about_z(r, c[4], s[4]);
    turn_about_y(r, c[5], s[5]);
    advance_along_z(p, r, g.L5);
    turn_about_z(r, c[6], s[6]);
    const double tz = g.tool_z + g.L6 + g.hand_z_offset;
    for (int i = 0; i < 3; ++i) {
        p[i] += g.tool_x * r[3 * i] + g.tool_y * r[3 * i + 1] + tz * r[3 * i + 2];
        position[i] = static_cast<float>(p[i]);
    }
    for (int i = 0; i < 9; ++i) rotation[i] = static_cast<float>(r[i]);
}

void joint_pose_from_counts(const ArmGeometry& geometry, const int32_t joint_counts[7],
                            float pose[kPoseWords]) {
    for (int i = 0; i < 7; ++i)
        pose[kPoseJointsWord + i] = static_cast<float>(joint_counts[i] * kRadPerCount);
    forward_kinematics(geometry, pose + kPoseJointsWord, pose + kPoseRotationWord, pose + kPosePositionWord);
    for (int i = kPoseExtraWord; i < kPoseWords; ++i) pose[i] = 0.0f;
}

void wrist_point(const ArmGeometry& g, float out[3], const float rotation[9], const float position[3]) {
    const float tx = static_cast<float>(g.tool_x);
    const float ty = static_cast<float>(g.tool_y);
    const float k = static_cast<float>(g.L5 + g.L6 + g.tool_z + g.hand_z_offset);
    for (int i = 0; i < 3; ++i)
        out[i] = position[i] - (tx * rotation[3 * i] + ty * rotation[3 * i + 1] + k * rotation[3 * i + 2]);
}

double work_sphere_distance(const ArmGeometry& g, const float pose[kPoseWords]) {
    float w[3];
    wrist_point(g, w, pose + kPoseRotationWord, pose + kPosePositionWord);
    const double wz = static_cast<double>(w[2]) - g.L0;
    const float sum =
        static_cast<float>(static_cast<double>(w[0]) * w[0] + static_cast<double>(w[1]) * w[1] + wz * wz);
    // An overflowing (or non-finite) sum means "far outside": callers refuse it.
    if (!std::isfinite(sum)) return std::numeric_limits<double>::infinity();
    return std::sqrt(static_cast<double>(sum));
}

int32_t work_sphere_intersect(const ArmGeometry& g, const float pose[kPoseWords], const float d[3],
                              float* t_out) {
    *t_out = 0.0f;
    float w[3];
    wrist_point(g, w, pose + kPoseRotationWord, pose + kPosePositionWord);
    w[2] -= static_cast<float>(g.L0);
    const float radius = static_cast<float>(g.sphere_radius);
    const float a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const float b = 2.0f * (d[0] * w[0] + d[1] * w[1] + d[2] * w[2]);
    const float c = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - radius * radius;
    const float disc = b * b - 4.0f * a * c;
    // Overflow in any term would turn the roots into NaN: treat as no crossing.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(disc))
        return kSphereNoCrossing;
    if (a == 0.0f || disc <= 0.0f) return kSphereNoCrossing;
    const float root = std::sqrt(disc);
    const float t1 = (-b + root) / (2.0f * a);
    const float t2 = (-b - root) / (2.0f * a);
    if (!std::isfinite(t1) || !std::isfinite(t2)) return kSphereNoCrossing;
    float t = 0.0f;
    if (t1 > 0.0f && t2 > 0.0f) {
        // Outside and heading for the sphere: t2 is the entry, t1 the exit.
        // The exit counts only while the step itself passes it; an exit beyond
        // the step's end lies on the sphere's far side.
        if (a * t1 < 5.0f)
            t = t2;
        else if (a * t2 < 5.0f && t1 <= 1.0f)
            t = t1;
    } else if (t1 > 0.0f || t2 > 0.0f) {
        // Inside: t1 is the exit; a crossing closer than 1 mm is not taken.
        const float length = std::sqrt(a);
        if (length * t1 >= 1.0f)
            t = t1;
        else if (length * t2 >= 1.0f)
            t = t2;
    }
    *t_out = t;
    return t > 0.0f ? kSphereCrossing : kSphereNoCrossing;
}

}  // namespace zr70
