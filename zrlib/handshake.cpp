// The request handshake with the core: post a request, wait for its
// acknowledge in timed passes with re-posts, wait for its completion, and read
// the arm's result word; the request and reader skeletons built on them.
#include <sched.h>

#include <chrono>
#include <thread>

#include "platform/futex.hpp"
#include "zrlib/link.hpp"
#include "zrlib/link_state.hpp"
#include "zrlib/zrlib.h"

namespace zrlib {

namespace {

using Clock = std::chrono::steady_clock;
using zr70::fetch_add_release;
using zr70::load_acquire;
using zr70::store_release;

// Each pass first reads the acknowledge counter back to back (as many reads as
// the channel's pass has), then yields for a short while and then sleeps in
// short steps until the pass's budget is spent. A signal reaches the core in
// tens of microseconds to milliseconds, so a pass of plain reads alone would
// re-post nearly every request; a budget makes -4 mean that the core did not
// answer for about a second.
constexpr auto kPassBudget = std::chrono::milliseconds(100);
constexpr auto kYieldPhase = std::chrono::milliseconds(2);
constexpr auto kSleepStep = std::chrono::microseconds(100);
constexpr int kMainPassReads = 1000;
constexpr int kSubPassReads = 100;

// zr_fsh_chk and zr_fsh_sub sleep 1 ms per call. Completion waits look at
// the counter back to back for about as long as a request takes the core while
// control is stopped, then sleep on the counter until the core's publication
// wakes them (it stores the counter, then wakes its sleepers; the sleep starts
// only while the counter still holds the value looked at, so no wake is lost).
// A sleep ends at the latest when the arm's host is due to be looked for.
constexpr auto kCompletionPoll = std::chrono::milliseconds(1);
constexpr auto kCompletionSpin = std::chrono::microseconds(50);
constexpr int64_t kHostLookUs = 250'000;

// The main channel counts completions in done_count, the sub channel in
// sub_done_count; each has its snapshot and armed value in the view.
struct Channel {
    bool sub;
    int reads_per_pass;

    const int32_t& counter(const zr70::ReplyArea& reply) const {
        return sub ? reply.sub_done_count : reply.done_count;
    }
    std::atomic<int32_t>& snapshot(ArmView& view) const {
        return sub ? view.sub_snapshot : view.done_snapshot;
    }
    std::atomic<int32_t>& armed(ArmView& view) const { return sub ? view.sub_armed : view.done_armed; }
};
constexpr Channel kMain{false, kMainPassReads};
constexpr Channel kSub{true, kSubPassReads};

bool acknowledged_within_pass(const zr70::ReplyArea& reply, int32_t snapshot, int reads) {
    for (int i = 0; i < reads; ++i)
        if (load_acquire(reply.ack_count) != snapshot) return true;
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (load_acquire(reply.ack_count) != snapshot) return true;
        const Clock::duration spent = Clock::now() - start;
        if (spent >= kPassBudget) return false;
        if (spent < kYieldPhase)
            sched_yield();
        else
            std::this_thread::sleep_for(kSleepStep);
    }
}

void rearm_main(ArmView& view) {
    view.done_armed.store(view.done_snapshot.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

// Posting and acknowledge on one channel: 0 or -4.
int32_t post_request(ArmView& view, const Channel& channel, int32_t passes) {
    zr70::ReplyArea& reply = view.reply();
    const int32_t ack = load_acquire(reply.ack_count);
    view.ack_snapshot.store(ack, std::memory_order_relaxed);
    std::atomic<int32_t>& snapshot = channel.snapshot(view);
    std::atomic<int32_t>& armed = channel.armed(view);
    const int32_t previous = snapshot.load(std::memory_order_relaxed);
    const int32_t done = load_acquire(channel.counter(reply));
    snapshot.store(done, std::memory_order_relaxed);
    armed.store(done, std::memory_order_relaxed);

    // The request words are in place: the release makes them visible to the
    // core before the count that announces them.
    fetch_add_release(reply.req_count, 1);
    signal_host(view);
    for (int32_t pass = 0; pass < passes; ++pass) {
        if (acknowledged_within_pass(reply, ack, channel.reads_per_pass)) {
            store_release(reply.ack_clear_a, 0);
            store_release(reply.ack_clear_b, 0);
            return kOk;
        }
        // A re-post counts in both words, so the core sees the same request
        // (req_count - repost_count) and does not run it twice.
        fetch_add_release(reply.repost_count, 1);
        fetch_add_release(reply.req_count, 1);
        signal_host(view);
    }
    // A later completion poll compares with the count before this request.
    snapshot.store(previous, std::memory_order_relaxed);
    armed.store(previous, std::memory_order_relaxed);
    return kErrNoAcknowledge;
}

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Waits until the channel's counter leaves its armed value: 0, or -4 when the
// arm's host has gone (a stopped host is waited for).
int32_t wait_completion(ArmView& view, const Channel& channel) {
    const int32_t& counter = channel.counter(view.reply());
    if (!channel.sub) rearm_main(view);
    // The arm mutex is held, so the armed value stays as it is for the whole wait.
    const int32_t armed = channel.armed(view).load(std::memory_order_relaxed);
    const Clock::time_point spin_end = Clock::now() + kCompletionSpin;
    do {
        if (load_acquire(counter) != armed) return kOk;
        cpu_relax();
    } while (Clock::now() < spin_end);
    for (;;) {
        if (host_seen_gone(view)) return kErrNoAcknowledge;
        zr70::platform::futex_wait(&counter, armed, kHostLookUs);
        if (load_acquire(counter) != armed) return kOk;
    }
}

// The arm's result word: one 32-bit word read atomically, without the arm
// mutex, so that a reader never waits for another client's command. -4 once
// the arm's host has gone.
int32_t result_word(ArmView& view) {
    rearm_main(view);
    if (host_seen_gone(view)) return kErrNoAcknowledge;
    return load_acquire(view.reply().result_code);
}

// A client that died holding the arm's mutex may have left a point transfer open in the core.
// The first request after the take-over ends it (class 3 code 40 with phase 0, which keeps the
// arm's error word), so that no later transfer continues it: 0 or -4.
int32_t end_transfers_of_dead_holder(int32_t arm, ArmView& view) {
    const auto mutex = mutex_of(arm);
    if (!mutex || !mutex->take_dead_holder_notice()) return kOk;
    zr70::RequestBlock& request = view.shm().host[0].request;
    store_release(request.cmd_class, zr70::kClassData);
    store_release(request.cmd_code, zr70::kCmdDownloadPoint);
    store_release(request.cmd_arg0, zr70::kPhaseEndTransfers);
    const int32_t rc = post_request(view, kMain, kRequestPasses);
    return rc != kOk ? rc : wait_completion(view, kMain);
}

// -20, -5 or 0 with the view of the arm.
int32_t open_view(int32_t arm, std::shared_ptr<ArmView>* view) {
    if (!valid_arm(arm)) return kErrNoArm;
    *view = view_of(arm);
    return *view ? kOk : kErrNotOpened;
}

}  // namespace

int32_t run_request(int32_t arm, WaitKind wait, const RequestFill& fill) {
    std::shared_ptr<ArmView> view;
    int32_t rc = open_view(arm, &view);
    if (rc != kOk) return rc;
    ArmLock hold(arm);
    if (hold.result() != kOk) return hold.result();
    rearm_main(*view);
    rc = end_transfers_of_dead_holder(arm, *view);
    if (rc != kOk) return rc;
    if (fill) {
        zr70::HostArea& area = view->shm().host[0];
        RequestFrame frame{area.request, area.request2, area.reply};
        rc = fill(frame);
        if (rc < 0) return rc;
        if (rc == kSendNothing) return kOk;
    }
    const Channel& channel = wait == WaitKind::kSubChannel ? kSub : kMain;
    rc = post_request(*view, channel, kRequestPasses);
    if (rc != kOk) return rc;
    if (wait != WaitKind::kAcknowledge) {
        rc = wait_completion(*view, channel);
        if (rc != kOk) return rc;
    }
    // Read while held, so that the word is this request's and not a later one's.
    rc = result_word(*view);
    hold.release();
    return rc;
}

int32_t run_command(int32_t arm, int32_t cmd_class, int32_t cmd_code, WaitKind wait,
                    const RequestFill& fill) {
    return run_request(arm, wait, [&](RequestFrame& frame) -> int32_t {
        zr70::store_release(frame.request.cmd_class, cmd_class);
        zr70::store_release(frame.request.cmd_code, cmd_code);
        return fill ? fill(frame) : kOk;
    });
}

int32_t run_reader(int32_t arm, const ReplyCopy& copy) {
    std::shared_ptr<ArmView> view;
    const int32_t rc = open_view(arm, &view);
    if (rc != kOk) return rc;
    rearm_main(*view);
    if (copy) {
        const int32_t copied = copy(view->reply());
        if (copied < 0) return copied;
    }
    return result_word(*view);
}

int32_t read_command_result(int32_t arm) {
    std::shared_ptr<ArmView> view;
    const int32_t rc = open_view(arm, &view);
    if (rc != kOk) return rc;
    return result_word(*view);
}

}  // namespace zrlib

using namespace zrlib;

extern "C" {

int32_t zr_map_ctl(int32_t arm) {
    std::shared_ptr<ArmView> view;
    const int32_t rc = open_view(arm, &view);
    if (rc != kOk) return rc;
    rearm_main(*view);
    return kOk;
}

int32_t zr_req_ctl(int32_t arm, int32_t passes) {
    std::shared_ptr<ArmView> view;
    const int32_t rc = open_view(arm, &view);
    if (rc != kOk) return rc;
    return post_request(*view, kMain, passes < 0 ? 0 : passes);
}

int32_t zr_req_sub(int32_t arm, int32_t passes) {
    std::shared_ptr<ArmView> view;
    const int32_t rc = open_view(arm, &view);
    if (rc != kOk) return rc;
    return post_request(*view, kSub, passes < 0 ? 0 : passes);
}

int32_t zr_fsh_chk(int32_t arm) {
    std::shared_ptr<ArmView> view;
    // An arm that is not open has nothing to wait for: report it complete, so
    // that a polling loop ends (its result word then tells why).
    if (open_view(arm, &view) != kOk) return 0;
    rearm_main(*view);
    std::this_thread::sleep_for(kCompletionPoll);
    return load_acquire(view->reply().done_count) == view->done_armed.load(std::memory_order_relaxed) ? 1 : 0;
}

int32_t zr_fsh_sub(int32_t arm) {
    std::shared_ptr<ArmView> view;
    const int32_t rc = open_view(arm, &view);
    if (rc != kOk) return rc;
    std::this_thread::sleep_for(kCompletionPoll);
    return load_acquire(view->reply().sub_done_count) == view->sub_armed.load(std::memory_order_relaxed) ? 1
                                                                                                         : 0;
}

}  // extern "C"
