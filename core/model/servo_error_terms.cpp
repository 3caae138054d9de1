// Pose error, compliance scaling, the velocity law and the null-space terms of
// the Cartesian servo.
#include "core/model/servo_error_terms.hpp"

#include <cmath>

#include "core/model/parameters.hpp"

namespace zr70 {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadPerCountWindow = kTwoPi / 819200.0;

// Hand-frame form of a base-frame 3-vector: R^T a, R row by row.
void rotate_to_hand(const float r[9], const double a[3], double out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = r[j] * a[0] + r[3 + j] * a[1] + r[6 + j] * a[2];
}

void rotate_both_halves(const ArmPose& current, const double in[6], double out[6]) {
    rotate_to_hand(current.rotation, in, out);
    rotate_to_hand(current.rotation, in + 3, out + 3);
}

double clamp_abs(double x, double limit) {
    if (x > limit) return limit;
    if (x < -limit) return -limit;
    return x;
}

// Level thresholds of the S3 weight by governing quantity (rad or mm based, as planned).
constexpr double kS3Thresholds[3][4] = {
    {0.3490658503988889, 2.6179938779916667, 5.235987755983333, 8.726646259972224},
    {0.03490658503988889, 0.26179938779916667, 0.5235987755983333, 0.8726646259972223},
    {0.06981317007977778, 0.5235987755983333, 1.0471975511966667, 1.7453292519944446},
};
constexpr double kS3WeightCoefficient[5] = {6 * 0.0, 6 * 0.00039, 6 * 0.001015, 6 * 0.00125, 6 * 0.002031};
constexpr double kS3WeightCeiling = 12.0;

// A window narrower than this has no centre to steer toward.
constexpr double kEmptyWindowRad = 1e-9;

}  // namespace

void pose_error(const ArmPose& commanded, const ArmPose& current, double e[6]) {
    for (int i = 0; i < 3; ++i)
        e[i] = static_cast<double>(commanded.position[i]) - static_cast<double>(current.position[i]);
    double o[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const double c[3] = {current.rotation[k], current.rotation[3 + k], current.rotation[6 + k]};
        const double d[3] = {commanded.rotation[k], commanded.rotation[3 + k], commanded.rotation[6 + k]};
        o[0] += c[1] * d[2] - c[2] * d[1];
        o[1] += c[2] * d[0] - c[0] * d[2];
        o[2] += c[0] * d[1] - c[1] * d[0];
    }
    for (int i = 0; i < 3; ++i) e[3 + i] = 0.5 * o[i];
}

void error_to_tool(int32_t flag, const ArmPose& current, const double e[6], double e_tool[6]) {
    if (flag != 0) rotate_both_halves(current, e, e_tool);
}

void scale_error_by_override(int32_t flag, const float override_value[6], double e[6], double e_tool[6]) {
    double* chosen = flag == 0 ? e : e_tool;
    for (int r = 0; r < 6; ++r) chosen[r] *= static_cast<double>(override_value[r]);
}

void admittance_step(const Prm& prm, int32_t run_state, int32_t flag, AdmittanceState& state,
                     const double e[6], const double e_tool[6], double v[6], double v_tool[6]) {
    const double* in = flag == 0 ? e : e_tool;
    double* out = flag == 0 ? v : v_tool;
    const int gain_first = flag == 0 ? kPrmGainBase : kPrmGainTool;
    const double integral_limit[2] = {prm.f[kPrmIntegralLimitTrans], deg_to_rad(prm.f[kPrmIntegralLimitRot])};
    const double integral_gain[2] = {prm.f[kPrmGainBase + 6], prm.f[kPrmGainTool + 6]};
    const double speed_limit[2] = {prm.f[kPrmTipSpeedLimit], prm.f[kPrmOrientSpeedLimit]};
    for (int r = 0; r < 6; ++r) {
        const int half = r < 3 ? 0 : 1;
        const double f = in[r];
        if (run_state == 1) state.integral[r] = clamp_abs(state.integral[r] + f, integral_limit[half]);
        const double kp = prm.f[gain_first + r];
        out[r] = clamp_abs(kp * f + state.integral[r] * integral_gain[half], speed_limit[half]);
    }
}

void velocity_to_tool(int32_t flag, const ArmPose& current, const double v[6], double v_tool[6]) {
    if (flag != 1) rotate_both_halves(current, v, v_tool);
}

int32_t s3_speed_level(const Prm& prm, const S3SpeedInputs& in) {
    const int32_t q = in.governing_quantity;
    if (q < 1 || q > 3) return 0;
    double speed;
    if (in.mode_flag != 0) {
        speed = (q == 1 ? in.point_speed : in.point_second_speed) * in.move_speed;
    } else {
        speed = q == 1 ? 0.0 : static_cast<double>(prm.f[kPrmOrientSpeed]) * in.move_speed;
    }
    const double* t = kS3Thresholds[q - 1];
    for (int32_t level = 0; level < 4; ++level) {
        if (speed < t[level]) return level;
    }
    return 4;
}

double s3_weight_curve(int32_t level, double x_rad) {
    if (level < 0) level = 0;
    if (level > 4) level = 4;
    const double w = 1.0 + kS3WeightCoefficient[level] * x_rad * x_rad;
    return w < kS3WeightCeiling ? w : kS3WeightCeiling;
}

double s3_weight(const Prm& prm, const S3SpeedInputs& in, const ArmPose& commanded, const ArmPose& current) {
    const double x = static_cast<double>(commanded.joints[2]) - static_cast<double>(current.joints[2]);
    return s3_weight_curve(s3_speed_level(prm, in), x);
}

void joint_limit_potential(const int32_t joint_counts[7], const float upper_window[7],
                           const float lower_window[7], int32_t mode, double s3_weight_value,
                           double grad[7]) {
    double p[7];
    double g[7];
    for (int i = 0; i < 7; ++i) {
        const double q = joint_counts[i] * kRadPerCountWindow;
        const double hi = upper_window[i];
        const double lo = lower_window[i];
        if (std::fabs(hi - lo) < kEmptyWindowRad) {
            // An empty window would divide by zero; the joint is left out of the potential
            // (neutral factor, no gradient) rather than stopping every other joint's term.
            p[i] = 1.0;
            g[i] = 0.0;
            continue;
        }
        const double d = 2.0 / (hi - lo);
        // Outside its window P turns negative; taking its size keeps every gradient pointing
        // toward its window centre even when several joints are outside at once.
        p[i] = std::fabs(-d * d * (q - hi) * (q - lo));
        g[i] = -d * d * (2.0 * q - hi - lo);
    }
    for (int i = 0; i < 7; ++i) {
        double prod = g[i];
        for (int j = 0; j < 7; ++j) {
            if (j != i) prod *= p[j];
        }
        grad[i] = prod;
    }
    if (mode == 2) {
        const double s3 = s3_weight_value * grad[2];
        for (int i = 0; i < 7; ++i) grad[i] = 0.0;
        grad[2] = s3;
    }
}

double null_space_gain(double s3_gain, double current_s3_rad, const double qp[7], const double n[7],
                       double target_rad) {
    // A null-space vector without an S3 component cannot steer S3; dividing by a substitute
    // denominator would push the other joints out of the null space and move the tip.
    if (!(std::fabs(n[2]) >= 1e-6)) return 0.0;
    const double e = target_rad - current_s3_rad;
    return (s3_gain * e - qp[2]) / n[2];
}

}  // namespace zr70
