// Status routines: the arm's published state copied out of the reply area (mode and error,
// angles, tip pose, targets, counters, parameters, offsets, status words), and the two
// teaching-point queries that ask the core for a point first.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zrlib/client_records.hpp"
#include "zrlib/link.hpp"
#include "zrlib/link_state.hpp"
#include "zrlib/status_records.hpp"
#include "zrlib/zrlib.h"

namespace zrlib {
namespace {

using zr70::load_acquire;
using zr70::ReplyArea;

// Words of the status group a level or float index may address (the group's 32 words); the
// float words start at word 16.
constexpr int32_t kLevelIndexCount = zr70::kStatusGroupWords;
// 32 words less the 16 in front of the floats leave 16, so a float index runs from 0 to 15 and
// lands on words 16 to 31.
constexpr int32_t kFloatIndexCount = zr70::kStatusGroupWords - zr70::kLevelFloatFirst;

// zr_mon_pnt copies point image, pose and JUMP record in one run, so the three must follow each
// other in the block without a gap. A member put between them has to stop the build here.
static_assert(offsetof(zr70::TeachingGroup, rep_monitor_pose) ==
              offsetof(zr70::TeachingGroup, rep_monitor_point) + sizeof(zr70::PointImage));
static_assert(offsetof(zr70::TeachingGroup, rep_monitor_jump) ==
              offsetof(zr70::TeachingGroup, rep_monitor_pose) + sizeof(zr70::PointPose));
// The client record must hold the same three parts back to back ahead of reserved, because
// offsetof(reserved) is the byte count of that single copy.
static_assert(offsetof(::TeachingPoint, reserved) ==
              sizeof(zr70::PointImage) + sizeof(zr70::PointPose) + sizeof(zr70::JumpRecord));
// copy_angles reads the joints of a target pose as seven consecutive floats, and zr_get_tar places
// the matrix right behind them at index 7.
static_assert(sizeof(zr70::ArmPose::joints) == 7 * sizeof(float));

// Reader of one value: out is checked, then filled from the reply area.
template <class T, class Get>
int32_t read_value(int32_t arm, T* out, Get get) {
    // The pointer is tested inside the callback, so it is looked at once run_reader hands over a
    // reply area. A result that run_reader gives without calling back leaves *out as it was.
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        // A null output gives the same code as a refused arm number; a caller can't tell the two
        // apart by the result.
        if (out == nullptr) return kErrNoArm;
        *out = get(reply);
        return kOk;
    });
}

// Joint angles with the S3 rule: 0 on a six-axis arm, copied on a seven-axis arm, left as it
// was for any other axis count.
void copy_angles(float* out, const float* in, const ReplyArea& reply) {
    // Read once into a local, so both tests below judge the same axis count even if the core
    // publishes in between.
    const int32_t axes = load_acquire(reply.axis_count);
    // The other axes are copied whatever the axis count is; index 2 is skipped here and settled by
    // the tests below.
    for (int k = 0; k < zr70::kAxisCount; ++k)
        if (k != kS3) out[k] = load_acquire(in[k]);
    if (axes == kSixAxes)
        out[kS3] = 0.0f;
    else if (axes == kSevenAxes)
        out[kS3] = load_acquire(in[kS3]);
}

void pose_of(::PoseMatrix& out, const zr70::ArmPose& pose) {
    // For example rotation[4] goes to m[5] and position[1] to m[7], since each matrix row is three
    // rotation words followed by one position word.
    pose_from_block(out, pose.position, pose.rotation);
}

// The teaching-point queries: the request under the arm mutex, the copy after it.
int32_t query_point(int32_t arm, int32_t code, const int32_t* selector, ::TeachingPoint* point) {
    if (!valid_arm(arm)) return kErrNoArm;
    // Refused before run_command, so a call with nowhere to put the answer never sends a request
    // to the core.
    if (point == nullptr) return kErrNoArm;
    int32_t axes = 0;
    // kCompletion makes the call wait for the core to finish the command, because the reply words
    // copied below are its answer. The callback fills in the request first.
    const int32_t rc =
        run_command(arm, zr70::kClassMotion, code, WaitKind::kCompletion, [&](RequestFrame& frame) {
            // Kept from the frame the request is made in, for the S3 rule at the end; the reply
            // area is not asked for it again.
            axes = load_acquire(frame.reply.axis_count);
            // Without a selector cmd_value is not written. zr_get_cpt passes one, zr_get_pnt does
            // not.
            if (selector != nullptr) zr70::store_release(frame.request.cmd_value, *selector);
            return kOk;
        });
    // A failed command leaves *point untouched, as nothing has been copied yet.
    if (rc != kOk) return rc;
    // The view is looked up anew, since the command's frame ends with run_command. Holding the
    // shared_ptr keeps the view object alive through the copies, even if another thread closes the
    // arm during them.
    const std::shared_ptr<ArmView> view = view_of(arm);
    if (!view) return kErrNotOpened;  // closed by another thread meanwhile
    const ReplyArea& reply = view->reply();
    // The three records are gathered in locals first, and fill_teaching_point then builds the
    // client's record from them in one go.
    zr70::PointImage image;
    zr70::PointPose pose;
    zr70::JumpRecord jump;
    copy_image(&image, &reply.rep_point, sizeof image);
    // The comment comes from the current point image, which every publication carries.
    copy_image(image.comment, reply.rep_teach.rep_monitor_point.comment, sizeof image.comment);
    copy_image(&pose, &reply.rep_point_pose, sizeof pose);
    copy_image(&jump, &reply.rep_jump, sizeof jump);
    fill_teaching_point(*point, image, pose, jump);
    // This has to follow fill_teaching_point, which is handed the same record. Any axis count
    // other than six keeps the S3 value found there.
    if (axes == kSixAxes) point->angles[kS3] = 0.0f;
    return rc;
}

}  // namespace
}  // namespace zrlib

using namespace zrlib;
using zr70::load_acquire;
using zr70::ReplyArea;

extern "C" {

int32_t zr_get_cnt(int32_t arm, int32_t* count) {
    return read_value(arm, count, [](const ReplyArea& r) { return load_acquire(r.done_count); });
}

int32_t zr_get_err(int32_t arm, int32_t* error) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (error == nullptr) return kErrNoArm;
    // Not built on read_value, because the word read here can be either the arm's error or a code
    // of the link, and the two must be told apart before *error is written.
    const int32_t word = read_command_result(arm);
    // The error word never holds the link's own codes: -5 means the arm is not open, -4 that
    // its host has gone, and the output stays as it was.
    if (word == kErrNotOpened || word == kErrNoAcknowledge) return word;
    *error = word;
    // The arm's error is also the return value, so a result other than kOk need not mean that the
    // call failed: a word of 7 is stored in *error and returned as 7.
    return word;
}

int32_t zr_get_agl(int32_t arm, float angles[7]) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (angles == nullptr) return kErrNoArm;
        copy_angles(angles, reply.rep_angles, reply);
        return kOk;
    });
}

int32_t zr_get_xyz(int32_t arm, float xyz[3]) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (xyz == nullptr) return kErrNoArm;
        copy_words(xyz, reply.rep_xyz, 3);
        return kOk;
    });
}

int32_t zr_get_ypr(int32_t arm, float ypr[3]) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (ypr == nullptr) return kErrNoArm;
        copy_words(ypr, reply.rep_ypr, 3);
        return kOk;
    });
}

int32_t zr_get_noa(int32_t arm, PoseMatrix* pose) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (pose == nullptr) return kErrNoArm;
        pose_of(*pose, reply.rep_current_pose);
        return kOk;
    });
}

// Layout of the 22 floats: joint angles in 0 to 6, the pose matrix row by row in 7 to 18, the
// three ypr values in 19 to 21.
int32_t zr_get_tar(int32_t arm, float target[22]) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (target == nullptr) return kErrNoArm;
        copy_angles(target, reply.rep_target.joints, reply);
        // The detour through a PoseMatrix turns the block's position-first order into rows. The
        // position therefore ends up at target[10], target[14] and target[18], not in three
        // neighbouring elements.
        PoseMatrix pose;
        pose_of(pose, reply.rep_target);
        for (int k = 0; k < 12; ++k) target[7 + k] = pose.m[k];
        copy_words(target + 19, reply.rep_target_ypr, 3);
        return kOk;
    });
}

int32_t zr_get_mat(int32_t arm, PoseMatrix* frame1, PoseMatrix* frame2) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        // Both outputs are required; if either is null, neither is written.
        if (frame1 == nullptr || frame2 == nullptr) return kErrNoArm;
        pose_of(*frame1, reply.rep_frames[0]);
        pose_of(*frame2, reply.rep_frames[1]);
        return kOk;
    });
}

int32_t zr_get_sns(int32_t arm, OffsetSet* offsets) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (offsets == nullptr) return kErrNoArm;
        // The header pins this record to the block's at 76 bytes, so the copy moves 19 words,
        // mixed integers and floats alike, without converting them.
        copy_image(offsets, &reply.rep_offset_set, sizeof *offsets);
        return kOk;
    });
}

int32_t zr_get_prm(int32_t arm, ArmParameters* parameters) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (parameters == nullptr) return kErrNoArm;
        parameters->rad_per_count = load_acquire(reply.rep_rad_per_count[0]);
        // The table goes across through its integer side, so entries that are used as floats keep
        // their exact bits.
        copy_words(parameters->prm.i, reply.rep_prm.i, zr70::kPrmEntries);
        return kOk;
    });
}

int32_t zr_get_lgh(int32_t arm, float* length) {
    return read_value(arm, length, [](const ReplyArea& r) { return load_acquire(r.rep_length); });
}

int32_t zr_get_ver(int32_t arm, float* version) {
    return read_value(arm, version, [](const ReplyArea& r) { return load_acquire(r.core_version); });
}

int32_t zr_get_mod(int32_t arm, int32_t* state) {
    return read_value(arm, state, [](const ReplyArea& r) { return load_acquire(r.rep_mode); });
}

int32_t zr_get_com(int32_t arm, int32_t* running) {
    return read_value(arm, running,
                      [](const ReplyArea& r) { return load_acquire(r.rep_status.ctl_running); });
}

int32_t zr_get_sav(int32_t arm, int32_t* servo_on) {
    return read_value(arm, servo_on, [](const ReplyArea& r) {
        return load_acquire(r.rep_servo_command[zr70::kServoCmdServoOn]);
    });
}

int32_t zr_get_jou(int32_t arm, int32_t* mode) {
    if (!valid_arm(arm)) return kErrNoArm;
    const std::shared_ptr<ArmView> view = view_of(arm);
    if (!view) return kErrNotOpened;
    // A six-axis arm has no redundant axis to report on: the call succeeds, leaves *mode as it was
    // and does not test the pointer. A caller that uses the value should set it beforehand. The
    // test stands outside read_value because a getter there must always yield a value to store.
    if (load_acquire(view->reply().axis_count) == kSixAxes) return kOk;
    return read_value(arm, mode, [](const ReplyArea& r) {
        // Four single-bit values have a mode of their own. Everything else, such as 0 or the
        // combination 3, reads as ZR_JOU_TIP_RESTRICT. The int32_t braces give all returns one
        // type, which the lambda's deduced return type needs.
        switch (load_acquire(r.rep_status.rep_redundancy)) {
            case 1:
                return int32_t{ZR_JOU_ALL_AXIS};
            case 2:
                return int32_t{ZR_JOU_S3_RESTRICT};
            case 4:
                return int32_t{ZR_JOU_S3_INTERPOLATE};
            case 8:
                return int32_t{ZR_JOU_S3_FIXED};
            default:
                return int32_t{ZR_JOU_TIP_RESTRICT};
        }
    });
}

int32_t zr_get_pdo(int32_t arm, int32_t* on) {
    // Reduced to 0 or 1: a published 1 gives 1, and any other value, 2 for instance, gives 0.
    return read_value(arm, on,
                      [](const ReplyArea& r) { return load_acquire(r.rep_status.rep_pdo) == 1 ? 1 : 0; });
}

int32_t zr_get_drt(int32_t arm, int32_t* direction) {
    return read_value(arm, direction, [](const ReplyArea& r) { return load_acquire(r.rep_status.rep_drt); });
}

int32_t zr_get_tim(int32_t arm, int32_t* limit_10ms) {
    return read_value(arm, limit_10ms, [](const ReplyArea& r) { return load_acquire(r.rep_status.rep_tim); });
}

int32_t zr_get_dlc(int32_t arm, int32_t* value) {
    return read_value(arm, value, [](const ReplyArea& r) { return load_acquire(r.rep_status.rep_dlc); });
}

int32_t zr_get_nom(int32_t arm, int32_t* option) {
    return read_value(arm, option, [](const ReplyArea& r) { return load_acquire(r.rep_status.rep_nom); });
}

int32_t zr_get_rmd(int32_t arm, int32_t* normal) {
    return read_value(arm, normal, [](const ReplyArea& r) { return load_acquire(r.rep_status.rep_rmd); });
}

// The index is the caller's: it selects a word of the status group and nothing beyond it.
int32_t zr_get_lvl(int32_t arm, int32_t index, int32_t* value) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        // The index is checked before the group is touched: 31 is the last one accepted, while -1
        // and 32 return kErrNoArm and leave *value alone.
        if (value == nullptr || index < 0 || index >= kLevelIndexCount) return kErrNoArm;
        *value = load_acquire(reply.rep_status.word[index]);
        return kOk;
    });
}

int32_t zr_get_fvl(int32_t arm, int32_t index, float* value) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (value == nullptr || index < 0 || index >= kFloatIndexCount) return kErrNoArm;
        // The float index counts from the first float word, so index 3 reads word 19. The word is
        // loaded as an integer because the group is addressed as int32 words.
        const int32_t bits = load_acquire(reply.rep_status.word[zr70::kLevelFloatFirst + index]);
        static_assert(sizeof bits == sizeof *value);
        // Moves the bits without converting the number: 0x3F800000 becomes 1.0f, where a cast
        // would give 1065353216.0f.
        std::memcpy(value, &bits, sizeof bits);
        return kOk;
    });
}

int32_t zr_get_lmt(int32_t arm, int32_t* bits) {
    return read_value(arm, bits, [](const ReplyArea& r) {
        // Word 16 as plain bits, the same word that zr_get_lvl reads at index 16 and zr_get_fvl
        // reads as a float at index 0.
        return load_acquire(r.rep_status.word[zr70::kLevelFloatFirst]);
    });
}

int32_t zr_get_pvl(int32_t arm, float* speed) {
    return read_value(arm, speed, [](const ReplyArea& r) { return load_acquire(r.rep_status.rep_pvl); });
}

int32_t zr_get_sim(int32_t arm, int32_t* speed) {
    return read_value(arm, speed, [](const ReplyArea& r) {
        // Truncated toward zero; a value no int32 holds (or NaN) reads as 0 rather than
        // converting out of range.
        const float scale = load_acquire(r.rep_status.rep_time_scale);
        // Written as a negated range test because every comparison with NaN is false, so NaN takes
        // this branch too. Both bounds are powers of two and exact in a float.
        if (!(scale > -2147483648.0f && scale < 2147483648.0f)) return int32_t{0};
        // The range test above has to come first, since converting a float outside int32 is
        // undefined. 1.9 gives 1 and -1.9 gives -1.
        return static_cast<int32_t>(scale);
    });
}

int32_t zr_get_inc(int32_t arm, float* ratio) {
    return read_value(arm, ratio,
                      [](const ReplyArea& r) { return load_acquire(r.rep_status.rep_user_override); });
}

int32_t zr_get_idn(int32_t arm, int32_t* id) {
    // Taken from the same published point image that zr_mon_pnt copies whole.
    return read_value(arm, id,
                      [](const ReplyArea& r) { return load_acquire(r.rep_teach.rep_monitor_point.data.id); });
}

int32_t zr_get_cur(int32_t arm, int32_t* position) {
    return read_value(arm, position, [](const ReplyArea& r) { return load_acquire(r.rep_teach.rep_cur); });
}

int32_t zr_get_num(int32_t arm, int32_t* count) {
    return read_value(arm, count, [](const ReplyArea& r) { return load_acquire(r.rep_teach.rep_num); });
}

int32_t zr_get_pmd(int32_t arm, int32_t* mode) {
    return read_value(arm, mode, [](const ReplyArea& r) { return load_acquire(r.rep_teach.rep_play_mode); });
}

int32_t zr_get_lok(int32_t arm, int32_t* lock) {
    return read_value(arm, lock, [](const ReplyArea& r) { return load_acquire(r.rep_teach.rep_lock); });
}

int32_t zr_get_smd(int32_t arm, int32_t* on) {
    return read_value(arm, on, [](const ReplyArea& r) { return load_acquire(r.rep_teach.rep_smd); });
}

int32_t zr_get_max(int32_t arm, int32_t* slots) {
    return read_value(arm, slots, [](const ReplyArea& r) { return load_acquire(r.rep_max); });
}

int32_t zr_get_spt(int32_t arm, int32_t* slot) {
    return read_value(arm, slot, [](const ReplyArea& r) { return load_acquire(r.rep_spt); });
}

int32_t zr_sav_sts(int32_t arm, int32_t words[8]) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (words == nullptr) return kErrNoArm;
        copy_words(words, reply.amp_status, zr70::kAxisCount);
        // The master word goes behind the per-axis words, at index kAxisCount.
        words[zr70::kAxisCount] = load_acquire(reply.master_status);
        return kOk;
    });
}

int32_t zr_get_dbg(int32_t arm, int32_t words[48]) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (words == nullptr) return kErrNoArm;
        // The 48 in the parameter is no check, as C++ passes the array as a bare pointer: the
        // caller must provide room for kDebugWords words.
        copy_words(words, reply.rep_debug, zr70::kDebugWords);
        return kOk;
    });
}

int32_t zr_get_cnp(int32_t arm, int32_t* elapsed_ms, PoseMatrix* pose) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (elapsed_ms == nullptr || pose == nullptr) return kErrNoArm;
        *elapsed_ms = load_acquire(reply.rep_debug_elapsed_ms);
        // This pose lies in the block as two separate arrays and not as an ArmPose, so
        // pose_from_block is called directly instead of pose_of.
        pose_from_block(*pose, reply.rep_debug_xyz, reply.rep_debug_rotation);
        return kOk;
    });
}

// Reads the point already published and sends no command, unlike zr_get_pnt and zr_get_cpt. The
// copy stops at reserved, which keeps the caller's contents, and the S3 angle is passed on as
// published.
int32_t zr_mon_pnt(int32_t arm, TeachingPoint* point) {
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        if (point == nullptr) return kErrNoArm;
        // Point image, pose and JUMP record lie in the block as in the record.
        copy_image(point, &reply.rep_teach.rep_monitor_point, offsetof(TeachingPoint, reserved));
        return kOk;
    });
}

int32_t zr_get_sts(int32_t arm, ArmStatus* status) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (status == nullptr) return kErrNoArm;
    // The field readers' own results do not count; the record's result is the final one.
    zr_get_cnt(arm, &status->done_count);
    // If the link reports a code of its own, result keeps what the caller had in it, so clear the
    // record first if that matters.
    zr_get_err(arm, &status->result);
    zr_get_agl(arm, status->angles);
    zr_get_noa(arm, &status->pose);
    zr_get_ypr(arm, status->ypr);
    // This last read decides the return value: kOk says that the words below were copied, while an
    // error of the arm itself is found in status->result. Each reader above makes its own pass
    // over the reply area, so the fields need not stem from one publication.
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        status->ctl_running = load_acquire(reply.rep_status.ctl_running);
        status->active_slots = load_acquire(reply.rep_max);
        status->slot = load_acquire(reply.rep_spt);
        status->axis_count = load_acquire(reply.axis_count);
        status->word5252 = load_acquire(reply.rep_spare2512);
        status->driver_kind = load_acquire(reply.rep_driver_kind);
        status->arm_status = load_acquire(reply.rep_arm_status);
        return kOk;
    });
}

int32_t zr_get_pnt(int32_t arm, TeachingPoint* point) {
    // No selector: the command code alone names the point wanted.
    return query_point(arm, zr70::kCmdCurrentPoint, nullptr, point);
}

int32_t zr_get_cpt(int32_t arm, int32_t selector, TeachingPoint* point) {
    // Passing the address of the parameter is enough, because query_point reads it while filling
    // the request and this call returns after that.
    return query_point(arm, zr70::kCmdSelectedPoint, &selector, point);
}

}  // extern "C"
