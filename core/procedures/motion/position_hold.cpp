// Joint position hold: a proportional velocity command toward each commanded
// joint angle, limited by the cycle's speed limit and the maximum joint speed.
#include "core/procedures/motion/position_hold.hpp"

#include <cmath>

#include "core/model/error_codes.hpp"
#include "core/model/saturating.hpp"
#include "core/procedures/motion/motion_targets.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/control_words.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// Drives each selected joint toward its commanded angle with a velocity proportional to the error.
// The step function gathers commanded and measured angles from the slot's servo record, and the
// law writes its commands straight back into that record's image. Axes cut at the maximum speed
// come back as a bit mask, which the step turns into arm errors.
int32_t position_hold(const PositionHoldInputs& in, const PositionHoldOutputs& out) {
    int32_t overspeed = 0;
    const Prm& prm = *in.prm;
    for (int i = 0; i < kAxisCount; ++i) {
        // A deselected axis gets zero velocity, but its deviation counter keeps its value.
        if ((in.axis_mask & (1 << i)) == 0) {
            out.velocity_command[i] = 0;
            out.joint_velocity[i] = 0.0;
            continue;
        }
        const double e = static_cast<double>(in.commanded_rad[i]) - in.measured_rad[i];
        if (in.ramp_started == 0) {
            const double tolerance = prm.f[kHoldToleranceEntry[i]];
            int32_t& counter = out.deviation_counters[i];
            // Counts up outside the tolerance and down inside it, never below 0: three cycles out
            // and two in leave 1 more than before.
            counter = (std::fabs(e) <= tolerance) ? counter - 1 : counter + 1;
            if (counter < 0) counter = 0;
        }
        const double v = static_cast<double>(prm.f[kPrmGainHold + i]) * e;
        out.joint_velocity[i] = v;
        int32_t c = saturating_trunc(v * kCommandPerRadS);
        const double w = static_cast<double>(in.speed_limits[i]) * kCommandPerRadS;
        // The cycle limit cuts silently and comes first, so the over-speed bit needs a cycle limit
        // above the maximum. At 5000 per rad/s, a wanted 3 rad/s with limit 2 and maximum 1 goes
        // 15000, 10000, 5000 and sets the bit; with limit 0.5 it stops at 2500 without it.
        if (c > w) c = saturating_trunc(w);
        if (c < -w) c = saturating_trunc(-w);
        const double m = static_cast<double>(prm.f[kPrmMaxJointSpeed + i]) * kCommandPerRadS;
        if (c > m || c < -m) {
            c = (c > 0) ? saturating_trunc(m) : saturating_trunc(-m);
            overspeed |= 1 << i;
        }
        out.velocity_command[i] = c;
    }
    return overspeed;
}

void position_hold_step(CoreSlot& s) {
    ServoRecord& r = s.servo;
    double measured[kAxisCount];
    for (int i = 0; i < kAxisCount; ++i)
        measured[i] = static_cast<double>(r.servo_status[kServoJointCounts + i]) * kRadPerCount;
    const PositionHoldInputs in{
        s.block.param_axis_mask, r.commanded_pose.joints, measured, r.speed_limits, &r.prm, r.ramp_started};
    const PositionHoldOutputs out{r.deviation_counters, r.joint_velocity, &r.image[kServoCmdVelocity]};
    const int32_t overspeed = position_hold(in, out);
    for (int i = 0; i < kAxisCount; ++i)
        if (overspeed & (1 << i)) set_arm_error(s, kErrJointSpeedFirst - i);
    // Flag 1 would also replace the target joints by measured ones, which set_joint_targets uses
    // for unselected axes.
    copy_current_to_target(s, 2);
}

}  // namespace zr70
