// Six-axis resolved motion rate control.
#include "core/model/six_axis_rmrc.hpp"

#include <cmath>

#include "core/model/parameters.hpp"

namespace zr70 {
namespace {

// Column 5 is W2, so its overspeed bit has the value 32.
constexpr int kW2Bit = 5;                           // W2 among S1, S2, E1, E2, W1, W2
// Index 2, the joint S3, is skipped: column 2 drives joint 3 (E1).
constexpr int kSevenJoint[6] = {0, 1, 3, 4, 5, 6};  // six-axis column -> seven-joint index

}  // namespace

// Afterwards an entry is the share of the full-speed twist that joint k gives at its own rate
// limit, so millimetre and radian rows compare. ts and rs are divisors, and the caller must have
// found them positive.
void normalise_jacobian(const double jacobian[kJacobianWords], const double jl[6], double ts, double rs,
                        double jn[6][6]) {
    for (int r = 0; r < 6; ++r) {
        const double scale = r < 3 ? ts : rs;
        for (int k = 0; k < 6; ++k) jn[r][k] = jacobian[kJacobianSize * r + k] * jl[k] / scale;
    }
}

void normalise_twist(const double v[6], double ts, double rs, double u[6], double s[2]) {
    double w[6];
    double n2 = 0.0;
    for (int r = 0; r < 6; ++r) {
        w[r] = v[r] / (r < 3 ? ts : rs);
        n2 += w[r] * w[r];
    }
    // The bound means |w| of at least 1e-5; below that the quotient would give a direction made of
    // noise. A NaN sum fails the test too. Example: w = (2, 0, ...) gives s = (2, 1), while w =
    // (0.5, 0, ...) gives s = (0.5, 0.5), both with u = (1, 0, ...).
    if (n2 >= 1e-10) {
        s[0] = std::sqrt(n2);
        for (int r = 0; r < 6; ++r) u[r] = w[r] / s[0];
        s[1] = s[0] <= 1.0 ? s[0] : 1.0;
    } else {
        s[0] = 0.0;
        for (int r = 0; r < 6; ++r) u[r] = 0.0;
    }
}

double lu_determinant(double m[6][6]) {
    double scale[6];
    for (int i = 0; i < 6; ++i) {
        double big = 0.0;
        for (int j = 0; j < 6; ++j) {
            const double a = std::fabs(m[i][j]);
            if (a > big) big = a;
        }
        if (big == 0.0) return 0.0;
        scale[i] = 1.0 / big;
    }
    double d = 1.0;
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = m[i][j];
            for (int k = 0; k < i; ++k) sum -= m[i][k] * m[k][j];
            m[i][j] = sum;
        }
        double big = 0.0;
        int pivot = j;
        for (int i = j; i < 6; ++i) {
            double sum = m[i][j];
            for (int k = 0; k < j; ++k) sum -= m[i][k] * m[k][j];
            m[i][j] = sum;
            const double weighted = scale[i] * std::fabs(sum);
            // As big starts at 0, an all-zero column also passes here and selects the last row.
            if (weighted >= big) {  // the last row wins a tie
                big = weighted;
                pivot = i;
            }
        }
        if (pivot != j) {
            for (int k = 0; k < 6; ++k) {
                const double t = m[pivot][k];
                m[pivot][k] = m[j][k];
                m[j][k] = t;
            }
            // A row exchange flips the determinant's sign. Row j's old scale moves down with its
            // row; the scale of the finished row is not read again.
            d = -d;
            scale[pivot] = scale[j];
        }
        // Keeps the division below finite when the matrix is singular.
        if (m[j][j] == 0.0) m[j][j] = 1e-20;
        if (j < 5) {
            const double inv = 1.0 / m[j][j];
            for (int i = j + 1; i < 6; ++i) m[i][j] *= inv;
        }
    }
    for (int j = 0; j < 6; ++j) d *= m[j][j];
    return d;
}

void cramer_numerators(const double a[6][6], const double u[6], double c[6]) {
    // [A | -u] without column k has the determinant (-1)^k times that of A with column k
    // replaced by u.
    for (int k = 0; k < 6; ++k) {
        // A fresh copy for each k, because lu_determinant overwrites its argument.
        double m[6][6];
        for (int r = 0; r < 6; ++r) {
            int col = 0;
            for (int j = 0; j < 6; ++j) {
                if (j != k) m[r][col++] = a[r][j];
            }
            m[r][5] = -u[r];
        }
        const double det = lu_determinant(m);
        // Example: for k = 5 the column stands in place and the minus of -u alone must be undone;
        // for k = 4 one column exchange already cancels it.
        c[k] = (k % 2 == 0) ? det : -det;
    }
}

void rmrc_step_6axis(const RmrcModel& model, SixAxisState& state, RmrcArmWords& words,
                     const double jacobian[kJacobianWords], const ArmPose& current, int32_t play_mode,
                     const double v[6], double dq[7], RmrcEvents& events) {
    const Prm& prm = *model.prm;
    const SpeedRatioInputs ratio_in{model.ratio_prm, model.geometry, &current, state.previous_rates,
                                    play_mode};
    // Must run first: it fills the limits and scales used below, and it reads previous_rates
    // before the end of this step replaces them.
    update_speed_scales_6axis(state.ratios, ratio_in);
    const double* jl = state.ratios.joint_rate_limits;
    const double ts = state.ratios.translation_scale;
    const double rs = state.ratios.rotation_scale;

    double x[6];
    if (!(ts > 0.0 && rs > 0.0)) {
        // A commanded ratio of 0 or below leaves nothing to normalise by: no motion.
        for (double& xk : x) xk = 0.0;
        words.singular_flag = 0;
        events.set_override(1.0);
    } else {
        double jn[6][6];
        double u[6];
        // s[1] starts from the stored size because normalise_twist leaves it alone for a vanishing
        // twist.
        double s[2] = {0.0, state.bounded_size};
        normalise_jacobian(jacobian, jl, ts, rs, jn);
        normalise_twist(v, ts, rs, u, s);
        state.bounded_size = s[1];
        const double s0 = s[0];
        const double s1 = s[1];

        double c[6];
        cramer_numerators(jn, u, c);
        // Taken after the numerators, since this call destroys jn.
        const double det = lu_determinant(jn);

        words.singular_flag = 0;
        int status = 0;
        if (det == 0.0) {
            words.singular_flag = 1;
            status = 3;
        } else {
            words.overspeed_mask = 0;
            for (int k = 0; k < 6; ++k) {
                // Cramer's solution turned back into rad/s. With s0 = 2, s1 = 1, c / det = 0.8 and
                // jl = 1 the rate is 1.6, above the bound of 1, so the step is shortened.
                x[k] = s0 * c[k] * jl[k] / det;
                if (std::fabs(x[k]) > s1 * jl[k]) {
                    words.overspeed_mask |= 1 << k;
                    status = 1;
                }
            }
        }
        if (status == 0) {
            events.set_override(1.0);
        } else {
            // c points along the solution only up to the sign of det, so sigma restores it.
            const double sigma = det >= 0.0 ? s1 : -s1;
            double n2 = 0.0;
            for (int k = 0; k < 6; ++k) n2 += c[k] * c[k];
            if (n2 < 1.0) {
                n2 = 1.0;
                events.set_error(kErrSingularSmallNumerators);
                events.post_stop();
            }
            const double n = std::sqrt(n2);
            for (int k = 0; k < 6; ++k) x[k] = sigma * c[k] * jl[k] / n;
            double scale;
            if (std::fabs(det / n) >= 0.001) {
                // Ratio of the shortened rates to the full solution: det = 0.5, n = 1, s1 = 1 and
                // s0 = 2 give 0.25.
                scale = std::fabs(det * s1 / (n * s0));
            } else {
                scale = 0.001;
                events.set_error(kErrSingularScale);
                events.post_stop();
                // dq still holds the incoming rates here; they replace the computed direction.
                for (int k = 0; k < 6; ++k) x[k] = dq[kSevenJoint[k]];
            }
            events.set_override(scale < 1.0 ? scale : 1.0);
        }
    }

    if (words.overspeed_mask & (1 << kW2Bit)) {
        ++words.w2_limited_run;
    } else {
        // A run of W2 limiting has just ended. With an angle parameter of 15 and a run parameter
        // of 10, a run of 4 steps ending within 5 degrees of W1 zero posts a stop; a run of 12
        // does not.
        if (std::fabs(rad_to_deg(current.joints[5])) < prm.f[kPrmWristSingularAngle] / 3.0 &&
            words.w2_limited_run > 0 && words.w2_limited_run < prm.f[kPrmW2RunCycles]) {
            events.set_error(kErrSingularW2Run);
            events.post_stop();
        }
        words.w2_limited_run = 0;
    }

    dq[2] = 0.0;
    for (int k = 0; k < 6; ++k) dq[kSevenJoint[k]] = x[k];
    // The next step's ratio calculation takes these as its entry speeds.
    for (int i = 0; i < 7; ++i) state.previous_rates[i] = dq[i];
}

}  // namespace zr70
