// Start-up and shut-down of the controller core, and the bodies of its exports.
#pragma once

#include <cstdint>

#include "core/kernel/task_kernel.hpp"

namespace zr70 {

int set_arm(int arm);
int ini_sys();
// ini_sys on the given clock: on the test clock the core runs only while a
// test steps it (step_cycles), and the start waits no wall-clock time.
int ini_sys_on_clock(KernelClock clock);
int ter_sys();
int req_int(int slot);
int db_get_cnt(int* out);
int db_set_sim(int unused);
int db_get_dbv(int* out1, int* out2);

// True between ini_sys and ter_sys.
bool core_started();

}  // namespace zr70
