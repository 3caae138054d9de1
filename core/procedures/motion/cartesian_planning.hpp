// Planning of the motions whose set-points are tool poses: lines, arcs and
// circles of playback, the resolved-motion-rate moves to teaching points, the
// tip, orientation and matrix moves. Three quantities (translation, rotation
// about a fixed axis, the change of S3) share one time base; the one that
// needs longest governs the quartic-ramp profile and the others are scaled
// onto it.
#pragma once

#include <cstdint>

#include "core/model/error_codes.hpp"
#include "core/model/records.hpp"

namespace zr70 {

struct CoreSlot;

// Rotation between two frames: angle in [0, pi], unit axis (zero for no
// rotation). A half turn takes its axis from the symmetric part of the
// relative rotation. Returns 0, or -1038 when no axis can be found.
int32_t rotation_between_frames(const float R0[9], const float R1[9], double* phi, double u[3]);
// Centre, radius and normal of the circle through three points; 0 or -1.
int32_t circle_through_points(const double P0[3], const double P1[3], const double P2[3], double n[3],
                              double C[3]);
// Angle from R0 to Rk about n, in [0, 2 pi).
double circle_point_angle(const double n[3], const double R0[3], const double Rk[3]);

int32_t plan_line_segment(CoreSlot& s);
int32_t plan_arc_segment(CoreSlot& s);
int32_t plan_cartesian_motion(CoreSlot& s);
int32_t plan_rmrc_move(CoreSlot& s, int32_t code);
int32_t plan_approach_89(CoreSlot& s);
int32_t plan_profile(CoreSlot& s, int32_t playback, int32_t profile, int32_t governing);
int32_t line_move_time(CoreSlot& s, int32_t factor_flag, double tip_speed, double orientation_speed,
                       double s3_speed);
int32_t arc_move_time(CoreSlot& s, double tip_speed, double orientation_speed, double s3_speed);
void set_governing_quantity(CoreSlot& s, int32_t value);
int32_t get_governing_quantity(CoreSlot& s);

}  // namespace zr70
