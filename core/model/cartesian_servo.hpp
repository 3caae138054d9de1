// The Cartesian servo step of the resolved-motion-rate control mode: the pose
// error becomes a hand-frame twist, the twist becomes joint rates (seven-axis:
// pseudo-inverse plus a null-space term for S3; six-axis: the square solution),
// and the rates are limited and checked before they go to the servo side.
// Pure functions over explicit records; the control step's slot wrapper feeds them.
#pragma once

#include <cstdint>

#include "core/model/jacobian.hpp"
#include "core/model/rmrc_records.hpp"
#include "core/model/servo_error_terms.hpp"
#include "core/model/six_axis_rmrc.hpp"
#include "core/model/speed_ratios.hpp"

namespace zr70 {

// Redundancy modes as the rate step sees them.
constexpr int32_t kRedundancyS3Only = 2;
constexpr int32_t kRedundancyFollowTarget = 4;
constexpr int32_t kRedundancyHoldReference = 8;
constexpr int32_t kRedundancyDwellHold = 16;  // internal: during a playback dwell and the servo lock

// The sub-mode of resolved motion rate control that holds the arm with no motion running (the
// servo lock, states 21 and 24).
constexpr int32_t kRmrcServoLockSubMode = 2;

// Per-slot state of the Cartesian servo, private to the control task; all zero
// (ratios 1.0) at start.
struct RmrcState {
    double previous_rates[7] = {0, 0, 0, 0, 0, 0, 0};  // of the last seven-axis rate step
    double hold_joints[7] = {0, 0, 0, 0, 0, 0, 0};     // joints when the posture hold last was off
    int32_t locked = 0;                                // 1 from the first cycle of a servo lock on
    int32_t overspeed_run[7] = {0, 0, 0, 0, 0, 0, 0};  // consecutive clamped cycles per joint
    double sent_rates[7] = {0, 0, 0, 0, 0, 0, 0};      // the rates the last step sent out
    AdmittanceState admittance;
    SpeedRatioState ratios;  // seven-axis copy
    SixAxisState six;
    RmrcArmWords words;
};

// What the control step passes each cycle (pointers to the slot's records).
struct CartesianServoInputs {
    const double* jacobian;          // this cycle's, kJacobianWords
    const ArmPose* current_pose;     // measured
    const ArmPose* commanded_pose;   // target of the cycle with the position offsets
    const ArmPose* target_pose;      // the motion's set-point as it stands
    const ArmPose* previous_target;  // the set-point of the previous cycle
    const int32_t* joint_counts;     // seven
    const float* upper_window;       // seven, rad
    const float* lower_window;       // seven, rad
    const float* force_override;     // six force-control override values
    int32_t force_control_mode;      // I/O flag kind 5; 0 off
    int32_t force_frame_flag;        // I/O flag kind 4: 0 base, 1 tool coordinates
    int32_t run_state;               // 1 actual machine, 2 simulation
    int32_t axis_count;              // 6 or 7
    int32_t redundancy_mode;
    const double* null_space_reference;  // seven, rad
    int32_t dwell_count;
    int32_t mode_flag;   // third word of the mode triple
    int32_t servo_lock;  // 1 in the servo lock of the mode (sub-mode 2): no motion is running
    int32_t play_mode;
    int32_t supervision_state;
    int32_t finish_armed;
    S3SpeedInputs s3;
};

struct CartesianServoOutputs {
    double joint_velocity[7];         // rad/s, for the amplifier model; not clamped
    int32_t velocity_command[7];      // trunc(rad/s x 5000), clamped to the maximum joint speed
    int32_t reset_force_overrides;    // 1: overrides := 1.0 and their companions := 0
    int32_t copy_current_joints;      // 1 (six-axis): target joint words := the measured joints
    int32_t restore_previous_target;  // 1: target_pose := previous_target
    int32_t finish_armed;             // the new value of the finish detection word
    int32_t finished;                 // 1 when this cycle detected the finish
    RmrcEvents events;
};

// Clears what the entry into the Cartesian mode restarts: the W2 run and the
// velocity law's integrals.
void enter_cartesian_servo(RmrcState& state);

// One cycle of the Cartesian servo.
void cartesian_servo_step(const RmrcModel& model, RmrcState& state, const CartesianServoInputs& in,
                          CartesianServoOutputs& out);

// The seven-axis rate step: v the hand-frame twist (mm/s, rad/s), dq out.
void rmrc_step_7axis(const RmrcModel& model, RmrcState& state, const CartesianServoInputs& in,
                     const double v[6], double dq[7], RmrcEvents& events);

// dq := J^T (J J^T)^-1 v and zp := z - J^T (J J^T)^-1 J z (J = rows 0..5 of the
// jacobian), by an LDL^T factorisation whose small pivots become +-1e-6.
void weighted_pseudo_inverse(const double jacobian[kJacobianWords], const double v[6], const double z[7],
                             double dq[7], double zp[7]);

// Joint velocities and their command words, clamped to the maximum joint speeds;
// -(1010 + i) after more than 100 clamped cycles in a row. 1 when every command
// is below 261 (3 degrees/s), the finish condition.
int32_t joint_velocity_commands(const Prm& prm, int32_t overspeed_run[7], const double dq[7],
                                CartesianServoOutputs& out);

// 0, or 1 << i for the first joint beyond a limit that dq drives further out.
// Sets -(1020 + i) for every joint beyond a limit while a motion is supervised.
int32_t check_joint_limits(const Prm& prm, const ArmPose& current, int32_t supervision_state,
                           const double dq[7], RmrcEvents& events);

// 1 when the target leads no farther away from the current pose than the previous one.
int32_t limit_release_check(const ArmPose& current, const ArmPose& target, const ArmPose& previous_target);

// Orientation, reach and joint-limit checks after the step; each failure sets its
// error and the stop request.
void check_motion_limits(const RmrcModel& model, const ArmPose& current, const ArmPose& commanded,
                         RmrcEvents& events);

// Angle of the rotation between two rotations (row by row), rad.
double rotation_angle(const float ra[9], const float rb[9]);

}  // namespace zr70
