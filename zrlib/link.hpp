// The arm library's link to an arm, as the request routines use it: the result
// codes of the link, the arm mutex as a scoped hold, and the request skeleton
// (post, acknowledge, wait, result word) that every request routine runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/model/block_layout.hpp"
#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"

namespace zr70::platform {
class NamedMutex;
}

namespace zrlib {

inline constexpr int32_t kOk = 0;
// The link's results (core/model/error_codes.hpp): no answer or host gone, arm not opened, the
// block or the arm mutex cannot be opened (kErrLibraryMemory), arm outside 0 to 15, and the two
// results of a host start.
using zr70::kErrHostMissing;
using zr70::kErrHostNotIdle;
using zr70::kErrLibraryMemory;
using zr70::kErrNoAcknowledge;
using zr70::kErrNoArm;
using zr70::kErrNotOpened;

using zr70::kArmCount;
inline constexpr int32_t kRequestPasses = 10;        // acknowledge passes of every request routine
inline constexpr int32_t kInterruptParameter = 158;  // kept by zr_map_ctl, never used

inline bool valid_arm(int32_t arm) {
    return arm >= 0 && arm < kArmCount;
}

// How a request routine waits once the core has acknowledged its request.
enum class WaitKind {
    kCompletion,   // until done_count moves (the waiting routines; nowait 0)
    kAcknowledge,  // returns at once (nowait not 0, and the streaming orders)
    kSubChannel,   // posted on the sub channel, until sub_done_count moves
};

// The request area of the arm's block while the routine holds the arm mutex.
// The reply area may be read (limits, axis count) but belongs to the core.
struct RequestFrame {
    zr70::RequestBlock& request;
    zr70::RequestBlock2& request2;
    const zr70::ReplyArea& reply;
};

// What a fill returns besides 0 (post the request) and a negative code (return
// it without posting; words already written stay in the block unsent).
inline constexpr int32_t kSendNothing = 1;  // return 0 without posting or reading the result word

using RequestFill = std::function<int32_t(RequestFrame&)>;
using ReplyCopy = std::function<int32_t(const zr70::ReplyArea&)>;

// The request skeleton: -20 for an arm outside 0 to 15 (nothing touched), -5
// when this process has not opened the arm; else takes the arm mutex, re-arms
// the main channel, lets fill write the request words, posts them (10 passes),
// waits as wait says, reads the arm's result word, releases the mutex and
// returns the word.
// -4 when the core did not acknowledge, or when its host died while waiting.
int32_t run_request(int32_t arm, WaitKind wait, const RequestFill& fill);

// run_request that writes cmd_class and cmd_code before calling fill (which
// may be empty).
int32_t run_command(int32_t arm, int32_t cmd_class, int32_t cmd_code, WaitKind wait,
                    const RequestFill& fill = {});

// The reader skeleton: -20 / -5 as above; re-arms the main channel, lets copy
// read the reply area without the mutex, then returns copy's negative code or
// the result word (-4 once the arm's host has gone).
int32_t run_reader(int32_t arm, const ReplyCopy& copy);

// The arm's result word, read atomically without the arm mutex. -20 / -5 as
// above, -4 once the arm's host has gone.
int32_t read_command_result(int32_t arm);

// Holds the arm mutex of an arm for a scope (recursive: a request routine may
// run further requests inside the hold). result() is 0 once held, -20 or -5
// when the mutex could not be taken (then nothing is held).
class ArmLock {
  public:
    explicit ArmLock(int32_t arm);
    ~ArmLock();
    ArmLock(const ArmLock&) = delete;
    ArmLock& operator=(const ArmLock&) = delete;

    int32_t result() const { return result_; }
    // Releases the mutex before the end of the scope.
    void release();

  private:
    std::shared_ptr<zr70::platform::NamedMutex> mutex_;
    int32_t result_;
};

}  // namespace zrlib
