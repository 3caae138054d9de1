// The status and motion routines' side of the client records: PoseMatrix, OffsetSet,
// ArmParameters and ArmStatus pinned against the block's records, whole-word copies out of the
// reply area, and the reordering between a PoseMatrix and a pose as the block keeps it
// (position first, then the rotation row by row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/model/block_layout.hpp"
#include "core/model/records.hpp"
#include "zrlib/zrlib.h"

namespace zrlib {

static_assert(std::is_standard_layout_v<::PoseMatrix> && std::is_trivially_copyable_v<::PoseMatrix>);
static_assert(sizeof(::PoseMatrix) == 48);

static_assert(std::is_standard_layout_v<::OffsetSet> && std::is_trivially_copyable_v<::OffsetSet>);
static_assert(sizeof(::OffsetSet) == sizeof(zr70::OffsetSet) && sizeof(::OffsetSet) == 76);
static_assert(offsetof(::OffsetSet, kind) == offsetof(zr70::OffsetSet, kind));
static_assert(offsetof(::OffsetSet, vectors) == offsetof(zr70::OffsetSet, vectors));

static_assert(std::is_standard_layout_v<::ArmParameters> && std::is_trivially_copyable_v<::ArmParameters>);
static_assert(sizeof(::ArmParameters) == sizeof(zr70::ArmParameters) && sizeof(::ArmParameters) == 724);
static_assert(offsetof(::ArmParameters, rad_per_count) == offsetof(zr70::ArmParameters, rad_per_count));
static_assert(offsetof(::ArmParameters, prm) == offsetof(zr70::ArmParameters, prm));

static_assert(std::is_standard_layout_v<::ArmStatus> && std::is_trivially_copyable_v<::ArmStatus>);
static_assert(sizeof(::ArmStatus) == 124);
static_assert(offsetof(::ArmStatus, active_slots) == 0);
static_assert(offsetof(::ArmStatus, slot) == 4);
static_assert(offsetof(::ArmStatus, axis_count) == 8);
static_assert(offsetof(::ArmStatus, word5252) == 12);
static_assert(offsetof(::ArmStatus, driver_kind) == 16);
static_assert(offsetof(::ArmStatus, arm_status) == 20);
static_assert(offsetof(::ArmStatus, ctl_running) == 24);
static_assert(offsetof(::ArmStatus, done_count) == 28);
static_assert(offsetof(::ArmStatus, result) == 32);
static_assert(offsetof(::ArmStatus, angles) == 36);
static_assert(offsetof(::ArmStatus, pose) == 64);
static_assert(offsetof(::ArmStatus, ypr) == 112);

inline constexpr int32_t kSixAxes = 6;
inline constexpr int32_t kSevenAxes = 7;
inline constexpr int kS3 = 2;  // index of the redundant axis

// Copies n whole words of the reply area, each read once: the core may publish meanwhile.
inline void copy_words(float* out, const float* in, int n) {
    for (int k = 0; k < n; ++k) out[k] = zr70::load_acquire(in[k]);
}
inline void copy_words(int32_t* out, const int32_t* in, int n) {
    for (int k = 0; k < n; ++k) out[k] = zr70::load_acquire(in[k]);
}
// Byte images (records of mixed words) copied word by word.
inline void copy_image(void* out, const void* in, size_t bytes) {
    copy_words(static_cast<int32_t*>(out), static_cast<const int32_t*>(in), static_cast<int>(bytes / 4));
}

// Row r of the output is the rotation row r (n, o, a components) and then position component r.
inline void pose_from_block(::PoseMatrix& out, const float* position, const float* rotation) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out.m[4 * r + c] = zr70::load_acquire(rotation[3 * r + c]);
        out.m[4 * r + 3] = zr70::load_acquire(position[r]);
    }
}

// The reverse, into request words (written under the arm mutex, published by the post).
inline void pose_to_block(float* position, float* rotation, const ::PoseMatrix& in) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) zr70::store_release(rotation[3 * r + c], in.m[4 * r + c]);
        zr70::store_release(position[r], in.m[4 * r + 3]);
    }
}

}  // namespace zrlib
