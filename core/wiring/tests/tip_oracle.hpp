// Test support of the live tip-motion tests: an oracle independent of the
// core's kinematics, the arm's tool frame as a product of homogeneous
// transforms along the chain z, y, z, y, z, y, z from the measured counts.
#pragma once

#include <array>
#include <cmath>

#include "core/wiring/tests/live_core.hpp"

namespace zr70::testing {

using Mat4 = std::array<double, 16>;
using Mat3 = std::array<double, 9>;

inline Mat4 mul(const Mat4& a, const Mat4& b) {
    Mat4 c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) c[4 * i + j] += a[4 * i + k] * b[4 * k + j];
    return c;
}
inline Mat4 rz(double q) {
    return {std::cos(q), -std::sin(q), 0, 0, std::sin(q), std::cos(q), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
inline Mat4 ry(double q) {
    return {std::cos(q), 0, std::sin(q), 0, 0, 1, 0, 0, -std::sin(q), 0, std::cos(q), 0, 0, 0, 0, 1};
}
inline Mat4 tr(double x, double y, double z) {
    return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
}
inline Mat3 rot3(const Mat4& m) {
    return {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
}

// The tool frame from the slot's measured joint counts; `wrist` gets the
// centre of the wrist (where the W1 and W2 axes meet).
inline Mat4 measured_tool(double* wrist = nullptr) {
    const Prm& prm = slot0().block.prm;
    // The counts of one cycle: the tasks rewrite them while we read, so read
    // until two reads agree (a mixed set would put the tip off its path).
    int32_t counts[kAxisCount], again[kAxisCount];
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (int i = 0; i < kAxisCount; ++i) counts[i] = word(slot0().block.servo_status[i]);
        for (int i = 0; i < kAxisCount; ++i) again[i] = word(slot0().block.servo_status[i]);
        bool same = true;
        for (int i = 0; i < kAxisCount; ++i) same = same && counts[i] == again[i];
        if (same) break;
    }
    double q[kAxisCount];
    for (int i = 0; i < kAxisCount; ++i) q[i] = counts[i] * kRadPerCount;
    const float* L = &prm.f[kPrmLinkLength];
    Mat4 t = tr(0, 0, L[0]);
    t = mul(mul(mul(t, rz(q[0])), ry(q[1])), tr(0, 0, L[1]));
    t = mul(mul(mul(t, rz(q[2])), ry(q[3])), tr(0, 0, L[3]));
    if (wrist != nullptr)
        for (int i = 0; i < 3; ++i) wrist[i] = t[4 * i + 3];
    t = mul(mul(mul(t, rz(q[4])), ry(q[5])), tr(0, 0, L[5]));
    t = mul(t, rz(q[6]));
    return mul(t, tr(prm.f[kPrmToolOffset], prm.f[kPrmToolOffset + 1],
                     prm.f[kPrmToolOffset + 2] + L[6] + prm.f[kPrmHandZOffset]));
}

}  // namespace zr70::testing
