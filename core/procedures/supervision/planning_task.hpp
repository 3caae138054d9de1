// The planning task (task 10): turns a motion code into a planned segment of
// the slot's segment buffer, writes the motion header the motion supervisor
// runs it by, and evaluates the per-cycle set-point of a playback segment.
#pragma once

#include <cstdint>

#include "core/model/motion_records.hpp"

namespace zr70 {

struct ArmCore;
struct CoreSlot;

// Cycles (> 0) of the planned motion, a negative error, or 0 for a code this
// task does not plan.
int32_t plan_motion_request(CoreSlot& s, int32_t code);
// Playback codes 14, 22, 23, 34 and 801, by the slot's segment type.
int32_t plan_playback_segment(CoreSlot& s, int32_t code);

// Target pose of the running playback segment at time t (cycles).
void segment_setpoint(CoreSlot& s, double t, int32_t state);

// Buffer from the current pose to the current teaching point (entry 0 -> 1),
// and its mirror image for a backward approach.
void load_segment_forward(CoreSlot& s);
void load_segment_backward(CoreSlot& s);
// Pose of one entry: from the point node's pose when it has one; with no
// node (from_current) the current pose.
void set_segment_pose(CoreSlot& s, int entry, bool from_current, const PointPose* node_pose);

int plan_task_proc(ArmCore& arm, int task_number);

}  // namespace zr70
