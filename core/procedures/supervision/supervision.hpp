// Supervision services of the motion task: the checking-time watchdog, the
// playback counters, the arrival checks with their retry budget, the setters
// of the saved postures and default speeds, and the offset orders of code 514.
// The checking time itself, the overrides and check_noa are arm services.
#pragma once

#include <cstdint>

#include "core/model/error_codes.hpp"
#include "core/model/rotations.hpp"

namespace zr70 {

struct CoreSlot;

// Fixed in-position tolerances; simulation uses a tenth (a hundredth for the
// orientation's 0.2 degree, as 0.002 degree).
inline constexpr double kJointTolerance_rad = 0.00174532925;
inline constexpr double kJointToleranceSim_rad = 0.000174532925;
inline constexpr double kPositionTolerance_mm = 1.0;
inline constexpr double kPositionToleranceSim_mm = 0.01;
inline constexpr double kOrientationTolerance_rad = 0.0034906585;
inline constexpr double kOrientationToleranceSim_rad = 0.000034906585;

// Watchdog: the supervisor calls check_watchdog_time before add_wait_time on
// every tick of a watched mode.
void add_wait_time(CoreSlot& s);
void clear_wait_time(CoreSlot& s);
int32_t check_watchdog_time(CoreSlot& s);  // 1 timed out, 0 not

double get_internal_override(CoreSlot& s);

// n = 0 restarts the counter and switches counting on; any other n adds n ms.
int32_t update_playback_counter(CoreSlot& s, int32_t n);

// Retry budget of the arrival checks: trunc(10 s / dt) after a reset.
void reset_retries(CoreSlot& s);
int32_t get_retry_budget(CoreSlot& s);
void set_retry_budget(CoreSlot& s, int32_t value);
// One failed check: 1 while budget remains, kErrNotReached (and a fresh budget) when spent.
int32_t use_retry(CoreSlot& s);

// Joints of axis_mask against joint_goal (state 88) or the target joints;
// bits of *mask are set for the axes in position. 0 arrived, 1 not yet, -2071.
int32_t check_joints_in_position(CoreSlot& s, int32_t use_point_tolerance, int32_t* mask, int32_t axis_mask,
                                 int32_t state);
int32_t check_orientation_in_position(CoreSlot& s);  // 1 in position, 0 not
int32_t check_pose_in_position(CoreSlot& s, int32_t use_point_tolerance, int32_t* mask);

// Code 57 home, 58 escape, 59 safety, from the request's prm image.
int32_t set_saved_posture(CoreSlot& s, int32_t code);
// Code 48 default joint speeds, 49 tip speed, 55 orientation speed.
int32_t set_speed_limit(CoreSlot& s, int32_t code);
// Offsets of the request's offset set by the kind bits (code 514).
void set_tool_vectors(CoreSlot& s, int32_t kind_bits);

}  // namespace zr70
