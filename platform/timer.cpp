// Periodic timer on clock_nanosleep with absolute deadlines.
#include "platform/timer.hpp"

#include <cerrno>
#include <ctime>
#include <system_error>

#include "platform/errors.hpp"
#include "platform/task.hpp"

namespace zr70::platform {

namespace {

// start() launches a thread in which run() sleeps until each absolute deadline and calls the
// callback; stop() raises stopping_ and joins. A joinable thread_ is what marks the timer as
// running. The callback and period are set before the thread exists, while the flag and counters
// shared during the run are atomic. Since thread_ has no lock, outside callers must not overlap
// start() and stop().
constexpr int64_t kNsPerSecond = 1000000000;

// The timer whose callback the calling thread runs, if any.
thread_local const PeriodicTimer* timer_of_this_thread = nullptr;

// Splits 1500000000 into 1 s and 500000000 ns. ns must not be negative, or tv_nsec would be
// invalid.
timespec to_timespec(int64_t ns) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
    ts.tv_nsec = static_cast<long>(ns % kNsPerSecond);
    return ts;
}

}  // namespace

int64_t performance_counter() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

int64_t performance_frequency() {
    return kNsPerSecond;
}

PeriodicTimer::~PeriodicTimer() {
    stop();
}

int PeriodicTimer::start(int period_ms, Callback callback) {
    if (period_ms < 1 || !callback) return kErrArgument;
    if (thread_.joinable()) return kErrState;
    callback_ = std::move(callback);
    period_ns_ = static_cast<int64_t>(period_ms) * 1000000;
    // An earlier stop() leaves this true, and run() would then end at once.
    stopping_.store(false);
    ticks_.store(0);
    overruns_.store(0);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return kErrSystem;
    }
    return kOk;
}

int PeriodicTimer::stop() {
    // The timer's own thread is refused before it looks at the thread handle,
    // which start() may still be writing when the first tick comes.
    if (timer_of_this_thread == this) return kErrState;
    if (!thread_.joinable()) return kOk;
    stopping_.store(true);
    // The flag does not wake a sleeping thread, so this waits for the next deadline or for a
    // running callback.
    thread_.join();
    return kOk;
}

void PeriodicTimer::run() {
    timer_of_this_thread = this;
    set_this_thread_priority(TaskPriority::highest);
    int64_t deadline = performance_counter() + period_ns_;
    while (!stopping_.load(std::memory_order_relaxed)) {
        const timespec due = to_timespec(deadline);
        const int rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        // The deadline is absolute, so retrying after a signal does not lengthen the wait.
        if (rc == EINTR) continue;
        if (stopping_.load(std::memory_order_relaxed)) break;
        const int64_t now = performance_counter();
        int64_t missed = 0;
        // With a 2 ms period, deadline 100 and now 109, missed is 4 and the deadline moves to 108;
        // the next is 110.
        if (now - deadline >= period_ns_) {
            missed = (now - deadline) / period_ns_;
            deadline += missed * period_ns_;
            overruns_.fetch_add(missed, std::memory_order_relaxed);
        }
        ticks_.fetch_add(1, std::memory_order_relaxed);
        callback_(TickInfo{deadline, now, missed});
        deadline += period_ns_;
    }
}

}  // namespace zr70::platform
