// The amplifier model that stands in for the servo amplifiers in simulation.
#include "core/procedures/link/amplifier_model.hpp"

#include <array>
#include <cmath>
#include <cstring>

#include "core/model/saturating.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// One Euler step. A velocity or sum that is not finite leaves the position alone, so one bad
// command can't spoil all later counts. The count goes 2 bytes into the record, after the status
// word.
void integrate_axis(AmplifierState& model, int axis, double dt, ServoFrame& reply) {
    const double v = model.velocity_rad_s[axis];
    if (std::isfinite(v)) {
        const double next = model.position_rad[axis] + v * dt;
        if (std::isfinite(next)) model.position_rad[axis] = next;
    }
    const int32_t count = saturating_trunc(model.position_rad[axis] / kRadPerCount);
    put_i32(reply, kReplyAxisRecords + kReplyAxisRecordBytes * axis + 2, count);
}

using ModelRoutine = void (*)(CoreSlot& s, ServoFrame& reply);
void model_entry(CoreSlot& s, ServoFrame& reply) {
    build_model_reply(s, reply);
}

// Indexed by run_state x 3 + link_state; in this system every state answers with the model.
constexpr std::array<ModelRoutine, 9> kModelTable = {model_entry, model_entry, model_entry,
                                                     model_entry, model_entry, model_entry,
                                                     model_entry, model_entry, model_entry};

}  // namespace

void build_model_reply(AmplifierState& model, int slot, int32_t run_state, int32_t link_state, double dt,
                       ServoFrame& reply) {
    // Axes that are not integrated below report count 0, not their held position; the model itself
    // keeps that position for the next step with state 2.
    std::memset(reply.byte, 0, sizeof reply.byte);
    if (run_state == 2) {
        for (int i = 0; i < 7; ++i) integrate_axis(model, i, dt, reply);
    }
    // Axis 7 follows link_state alone, so it can move while the seven joints stand still, and the
    // other way round.
    if (link_state == 2) integrate_axis(model, 7, dt, reply);
    // Status words of the eight records stay 0.
    put_u16(reply, kReplyMasterStatus, kModelMasterStatus);
    put_u16(reply, kReplyWord246, 24);
    // Each analog word carries its own index, 0 to 3.
    for (int k = 0; k < 4; ++k) put_u16(reply, kReplyAnalog + 2 * k, static_cast<uint32_t>(k));
    // These bytes and the letter must match what is_reply_frame tests, or the reply is dropped.
    reply.byte[kFrameSource] = amplifier_node(slot);
    reply.byte[kFrameDestination] = kControllerNode;
    reply.byte[kFrameCount] = kReplyCount;
    reply.byte[kReplyCount + 1] = 'C';
}

void build_model_reply(CoreSlot& s, ServoFrame& reply) {
    build_model_reply(s.amplifier, s.number, s.state.run_state, s.state.link_state, s.state.dt, reply);
}

void simulate_servo_reply(CoreSlot& s, const ServoFrame&, ServoFrame& reply) {
    const ArmState& st = s.state;
    const int32_t run = st.run_state, link = st.link_state;
    // The range test guards the table index: run 2 with link 1 picks entry 7, while a state
    // outside 0..2 goes straight to the model.
    if (run >= 0 && run <= 2 && link >= 0 && link <= 2) {
        kModelTable[static_cast<size_t>(run) * 3 + static_cast<size_t>(link)](s, reply);
    } else {
        build_model_reply(s, reply);
    }
}

void set_model_velocity(CoreSlot& s, int axis, double velocity_rad_s) {
    // A velocity stays in force until it is set again, so the axis keeps moving on every step in
    // between.
    if (axis < 0 || axis >= kModelVelocities) return;
    s.amplifier.velocity_rad_s[axis] = velocity_rad_s;
}

double model_velocity(CoreSlot& s, int axis) {
    if (axis < 0 || axis >= kModelVelocities) return 0.0;
    return s.amplifier.velocity_rad_s[axis];
}

}  // namespace zr70
