// Cartesian motion planning of the planning task.
#include "core/procedures/motion/cartesian_planning.hpp"

#include <cmath>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/kinematics.hpp"
#include "core/procedures/motion/frames_offsets.hpp"
#include "core/procedures/motion/redundancy.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

constexpr double kTwoPi = 6.28318530718;
// Index of S3 among the joints, also added to the per-joint parameter bases to reach its speed and
// limit.
constexpr int kS3 = 2;

// Rounds to the nearest whole cycle: with dt = 0.01, 0.024 gives 2 and 0.026 gives 3. The quotient
// must fit an int32, so plan_profile bounds S / V / dt before calling this.
int32_t cycles(double x, double dt) {
    return static_cast<int32_t>(std::floor(x / dt + 0.5));
}

double dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Runs the forward kinematics once per entry. The flag matters beyond speed: plan_rmrc_move and
// plan_approach_89 convert an entry's pose and then call plan_cartesian_motion, which completes
// the entries again; without the early return that call would overwrite the converted pose.
void complete_entry(const CoreSlot& s, SegmentPoint& e) {
    if (e.pose_valid != 0) return;
    forward_kinematics(s.geometry, e.pose.joints, e.pose.rotation, e.pose.position);
    e.pose_valid = 1;
}

void complete_entries(CoreSlot& s, int count) {
    for (int k = 0; k < count; ++k) complete_entry(s, s.motion.segment.entry[k]);
}

// A quantity that a planner does not set afterwards keeps S = 0 and so stays still during the
// move. Phase times and coefficients are not reset here; plan_profile writes them when it
// succeeds.
void clear_plan(CartesianPlan& p) {
    for (int j = 0; j < 3; ++j) {
        p.S[j] = 0.0;
        p.sign[j] = 1;
        p.V[j] = 0.0;
        p.u[j] = 0.0;
        p.D[j] = 0.0;
    }
    p.L = 0.0;
}

void line_geometry(CoreSlot& s) {
    CartesianPlan& p = s.cartesian;
    const SegmentBuffer& seg = s.motion.segment;
    // Widening to double before subtracting keeps precision when two float positions lie close
    // together. D holds the direction, so the sign of the travel is always 1.
    for (int k = 0; k < 3; ++k)
        p.D[k] = static_cast<double>(seg.entry[kSegmentEnd].pose.position[k]) -
                 seg.entry[kSegmentStart].pose.position[k];
    p.L = std::sqrt(dot(p.D, p.D));
    p.S[0] = p.L;
    p.sign[0] = 1;
}

// The angle comes out between 0 and pi, so the sense of rotation lies in the axis u and the sign
// stays 1. A nonzero return means there is no usable axis, and the callers stop planning.
int32_t rotation_of(CoreSlot& s, int to_entry) {
    CartesianPlan& p = s.cartesian;
    double phi = 0.0;
    const int32_t rc = rotation_between_frames(s.motion.segment.entry[kSegmentStart].pose.rotation,
                                               s.motion.segment.entry[to_entry].pose.rotation, &phi, p.u);
    p.S[1] = phi;
    p.sign[1] = 1;
    return rc;
}

// Replaces the recorded S3 at one end of the segment with the value read from the null-space
// reference, so the interpolated S3 joins up with it. Backward codes replace the far end, other
// codes the start. This edits the segment buffer itself, so later readers of the entry see the new
// value.
void s3_change(CoreSlot& s, int32_t type) {
    CartesianPlan& p = s.cartesian;
    SegmentBuffer& seg = s.motion.segment;
    capture_null_space_reference(s);
    double reference[kAxisCount];
    read_null_space_reference(s, reference);
    const float current_s3 = static_cast<float>(reference[kS3]);
    const int32_t code = s.motion.header.motion_code;
    const bool backward = code == kCmdStepBack || code == kCmdPlayBackward;
    const int end = type == kInterpArc ? kSegmentThird : kSegmentEnd;
    if (backward)
        seg.entry[end].pose.joints[kS3] = current_s3;
    else
        seg.entry[kSegmentStart].pose.joints[kS3] = current_s3;
    // Only lines and arcs move S3; other types, a full circle among them, keep a change of 0. A
    // start of 0.5 and an end of 0.2 give S[2] = 0.3 with sign -1.
    double delta = 0.0;
    if (type == kInterpLine || type == kInterpArc)
        delta =
            static_cast<double>(seg.entry[end].pose.joints[kS3]) - seg.entry[kSegmentStart].pose.joints[kS3];
    p.S[2] = std::fabs(delta);
    p.sign[2] = delta < 0.0 ? -1 : 1;
}

// Both angles are measured from the start point about n. If the middle point comes before the
// third, the arc runs in the positive sense through t2. Otherwise it must go the other way to pass
// the middle point: t1 = 4.71 and t2 = 1.57 give a sweep of 4.71 with sign -1.
int32_t arc_sweep(CartesianPlan& p, int32_t type) {
    const double t1 = circle_point_angle(p.n, p.R[0], p.R[1]);
    const double t2 = circle_point_angle(p.n, p.R[0], p.R[2]);
    if (type == kInterpCircle) {
        p.S[0] = kTwoPi;
        p.sign[0] = t1 > t2 ? -1 : 1;
    } else if (t1 > t2) {
        p.S[0] = kTwoPi - t2;
        p.sign[0] = -1;
    } else {
        p.S[0] = t2;
        p.sign[0] = 1;
    }
    return 0;
}

// Speeds, limits and the governing quantity shared by lines and arcs.
int32_t move_time(CoreSlot& s, bool arc, double f, double a, double b, double c) {
    CartesianPlan& p = s.cartesian;
    const Prm& prm = s.block.prm;
    const double dt = s.state.dt;
    int32_t noted[3] = {0, 0, 0};
    // An arc's first quantity is an angle, so tip speed and its limit are both divided by the
    // radius: 100 at radius 50 is 2 radians per time unit. The radius must therefore be set before
    // this call.
    const double tip_limit = arc ? prm.f[kPrmTipSpeedLimit] / p.r : prm.f[kPrmTipSpeedLimit];
    p.V[0] = arc ? a * f / p.r : a * f;
    if (p.V[0] > tip_limit) {
        p.V[0] = tip_limit;
        noted[0] = kErrTipSpeed;
    }
    p.V[1] = b * f;
    if (p.V[1] > prm.f[kPrmOrientSpeedLimit]) {
        p.V[1] = prm.f[kPrmOrientSpeedLimit];
        noted[1] = kErrOrientationSpeed;
    }
    p.V[2] = c * f;
    if (p.V[2] > prm.f[kPrmMaxJointSpeed + kS3]) {
        p.V[2] = prm.f[kPrmMaxJointSpeed + kS3];
        noted[2] = kErrS3Speed;
    }
    // A zero speed with nothing to move takes no time; with something to move
    // it would take forever, which the quantity's time says as infinity.
    auto time_of = [](double S, double V) { return S == 0.0 ? 0.0 : S / V; };
    const double T0 = time_of(p.S[0], p.V[0]);
    const double T1 = time_of(p.S[1], p.V[1]);
    // For lines S3 counts towards the move time only in redundancy mode 4. In other modes its time
    // is dropped here, and it simply follows the phase times of the governing quantity.
    const int32_t red = get_redundancy_mode(s);
    double T2 = time_of(p.S[2], p.V[2]);
    if (!arc && red != 4) T2 = 0.0;
    // Returning 0 tells plan_profile that no quantity governs, which makes it plan a single-cycle
    // move.
    if (std::fabs(T0) <= dt && std::fabs(T1) <= dt && std::fabs(T2) <= dt) return 0;
    // The slowest quantity governs, so the others can keep pace with it. Times of 1.2, 2.0 and 1.5
    // give 2, and a tie between tip and orientation goes to the tip. S3 has to be strictly slower,
    // and in mode 2 or 4.
    int32_t result = std::fabs(T1) > std::fabs(T0) ? 2 : 1;
    const double governing_time = result == 2 ? T1 : T0;
    if (std::fabs(T2) > std::fabs(governing_time) && (red == 4 || red == 2)) result = 3;
    // Speeds are clamped in every case, but an error is raised only for the governing quantity and
    // only outside play mode.
    if (noted[result - 1] != 0 && s.state.play_mode == 0) set_arm_error(s, noted[result - 1]);
    return result;
}

// Quartic-ramp coefficients of one quantity on the common phase times.
void coefficients(CartesianPlan& p, int j) {
    const double V = p.V[j];
    if (p.N0 != 0) {
        p.c3[j] = V / (p.ta * p.ta);
        p.c4[j] = -V / (2.0 * p.ta * p.ta * p.ta);
    } else {
        p.c3[j] = p.c4[j] = 0.0;
    }
    // Distance covered by the ramp, half of what full speed would cover in ta; 0 when there is no
    // ramp.
    p.sa[j] = V * p.ta / 2.0;
    if (p.N1 != p.N2) {
        const double w = p.Tc - p.T;
        p.e3[j] = V / (w * w);
        p.e4[j] = -V / (2.0 * w * w * w);
    } else {
        p.e3[j] = p.e4[j] = 0.0;
    }
}

// The end pose of an RMRC move is carried through the frames unless the move
// to the current point comes from an each-axis neighbourhood.
bool rmrc_end_through_frames(CoreSlot& s, int32_t code) {
    if (code != kCmdRmrcMoveToPoint) return true;
    PointImage current, previous;
    if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, current) != 0) return true;
    if (current.data.interpolation != kInterpEach) return true;
    // An unreadable previous point gives the same answer as a missing or each-axis one: no frame
    // conversion.
    if (teach_store(s).copy_point_data(s.number, PointRef::kPrevious, 0, previous) != 0) return false;
    return !(previous.data.kind == 0 || previous.data.interpolation == kInterpEach);
}

// The interpolation later overwrites S3 in both of these points, and cartesian_setpoint copies the
// end point's joints into the target pose.
void take_segment_joints(CoreSlot& s) {
    for (int i = 0; i < kAxisCount; ++i) {
        s.motion.segment_start_point.joints[i] = s.motion.segment.entry[kSegmentStart].pose.joints[i];
        s.motion.segment_end_point.joints[i] = s.motion.segment.entry[kSegmentEnd].pose.joints[i];
    }
}

}  // namespace

// Finds the axis and angle that carry R0 onto R1 by left multiplication. For a quarter turn about
// z, v = (0, 0, 2) and the trace is 1, so the angle is atan2(1, 0) = pi / 2 and u = (0, 0, 1).
int32_t rotation_between_frames(const float R0[9], const float R1[9], double* phi, double u[3]) {
    double Rr[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += static_cast<double>(R1[3 * i + k]) * R0[3 * j + k];
            Rr[3 * i + j] = sum;
        }
    // The antisymmetric part equals 2 sin(phi) u. Using its length with the trace in atan2 keeps
    // the angle accurate near 0 and pi, where an arc cosine alone loses precision.
    const double v[3] = {Rr[7] - Rr[5], Rr[2] - Rr[6], Rr[3] - Rr[1]};
    const double nv = std::sqrt(dot(v, v));
    const double trace = Rr[0] + Rr[4] + Rr[8];
    *phi = std::atan2(nv / 2.0, (trace - 1.0) / 2.0);
    u[0] = u[1] = u[2] = 0.0;
    // Below 0.002 radians, about 0.11 degrees, the axis would be mostly noise. The turn is
    // reported as none, with a zero axis.
    if (std::fabs(*phi) < 0.002) {
        *phi = 0.0;
        return 0;
    }
    if (nv >= 1e-6) {
        for (int k = 0; k < 3; ++k) u[k] = v[k] / nv;
        return 0;
    }
    // A half turn: Rrel = 2 u u^T - I, so (Rrel + I) / 2 = u u^T; its largest
    // diagonal column gives the axis (its sign does not matter at pi).
    int best = 0;
    // The largest diagonal element belongs to the longest column, which avoids normalising one
    // close to zero. A half turn about x has the diagonal (1, -1, -1), so column 0 is taken and
    // gives (1, 0, 0).
    for (int k = 1; k < 3; ++k)
        if (Rr[4 * k] > Rr[4 * best]) best = k;
    double col[3];
    for (int k = 0; k < 3; ++k) col[k] = (Rr[3 * k + best] + (k == best ? 1.0 : 0.0)) / 2.0;
    const double nc = std::sqrt(dot(col, col));
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(nc > 1e-6)) return kErrHalfTurnRotation;
    for (int k = 0; k < 3; ++k) u[k] = col[k] / nc;
    *phi = 3.14159265358979323846;
    return 0;
}

// Gives the unit normal and centre, or -1 when the points define no circle. The points run
// counter-clockwise about n in the order P0, P1, P2: (1,0,0), (0,1,0), (-1,0,0) give n = (0,0,1)
// and the centre at the origin. On failure n may already have been changed.
int32_t circle_through_points(const double P0[3], const double P1[3], const double P2[3], double n[3],
                              double C[3]) {
    double a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = P1[k] - P0[k];
        b[k] = P2[k] - P0[k];
    }
    cross(a, b, n);
    const double nn = std::sqrt(dot(n, n));
    // Coincident or exactly collinear points have a zero cross product and would otherwise be
    // divided by it below.
    if (!(nn > 0.0)) return -1;
    for (int k = 0; k < 3; ++k) n[k] /= nn;
    // Three linear equations: n.C = n.P0 and the two equal-distance planes.
    double M[3][4];
    for (int k = 0; k < 3; ++k) {
        M[0][k] = n[k];
        // Setting |C - P0| equal to |C - P1| and cancelling the squares of C leaves a linear
        // equation, 2(P0 - P1).C = |P0|^2 - |P1|^2.
        M[1][k] = 2.0 * (P0[k] - P1[k]);
        M[2][k] = 2.0 * (P0[k] - P2[k]);
    }
    M[0][3] = dot(n, P0);
    M[1][3] = dot(P0, P0) - dot(P1, P1);
    M[2][3] = dot(P0, P0) - dot(P2, P2);
    // Elimination with partial pivoting; a pivot below 0.0001 fails.
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        // Row swaps are needed even for ordinary input: a circle in the xy plane has n = (0, 0,
        // 1), so the first row starts with a zero.
        for (int row = col + 1; row < 3; ++row)
            if (std::fabs(M[row][col]) > std::fabs(M[pivot][col])) pivot = row;
        if (std::fabs(M[pivot][col]) < 0.0001) return -1;
        if (pivot != col)
            for (int k = 0; k < 4; ++k) std::swap(M[col][k], M[pivot][k]);
        for (int row = col + 1; row < 3; ++row) {
            const double f = M[row][col] / M[col][col];
            for (int k = col; k < 4; ++k) M[row][k] -= f * M[col][k];
        }
    }
    // Back substitution: the last row holds a single unknown, and each row above uses the
    // components of C already found.
    for (int row = 2; row >= 0; --row) {
        double v = M[row][3];
        for (int k = row + 1; k < 3; ++k) v -= M[row][k] * C[k];
        C[row] = v / M[row][row];
    }
    return 0;
}

// For a unit n perpendicular to R0, w is R0 turned by a quarter turn with the same length, so the
// two dot products are proportional to sine and cosine and need no scaling. A negative result such
// as -1.57 becomes 4.71, which lets arc_sweep compare angles in one positive sense.
double circle_point_angle(const double n[3], const double R0[3], const double Rk[3]) {
    double w[3];
    cross(n, R0, w);
    double angle = std::atan2(dot(w, Rk), dot(R0, Rk));
    if (angle < 0.0) angle += kTwoPi;
    return angle;
}

// Stores the three limited speeds in the plan and returns which quantity governs, so S must be
// complete beforehand. Any flag other than 1 leaves the given speeds unscaled.
int32_t line_move_time(CoreSlot& s, int32_t factor_flag, double tip_speed, double orientation_speed,
                       double s3_speed) {
    const double f = factor_flag == 1 ? get_move_speed(s) : 1.0;
    return move_time(s, false, f, tip_speed, orientation_speed, s3_speed);
}

// Arcs always take the move speed factor; there is no flag to bypass it.
int32_t arc_move_time(CoreSlot& s, double tip_speed, double orientation_speed, double s3_speed) {
    return move_time(s, true, get_move_speed(s), tip_speed, orientation_speed, s3_speed);
}

void set_governing_quantity(CoreSlot& s, int32_t value) {
    s.cartesian.governing = value;
}

int32_t get_governing_quantity(CoreSlot& s) {
    return s.cartesian.governing;
}

// Turns the travels S and speeds V into phase times, cycle indices and polynomial coefficients for
// cartesian_path_parameters. The result is the number of set-points, counting both cycle 0 and
// cycle N2, or an error code when the governing speed cannot be used.
int32_t plan_profile(CoreSlot& s, int32_t playback, int32_t profile, int32_t governing) {
    CartesianPlan& p = s.cartesian;
    const Prm& prm = s.block.prm;
    const double dt = s.state.dt;
    bool all_short = true;
    // A quantity is short when it has nothing to move or finishes within one cycle. One that must
    // move but has no speed is not short, so it goes on to the check further down.
    for (int j = 0; j < 3; ++j)
        if (p.S[j] != 0.0 && !(p.V[j] > 0.0 && std::fabs(p.S[j] / p.V[j]) <= dt)) all_short = false;
    if (governing < 1 || governing > 3 || all_short) {
        // With N2 = 1 the move consists of the start and the end entry, both copied directly, so
        // the polynomials can stay zero.
        p.N0 = p.N1 = 0;
        p.N2 = 1;
        p.ta = 0.0;
        p.T = p.Tc = dt;
        for (int j = 0; j < 3; ++j) {
            p.c3[j] = p.c4[j] = p.sa[j] = p.e3[j] = p.e4[j] = 0.0;
        }
        return 2;
    }
    const PointData& point = s.motion.segment.entry[kSegmentStart].point;
    // In this mode the ramps are fixed times. Playback takes them from the point in hundredths, so
    // 50 means 0.5; anything below 0.01 falls back to the parameter, and then to 0.5.
    if (prm.i[kPrmRampMode] == 0) {
        for (int j = 0; j < 3; ++j) {
            p.Ta[j] = p.Td[j] = 0.0;
            if (playback == 1) {
                p.Ta[j] = point.startup_time / 100.0;
                p.Td[j] = point.shutdown_time / 100.0;
            }
            if (p.Ta[j] < 0.01) p.Ta[j] = prm.f[kPrmTransAccel];
            if (p.Td[j] < 0.01) p.Td[j] = prm.f[kPrmTransDecel];
            if (p.Ta[j] < 0.01) p.Ta[j] = 0.5;
            if (p.Td[j] < 0.01) p.Td[j] = 0.5;
        }
    } else {
        const double acc = prm.f[kPrmTransAccel] * 1000.0, dec = prm.f[kPrmTransDecel] * 1000.0;
        // The ramp's peak acceleration is 1.5 * V / Ta, reached halfway, so solving for Ta makes
        // the peak equal the parameter. A V of 200 with acc = 1000 gives 0.3. Unset accelerations
        // yield 0 here and become 1.0 below.
        p.Ta[0] = acc >= 10.0 ? 1.5 * p.V[0] / acc : 0.0;
        p.Td[0] = dec >= 10.0 ? 1.5 * p.V[0] / dec : 0.0;
        const double racc = prm.f[kPrmJointAccel], rdec = prm.f[kPrmJointDecel];
        for (int j = 1; j < 3; ++j) {
            p.Ta[j] = racc >= 0.1 ? 1.5 * p.V[j] / racc : 0.0;
            p.Td[j] = rdec >= 0.1 ? 1.5 * p.V[j] / rdec : 0.0;
        }
        for (int j = 0; j < 3; ++j) {
            if (p.Ta[j] < 0.01) p.Ta[j] = 1.0;
            if (p.Td[j] < 0.01) p.Td[j] = 1.0;
        }
    }
    // From here on only the governing quantity's ramp times count; the others are fitted to the
    // same phases.
    const int g = governing - 1;
    const double S = p.S[g], Ta = p.Ta[g], Td = p.Td[g];
    double V = p.V[g];
    // A governing quantity that moves without a speed (a point loaded with 0)
    // would take no whole number of cycles: refused, never divided by.
    if (!(V > 0.0) || !(S / V / dt < 2.0e9)) return kErrOutOfRange;
    // ta ends the speed-up, Tc starts the slow-down and T ends the move. A profile without one of
    // the ramps puts that boundary at the start or the end of the move.
    switch (profile) {
        case kProfileLine:
            p.ta = 0.0;
            p.N0 = 0;
            p.T = S / V;
            p.Tc = p.T;
            p.N1 = cycles(p.T, dt);
            break;
        case kProfileStartUp:
            // A full ramp covers V * Ta / 2. If the travel is shorter, the speed drops so that the
            // ramp alone covers it: S = 10, Ta = 0.5 and V = 100 give V = 40 and T = 0.5.
            if (2.0 * S < Ta * V) V = 2.0 * S / Ta;
            p.ta = Ta;
            p.N0 = cycles(Ta, dt);
            p.T = Ta / 2.0 + S / V;
            p.Tc = p.T;
            p.N1 = cycles(p.T, dt);
            break;
        case kProfileShutDown:
            // The same reduction for the slow-down ramp; at the reduced speed Tc becomes 0 and the
            // whole move decelerates.
            if (2.0 * S < Td * V) V = 2.0 * S / Td;
            p.ta = 0.0;
            p.N0 = 0;
            p.T = Td / 2.0 + S / V;
            p.Tc = p.T - Td;
            p.N1 = cycles(p.Tc, dt);
            break;
        default:
            // Both ramps must fit. S = 30 with ramps of 0.5 and V = 100 lowers V to 60, so T = 1.0
            // and Tc = ta with no constant phase. S = 200 keeps V = 100 and gives T = 2.5 and Tc =
            // 2.0, or N0 = 50, N1 = 200 and N2 = 250 at dt = 0.01.
            if (2.0 * S < (Ta + Td) * V) V = 2.0 * S / (Ta + Td);
            p.ta = Ta;
            p.N0 = cycles(Ta, dt);
            p.T = (Ta + Td) / 2.0 + S / V;
            p.Tc = p.T - Td;
            p.N1 = cycles(p.Tc, dt);
            break;
    }
    p.N2 = cycles(p.T, dt);
    p.V[g] = V;
    coefficients(p, g);
    if (p.N2 == 0) p.N2 = 1;
    // The time the move would take at constant speed, since each ramp counts half. T = 2.5, Tc =
    // 2.0 and ta = 0.5 give 2.0. Dividing each remaining travel by it replaces the speed from
    // move_time, so all three quantities finish together.
    const double span = (p.T + p.Tc - p.ta) / 2.0;
    for (int j = 0; j < 3; ++j) {
        if (j == g) continue;
        p.V[j] = span > 0.0 ? p.S[j] / span : 0.0;
        coefficients(p, j);
    }
    return p.N2 + 1;
}

// The order matters: the travels feed the move time, which sets the speeds and the governing
// quantity that plan_profile needs. Speeds, ramps and profile come from the point recorded at the
// start entry.
int32_t plan_line_segment(CoreSlot& s) {
    CartesianPlan& p = s.cartesian;
    clear_plan(p);
    complete_entries(s, 2);
    line_geometry(s);
    const int32_t rc = rotation_of(s, kSegmentEnd);
    if (rc != 0) return rc;
    s3_change(s, kInterpLine);
    const PointData& point = s.motion.segment.entry[kSegmentStart].point;
    const int32_t governing =
        line_move_time(s, 1, point.speed, point.second_speed, s.block.prm.f[kPrmJointSpeed + kS3]);
    set_governing_quantity(s, governing);
    const int32_t n = plan_profile(s, 1, point.profile, governing);
    combine_base_tool_rotation(s);
    return n;
}

int32_t plan_arc_segment(CoreSlot& s) {
    CartesianPlan& p = s.cartesian;
    clear_plan(p);
    complete_entries(s, 3);
    SegmentBuffer& seg = s.motion.segment;
    const int32_t type = seg.entry[kSegmentStart].point.interpolation;
    double P[3][3];
    for (int e = 0; e < 3; ++e)
        for (int k = 0; k < 3; ++k) P[e][k] = seg.entry[e].pose.position[k];
    // Collinear or coincident positions end the planning here with -1, before any radius is used.
    if (circle_through_points(P[0], P[1], P[2], p.n, p.C) != 0) return -1;
    for (int e = 0; e < 3; ++e)
        for (int k = 0; k < 3; ++k) p.R[e][k] = P[e][k] - p.C[k];
    p.r = std::sqrt(dot(p.R[0], p.R[0]));
    arc_sweep(p, type);
    // A full circle skips the rotation, so S[1] stays 0 from clear_plan and the tool keeps its
    // start orientation.
    if (type == kInterpArc) {
        const int32_t rc = rotation_of(s, kSegmentThird);
        if (rc != 0) return rc;
    }
    s3_change(s, type);
    const PointData& point = seg.entry[kSegmentStart].point;
    const int32_t governing =
        arc_move_time(s, point.speed, point.second_speed, s.block.prm.f[kPrmJointSpeed + kS3]);
    set_governing_quantity(s, governing);
    const int32_t n = plan_profile(s, 1, point.profile, governing);
    combine_base_tool_rotation(s);
    return n;
}

// Chooses the plan by the motion code in the segment header, which must be set before the call. A
// code outside the switch returns 0, with the old plan already cleared.
int32_t plan_cartesian_motion(CoreSlot& s) {
    CartesianPlan& p = s.cartesian;
    const Prm& prm = s.block.prm;
    const double tip = prm.f[kPrmTipSpeed], orient = prm.f[kPrmOrientSpeed], s3 = prm.f[kPrmJointSpeed + kS3];
    const int32_t code = s.motion.header.motion_code;
    clear_plan(p);
    complete_entries(s, 2);
    switch (code) {
        case kCmdBasePosition:
        case kCmdToolPosition:
            // Only the position travels, so the tip governs without a call to move_time, and the
            // parameter speeds are used with no factor or limit applied.
            line_geometry(s);
            p.V[0] = tip;
            p.V[1] = orient;
            p.V[2] = s3;
            set_governing_quantity(s, 1);
            return plan_profile(s, 0, kProfileTrap, 1);
        case kCmdToolOrientation:
        case kCmdBaseOrientation: {
            // L stays 0 from clear_plan, so line_interior holds the start position while the
            // orientation changes.
            const int32_t rc = rotation_of(s, kSegmentEnd);
            if (rc != 0) return rc;
            p.V[0] = tip;
            p.V[1] = orient;
            p.V[2] = s3;
            set_governing_quantity(s, 2);
            return plan_profile(s, 0, kProfileTrap, 2);
        }
        case kCmdMatrixBase:
        case kCmdMatrixTip:
        case kCmdMatrixAbsolute:
        case kCmdRmrcMoveToPoint:
        case kCmdTipCorrection:
        case kCmdPlayList:
        case kCmdStepForward:
        case kCmdStepBack:
        case kCmdPlayBackward: {
            // Relies on the numeric order of the command codes. Those from kCmdMatrixBase upwards
            // take the entry joints and use unscaled speeds and parameter ramps; lower ones count
            // as playback, with the speed factor and the point's own ramp times.
            if (code >= kCmdMatrixBase) take_segment_joints(s);
            line_geometry(s);
            const int32_t rc = rotation_of(s, kSegmentEnd);
            if (rc != 0) return rc;
            const bool playback = code < kCmdMatrixBase;
            // Playback and step codes use the recorded interpolation type, so S3 moves only if
            // that type is a line or an arc; the other codes are treated as lines.
            s3_change(s, (code == kCmdPlayList || code == kCmdStepForward || code == kCmdStepBack ||
                          code == kCmdPlayBackward)
                             ? s.motion.segment.entry[kSegmentStart].point.interpolation
                             : kInterpLine);
            const int32_t governing = line_move_time(s, playback ? 1 : 0, tip, orient, s3);
            set_governing_quantity(s, governing);
            return plan_profile(s, playback ? 1 : 0, kProfileTrap, governing);
        }
        default:
            return 0;
    }
}

// The code argument only decides the frame conversion; the plan itself follows the code in the
// header.
int32_t plan_rmrc_move(CoreSlot& s, int32_t code) {
    complete_entries(s, 2);
    SegmentBuffer& seg = s.motion.segment;
    // The start is held to the outer radius and the end to the sphere radius. The negated
    // comparisons refuse a point exactly on the boundary and a NaN distance as well.
    if (!(work_sphere_distance(s.geometry, seg.entry[kSegmentStart].pose.word) < s.geometry.outer_radius) ||
        !(work_sphere_distance(s.geometry, seg.entry[kSegmentEnd].pose.word) < s.geometry.sphere_radius))
        return kErrOutsideSphere;
    // Joints are taken before the end pose is converted, so the segment points hold the entries'
    // values from before that step.
    take_segment_joints(s);
    if (rmrc_end_through_frames(s, code)) {
        combine_base_tool_rotation(s);
        user_to_base_pose(s, seg.entry[kSegmentEnd].pose);
    }
    return plan_cartesian_motion(s);
}

// Here the start pose is carried through the frames, where plan_rmrc_move converts the end, and no
// sphere distance is tested.
int32_t plan_approach_89(CoreSlot& s) {
    complete_entries(s, 2);
    take_segment_joints(s);
    combine_base_tool_rotation(s);
    user_to_base_pose(s, s.motion.segment.entry[kSegmentStart].pose);
    return plan_cartesian_motion(s);
}

}  // namespace zr70
