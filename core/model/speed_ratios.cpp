// Resolved-rate speed ratios of the seven- and six-axis rate steps.
#include "core/model/speed_ratios.hpp"

#include <cmath>

#include "core/model/parameters.hpp"

namespace zr70 {
namespace {

// Joints of the wrist whose speed on entry into the singular zone sets the slow-down.
constexpr int kWristJoints[3] = {4, 5, 6};  // E2, W1, W2
// Six-axis joint order in the seven-joint layout.
constexpr int kSixAxisJoints[6] = {0, 1, 3, 4, 5, 6};

int32_t compute_ratios(SpeedRatioState& st, const SpeedRatioInputs& in, bool with_slowdowns, double out[2]) {
    const Prm& prm = *in.prm;
    const ArmPose& pose = *in.current_pose;
    double vmax[7];
    // In a teaching mode the teach limits replace the maximum speeds, both for the wrist shares
    // and for the joint-limit ratio below.
    const int vmax_first = in.play_mode != 0 ? kPrmTeachLimit : kPrmMaxJointSpeed;
    for (int i = 0; i < 7; ++i) vmax[i] = prm.f[vmax_first + i];

    st.teach_ratio = 1.0;
    if (with_slowdowns) {
        if (in.play_mode != 0) {
            for (int i = 0; i < 7; ++i) {
                const float max_speed = prm.f[kPrmMaxJointSpeed + i];
                if (!(max_speed > 0.0f)) continue;  // never divide by a non-positive maximum
                const float q = prm.f[kPrmTeachLimit + i] / max_speed;
                // The tightest joint decides: a teach limit of 0.5 against a maximum of 2.0 gives
                // a ratio of 0.25 for all joints.
                if (q < st.teach_ratio) st.teach_ratio = q;
            }
        }
        if (st.teach_ratio > 1.0) st.teach_ratio = 1.0;
        double rate = prm.f[kPrmSpeedRatioRate];
        if (rate < 0.001) rate = 1.0;
        // Gradual recovery, paused while the previous call was inside the singular zone. A rate of
        // 5 adds 0.005 per call, so a ratio of 0.2 needs 160 calls to return to 1.
        if (st.was_near_singular == 0) st.singular_ratio += rate / 1000.0;

        float wrist[3];
        wrist_point(*in.geometry, wrist, pose.rotation, pose.position);
        const double radius = prm.f[kPrmBaseSingularRadius];
        const double w1_deg = std::fabs(rad_to_deg(pose.joints[5]));
        const double r2 = static_cast<double>(wrist[0]) * wrist[0] + static_cast<double>(wrist[1]) * wrist[1];
        // Near singular means a nearly straight W1 or a wrist point close to the base z axis; the
        // distance is compared squared, which saves the root.
        st.near_singular = (w1_deg < prm.f[kPrmWristSingularAngle] || r2 < radius * radius) ? 1 : 0;

        // Acts on the entry into the zone alone, so the ratio then stays fixed until the arm has
        // left. A wrist joint at 0.6 of 2.0 rad/s gives 0.3, unless the floor parameter is higher.
        if (st.near_singular == 1 && st.was_near_singular == 0) {
            double m = 0.0;
            for (int i : kWristJoints) {
                if (!(vmax[i] > 0.0)) continue;
                const double share = in.previous_rates[i] / vmax[i];
                if (share > m) m = share;
            }
            if (m > 1.0) m = 1.0;
            if (prm.f[kPrmSingularRatioFloor] > m) m = prm.f[kPrmSingularRatioFloor];
            st.singular_ratio = m;
        }
        if (st.singular_ratio > 1.0) st.singular_ratio = 1.0;
    }

    st.limit_ratio = 1.0;
    const double a = deg_to_rad(3.0);
    for (int i = 0; i < 7; ++i) {
        if (!(vmax[i] > 0.0)) continue;  // a joint without a usable speed has no ratio of its own
        const double q = pose.joints[i];
        const double upper = prm.f[kPrmUpperLimit + i];
        const double lower = prm.f[kPrmLowerLimit + i];
        const double c = (upper + lower) / 2.0;
        // Distance to the nearer edge, whatever the direction of motion; a joint outside its
        // window counts as on the edge.
        double d = q < c ? q - lower : upper - q;
        if (d < 0.0) d = 0.0;
        // With vmax = 2 rad/s, 1.5 degrees from the edge gives 1.5 / 3 / 2 = 0.25, and full speed
        // returns at 6 degrees. The floor of 0.1 lets a joint at its limit still move away.
        double e = d / a / vmax[i];
        if (e > 1.0) e = 1.0;
        if (e < 0.1) e = 0.1;
        if (e < st.limit_ratio) st.limit_ratio = e;
    }

    const double commanded = prm.f[kPrmSpeedRatio];
    st.commanded_ratio = commanded < 1.0 ? commanded : 1.0;
    double limiting = 1.0;
    if (st.singular_ratio < limiting) limiting = st.singular_ratio;
    if (st.teach_ratio < limiting) limiting = st.teach_ratio;
    if (st.limit_ratio < limiting) limiting = st.limit_ratio;
    st.limiting_ratio = limiting;
    out[0] = st.commanded_ratio;
    out[1] = st.limiting_ratio;
    // Skipped without slow-downs, so such a call does not disturb the detection of the next entry.
    if (with_slowdowns) st.was_near_singular = st.near_singular;
    return 0;
}

}  // namespace

int32_t compute_speed_ratios(SpeedRatioState& state, const SpeedRatioInputs& in, int32_t flag,
                             double out[2]) {
    return compute_ratios(state, in, flag != 0, out);
}

int32_t compute_speed_ratios_6axis(SpeedRatioState& state, const SpeedRatioInputs& in, double out[2]) {
    return compute_ratios(state, in, true, out);
}

void update_speed_scales(SpeedRatioState& state, const SpeedRatioInputs& in, int32_t flag) {
    double pair[2];
    // The results are read from the state; pair merely satisfies the signature.
    compute_speed_ratios(state, in, flag, pair);
    for (int i = 0; i < 7; ++i)
        state.joint_rate_limits[i] = in.prm->f[kPrmMaxJointSpeed + i] * state.limiting_ratio;
}

void update_speed_scales_6axis(SpeedRatioState& state, const SpeedRatioInputs& in) {
    double pair[2] = {1.0, 1.0};
    compute_speed_ratios_6axis(state, in, pair);
    // The commanded ratio scales the twist's units and the limiting ratio the joint limits, so the
    // two act separately in the rate step.
    state.translation_scale = state.commanded_ratio * kTranslationScaleMmS;
    state.rotation_scale = state.commanded_ratio * kRotationScaleRadS;
    for (int k = 0; k < 6; ++k)
        state.joint_rate_limits[k] = in.prm->f[kPrmMaxJointSpeed + kSixAxisJoints[k]] * state.limiting_ratio;
    // Six axes fill six entries; the seventh is cleared.
    state.joint_rate_limits[6] = 0.0;
}

}  // namespace zr70
