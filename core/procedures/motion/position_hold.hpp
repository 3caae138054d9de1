// Joint position hold: the servo law of the each-axis control modes.
#pragma once

#include <cstdint>

#include "core/model/records.hpp"

namespace zr70 {

struct CoreSlot;

// What one cycle of the hold law works from. Angles in rad, speeds in rad/s.
struct PositionHoldInputs {
    int32_t axis_mask;           // the command axis mask, bit i = axis i
    const float* commanded_rad;  // [7] joint angles of the commanded pose
    const double* measured_rad;  // [7] joint counts x kRadPerCount
    const float* speed_limits;   // [7] this cycle's limits
    const Prm* prm;              // gains 75..81, maximum speeds 14..20, tolerances 96..98
    int32_t ramp_started;        // counters are left alone while the start-up ramp runs
};

struct PositionHoldOutputs {
    int32_t* deviation_counters;  // [7]
    double* joint_velocity;       // [7] gain x error, not limited
    int32_t* velocity_command;    // [7] rad/s x 5000, limited
};

// The in-position tolerance group of each axis: prm 96 (S1, S2), 97 (S3, E1), 98 (E2, W1, W2).
inline constexpr int kHoldToleranceEntry[kAxisCount] = {96, 96, 97, 97, 98, 98, 98};

// One cycle for the seven axes. Returns the bit mask of the axes whose command
// was cut at the maximum joint speed (over-speed, -(1010 + axis)).
int32_t position_hold(const PositionHoldInputs& in, const PositionHoldOutputs& out);

// The slot form called by the control step: runs position_hold on the slot's
// ServoRecord, sets -(1010 + axis) for each over-speed axis and keeps the tip
// part of the target pose at the current pose (copy_current_to_target, flag 2).
void position_hold_step(CoreSlot& s);

}  // namespace zr70
