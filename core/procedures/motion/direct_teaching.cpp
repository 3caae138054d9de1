// Direct teaching: torque commands from the gravity and friction model with a
// soft push near the joint limits, position hold of the other axes, the
// digital-output condition and the joint window check.
#include "core/procedures/motion/direct_teaching.hpp"

#include <cmath>
#include <cstdint>

#include "core/model/saturating.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/control_words.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// Computes one cycle of hand-guided motion, in which direct_teach_step splits the axes by the
// teach mask. Masked axes get gravity torque scaled to command units, plus the friction term and
// the soft-limit push, then a clamp; the others get a velocity that pulls them to their commanded
// angle. The friction term compares measured angles with those stored at the end of the previous
// cycle, so that store must stay behind the torque loop. The cycle ends with the digital-output
// condition and the joint window check.
constexpr double kPi = 3.14159265359;
constexpr double kDeg = kPi / 180.0;
constexpr double kGravity = 9.8;
constexpr double kSoftZoneRad = 15.0 * kDeg;
// One 500th of a degree, 0.002 degrees per cycle; smaller steps count as standstill.
constexpr double kFrictionThresholdRad = kDeg / 500.0;  // motion per cycle that counts
constexpr int32_t kFrictionOnsetCycles = 4;             // the term starts once the count exceeds this
constexpr int32_t kAllAxes = 127;

constexpr int kS2 = 1, kE1 = 3, kE2 = 4, kW1 = 5, kW2 = 6;

double measured_rad(const CoreSlot& s, int axis) {
    return static_cast<double>(s.servo.servo_status[kServoJointCounts + axis]) * kRadPerCount;
}

// The result indexes both the per-axis friction state and the friction parameters, so the order
// S2, E1, W1 must match in both; -1 means the axis has no friction term.
int friction_index(int axis) {
    switch (axis) {
        case kS2:
            return 0;
        case kE1:
            return 1;
        case kW1:
            return 2;
        default:
            return -1;
    }
}

int32_t sign_of(double x) {
    return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0);
}

// Takes 64 bits so that a sum beyond the int32 range is limited instead of wrapping; limit must
// not be negative.
int32_t clamp_to(int64_t v, int32_t limit) {
    if (v > limit) return limit;
    if (v < -limit) return -limit;
    return static_cast<int32_t>(v);
}

}  // namespace

void set_gravity_sign(CoreSlot& s, int32_t value) {
    s.state.gravity_sign = value == -1 ? -1 : 1;
}
int32_t get_gravity_sign(CoreSlot& s) {
    return s.state.gravity_sign;
}

void set_teach_axis_mask(CoreSlot& s, int32_t mask) {
    // Any mask other than the two listed ones falls back to the one without S3.
    s.state.teach_axis_mask = (mask == kTeachMaskNoS3 || mask == kTeachMaskNoS1) ? mask : kTeachMaskNoS3;
}
int32_t get_teach_axis_mask(CoreSlot& s) {
    return s.state.teach_axis_mask;
}

void gravity_torque(CoreSlot& s, int32_t, double tau[kAxisCount]) {
    // The bare indices below address the servo record's own parameter copy, not the block's.
    const float* p = s.servo.prm.f;
    const double s2 = measured_rad(s, kS2), e1 = measured_rad(s, kE1), e2 = measured_rad(s, kE2),
                 w1 = measured_rad(s, kW1), w2 = measured_rad(s, kW2);
    const double cE1 = std::cos(e1), sE1 = std::sin(e1), cE2 = std::cos(e2), sE2 = std::sin(e2);
    const double cW1 = std::cos(w1), sW1 = std::sin(w1), cW2 = std::cos(w2), sW2 = std::sin(w2);
    const double cS2 = std::cos(s2), sS2 = std::sin(s2);
    const double g = kGravity;

    const double x1 = -std::sin(s2 + e1), x2 = std::cos(s2 + e1);
    const double x3 = cW1 * cE2 * x1 - sW1 * x2;
    const double x4 = double{p[115]} * p[92] + p[91] - p[121];
    const double x5 = double{p[89]} * cW2 - double{p[90]} * sW2;
    const double x6 = double{p[89]} * sW2 + double{p[90]} * cW2;
    const double x7 = double{p[127]} + p[128] + p[92];

    double t[kAxisCount] = {};
    t[kW2] = g * (x3 * x6 + x1 * sE2 * x5);
    t[kW1] = -g * (x3 * x4 - (sW1 * cE2 * x1 + cW1 * x2) * x5);
    t[kE2] = g * x1 * ((sW1 * x4 + cW1 * x5) * sE2 + cE2 * x6);
    t[kE1] = -g * (x1 * x7 * (double{p[112]} + p[113]) - (sW1 * x1 + cE2 * cW1 * x2) * x5 + x2 * sE2 * x6 +
                   (cW1 * x1 - cE2 * sW1 * x2) * x4 + (double{p[120]} - p[119]) * x1);
    // Builds on the finished E1 torque, so t[kE1] has to be computed first.
    t[kS2] = t[kE1] - g * (((cE1 * x1 + sE1 * x2) * x7 - double{p[126]} * sS2) * p[111] -
                           (double{p[118]} * cS2 + double{p[117]} * sS2));
    const double sign = s.state.gravity_sign == -1 ? -1.0 : 1.0;
    for (int i = 0; i < kAxisCount; ++i) tau[i] = -sign * t[i];
}

double friction_term(CoreSlot& s, int axis) {
    const int k = friction_index(axis);
    if (k < 0) return 0.0;
    DirectTeachState& d = s.direct_teach;
    const double step = measured_rad(s, axis) - d.previous_angles[axis];
    const int32_t sign = sign_of(step);
    // A reversal restarts the count, and so does a zero step after motion, because its sign 0
    // differs from the stored one.
    if (sign != d.last_sign[k]) d.motion_cycles[k] = 0;
    double term = 0.0;
    if (std::fabs(step) > kFrictionThresholdRad) {
        // The count stops at 5. In steady motion, cycles 1 to 4 return 0 and the fifth is the
        // first to return the signed friction parameter.
        if (d.motion_cycles[k] < kFrictionOnsetCycles + 1) ++d.motion_cycles[k];
        if (d.motion_cycles[k] > kFrictionOnsetCycles) term = sign * s.servo.prm.i[kPrmFriction + k];
    } else {
        d.motion_cycles[k] = 0;
    }
    d.last_sign[k] = sign;
    return term;
}

void soft_limit_damping(CoreSlot& s, int axis, int32_t cmd[kAxisCount], const int32_t limits[kAxisCount]) {
    const double q = measured_rad(s, axis);
    const double upper = s.servo.prm.f[kPrmUpperLimit + axis];
    const double lower = s.servo.prm.f[kPrmLowerLimit + axis];
    // Scaled so that the push reaches a third of the torque limit at the joint limit itself: with
    // a limit of 890 it grows from 0 at 15 degrees before the limit to 296 at the limit, and keeps
    // growing beyond.
    const double unit = static_cast<double>(limits[axis]) / 3.0 / kSoftZoneRad;  // command per rad
    int64_t c = cmd[axis];
    if (q > upper - kSoftZoneRad)
        c -= saturating_trunc(std::floor(std::fabs(q - (upper - kSoftZoneRad)) * unit));
    if (q < lower + kSoftZoneRad)
        c += saturating_trunc(std::floor(std::fabs(q - (lower + kSoftZoneRad)) * unit));
    // Only keeps the sum within int32; the caller applies the torque limit afterwards.
    cmd[axis] = clamp_to(c, INT32_MAX);
}

int32_t read_dio_inputs(CoreSlot& s) {
    // Without shared memory no input bit is set, so the output condition counts as not met.
    if (core_of(s).shm == nullptr) return 0;
    const ReplyArea& reply = reply_of(s);
    const uint32_t w0 = static_cast<uint32_t>(load_acquire(reply.rep_dio_in[0]));
    const uint32_t w1 = static_cast<uint32_t>(load_acquire(reply.rep_dio_in[1]));
    // Bytes of the two little-endian words: byte 1 of word 0, bytes 4 and 5 = bytes 0 and 1 of word 1.
    const uint32_t byte1 = (w0 >> 8) & 0xFF, byte4 = w1 & 0xFF, byte5 = (w1 >> 8) & 0xFF;
    // With w0 = 0x0000AB00 and w1 = 0x0000CDEF the result is 0xABEFCD.
    return static_cast<int32_t>((byte1 << 16) | (byte4 << 8) | byte5);
}

void direct_teach_step(CoreSlot& s) {
    ServoRecord& r = s.servo;
    const int32_t mask = get_teach_axis_mask(s) & kAllAxes;
    double tau[kAxisCount];
    gravity_torque(s, mask, tau);

    // A zero or tiny divisor is replaced instead of divided by.
    if (!(r.prm.f[kPrmTorqueDivisor] > 1.0f)) {
        // The negated comparison also catches NaN. Both parameter copies are changed so that they
        // agree on the divisor.
        r.prm.f[kPrmTorqueDivisor] = 100.0f;
        s.block.prm.f[kPrmTorqueDivisor] = 100.0f;
    }
    const double divisor = r.prm.f[kPrmTorqueDivisor];

    int32_t cmd[kAxisCount] = {};
    for (int i = 0; i < kAxisCount; ++i) {
        if ((mask & (1 << i)) == 0) continue;
        // With divisor 100 and no friction, a tau of 10000 gives 10000 / 100 / 1000 * 4095 =
        // 409.5, cut to 409. The friction term is already in command units and is not scaled.
        cmd[i] = saturating_trunc(friction_term(s, i) + tau[i] / divisor / 1000.0 * kTorqueScale[i]);
        soft_limit_damping(s, i, cmd, kTorqueLimit);
        // Clamping after the push keeps friction, gravity and push together within the axis limit.
        // The largest limit, 14124, also fits the 16-bit cast below.
        cmd[i] = clamp_to(cmd[i], kTorqueLimit[i]);
        r.image[kServoCmdAxisCommand + i] = static_cast<int16_t>(cmd[i]);
    }

    // The hold axes follow their commanded angle; the torque axes get no
    // velocity, which is also what the simulated amplifiers integrate.
    for (int i = 0; i < kAxisCount; ++i) {
        if ((mask & (1 << i)) != 0) {
            r.image[kServoCmdVelocity + i] = 0;
            r.joint_velocity[i] = 0.0;
            continue;
        }
        // A proportional law: gain times the angle still missing to the commanded pose.
        const double v = double{r.prm.f[kPrmGainHold + i]} *
                         (double{r.commanded_pose.joints[i]} - double{s.block.current_pose.joints[i]});
        const double bound = double{r.prm.f[kPrmMaxJointSpeed + i]} * kCommandPerRadS;
        double command = v * kCommandPerRadS;
        if (command > bound) command = bound;
        if (command < -bound) command = -bound;
        r.image[kServoCmdVelocity + i] = saturating_trunc(command);
        r.joint_velocity[i] = v;
    }

    // Covers all axes, not just the masked ones, so an axis that joins the mask later is compared
    // with the previous cycle and not with an old angle.
    for (int i = 0; i < kAxisCount; ++i)
        s.direct_teach.previous_angles[i] = static_cast<float>(measured_rad(s, i));

    r.image[kServoCmdMaskA] = 0;
    r.image[kServoCmdServoOn] = kAllAxes;
    r.image[kServoCmdMaskC] = mask;

    const int32_t condition = s.state.dio_condition_masks[0];
    const int32_t outputs = s.state.dio_condition_masks[1];
    // One matching input bit is enough. The outputs follow the condition every cycle and are not
    // latched; a condition of 0 keeps them cleared.
    if (condition != 0 && (read_dio_inputs(s) & condition) != 0)
        s.state.output_word |= outputs;
    else
        s.state.output_word &= ~outputs;

    for (int i = 0; i < kAxisCount; ++i) {
        const float q = s.block.current_pose.joints[i];
        // Written so that an angle that is NaN counts as outside the window.
        if (q > r.upper_window[i] || !(q >= r.lower_window[i])) {
            // The error code names the axis by its offset from the base; the loop stops at the
            // first axis outside, so a cycle reports one axis at most.
            set_arm_error(s, kErrWindowBase - i);
            r.answer[kCtlAnsStopRequest] = 2;
            break;
        }
    }
}

}  // namespace zr70
