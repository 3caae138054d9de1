// Start-up and shut-down of the controller core.
#include "core/wiring/core_lifecycle.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/model/block_layout.hpp"
#include "core/procedures/link/servo_link.hpp"
#include "core/procedures/reply/sampling_log.hpp"
#include "core/procedures/requests/request_intake.hpp"
#include "core/procedures/services/arm_parameters.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/state/core_state.hpp"
#include "core/wiring/task_table.hpp"
#include "platform/errors.hpp"
#include "platform/names.hpp"
#include "platform/shm.hpp"
#include "platform/task.hpp"

namespace zr70 {

namespace {

constexpr float kRadPerCountPublished = static_cast<float>(6.283185307179586 / 819200.0);

void identity_frame(ArmPose& pose) {
    pose = ArmPose{};
    pose.word[10] = pose.word[14] = pose.word[18] = 1.0f;
}

// Limits of the slot (after its parameters are loaded).
void set_slot_limits(CoreSlot& s) {
    ReplyArea& reply = reply_of(s);
    for (ArmPose& f : reply.rep_frames) f.word[10] = f.word[14] = f.word[18] = 1.0f;
    for (float& r : reply.rep_rad_per_count) r = kRadPerCountPublished;
    s.state.dt = kCycleSeconds * s.state.time_scale;
    std::memset(s.force.tail, 0, sizeof s.force.tail);
    s.block.servo_command = ServoCommandImage{};
    s.block.servo_command.mask_a = 255;
}

void set_slot_state(CoreSlot& s) {
    ArmState& st = s.state;
    st.dt = kCycleSeconds;
    st.time_scale = st.requested_time_scale = st.user_override = st.internal_override = 1.0;
    st.mode[0] = st.mode[1] = st.mode[2] = 0;
    st.command[0] = st.command[1] = st.command[2] = 0;
    identity_frame(s.block.frames[0]);
    identity_frame(s.block.frames[1]);
    for (int k = 0; k < 6; ++k) {
        s.force.override_value[k] = 1.0f;
        s.force.override_complement[k] = 0.0f;
        s.force.targets[k] = 1.0f;
    }
    st.gravity_sign = 1;
    set_time_scale(s, 1.0);
    st.resume_blocked = 1;
    s.move_speed = 1.0;
    s.offset_speed = 2.0;
    s.checking_time_ms = 100;
}

void write_reply_start_words(CoreSlot& s) {
    ReplyArea& reply = reply_of(s);
    reply.rep_max = core_of(s).active_slot_count;
    reply.rep_spt = s.number;
    reply.rep_arm_status = s.state.status_word;
    StatusGroup& g = s.block.status_group;
    g.rep_version = kCoreVersion;
    g.rep_version2 = 19.0f;
    g.rep_version3 = 1.1f;
    g.rep_status_zero29[0] = g.rep_status_zero29[1] = g.rep_status_zero29[2] = 0;
}

bool live(const ArmCore& arm) {
    return arm.kernel.clock() == KernelClock::timer;
}

}  // namespace

TaskTable bind_core_tasks(ArmCore& arm) {
    TaskTable table;
    for (size_t i = 0; i < table.size(); ++i) {
        const ArmTaskProc proc = core_task_table()[i];
        table[i] = [&arm, proc](int task_number) { return proc(arm, task_number); };
    }
    return table;
}

std::unique_ptr<ArmCore> start_core(int arm_number, KernelClock clock) {
    // A fresh core for this start: nothing of an earlier one is left over.
    auto arm = std::make_unique<ArmCore>(clock);
    ArmCore& c = *arm;
    c.global_arm_number = arm_number;
    // Waits of the start that give a live core's parts time to settle.
    const auto settle_ms = [&c](int ms) {
        if (live(c)) zr70::platform::sleep_ms(ms);
    };
    if (live(c)) {
        if (zr70::platform::enter_realtime_class() != zr70::platform::kOk)
            zr70::platform::report_realtime_refused();
        // The arm's executor keeps one processor; the cores of different arms
        // spread over the allowed processors by their arm numbers.
        zr70::platform::keep_on_one_processor(c.global_arm_number);
        zr70::platform::lock_memory();
    }

    std::printf("\nArm control unit (QVK-C4602)");
    std::printf("\nVersion %4.2f/%d MULTI-%d SP", 3.00, 19, 2);
    std::printf("\n");
    std::fflush(stdout);

    std::string name;
    if (zr70::platform::block_name(c.global_arm_number, &name) != zr70::platform::kOk ||
        c.mapping.open(name.c_str(), sizeof(ArmSharedBlock)) != zr70::platform::kOk) {
        // Without the block nothing can reach the core: say so and start nothing.
        std::printf("> The shared block of arm %d cannot be mapped.\n", c.global_arm_number);
        std::fflush(stdout);
        return nullptr;
    }
    c.shm = reinterpret_cast<ArmSharedBlock*>(c.mapping.data());
    settle_ms(50);

    clear_core_areas(*c.shm);
    for (int slot = 0; slot < kArmSlots; ++slot) {
        CoreSlot& s = c.slot(slot);
        reset_slot(s);
        load_param_file(s, settle_ms);
        set_slot_limits(s);
        set_slot_state(s);
        s.dio_switch = 1;
    }

    c.kernel.create_tasks(bind_core_tasks(c));
    for (int slot = 0; slot < kArmSlots; ++slot) {
        set_io_flag(c.slot(slot), 5, 0);
        c.slot(slot).state.force_control_possible = 0;
        std::printf("> Impossible force control.\n");
    }
    std::fflush(stdout);
    // The start words are in place before the tasks run: from then on only
    // the tasks write the slot's records.
    for (int slot = 0; slot < kArmSlots; ++slot) write_reply_start_words(c.slot(slot));
    settle_ms(100);
    c.kernel.start_tasks_and_timer(kCycleMs);

    for (int slot = 0; slot < kArmSlots; ++slot) {
        // Clients take the core as started once they read the version.
        store_release(reply_of(c.slot(slot)).core_version, kCoreVersion);
        post_task(kTaskReply, c.slot(slot), 0, kTaskDispatch);
        settle_ms(10);
    }
    return arm;
}

void stop_core(ArmCore& arm) {
    arm.kernel.stop_timer();
    // The last cycle's messages run out before the tasks end.
    if (live(arm)) zr70::platform::sleep_ms(100);
    arm.kernel.send_terminate();
    arm.kernel.join_tasks();
    if (arm.shm == nullptr) return;
    // A block left behind never claims a live core.
    for (int slot = 0; slot < kArmSlots; ++slot) store_release(reply_of(arm.slot(slot)).core_version, 0.0f);
    arm.shm = nullptr;
    arm.mapping.close();
}

int request_signal(ArmCore& arm, int slot) {
    if (slot != 0) return -1;
    post_task(kTaskIntake, arm.slot(slot), 0, kSenderHost);
    return 0;
}

int read_loop_counts(const ArmCore& arm, int* out) {
    if (out == nullptr) return -1;
    int32_t counts[zr70::kTaskCount] = {};
    arm.kernel.read_task_loop_counts(counts);
    for (int i = 0; i < zr70::kTaskCount; ++i) out[i] = counts[i];
    return 0;
}

int set_simulation_running(ArmCore& arm) {
    // The host's thread does not touch the arm's state: task 5 sets it.
    post_task(kTaskServoState, arm.slot(0), kSetSimulationRunning, kSenderHost);
    return 0;
}

int read_diagnostics(const ArmCore& arm, int* out1, int* out2) {
    for (int i = 0; i < 10; ++i) {
        if (out1 != nullptr) out1[i] = arm.diagnostic_values[0][i];
        if (out2 != nullptr) out2[i] = arm.diagnostic_values[1][i];
    }
    return 0;
}

}  // namespace zr70
