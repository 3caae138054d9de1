// Tick jitter of the 2 ms periodic timer (wake-up latency against each tick's
// deadline: p50, p99, max) and its overruns, beside cyclictest run in the same
// invocation at the same interval, as ratios.
//   tick_jitter_bench [--duration_s=60] [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/timer.hpp"

namespace {

int duration_s = 60;

struct Jitter {
    bool measured = false;
    double p50_us = 0, p99_us = 0, max_us = 0, mean_us = 0;
    int64_t ticks = 0, overruns = 0;
};
Jitter ours;

double percentile_us(std::vector<int64_t>& sorted_ns, double p) {
    if (sorted_ns.empty()) return 0;
    const size_t at =
        std::min(sorted_ns.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted_ns.size())));
    return static_cast<double>(sorted_ns[at]) / 1000.0;
}

void BM_TickJitter(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int64_t> latency_ns;
        latency_ns.reserve(static_cast<size_t>(duration_s) * 600);
        zr70::platform::PeriodicTimer timer;
        const int64_t begin = zr70::platform::performance_counter();
        timer.start(2, [&](const zr70::platform::TickInfo& tick) {
            latency_ns.push_back(tick.wake_ns - tick.deadline_ns);
        });
        std::this_thread::sleep_for(std::chrono::seconds(duration_s));
        timer.stop();
        state.SetIterationTime(static_cast<double>(zr70::platform::performance_counter() - begin) / 1e9);

        std::sort(latency_ns.begin(), latency_ns.end());
        double sum = 0;
        for (int64_t v : latency_ns) sum += static_cast<double>(v);
        ours.measured = !latency_ns.empty();
        ours.p50_us = percentile_us(latency_ns, 0.50);
        ours.p99_us = percentile_us(latency_ns, 0.99);
        ours.max_us = latency_ns.empty() ? 0 : static_cast<double>(latency_ns.back()) / 1000.0;
        ours.mean_us = latency_ns.empty() ? 0 : sum / static_cast<double>(latency_ns.size()) / 1000.0;
        ours.ticks = timer.ticks();
        ours.overruns = timer.overruns();
    }
    state.counters["p50_us"] = ours.p50_us;
    state.counters["p99_us"] = ours.p99_us;
    state.counters["max_us"] = ours.max_us;
    state.counters["mean_us"] = ours.mean_us;
    state.counters["ticks"] = static_cast<double>(ours.ticks);
    state.counters["overruns"] = static_cast<double>(ours.overruns);
}

struct Reference {
    bool measured = false;
    double min_us = 0, avg_us = 0, max_us = 0;
    std::string note;
};

// cyclictest -m -p99 -i 2000 -D <duration> -q; its summary line reads
// "T: 0 (pid) P:99 I:2000 C: n Min: a Act: b Avg: c Max: d" (microseconds).
Reference run_cyclictest() {
    Reference ref;
    char command[128];
    std::snprintf(command, sizeof command, "cyclictest -m -p99 -i 2000 -D %d -q 2>&1", duration_s);
    std::FILE* pipe = popen(command, "r");
    if (pipe == nullptr) {
        ref.note = "cannot run cyclictest";
        return ref;
    }
    char line[512];
    std::string last;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        last = line;
        const char* min = std::strstr(line, "Min:");
        const char* avg = std::strstr(line, "Avg:");
        const char* max = std::strstr(line, "Max:");
        if (std::strncmp(line, "T:", 2) == 0 && min && avg && max) {
            ref.min_us = std::atof(min + 4);
            ref.avg_us = std::atof(avg + 4);
            ref.max_us = std::atof(max + 4);
            ref.measured = true;
        }
    }
    const int status = pclose(pipe);
    if (!ref.measured)
        ref.note = status != 0 ? "cyclictest not on PATH or refused: " + last : "no summary line";
    return ref;
}

double ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--duration_s=", 13) == 0) {
            duration_s = std::max(1, std::atoi(argv[i] + 13));
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RegisterBenchmark("BM_TickJitter/2ms", BM_TickJitter)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!ours.measured) return 0;

    const Reference ref = run_cyclictest();
    std::printf(
        "\ntick jitter over %d s at 2 ms: p50 %.1f us, p99 %.1f us, max %.1f us, mean %.1f us, "
        "%lld ticks, %lld overruns\n",
        duration_s, ours.p50_us, ours.p99_us, ours.max_us, ours.mean_us, static_cast<long long>(ours.ticks),
        static_cast<long long>(ours.overruns));
    if (!ref.measured) {
        std::printf("cyclictest: %s\n", ref.note.c_str());
        return 0;
    }
    std::printf("cyclictest -m -p99 -i 2000 -D %d -q: min %.0f us, avg %.0f us, max %.0f us\n", duration_s,
                ref.min_us, ref.avg_us, ref.max_us);
    std::printf("ratios (ours / cyclictest): mean/avg %.2f, p50/avg %.2f, max/max %.2f\n",
                ratio(ours.mean_us, ref.avg_us), ratio(ours.p50_us, ref.avg_us),
                ratio(ours.max_us, ref.max_us));
    return 0;
}
