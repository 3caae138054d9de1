// Teaching-point routines: add, change, replace and delete points, set their attributes and
// comments, select and renumber keys, move to a taught point and start playback. Each writes one
// request (deleting every key, one series) and returns the arm's result word.
#include "zrlib/teach_routines.hpp"

#include <cstring>

#include "zrlib/argument_checks.hpp"
#include "zrlib/link.hpp"
#include "zrlib/zrlib.h"

namespace zrlib {
namespace {

using zr70::ReplyArea;
using zr70::RequestBlock;

constexpr int32_t kPointArgument = 2;  // cmd_arg0 of the point requests
// 127 is 2^7 - 1, so the low seven bits of the axis mask are set, one for each axis.
constexpr int32_t kAllAxes = 127;

// Only 0 waits for the end of the command. Any other value, a negative one included, returns at
// the acknowledgement, so an error that arises later in the motion is not in that result.
WaitKind wait_for(int32_t nowait) {
    return nowait == 0 ? WaitKind::kCompletion : WaitKind::kAcknowledge;
}

// For the routines that choose their code inside a run_request callback; run_command is handed
// class and code as arguments instead.
void write_header(RequestBlock& request, int32_t cmd_class, int32_t cmd_code) {
    zr70::store_release(request.cmd_class, cmd_class);
    zr70::store_release(request.cmd_code, cmd_code);
}

// A text for cmd_comment: a text shorter than the field with its terminator, otherwise the
// field's width of it. Bytes of the field behind the terminator keep what they held.
void write_comment(RequestBlock& request, const char* text) {
    for (int i = 0; i < zr70::kCommentSize; ++i) {
        // The copy comes before the test, so the terminator itself reaches the field: "ab" writes
        // three bytes. The break also keeps the loop from reading the caller's memory behind the
        // end of a short text.
        request.cmd_comment[i] = text[i];
        if (text[i] == '\0') break;
    }
}

// Copies a word of the teaching group into *out and returns the arm's result word.
int32_t read_teach_word(int32_t arm, int32_t* out, int32_t zr70::TeachingGroup::*word) {
    if (!valid_arm(arm)) return kErrNoArm;
    // A null output pointer shares its result code with a bad arm number, here and in the other
    // routines of this file that take a pointer.
    if (out == nullptr) return kErrNoArm;
    // The member pointer lets this one reader serve key_count, rep_key and rep_tact_time. *out is
    // written only inside the callback, so it keeps its old value when run_reader does not get
    // that far.
    return run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        *out = zr70::load_acquire(reply.rep_teach.*word);
        return kOk;
    });
}

// Works in two steps: a request that names the index, then a read of the key the reply area holds
// for it. On failure of the request *key is not touched.
int32_t ply_set_request(int32_t arm, int32_t index, int32_t* key) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (key == nullptr) return kErrNoArm;
    // The hold spans the request and the read behind it. Without it another caller holding the
    // same mutex in between could post its own index, and rep_list_key would then belong to that
    // request.
    ArmLock hold(arm);
    if (hold.result() != kOk) return hold.result();
    const int32_t rc = run_command(arm, zr70::kClassSetting, zr70::kCmdKeyAtIndex, WaitKind::kCompletion,
                                   [&](RequestFrame& frame) -> int32_t {
                                       frame.request.cmd_arg0 = index;
                                       return kOk;
                                   });
    if (rc != kOk) return rc;
    // Tells whether the read callback ran. If it did, *key is filled and the request's own result,
    // kOk by now, is returned; if not, the caller gets the reader's code and must not use *key.
    bool copied = false;
    const int32_t read = run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        *key = zr70::load_acquire(reply.rep_teach.rep_list_key);
        copied = true;
        return kOk;
    });
    return copied ? rc : read;
}

int32_t act_pnt_request(int32_t arm, int32_t key) {
    return run_command(arm, zr70::kClassMotion, zr70::kCmdSelectKey, WaitKind::kCompletion,
                       [&](RequestFrame& frame) -> int32_t {
                           // The key travels in cmd_value here, whereas zr_jmp_cmt sends its key
                           // in cmd_arg0.
                           frame.request.cmd_value = key;
                           return kOk;
                       });
}

// Deletes every key of the arm under one hold: -40 (nothing sent) when it has none.
int32_t delete_all_keys(int32_t arm) {
    if (!valid_arm(arm)) return kErrNoArm;
    // Taken before the count is read and kept to the last deletion, so that the count still fits
    // the list while the loop runs. The calls below take the same mutex again, which works because
    // it is recursive.
    ArmLock hold(arm);
    if (hold.result() != kOk) return hold.result();
    // Starts at 0 so that a read which copies nothing, for a reason other than kErrNotOpened, ends
    // in kErrNoProject below instead of using an unset number.
    int32_t count = 0;
    const int32_t read = read_teach_word(arm, &count, &zr70::TeachingGroup::key_count);
    if (read == kErrNotOpened) return read;
    if (count <= 0) return kErrNoProject;
    int32_t result = kOk;
    // The count is read once and sets the number of passes. Each pass takes the key at index 0,
    // because the deletion before it has shortened the list: with three keys, index 0 is asked for
    // three times. Counting the index up would skip keys.
    for (int32_t n = 0; n < count; ++n) {
        int32_t key = 0;
        result = ply_set_nolock(arm, 0, &key);
        // The first failure ends the series and becomes the result. Keys deleted in earlier passes
        // stay deleted.
        if (result != kOk) break;
        // The delete request below carries no key number, so the key has to be selected first;
        // swapping the two steps would delete whichever key was selected before.
        result = act_pnt_nolock(arm, key);
        if (result != kOk) break;
        result = run_command(arm, zr70::kClassMotion, zr70::kCmdDeleteKey, WaitKind::kCompletion,
                             [](RequestFrame& frame) -> int32_t {
                                 frame.request.cmd_arg0 = 0;
                                 return kOk;
                             });
        if (result != kOk) break;
    }
    return result;
}

}  // namespace

// Gives the file-local function a name that other source files can link to; zr_ply_set runs the
// same code.
int32_t ply_set_nolock(int32_t arm, int32_t index, int32_t* key) {
    return ply_set_request(arm, index, key);
}

int32_t act_pnt_nolock(int32_t arm, int32_t key) {
    return act_pnt_request(arm, key);
}

}  // namespace zrlib

using namespace zrlib;

extern "C" {

int32_t zr_chg_pnt(int32_t arm, int32_t kind, int32_t value) {
    return run_request(arm, WaitKind::kCompletion, [&](RequestFrame& frame) -> int32_t {
        const int32_t code = code_of_kind(kChangePointKinds, kind);
        // A kind that is not in the table yields 0 and is refused before any field of the request
        // is written.
        if (code == 0) return kErrChangeKind;
        write_header(frame.request, zr70::kClassMotion, code);
        frame.request.cmd_arg0 = kPointArgument;
        // Written for every kind in the table, whether or not the chosen command has a use for it.
        frame.request.cmd_value = value;
        return kOk;
    });
}

int32_t zr_add_pnt(int32_t arm, int32_t kind) {
    return run_request(arm, WaitKind::kCompletion, [&](RequestFrame& frame) -> int32_t {
        const int32_t code = code_of_kind(kAddPointKinds, kind);
        if (code == 0) return kErrAddKind;
        write_header(frame.request, zr70::kClassMotion, code);
        frame.request.cmd_arg0 = kPointArgument;
        return kOk;
    });
}

// The kind decides which argument counts: dwell and JUMP number read values[0], the profile reads
// values[0] to values[2], and the remaining kinds read only the float. The argument that is not
// used may be null or not finite.
int32_t zr_set_pnt(int32_t arm, int32_t kind, const int32_t* values, float value) {
    return run_request(arm, WaitKind::kCompletion, [&](RequestFrame& frame) -> int32_t {
        const int32_t code = code_of_kind(kPointAttributeKinds, kind);
        if (code == 0) return kErrAttributeKind;
        RequestBlock& request = frame.request;
        switch (kind) {
            case kAttrDwell:
            case kAttrJumpNumber:
                if (values == nullptr) return kErrNoArm;
                request.cmd_value = values[0];
                break;
            case kAttrProfile:
                if (values == nullptr) return kErrNoArm;
                // Profile 4 goes to the core, which decides on it.
                if (values[0] < 0 || values[0] > 4) return kErrProfile;
                // The profile needs an array of three elements. For example {1, 2, 3} sends 1 in
                // cmd_value, 2 in cmd_arg0 and 3 in cmd_arg1.
                request.cmd_value = values[0];
                request.cmd_arg0 = values[1];
                request.cmd_arg1 = values[2];
                break;
            // Unknown kinds have returned already, so only the tip speed, the second speed and the
            // two accuracies arrive here.
            default:
                if (!all_finite({value})) return kErrNotFinite;
                request.cmd_real = value;
                break;
        }
        // Comes after the argument checks, so a refused value leaves the request's class and code
        // as they were.
        write_header(request, zr70::kClassMotion, code);
        return kOk;
    });
}

int32_t zr_del_pnt(int32_t arm, int32_t kind) {
    // Has to come before the table lookup: the table also maps kind 0 to kCmdDeleteKey, and going
    // on would delete one key instead of all.
    if (kind == kDeleteAllKeys) return delete_all_keys(arm);
    return run_request(arm, WaitKind::kCompletion, [&](RequestFrame& frame) -> int32_t {
        const int32_t code = code_of_kind(kDeletePointKinds, kind);
        if (code == 0) return kErrDeleteKind;
        write_header(frame.request, zr70::kClassMotion, code);
        frame.request.cmd_arg0 = 0;
        return kOk;
    });
}

int32_t zr_rpl_pnt(int32_t arm) {
    return run_command(arm, zr70::kClassMotion, zr70::kCmdReplacePoint, WaitKind::kCompletion,
                       [](RequestFrame& frame) -> int32_t {
                           frame.request.cmd_arg0 = kPointArgument;
                           return kOk;
                       });
}

int32_t zr_mov_pnt(int32_t arm, int32_t nowait) {
    return run_command(arm, zr70::kClassMotion, zr70::kCmdMoveToPoint, wait_for(nowait),
                       [](RequestFrame& frame) -> int32_t {
                           frame.request.cmd_arg0 = kPointArgument;
                           frame.request.cmd_axis_mask = kAllAxes;
                           return kOk;
                       });
}

int32_t zr_axs_pnt(int32_t arm, int32_t nowait) {
    return run_command(arm, zr70::kClassMotion, zr70::kCmdAxisMoveToPoint, wait_for(nowait),
                       [](RequestFrame& frame) -> int32_t {
                           frame.request.cmd_axis_mask = kAllAxes;
                           return kOk;
                       });
}

// Only mode 2 uses count; the two step modes ignore it. An unknown mode is refused from the
// callback before the header is written.
int32_t zr_ply_pnt(int32_t arm, int32_t mode, int32_t count, int32_t nowait) {
    return run_request(arm, wait_for(nowait), [&](RequestFrame& frame) -> int32_t {
        switch (mode) {
            case 0:
                write_header(frame.request, zr70::kClassMotion, zr70::kCmdStepForward);
                frame.request.cmd_arg0 = kPointArgument;
                return kOk;
            case 1:
                write_header(frame.request, zr70::kClassMotion, zr70::kCmdStepBack);
                frame.request.cmd_arg0 = kPointArgument;
                return kOk;
            case 2:
                // count 0 plays the list once, a negative count without end.
                write_header(frame.request, zr70::kClassMotion, zr70::kCmdPlayList);
                frame.request.cmd_arg0 = count;
                return kOk;
            default:
                return kErrPlaybackMode;
        }
    });
}

int32_t zr_vel_pnt(int32_t arm, float v) {
    if (!valid_arm(arm)) return kErrNoArm;
    // Checked ahead of run_command, so a NaN or an infinity is refused without a request being
    // started.
    if (!all_finite({v})) return kErrNotFinite;
    return run_command(arm, zr70::kClassMotion, zr70::kCmdPlaybackVelocity, WaitKind::kCompletion,
                       [&](RequestFrame& frame) -> int32_t {
                           frame.request.cmd_real = v;
                           return kOk;
                       });
}

int32_t zr_act_pnt(int32_t arm, int32_t key) {
    return act_pnt_request(arm, key);
}

int32_t zr_chg_key(int32_t arm, int32_t key) {
    return run_command(arm, zr70::kClassMotion, zr70::kCmdRenumberKey, WaitKind::kCompletion,
                       [&](RequestFrame& frame) -> int32_t {
                           // The request holds this one number and no second field that says which
                           // key it applies to.
                           frame.request.cmd_value = key;
                           return kOk;
                       });
}

int32_t zr_ply_set(int32_t arm, int32_t index, int32_t* key) {
    return ply_set_request(arm, index, key);
}

int32_t zr_set_cmt(int32_t arm, const char* text) {
    if (!valid_arm(arm)) return kErrNoArm;
    // write_comment reads the text without a check of its own, so null has to be stopped here.
    if (text == nullptr) return kErrNoArm;
    return run_command(arm, zr70::kClassSetting, zr70::kCmdPointComment, WaitKind::kCompletion,
                       [&](RequestFrame& frame) -> int32_t {
                           write_comment(frame.request, text);
                           return kOk;
                       });
}

int32_t zr_jmp_cmt(int32_t arm, int32_t key, const char* text) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (text == nullptr) return kErrNoArm;
    return run_command(arm, zr70::kClassMotion, zr70::kCmdJumpToComment, WaitKind::kCompletion,
                       [&](RequestFrame& frame) -> int32_t {
                           frame.request.cmd_arg0 = key;
                           write_comment(frame.request, text);
                           return kOk;
                       });
}

// Reads a word the reply area already holds and posts no request, as does zr_tct_tim.
int32_t zr_get_key(int32_t arm, int32_t* key) {
    return read_teach_word(arm, key, &zr70::TeachingGroup::rep_key);
}

int32_t zr_tct_tim(int32_t arm, int32_t* value) {
    return read_teach_word(arm, value, &zr70::TeachingGroup::rep_tact_time);
}

}  // extern "C"
