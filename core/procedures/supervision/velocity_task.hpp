// Task 9, the velocity task: each velocity-mode tick that the motion task
// forwards integrates the arm's velocity order over one cycle into the target
// pose, clamped to the speed limits, the joint limits and the work sphere.
#pragma once

#include <cstdint>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/records.hpp"

namespace zr70 {

struct ArmCore;
struct CoreSlot;

// The velocity modes' codes, as the motion task forwards them.
inline constexpr int32_t kVelAxis = kCmdEachAxisVelocity;
inline constexpr int32_t kVelTipBase = kCmdVelBasePosition;
inline constexpr int32_t kVelTipTool = kCmdVelTipPosition;
inline constexpr int32_t kVelRotationTool = kCmdVelTipOrientation;
inline constexpr int32_t kVelSphereCheck = kCmdRedundancyParameterMode;
inline constexpr int32_t kVelRotationBase = kCmdVelBaseOrientation;
inline constexpr int32_t kVelS3 = kCmdS3RotationMode;
inline constexpr int32_t kVelTwistBase = kCmdVelBasePose;
inline constexpr int32_t kVelTwistTool = kCmdVelTipPose;

// The steps, each over the slot's velocity order (velocity_input), its
// target pose, prm, dt and the internal override; errors go to the arm's
// error word.
void axis_velocity_step(CoreSlot& s);
void tip_translation_base_step(CoreSlot& s);
void tip_translation_tool_step(CoreSlot& s);
void tip_rotation_tool_step(CoreSlot& s);
void work_sphere_check_step(CoreSlot& s);
void tip_rotation_base_step(CoreSlot& s);
void s3_velocity_step(CoreSlot& s);
void tip_twist_base_step(CoreSlot& s);
void tip_twist_tool_step(CoreSlot& s);

// Runs the step of the code (no step for any other code).
void velocity_step(CoreSlot& s, int32_t code);

// Thread procedure of task 9: every message names a slot and a code, runs its
// step and posts the same code back to task 8; a message from 19 ends it.
int velocity_task_proc(ArmCore& arm, int task_number);

}  // namespace zr70
