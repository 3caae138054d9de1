// The posting helpers and the tick cycle of task 1.
#include "core/procedures/core_tasks.hpp"

#include "core/procedures/arm_services.hpp"
#include "core/procedures/sampling_log.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

void post_task(int task, CoreSlot& s, int code, int sender) {
    const int slot = s.number;
    TaskMessage record{sender, slot, code};
    core_of(s).kernel.send_task_message(task, slot, code, &record);
}

void reply_post(CoreSlot& s, int code) {
    if (s.state.run_state == 0) post_task(kTaskReply, s, code, kTaskDispatch);
}

void reply_post_always(CoreSlot& s, int code) {
    post_task(kTaskReply, s, code, kTaskDispatch);
}

void bump_sub_done(CoreSlot& s) {
    bump_event_counter(s, kEventSubDone);
}
void bump_done(CoreSlot& s) {
    bump_event_counter(s, kEventDone);
}

void cycle_tick(CoreSlot& s) {
    ArmState& st = s.state;
    if (st.run_state != 0 || st.link_state != 0) {
        post_task(kTaskServoLink, s, kCycleCode, kTaskCycle);
        if (st.run_state != 0) {
            if (st.link_running == 1) post_task(kTaskControlStep, s, kCycleCode, kTaskCycle);
            if ((st.resume_blocked == 1 && st.supervision_state != 0) || st.generation_code != 0)
                post_task(kTaskMotion, s, kSupervisionTick, kTaskCycle);
        }
    } else {
        post_task(kTaskReply, s, kPublishCycle, kTaskCycle);
    }
    post_task(kTaskIdle, s, kCycleCode, kTaskCycle);
    // Task 6 restarts the count when the elapsed-time word would pass 2^31.
    ++st.tick_count;
    if (st.playback_counting != 0 && st.mode[2] != 0 && st.resume_blocked != 0)
        st.playback_ms += static_cast<int32_t>(kCycleMs * st.time_scale);
    sampling_log_tick(s);
}

int cycle_task_proc(ArmCore& arm, int task_number) {
    // The handler keeps its own slot counter: under the test clock this procedure returns
    // once the handler is installed, and the handler runs on long after.
    return arm.kernel.run_task_loop(task_number, [&arm, slot = 0](const TaskMessage&, TaskMessage*) mutable {
        CoreSlot& s = arm.slot(slot);
        cycle_tick(s);
        if (++slot >= core_of(s).active_slot_count) slot = 0;
    });
}

int quiet_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [](const TaskMessage&, TaskMessage*) {});
}

}  // namespace zr70
