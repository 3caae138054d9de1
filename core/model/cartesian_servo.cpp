// Cartesian servo step and seven-axis resolved motion rate control.
#include "core/model/cartesian_servo.hpp"

#include <cmath>
#include <cstdio>

#include "core/model/parameters.hpp"

namespace zr70 {
namespace {

// Zero-based joint bit for W2 in overspeed_mask, so the run check looks at the seventh joint.
constexpr int kW2Bit = 6;
// Serves two purposes: the smallest pivot magnitude the factorisation divides by, and the size
// under which S3's share of the projected gradient counts as zero.
constexpr double kPivotFloor = 1e-6;
// Commands below this on every joint end the motion: 3 degrees/s, trunc(deg_to_rad(3) x 5000) = 261.
const int32_t kFinishCommand = static_cast<int32_t>(deg_to_rad(3.0) * kVelocityCommandScale);

// LDL^T factors of J J^T (unit weights), kept for the second solve of the projection.
struct JjtFactor {
    double l[6][6];
    double d[6];
};

// Keeps the pivot's sign while raising its size; an exact zero becomes positive.
double floor_pivot(double d) {
    return d < 0.0 ? -kPivotFloor : kPivotFloor;
}

// Only the first seven columns of the first six rows of j are read, with kJacobianSize as the row
// stride. Just the lower triangle and diagonal of f.l are written, so the solver must not read
// above the diagonal.
void factor_jjt(const double* j, JjtFactor& f) {
    double a[6][6];
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 7; ++k) sum += j[kJacobianSize * r + k] * j[kJacobianSize * c + k];
            a[r][c] = sum;
        }
    }
    for (int i = 0; i < 6; ++i) {
        double di = a[i][i];
        for (int k = 0; k < i; ++k) di -= f.l[i][k] * f.l[i][k] * f.d[k];
        f.d[i] = di;
        f.l[i][i] = 1.0;
        for (int jj = i + 1; jj < 6; ++jj) {
            // The floor has to be applied before the division below. The last pivot has no rows
            // under it, so this loop never reaches it and it stays raw until solve_jjt raises it.
            if (std::fabs(f.d[i]) < kPivotFloor) f.d[i] = floor_pivot(f.d[i]);
            double s = a[i][jj];
            for (int k = 0; k < i; ++k) s -= f.l[jj][k] * f.d[k] * f.l[i][k];
            f.l[jj][i] = s / f.d[i];
        }
    }
}

// y := (J J^T)^-1 b with the factors; pivots at or below the floor are raised in place.
void solve_jjt(JjtFactor& f, const double b[6], double y[6]) {
    double c[6];
    // Forward substitution needs no division because L has a unit diagonal.
    for (int i = 0; i < 6; ++i) {
        double s = b[i];
        for (int k = 0; k < i; ++k) s -= f.l[i][k] * c[k];
        c[i] = s;
    }
    for (int i = 5; i >= 0; --i) {
        if (std::fabs(f.d[i]) <= kPivotFloor) f.d[i] = floor_pivot(f.d[i]);
        // Diagonal and back substitution are merged: only c[i] is divided by the pivot, and the
        // terms from L^T are subtracted after that. Moving the division to the end would give a
        // wrong y.
        double s = c[i] / f.d[i];
        for (int k = i + 1; k < 6; ++k) s -= f.l[k][i] * y[k];
        y[i] = s;
    }
}

// out := J^T y.
void transpose_times(const double* j, const double y[6], double out[7]) {
    for (int c = 0; c < 7; ++c) {
        double s = 0.0;
        for (int r = 0; r < 6; ++r) s += j[kJacobianSize * r + c] * y[r];
        out[c] = s;
    }
}

// zp := z - J^T (J J^T)^-1 J z.
void project_to_null_space(const double* j, JjtFactor& f, const double z[7], double zp[7]) {
    double u[6];
    for (int r = 0; r < 6; ++r) {
        double s = 0.0;
        for (int k = 0; k < 7; ++k) s += j[kJacobianSize * r + k] * z[k];
        u[r] = s;
    }
    double y[6];
    double back[7];
    solve_jjt(f, u, y);
    transpose_times(j, y, back);
    for (int k = 0; k < 7; ++k) zp[k] = z[k] - back[k];
}

void pseudo_inverse_with_factor(const double* j, JjtFactor& f, const double v[6], const double z[7],
                                double dq[7], double zp[7]) {
    factor_jjt(j, f);
    double y[6];
    solve_jjt(f, v, y);
    transpose_times(j, y, dq);
    project_to_null_space(j, f, z, zp);
}

// Saturating conversion of a rate to its command word; a value outside the word
// (or not a number) is never converted unchecked.
int32_t to_command(double c) {
    // Not-a-number is the only value unequal to itself, and it becomes a zero command. The bounds
    // below are symmetric, so the most negative 32-bit value is never produced.
    if (!(c == c)) return 0;
    if (c >= 2147483647.0) return 2147483647;
    if (c <= -2147483647.0) return -2147483647;
    return static_cast<int32_t>(c);
}

double rotation_distance(const ArmPose& a, const ArmPose& b) {
    return rotation_angle(a.rotation, b.rotation);
}

double squared_distance(const ArmPose& a, const ArmPose& b) {
    double s = 0.0;
    for (int i = 0; i < 3; ++i) {
        // Widened to double before subtracting, so nearby positions do not lose further digits in
        // the difference.
        const double d = static_cast<double>(b.position[i]) - static_cast<double>(a.position[i]);
        s += d * d;
    }
    return s;
}

// W2 run check shared in form with the six-axis step: a short run of W2 rate
// limiting that ends near W1 = 0 stops the motion.
void w2_run_check(const Prm& prm, const ArmPose& current, int w2_bit, RmrcArmWords& words,
                  RmrcEvents& events) {
    if (words.overspeed_mask & (1 << w2_bit)) {
        ++words.w2_limited_run;
        return;
    }
    if (std::fabs(rad_to_deg(current.joints[5])) < prm.f[kPrmWristSingularAngle] / 3.0 &&
        words.w2_limited_run > 0 && words.w2_limited_run < prm.f[kPrmW2RunCycles]) {
        events.set_error(kErrSingularW2Run);
        events.post_stop();
    }
    words.w2_limited_run = 0;
}

}  // namespace

// Forms Ra Rb^T, takes the sine from its antisymmetric part and the cosine from its trace. Using
// atan2 keeps the result within 0 to pi and accurate near both ends, where rounding could push an
// arccosine out of its domain. For 90 degrees about z against identity, c = 2 and the trace is 1,
// giving atan2(1, 0) = pi/2.
double rotation_angle(const float ra[9], const float rb[9]) {
    double m[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += static_cast<double>(ra[3 * i + k]) * rb[3 * j + k];
            m[i][j] = s;
        }
    }
    const double a = m[2][1] - m[1][2];
    const double b = m[0][2] - m[2][0];
    const double c = m[1][0] - m[0][1];
    return std::atan2(std::sqrt(a * a + b * b + c * c) / 2.0, (m[0][0] + m[1][1] + m[2][2] - 1.0) / 2.0);
}

void weighted_pseudo_inverse(const double jacobian[kJacobianWords], const double v[6], const double z[7],
                             double dq[7], double zp[7]) {
    JjtFactor f;
    pseudo_inverse_with_factor(jacobian, f, v, z, dq, zp);
}

// Returns the bit of the lowest joint that is past a limit and still moving outward, or 0. With
// the third joint above its upper limit, a rate of +0.1 returns 4, while -0.1 returns 0 so the
// joint can move back in. Under supervision an error is set for each joint outside, whichever way
// it moves.
int32_t check_joint_limits(const Prm& prm, const ArmPose& current, int32_t supervision_state,
                           const double dq[7], RmrcEvents& events) {
    int32_t first = 0;
    for (int i = 0; i < 7; ++i) {
        const float q = current.joints[i];
        int side = 0;
        if (q > prm.f[kPrmUpperLimit + i]) {
            side = 1;
        } else if (q < prm.f[kPrmLowerLimit + i]) {
            side = -1;
        }
        if (side == 0) continue;
        if (supervision_state != 0) events.set_error(kErrSafetyAngleFirst - i);
        if (first == 0 && side * dq[i] > 0.0) first = 1 << i;
    }
    return first;
}

// Returns 1 when the new target is no farther from the current pose than the previous one, in both
// angle and position. Ties count as release, so an unchanged target returns 1.
int32_t limit_release_check(const ArmPose& current, const ArmPose& target, const ArmPose& previous_target) {
    const double theta1 = rotation_distance(current, target);
    const double theta0 = rotation_distance(current, previous_target);
    const double d1 = squared_distance(current, target);
    const double d0 = squared_distance(current, previous_target);
    if (std::fabs(theta0) < std::fabs(theta1) || d0 < d1) return 0;
    return 1;
}

void check_motion_limits(const RmrcModel& model, const ArmPose& current, const ArmPose& commanded,
                         RmrcEvents& events) {
    const Prm& prm = *model.prm;
    if (rotation_distance(current, commanded) > prm.f[kPrmMaxOrientDeviation]) {
        events.set_error(kErrOrientationDeviation);
        events.stop_request = 2;
    }
    if (work_sphere_distance(*model.geometry, current.word) >= model.geometry->outer_radius) {
        events.set_error(kErrOutsideSphere);
        events.stop_request = 2;
    }
    // Joints may overshoot by 0.05 degrees, about 0.00087 rad, before this stop;
    // check_joint_limits has no such margin.
    const double margin = deg_to_rad(0.05);
    for (int i = 0; i < 7; ++i) {
        const double q = current.joints[i];
        if (q > prm.f[kPrmUpperLimit + i] + margin || q < prm.f[kPrmLowerLimit + i] - margin) {
            events.set_error(kErrAxisLimitFirst - i);
            events.stop_request = 2;
            // Only the lowest offending axis is reported.
            break;
        }
    }
}

void rmrc_step_7axis(const RmrcModel& model, RmrcState& state, const CartesianServoInputs& in,
                     const double v[6], double dq[7], RmrcEvents& events) {
    const Prm& prm = *model.prm;
    const ArmPose& current = *in.current_pose;
    int32_t m = in.redundancy_mode;
    const bool dwell = in.dwell_count != 0 && in.mode_flag != 0;
    if (dwell) m = kRedundancyDwellHold;
    // The servo lock holds the posture as a dwell does (null_mode, the mode of the null-space
    // term): S3 keeps the angle it had when the lock began, and with it the null-space motion
    // stops. The window gradient alone would go on turning the joints toward their window
    // centres, degrees after the motion has ended. The speed ratios keep the mode's own rules.
    const bool lock = in.servo_lock != 0;
    const int32_t null_mode = lock ? kRedundancyDwellHold : m;
    // Outside dwell and lock the hold posture follows the arm each cycle. The first lock cycle
    // still captures it, because state.locked is updated only after this test; later lock cycles
    // leave it frozen. A lock that begins during a dwell keeps the dwell's posture.
    if (!dwell && !(lock && state.locked != 0))
        for (int i = 0; i < 7; ++i) state.hold_joints[i] = current.joints[i];
    state.locked = lock ? 1 : 0;

    double z[7];
    const double weight =
        null_mode == kRedundancyS3Only ? s3_weight(prm, in.s3, *in.commanded_pose, current) : 1.0;
    joint_limit_potential(in.joint_counts, in.upper_window, in.lower_window, null_mode, weight, z);

    JjtFactor f;
    double zp[7];
    pseudo_inverse_with_factor(in.jacobian, f, v, z, dq, zp);

    double g = 1.0;
    // These three modes differ only in where S3's target angle comes from; the others add the
    // projected gradient at unit gain.
    if (null_mode == kRedundancyFollowTarget || null_mode == kRedundancyHoldReference ||
        null_mode == kRedundancyDwellHold) {
        double target;
        if (null_mode == kRedundancyFollowTarget) {
            target = in.commanded_pose->joints[2];
        } else if (null_mode == kRedundancyHoldReference) {
            target = in.null_space_reference[2];
        } else {
            target = state.hold_joints[2];
        }
        if (std::fabs(zp[2]) < kPivotFloor) {
            // With the joints at their window centres the window gradient vanishes and its
            // projection has no S3 component to scale. Steer along the null-space part of S3's
            // own direction instead, which keeps the tip still.
            const double s3_axis[7] = {0, 0, 1, 0, 0, 0, 0};
            project_to_null_space(in.jacobian, f, s3_axis, zp);
        }
        g = null_space_gain(prm.f[kPrmGainHold + 2], current.joints[2], dq, zp, target);
    }
    // zp lies in the null space of J, so adding any multiple of it changes the posture but not the
    // tip velocity, apart from the effect of raised pivots.
    for (int i = 0; i < 7; ++i) dq[i] += g * zp[i];

    const SpeedRatioInputs ratio_in{model.ratio_prm, model.geometry, &current, state.previous_rates,
                                    in.play_mode};
    // Must run before previous_rates is overwritten below, since the ratios are fed last cycle's
    // rates, and before the limits are read.
    update_speed_scales(state.ratios, ratio_in, m);
    const double* limit = state.ratios.joint_rate_limits;

    state.words.overspeed_mask = 0;
    // One common factor scales all joints, which keeps the direction of motion and only slows it.
    // With rates 4 and 1.25 against limits 2 and 1, the shares are 0.5 and 0.8, so every joint is
    // multiplied by 0.5.
    double s = 1.0;
    for (int i = 0; i < 7; ++i) {
        const double a = std::fabs(dq[i]);
        if (a > limit[i]) {
            state.words.overspeed_mask |= 1 << i;
            const double share = limit[i] / a;
            if (share < s) s = share;
        }
    }
    if (s >= 0.001) {
        for (int i = 0; i < 7; ++i) dq[i] *= s;
    } else {
        // A scale this small means the solved rates are far beyond the limits, so they are
        // discarded. Last cycle's rates are repeated while the posted stop takes effect, and the
        // override is reported as 0.001.
        std::printf("ERR:%10.8lf\n", s);
        std::fflush(stdout);
        s = 0.001;
        events.set_error(kErrSingularScale);
        events.post_stop();
        for (int i = 0; i < 7; ++i) dq[i] = state.previous_rates[i];
    }
    events.set_override(s);
    for (int i = 0; i < 7; ++i) state.previous_rates[i] = dq[i];

    w2_run_check(prm, current, kW2Bit, state.words, events);
}

int32_t joint_velocity_commands(const Prm& prm, int32_t overspeed_run[7], const double dq[7],
                                CartesianServoOutputs& out) {
    int32_t all_slow = 1;
    for (int i = 0; i < 7; ++i) {
        out.joint_velocity[i] = dq[i];
        const double c = std::trunc(dq[i] * kVelocityCommandScale);
        const double max_command = static_cast<double>(prm.f[kPrmMaxJointSpeed + i]) * kVelocityCommandScale;
        int32_t command;
        if (std::fabs(c) > max_command) {
            command = to_command(std::trunc(c > 0 ? max_command : -max_command));
            // The error comes on the 101st consecutive clamped cycle, after which counting starts
            // again; one cycle within the limit clears the run.
            if (++overspeed_run[i] > 100) {
                overspeed_run[i] = 0;
                out.events.set_error(kErrJointSpeedFirst - i);
            }
        } else {
            command = to_command(c);
            overspeed_run[i] = 0;
        }
        out.velocity_command[i] = command;
        if (!(command < kFinishCommand && command > -kFinishCommand)) all_slow = 0;
    }
    return all_slow;
}

// Clears what must not carry over from an earlier motion: an old W2 run could otherwise trigger a
// stop here. The remaining state, such as sent_rates and hold_joints, is left as it was.
void enter_cartesian_servo(RmrcState& state) {
    state.words.w2_limited_run = 0;
    state.admittance = AdmittanceState{};
}

// Runs one cycle: pose error, admittance, joint rates, limit stop, then commands and the finish
// test. The order matters, because the commands must be built from rates the limit stop has
// already been able to zero.
void cartesian_servo_step(const RmrcModel& model, RmrcState& state, const CartesianServoInputs& in,
                          CartesianServoOutputs& out) {
    const Prm& prm = *model.prm;
    const ArmPose& current = *in.current_pose;
    out = CartesianServoOutputs{};
    // out has just been cleared, so the armed flag must be copied across or the motion could never
    // finish.
    out.finish_armed = in.finish_armed;

    float override_value[6];
    if (in.force_control_mode == 0) {
        out.reset_force_overrides = 1;
        for (float& o : override_value) o = 1.0f;
    } else {
        for (int r = 0; r < 6; ++r) override_value[r] = in.force_override[r];
    }

    // The same flag goes to all four helpers after pose_error so that they agree on the frame.
    // Either rate control step then takes v_tool.
    const int32_t flag = in.force_frame_flag;
    double e[6];
    double e_tool[6] = {0, 0, 0, 0, 0, 0};
    double v[6] = {0, 0, 0, 0, 0, 0};
    double v_tool[6] = {0, 0, 0, 0, 0, 0};
    pose_error(*in.commanded_pose, current, e);
    error_to_tool(flag, current, e, e_tool);
    scale_error_by_override(flag, override_value, e, e_tool);
    admittance_step(prm, in.run_state, flag, state.admittance, e, e_tool, v, v_tool);
    velocity_to_tool(flag, current, v, v_tool);

    double dq[7];
    if (in.axis_count == 6) {
        out.copy_current_joints = 1;
        // Seeded with the last sent rates so that every element is defined before the six-axis
        // step sees it. The seven-axis step writes all of dq itself.
        for (int i = 0; i < 7; ++i) dq[i] = state.sent_rates[i];
        rmrc_step_6axis(model, state.six, state.words, in.jacobian, current, in.play_mode, v_tool, dq,
                        out.events);
    } else {
        rmrc_step_7axis(model, state, in, v_tool, dq, out.events);
    }

    if (check_joint_limits(prm, current, in.supervision_state, dq, out.events) != 0) {
        // One joint pushing outward halts all of them, since stopping it alone would pull the tip
        // off its path.
        for (double& r : dq) r = 0.0;
        state.words.limit_stop = 1;
    } else {
        state.words.limit_stop = 0;
    }
    // Release clears only the flag, and with it the request to restore the previous target. The
    // rates zeroed above stay zero for this cycle.
    if (state.words.limit_stop == 1 &&
        limit_release_check(current, *in.target_pose, *in.previous_target) == 1)
        state.words.limit_stop = 0;
    if (state.words.limit_stop == 1) out.restore_previous_target = 1;
    // Stored after the limit stop, so these are the rates really passed on, unlike previous_rates,
    // which the seven-axis step saves before it.
    for (int i = 0; i < 7; ++i) state.sent_rates[i] = dq[i];

    const bool all_slow = joint_velocity_commands(prm, state.overspeed_run, dq, out) != 0;

    // Disarming together with finishing makes the end a single report, provided the caller feeds
    // finish_armed back in. Rates zeroed by a limit stop count as slow too.
    if (out.finish_armed != 0 && all_slow) {
        out.finished = 1;
        out.finish_armed = 0;
        out.events.finish_post = 1;
    }

    // Only raises events; the commands computed above are not changed by it.
    check_motion_limits(model, current, *in.commanded_pose, out.events);
}

}  // namespace zr70
