// Futex calls on shared words (not process-private, so that waiters in other
// processes mapping the same object are reached) and on words of this process.
#include "platform/futex.hpp"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace zr70::platform {

namespace {

void wait_word(const void* word, uint32_t seen, int64_t timeout_us) {
    timespec limit{};
    timespec* limit_ptr = nullptr;
    if (timeout_us >= 0) {
        limit.tv_sec = static_cast<time_t>(timeout_us / 1000000);
        limit.tv_nsec = static_cast<long>((timeout_us % 1000000) * 1000);
        limit_ptr = &limit;
    }
    syscall(SYS_futex, const_cast<void*>(word), FUTEX_WAIT, seen, limit_ptr, nullptr, 0);
}

}  // namespace

void futex_wait(const int32_t* word, int32_t seen, int64_t timeout_us) {
    wait_word(word, static_cast<uint32_t>(seen), timeout_us);
}

void futex_wait(const uint32_t* word, uint32_t seen, int64_t timeout_us) {
    wait_word(word, seen, timeout_us);
}

void futex_wake_all(const void* word) {
    syscall(SYS_futex, const_cast<void*>(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void futex_wait_private_until(const uint32_t* word, uint32_t seen, int64_t deadline_ns) {
    timespec deadline{};
    timespec* deadline_ptr = nullptr;
    if (deadline_ns >= 0) {
        deadline.tv_sec = static_cast<time_t>(deadline_ns / 1000000000);
        deadline.tv_nsec = static_cast<long>(deadline_ns % 1000000000);
        deadline_ptr = &deadline;
    }
    // FUTEX_WAIT_BITSET takes an absolute time on the monotonic clock.
    syscall(SYS_futex, const_cast<uint32_t*>(word), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, seen,
            deadline_ptr, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void futex_wake_private_one(const void* word) {
    syscall(SYS_futex, const_cast<void*>(word), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, 1, nullptr, nullptr, 0);
}

}  // namespace zr70::platform
