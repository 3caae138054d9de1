// Start-up and shut-down of an arm's core, and the bodies of its exports.
#pragma once

#include <cstdint>
#include <memory>

#include "core/kernel/task_kernel.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// ini_sys's start-up for the arm arm_number: a fresh arm object, its block
// mapped, its parameters loaded, its tasks made and bound to it and started on
// the given clock (on the test clock the core runs only while a test steps it,
// and the start waits no wall-clock time). nullptr when the block cannot be
// mapped: nothing is started then.
std::unique_ptr<ArmCore> start_core(int arm_number, KernelClock clock);
// ter_sys's shut-down: the timer stops, the tasks end, the block is left
// without a live version and unmapped. The object is destroyed after.
void stop_core(ArmCore& arm);

// The kernel's table of the eighteen tasks, each procedure bound to arm.
TaskTable bind_core_tasks(ArmCore& arm);

// req_int: posts the host's request signal for slot 0 to task 3; 0, or -1 for
// any other slot.
int request_signal(ArmCore& arm, int slot);
// db_get_cnt: the task loop counters, task N to out[N-1]. 0, or -1 without out.
int read_loop_counts(const ArmCore& arm, int* out);
// db_set_sim: control runs in simulation from the next cycle, without the
// start sequence (posted to task 5). 0.
int set_simulation_running(ArmCore& arm);
// db_get_dbv: the two diagnostic arrays (nothing writes them). 0.
int read_diagnostics(const ArmCore& arm, int* out1, int* out2);

}  // namespace zr70
