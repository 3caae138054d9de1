// Motion routines: each-axis and posture moves, tip moves, frame moves, the redundancy (S3)
// moves and modes, velocity modes and orders, position-offset orders and the two frames.
// Each writes its request words and runs one request of the skeleton in link.hpp.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "zrlib/argument_checks.hpp"
#include "zrlib/link.hpp"
#include "zrlib/status_records.hpp"
#include "zrlib/zrlib.h"

namespace zrlib {
namespace {

using zr70::load_acquire;
using zr70::store_release;

// One bit for each of the seven axes, bits 0 to 6: 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127.
constexpr int32_t kAllAxes = 127;
// kS3 is both the bit position in an axis mask and the index into the seven-value axis arrays, so
// the two uses must stay in step.
constexpr int32_t kS3Bit = 1 << kS3;
// The frame requests of zr_set_mtx and zr_set_mat send this value too, while zr_mod_axs leaves
// cmd_arg0 alone.
constexpr int32_t kFirstArgument = 2;  // cmd_arg0 of the mode requests

using zr70::kErrJointDirection;
using zr70::kErrJointMode;
using zr70::kErrMatrixKind;
using zr70::kErrVelocityMode;

// MatrixMoveKind -> code of class 6.
struct MatrixMove {
    int32_t kind;
    int32_t code;
};
// A kind that has no row here is refused by zr_mov_mat before anything is posted, so a new kind
// needs a row to be accepted.
constexpr MatrixMove kMatrixMoves[] = {
    {ZR_MAT_BASE, zr70::kCmdMatrixBase},
    {ZR_MAT_TIP, zr70::kCmdMatrixTip},
    {ZR_MAT_ABSOLUTE, zr70::kCmdMatrixAbsolute},
};

// VelocityModeCode -> code of class 1.
struct VelocityMode {
    int32_t mode;
    int32_t code;
};
constexpr VelocityMode kVelocityModes[] = {
    {ZR_VEL_BASE_POSITION, zr70::kCmdVelBasePosition},
    {ZR_VEL_BASE_ORIENTATION, zr70::kCmdVelBaseOrientation},
    {ZR_VEL_TIP_POSITION, zr70::kCmdVelTipPosition},
    {ZR_VEL_TIP_ORIENTATION, zr70::kCmdVelTipOrientation},
    {ZR_VEL_EACH_AXIS, zr70::kCmdEachAxisVelocity},
    {ZR_VEL_BASE_POSE, zr70::kCmdVelBasePose},
    {ZR_VEL_TIP_POSE, zr70::kCmdVelTipPose},
};

// JointModeCode -> code of class 1 and the words it writes besides cmd_arg0 (kUnset: not written).
constexpr int32_t kUnset = -1;
// A word marked kUnset is skipped, so the block keeps whatever it held there. The marker is -1
// because 0 is a real value for cmd_value.
struct JointMode {
    int32_t mode;
    int32_t code;
    int32_t arg2;
    int32_t mask;
    int32_t value;
};
// Five of the modes share kCmdRedundancyMode and are told apart only by cmd_value: 1, 0, 2, 4 or
// 8. ZR_JOU_RESET needs nothing beyond its code and cmd_arg0.
constexpr JointMode kJointModes[] = {
    {ZR_JOU_PARAMETER, zr70::kCmdRedundancyParameterMode, 15, kAllAxes, kUnset},
    {ZR_JOU_RESET, zr70::kCmdRedundancyReset, kUnset, kUnset, kUnset},
    {ZR_JOU_S3_ROTATION, zr70::kCmdS3RotationMode, 15, kAllAxes, kUnset},
    {ZR_JOU_ALL_AXIS, zr70::kCmdRedundancyMode, kUnset, kUnset, 1},
    {ZR_JOU_TIP_RESTRICT, zr70::kCmdRedundancyMode, kUnset, kUnset, 0},
    {ZR_JOU_S3_RESTRICT, zr70::kCmdRedundancyMode, kUnset, kUnset, 2},
    {ZR_JOU_S3_INTERPOLATE, zr70::kCmdRedundancyMode, kUnset, kUnset, 4},
    {ZR_JOU_S3_FIXED, zr70::kCmdRedundancyMode, kUnset, kUnset, 8},
};

// Direction of zr_odr_jou -> the first velocity value.
struct JointDirection {
    int32_t direction;
    float velocity;
};
// Only these three directions are accepted: 2 is refused, not scaled or reduced to its sign.
constexpr JointDirection kJointDirections[] = {{0, 0.0f}, {1, 1.0f}, {-1, -1.0f}};

// Returns the first matching row, or nullptr when none matches. The pointer leads into the table
// itself, so it stays valid as long as the table does, which for the constant tables here is the
// whole run.
template <class Entry, size_t N, class Pred>
const Entry* find_if(const Entry (&table)[N], Pred pred) {
    for (const Entry& entry : table)
        if (pred(entry)) return &entry;
    return nullptr;
}

// With any nonzero nowait the routine returns once the core has acknowledged, so the result word
// it hands back may be read before the motion has ended.
WaitKind wait_flag(int32_t nowait) {
    return nowait == 0 ? WaitKind::kCompletion : WaitKind::kAcknowledge;
}

// The axis count comes from the arm's block, so this can be asked only inside a fill, once the
// skeleton has found the arm opened.
bool six_axes(const RequestFrame& frame) {
    return load_acquire(frame.reply.axis_count) == kSixAxes;
}

// A posture move: the code with all axes.
int32_t posture_move(int32_t arm, int32_t code, int32_t nowait) {
    // No arm check is needed here, since run_command refuses a bad arm before it calls the fill.
    return run_command(arm, zr70::kClassMotion, code, wait_flag(nowait), [](RequestFrame& frame) {
        store_release(frame.request.cmd_axis_mask, kAllAxes);
        return kOk;
    });
}

// A tip move: the code with all axes and a triple into cmd_xyz or cmd_ypr.
int32_t tip_move(int32_t arm, int32_t code, bool orientation, float a, float b, float c, int32_t nowait) {
    // The arm is checked ahead of the values, so a bad arm number is reported as such even when a
    // value is not finite too.
    if (!valid_arm(arm)) return kErrNoArm;
    if (!all_finite({a, b, c})) return kErrNotFinite;
    // Capturing by reference is sound because the fill runs before run_command returns, while the
    // arguments still exist.
    return run_command(arm, zr70::kClassMotion, code, wait_flag(nowait), [&](RequestFrame& frame) {
        store_release(frame.request.cmd_axis_mask, kAllAxes);
        // Only the chosen triple is written. For zr_mov_YPR, orientation is true, so yaw, pitch
        // and roll land in cmd_ypr[0], [1] and [2], and cmd_xyz keeps its old content.
        float* triple = orientation ? frame.request.cmd_ypr : frame.request.cmd_xyz;
        store_release(triple[0], a);
        store_release(triple[1], b);
        store_release(triple[2], c);
        return kOk;
    });
}

// Writes a zero position and a unit rotation stored row by row: the ones fall at indexes 0, 4 and
// 8 (for r = c = 1, 3 * 1 + 1 = 4). The record's joints are not touched.
void write_identity_frame(zr70::ArmPose& record) {
    for (int r = 0; r < 3; ++r) {
        store_release(record.position[r], 0.0f);
        for (int c = 0; c < 3; ++c) store_release(record.rotation[3 * r + c], r == c ? 1.0f : 0.0f);
    }
}

}  // namespace
}  // namespace zrlib

using namespace zrlib;
using zr70::load_acquire;
using zr70::store_release;

extern "C" {

// Moves the axes to given angles, each clamped to the limits found in the arm's block. The array
// is not const because on a six-axis arm the caller's S3 entry is set to 0.
int32_t zr_exe_axs(int32_t arm, int32_t mask, float angles[7], int32_t nowait) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (angles == nullptr) return kErrNoArm;
    // An angle beyond a limit is sent as that limit; one that is no number has no place to go.
    if (!all_finite(angles, zr70::kAxisCount)) return kErrNotFinite;
    // The limits and the axis count are read inside the fill, so they are those of the opened arm
    // at the time the request is made. run_request does not write the class and code, so the fill
    // does.
    return run_request(arm, wait_flag(nowait), [&](RequestFrame& frame) -> int32_t {
        const zr70::Prm& prm = frame.reply.rep_prm;
        float upper[zr70::kAxisCount];
        float lower[zr70::kAxisCount];
        // Local copies make each comparison and the clamp that follows it use the same limit, even
        // though the reply area belongs to the core.
        copy_words(upper, &prm.f[zr70::kPrmUpperLimit], zr70::kAxisCount);
        copy_words(lower, &prm.f[zr70::kPrmLowerLimit], zr70::kAxisCount);
        const bool six = six_axes(frame);
        store_release(frame.request.cmd_class, zr70::kClassMotion);
        store_release(frame.request.cmd_code, zr70::kCmdEachAxis);
        // The mask goes out as the caller gave it. All seven values are written below, including
        // those of axes outside the mask.
        store_release(frame.request.cmd_axis_mask, mask);
        for (int i = 0; i < zr70::kAxisCount; ++i) {
            // The zero is put in before v is read, so it passes through the S3 limits like any
            // other angle.
            if (six && i == kS3) angles[kS3] = 0.0f;
            float v = angles[i];
            // With limits of -90 and 90, an angle of 120 is sent as 90 while the caller's array
            // still holds 120. A NaN would fail both comparisons and go out unclamped, which is
            // why the finite check comes first.
            if (v > upper[i])
                v = upper[i];
            else if (v < lower[i])
                v = lower[i];
            store_release(frame.request.cmd_axis_values[i], v);
        }
        return kOk;
    });
}

int32_t zr_exe_hom(int32_t arm, int32_t nowait) {
    return posture_move(arm, zr70::kCmdHome, nowait);
}

int32_t zr_exe_esc(int32_t arm, int32_t nowait) {
    return posture_move(arm, zr70::kCmdEscape, nowait);
}

int32_t zr_exe_saf(int32_t arm, int32_t nowait) {
    return posture_move(arm, zr70::kCmdSafety, nowait);
}

int32_t zr_mov_XYZ(int32_t arm, float x, float y, float z, int32_t nowait) {
    return tip_move(arm, zr70::kCmdBasePosition, false, x, y, z, nowait);
}

int32_t zr_mov_YPR(int32_t arm, float yaw, float pitch, float roll, int32_t nowait) {
    return tip_move(arm, zr70::kCmdBaseOrientation, true, yaw, pitch, roll, nowait);
}

int32_t zr_mov_xyz(int32_t arm, float dx, float dy, float dz, int32_t nowait) {
    return tip_move(arm, zr70::kCmdToolPosition, false, dx, dy, dz, nowait);
}

int32_t zr_mov_ypr(int32_t arm, float yaw, float pitch, float roll, int32_t nowait) {
    return tip_move(arm, zr70::kCmdToolOrientation, true, yaw, pitch, roll, nowait);
}

// Despite the capitals, this sends the tool command of zr_mov_xyz, not the base command of
// zr_mov_XYZ, so a change to one tool entry usually belongs in both.
int32_t zr_mov_XYZ0(int32_t arm, float dx, float dy, float dz, int32_t nowait) {
    return tip_move(arm, zr70::kCmdToolPosition, false, dx, dy, dz, nowait);
}

// The same request as zr_mov_ypr, with the same code and the same words.
int32_t zr_mov_YPR0(int32_t arm, float yaw, float pitch, float roll, int32_t nowait) {
    return tip_move(arm, zr70::kCmdToolOrientation, true, yaw, pitch, roll, nowait);
}

// Sends a target pose together with seven joint values in the first matrix record. The code, and
// so the frame the pose is meant in, comes from kind.
int32_t zr_mov_mat(int32_t arm, int32_t kind, const PoseMatrix* pose, float axes[7], int32_t nowait) {
    if (!valid_arm(arm)) return kErrNoArm;
    // The kind is looked up before the pointers are checked, so an unknown kind with a null pose
    // returns kErrMatrixKind.
    const MatrixMove* move = find_if(kMatrixMoves, [&](const MatrixMove& m) { return m.kind == kind; });
    if (move == nullptr) return kErrMatrixKind;
    if (pose == nullptr || axes == nullptr) return kErrNoArm;
    if (!all_finite(pose->m, std::size(pose->m)) || !all_finite(axes, zr70::kAxisCount)) return kErrNotFinite;
    return run_command(arm, zr70::kClassFrame, move->code, wait_flag(nowait), [&](RequestFrame& frame) {
        // This changes the caller's array, and only once the fill runs: a call refused earlier
        // leaves axes as it was.
        if (six_axes(frame)) axes[kS3] = 0.0f;
        zr70::ArmPose& record = frame.request.cmd_matrix[0];
        // The joint values are stored as given, without the limit clamp that zr_exe_axs applies.
        for (int i = 0; i < zr70::kAxisCount; ++i) store_release(record.joints[i], axes[i]);
        pose_to_block(record.position, record.rotation, *pose);
        return kOk;
    });
}

// Moves the S3 axis alone. On a six-axis arm it returns 0 without posting, so a result of 0 does
// not prove that a motion ran.
int32_t zr_mov_jou(int32_t arm, float angle, int32_t nowait) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (!all_finite({angle})) return kErrNotFinite;
    // run_request is used so that the axis count is looked at first. run_command would already
    // have written the class and code by the time the fill chose to send nothing.
    return run_request(arm, wait_flag(nowait), [&](RequestFrame& frame) -> int32_t {
        if (six_axes(frame)) return kSendNothing;
        store_release(frame.request.cmd_class, zr70::kClassMotion);
        store_release(frame.request.cmd_code, zr70::kCmdRedundancyMove);
        // Only the S3 value is written below; the other entries of cmd_axis_values stay from
        // earlier requests, and this one-bit mask leaves them out of the move.
        store_release(frame.request.cmd_axis_mask, kS3Bit);
        store_release(frame.request.cmd_axis_values[kS3], angle);
        return kOk;
    });
}

int32_t zr_mod_axs(int32_t arm) {
    return run_command(arm, zr70::kClassMotion, zr70::kCmdEachAxisMode, WaitKind::kCompletion,
                       [](RequestFrame& frame) {
                           store_release(frame.request.cmd_axis_mask, kAllAxes);
                           return kOk;
                       });
}

int32_t zr_mod_vel(int32_t arm, int32_t mode, int32_t mask) {
    if (!valid_arm(arm)) return kErrNoArm;
    const VelocityMode* entry =
        find_if(kVelocityModes, [&](const VelocityMode& m) { return m.mode == mode; });
    // An unknown mode is refused here, before the link is used, so the caller gets this code even
    // for an arm that has not been opened.
    if (entry == nullptr) return kErrVelocityMode;
    return run_command(arm, zr70::kClassMotion, entry->code, WaitKind::kCompletion, [&](RequestFrame& frame) {
        // Works on a copy of the mask. In each-axis mode a six-axis arm has its S3 bit cleared, so
        // 127 goes out with the six other bits set; in the remaining modes the mask is sent
        // unchanged.
        int32_t sent = mask;
        if (mode == ZR_VEL_EACH_AXIS && six_axes(frame)) sent &= ~kS3Bit;
        store_release(frame.request.cmd_arg0, kFirstArgument);
        store_release(frame.request.cmd_axis_mask, sent);
        return kOk;
    });
}

// One order of a velocity stream: it returns on acknowledgement and does not wait for completion,
// so orders can follow one another closely. The seven values are sent without a range check.
int32_t zr_odr_vel(int32_t arm, const float v[7]) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (v == nullptr) return kErrNoArm;
    if (!all_finite(v, zr70::kAxisCount)) return kErrNotFinite;
    return run_command(arm, zr70::kClassOrder, zr70::kCmdVelocityOrder, WaitKind::kAcknowledge,
                       [&](RequestFrame& frame) {
                           for (int i = 0; i < zr70::kAxisCount; ++i)
                               store_release(frame.request.cmd_velocity[i], v[i]);
                           return kOk;
                       });
}

// Uses the same cmd_velocity words as zr_odr_vel, and only the command code tells the core which
// kind of order it is.
int32_t zr_odr_axs(int32_t arm, float v[7]) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (v == nullptr) return kErrNoArm;
    if (!all_finite(v, zr70::kAxisCount)) return kErrNotFinite;
    return run_command(arm, zr70::kClassOrder, zr70::kCmdAxisOrder, WaitKind::kAcknowledge,
                       [&](RequestFrame& frame) {
                           // The zero is written into the caller's own array, so a buffer reused
                           // for the next order keeps it.
                           if (six_axes(frame)) v[kS3] = 0.0f;
                           for (int i = 0; i < zr70::kAxisCount; ++i)
                               store_release(frame.request.cmd_velocity[i], v[i]);
                           return kOk;
                       });
}

int32_t zr_mod_jou(int32_t arm, int32_t mode) {
    return run_request(arm, WaitKind::kCompletion, [&](RequestFrame& frame) -> int32_t {
        // A six-axis arm has no redundancy: 0 before the mode is looked at.
        if (six_axes(frame)) return kSendNothing;
        // The lookup sits inside the fill, so an arm that is not opened is reported before an
        // unknown mode, the reverse of zr_mod_vel. A refused mode has written no request word yet.
        const JointMode* entry = find_if(kJointModes, [&](const JointMode& m) { return m.mode == mode; });
        if (entry == nullptr) return kErrJointMode;
        store_release(frame.request.cmd_class, zr70::kClassMotion);
        store_release(frame.request.cmd_code, entry->code);
        store_release(frame.request.cmd_arg0, kFirstArgument);
        // The tests compare with kUnset instead of with 0 because ZR_JOU_TIP_RESTRICT has to write
        // a real 0. ZR_JOU_S3_FIXED, for example, skips cmd_arg2 and the mask and writes only 8
        // into cmd_value.
        if (entry->arg2 != kUnset) store_release(frame.request.cmd_arg2, entry->arg2);
        if (entry->mask != kUnset) store_release(frame.request.cmd_axis_mask, entry->mask);
        if (entry->value != kUnset) store_release(frame.request.cmd_value, entry->value);
        return kOk;
    });
}

// Orders a unit velocity in one of two directions, or a stop with 0. Unlike zr_odr_vel, which
// sends the same class and code, it waits for completion.
int32_t zr_odr_jou(int32_t arm, int32_t direction) {
    return run_request(arm, WaitKind::kCompletion, [&](RequestFrame& frame) -> int32_t {
        if (six_axes(frame)) return kSendNothing;
        // The class and code go in before the direction is checked; a refused direction leaves
        // them in the block unsent.
        store_release(frame.request.cmd_code, zr70::kCmdVelocityOrder);
        store_release(frame.request.cmd_class, zr70::kClassOrder);
        const JointDirection* entry =
            find_if(kJointDirections, [&](const JointDirection& d) { return d.direction == direction; });
        if (entry == nullptr) return kErrJointDirection;
        // Only the first velocity word is set, so -1 sends -1.0 there and the other six keep what
        // an earlier order left.
        store_release(frame.request.cmd_velocity[0], entry->velocity);
        return kOk;
    });
}

// Sends a set of offset vectors on the sub channel. The wait is for sub_done_count, so it does not
// depend on the completion count of the main channel.
int32_t zr_odr_xyz(int32_t arm, const OffsetSet* offsets) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (offsets == nullptr) return kErrNoArm;
    // The vectors are checked as one run of kOffsetVectors * 3 floats, which relies on the
    // two-dimensional array having no gaps. The kind is not checked and is passed on as given.
    if (!all_finite(&offsets->vectors[0][0], zr70::kOffsetVectors * 3)) return kErrNotFinite;
    return run_command(arm, zr70::kClassSub, zr70::kCmdOffsetOrder, WaitKind::kSubChannel,
                       [&](RequestFrame& frame) {
                           zr70::OffsetSet& sent = frame.request.cmd_offset_set;
                           store_release(sent.kind, offsets->kind);
                           for (int k = 0; k < zr70::kOffsetVectors; ++k)
                               for (int j = 0; j < 3; ++j)
                                   store_release(sent.vectors[k][j], offsets->vectors[k][j]);
                           return kOk;
                       });
}

// Sets the first frame and makes the second one the identity. The effect is that of zr_set_mat
// with an identity pose as frame2.
int32_t zr_set_mtx(int32_t arm, const PoseMatrix* frame1) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (frame1 == nullptr) return kErrNoArm;
    if (!all_finite(frame1->m, std::size(frame1->m))) return kErrNotFinite;
    return run_command(arm, zr70::kClassFrame, zr70::kCmdFrames, WaitKind::kCompletion,
                       [&](RequestFrame& frame) {
                           store_release(frame.request.cmd_arg0, kFirstArgument);
                           zr70::ArmPose* records = frame.request.cmd_matrix;
                           pose_to_block(records[0].position, records[0].rotation, *frame1);
                           // The command carries both records, so without this the second would
                           // still hold the frame written by an earlier zr_set_mat.
                           write_identity_frame(records[1]);
                           return kOk;
                       });
}

// Both frames go out in a single request, so the core is never asked to take one without the
// other. A null or non-finite frame refuses the whole call with neither record written.
int32_t zr_set_mat(int32_t arm, const PoseMatrix* frame1, const PoseMatrix* frame2) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (frame1 == nullptr || frame2 == nullptr) return kErrNoArm;
    if (!all_finite(frame1->m, std::size(frame1->m)) || !all_finite(frame2->m, std::size(frame2->m)))
        return kErrNotFinite;
    return run_command(arm, zr70::kClassFrame, zr70::kCmdFrames, WaitKind::kCompletion,
                       [&](RequestFrame& frame) {
                           store_release(frame.request.cmd_arg0, kFirstArgument);
                           // Only the position and rotation of each record are handed over. Their
                           // joints keep what they held, such as values left in the first record
                           // by zr_mov_mat.
                           zr70::ArmPose* records = frame.request.cmd_matrix;
                           pose_to_block(records[0].position, records[0].rotation, *frame1);
                           pose_to_block(records[1].position, records[1].rotation, *frame2);
                           return kOk;
                       });
}

}  // extern "C"
