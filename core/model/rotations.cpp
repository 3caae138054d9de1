// The rotation checks and angles of poses and frame records.
#include "core/model/rotations.hpp"

#include <cmath>

namespace zr70 {

int32_t check_noa(const float r[9]) {
    double c[3][3];
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) c[j][i] = r[j + 3 * i];
        const double len = std::sqrt(c[j][0] * c[j][0] + c[j][1] * c[j][1] + c[j][2] * c[j][2]);
        if (!(len >= 0.99 && len <= 1.01)) return -1;
    }
    const double n[3] = {c[0][1] * c[1][2] - c[0][2] * c[1][1], c[0][2] * c[1][0] - c[0][0] * c[1][2],
                         c[0][0] * c[1][1] - c[0][1] * c[1][0]};
    const double len_n = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double len_a = std::sqrt(c[2][0] * c[2][0] + c[2][1] * c[2][1] + c[2][2] * c[2][2]);
    const double d = len_n * std::sqrt(len_a);
    if (!(d >= 0.01)) return -1;
    const double t = (n[0] * c[2][0] + n[1] * c[2][1] + n[2] * c[2][2]) / d;
    return (t >= 0.99 && t <= 1.01) ? 0 : -1;
}

void rotation_to_angles(const ArmPose& pose, float out[6]) {
    const float* p = &pose.word[7];
    const float* r = &pose.word[10];
    auto small = [](double a, double b) { return a > -0.001 && a < 0.001 && b > -0.001 && b < 0.001; };
    const double r00 = r[0], r01 = r[1], r02 = r[2], r10 = r[3], r11 = r[4], r12 = r[5], r20 = r[6];
    const double gamma = small(r10, r00) ? 0.0 : std::atan2(r10, r00);
    const double cg = std::cos(gamma), sg = std::sin(gamma);
    const double c = cg * r00 + sg * r10;
    const double beta = small(-r20, c) ? 0.0 : std::atan2(-r20, c);
    const double sv = sg * r02 - cg * r12;
    const double kv = cg * r11 - sg * r01;
    const double alpha = small(sv, kv) ? 0.0 : std::atan2(sv, kv);
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out[3] = static_cast<float>(alpha);
    out[4] = static_cast<float>(beta);
    out[5] = static_cast<float>(gamma);
}

}  // namespace zr70
