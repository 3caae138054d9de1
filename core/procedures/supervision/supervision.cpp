// Supervision services of the motion task.
#include "core/procedures/supervision/supervision.hpp"

#include <cmath>

#include "core/model/command_codes.hpp"
#include "core/model/rotations.hpp"
#include "core/procedures/motion/frames_offsets.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {
// Run state 2 selects the tighter simulation limits in the joint, position and orientation checks
// below; any other value selects the wider ones.
bool simulating(CoreSlot& s) {
    return s.state.run_state == 2;
}
// Measured angle of joint i, scaled from the servo's counts to radians. The index is not checked,
// so it must stay below kAxisCount.
double actual_joint_rad(const CoreSlot& s, int i) {
    return static_cast<double>(s.block.servo_status[kServoJointCounts + i]) * kRadPerCount;
}

// Writes entry n of prm in every copy the core keeps: the control step's
// source, the working record, the clients' copy and its published mirror.
void store_prm_entry(CoreSlot& s, int n, float value) {
    s.control.prm.f[n] = value;
    s.block.prm.f[n] = value;
    s.client_prm.f[n] = value;
    reply_of(s).rep_prm.f[n] = value;
}
// Arrays keep kAxisCount entries on a six-axis arm too; index 2 is the unused one, which the
// setters below skip or store as zero.
bool six_axis(CoreSlot& s) {
    return s.state.axes == 6;
}
}  // namespace

void add_wait_time(CoreSlot& s) {
    s.motion.checking_timer_ms += kCycleMs;
}
void clear_wait_time(CoreSlot& s) {
    s.motion.checking_timer_ms = 0;
}

// Judges one whole checking period at a time. With a checking time of 100 ms, a timer at 98
// answers 0 without looking at the command count. At 100 the timer restarts, and the count
// decides: zero commands in the period is a time-out, any other count is cleared so that the next
// period has to earn its own.
int32_t check_watchdog_time(CoreSlot& s) {
    if (s.motion.checking_timer_ms < s.checking_time_ms) return 0;
    s.motion.checking_timer_ms = 0;
    if (get_command_count(s) == 0) return 1;
    clear_command_count(s);
    return 0;
}

double get_internal_override(CoreSlot& s) {
    return s.state.internal_override;
}

int32_t update_playback_counter(CoreSlot& s, int32_t n) {
    ArmState& st = s.state;
    if (n == 0) {
        st.playback_ms = 0;
        st.playback_counting = 1;
    } else {
        // Adding does not look at playback_counting, so the sum grows even while counting is
        // switched off.
        st.playback_ms += n;
    }
    return 0;
}

// The budget counts checks, not time: at a dt of 0.002 s it is about 5000 failed checks. dt must
// not be zero.
void reset_retries(CoreSlot& s) {
    s.motion.retry_budget = static_cast<int32_t>(10.0 / s.state.dt);
}
int32_t get_retry_budget(CoreSlot& s) {
    return s.motion.retry_budget;
}
void set_retry_budget(CoreSlot& s, int32_t value) {
    s.motion.retry_budget = value;
}

// A budget of 1 still answers 1 and drops to 0; the next failure finds -1, refills the budget and
// reports the error. The refill lets the following move start with its full allowance.
int32_t use_retry(CoreSlot& s) {
    const int32_t left = s.motion.retry_budget - 1;
    if (left < 0) {
        reset_retries(s);
        return kErrNotReached;
    }
    s.motion.retry_budget = left;
    return 1;
}

// Bits in *mask are only ever set here, so an axis that was once within tolerance keeps counting
// as arrived even if it drifts out again. The caller has to clear the mask before a new move. Each
// call that does not complete the set costs one retry.
int32_t check_joints_in_position(CoreSlot& s, int32_t use_point_tolerance, int32_t* mask, int32_t axis_mask,
                                 int32_t state) {
    double tolerance = simulating(s) ? kJointToleranceSim_rad : kJointTolerance_rad;
    if (use_point_tolerance != 0) {
        PointImage image;
        if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, image) == 0) {
            // The low half of the word is the joint tolerance in tenths of a degree: 5 means 0.5
            // degree, about 0.0087 rad. Zero, or a point that cannot be copied, keeps the fixed
            // tolerance.
            const int32_t tenths_deg = image.data.tolerances & 0xFFFF;
            if (tenths_deg != 0) tolerance = tenths_deg / 10.0 * 3.14159265359 / 180.0;
        }
    }
    const float* reference = (state == 88) ? s.block.joint_goal : s.block.target_pose.joints;
    // Limits the request to the seven joint bits. A mask that is empty after this counts as
    // arrived at once.
    axis_mask &= 0x7F;
    for (int i = 0; i < kAxisCount; ++i) {
        if ((axis_mask & (1 << i)) == 0) continue;
        if (std::fabs(static_cast<double>(reference[i]) - actual_joint_rad(s, i)) < tolerance)
            *mask |= 1 << i;
    }
    // Bits of axes that were not asked for may be set in *mask and are ignored.
    if ((*mask & axis_mask) == axis_mask) {
        reset_retries(s);
        return 0;
    }
    return use_retry(s);
}

// Answers 1 for success, the opposite sense of the joint and pose checks, which answer 0 on
// arrival. It uses no retry of its own; check_pose_in_position counts the failure.
int32_t check_orientation_in_position(CoreSlot& s) {
    const double tolerance = simulating(s) ? kOrientationToleranceSim_rad : kOrientationTolerance_rad;
    const double angle =
        rotation_angle_between(s.block.current_pose.rotation, s.servo.commanded_pose.rotation);
    return std::fabs(angle) < tolerance ? 1 : 0;
}

// Bits 0 to 2 of *mask collect x, y and z over several calls, as in the joint check. Orientation
// has no bit and is tested afresh, so it must hold in the very call that finds all three bits set.
int32_t check_pose_in_position(CoreSlot& s, int32_t use_point_tolerance, int32_t* mask) {
    double tolerance = simulating(s) ? kPositionToleranceSim_mm : kPositionTolerance_mm;
    if (use_point_tolerance != 0) {
        PointImage image;
        if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, image) == 0) {
            // The high half is the position tolerance in tenths of a millimetre; the unsigned cast
            // keeps a set top bit from being shifted in as a sign. 0x000F0005 gives 15, so 1.5 mm.
            const int32_t tenths_mm =
                static_cast<int32_t>(static_cast<uint32_t>(image.data.tolerances) >> 16);
            if (tenths_mm != 0) tolerance = tenths_mm / 10.0;
        }
    }
    for (int k = 0; k < 3; ++k) {
        const double e =
            static_cast<double>(s.servo.commanded_pose.position[k]) - s.block.current_pose.position[k];
        if (std::fabs(e) < tolerance) *mask |= 1 << k;
    }
    if ((*mask & 7) == 7 && check_orientation_in_position(s) == 1) {
        reset_retries(s);
        return 0;
    }
    return use_retry(s);
}

// All angles are checked before the first one is stored, so a refused request leaves the saved
// posture as it was in every copy.
int32_t set_saved_posture(CoreSlot& s, int32_t code) {
    int first;
    switch (code) {
        case kCmdHomePosture:
            first = kPrmHomePosture;
            break;
        case kCmdEscapePosture:
            first = kPrmEscapePosture;
            break;
        case kCmdSafetyPosture:
            first = kPrmSafetyPosture;
            break;
        default:
            return kErrCommandInvalid;
    }
    const Prm& limits = s.block.prm;
    const Prm& image = command_of(s).cmd_prm;
    float angles[kAxisCount];
    for (int i = 0; i < kAxisCount; ++i) {
        angles[i] = image.f[first + i];
        // Written so that a value that is not a number fails as well.
        if (!(angles[i] <= limits.f[kPrmUpperLimit + i]) || !(angles[i] >= limits.f[kPrmLowerLimit + i]))
            return kErrOutOfRange;
    }
    for (int i = 0; i < kAxisCount; ++i) store_prm_entry(s, first + i, angles[i]);
    // The third angle goes through the limit check like the others and is then overwritten with
    // zero.
    if (six_axis(s)) store_prm_entry(s, first + 2, 0.0f);
    return 0;
}

int32_t set_speed_limit(CoreSlot& s, int32_t code) {
    const Prm& current = s.block.prm;
    const Prm& image = command_of(s).cmd_prm;
    switch (code) {
        case kCmdJointVelocities: {
            const bool six = six_axis(s);
            // The first pass only checks and the second only stores, so one bad speed changes none
            // of them.
            for (int i = 0; i < kAxisCount; ++i) {
                if (six && i == 2) continue;
                const float v = image.f[kPrmJointSpeed + i];
                // A joint speed may equal its maximum, while the tip and orientation speeds below
                // must stay under theirs. The negated comparisons also refuse a value that is not
                // a number.
                if (!(v > 0.0f) || !(v <= current.f[kPrmMaxJointSpeed + i])) return kErrOutOfRange;
            }
            for (int i = 0; i < kAxisCount; ++i) {
                if (six && i == 2) continue;
                store_prm_entry(s, kPrmJointSpeed + i, image.f[kPrmJointSpeed + i]);
            }
            return 0;
        }
        case kCmdTipVelocity:
        case kCmdOrientVelocity: {
            const int entry = code == kCmdTipVelocity ? kPrmTipSpeed : kPrmOrientSpeed;
            const int limit = code == kCmdTipVelocity ? kPrmTipSpeedLimit : kPrmOrientSpeedLimit;
            const float v = image.f[entry];
            if (!(v > 0.0f) || !(v < current.f[limit])) return kErrOutOfRange;
            store_prm_entry(s, entry, v);
            return 0;
        }
        default:
            return kErrCommandInvalid;
    }
}

// Bit k selects vector k, so kind_bits 5 sets vectors 0 and 2 and leaves the rest untouched. The
// index also decides the frame in which the vector is stored.
void set_tool_vectors(CoreSlot& s, int32_t kind_bits) {
    const OffsetSet& asked = command_of(s).cmd_offset_set;
    const float* R = s.block.current_pose.rotation;
    for (int k = 0; k < kOffsetVectors; ++k) {
        if ((kind_bits & (1 << k)) == 0) continue;
        const float* v = asked.vectors[k];
        float* out = s.offsets.vectors[k];
        // The rotation is the one measured now, stored row by row. With the tip turned 90 degrees
        // about z, (10, 0, 0) is kept as (0, 10, 0), and a later turn of the tip does not by
        // itself alter it.
        if (k < 2) {
            // Tip-frame vectors are kept in base coordinates.
            for (int i = 0; i < 3; ++i) out[i] = R[3 * i] * v[0] + R[3 * i + 1] * v[1] + R[3 * i + 2] * v[2];
        } else if (k < 4) {
            for (int i = 0; i < 3; ++i) out[i] = v[i];
        } else {
            transform_vector(s, v, out);  // trajectory-frame vectors: (F G) v
        }
    }
}

}  // namespace zr70
