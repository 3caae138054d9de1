// The motion supervisor (task 8): starts motions through the planning task,
// advances the set-point of the running segment each tick stretched by the
// speed override, runs the streaming and velocity modes under the
// checking-time watchdog, confirms arrival and reports back to task 2.
#pragma once

#include <cstdint>

#include "core/model/error_codes.hpp"

namespace zr70 {

struct ArmCore;
struct CoreSlot;

// Supervision states beyond the motion codes.
inline constexpr int32_t kStateJointArrival = 88;
inline constexpr int32_t kStateS3Arrival = 884;
inline constexpr int32_t kStatePoseArrival = 885;
inline constexpr int32_t kStatePointArrival = 888;

// Clears the supervision of a slot and gives it its first retry budget.
void reset_motion_supervision(CoreSlot& s);

// One message of each kind; the task procedure calls these by sender.
void motion_command(CoreSlot& s, int32_t code);        // sender 2
void motion_tick(CoreSlot& s);                         // sender 1
void motion_plan_result(CoreSlot& s, int32_t result);  // sender 10
void motion_velocity_report(CoreSlot& s);              // sender 9

int motion_task_proc(ArmCore& arm, int task_number);

}  // namespace zr70
