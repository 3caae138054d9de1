// The codes of the messages the core's tasks post to one another across the
// levels, the task procedures' type and the posting helpers the procedures
// share (the tasks' numbers are the kernel's TaskNumber; the table of the
// task procedures is the wiring's: core/wiring/task_table.hpp).
#pragma once

#include <cstdint>

#include "core/kernel/task_kernel.hpp"
#include "core/model/command_codes.hpp"

namespace zr70 {

struct ArmCore;
struct CoreSlot;

// The codes with which the cycle's tasks and the motion task report the end of
// a motion to task 2, which runs them through the motion class.
inline constexpr int kReportStop = kCmdStop;                  // stop after an error
inline constexpr int kReportFinished = kCmdMotionFinished;    // the motion has finished
inline constexpr int kReportPlaybackEnd = kCmdPlaybackEnded;  // playback has ended
inline constexpr int kReportSuspend = kCmdSuspend;            // the motion is suspended
inline constexpr int kReportCartesian = kCmdTipCorrection;    // continue to a Cartesian point
inline constexpr int kReportArrived = kCmdHold;               // the motion has arrived
// Tasks 4 and 13 ask task 2 to end control (it does so whatever their code).
inline constexpr int kReportLinkLost = 0;  // task 4: the amplifiers stopped answering
inline constexpr int kReportAlarm = 1;     // task 13: an amplifier alarm

// Codes of the cycle's messages: task 4's servo-link cycle, task 6's control
// step, task 8's supervision tick, task 14's idle or full publication.
inline constexpr int kCycleCode = 0;
inline constexpr int kSupervisionTick = 1;
inline constexpr int kPublishCycle = 1;

// A task procedure of the core: installs the task's handler in the arm's
// kernel, bound to the arm (the wiring's table holds one per task).
using ArmTaskProc = int (*)(ArmCore& arm, int task_number);

// Tasks whose work this build does not carry take their messages and do nothing.
int quiet_task_proc(ArmCore& arm, int task_number);

// Posts code to a task with the given sender and slot.
void post_task(int task, CoreSlot& s, int code, int sender);
// The reply post of a handler that finished a request: task 14, sender 2,
// only while control is not running (the per-cycle publication carries it
// otherwise).
void reply_post(CoreSlot& s, int code);
void reply_post_always(CoreSlot& s, int code);
void bump_sub_done(CoreSlot& s);
void bump_done(CoreSlot& s);

}  // namespace zr70
