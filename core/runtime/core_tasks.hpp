// The core's task table and the posting helpers its modules share.
#pragma once

#include <cstdint>

namespace zr70 {

// Code of the message task 3 posts to task 2 for a request whose code is
// unknown: task 2 completes it with -1001.
constexpr int kInternalUnknownCode = 1;

// Posts code to a task with the given sender and slot.
void post_task(int task, int slot, int code, int sender);
// The reply post of a handler that finished a request: task 14, sender 2,
// only while control is not running (the per-cycle publication carries it
// otherwise).
void reply_post(int slot, int code);
void reply_post_always(int slot, int code);
void bump_sub_done(int slot);
void bump_done(int slot);

}  // namespace zr70
