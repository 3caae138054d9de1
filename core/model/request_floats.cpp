// The float words of the requests and their check (see the header).
#include "core/model/request_floats.hpp"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"

namespace zr70 {

namespace {

// FloatWords offsets are in bytes, so a word index is multiplied by this before it is added.
constexpr int16_t kFloat = 4;

// A run in CommandBlock with one error for all its words. The casts narrow silently, so an offset
// has to stay at or below 32767 bytes.
constexpr FloatWords words(size_t offset, int count, int32_t error) {
    return FloatWords{1, static_cast<int16_t>(offset), static_cast<int16_t>(count), 0, error};
}
// With per_axis set, check_request_floats tests the axes selected in cmd_axis_mask and subtracts
// the axis index from this first error: index 2 is refused with kErrTargetAngleLimitFirst - 2.
constexpr FloatWords axis_targets() {
    return FloatWords{1, static_cast<int16_t>(offsetof(CommandBlock, cmd_axis_values)), kAxisCount, 1,
                      kErrTargetAngleLimitFirst};
}
// first counts float words from the start of cmd_prm, not bytes: first = 3 begins 12 bytes into
// it.
constexpr FloatWords prm_words(int first, int count, int32_t error) {
    return words(offsetof(CommandBlock, cmd_prm) + kFloat * static_cast<size_t>(first), count, error);
}
// A pose record or order: its joint and position words, and its rotation, which an invalid
// rotation's error refuses.
constexpr FloatWords pose_values(size_t offset) {
    // The count is the index of the first rotation word, so the run stops just before the rotation
    // and pose_rotation carries on without a gap.
    return words(offset, kPoseRotationWord, kErrValueTooLargeOrSmall);
}
// The run ends just before kPoseExtraWord, which is therefore not tested.
constexpr FloatWords pose_rotation(size_t offset) {
    return words(offset + kFloat * kPoseRotationWord, kPoseExtraWord - kPoseRotationWord, kErrNoaInvalid);
}
// record indexes consecutive ArmPose records in cmd_matrix. The words ahead of kPosePositionWord
// are skipped, and a bad position word gets the same error as a bad rotation word.
constexpr FloatWords frame_position_rotation(size_t record) {
    return words(offsetof(CommandBlock, cmd_matrix) + sizeof(ArmPose) * record + kFloat * kPosePositionWord,
                 kPoseExtraWord - kPosePositionWord, kErrNoaInvalid);
}

constexpr size_t kReal = offsetof(CommandBlock, cmd_real);
// The kCmdCubeDefine row takes six words from here, so it relies on what CommandBlock places right
// after the first three.
constexpr size_t kXyz = offsetof(CommandBlock, cmd_xyz);
constexpr size_t kYpr = offsetof(CommandBlock, cmd_ypr);
constexpr size_t kMatrix = offsetof(CommandBlock, cmd_matrix);
// The kClassOrder rows all read a pose-shaped record from this field on, whichever order the code
// names.
constexpr size_t kOrder = offsetof(CommandBlock, cmd_velocity);

// In the order of the command classes. The error of each run is the one its handler gives for a
// value beyond its range: joint targets -(1030 + axis), settings -1051 or -1080 as their checks
// answer, rotations -1060, interference areas their definition errors; values without a range
// of their own -1080.
constexpr RequestFloats kRequestFloats[] = {
    {kClassMotion, kCmdEachAxis, kCmdEachAxis, 0, {axis_targets()}},
    {kClassMotion, kCmdRedundancyMove, kCmdRedundancyMove, 0, {axis_targets()}},
    {kClassMotion, kCmdTimedJointMove, kCmdTimedJointMove, 0, {axis_targets()}},
    {kClassMotion, kCmdPointTipSpeed, kCmdPointTipSpeed, 0, {words(kReal, 1, kErrOutOfRange)}},
    {kClassMotion, kCmdPointSecondSpeed, kCmdPointSecondSpeed, 0, {words(kReal, 1, kErrOutOfRange)}},
    {kClassMotion, kCmdPointPositionAccuracy, kCmdPointJointAccuracy, 0, {words(kReal, 1, kErrOutOfRange)}},
    {kClassMotion,
     kCmdHomePosture,
     kCmdHomePosture,
     0,
     {prm_words(kPrmHomePosture, kAxisCount, kErrOutOfRange)}},
    {kClassMotion,
     kCmdEscapePosture,
     kCmdEscapePosture,
     0,
     {prm_words(kPrmEscapePosture, kAxisCount, kErrOutOfRange)}},
    {kClassMotion,
     kCmdSafetyPosture,
     kCmdSafetyPosture,
     0,
     {prm_words(kPrmSafetyPosture, kAxisCount, kErrOutOfRange)}},
    {kClassMotion, kCmdPlaybackVelocity, kCmdPlaybackVelocity, 0, {words(kReal, 1, kErrOutOfRange)}},
    {kClassMotion, kCmdTimeScale, kCmdTimeScale, 0, {words(kReal, 1, kErrValueTooLargeOrSmall)}},
    {kClassMotion, kCmdSpeedOverride, kCmdSpeedOverride, 1, {words(kReal, 1, kErrValueTooLargeOrSmall)}},
    {kClassMotion, kCmdBasePosition, kCmdToolPosition, 0, {words(kXyz, 3, kErrValueTooLargeOrSmall)}},
    {kClassMotion, kCmdToolOrientation, kCmdToolOrientation, 0, {words(kYpr, 3, kErrValueTooLargeOrSmall)}},
    {kClassMotion, kCmdBaseOrientation, kCmdBaseOrientation, 0, {words(kYpr, 3, kErrValueTooLargeOrSmall)}},
    {kClassMotion, kCmdCubeDefine, kCmdCubeDefine, 0, {words(kXyz, 6, kErrCubeNumbers)}},
    {kClassMotion, kCmdCubeSides, kCmdCubeSides, 0, {words(kXyz, 3, kErrCubeSides)}},
    {kClassData,
     kCmdDownloadPoint,
     kCmdDownloadPoint,
     0,
     {words(offsetof(CommandBlock, cmd_point), kAxisCount + 2, kErrValueTooLargeOrSmall),
      words(offsetof(CommandBlock, cmd_point_pose), 12, kErrValueTooLargeOrSmall)}},
    {kClassSetting, kCmdLoadControl, kCmdLoadControl, 0, {prm_words(0, kPrmFirstInt, kErrOutOfRange)}},
    {kClassSetting,
     kCmdJointVelocities,
     kCmdJointVelocities,
     0,
     {prm_words(kPrmJointSpeed, kAxisCount, kErrOutOfRange)}},
    {kClassSetting, kCmdTipVelocity, kCmdTipVelocity, 0, {prm_words(kPrmTipSpeed, 1, kErrOutOfRange)}},
    {kClassSetting,
     kCmdOrientVelocity,
     kCmdOrientVelocity,
     0,
     {prm_words(kPrmOrientSpeed, 1, kErrOutOfRange)}},
    {kClassSetting,
     kCmdToolOffset,
     kCmdToolOffset,
     0,
     {prm_words(kPrmToolOffset, kPrmHandZOffset - kPrmToolOffset + 1, kErrOutOfRange)}},
    {kClassSetting, kCmdOffsetSpeed, kCmdOffsetSpeed, 0, {words(kReal, 1, kErrOutOfRange)}},
    {kClassFrame, kCmdFrames, kCmdFrames, 0, {frame_position_rotation(0), frame_position_rotation(1)}},
    {kClassFrame, kCmdMatrixBase, kCmdMatrixAbsolute, 0, {pose_values(kMatrix), pose_rotation(kMatrix)}},
    {kClassOrder,
     kCmdVelocityOrder,
     kCmdDirectPositionOrder,
     0,
     {pose_values(kOrder), pose_rotation(kOrder)}},
    {kClassOrder, kCmdAxisOrder, kCmdAxisOrder, 0, {pose_values(kOrder), pose_rotation(kOrder)}},
    {kClassSub,
     kCmdOffsetOrder,
     kCmdOffsetOrder,
     1,
     {words(offsetof(CommandBlock, cmd_offset_set) + kFloat, kOffsetVectors * 3, kErrValueTooLargeOrSmall)}},
    {kClassSub,
     kCmdForceTargets,
     kCmdForceTargets,
     1,
     {FloatWords{2, static_cast<int16_t>(offsetof(CommandBlock2, cmd_force_targets)), 6, 0,
                 kErrValueTooLargeOrSmall}}},
    {kClassControlBlock,
     kCmdControlBlock,
     kCmdControlBlock,
     0,
     {FloatWords{2, static_cast<int16_t>(offsetof(CommandBlock2, cmd_control_params)), kControlWords, 0,
                 kErrOutOfRange}}},
};

// Copying the bytes, instead of dereferencing a cast pointer, keeps the read valid whatever the
// alignment of the offset. The four bytes must lie within the block.
float float_at(const void* block, int offset) {
    float v;
    std::memcpy(&v, static_cast<const uint8_t*>(block) + offset, sizeof v);
    return v;
}

}  // namespace

// The first row whose class matches and whose code range, both ends included, holds the code wins,
// so table order would settle an overlap. The result points into the constant table and is not to
// be freed.
const RequestFloats* request_floats(int32_t cmd_class, int32_t code) {
    for (const RequestFloats& row : kRequestFloats)
        if (row.cmd_class == cmd_class && code >= row.first_code && code <= row.last_code) return &row;
    // check_request_floats takes a reference, so a caller has to test for this null before passing
    // the row on.
    return nullptr;
}

int32_t check_request_floats(const RequestFloats& row, const CommandBlock& cmd, const CommandBlock2& cmd2) {
    for (const FloatWords& w : row.words) {
        // A row that lists fewer than three runs leaves the others zero-initialised, and those are
        // passed over here.
        if (w.block == 0) continue;
        const void* block = w.block == 1 ? static_cast<const void*>(&cmd) : static_cast<const void*>(&cmd2);
        for (int i = 0; i < w.count; ++i) {
            // The mask comes from cmd whichever block holds the run. With mask 5, words 0 and 2
            // are tested and a NaN in word 1 does not refuse the request.
            if (w.per_axis != 0 && (cmd.cmd_axis_mask & (1 << i)) == 0) continue;
            // Needs a build that honours NaN and infinities: under finite-math-only optimisation
            // the compiler may take isfinite as true, and nothing would be refused.
            if (!std::isfinite(float_at(block, w.offset + kFloat * i)))
                return w.per_axis != 0 ? w.error - i : w.error;
        }
    }
    // Also the answer for a per-axis run whose mask selects no axis.
    return 0;
}

}  // namespace zr70
