// The built-in amplifier model: answers each cyclic servo frame by integrating
// the joint-velocity commands into encoder counts, in the amplifiers' reply layout.
#pragma once

#include <cstdint>

#include "core/model/servo_frame.hpp"
#include "core/state/slot_records.hpp"

namespace zr70 {

struct CoreSlot;

// Reply layout of the amplifiers.
inline constexpr uint8_t kReplyCount = 162;
inline constexpr int kReplyAxisRecords = 164;  // eight 10-byte records
inline constexpr int kReplyAxisRecordBytes = 10;
inline constexpr int kReplyMasterStatus = 244;
inline constexpr int kReplyWord246 = 246;
inline constexpr int kReplyAnalog = 248;  // four words
inline constexpr uint16_t kModelMasterStatus = 0xC000;

// The model proper: with run_state 2 each joint advances by velocity x dt
// (a non-finite velocity does not move it) and its count is the position over
// kRadPerCount truncated toward zero, saturated to 32 bits.
void build_model_reply(AmplifierState& model, int slot, int32_t run_state, int32_t link_state, double dt,
                       ServoFrame& reply);

// Slot form: the slot's own model with its run and link state and dt.
void build_model_reply(CoreSlot& s, ServoFrame& reply);
// Selects the model-table entry by (run_state x 3 + link_state); every entry
// answers with the model. The command frame is not looked at.
void simulate_servo_reply(CoreSlot& s, const ServoFrame& command, ServoFrame& reply);

// Velocity inputs, rad/s.
void set_model_velocity(CoreSlot& s, int axis, double velocity_rad_s);
double model_velocity(CoreSlot& s, int axis);

}  // namespace zr70
