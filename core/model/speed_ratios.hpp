// Slow-down ratios of the resolved-rate control: near the wrist singularity,
// near the joint limits and in the teaching speed mode. They give the joint-rate
// limits of each rate step and the normalising scales of the six-axis step.
#pragma once

#include <cstdint>

#include "core/model/kinematics.hpp"
#include "core/model/records.hpp"

namespace zr70 {

// One copy per rate-step variant (seven-axis, six-axis) and slot; private to the control task.
struct SpeedRatioState {
    double singular_ratio = 1.0;
    double teach_ratio = 1.0;
    double limit_ratio = 1.0;
    int32_t near_singular = 0;
    int32_t was_near_singular = 0;
    double commanded_ratio = 1.0;
    double limiting_ratio = 1.0;
    double joint_rate_limits[7] = {0, 0, 0, 0, 0, 0, 0};  // rad/s; six-axis: S1, S2, E1, E2, W1, W2
    double translation_scale = 0.0;                       // mm/s, six-axis step only
    double rotation_scale = 0.0;                          // rad/s, six-axis step only
};

struct SpeedRatioInputs {
    const Prm* prm;               // the parameter copy of the reply area
    const ArmGeometry* geometry;  // for the wrist point
    const ArmPose* current_pose;
    const double* previous_rates;  // seven joint rates of the variant's last step (S3 = 0 for six axes)
    int32_t play_mode;             // 0 play; otherwise a teaching speed mode
};

// Full-speed scales of the six-axis normalisation, times the commanded ratio.
constexpr double kTranslationScaleMmS = 70.7106782373095;
constexpr double kRotationScaleRadS = 0.26179938783333334;

// out[0] := commanded ratio, out[1] := limiting ratio. Result 0. A flag of 0
// leaves the wrist and teach slow-downs as they are (teach ratio 1).
int32_t compute_speed_ratios(SpeedRatioState& state, const SpeedRatioInputs& in, int32_t flag, double out[2]);
int32_t compute_speed_ratios_6axis(SpeedRatioState& state, const SpeedRatioInputs& in, double out[2]);

// The ratios, then the seven joint-rate limits prm[14 + i] x limiting ratio.
void update_speed_scales(SpeedRatioState& state, const SpeedRatioInputs& in, int32_t flag);
// The ratios, the translation and rotation scales and the six joint-rate limits.
void update_speed_scales_6axis(SpeedRatioState& state, const SpeedRatioInputs& in);

}  // namespace zr70
