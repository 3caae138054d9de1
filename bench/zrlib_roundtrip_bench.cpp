// Round trips of the arm library with the real simulator host and core: a
// waiting request (zr_rst_ctl) from post to result word, with control stopped
// and with simulation running, the acknowledge time of a request that does not
// wait, and what a client waiting out a long move costs. The reference is the
// bare signal through the same host: block words, channel signal, acknowledge
// counter, without the library; the library's figures are printed as ratios to
// it. The waited zr_rst_ctl is also set beside the bare post-to-completion time
// of the same request (x_completion) and, with control stopped, beside a bare
// futex ping-pong between two processes (x_pingpong; the goal is at most 1.5),
// both measured in the same iterations.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/model/block_layout.hpp"
#include "platform/futex.hpp"
#include "platform/host_channel.hpp"
#include "platform/names.hpp"
#include "platform/process.hpp"
#include "platform/shm.hpp"
#include "platform/timer.hpp"
#include "simhost/start_token.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace pf = zr70::platform;

namespace {

constexpr int32_t kArm = 6;
// S1's each-axis move there and back takes about 2 s at the default speeds.
constexpr float kLongMoveS1Rad = 1.0f;
double g_reference_median_us = 0.0;

struct Stats {
    double median_us = 0.0;
    double p99_us = 0.0;
};

Stats summarise(std::vector<int64_t>& samples) {
    Stats s;
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    s.median_us = static_cast<double>(samples[samples.size() / 2]) / 1000.0;
    s.p99_us = static_cast<double>(samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]) / 1000.0;
    return s;
}

zr70::ReplyArea& reply_of(pf::SharedMemory& block) {
    return reinterpret_cast<zr70::ArmSharedBlock*>(block.data())->host[0].reply;
}

// Opens the arm's block and the host's channel as the library does; without a
// host the benchmark is skipped.
bool attach_to_host(benchmark::State& state, pf::SharedMemory& block, pf::HostChannelSender& sender) {
    std::string name;
    pf::block_name(kArm, &name);
    if (block.open(name.c_str(), pf::kArmBlockSize) != 0 || sender.open(kArm) != 0) {
        state.SkipWithError("no host for the arm");
        return false;
    }
    return true;
}

void spin_until_done_moves(const zr70::ReplyArea& reply, int32_t done) {
    while (zr70::load_acquire(reply.done_count) == done) {
    }
}

void BM_BareSignalToAcknowledge(benchmark::State& state) {
    pf::SharedMemory block;
    pf::HostChannelSender sender;
    if (!attach_to_host(state, block, sender)) return;
    auto* shm = reinterpret_cast<zr70::ArmSharedBlock*>(block.data());
    zr70::ReplyArea& reply = reply_of(block);
    std::vector<int64_t> samples;
    // Taken under the arm mutex, as the library does, so nothing else posts.
    LockMutex(kArm);
    for (auto _ : state) {
        shm->host[0].request.cmd_class = 0;
        shm->host[0].request.cmd_code = 100;
        const int32_t ack = zr70::load_acquire(reply.ack_count);
        const int32_t done = zr70::load_acquire(reply.done_count);
        const int64_t begin = pf::performance_counter();
        zr70::fetch_add_release(reply.req_count, 1);
        sender.signal();
        while (zr70::load_acquire(reply.ack_count) == ack) {
        }
        const int64_t took = pf::performance_counter() - begin;
        state.SetIterationTime(static_cast<double>(took) / 1e9);
        samples.push_back(took);
        spin_until_done_moves(reply, done);
    }
    UnlockMutex(kArm);
    const Stats s = summarise(samples);
    g_reference_median_us = s.median_us;
    state.counters["median_us"] = s.median_us;
    state.counters["p99_us"] = s.p99_us;
}
BENCHMARK(BM_BareSignalToAcknowledge)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// A request that returns after the acknowledge: class 0 code 100 posted with
// zr_req_ctl, timed from the post to the acknowledge.
void BM_NoWaitRequestAcknowledge(benchmark::State& state) {
    pf::SharedMemory block;
    std::string name;
    pf::block_name(kArm, &name);
    if (block.open(name.c_str(), pf::kArmBlockSize) != 0) {
        state.SkipWithError("no block for the arm");
        return;
    }
    const zr70::ReplyArea& reply = reply_of(block);
    std::vector<int64_t> samples;
    const int32_t cls = 0, code = 100;
    int failures = 0;
    for (auto _ : state) {
        LockMutex(kArm);
        zr_map_ctl(kArm);
        zr_cpy_lng(kArm, zr70::kOffCmdClass, reinterpret_cast<intptr_t>(&cls), 2);
        zr_cpy_lng(kArm, zr70::kOffCmdCode, reinterpret_cast<intptr_t>(&code), 2);
        const int32_t done = zr70::load_acquire(reply.done_count);
        const int64_t begin = pf::performance_counter();
        const int32_t rc = zr_req_ctl(kArm, 10);
        const int64_t took = pf::performance_counter() - begin;
        UnlockMutex(kArm);
        if (rc != 0) ++failures;
        state.SetIterationTime(static_cast<double>(took) / 1e9);
        samples.push_back(took);
        // The core finishes the request before the next is timed.
        if (rc == 0) spin_until_done_moves(reply, done);
    }
    const Stats s = summarise(samples);
    state.counters["median_us"] = s.median_us;
    state.counters["p99_us"] = s.p99_us;
    state.counters["failures"] = failures;
    if (g_reference_median_us > 0.0) state.counters["x_bare"] = s.median_us / g_reference_median_us;
}
BENCHMARK(BM_NoWaitRequestAcknowledge)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// A bare futex ping-pong between this process and a child: each side sleeps
// on one shared word until the other changes it and wakes it. One round trip
// is two wake-ups across processes, as a waited request needs at least.
class FutexPingPong {
  public:
    FutexPingPong() {
        void* page =
            mmap(nullptr, sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return;
        word_ = static_cast<uint32_t*>(page);
        *word_ = kIdle;
        child_ = fork();
        if (child_ == 0) answer_until_stopped();
    }
    ~FutexPingPong() {
        if (child_ > 0) {
            set(kStop);
            waitpid(child_, nullptr, 0);
        }
        if (word_ != nullptr) munmap(word_, sizeof(uint32_t));
    }
    FutexPingPong(const FutexPingPong&) = delete;
    FutexPingPong& operator=(const FutexPingPong&) = delete;

    bool ok() const { return child_ > 0; }

    // One round trip in nanoseconds.
    int64_t round_trip() {
        const int64_t begin = pf::performance_counter();
        set(kPing);
        while (get() == kPing) pf::futex_wait(word_, kPing, -1);
        return pf::performance_counter() - begin;
    }

  private:
    static constexpr uint32_t kIdle = 0, kPing = 1, kPong = 2, kStop = 3;

    uint32_t get() const { return std::atomic_ref<uint32_t>(*word_).load(std::memory_order_acquire); }
    void set(uint32_t v) {
        std::atomic_ref<uint32_t>(*word_).store(v, std::memory_order_release);
        pf::futex_wake_all(word_);
    }

    [[noreturn]] void answer_until_stopped() {
        for (;;) {
            const uint32_t seen = get();
            if (seen == kStop) _exit(0);
            if (seen == kPing) {
                set(kPong);
                continue;
            }
            pf::futex_wait(word_, seen, -1);
        }
    }

    uint32_t* word_ = nullptr;
    pid_t child_ = -1;
};

void BM_FutexPingPong(benchmark::State& state) {
    FutexPingPong pingpong;
    if (!pingpong.ok()) {
        state.SkipWithError("no second process");
        return;
    }
    std::vector<int64_t> samples;
    for (auto _ : state) {
        const int64_t took = pingpong.round_trip();
        state.SetIterationTime(static_cast<double>(took) / 1e9);
        samples.push_back(took);
    }
    const Stats s = summarise(samples);
    state.counters["median_us"] = s.median_us;
    state.counters["p99_us"] = s.p99_us;
}
BENCHMARK(BM_FutexPingPong)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// zr_rst_ctl from the first request word to the result word; its completion
// wait looks at the counter for a short while, then sleeps on it until the
// core wakes it. Each iteration also posts the same request (class 0, code
// 100) without the library and times it from the post until the completion
// counter moves (read back to back), and, with control stopped, runs one bare
// futex ping-pong: all medians come from the same stretch of time, so that the
// machine's load weighs on them alike. With simulation running the request
// completes with the next publication of the 2 ms cycle.
void clear_error_round_trips(benchmark::State& state, bool simulating) {
    pf::SharedMemory block;
    pf::HostChannelSender sender;
    if (!attach_to_host(state, block, sender)) return;
    std::optional<FutexPingPong> pingpong;
    if (!simulating) pingpong.emplace();
    if (pingpong && !pingpong->ok()) {
        state.SkipWithError("no second process");
        return;
    }
    if (simulating && zr_sta_sim(kArm) != 0) {
        state.SkipWithError("simulation did not start");
        return;
    }
    auto* shm = reinterpret_cast<zr70::ArmSharedBlock*>(block.data());
    zr70::ReplyArea& reply = reply_of(block);
    std::vector<int64_t> samples, completions, pings;
    int failures = 0;
    for (auto _ : state) {
        if (pingpong) pings.push_back(pingpong->round_trip());

        LockMutex(kArm);
        shm->host[0].request.cmd_class = 0;
        shm->host[0].request.cmd_code = 100;
        const int32_t done = zr70::load_acquire(reply.done_count);
        const int64_t posted = pf::performance_counter();
        zr70::fetch_add_release(reply.req_count, 1);
        sender.signal();
        spin_until_done_moves(reply, done);
        completions.push_back(pf::performance_counter() - posted);
        UnlockMutex(kArm);

        const int64_t begin = pf::performance_counter();
        const int32_t rc = zr_rst_ctl(kArm);
        const int64_t took = pf::performance_counter() - begin;
        if (rc != 0) ++failures;
        state.SetIterationTime(static_cast<double>(took) / 1e9);
        samples.push_back(took);
    }
    if (simulating) zr_ext_sim(kArm);
    const Stats s = summarise(samples);
    const Stats bare = summarise(completions);
    state.counters["median_us"] = s.median_us;
    state.counters["p99_us"] = s.p99_us;
    state.counters["failures"] = failures;
    if (g_reference_median_us > 0.0) state.counters["x_bare"] = s.median_us / g_reference_median_us;
    state.counters["completion_us"] = bare.median_us;
    if (bare.median_us > 0.0) state.counters["x_completion"] = s.median_us / bare.median_us;
    if (pingpong) {
        const Stats ping = summarise(pings);
        state.counters["pingpong_us"] = ping.median_us;
        if (ping.median_us > 0.0) state.counters["x_pingpong"] = s.median_us / ping.median_us;
    }
}

void BM_ClearErrorRoundTrip(benchmark::State& state) {
    clear_error_round_trips(state, false);
}
BENCHMARK(BM_ClearErrorRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_ClearErrorRoundTripSimulating(benchmark::State& state) {
    clear_error_round_trips(state, true);
}
BENCHMARK(BM_ClearErrorRoundTripSimulating)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

double thread_cpu_s() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long thread_wakes() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// A client that waits out long each-axis moves (S1 back and forth, each about
// 2 s, nowait 0): the processor time its thread spends in the waits, as a
// percentage of one processor over the moves' time (the goal is at most 0.1),
// and its wake-ups per move (context switches of the thread).
void BM_WaitedMoveClient(benchmark::State& state) {
    if (zr_sta_sim(kArm) != 0) {
        state.SkipWithError("simulation did not start");
        return;
    }
    float angles[7] = {};
    double cpu = 0.0, wall = 0.0;
    long wakes = 0;
    int moves = 0, failures = 0;
    for (auto _ : state) {
        angles[0] = angles[0] == 0.0f ? kLongMoveS1Rad : 0.0f;
        const double cpu_begin = thread_cpu_s();
        const long wakes_begin = thread_wakes();
        const int64_t begin = pf::performance_counter();
        if (zr_exe_axs(kArm, 1, angles, 0) != 0) ++failures;
        const double took = static_cast<double>(pf::performance_counter() - begin) / 1e9;
        cpu += thread_cpu_s() - cpu_begin;
        wakes += thread_wakes() - wakes_begin;
        wall += took;
        ++moves;
        state.SetIterationTime(took);
    }
    zr_ext_sim(kArm);
    state.counters["move_s"] = moves > 0 ? wall / moves : 0.0;
    state.counters["cpu_pct"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    state.counters["wakes_per_move"] = moves > 0 ? static_cast<double>(wakes) / moves : 0.0;
    state.counters["failures"] = failures;
}
BENCHMARK(BM_WaitedMoveClient)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A scope and folder of this run; the host it starts is ended at the end.
    auto scope = std::make_unique<zr70::testing::HostScope>("zrb");
    pid_t host = -1;
    const int started = pf::start_process(zr70::testing::simhost_path(),
                                          {zr70::kSimhostStartToken, std::to_string(kArm)}, 5000, &host);
    if (started != 0 || zr_opn_arm(kArm) != 0) {
        std::fprintf(stderr, "the simulator host of arm %d did not start (%d)\n", kArm, started);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    zr_cls_arm(kArm);
    zr70::testing::end_host(host);
    scope.reset();
    benchmark::Shutdown();
    return 0;
}
