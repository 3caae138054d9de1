// The control step of task 6: position offsets, the control-mode transition
// table, range windows and speed limits, and the servo law of the mode. Its
// record ServoRecord is the step's own; task 7 carries its outputs out.
#pragma once

#include <cstdint>

#include "core/model/block_layout.hpp"
#include "core/model/records.hpp"
#include "core/procedures/services/control_words.hpp"

namespace zr70 {

struct CoreSlot;

// The control step, once per cycle of a running slot (task 6).
void servo_cycle_step(CoreSlot& s);

void record_mode_history(CoreSlot& s, int mode, int sub_mode, int flag);
void dispatch_mode_transition(CoreSlot& s, int new_mode, int previous_mode);
void enter_hold_mode(CoreSlot& s);
void enter_joint_mode(CoreSlot& s);
void joint_mode_step(CoreSlot& s);
void enter_cartesian_mode(CoreSlot& s);
void enter_direct_mode(CoreSlot& s);
void update_range_windows(CoreSlot& s);
void restore_range_windows(CoreSlot& s, int32_t axis_mask);
void clear_servo_offsets(CoreSlot& s, int32_t offset_mask);

// Which action the transition table runs for (new mode, previous mode).
enum class TransitionAction : int8_t { kNone, kHold, kJoint, kJointStep, kCartesian, kDirect };
TransitionAction mode_transition_action(int new_mode, int previous_mode);

// A moving range window around one axis: symmetric about the commanded angle,
// 25 degrees beyond the actual one, cut to the joint limits.
void moving_window(double actual_rad, double commanded_rad, float upper_limit, float lower_limit,
                   float* upper, float* lower);

}  // namespace zr70
