// The words of the control request that the mode's writer, the control step,
// its laws and the cycle's tasks share, and the unit of the velocity commands.
#pragma once

namespace zr70 {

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

}  // namespace zr70
