// The per-cycle tasks: the tick (task 1), the control step (task 6), the
// copy of its outputs (task 7) and the idle task (task 12), with their helpers.
#pragma once

#include <cstdint>

namespace zr70 {

struct ArmCore;
struct CoreSlot;

// Task 1: turns each tick into the messages of one cycle.
void cycle_tick(CoreSlot& s);

// The control step's record from the ArmBlock at the start of a cycle.
void copy_servo_status(CoreSlot& s);
// The slot's Jacobian from its joint counts.
void update_jacobian(CoreSlot& s);
// Force-control override ramp (only when force control is possible).
void override_ramp(CoreSlot& s);
// Task 7's work on one message of task 6.
void io_check_step(CoreSlot& s);

int cycle_task_proc(ArmCore& arm, int task_number);         // 1
int control_step_task_proc(ArmCore& arm, int task_number);  // 6
int io_check_task_proc(ArmCore& arm, int task_number);      // 7
int idle_task_proc(ArmCore& arm, int task_number);          // 12

}  // namespace zr70
