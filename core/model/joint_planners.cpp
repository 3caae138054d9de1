// Joint-space planners and their per-cycle evaluators.
#include "core/model/joint_planners.hpp"

#include <cmath>

#include "core/model/error_codes.hpp"

namespace zr70 {

namespace {
// A ramp time under 10 ms counts as not given: plan_joint_motion then falls back to the settings,
// and to 1 s if those give nothing usable either. So no ramp polynomial is divided by a time near
// zero.
constexpr double kRampFloor_s = 0.01;
// Just under one degree. In plan_joint_profile an axis that moves less gets no ramps and takes its
// end value from cycle 1 on.
constexpr double kProfileStandStill_rad = 0.0174;

double sign_of(double x) {
    return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}
}  // namespace

// Rounds to the nearest cycle: 0.026 s at 0.01 s per cycle is 2.6, hence 3. The quotient must fit
// an int32_t, so the planners bound the travel time in cycles before they call this.
int32_t cycles_of(double seconds, double dt) {
    return static_cast<int32_t>(std::floor(seconds / dt + 0.5));
}

// The axis that needs the longest time at its own speed leads and supplies S and V;
// joint_profile_eval scales the others by s / S, so all arrive together. Moves of 1.0 and 0.5 rad
// at 0.5 and 0.2 rad/s need 2 s and 2.5 s, so the second axis leads with S = 0.5 and V = 0.2.
int32_t plan_joint_motion(JointMotionPlan& plan, const JointMotionInputs& in, int32_t* clamped_axis) {
    *clamped_axis = -1;
    double v[kAxisCount];
    bool clamped[kAxisCount];
    for (int i = 0; i < kAxisCount; ++i) {
        v[i] = in.speed[i];
        clamped[i] = false;
        if (v[i] > in.max_speed[i]) {
            v[i] = in.max_speed[i];
            clamped[i] = true;
        }
    }
    double delta[kAxisCount];
    int limiting = -1;
    double best_ratio = 0.0;
    for (int i = 0; i < kAxisCount; ++i) {
        delta[i] = in.end[i] - in.start[i];
        // Skipped before the speed test, so an axis that stands still may have a speed of zero.
        if (delta[i] == 0.0) continue;
        // A speed of zero or below is never a divisor: the plan is refused.
        if (!(v[i] > 0.0)) return kErrOutOfRange;
        const double ratio = std::fabs(delta[i]) / v[i];
        if (limiting < 0 || ratio > best_ratio) {
            limiting = i;
            best_ratio = ratio;
        }
    }
    for (int i = 0; i < kAxisCount; ++i) {
        plan.start[i] = in.start[i];
        plan.delta[i] = delta[i];
    }
    plan.dt = in.dt;
    const double S = limiting < 0 ? 0.0 : std::fabs(delta[limiting]);
    double V = limiting < 0 ? 0.0 : v[limiting];
    // Catches a move that fits into one cycle and also no move at all, where S and V are both 0.
    // It has to come before clamped[limiting], since limiting is still -1 when nothing moves.
    if (V * in.dt >= S) {
        plan.N = 2;
        return plan.N;
    }
    if (clamped[limiting]) *clamped_axis = limiting;
    V *= in.move_speed;
    // So slow that the move would count no whole number of cycles: refused too.
    if (!(V > 0.0) || !(S / V / in.dt < 2.0e9)) return kErrOutOfRange;

    double Ta = 0.0, Td = 0.0;
    // With ramp times, the point's own values count only in playback, and each side falls back to
    // its setting separately. Otherwise both times are derived from V, which is why V must be
    // final up to here.
    if (in.ramp_mode == 0) {
        if (in.playback == 1) {
            Ta = in.startup_s;
            Td = in.shutdown_s;
        }
        if (Ta < kRampFloor_s) Ta = in.accel_setting;
        if (Td < kRampFloor_s) Td = in.decel_setting;
    } else {
        // 1.5 V / a is the ramp time whose peak acceleration equals a.
        if (Ta < kRampFloor_s) Ta = in.accel_setting >= 0.1 ? 1.5 * V / in.accel_setting : 0.0;
        if (Td < kRampFloor_s) Td = in.decel_setting >= 0.1 ? 1.5 * V / in.decel_setting : 0.0;
    }
    // Written as a negated comparison so that NaN ends up at 1 s too, as does an acceleration
    // setting below 0.1.
    if (!(Ta >= kRampFloor_s)) Ta = 1.0;
    if (!(Td >= kRampFloor_s)) Td = 1.0;

    const double dt = in.dt;
    double ta = 0.0, T = 0.0, Tc = 0.0;
    int32_t N0 = 0, N1 = 0, N2 = 0;
    // N0, N1 and N2 are the cycles at which the start-up ramp, the cruise and the whole move end.
    // A profile without a start-up ramp keeps N0 and ta at 0, so its cruise begins at s = 0.
    switch (in.profile) {
        case kProfileLine:
            T = S / V;
            Tc = T;
            N2 = N1 = cycles_of(T, dt);
            break;
        case kProfileStartUp:
            if (2.0 * S < Ta * V) V = 2.0 * S / Ta;
            ta = Ta;
            N0 = cycles_of(Ta, dt);
            T = Ta / 2.0 + S / V;
            Tc = T;
            N2 = N1 = cycles_of(T, dt);
            break;
        case kProfileShutDown:
            if (2.0 * S < Td * V) V = 2.0 * S / Td;
            T = Td / 2.0 + S / V;
            N2 = cycles_of(T, dt);
            Tc = T - Td;
            N1 = cycles_of(Tc, dt);
            break;
        default:
            // The two ramps cover (Ta + Td) * V / 2. If that exceeds S, V is lowered until they
            // just fill it: S = 0.3, V = 0.5 and ramps of 1 s give V = 0.3, T = 2 s and Tc = 1 s,
            // so no cruise is left.
            if (2.0 * S < (Ta + Td) * V) V = 2.0 * S / (Ta + Td);
            ta = Ta;
            N0 = cycles_of(Ta, dt);
            T = (Ta + Td) / 2.0 + S / V;
            N2 = cycles_of(T, dt);
            Tc = T - Td;
            N1 = cycles_of(Tc, dt);
            break;
    }
    plan.S = S;
    plan.V = V;
    plan.Ta = Ta;
    plan.Td = Td;
    plan.ta = ta;
    plan.T = T;
    plan.Tc = Tc;
    plan.N0 = N0;
    plan.N1 = N1;
    // The quartic leaves at zero speed and reaches V at ta with zero acceleration at both ends,
    // having covered V * ta / 2, which is the sa where the cruise takes over.
    if (N0 != 0) {
        plan.c3 = V / (ta * ta);
        plan.c4 = -V / (2.0 * ta * ta * ta);
    } else {
        plan.c3 = plan.c4 = 0.0;
    }
    plan.sa = V * ta / 2.0;
    // The mirrored ramp, with time counted back from T (u = -Td at its start), so that it reaches
    // S at zero speed. Without a shut-down ramp u is 0 and must not divide.
    if (N1 != N2) {
        const double u = Tc - T;
        plan.e3 = V / (u * u);
        plan.e4 = -V / (2.0 * u * u * u);
    } else {
        plan.e3 = plan.e4 = 0.0;
    }
    if (N2 == 0) N2 = 1;
    plan.N2 = N2;
    plan.N = N2 + 1;
    return plan.N;
}

// k may be fractional. The first and last set-points come straight from start and delta, so
// rounding T to whole cycles never shifts the end of the move.
void joint_profile_eval(const JointMotionPlan& p, double k, float joints_out[kAxisCount]) {
    if (k <= 0.0) {
        for (int i = 0; i < kAxisCount; ++i) joints_out[i] = static_cast<float>(p.start[i]);
        return;
    }
    if (k >= p.N - 1) {
        for (int i = 0; i < kAxisCount; ++i) joints_out[i] = static_cast<float>(p.start[i] + p.delta[i]);
        return;
    }
    // A two-set-point move plans no profile (the rest of the record is an
    // earlier plan's, or none): between its two set-points, as a backward
    // tick slower than one cycle asks, it steps straight from start to end.
    if (p.N <= 2) {
        for (int i = 0; i < kAxisCount; ++i) joints_out[i] = static_cast<float>(p.start[i] + p.delta[i] * k);
        return;
    }
    const double t = k * p.dt;
    double s;
    if (k < p.N0) {
        s = p.c3 * t * t * t + p.c4 * t * t * t * t;
    } else if (k < p.N1) {
        s = (t - p.ta) * p.V + p.sa;
    } else {
        const double u = t - p.T;
        s = p.e3 * u * u * u + p.S + p.e4 * u * u * u * u;
    }
    for (int i = 0; i < kAxisCount; ++i)
        joints_out[i] = static_cast<float>(p.start[i] + p.delta[i] * s / p.S);
}

// Each axis gets its own trapezoid with 1 s ramps, and the slowest one sets N. The stand-still
// test comes before the speed test, so only an axis that really moves needs a speed.
int32_t plan_joint_profile(AxisProfilePlan& plan, const double start[kAxisCount],
                           const double end[kAxisCount], const double max_speed[kAxisCount], double dt) {
    plan.dt = dt;
    plan.largest_delta = 0.0;
    for (int i = 0; i < kAxisCount; ++i) {
        plan.start[i] = start[i];
        plan.delta[i] = end[i] - start[i];
        plan.abs_delta[i] = std::fabs(plan.delta[i]);
        if (plan.abs_delta[i] > plan.largest_delta) plan.largest_delta = plan.abs_delta[i];
    }
    if (plan.largest_delta < kProfileStandStill_rad) {
        plan.N = 2;
        return plan.N;
    }
    constexpr double kRamp_s = 1.0;
    int32_t longest = 0;
    for (int i = 0; i < kAxisCount; ++i) {
        if (plan.abs_delta[i] < kProfileStandStill_rad) {
            plan.v[i] = max_speed[i];
            plan.acc[i] = plan.dec[i] = 0.0;
            plan.P[i] = plan.Q[i] = 0.0;
            plan.Na[i] = plan.Nd[i] = 0;
            plan.Ne[i] = 1;
            if (plan.Ne[i] > longest) longest = plan.Ne[i];
            continue;
        }
        double v = max_speed[i];
        if (!(v > 0.0) || !(plan.abs_delta[i] / v / dt < 2.0e9)) return kErrOutOfRange;
        const double acc = v / kRamp_s, dec = v / kRamp_s;
        // R is the distance of both ramps at full speed. A shorter move lowers the peak instead:
        // 0.25 rad at 1 rad/s gives v = 0.5 and two ramps of 0.5 s. A 3 rad move cruises for 2 s,
        // so with dt = 0.01 Na, Nd and Ne are 100, 300 and 400.
        const double R = (acc * kRamp_s * kRamp_s + dec * kRamp_s * kRamp_s) / 2.0;
        int32_t Na, Nd, Ne;
        if (R >= plan.abs_delta[i]) {
            v = std::sqrt(2.0 * plan.abs_delta[i] * acc * dec / (acc + dec));
            Nd = Na = cycles_of(v / acc, dt);
            Ne = Nd + cycles_of(v / dec, dt) + 1;
        } else {
            Na = cycles_of(v / acc, dt);
            Nd = Na + cycles_of((plan.abs_delta[i] - R) / v, dt);
            Ne = Nd + cycles_of(v / dec, dt);
        }
        // P and Q are built from the rounded cycle times, not the exact ones, so the position has
        // no step where the cruise meets either ramp.
        const double ta = Na * dt, td = Nd * dt;
        plan.P[i] = acc * ta * ta / 2.0 - v * ta;
        plan.Q[i] = plan.P[i] - dec * td * td / 2.0;
        if (Ne == 0) Ne = 1;
        plan.v[i] = v;
        plan.acc[i] = acc;
        plan.dec[i] = dec;
        plan.Na[i] = Na;
        plan.Nd[i] = Nd;
        plan.Ne[i] = Ne;
        if (Ne > longest) longest = Ne;
    }
    plan.N = longest + 1;
    return plan.N;
}

void sample_joint_profile(const AxisProfilePlan& p, double k, float joints_out[kAxisCount]) {
    for (int i = 0; i < kAxisCount; ++i) {
        const double end = p.start[i] + p.delta[i];
        if (k <= 0.0) {
            joints_out[i] = static_cast<float>(p.start[i]);
            continue;
        }
        // An axis that finishes early holds its end value while the longer ones still move.
        if (k >= p.N - 1 || k >= p.Ne[i]) {
            joints_out[i] = static_cast<float>(end);
            continue;
        }
        const double t = k * p.dt;
        double s;
        if (k < p.Na[i]) {
            s = p.acc[i] * t * t / 2.0;
        } else if (k < p.Nd[i]) {
            s = p.v[i] * t + p.P[i];
        } else {
            s = -p.dec[i] * t * t / 2.0 + (p.dec[i] * p.Nd[i] * p.dt + p.v[i]) * t + p.Q[i];
        }
        // s is a distance without sign; the direction comes from delta.
        joints_out[i] = static_cast<float>(p.start[i] + sign_of(p.delta[i]) * s);
    }
}

}  // namespace zr70
