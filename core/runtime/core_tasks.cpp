// The core's task table, the posting helpers and the tick cycle of task 1.
#include "core/runtime/core_tasks.hpp"

#include <atomic>

#include "core/motion/motion_supervisor.hpp"
#include "core/motion/planning_task.hpp"
#include "core/motion/velocity_task.hpp"
#include "core/runtime/arm_services.hpp"
#include "core/runtime/command_dispatch.hpp"
#include "core/runtime/command_task.hpp"
#include "core/runtime/param_task.hpp"
#include "core/runtime/reply_publication.hpp"
#include "core/runtime/request_intake.hpp"
#include "core/runtime/sampling_log.hpp"
#include "core/runtime/servo_link.hpp"
#include "core/runtime/tick_cycle.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// The record is filled in the order sender, slot, code, while the parameters come as slot, code,
// sender. All are plain integers, so the compiler would not notice a swap.
void post_task(int task, int slot, int code, int sender) {
    TaskMessage record{sender, slot, code};
    zr70::send_task_message(task, slot, code, &record);
}

void reply_post(int slot, int code) {
    if (slot_of(slot).state.run_state == 0) post_task(kTaskReply, slot, code, kTaskDispatch);
}

void reply_post_always(int slot, int code) {
    post_task(kTaskReply, slot, code, kTaskDispatch);
}

void bump_sub_done(int slot) {
    bump_event_counter(slot, kEventSubDone);
}
void bump_done(int slot) {
    bump_event_counter(slot, kEventDone);
}

// Posts one cycle's work for one slot. With run_state 0 and link_state 0 just the reply and idle
// tasks are posted. With run_state 2 and link_running 1 the servo link, control step and idle
// tasks are, and the motion task too if its condition holds.
void cycle_tick(int slot) {
    ArmState& st = slot_of(slot).state;
    if (st.run_state != 0 || st.link_state != 0) {
        post_task(kTaskServoLink, slot, kCycleCode, kTaskCycle);
        if (st.run_state != 0) {
            if (st.link_running == 1) post_task(kTaskControlStep, slot, kCycleCode, kTaskCycle);
            // A state under supervision is ticked only while resume_blocked is 1, so a handler
            // that sets it to 0 on suspend also halts these ticks. A non-zero generation_code
            // keeps them coming regardless.
            if ((st.resume_blocked == 1 && st.supervision_state != 0) || st.generation_code != 0)
                post_task(kTaskMotion, slot, kSupervisionTick, kTaskCycle);
        }
    } else {
        post_task(kTaskReply, slot, kPublishCycle, kTaskCycle);
    }
    post_task(kTaskIdle, slot, kCycleCode, kTaskCycle);
    // Task 6 restarts the count when the elapsed-time word would pass 2^31.
    std::atomic_ref<int32_t>(st.tick_count).fetch_add(1, std::memory_order_relaxed);
    // Playback time advances only while counting is on, the mode flag is set and resume_blocked is
    // non-zero, so it stands still during a suspend that cleared resume_blocked.
    if (st.playback_counting != 0 && st.mode[2] != 0 && st.resume_blocked != 0)
        st.playback_ms += static_cast<int32_t>(kCycleMs * st.time_scale);
    sampling_log_tick(slot);
}

// Each message ticks one slot and moves on to the next. With two active slots the order is 0, 1,
// 0, 1, so a slot is served on every second message. The >= also brings the index back to 0 when
// the count has shrunk.
int cycle_task_proc(int task_number) {
    int slot = 0;
    return run_task_loop(task_number, [&slot](const TaskMessage&, TaskMessage*) {
        cycle_tick(slot);
        if (++slot >= core().active_slot_count) slot = 0;
    });
}

int quiet_task_proc(int task_number) {
    return run_task_loop(task_number, [](const TaskMessage&, TaskMessage*) {});
}

namespace {
// The entry for task n stands at index n - 1, so the order is the assignment. The assertion below
// does not cover tasks 5, 9, 10, 11, 13 and 17; keep those in place by hand.
constexpr zr70::TaskTable kCoreTasks = {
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

const zr70::TaskTable& core_task_table() {
    return kCoreTasks;
}

}  // namespace zr70
