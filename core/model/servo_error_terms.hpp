// Small per-cycle terms of the Cartesian servo: the pose error, its tool-frame
// form and compliance scaling, the proportional-integral velocity law, the
// joint-window potential of the null-space motion and the S3 steering gain.
#pragma once

#include <cstdint>

#include "core/model/records.hpp"

namespace zr70 {

// Integral accumulators of the velocity law (x, y, z, rx, ry, rz), carried
// from cycle to cycle; cleared when the Cartesian mode is entered.
struct AdmittanceState {
    double integral[6] = {0, 0, 0, 0, 0, 0};
};

// Frame flag of the force control (I/O flag kind 4).
constexpr int32_t kForceFrameBase = 0;
constexpr int32_t kForceFrameTool = 1;

// e := commanded tip minus current tip (mm), then the orientation error (rad)
// as half the sum of the cross products of the current and commanded rotation
// columns; base coordinates.
void pose_error(const ArmPose& commanded, const ArmPose& current, double e[6]);

// With a non-zero flag: e_tool := R^T e for both halves (R of the current pose).
void error_to_tool(int32_t flag, const ArmPose& current, const double e[6], double e_tool[6]);

// Multiplies the error of the chosen frame (e for flag 0, e_tool otherwise)
// component by component by the six force-control override values.
void scale_error_by_override(int32_t flag, const float override_value[6], double e[6], double e_tool[6]);

// The PI law: writes v (flag 0, base gains prm 68..73) or v_tool (flag 1, tool
// gains prm 82..87). The integrals run only on the actual machine (run_state 1).
void admittance_step(const Prm& prm, int32_t run_state, int32_t flag, AdmittanceState& state,
                     const double e[6], const double e_tool[6], double v[6], double v_tool[6]);

// When the flag is not 1: v_tool := R^T v for both halves.
void velocity_to_tool(int32_t flag, const ArmPose& current, const double v[6], double v_tool[6]);

// What the S3 weight reads besides the poses.
struct S3SpeedInputs {
    int32_t governing_quantity;  // of the last Cartesian plan: 0 none, 1 translation, 2 rotation, 3 S3
    int32_t mode_flag;           // third word of the mode triple
    double point_speed;          // word 7 of the current teaching point (tip speed, mm/s)
    double point_second_speed;   // word 8 (orientation or S3 speed, rad/s)
    double move_speed;           // move speed factor
};

int32_t s3_speed_level(const Prm& prm, const S3SpeedInputs& in);
double s3_weight_curve(int32_t level, double x_rad);
// x = commanded S3 minus current S3.
double s3_weight(const Prm& prm, const S3SpeedInputs& in, const ArmPose& commanded, const ArmPose& current);

// Gradient of the product of the joint-window potentials (1 at a window
// centre, 0 at its edges) at the joints of the counts. Mode 2 keeps only the
// S3 component, times s3_weight_value.
void joint_limit_potential(const int32_t joint_counts[7], const float upper_window[7],
                           const float lower_window[7], int32_t mode, double s3_weight_value, double grad[7]);

// Coefficient g of the null-space vector n that makes S3 of qp + g n move at
// s3_gain x (target - current_s3). 0 when n has no usable S3 component.
double null_space_gain(double s3_gain, double current_s3_rad, const double qp[7], const double n[7],
                       double target_rad);

}  // namespace zr70
