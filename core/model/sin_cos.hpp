// Sines and cosines in double for the per-cycle kinematics: a three-part
// reduction by pi/2 and polynomial kernels accurate to about one unit in the
// last place, inlined and branch-free so the seven joints of a pose overlap.
// Angles beyond a few turns go to the library.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace zr70 {

// Kernel for |x| <= 1024 (no branch, so that the joints of a pose overlap).
[[gnu::always_inline]] inline void sin_cos_reduced(double x, double* sine, double* cosine) {
    // x = k * pi/2 + r, |r| <= pi/4, with pi/2 in three parts: k times each of
    // the first two is exact, and the subtraction is compensated.
    constexpr double kTwoOverPi = 6.36619772367581382433e-01;
    constexpr double kPio2Part1 = 1.57079632673412561417e+00;
    constexpr double kPio2Part2 = 6.07710050630396597660e-11;
    constexpr double kPio2Tail = 2.02226624879595063154e-21;
    constexpr double kRoundShift = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
    const double shifted = x * kTwoOverPi + kRoundShift;
    const double k = shifted - kRoundShift;
    const double t = x - k * kPio2Part1;
    const double part2 = k * kPio2Part2;
    const double rough = t - part2;
    const double r = rough - (k * kPio2Tail - ((t - rough) - part2));
    const double z = r * r;

    const double s_poly = 8.33333333332248946124e-03 +
                          z * (-1.98412698298579493134e-04 +
                               z * (2.75573137070700676789e-06 +
                                    z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)));
    const double s = r + (z * r) * (-1.66666666666666324348e-01 + z * s_poly);

    const double w = z * z;
    const double c_poly = z * (4.16666666666666019037e-02 +
                               z * (-1.38888888888741095749e-03 + z * 2.48015872894767294178e-05)) +
                          w * w *
                              (-2.75573143513906633035e-07 +
                               z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11));
    const double half_z = 0.5 * z;
    const double one_minus = 1.0 - half_z;
    const double c = one_minus + (((1.0 - one_minus) - half_z) + z * c_poly);

    // Quadrant without branches: the quadrants of a pose's joints are random.
    // The shifted sum holds k in its low mantissa bits (1.5 * 2^52 is a multiple of 4).
    const int64_t quadrant = std::bit_cast<int64_t>(shifted) & 3;
    const double sa = (quadrant & 1) ? c : s;
    const double ca = (quadrant & 1) ? s : c;
    *sine = (quadrant & 2) ? -sa : sa;
    *cosine = ((quadrant + 1) & 2) ? -ca : ca;
}

// Sines and cosines of n angles (n at most 7 in use); angles beyond a few
// turns, or NaN, take the library's functions.
[[gnu::always_inline]] inline void sin_cos_n(int n, const double* x, double* sine, double* cosine) {
    bool far = false;
    for (int i = 0; i < n; ++i) {
        far |= !(std::fabs(x[i]) <= 1024.0);
        sin_cos_reduced(x[i], &sine[i], &cosine[i]);
    }
    if (far) {
        for (int i = 0; i < n; ++i) {
            if (!(std::fabs(x[i]) <= 1024.0)) {
                sine[i] = std::sin(x[i]);
                cosine[i] = std::cos(x[i]);
            }
        }
    }
}

inline void sin_cos(double x, double* sine, double* cosine) {
    sin_cos_n(1, &x, sine, cosine);
}

}  // namespace zr70
