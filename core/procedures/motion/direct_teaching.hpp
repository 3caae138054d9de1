// Direct teaching: the arm moved by hand. The axes of the teach axis mask get
// torque commands that cancel gravity and friction and push back near the
// joint limits; the other axes hold their commanded position.
#pragma once

#include <cstdint>

#include "core/model/error_codes.hpp"
#include "core/model/records.hpp"

namespace zr70 {

struct CoreSlot;

inline constexpr int32_t kTeachMaskNoS3 = 123;  // every axis but S3
inline constexpr int32_t kTeachMaskNoS1 = 126;  // every axis but S1

// Torque scale and command limits of the axes S1..W2 (command units).
inline constexpr int32_t kTorqueScale[kAxisCount] = {4095, 4095, 4095, 4095, 4095, 4095, 4095};
inline constexpr int32_t kTorqueLimit[kAxisCount] = {890, 890, 2048, 2048, 14124, 14124, 11377};

// The per-cycle law of direct teaching (control mode 5, sub-mode 3).
void direct_teach_step(CoreSlot& s);

// Gravity torques of the seven joints from the slot's joint counts (S1 and S3
// always 0), signed by the gravity sign. All seven are computed whatever the mask.
void gravity_torque(CoreSlot& s, int32_t mask, double tau[kAxisCount]);

// Friction compensation of S2, E1 or W1 from the motion since the previous
// cycle (0 for any other axis); updates that axis's sign and cycle count.
double friction_term(CoreSlot& s, int axis);

// Adds the soft-limit push of one axis to cmd.
void soft_limit_damping(CoreSlot& s, int axis, int32_t cmd[kAxisCount], const int32_t limits[kAxisCount]);

// The 24-bit digital-input word: input byte 1 as bits 16..23, byte 4 as 8..15,
// byte 5 as 0..7.
int32_t read_dio_inputs(CoreSlot& s);

void set_gravity_sign(CoreSlot& s, int32_t value);
int32_t get_gravity_sign(CoreSlot& s);
void set_teach_axis_mask(CoreSlot& s, int32_t mask);
int32_t get_teach_axis_mask(CoreSlot& s);

}  // namespace zr70
