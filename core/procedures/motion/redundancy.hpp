// Redundancy modes of the seven-axis arm, the null-space reference posture,
// and the per-cycle tip status words of the reply area.
#pragma once

#include <cstdint>

namespace zr70 {

struct CoreSlot;

// RedundancyMode values.
inline constexpr int32_t kRedundancyMiddle = 0;    // every joint toward the middle of its window
inline constexpr int32_t kRedundancyAll = 1;       // every joint, with the slow-downs updated
inline constexpr int32_t kRedundancyS3 = 2;        // S3 only
inline constexpr int32_t kRedundancyFollowS3 = 4;  // S3 follows the commanded pose
inline constexpr int32_t kRedundancyHoldS3 = 8;    // S3 held at the reference posture

// The joint mask a mode sets; -1 for modes 4 and 8 (the mask stays), -2 for a
// value that is not a mode.
int32_t redundancy_mask_of(int32_t mode);

// 0, or -1003 for a value outside 0, 1, 2, 4, 8 (then nothing changes).
int32_t set_redundancy_mode(CoreSlot& s, int32_t mode);
void store_redundancy_mode(CoreSlot& s, int32_t mode);
int32_t get_redundancy_mode(CoreSlot& s);
int32_t get_redundancy_joint_mask(CoreSlot& s);
void capture_null_space_reference(CoreSlot& s);
void read_null_space_reference(CoreSlot& s, double out[7]);

// Elapsed ms of the status words: tick_count x cycle_ms x slots, formed
// unsigned; above 2^31 the tick count restarts at 0 and so does the word.
uint32_t elapsed_ms_word(int32_t& tick_count, int32_t cycle_ms, int32_t slots);

// The per-cycle diagnostic words: elapsed ms, the tip position and the hand
// rotation (row by row) of the current pose.
void write_arm_status(CoreSlot& s);

}  // namespace zr70
