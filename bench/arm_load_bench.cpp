// Processor load of running arms, side by side in one run: a bare 2 ms timer
// thread (the floor: one wake-up per tick and nothing else), one simulator
// host whose arm runs idle in simulation, the same arm in continuous motion
// (each-axis moves back and forth), sixteen bare timer threads together, and
// sixteen hosts running idle together.
// Each figure is the processor time the threads used over the window, as a
// percentage of one processor; the arms' figures also as multiples of the floor.
//   arm_load_bench [--window_s=5] [benchmark flags]
#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.hpp"
#include "platform/timer.hpp"
#include "simhost/start_token.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace pf = zr70::platform;

namespace {

// Seconds of a measuring window. main may replace it from --window_s before the benchmarks run,
// with 1 as the lowest value, and the closing table prints it.
int window_s = 5;
// Arms 0 to 15. The same number sets how many bare timer threads run together, so the sixteen-arm
// load is compared with a floor of equal size.
constexpr int kHosts = 16;

// Filled in by the benchmarks and read by main after they have run. A benchmark left out by a
// filter leaves its figure at 0, which the ratios below treat as not measured.
struct Figures {
    double bare_pct = 0, idle_pct = 0, motion_pct = 0, sixteen_bare_pct = 0, sixteen_pct = 0;
    int motions = 0;
    bool hosts_ok = false;
} figures;

// Nanoseconds on a processor of one thread, from its scheduler statistics.
int64_t thread_run_ns(const std::string& task_dir) {
    // The first number in schedstat is the time the thread has run. If the file cannot be opened,
    // as when the thread has ended, run keeps its 0.
    std::ifstream in(task_dir + "/schedstat");
    long long run = 0;
    in >> run;
    return run;
}

// Of every thread of a process.
int64_t process_run_ns(pid_t pid) {
    int64_t total = 0;
    std::error_code ec;
    // The list of threads is read afresh on every call, so the total covers the threads alive at
    // that moment. With ec given, a process that is gone yields an empty range and a total of 0
    // instead of an exception at the opening of the folder.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        total += thread_run_ns(task.path().string());
    return total;
}

// Takes the growth of a running total of nanoseconds over the window and divides it by the elapsed
// nanoseconds. A growth of 50,000,000 over a 5 s window gives 100 * 0.05 / 5 = 1 percent. Several
// threads added together can pass 100.
template <class Sample>
double percent_over_window(Sample sample) {
    // At both ends the run time is sampled first and the clock read second, so the two intervals
    // have nearly the same length even when sampling many threads takes a while.
    const int64_t begin_run = sample();
    const int64_t begin = pf::performance_counter();
    std::this_thread::sleep_for(std::chrono::seconds(window_s));
    const int64_t run = sample() - begin_run;
    const int64_t wall = pf::performance_counter() - begin;
    return wall > 0 ? 100.0 * static_cast<double>(run) / static_cast<double>(wall) : 0.0;
}

// Bare 2 ms timer threads doing nothing on their ticks, measured together.
double bare_timers_pct(int count) {
    // Sized once and never resized: each timer callback holds a reference to its own element,
    // which a reallocation would leave dangling.
    std::vector<std::atomic<long>> tids(static_cast<size_t>(count));
    std::vector<std::unique_ptr<pf::PeriodicTimer>> timers;
    for (auto& tid : tids) {
        tid.store(0);
        timers.push_back(std::make_unique<pf::PeriodicTimer>());
        timers.back()->start(2, [&tid](const pf::TickInfo&) {
            // The thread id can only be learnt on the timer's own thread, so the first tick stores
            // it. Later ticks cost one relaxed load, which keeps the floor close to a bare
            // wake-up.
            if (tid.load(std::memory_order_relaxed) == 0) tid.store(syscall(SYS_gettid));
        });
    }
    // Waits until each timer has ticked at least once, so that the window starts with every thread
    // known and running. The paths are built here to keep that work out of the sampling.
    std::vector<std::string> dirs;
    for (auto& tid : tids) {
        while (tid.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        dirs.push_back("/proc/self/task/" + std::to_string(tid.load()));
    }
    const double pct = percent_over_window([&] {
        int64_t total = 0;
        for (const std::string& dir : dirs) total += thread_run_ns(dir);
        return total;
    });
    // The timers stop before tids goes out of scope, since their callbacks still read it.
    for (auto& timer : timers) timer->stop();
    return pct;
}

void BM_BareTimerThread(benchmark::State& state) {
    for (auto _ : state) {
        figures.bare_pct = bare_timers_pct(1);
        // The manual time is just the length of the window. The result of interest is the cpu_pct
        // counter.
        state.SetIterationTime(window_s);
    }
    state.counters["cpu_pct"] = figures.bare_pct;
}

void BM_SixteenBareTimerThreads(benchmark::State& state) {
    for (auto _ : state) {
        figures.sixteen_bare_pct = bare_timers_pct(kHosts);
        state.SetIterationTime(window_s);
    }
    state.counters["cpu_pct"] = figures.sixteen_bare_pct;
}

// Process ids of the started hosts in order of starting. main starts arm 0 first, so when hosts_ok
// is true, element 0 is the host of arm 0.
std::vector<pid_t> g_hosts;

bool start_host(int arm) {
    pid_t pid = -1;
    if (pf::start_process(zr70::testing::simhost_path(), {zr70::kSimhostStartToken, std::to_string(arm)},
                          5000, &pid) != 0)
        return false;
    // Recorded before the arm is opened, so that main also ends a host whose arm then fails to
    // open or to start simulation.
    g_hosts.push_back(pid);
    return zr_opn_arm(arm) == 0 && zr_sta_sim(arm) == 0;
}

void BM_OneArmIdle(benchmark::State& state) {
    for (auto _ : state) {
        if (!figures.hosts_ok) {
            state.SkipWithError("no host");
            return;
        }
        const pid_t host = g_hosts[0];
        figures.idle_pct = percent_over_window([host] { return process_run_ns(host); });
        state.SetIterationTime(window_s);
    }
    state.counters["cpu_pct"] = figures.idle_pct;
    // Without a measured floor, for example when a filter left out the bare timer, the ratio is
    // omitted rather than divided by zero.
    if (figures.bare_pct > 0) state.counters["x_bare"] = figures.idle_pct / figures.bare_pct;
}

void BM_OneArmInMotion(benchmark::State& state) {
    for (auto _ : state) {
        if (!figures.hosts_ok) {
            state.SkipWithError("no host");
            return;
        }
        const pid_t host = g_hosts[0];
        // Both are shared by reference with the client thread, which is therefore joined before
        // they go out of scope.
        std::atomic<bool> stop{false};
        std::atomic<int> motions{0};
        // Moves of 10 degrees on every axis, back and forth, each waited for.
        std::thread client([&] {
            float angles[7] = {};
            for (int k = 0; !stop.load(); ++k) {
                for (float& a : angles) a = (k % 2 == 0) ? 0.1745f : 0.0f;
                zr_exe_axs(0, 123, angles, 0);
                // Counts calls that have returned, including those during the 200 ms lead-in and
                // the last one finishing after the window, so the number is not exactly the moves
                // within the window.
                motions.fetch_add(1);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the first move under way
        figures.motion_pct = percent_over_window([host] { return process_run_ns(host); });
        // The flag is looked at only between moves, so join waits for the move under way to end.
        stop = true;
        client.join();
        figures.motions = motions.load();
        state.SetIterationTime(window_s);
    }
    state.counters["cpu_pct"] = figures.motion_pct;
    state.counters["moves"] = figures.motions;
    if (figures.bare_pct > 0) state.counters["x_bare"] = figures.motion_pct / figures.bare_pct;
}

void BM_SixteenArmsIdle(benchmark::State& state) {
    for (auto _ : state) {
        bool ok = figures.hosts_ok;
        // Arm 0 already runs, so only 1 to 15 are started, stopping at the first failure. They
        // keep running until main ends them, which is why this benchmark is registered last.
        for (int arm = 1; ok && arm < kHosts; ++arm) ok = start_host(arm);
        if (!ok) {
            state.SkipWithError("not every host started");
            return;
        }
        // Gives the newly started hosts half a second to settle, so that their start-up work stays
        // out of the window.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        figures.sixteen_pct = percent_over_window([] {
            int64_t total = 0;
            for (pid_t pid : g_hosts) total += process_run_ns(pid);
            return total;
        });
        state.SetIterationTime(window_s);
    }
    state.counters["cpu_pct"] = figures.sixteen_pct;
    if (figures.sixteen_bare_pct > 0)
        state.counters["x_bare"] = figures.sixteen_pct / figures.sixteen_bare_pct;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--window_s=", 11) == 0) {
            // The 11 skips the characters of "--window_s=". Text that is not a number reads as 0
            // and becomes 1. The option is kept out of args, so the benchmark library never sees
            // it.
            window_s = std::max(1, std::atoi(argv[i] + 11));
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // A scope and folder of this run; the hosts it starts are ended at the end.
    auto scope = std::make_unique<zr70::testing::HostScope>("zrload");
    figures.hosts_ok = start_host(0);
    // Registration order is the default running order: the floor comes before the figures divided
    // by it, and arm 0 is measured idle before it is moved. One iteration each means one window
    // per figure.
    for (auto* b : {benchmark::RegisterBenchmark("BM_BareTimerThread", BM_BareTimerThread),
                    benchmark::RegisterBenchmark("BM_OneArmIdle", BM_OneArmIdle),
                    benchmark::RegisterBenchmark("BM_OneArmInMotion", BM_OneArmInMotion),
                    benchmark::RegisterBenchmark("BM_SixteenBareTimerThreads", BM_SixteenBareTimerThreads),
                    benchmark::RegisterBenchmark("BM_SixteenArmsIdle", BM_SixteenArmsIdle)})
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    zr_cls_arm(kHosts - 1);
    for (pid_t pid : g_hosts) zr70::testing::end_host(pid);
    scope.reset();
    benchmark::Shutdown();

    // Still 0 if the bare timer did not run, in which case times gives 0 rather than dividing by
    // it.
    const double floor = figures.bare_pct;
    auto times = [floor](double v) { return floor > 0 ? v / floor : 0.0; };
    std::printf("\n%% of one processor over %d s windows:\n", window_s);
    std::printf("  bare 2 ms timer thread   %6.2f %%\n", floor);
    std::printf("  one arm idle, running    %6.2f %%  (%.2f x the bare timer; goal 1.5)\n", figures.idle_pct,
                times(figures.idle_pct));
    std::printf("  one arm in motion        %6.2f %%  (%.2f x the bare timer; goal 2; %d moves)\n",
                figures.motion_pct, times(figures.motion_pct), figures.motions);
    std::printf("  16 bare timer threads    %6.2f %%\n", figures.sixteen_bare_pct);
    std::printf("  16 arms idle, running    %6.2f %%  (%.2f x 16 bare timer threads; goal 1.5)\n",
                figures.sixteen_pct,
                figures.sixteen_bare_pct > 0 ? figures.sixteen_pct / figures.sixteen_bare_pct : 0.0);
    return 0;
}
