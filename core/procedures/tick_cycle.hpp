// The per-cycle tasks after the tick: the control step (task 6), the copy of
// its outputs (task 7) and the idle task (task 12), with their helpers.
#pragma once

#include <cstdint>

namespace zr70 {

struct ArmCore;
struct CoreSlot;

// The control step's record from the ArmBlock at the start of a cycle.
void copy_servo_status(CoreSlot& s);
// The slot's Jacobian from its joint counts.
void update_jacobian(CoreSlot& s);
// Force-control override ramp (only when force control is possible).
void override_ramp(CoreSlot& s);
// Task 7's work on one message of task 6.
void io_check_step(CoreSlot& s);

int control_step_task_proc(ArmCore& arm, int task_number);  // 6
int io_check_task_proc(ArmCore& arm, int task_number);      // 7
int idle_task_proc(ArmCore& arm, int task_number);          // 12

}  // namespace zr70
