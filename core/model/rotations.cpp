// The rotation checks and angles of poses and frame records.
#include "core/model/rotations.hpp"

#include <cmath>

namespace zr70 {

int32_t check_noa(const float r[9]) {
    double c[3][3];
    for (int j = 0; j < 3; ++j) {
        // c[j] holds column j, so c[1] is r[1], r[4], r[7].
        for (int i = 0; i < 3; ++i) c[j][i] = r[j + 3 * i];
        const double len = std::sqrt(c[j][0] * c[j][0] + c[j][1] * c[j][1] + c[j][2] * c[j][2]);
        // The negated range also refuses a NaN length, for which both comparisons are false.
        if (!(len >= 0.99 && len <= 1.01)) return -1;
    }
    const double n[3] = {c[0][1] * c[1][2] - c[0][2] * c[1][1], c[0][2] * c[1][0] - c[0][0] * c[1][2],
                         c[0][0] * c[1][1] - c[0][1] * c[1][0]};
    const double len_n = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double len_a = std::sqrt(c[2][0] * c[2][0] + c[2][1] * c[2][1] + c[2][2] * c[2][2]);
    const double d = len_n * std::sqrt(len_a);
    // Nearly parallel columns 0 and 1 have almost no cross product to divide by. At 0.5 degrees
    // apart its length is about 0.0087, so they are refused.
    if (!(d >= 0.01)) return -1;
    const double t = (n[0] * c[2][0] + n[1] * c[2][1] + n[2] * c[2][2]) / d;
    // t is close to the cosine between that cross product and column 2; a left-handed set gives
    // about -1 and fails.
    return (t >= 0.99 && t <= 1.01) ? 0 : -1;
}

void rotation_to_angles(const ArmPose& pose, float out[6]) {
    const float* p = &pose.word[7];
    const float* r = &pose.word[10];
    // With both arguments near zero, atan2 would turn noise into an arbitrary angle, so 0 is used.
    // At beta = 90 degrees r00 and r10 vanish: gamma becomes 0 and alpha carries the remaining
    // turn.
    auto small = [](double a, double b) { return a > -0.001 && a < 0.001 && b > -0.001 && b < 0.001; };
    const double r00 = r[0], r01 = r[1], r02 = r[2], r10 = r[3], r11 = r[4], r12 = r[5], r20 = r[6];
    const double gamma = small(r10, r00) ? 0.0 : std::atan2(r10, r00);
    const double cg = std::cos(gamma), sg = std::sin(gamma);
    const double c = cg * r00 + sg * r10;
    const double beta = small(-r20, c) ? 0.0 : std::atan2(-r20, c);
    // Undoing gamma leaves sin(alpha) in sv and cos(alpha) in kv, with no division by cos(beta).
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

// w must be a unit vector, as it is not normalised here. For w = (0, 0, 1) and 90 degrees the
// first row is (0, -1, 0).
void axis_rotation(const double w[3], double alpha, double out[9]) {
    const double c = std::cos(alpha), sn = std::sin(alpha), v = 1.0 - c;
    out[0] = c + v * w[0] * w[0];
    out[1] = v * w[0] * w[1] - sn * w[2];
    out[2] = v * w[0] * w[2] + sn * w[1];
    out[3] = v * w[1] * w[0] + sn * w[2];
    out[4] = c + v * w[1] * w[1];
    out[5] = v * w[1] * w[2] - sn * w[0];
    out[6] = v * w[2] * w[0] - sn * w[1];
    out[7] = v * w[2] * w[1] + sn * w[0];
    out[8] = c + v * w[2] * w[2];
}

// Angles are in radians; on a column vector a[0] about x acts first and a[2] about z last.
void rotation_increment(const double a[3], double m[9]) {
    const double c0 = std::cos(a[0]), s0 = std::sin(a[0]);
    const double c1 = std::cos(a[1]), s1 = std::sin(a[1]);
    const double c2 = std::cos(a[2]), s2 = std::sin(a[2]);
    m[0] = c2 * c1;
    m[1] = c2 * s1 * s0 - s2 * c0;
    m[2] = c2 * s1 * c0 + s2 * s0;
    m[3] = s2 * c1;
    m[4] = s2 * s1 * s0 + c2 * c0;
    m[5] = s2 * s1 * c0 - c2 * s0;
    m[6] = -s1;
    m[7] = c1 * s0;
    m[8] = c1 * c0;
}

// Works on copies, so both early returns leave r untouched. The old column 1 is never read;
// rebuilding it from the other two makes the result right-handed.
void reorthonormalise(double r[9]) {
    double n[3] = {r[0], r[3], r[6]};
    double a[3] = {r[2], r[5], r[8]};
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (!(la > 0.0)) return;
    for (double& x : a) x /= la;
    // o = a x n, then n = o x a: n stays in the plane of a and the old n.
    double o[3] = {a[1] * n[2] - a[2] * n[1], a[2] * n[0] - a[0] * n[2], a[0] * n[1] - a[1] * n[0]};
    const double lo = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    // Column 0 parallel to column 2 defines no plane to keep.
    if (!(lo > 1e-9)) return;
    for (double& x : o) x /= lo;
    n[0] = o[1] * a[2] - o[2] * a[1];
    n[1] = o[2] * a[0] - o[0] * a[2];
    n[2] = o[0] * a[1] - o[1] * a[0];
    for (int i = 0; i < 3; ++i) {
        r[3 * i] = n[i];
        r[3 * i + 1] = o[i];
        r[3 * i + 2] = a[i];
    }
}

// M is C times D transposed. Its antisymmetric part gives twice the sine and its trace the cosine,
// and atan2 stays accurate near 0 and 180 degrees. A quarter turn about z against identity gives s
// = 2, trace 1, hence atan2(1, 0), 90 degrees.
double rotation_angle_between(const float C[9], const float D[9]) {
    double M[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += static_cast<double>(C[3 * i + k]) * D[3 * j + k];
            M[i][j] = sum;
        }
    const double a = M[2][1] - M[1][2], b = M[0][2] - M[2][0], c = M[1][0] - M[0][1];
    const double s = std::sqrt(a * a + b * b + c * c);
    return std::atan2(s / 2.0, (M[0][0] + M[1][1] + M[2][2] - 1.0) / 2.0);
}

}  // namespace zr70
