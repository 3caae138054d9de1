// Periodic timer on absolute deadlines, on a thread of its own, and the
// high-resolution performance counter.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace zr70::platform {

// The performance counter: nanoseconds of the monotonic clock.
int64_t performance_counter();
// Counts per second of performance_counter().
int64_t performance_frequency();

struct TickInfo {
    int64_t deadline_ns;  // the tick's due time on the performance counter
    int64_t wake_ns;      // when the timer thread woke for it
    int64_t missed;       // whole periods skipped just before this tick (counted as overruns)
};

// Calls its callback every period on absolute deadlines (no drift). A tick that
// comes one or more whole periods late is delivered once; the periods it
// covered are not made up in a burst but counted as overruns.
class PeriodicTimer {
  public:
    using Callback = std::function<void(const TickInfo&)>;

    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts the timer thread at the highest priority (best effort).
    // kOk, kErrArgument (period_ms < 1 or no callback), kErrState (running),
    // kErrSystem.
    int start(int period_ms, Callback callback);

    // Stops and joins the timer thread; returns within about one period. kOk,
    // kErrState when called from the callback itself.
    int stop();

    bool running() const { return thread_.joinable(); }
    // Ticks delivered since start().
    int64_t ticks() const { return ticks_.load(std::memory_order_relaxed); }
    // Periods that passed without a tick on time, since start().
    int64_t overruns() const { return overruns_.load(std::memory_order_relaxed); }
    int64_t period_ns() const { return period_ns_; }

  private:
    void run();

    Callback callback_;
    int64_t period_ns_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int64_t> ticks_{0};
    std::atomic<int64_t> overruns_{0};
};

}  // namespace zr70::platform
