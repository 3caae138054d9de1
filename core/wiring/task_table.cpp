// The core's task table.
#include "core/wiring/task_table.hpp"

#include "core/procedures/link/servo_link.hpp"
#include "core/procedures/motion/tick_cycle.hpp"
#include "core/procedures/reply/reply_publication.hpp"
#include "core/procedures/reply/sampling_log.hpp"
#include "core/procedures/requests/command_dispatch.hpp"
#include "core/procedures/requests/command_task.hpp"
#include "core/procedures/requests/parameter_file_task.hpp"
#include "core/procedures/requests/request_intake.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/supervision/motion_supervisor.hpp"
#include "core/procedures/supervision/planning_task.hpp"
#include "core/procedures/supervision/velocity_task.hpp"

namespace zr70 {

namespace {
// Position alone decides which procedure a task runs: bind_core_tasks wraps entry i for entry i of
// the kernel's table, so the rows must stay in task-number order. All rows have the same pointer
// type, so the compiler would accept two swapped rows without the asserts below. A row too many
// does not compile, but a missing last row would leave a null pointer.
constexpr std::array<ArmTaskProc, kTaskCount> kCoreTasks = {
    cycle_task_proc,          // 1 kTaskCycle
    dispatch_task_proc,       // 2 kTaskDispatch
    SWTTsk,                   // 3 kTaskIntake
    servo_link_task_proc,     // 4 kTaskServoLink
    servo_state_task_proc,    // 5 kTaskServoState
    control_step_task_proc,   // 6 kTaskControlStep
    io_check_task_proc,       // 7 kTaskIoCheck
    motion_task_proc,         // 8 kTaskMotion
    velocity_task_proc,       // 9 kTaskVelocity
    plan_task_proc,           // 10 kTaskPlan
    command_task_proc,        // 11 kTaskCommand
    idle_task_proc,           // 12 kTaskIdle
    servo_alarm_task_proc,    // 13 kTaskServoAlarm
    reply_task_proc,          // 14 kTaskReply
    param_file_task_proc,     // 15 kTaskParamFile
    servo_net_task_proc,      // 16 kTaskServoNet
    reply_timeout_task_proc,  // 17 kTaskReplyTimeout
    log_task_proc,            // 18 kTaskLog
};
// The names of the task numbers and the table agree.
static_assert(kCoreTasks[kTaskCycle - 1] == &cycle_task_proc);
// Task numbers start at 1 and indexes at 0: kTaskDispatch is 2, so its procedure is read from
// index 1. The table is constexpr so that these checks run at build time.
static_assert(kCoreTasks[kTaskDispatch - 1] == &dispatch_task_proc);
static_assert(kCoreTasks[kTaskIntake - 1] == &SWTTsk);
static_assert(kCoreTasks[kTaskServoLink - 1] == &servo_link_task_proc);
static_assert(kCoreTasks[kTaskServoState - 1] == &servo_state_task_proc);
static_assert(kCoreTasks[kTaskControlStep - 1] == &control_step_task_proc);
static_assert(kCoreTasks[kTaskIoCheck - 1] == &io_check_task_proc);
static_assert(kCoreTasks[kTaskMotion - 1] == &motion_task_proc);
static_assert(kCoreTasks[kTaskVelocity - 1] == &velocity_task_proc);
static_assert(kCoreTasks[kTaskPlan - 1] == &plan_task_proc);
static_assert(kCoreTasks[kTaskCommand - 1] == &command_task_proc);
static_assert(kCoreTasks[kTaskIdle - 1] == &idle_task_proc);
static_assert(kCoreTasks[kTaskServoAlarm - 1] == &servo_alarm_task_proc);
static_assert(kCoreTasks[kTaskReply - 1] == &reply_task_proc);
static_assert(kCoreTasks[kTaskParamFile - 1] == &param_file_task_proc);
static_assert(kCoreTasks[kTaskServoNet - 1] == &servo_net_task_proc);
static_assert(kCoreTasks[kTaskReplyTimeout - 1] == &reply_timeout_task_proc);
// The last row, 18 at index 17. A task added after it needs its own assert here, as nothing else
// compares its number with its row.
static_assert(kCoreTasks[kTaskLog - 1] == &log_task_proc);
}  // namespace

// The reference stays valid for the whole run, and every arm object shares this one table. The
// entries hold no arm; bind_core_tasks captures it beside each pointer.
const std::array<ArmTaskProc, kTaskCount>& core_task_table() {
    return kCoreTasks;
}

}  // namespace zr70
