// Resolved-rate control of the six-axis arm: the square 6 x 6 system solved in
// normalised units by Cramer's rule, shortened along its own direction when a
// joint would exceed its rate limit.
#pragma once

#include <cstdint>

#include "core/model/jacobian.hpp"
#include "core/model/rmrc_records.hpp"
#include "core/model/speed_ratios.hpp"

namespace zr70 {

struct SixAxisState {
    double previous_rates[7] = {0, 0, 0, 0, 0, 0, 0};  // seven-joint layout, S3 = 0
    double bounded_size = 0.0;                         // s1 of the last twist that had a direction
    SpeedRatioState ratios;
};

// Jn[r][k] = J[r][k] jl[k] / ts (rows 0..2) or / rs (rows 3..5), J columns 0..5.
void normalise_jacobian(const double jacobian[kJacobianWords], const double jl[6], double ts, double rs,
                        double jn[6][6]);

// w = (v[0..2] / ts, v[3..5] / rs). s[0] := |w| and u := w / |w|, s[1] := min(|w|, 1);
// for |w|^2 below 1e-10: s[0] := 0, u := 0 and s[1] keeps its value.
void normalise_twist(const double v[6], double ts, double rs, double u[6], double s[2]);

// Determinant by Crout's LU decomposition with implicit partial pivoting, in
// place. 0 at once for a zero row; a zero pivot counts as 1e-20.
double lu_determinant(double m[6][6]);

// c[k] = det of A with column k replaced by u.
void cramer_numerators(const double a[6][6], const double u[6], double c[6]);

// The rate step. dq comes in with the rates sent in the previous cycle (kept
// after -2202) and goes out in the seven-joint layout with dq[2] = 0.
void rmrc_step_6axis(const RmrcModel& model, SixAxisState& state, RmrcArmWords& words,
                     const double jacobian[kJacobianWords], const ArmPose& current, int32_t play_mode,
                     const double v[6], double dq[7], RmrcEvents& events);

}  // namespace zr70
