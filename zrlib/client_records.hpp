// The library's side of the records it exchanges with clients: the public C records of zrlib.h
// pinned byte for byte against the block's records, and the copies between them.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "core/model/block_layout.hpp"
#include "core/model/records.hpp"
#include "zrlib/zrlib.h"

namespace zrlib {

// The copies below are plain memcpy between two unrelated types, which the language allows only
// for trivially copyable ones; standard layout is what makes the offsetof comparisons dependable.
static_assert(std::is_standard_layout_v<::JumpCondition> && std::is_trivially_copyable_v<::JumpCondition>);
static_assert(sizeof(::JumpCondition) == sizeof(zr70::JumpCondition) && sizeof(::JumpCondition) == 28);
static_assert(offsetof(::JumpCondition, flags) == offsetof(zr70::JumpCondition, flags));
// The unused words are pinned too, because a whole-record copy carries them along with the rest.
static_assert(offsetof(::JumpCondition, unused1) == offsetof(zr70::JumpCondition, unused1));
static_assert(offsetof(::JumpCondition, input_mask) == offsetof(zr70::JumpCondition, input_mask));
static_assert(offsetof(::JumpCondition, timeout_10ms) == offsetof(zr70::JumpCondition, timeout_10ms));
static_assert(offsetof(::JumpCondition, target_key) == offsetof(zr70::JumpCondition, target_key));
static_assert(offsetof(::JumpCondition, target_id) == offsetof(zr70::JumpCondition, target_id));
static_assert(offsetof(::JumpCondition, unused6) == offsetof(zr70::JumpCondition, unused6));

static_assert(std::is_standard_layout_v<::JumpRecord> && std::is_trivially_copyable_v<::JumpRecord>);
// Equal sizes let to_client and from_client copy a record in one piece, with neither a tail left
// out nor a read past the end.
static_assert(sizeof(::JumpRecord) == sizeof(zr70::JumpRecord) && sizeof(::JumpRecord) == 228);
static_assert(offsetof(::JumpRecord, number) == 0);
static_assert(offsetof(::JumpRecord, conditions) == offsetof(zr70::JumpRecord, conditions));

// TeachingPoint: the words of PointData (0 to 20), the comment, the PointPose, the JumpRecord.
static_assert(std::is_standard_layout_v<::TeachingPoint> && std::is_trivially_copyable_v<::TeachingPoint>);
// The total is the sum of the parts: 84 bytes of point words, 32 of comment, 48 of pose, 228 of
// jump record and 12 reserved make 404.
static_assert(sizeof(::TeachingPoint) == 404);
// Many of these pairs have different names on the two sides. Exchanging two fields of equal size
// would still compile and keep the total size, and the memcpy would then silently swap their
// values; these comparisons are what catches it.
static_assert(offsetof(::TeachingPoint, angles) == offsetof(zr70::PointData, joints));
static_assert(offsetof(::TeachingPoint, tip_velocity) == offsetof(zr70::PointData, speed));
static_assert(offsetof(::TeachingPoint, second_speed) == offsetof(zr70::PointData, second_speed));
static_assert(offsetof(::TeachingPoint, kind) == offsetof(zr70::PointData, kind));
static_assert(offsetof(::TeachingPoint, interpolation) == offsetof(zr70::PointData, interpolation));
static_assert(offsetof(::TeachingPoint, profile) == offsetof(zr70::PointData, profile));
static_assert(offsetof(::TeachingPoint, waiting_time) == offsetof(zr70::PointData, dwell_10ms));
static_assert(offsetof(::TeachingPoint, number) == offsetof(zr70::PointData, number));
static_assert(offsetof(::TeachingPoint, id) == offsetof(zr70::PointData, id));
static_assert(offsetof(::TeachingPoint, do_bits) == offsetof(zr70::PointData, output_word));
static_assert(offsetof(::TeachingPoint, accuracy) == offsetof(zr70::PointData, tolerances));
static_assert(offsetof(::TeachingPoint, jump_number) == offsetof(zr70::PointData, jump_number));
static_assert(offsetof(::TeachingPoint, startup_time) == offsetof(zr70::PointData, startup_time));
static_assert(offsetof(::TeachingPoint, shutdown_time) == offsetof(zr70::PointData, shutdown_time));
static_assert(offsetof(::TeachingPoint, word20) == offsetof(zr70::PointData, reserved));
// Words 0 to 20 are 21 words of 4 bytes, so the comment starts at 84 in the client's record and in
// the core's image alike.
static_assert(offsetof(::TeachingPoint, comment) == 84 && offsetof(zr70::PointImage, comment) == 84);
static_assert(offsetof(::TeachingPoint, pose) == 116);
// The pose's 48 bytes run from 116 to 164, and the jump record's 228 from there to 392, where the
// reserved words begin.
static_assert(offsetof(::TeachingPoint, jump) == 164);
static_assert(offsetof(::TeachingPoint, reserved) == 392);

// The client's copy of a point as the core answers it (rep_point, rep_point_pose, rep_jump);
// the reserved words stay as the caller had them.
inline void fill_teaching_point(::TeachingPoint& out, const zr70::PointImage& image,
                                const zr70::PointPose& pose, const zr70::JumpRecord& jump) {
    // The image must end exactly where the pose begins: one byte more would spill into the pose,
    // and one less would leave part of the comment unfilled.
    static_assert(sizeof(zr70::PointImage) == offsetof(::TeachingPoint, pose));
    static_assert(sizeof(zr70::PointPose) == sizeof out.pose);
    // One copy of 116 bytes from the start of out fills all the point words and the comment
    // together, across member boundaries, which holds only while the offsets above agree.
    std::memcpy(&out, &image, sizeof image);
    std::memcpy(out.pose, &pose, sizeof pose);
    // This copy ends at byte 392, which is why the 12 reserved bytes keep the caller's values.
    std::memcpy(&out.jump, &jump, sizeof jump);
}

// Copies the bytes into a new record instead of casting the reference, since reading one struct
// type through another unrelated one is undefined behaviour.
inline ::JumpRecord to_client(const zr70::JumpRecord& record) {
    ::JumpRecord out;
    std::memcpy(&out, &record, sizeof out);
    return out;
}

// The reverse of to_client. No value is checked on the way, so the unused words and any odd flags
// reach the core's record just as the client set them.
inline zr70::JumpRecord from_client(const ::JumpRecord& record) {
    zr70::JumpRecord out;
    std::memcpy(&out, &record, sizeof out);
    return out;
}

}  // namespace zrlib
