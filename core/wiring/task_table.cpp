// The core's task table.
#include "core/wiring/task_table.hpp"

#include "core/procedures/command_dispatch.hpp"
#include "core/procedures/command_task.hpp"
#include "core/procedures/core_tasks.hpp"
#include "core/procedures/motion_supervisor.hpp"
#include "core/procedures/param_task.hpp"
#include "core/procedures/planning_task.hpp"
#include "core/procedures/reply_publication.hpp"
#include "core/procedures/request_intake.hpp"
#include "core/procedures/sampling_log.hpp"
#include "core/procedures/servo_link.hpp"
#include "core/procedures/tick_cycle.hpp"
#include "core/procedures/velocity_task.hpp"

namespace zr70 {

namespace {
constexpr std::array<ArmTaskProc, kTaskCount> kCoreTasks = {
    cycle_task_proc,          // 1
    dispatch_task_proc,       // 2
    SWTTsk,                   // 3
    servo_link_task_proc,     // 4
    servo_state_task_proc,    // 5
    control_step_task_proc,   // 6
    io_check_task_proc,       // 7
    motion_task_proc,         // 8
    velocity_task_proc,       // 9
    plan_task_proc,           // 10
    command_task_proc,        // 11 teaching data
    idle_task_proc,           // 12
    servo_alarm_task_proc,    // 13
    reply_task_proc,          // 14
    param_file_task_proc,     // 15
    servo_net_task_proc,      // 16
    reply_timeout_task_proc,  // 17
    log_task_proc,            // 18
};
// The names of the task numbers and the table agree.
static_assert(
    kCoreTasks[kTaskCycle - 1] == &cycle_task_proc && kCoreTasks[kTaskDispatch - 1] == &dispatch_task_proc &&
    kCoreTasks[kTaskIntake - 1] == &SWTTsk && kCoreTasks[kTaskServoLink - 1] == &servo_link_task_proc &&
    kCoreTasks[kTaskControlStep - 1] == &control_step_task_proc &&
    kCoreTasks[kTaskIoCheck - 1] == &io_check_task_proc && kCoreTasks[kTaskMotion - 1] == &motion_task_proc &&
    kCoreTasks[kTaskIdle - 1] == &idle_task_proc && kCoreTasks[kTaskReply - 1] == &reply_task_proc &&
    kCoreTasks[kTaskParamFile - 1] == &param_file_task_proc &&
    kCoreTasks[kTaskServoNet - 1] == &servo_net_task_proc && kCoreTasks[kTaskLog - 1] == &log_task_proc);
}  // namespace

const std::array<ArmTaskProc, kTaskCount>& core_task_table() {
    return kCoreTasks;
}

}  // namespace zr70
