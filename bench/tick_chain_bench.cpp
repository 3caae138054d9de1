// Cost of one control cycle's chain with simulation running (servo frame,
// model reply, decoding, kinematics, Jacobian, control step, publication),
// and the CPU use of one idle running arm hosted in this process, with its
// tick overruns. The jitter of the core's ticks beside cyclictest is
// tick_jitter_bench's; the load of hosted arms beside a bare timer thread, 16
// arms included, is arm_load_bench's.
//   tick_chain_bench [benchmark flags]
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/kernel/task_kernel.hpp"
#include "core/model/parameters.hpp"
#include "core/procedures/link/amplifier_model.hpp"
#include "core/procedures/link/servo_link.hpp"
#include "core/procedures/motion/control_step.hpp"
#include "core/procedures/motion/redundancy.hpp"
#include "core/procedures/motion/tick_cycle.hpp"
#include "core/procedures/reply/reply_publication.hpp"
#include "core/procedures/requests/mode_admission.hpp"
#include "core/procedures/services/arm_kinematics.hpp"
#include "core/state/core_state.hpp"
#include "core/wiring/core_lifecycle.hpp"

namespace zr70 {
namespace {

// The chain's work for slot 1 of a local block, without the task hand-offs:
// what tasks 4, 16, 5, 6, 7 and 14 compute in one cycle of a holding arm.
void BM_ChainOneCycle(benchmark::State& state) {
    static ArmSharedBlock block{};
    auto arm = std::make_unique<ArmCore>(KernelClock::test);
    arm->shm = &block;
    const int slot = 1;
    CoreSlot& s = arm->slot(slot);
    default_params(s.block.prm, 7);
    s.control.prm = s.block.prm;
    const ArmConfig config = config_from_params(s.block.prm);
    apply_geometry(s, config);
    s.state.axes = 7;
    s.state.run_state = 2;
    s.state.dt = 0.002;
    s.block.param_axis_mask = 127;
    s.block.control_request[kCtlReqModeTriple] = 3;
    s.block.control_request[kCtlReqModeTriple + 1] = 2;
    s.block.control_request[kCtlReqModeTriple + 2] = 1;
    for (int i = 0; i < 7; ++i) s.block.target_pose.joints[i] = 0.1f * static_cast<float>(i + 1);
    ServoFrame frame, reply;
    for (auto _ : state) {
        make_cyclic_frame(s, frame);
        simulate_servo_reply(s, frame, reply);
        decode_reply_frame(s, reply);
        copy_servo_status(s);
        update_joint_pose(s);
        update_jacobian(s);
        write_arm_status(s);
        servo_cycle_step(s);
        std::memcpy(&s.block.servo_command, s.servo.image, sizeof s.servo.image);
        publish_full(s);
        benchmark::DoNotOptimize(reply);
    }
    state.SetLabel("goal: well under the 2 ms cycle");
}
BENCHMARK(BM_ChainOneCycle);

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// One arm's core in this process, simulation started, holding still.
void BM_IdleRunningArm(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("zr70_chain_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    setenv("ZR70_IPC_SCOPE", ("cb" + std::to_string(getpid())).c_str(), 1);
    std::unique_ptr<ArmCore> arm = start_core(7, KernelClock::timer);
    if (arm == nullptr) {
        state.SkipWithError("the core does not start");
        return;
    }
    ReplyArea& r = arm->shm->host[0].reply;
    arm->shm->host[0].request.cmd_class = 4;
    arm->shm->host[0].request.cmd_code = 301;
    fetch_add_release(r.req_count, 1);
    request_signal(*arm, 0);
    while (load_acquire(r.rep_status.ctl_running) != 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (auto _ : state) {
        const TimerState t0 = arm->kernel.read_timer_state();
        const double c0 = cpu_seconds();
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        const TimerState t1 = arm->kernel.read_timer_state();
        state.counters["cpu_percent_of_one_core"] = 100.0 * (cpu_seconds() - c0) / wall;
        state.counters["ticks"] = static_cast<double>(t1.tick_count - t0.tick_count);
        state.counters["overruns"] = static_cast<double>(t1.overruns - t0.overruns);
        state.counters["error_word"] = load_acquire(r.result_code);
    }
    stop_core(*arm);
    arm.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_IdleRunningArm)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zr70

BENCHMARK_MAIN();
