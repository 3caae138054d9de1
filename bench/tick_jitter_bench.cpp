// Tick jitter of the core's 2 ms ticks (the executor's wake-up latency against
// each tick's deadline, taken where task 1 handles the tick: p50, p99, max) and
// its overruns, with cyclictest running at the same time, at the same interval
// and the same priority; the p99 ratio is the figure.
//   tick_jitter_bench [--duration_s=60] [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/task_kernel.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "platform/task.hpp"
#include "platform/timer.hpp"

namespace {

// Set once by main before the benchmarks run, and never below 1. It sizes the sample buffer and is
// also cyclictest's -D argument.
int duration_s = 60;

// Results of one run, filled by BM_TickJitter and printed by main after the benchmarks. measured
// stays false when no tick was recorded, or when a benchmark filter kept the run from happening.
struct Jitter {
    bool measured = false;
    double p50_us = 0, p99_us = 0, max_us = 0, mean_us = 0;
    int64_t ticks = 0, overruns = 0;
};
Jitter ours;

// Points at a local vector of BM_TickJitter for the length of a run and is null otherwise. There
// is no lock: it is set before the tasks start, and the vector is read only after the kernel is
// gone.
std::vector<int64_t>* g_latency_ns = nullptr;  // written by task 1 on the executor only

// Task 1 notes how late each tick is; every other task is quiet.
zr70::TaskTable jitter_tasks(zr70::TaskKernel& kernel) {
    zr70::TaskTable table;
    // Default for all entries. The link task needs its own loop because it receives LinkRecord
    // messages. The lambdas hold the kernel by reference, so it must outlive the table.
    table.fill([&kernel](int task_number) {
        if (task_number == zr70::kLinkTask)
            return kernel.run_link_task_loop(task_number, [](const zr70::LinkRecord&, zr70::TaskMessage*) {});
        return kernel.run_task_loop(task_number, [](const zr70::TaskMessage&, zr70::TaskMessage*) {});
    });
    // Entry 0 belongs to task 1. It must be assigned after the fill, which would otherwise
    // overwrite it.
    table[0] = [&kernel](int task_number) {
        return kernel.run_task_loop(task_number, [&kernel](const zr70::TaskMessage& m, zr70::TaskMessage*) {
            if (m.sender != zr70::kSenderTimer || g_latency_ns == nullptr) return;
            // The clock is read before the timer state, so the cost of that read is not counted as
            // lateness. A deadline of 10,000,000 ns handled at 10,035,000 ns gives 35,000 ns,
            // reported as 35 us.
            const int64_t now = zr70::platform::performance_counter();
            g_latency_ns->push_back(now - kernel.read_timer_state().last_deadline);
        });
    };
    return table;
}

// Expects ascending samples. The index is p times the count, cut to a whole number and held to the
// last element: 200 samples at 0.99 give index 198.
double percentile_us(std::vector<int64_t>& sorted_ns, double p) {
    if (sorted_ns.empty()) return 0;
    const size_t at =
        std::min(sorted_ns.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted_ns.size())));
    return static_cast<double>(sorted_ns[at]) / 1000.0;
}

struct Reference {
    bool measured = false;
    double min_us = 0, avg_us = 0, max_us = 0, p99_us = 0;
    std::string note;
};

// cyclictest -m -p<ours> -i 2000 -D <duration> -q -h 10000: a histogram of
// "latency_us count" lines, then "# Min Latencies: a", "# Avg Latencies: c",
// "# Max Latencies: d" (microseconds).
Reference run_cyclictest() {
    Reference ref;
    char command[160];
    std::snprintf(command, sizeof command, "cyclictest -m -p%d -i 2000 -D %d -q -h 10000 2>&1",
                  zr70::platform::kHighestFifoPriority, duration_s);
    std::FILE* pipe = popen(command, "r");
    if (pipe == nullptr) {
        ref.note = "cannot run cyclictest";
        return ref;
    }
    char line[512];
    std::string last;
    std::vector<std::pair<int, long>> histogram;
    long overflows = 0;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        // Kept for the failure note: stderr is merged into the pipe, so the last line is usually
        // the reason cyclictest or the shell gave.
        last = line;
        int us = 0;
        long count = 0;
        if (line[0] != '#' && std::sscanf(line, "%d %ld", &us, &count) == 2) {
            if (count > 0) histogram.emplace_back(us, count);
        } else if (std::strncmp(line, "# Min Latencies:", 16) == 0) {
            ref.min_us = std::atof(line + 16);
        } else if (std::strncmp(line, "# Avg Latencies:", 16) == 0) {
            ref.avg_us = std::atof(line + 16);
        } else if (std::strncmp(line, "# Max Latencies:", 16) == 0) {
            // The maximum line is what marks the run as measured; without it the other figures are
            // not printed.
            ref.max_us = std::atof(line + 16);
            ref.measured = true;
        } else if (std::strncmp(line, "# Histogram Overflows:", 22) == 0) {
            overflows = std::atol(line + 22);
        }
    }
    // Overflowed samples count towards the total, otherwise the percentile would come out too low.
    long total = overflows;
    for (const auto& bucket : histogram) total += bucket.second;
    long seen = 0;
    ref.p99_us = ref.max_us;  // when the 99th percentile lies in the overflow
    for (const auto& bucket : histogram) {
        seen += bucket.second;
        // Whole-number form of seen / total >= 0.99; it relies on buckets arriving in ascending
        // latency. With 3 us: 900, 5 us: 85 and 9 us: 15, the running counts are 900, 985 and 1000
        // of 1000, so the p99 is 9 us.
        if (total > 0 && seen * 100 >= total * 99) {
            ref.p99_us = bucket.first;
            break;
        }
    }
    const int status = pclose(pipe);
    if (!ref.measured)
        ref.note = status != 0 ? "cyclictest not on PATH or refused: " + last : "no summary line";
    return ref;
}

Reference cyclictest_result;

void BM_TickJitter(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int64_t> latency_ns;
        // A 2 ms tick gives 500 samples a second, so 600 leaves a fifth to spare and keeps
        // push_back from reallocating while ticks are being timed.
        latency_ns.reserve(static_cast<size_t>(duration_s) * 600);
        g_latency_ns = &latency_ns;
        auto kernel = std::make_unique<zr70::TaskKernel>(zr70::KernelClock::timer);
        kernel->create_tasks(jitter_tasks(*kernel));
        const int64_t begin = zr70::platform::performance_counter();
        kernel->start_tasks_and_timer(zr70::kCyclePeriodMs);
        // cyclictest runs beside the core's ticks for the same time.
        std::thread reference([] { cyclictest_result = run_cyclictest(); });
        // The thread returns when cyclictest ends, so this wait sets the length of the core's run;
        // if cyclictest fails at once, the run is just as short.
        reference.join();
        kernel->stop_timer();
        // Read while the kernel still exists. The kernel is then destroyed before the pointer is
        // cleared and the samples are sorted, because its task appends through that pointer.
        const zr70::TimerState timer = kernel->read_timer_state();
        kernel.reset();
        g_latency_ns = nullptr;
        state.SetIterationTime(static_cast<double>(zr70::platform::performance_counter() - begin) / 1e9);

        std::sort(latency_ns.begin(), latency_ns.end());
        double sum = 0;
        for (int64_t v : latency_ns) sum += static_cast<double>(v);
        ours.measured = !latency_ns.empty();
        ours.p50_us = percentile_us(latency_ns, 0.50);
        ours.p99_us = percentile_us(latency_ns, 0.99);
        ours.max_us = latency_ns.empty() ? 0 : static_cast<double>(latency_ns.back()) / 1000.0;
        ours.mean_us = latency_ns.empty() ? 0 : sum / static_cast<double>(latency_ns.size()) / 1000.0;
        ours.ticks = timer.tick_count;
        ours.overruns = timer.overruns;
    }
    state.counters["p50_us"] = ours.p50_us;
    state.counters["p99_us"] = ours.p99_us;
    state.counters["max_us"] = ours.max_us;
    state.counters["mean_us"] = ours.mean_us;
    state.counters["ticks"] = static_cast<double>(ours.ticks);
    state.counters["overruns"] = static_cast<double>(ours.overruns);
}

// Gives 0 instead of dividing by zero, for instance when cyclictest reports a latency of 0 us.
double ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // This flag is taken out here so that the benchmark library sees only its own arguments.
        // Text that is not a number reads as 0 and becomes 1 second.
        if (std::strncmp(argv[i], "--duration_s=", 13) == 0) {
            duration_s = std::max(1, std::atoi(argv[i] + 13));
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // One iteration is one full run of duration_s, so the library must not repeat it to reach its
    // own minimum time.
    benchmark::RegisterBenchmark("BM_TickJitter/2ms", BM_TickJitter)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!ours.measured) return 0;

    const Reference& ref = cyclictest_result;
    std::printf(
        "\ncore tick jitter over %d s at 2 ms: p50 %.1f us, p99 %.1f us, max %.1f us, mean %.1f us, "
        "%lld ticks, %lld overruns\n",
        duration_s, ours.p50_us, ours.p99_us, ours.max_us, ours.mean_us, static_cast<long long>(ours.ticks),
        static_cast<long long>(ours.overruns));
    if (!ref.measured) {
        std::printf("cyclictest: %s\n", ref.note.c_str());
        return 0;
    }
    std::printf(
        "cyclictest -m -p%d -i 2000 -D %d at the same time: min %.0f us, avg %.0f us, p99 %.0f us, "
        "max %.0f us\n",
        zr70::platform::kHighestFifoPriority, duration_s, ref.min_us, ref.avg_us, ref.p99_us, ref.max_us);
    std::printf("p99 ratio (core / cyclictest): %.2f\n", ratio(ours.p99_us, ref.p99_us));
    std::printf("other ratios: mean/avg %.2f, max/max %.2f\n", ratio(ours.mean_us, ref.avg_us),
                ratio(ours.max_us, ref.max_us));
    return 0;
}
