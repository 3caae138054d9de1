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

}  // namespace zr70::platform
