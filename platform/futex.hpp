// Waits and wakes on a 32-bit word of shared memory, across processes: a
// waiter sleeps while the word holds a value it already saw, and whoever
// changes the word wakes the sleepers.
#pragma once

#include <cstdint>

namespace zr70::platform {

// Sleeps while *word == seen, at most timeout_us microseconds (a negative
// timeout waits without a limit). Returns at once when the word differs.
// Wakes early and spuriously are possible: callers look at the word again.
void futex_wait(const int32_t* word, int32_t seen, int64_t timeout_us);
void futex_wait(const uint32_t* word, uint32_t seen, int64_t timeout_us);

// Wakes every sleeper on word (in any process that maps it).
void futex_wake_all(const void* word);

// The same for a word only the threads of this process share (cheaper: the
// system need not look for other processes' sleepers). Sleeps while *word ==
// seen until the performance counter (the monotonic clock) reaches
// deadline_ns, an absolute time, so a wait that is woken early and waits again
// keeps its deadline; a negative deadline waits without a limit. Wakes early
// and spuriously are possible.
void futex_wait_private_until(const uint32_t* word, uint32_t seen, int64_t deadline_ns);
// Wakes one sleeper on a word of this process.
void futex_wake_private_one(const void* word);

}  // namespace zr70::platform
