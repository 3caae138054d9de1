// Round trip of a request signal: client signal through the host channel, the
// host hands it to a task's queue, the task acknowledges by a counter that the
// client polls, as the library polls the acknowledge counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.hpp"
#include "platform/host_channel.hpp"
#include "platform/task.hpp"
#include "platform/timer.hpp"

namespace pf = zr70::platform;

namespace {

constexpr int kArm = 5;

void BM_SignalToAcknowledge(benchmark::State& state) {
    // The process id in the scope gives this run a name of its own. It is set before the server
    // binds and the sender opens.
    const std::string scope = "bench" + std::to_string(getpid());
    setenv("ZR70_IPC_SCOPE", scope.c_str(), 1);

    pf::HostChannelServer host;
    if (host.bind(kArm) != pf::kOk) {
        state.SkipWithError("cannot bind the host channel");
        return;
    }
    std::atomic<int32_t> ack_count{0};
    pf::TaskThread task;  // stands for the request task of the core
    task.create_suspended(
        [&] {
            pf::MessageQueue* own = pf::this_thread_queue();
            for (;;) {
                const pf::PostedMessage m = own->take();
                // A first parameter of 19 ends the task. Any other message counts as a request and
                // is acknowledged.
                if (m.param1 == 19) return 0;
                ack_count.fetch_add(1, std::memory_order_release);
            }
        },
        pf::TaskPriority::highest);
    task.resume();
    // Host side of the trip: run occupies this thread until stop is called, and its callback posts
    // one message to the task.
    std::thread receiver([&] {
        host.run([&](int32_t, int32_t) { task.queue()->post({pf::kAppMessageBase, -2, 0}); });
    });

    pf::HostChannelSender sender;
    // After SkipWithError the loop below runs no iterations, but control still passes through the
    // teardown, so the receiver and the task are joined.
    if (sender.open(kArm) != pf::kOk) state.SkipWithError("cannot reach the host channel");
    std::vector<int64_t> samples;
    samples.reserve(1 << 16);
    for (auto _ : state) {
        const int64_t begin = pf::performance_counter();
        // Read before the signal goes out, so an acknowledgement that comes at once is still seen
        // as a change. Only one signal is under way at a time.
        const int32_t before = ack_count.load(std::memory_order_acquire);
        sender.signal();
        // Spins without sleeping, so no sleep interval is added to the measured time.
        while (ack_count.load(std::memory_order_acquire) == before) {
        }
        const int64_t took = pf::performance_counter() - begin;
        state.SetIterationTime(static_cast<double>(took) / 1e9);
        samples.push_back(took);
    }

    // The order matters: once the receiver is joined nothing more posts requests, so the 19 is the
    // last message in the queue and the task can be joined.
    host.stop();
    receiver.join();
    task.queue()->post({pf::kAppMessageBase, 19, 666});
    task.join();
    unsetenv("ZR70_IPC_SCOPE");

    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        state.counters["median_us"] = static_cast<double>(samples[samples.size() / 2]) / 1000.0;
        // With 1000 sorted samples this takes index 990, and the median above takes index 500.
        // Division by 1000 turns nanoseconds into microseconds.
        state.counters["p99_us"] =
            static_cast<double>(samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]) / 1000.0;
        state.counters["max_us"] = static_cast<double>(samples.back()) / 1000.0;
    }
}
BENCHMARK(BM_SignalToAcknowledge)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
