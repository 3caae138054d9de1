// The posting helpers and the quiet task procedure.
#include "core/procedures/services/task_messages.hpp"

#include "core/procedures/services/arm_error.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// Posts messages to the core's tasks, each record carrying sender, slot and code; both reply
// helpers come through here with kTaskDispatch as sender, while the bump helpers only raise event
// counters.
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

int quiet_task_proc(ArmCore& arm, int task_number) {
    // The empty handler still lets the loop run, and the loop's result becomes this procedure's.
    return arm.kernel.run_task_loop(task_number, [](const TaskMessage&, TaskMessage*) {});
}

}  // namespace zr70
