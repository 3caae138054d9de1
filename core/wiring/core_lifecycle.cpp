// Start-up and shut-down of the controller core.
#include "core/wiring/core_lifecycle.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/model/block_layout.hpp"
#include "core/procedures/arm_services.hpp"
#include "core/procedures/core_tasks.hpp"
#include "core/procedures/param_task.hpp"
#include "core/procedures/request_intake.hpp"
#include "core/procedures/sampling_log.hpp"
#include "core/procedures/servo_link.hpp"
#include "core/state/core_state.hpp"
#include "core/wiring/task_table.hpp"
#include "platform/errors.hpp"
#include "platform/names.hpp"
#include "platform/shm.hpp"
#include "platform/task.hpp"

namespace zr70 {

namespace {
zr70::platform::SharedMemory g_block;
bool g_started = false;
bool g_live = false;  // on the timer, not the test clock

constexpr float kRadPerCountPublished = static_cast<float>(6.283185307179586 / 819200.0);

void identity_frame(ArmPose& pose) {
    pose = ArmPose{};
    pose.word[10] = pose.word[14] = pose.word[18] = 1.0f;
}

// Limits of the slot (after its parameters are loaded).
void set_slot_limits(int slot) {
    CoreSlot& s = slot_of(slot);
    ReplyArea& reply = core().shm->host[slot].reply;
    for (ArmPose& f : reply.rep_frames) f.word[10] = f.word[14] = f.word[18] = 1.0f;
    for (float& r : reply.rep_rad_per_count) r = kRadPerCountPublished;
    s.state.dt = kCycleSeconds * s.state.time_scale;
    std::memset(s.force.tail, 0, sizeof s.force.tail);
    s.block.servo_command = ServoCommandImage{};
    s.block.servo_command.mask_a = 255;
}

void set_slot_state(int slot) {
    CoreSlot& s = slot_of(slot);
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

void write_reply_start_words(int slot) {
    CoreSlot& s = slot_of(slot);
    ReplyArea& reply = core().shm->host[slot].reply;
    reply.rep_max = core().active_slot_count;
    reply.rep_spt = slot;
    reply.rep_arm_status = s.state.status_word;
    StatusGroup& g = s.block.status_group;
    g.rep_version = kCoreVersion;
    g.rep_version2 = 19.0f;
    g.rep_version3 = 1.1f;
    g.rep_status_zero29[0] = g.rep_status_zero29[1] = g.rep_status_zero29[2] = 0;
}
}  // namespace

namespace {
std::unique_ptr<CoreGlobals> g_owned_core;  // the one the last start made (or the default)
}  // namespace

bool core_started() {
    return g_started;
}

int set_arm(int arm) {
    if (arm < 0 || arm > 15 || g_started) return -1;
    core().global_arm_number = arm;
    return 0;
}

int ini_sys() {
    return ini_sys_on_clock(KernelClock::timer);
}

int ini_sys_on_clock(KernelClock clock) {
    if (g_started) return -1;
    // A fresh core for this start: nothing of an earlier one is left over.
    auto fresh = std::make_unique<CoreGlobals>();
    fresh->global_arm_number = core().global_arm_number;
    install_core(fresh.get());
    g_owned_core = std::move(fresh);
    CoreGlobals& c = core();
    const bool live = clock == KernelClock::timer;
    // Waits of the start that give a live core's parts time to settle.
    const auto settle_ms = [live](int ms) {
        if (live) zr70::platform::sleep_ms(ms);
    };
    if (live) {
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
        g_block.open(name.c_str(), sizeof(ArmSharedBlock)) != zr70::platform::kOk) {
        // Without the block nothing can reach the core: say so and start nothing.
        std::printf("> The shared block of arm %d cannot be mapped.\n", c.global_arm_number);
        std::fflush(stdout);
        return -1;
    }
    c.shm = reinterpret_cast<ArmSharedBlock*>(g_block.data());
    settle_ms(50);

    clear_core_areas(*c.shm);
    for (int slot = 0; slot < kArmSlots; ++slot) {
        reset_slot(c.slots[static_cast<size_t>(slot)]);
        load_param_file(slot_of(slot), settle_ms);
        set_slot_limits(slot);
        set_slot_state(slot);
        slot_of(slot).dio_switch = 1;
    }

    zr70::create_task_kernel(clock);
    zr70::create_tasks(core_task_table());
    for (int slot = 0; slot < kArmSlots; ++slot) {
        set_io_flag(slot_of(slot), 5, 0);
        slot_of(slot).state.force_control_possible = 0;
        std::printf("> Impossible force control.\n");
    }
    std::fflush(stdout);
    // The start words are in place before the tasks run: from then on only
    // the tasks write the slot's records.
    for (int slot = 0; slot < kArmSlots; ++slot) write_reply_start_words(slot);
    settle_ms(100);
    zr70::start_tasks_and_timer(kCycleMs);
    g_started = true;
    g_live = live;

    for (int slot = 0; slot < kArmSlots; ++slot) {
        // Clients take the core as started once they read the version.
        store_release(core().shm->host[slot].reply.core_version, kCoreVersion);
        post_task(kTaskReply, slot_of(slot), 0, kTaskDispatch);
        settle_ms(10);
    }
    return 0;
}

int ter_sys() {
    if (!g_started) return 0;
    zr70::stop_timer();
    // The last cycle's messages run out before the tasks end.
    if (g_live) zr70::platform::sleep_ms(100);
    zr70::send_terminate();
    zr70::join_tasks();
    zr70::destroy_task_kernel();
    // A block left behind never claims a live core.
    for (int slot = 0; slot < kArmSlots; ++slot)
        store_release(core().shm->host[slot].reply.core_version, 0.0f);
    core().shm = nullptr;
    g_block.close();
    g_started = false;
    return 0;
}

int req_int(int slot) {
    if (slot != 0 || !g_started) return -1;
    post_task(3, slot_of(slot), 0, -2);
    return 0;
}

int db_get_cnt(int* out) {
    if (out == nullptr) return -1;
    int32_t counts[zr70::kTaskCount] = {};
    zr70::read_task_loop_counts(counts);
    for (int i = 0; i < zr70::kTaskCount; ++i) out[i] = counts[i];
    return 0;
}

int db_set_sim(int) {
    // The host's thread does not touch the arm's state: task 5 sets it.
    if (g_started) post_task(kTaskServoState, slot_of(0), kSetSimulationRunning, kSenderHost);
    return 0;
}

int db_get_dbv(int* out1, int* out2) {
    for (int i = 0; i < 10; ++i) {
        if (out1 != nullptr) out1[i] = core().diagnostic_values[0][i];
        if (out2 != nullptr) out2[i] = core().diagnostic_values[1][i];
    }
    return 0;
}

}  // namespace zr70
