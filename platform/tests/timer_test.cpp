// The periodic timer: ticks by count, late ticks counted as overruns and
// delivered once, and a clean stop.
#include "platform/timer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/errors.hpp"

namespace zr70::platform {
namespace {

// Runs PeriodicTimer with a 2 ms period in real time and compares what the callbacks recorded with
// the timer's own counters. Those comparisons come after stop(), which joins the timer thread, so
// no tick can slip in between the two readings. Assertions on timing use wide or one-sided bounds,
// because a busy machine can delay a thread.
TEST(PeriodicTimerTest, OneSecondBringsAboutFiveHundredTicks) {
    std::atomic<int64_t> calls{0};
    PeriodicTimer timer;
    ASSERT_EQ(timer.start(2, [&](const TickInfo&) { calls.fetch_add(1); }), kOk);
    EXPECT_TRUE(timer.running());
    // The refused start must leave the first callback in place; otherwise calls would stop growing
    // and the counts below would differ.
    EXPECT_EQ(timer.start(2, [](const TickInfo&) {}), kErrState);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_EQ(timer.stop(), kOk);
    EXPECT_FALSE(timer.running());
    // Tolerant bounds: a loaded machine delays ticks but the count stays near 500.
    EXPECT_GE(calls.load(), 250);
    EXPECT_LE(calls.load(), 750);
    EXPECT_EQ(timer.ticks(), calls.load());
    const int64_t after_stop = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), after_stop);
}

TEST(PeriodicTimerTest, LateTickIsDeliveredOnceAndItsPeriodsCountedAsOverruns) {
    std::mutex mutex;
    std::vector<TickInfo> ticks;
    PeriodicTimer timer;
    ASSERT_EQ(timer.start(2,
                          [&](const TickInfo& info) {
                              size_t n;
                              {
                                  std::lock_guard<std::mutex> guard(mutex);
                                  ticks.push_back(info);
                                  n = ticks.size();
                              }
                              // Sleeps outside the lock so the test thread can keep polling. If
                              // tick 5 is due at D and runs on time, the next deadline D + 2 is
                              // seen at about D + 11: 9 / 2 gives 4 missed periods, delivery is
                              // for D + 10, and the step is (4 + 1) * 2 ms.
                              if (n == 5) std::this_thread::sleep_for(std::chrono::milliseconds(11));
                          }),
              kOk);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard<std::mutex> guard(mutex);
        if (ticks.size() >= 20) break;
    }
    // Stop before taking the mutex: a callback waiting for it could never finish, and the join
    // inside stop() would hang.
    timer.stop();
    std::lock_guard<std::mutex> guard(mutex);
    int64_t missed = 0;
    for (size_t i = 1; i < ticks.size(); ++i) {
        // Deadlines stay on the 2 ms grid and never repeat: skipped periods are
        // not made up in a burst.
        const int64_t step = ticks[i].deadline_ns - ticks[i - 1].deadline_ns;
        EXPECT_EQ(step, (ticks[i].missed + 1) * 2000000) << i;
        EXPECT_GE(ticks[i].wake_ns, ticks[i].deadline_ns);
        missed += ticks[i].missed;
    }
    // The loop starts at index 1, so the first tick's missed periods are added here.
    EXPECT_EQ(missed + ticks[0].missed, timer.overruns());
    EXPECT_GE(timer.overruns(), 4);  // the 11 ms callback covered at least four whole periods
    EXPECT_EQ(timer.ticks(), static_cast<int64_t>(ticks.size()));
}

TEST(PeriodicTimerTest, RefusesBadArgumentsAndStopsFromOutsideOnly) {
    PeriodicTimer timer;
    EXPECT_EQ(timer.start(0, [](const TickInfo&) {}), kErrArgument);
    EXPECT_EQ(timer.start(2, nullptr), kErrArgument);
    EXPECT_EQ(timer.stop(), kOk);  // not running
    // 1 means that no callback has stored a result yet; the loop below waits for it to change.
    std::atomic<int> inner{1};
    ASSERT_EQ(timer.start(2, [&](const TickInfo&) { inner = timer.stop(); }), kOk);
    while (inner.load() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(inner.load(), kErrState);
    EXPECT_EQ(timer.stop(), kOk);
}

TEST(PerformanceCounterTest, CountsNanosecondsForward) {
    EXPECT_EQ(performance_frequency(), 1000000000);
    const int64_t a = performance_counter();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int64_t b = performance_counter();
    // sleep_for waits at least the time asked, so only a lower bound holds under load.
    EXPECT_GE(b - a, 10000000);
}

}  // namespace
}  // namespace zr70::platform
