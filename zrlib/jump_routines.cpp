// JUMP data routines of the arm library: fetch a point's JUMP record, store,
// list and delete a key's records, and switch JUMP processing at playback.
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "zrlib/link.hpp"
#include "zrlib/zrlib.h"

namespace {

using zrlib::RequestFrame;
using zrlib::WaitKind;

// The client's record is the core's record word for word.
static_assert(std::is_standard_layout_v<::JumpRecord> && std::is_trivially_copyable_v<::JumpRecord>);
// The copies below take their length from the block's own field, so equal sizes keep them from
// running past the client's 228-byte record or leaving its tail unfilled.
static_assert(sizeof(::JumpRecord) == sizeof(zr70::JumpRecord) && sizeof(::JumpRecord) == 228);
static_assert(sizeof(::JumpCondition) == sizeof(zr70::JumpCondition));
// Equal sizes would still allow two fields of the same width to trade places, and a byte copy
// would then swap their meaning silently. These checks pin each field's offset.
static_assert(offsetof(::JumpRecord, number) == offsetof(zr70::JumpRecord, number));
static_assert(offsetof(::JumpRecord, conditions) == offsetof(zr70::JumpRecord, conditions));
static_assert(offsetof(::JumpCondition, flags) == offsetof(zr70::JumpCondition, flags));
static_assert(offsetof(::JumpCondition, input_mask) == offsetof(zr70::JumpCondition, input_mask));
static_assert(offsetof(::JumpCondition, timeout_10ms) == offsetof(zr70::JumpCondition, timeout_10ms));
static_assert(offsetof(::JumpCondition, target_key) == offsetof(zr70::JumpCondition, target_key));
static_assert(offsetof(::JumpCondition, target_id) == offsetof(zr70::JumpCondition, target_id));
static_assert(offsetof(::JumpCondition, unused6) == offsetof(zr70::JumpCondition, unused6));

// Posts a request that has only two argument words. run_command writes the class and code first,
// checks the arm, and hands back the result word after completion.
int32_t send_two(int32_t arm, int32_t cmd_class, int32_t code, int32_t a0, int32_t a1) {
    return zrlib::run_command(arm, cmd_class, code, WaitKind::kCompletion, [a0, a1](RequestFrame& f) {
        f.request.cmd_arg0 = a0;
        f.request.cmd_arg1 = a1;
        return zrlib::kOk;
    });
}

// A fetching request: the answer in rep_jump is copied only when the result
// word is 0, and the result word read again is returned.
int32_t fetch_record(int32_t arm, int32_t cmd_class, int32_t code, int32_t a0, int32_t a1, void* out) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (out == nullptr) return zrlib::kErrNoArm;
    const int32_t rc = send_two(arm, cmd_class, code, a0, a1);
    // On any failure the function leaves here, so out keeps what the caller had in it.
    if (rc != zrlib::kOk) return rc;
    return zrlib::run_reader(arm, [out](const zr70::ReplyArea& reply) {
        std::memcpy(out, &reply.rep_jump, sizeof reply.rep_jump);
        return zrlib::kOk;
    });
}

// The record is copied inside the fill, under the arm mutex and before the request is posted, so
// in need only stay valid for the length of this call.
int32_t store_record(int32_t arm, int32_t key, int32_t number, const void* in) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (in == nullptr) return zrlib::kErrNoArm;
    return zrlib::run_command(arm, zr70::kClassSetting, zr70::kCmdStoreJump, WaitKind::kCompletion,
                              [key, number, in](RequestFrame& f) {
                                  f.request.cmd_arg0 = key;
                                  // The number travels twice, here and in the record's own number
                                  // field. The two are not compared, so a caller must keep them
                                  // equal.
                                  f.request.cmd_arg1 = number;
                                  std::memcpy(&f.request.cmd_jump, in, sizeof f.request.cmd_jump);
                                  return zrlib::kOk;
                              });
}

}  // namespace

extern "C" {

int32_t zr_get_jmp(int32_t arm, int32_t key, int32_t point, JumpRecord* out) {
    return fetch_record(arm, zr70::kClassMotion, zr70::kCmdPointJump, key, point, out);
}

int32_t zr_set_jmp(int32_t arm, int32_t key, int32_t number, const JumpRecord* in) {
    return store_record(arm, key, number, in);
}

// Reads a record despite its name: it differs from zr_get_jmp in selecting by position within the
// key instead of by point. Index 0 is the newest record, so a caller lists a key by counting up
// from 0.
int32_t zr_jmp_set(int32_t arm, int32_t key, int32_t index, JumpRecord* out) {
    return fetch_record(arm, zr70::kClassSetting, zr70::kCmdJumpAtIndex, key, index, out);
}

int32_t zr_del_jmp(int32_t arm, int32_t key, int32_t number) {
    return send_two(arm, zr70::kClassMotion, zr70::kCmdDeleteJump, key, number);
}

// The value of on is sent as given, not reduced to 0 or 1.
int32_t zr_ena_jmp(int32_t arm, int32_t on) {
    return zrlib::run_command(arm, zr70::kClassSetting, zr70::kCmdJumpEnable, WaitKind::kCompletion,
                              [on](RequestFrame& f) {
                                  f.request.cmd_arg0 = on;
                                  return zrlib::kOk;
                              });
}

// Posts no request: it reads the enable word straight from the reply area, without the arm mutex.
int32_t zr_get_ena(int32_t arm, int32_t* out) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (out == nullptr) return zrlib::kErrNoArm;
    // The copy runs before run_reader looks at the result word, so *out may already be written
    // when a nonzero code comes back.
    return zrlib::run_reader(arm, [out](const zr70::ReplyArea& reply) {
        *out = zr70::load_acquire(reply.rep_teach.rep_jump_enable);
        return zrlib::kOk;
    });
}

}  // extern "C"
