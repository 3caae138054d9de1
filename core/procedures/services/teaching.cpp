// The core's side of the teaching-point store.
#include "core/procedures/services/teaching.hpp"

#include <cstring>

#include "core/model/block_layout.hpp"
#include "core/model/error_codes.hpp"
#include "core/procedures/services/arm_kinematics.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// The store belongs to the core rather than to the slot, so slots of one core share it, and calls
// that depend on the slot pass s.number along.
TeachStore& teach_store(CoreSlot& s) {
    return core_of(s).teach;
}

// Each word is loaded on its own, so the two need not come from the same update of the reply area.
void read_input_words(CoreSlot& s, int32_t out[2]) {
    const ReplyArea& reply = reply_of(s);
    out[0] = load_acquire(reply.rep_dio_in[0]);
    out[1] = load_acquire(reply.rep_dio_in[1]);
}

TeachArmContext teach_arm_context(CoreSlot& s) {
    TeachArmContext ctx;
    for (int j = 0; j < kAxisCount; ++j)
        ctx.joints_rad[j] = static_cast<float>(s.block.servo_status[kServoJointCounts + j] * kRadPerCount);
    const ArmPose& pose = s.block.current_pose;
    std::memcpy(ctx.tip_position_mm, &pose.word[7], sizeof ctx.tip_position_mm);
    std::memcpy(ctx.tip_rotation, &pose.word[10], sizeof ctx.tip_rotation);
    // A pointer into the slot, not a copy: the context must not outlive the slot and sees later
    // changes of the parameters.
    ctx.prm = &s.block.prm;
    ctx.work_sphere_distance_mm = static_cast<float>(work_sphere_distance_of(s, pose));
    ctx.work_sphere_radius_mm = static_cast<float>(s.geometry.sphere_radius);
    ctx.dio_condition_masks[0] = s.state.dio_condition_masks[0];
    ctx.dio_condition_masks[1] = s.state.dio_condition_masks[1];
    // The 24-bit input word of the teaching points: bytes 1, 4 and 5 of the input image.
    uint8_t bytes[8];
    int32_t words[2];
    read_input_words(s, words);
    std::memcpy(bytes, words, sizeof bytes);
    // With bytes 1, 4 and 5 equal to 0x12, 0x34 and 0x56 the result is 0x123456; the top eight
    // bits stay 0.
    ctx.dio_inputs = (int32_t{bytes[1]} << 16) | (int32_t{bytes[4]} << 8) | int32_t{bytes[5]};
    // This too points at the live word, so a write through the context changes the slot's outputs.
    ctx.output_word = &s.state.output_word;
    return ctx;
}

void teach_reply_view(CoreSlot& s, TeachReplyView& out) {
    teach_store(s).snapshot_for_reply(s.number, out);
}

int32_t teach_current_key(CoreSlot& s) {
    return teach_store(s).active_key(s.number);
}

}  // namespace zr70
