// Joint-space planners: the synchronised each-axis move (every axis starts and
// ends together, quartic ramps and a cruise) and the timed each-axis move of
// code 999 (every axis on its own trapezoid). Angles rad, speeds rad/s, times s.
#pragma once

#include <cstdint>

#include "core/model/error_codes.hpp"
#include "core/model/motion_records.hpp"

namespace zr70 {

// Whole cycles of a time: floor(seconds / dt + 0.5).
int32_t cycles_of(double seconds, double dt);

// What plan_joint_motion works from.
struct JointMotionInputs {
    double start[kAxisCount];
    double end[kAxisCount];
    double speed[kAxisCount];      // asked axis speeds
    double max_speed[kAxisCount];  // prm 14..20
    int32_t profile;               // VelocityProfile; any other value is Trap
    int32_t playback;              // 1: the point's start-up and shut-down times apply
    double startup_s, shutdown_s;  // the point's ramp times
    double accel_setting;          // prm 105
    double decel_setting;          // prm 106
    int32_t ramp_mode;             // prm 169: 0 ramp times, else acceleration limits
    double move_speed;             // factor on V (1.0 where it does not apply)
    double dt;
};

// Plans the synchronised move. Returns N (>= 2), or kErrOutOfRange when
// an axis that moves has a speed of zero or below. *clamped_axis is the index
// of the limiting axis when its speed was cut to its maximum, else -1.
int32_t plan_joint_motion(JointMotionPlan& plan, const JointMotionInputs& in, int32_t* clamped_axis);
// The seven joints at cycle index k.
void joint_profile_eval(const JointMotionPlan& plan, double k, float joints_out[kAxisCount]);

// Plans the timed each-axis move from start to end at the maximum speeds.
// Returns N (>= 2), or kErrOutOfRange for a moving axis without speed.
int32_t plan_joint_profile(AxisProfilePlan& plan, const double start[kAxisCount],
                           const double end[kAxisCount], const double max_speed[kAxisCount], double dt);
void sample_joint_profile(const AxisProfilePlan& plan, double k, float joints_out[kAxisCount]);

}  // namespace zr70
