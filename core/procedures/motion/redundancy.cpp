// Redundancy modes, the null-space reference posture and the tip status words.
#include "core/procedures/motion/redundancy.hpp"

#include <cstring>

#include "core/model/error_codes.hpp"
#include "core/procedures/services/control_words.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// Keeps the slot's redundancy mode, the joint mask that goes with it and a reference posture taken
// from the measured joints. Selecting a mode updates all three and passes the mask on in the
// control request. Separately, it publishes elapsed time and the current tip pose in the reply
// area.
int32_t redundancy_mask_of(int32_t mode) {
    switch (mode) {
        case kRedundancyMiddle:
            return 0;
        case kRedundancyAll:
            return 127;
        case kRedundancyS3:
            // Bit 2 alone, the joint at index 2.
            return 4;
        case kRedundancyFollowS3:
        case kRedundancyHoldS3:
            return -1;
        default:
            return -2;
    }
}

int32_t set_redundancy_mode(CoreSlot& s, int32_t mode) {
    const int32_t mask = redundancy_mask_of(mode);
    // Rejected before anything is stored, so a bad mode leaves the slot as it was.
    if (mask == -2) return kErrCommandInvalid;
    // A mask of -1 keeps the previous one: mode 2 followed by 8 leaves 4 in force.
    if (mask >= 0) s.redundancy_joint_mask = mask;
    store_redundancy_mode(s, mode);
    // Must run before the reference is read below, or the target would take the S3 of an earlier
    // capture.
    capture_null_space_reference(s);
    // The commanded S3 becomes the actual one, so that modes 4 and 8 start without an S3 jump.
    s.block.target_pose.joints[2] = static_cast<float>(s.null_space_reference[2]);
    // Sends the stored mask, because the local one may be -1.
    s.block.control_request[kCtlReqJointMask] = s.redundancy_joint_mask;
    return 0;
}

void store_redundancy_mode(CoreSlot& s, int32_t mode) {
    s.redundancy_mode = mode;
}

int32_t get_redundancy_mode(CoreSlot& s) {
    return s.redundancy_mode;
}

int32_t get_redundancy_joint_mask(CoreSlot& s) {
    return s.redundancy_joint_mask;
}

void capture_null_space_reference(CoreSlot& s) {
    for (int i = 0; i < kAxisCount; ++i)
        s.null_space_reference[i] =
            static_cast<double>(s.block.servo_status[kServoJointCounts + i]) * kRadPerCount;
}

void read_null_space_reference(CoreSlot& s, double out[7]) {
    std::memcpy(out, s.null_space_reference, sizeof(double) * kAxisCount);
}

uint32_t elapsed_ms_word(int32_t& tick_count, int32_t cycle_ms, int32_t slots) {
    uint64_t t = static_cast<uint64_t>(static_cast<uint32_t>(tick_count)) * static_cast<uint32_t>(cycle_ms) *
                 static_cast<uint32_t>(slots);
    // With 2 ms and one slot, 1073741824 ticks give exactly 2^31 and are kept; one more tick
    // clears both the count and the result.
    if (t > (uint64_t{1} << 31)) {
        tick_count = 0;
        t = 0;
    }
    return static_cast<uint32_t>(t);
}

void write_arm_status(CoreSlot& s) {
    ReplyArea& reply = reply_of(s);
    // The tick count goes in by reference, so this call may restart the slot's own counter.
    const uint32_t t = elapsed_ms_word(s.state.tick_count, kCycleMs, core_of(s).active_slot_count);
    store_release(reply.rep_debug_elapsed_ms, static_cast<int32_t>(t));
    const ArmPose& pose = s.block.current_pose;
    for (int k = 0; k < 3; ++k) store_release(reply.rep_debug_xyz[k], pose.position[k]);
    for (int k = 0; k < 9; ++k) store_release(reply.rep_debug_rotation[k], pose.rotation[k]);
}

}  // namespace zr70
