// The cycle of a running arm: task 1's tick posts the cycle's messages and
// takes the sampling log's samples; task 6 runs the kinematics
// and the control step, task 7 brings its outputs back and turns its answers
// into requests to task 2, task 12 only counts.
#include "core/procedures/motion/tick_cycle.hpp"

#include <algorithm>
#include <cstring>

#include "core/model/error_codes.hpp"
#include "core/model/jacobian.hpp"
#include "core/procedures/motion/control_step.hpp"
#include "core/procedures/motion/interference_areas.hpp"
#include "core/procedures/motion/redundancy.hpp"
#include "core/procedures/reply/sampling_log.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_kinematics.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {
// A counter has to exceed this limit: 10 still passes and 11 raises the error in io_check_step.
constexpr int kDeviationLimit = 10;
}  // namespace

// Opens the cycle for the control step. The answer starts as a copy of the request, so a word the
// step leaves alone goes back through io_check_step with its request value. The state number is
// put into the request only after that copy, so the answer does not carry it.
void copy_servo_status(CoreSlot& s) {
    ServoRecord& r = s.servo;
    std::memcpy(r.request, s.block.control_request, sizeof r.request);
    std::memcpy(r.answer, r.request, sizeof r.answer);
    r.redundancy_joint_mask = r.request[kCtlReqJointMask];
    r.state_number = arm_state_number(s);
    r.request[kCtlReqStateNumber] = r.state_number;
    // Seeded from the present servo command because io_check_step writes the whole image back;
    // words the step does not set keep their value.
    std::memcpy(r.image, &s.block.servo_command, sizeof r.image);
    r.prm = s.block.prm;
    r.commanded_pose = s.block.target_pose;
    // One consistent set of reply words for the whole step.
    std::memcpy(r.servo_status, s.block.servo_status, sizeof r.servo_status);
}

void update_jacobian(CoreSlot& s) {
    jacobian_from_counts(s.geometry, &s.block.servo_status[kServoJointCounts], s.jacobian);
}

void override_ramp(CoreSlot& s) {
    const double rate = s.control_params.word[kControlRampRateWord];
    for (int k = 0; k < 6; ++k) {
        double v = s.force.override_value[k];
        const double t = s.force.targets[k];
        if (t > v) {
            const double step = v > 0.5 ? 0.01 : (v > 0.1 ? 0.001 : 0.0001);
            v += rate * step;
        } else {
            // Also settles an overshoot: at rate 1, 0.795 with target 0.8 goes to 0.805, and the
            // next cycle lands here and takes 0.8.
            v = t;
        }
        // Bounds targets outside 0 to 1 too, so value and complement both stay in that range and
        // add up to 1.
        v = std::clamp(v, 0.0, 1.0);
        s.force.override_value[k] = static_cast<float>(v);
        s.force.override_complement[k] = static_cast<float>(1.0 - v);
    }
}

// The record's answer and image must reach the block first, since the tests below read the block's
// answer words and clear them there, not in the record.
void io_check_step(CoreSlot& s) {
    ServoRecord& r = s.servo;
    std::memcpy(s.block.control_answer, r.answer, sizeof r.answer);
    std::memcpy(&s.block.servo_command, r.image, sizeof r.image);

    int32_t* answer = s.block.control_answer;
    int32_t* request = s.block.control_request;
    if (answer[kCtlAnsStopRequest] == 2) {
        answer[kCtlAnsStopRequest] = 0;
        post_task(kTaskDispatch, s, kReportStop, kTaskIoCheck);
        bump_done(s);
    } else if (answer[kCtlAnsStopRequest] == 3) {
        post_task(kTaskDispatch, s, kReportArrived, kTaskIoCheck);
        answer[kCtlAnsStopRequest] = 0;
        bump_done(s);
    }
    // Handled apart from the stop word, so one message can post two reports and count two
    // completions.
    const int32_t second = answer[kCtlAnsSecond];
    if (second == 2 || second == 3 || second == 4) {
        post_task(kTaskDispatch, s,
                  second == 2 ? kReportStop : (second == 3 ? kReportArrived : kCmdIoCheckEvent),
                  kTaskIoCheck);
        answer[kCtlAnsSecond] = 0;
        bump_done(s);
    }
    // Carries these words into the next cycle: copy_servo_status loads the record from the
    // request, so what the step answered here comes back to it as input.
    for (int k = 12; k <= 14; ++k) request[k] = answer[k];
    // An answer of 2 withdraws the request, so the next cycle's record starts with 0 in that word.
    if (answer[kCtlReqLatchHold] == 2) request[kCtlReqLatchHold] = 0;
    if (answer[kCtlReqRestoreWindows] == 2) request[kCtlReqRestoreWindows] = 0;

    // One error and one stop, however many counters are past the limit.
    for (int k = 0; k < kDeviationCounters; ++k) {
        // The lowest counter over the limit decides the code, and codes run downwards: counter 2
        // gives kErrSyncDeviationFirst - 2. All counters restart from zero.
        if (r.deviation_counters[k] > kDeviationLimit) {
            std::memset(r.deviation_counters, 0, sizeof r.deviation_counters);
            set_arm_error(s, kErrSyncDeviationFirst - k);
            post_task(kTaskDispatch, s, kReportStop, kTaskIoCheck);
            break;
        }
    }
    // Sent last, so the words settled above are in the block beforehand; this sender makes
    // reply_message do the full publication.
    post_task(kTaskReply, s, kPublishCycle, kTaskIoCheck);
}

int control_step_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        if (m.sender != kTaskCycle) return;
        CoreSlot& s = arm.slot(m.slot);
        copy_servo_status(s);
        update_joint_pose(s);
        update_jacobian(s);
        write_arm_status(s);
        if (s.state.force_control_possible != 0) override_ramp(s);
        servo_cycle_step(s);
        // Posted before the cube check, so the step's outputs are handed on even in a cycle that
        // ends in an interference stop.
        post_task(kTaskIoCheck, s, kCycleCode, kTaskControlStep);
        const int32_t entered = check_cubes(s);
        if (entered != 0) {
            s.state.interfering_cube = entered;
            set_arm_error(s, kErrInterfering);
            post_task(kTaskDispatch, s, kReportStop, kTaskControlStep);
        }
    });
}

int io_check_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        if (m.sender == kTaskControlStep) io_check_step(arm.slot(m.slot));
    });
}

// The empty handler just consumes the message cycle_tick posts on every call.
int idle_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [](const TaskMessage&, TaskMessage*) {});
}

// With neither run nor link state set, only a publication is posted. Otherwise the servo link is
// served, and a running arm with its link up also gets a control step, whose follow-up in
// io_check_step publishes instead.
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
    // The product is cut to a whole number before adding: 3.6 counts as 3, and the fraction is not
    // carried over.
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
        // One slot is served per tick, so two active slots alternate 0, 1, 0. The count is read
        // anew each time, and >= brings the index back to 0 even if the count has shrunk.
        if (++slot >= core_of(s).active_slot_count) slot = 0;
    });
}

}  // namespace zr70
