// Round trips of the arm library with the real simulator host and core: a
// waiting request (zr_rst_ctl) from post to result word, and the acknowledge
// time of a request that does not wait. The reference is the bare signal
// through the same host: block words, channel signal, acknowledge counter,
// without the library; the library's figures are printed as ratios to it. The
// waited zr_rst_ctl is also set beside the bare post-to-completion time of the
// same request, measured in the same run (x_completion; the goal is at most 1.15).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/model/block_layout.hpp"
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

// zr_rst_ctl from the first request word to the result word; its completion
// wait yields, then sleeps on the completion counter until the core wakes it.
// Each iteration also posts the same request (class 0, code 100) without the
// library and times it from the post until the completion counter moves (read
// back to back): both medians come from the same stretch of time, so that the
// machine's load weighs on both alike.
void BM_ClearErrorRoundTrip(benchmark::State& state) {
    pf::SharedMemory block;
    pf::HostChannelSender sender;
    if (!attach_to_host(state, block, sender)) return;
    auto* shm = reinterpret_cast<zr70::ArmSharedBlock*>(block.data());
    zr70::ReplyArea& reply = reply_of(block);
    std::vector<int64_t> samples, completions;
    int failures = 0;
    for (auto _ : state) {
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
    const Stats s = summarise(samples);
    const Stats bare = summarise(completions);
    state.counters["median_us"] = s.median_us;
    state.counters["p99_us"] = s.p99_us;
    state.counters["failures"] = failures;
    if (g_reference_median_us > 0.0) state.counters["x_bare"] = s.median_us / g_reference_median_us;
    state.counters["completion_us"] = bare.median_us;
    if (bare.median_us > 0.0) state.counters["x_completion"] = s.median_us / bare.median_us;
}
BENCHMARK(BM_ClearErrorRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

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
