// The control step of task 6: position offsets, the control-mode transition
// table, range windows and speed limits, and the servo law of the mode. Its
// record ServoRecord is the step's own; task 7 carries its outputs out.
#pragma once

#include <cstdint>

#include "core/model/block_layout.hpp"
#include "core/model/records.hpp"

namespace zr70 {

struct CoreSlot;

// Words of the control request block (ArmBlock::control_request and the
// record's copy). Requests are 1 when asked; the step acknowledges with 2 in
// the answer word of the same number, and task 7 then clears the request.
inline constexpr int kCtlReqCycleReply = 0;   // set to 1 by every cyclic reply
inline constexpr int kCtlReqStateNumber = 2;  // arm state number
inline constexpr int kCtlReqModeTriple = 3;   // 3..5 mode, sub-mode, flag
inline constexpr int kCtlReqJointMask = 8;    // the null-space joint mask (redundancy)
inline constexpr int kCtlReqRestoreWindows = 10;
inline constexpr int kCtlReqLatchHold = 11;
// Answer words that task 7 turns into messages: 12 (2 stop, 3 arrived) and
// 13 (2 stop, 3 arrived, 4 code 45). The stop-request word is 12.
inline constexpr int kCtlAnsStopRequest = 12;
inline constexpr int kCtlAnsSecond = 13;

// Velocity-command units: rad/s x 5000.
inline constexpr double kCommandPerRadS = 5000.0;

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

// The servo laws the step calls from other modules. The Cartesian servo step
// (resolved motion rate control) fills the record's velocity commands in
// mode 4; reset_cartesian_servo_state clears its admittance velocities and
// the W2 run counter when mode 4 is entered. direct_teach_step is the law of
// direct teaching (mode 5, sub-mode 3).
void cartesian_servo_step(CoreSlot& s);
void reset_cartesian_servo_state(CoreSlot& s);
void direct_teach_step(CoreSlot& s);

}  // namespace zr70
