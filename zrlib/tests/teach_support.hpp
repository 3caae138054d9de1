// Support for the tests of the teaching-point and file routines against a real host: the request
// and reply words as the block holds them, a bounded raw request that tells whether a core path
// answers at all, and the routines of other groups reached by ordinal.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/model/block_layout.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace zrlib::testing {

inline constexpr int32_t kReplyOffset = 2740;

inline zr70::RequestBlock request_words(int32_t arm) {
    zr70::RequestBlock block;
    std::memset(&block, 0, sizeof block);
    zr_mem_cpy(arm, reinterpret_cast<intptr_t>(&block), 0, sizeof block, 1);
    return block;
}

inline void put_request_words(int32_t arm, const zr70::RequestBlock& block) {
    zr_mem_cpy(arm, 0, reinterpret_cast<intptr_t>(&block), sizeof block, 2);
}

inline zr70::ReplyArea reply_words(int32_t arm) {
    zr70::ReplyArea reply;
    std::memset(&reply, 0, sizeof reply);
    zr_mem_cpy(arm, reinterpret_cast<intptr_t>(&reply), kReplyOffset, sizeof reply, 1);
    return reply;
}

inline int32_t request_count(int32_t arm) {
    return zr_ret_lng(arm, zr70::kOffReqCount);
}

// A request written and posted through the low-level exports, with a bounded wait for its
// completion: true and the result word when the core completed it within `polls` polls of 1 ms.
// A core path that is not built yet leaves the request without completion; later requests are
// not disturbed, since each waits for the completion count to move past its own snapshot.
inline bool bounded_request(int32_t arm, int32_t cmd_class, int32_t code, int32_t arg0, int32_t* result,
                            int polls = 3000) {
    if (LockMutex(arm) != 0) return false;
    zr_cpy_lng(arm, zr70::kOffCmdClass, reinterpret_cast<intptr_t>(&cmd_class), 2);
    zr_cpy_lng(arm, zr70::kOffCmdCode, reinterpret_cast<intptr_t>(&code), 2);
    zr_cpy_lng(arm, 28, reinterpret_cast<intptr_t>(&arg0), 2);
    zr_map_ctl(arm);
    bool done = false;
    if (zr_req_ctl(arm, 10) == 0) {
        for (int i = 0; i < polls && !done; ++i) done = zr_fsh_chk(arm) == 0;
    }
    UnlockMutex(arm);
    if (done) *result = zr_ret_lng(arm, zr70::kOffResultCode);
    return done;
}

// Whether the teaching-data task answers transfers: an upload (class 3 code 41) of an arm whose
// current key is empty completes with -1046.
inline bool transfers_answered(int32_t arm) {
    int32_t result = 0;
    return bounded_request(arm, 3, 41, 0, &result) && result == -1046;
}

// Routines of the status group, bound by ordinal so that these tests build before that group.
using GetNumFn = int32_t (*)(int32_t, int32_t*);
using GetPntFn = int32_t (*)(int32_t, ::TeachingPoint*);
inline GetNumFn get_num_routine() {
    return reinterpret_cast<GetNumFn>(zrlib_proc_by_ordinal(56));
}
inline GetPntFn get_pnt_routine() {
    return reinterpret_cast<GetPntFn>(zrlib_proc_by_ordinal(54));
}

}  // namespace zrlib::testing
