// The library's link to an arm, through the real simulator host and core:
// opening starts one host, the handshake's counts, a stopped or killed peer,
// the arm mutexes, and the copy primitives' bounds.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/model/block_layout.hpp"
#include "platform/errors.hpp"
#include "platform/futex.hpp"
#include "platform/host_channel.hpp"
#include "platform/named_mutex.hpp"
#include "platform/names.hpp"
#include "platform/shm.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::testing::eventually;
using zr70::testing::hosts_in_scope;
using zr70::testing::HostScope;

// Drives one arm through the exported routines and judges the link by what the shared block shows
// afterwards, chiefly its four counters. A request goes from words in the block, through a post
// and an acknowledge, to a completion count and a result word. Most tests run against the real
// host process, while the completion waits also use a host thread inside the test, so that the
// moment of completion can be chosen. Each test creates its HostScope before it opens an arm, and
// hosts are then looked up by that scope.
constexpr int32_t kArm = 3;
// Bounds are worked out from this size: the last whole word starts at 36864 - 4 = 36860, and a
// word read at 36861 must be refused.
constexpr int32_t kBlockSize = 36864;
constexpr int32_t kTail = 7000;  // in the unused tail of the host area: nobody reads it

// A failed read returns its error code in place of the word, so a -5 or -20 here may mean that the
// arm is not open or the offset is bad, not that the block holds that number.
int32_t word(int32_t offset) {
    return zr_ret_lng(kArm, offset);
}

// req grows with every post, first or repeated, and repost only with the repeated ones, so req -
// repost numbers the separate requests. ack and done are expected to grow by one for each request,
// however often it was posted.
struct Counters {
    int32_t req, repost, ack, done;
};
// These are four separate reads, not one snapshot. Differences between two calls are exact only
// while no request is in progress or the host is stopped.
Counters counters() {
    return {word(zr70::kOffReqCount), word(zr70::kOffRepostCount), word(zr70::kOffAckCount),
            word(zr70::kOffDoneCount)};
}

// Both no host and several hosts give -1. Check for a value above 0 before passing it to kill(),
// because kill(-1, ...) signals every process the user may signal.
pid_t the_host(const HostScope& scope) {
    const std::vector<pid_t> hosts = hosts_in_scope(scope.scope(), std::to_string(kArm));
    return hosts.size() == 1 ? hosts[0] : -1;
}

TEST(LinkArguments, ArmsOutsideTheRangeAreRefusedAndTouchNothing) {
    HostScope scope("zla");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    std::vector<uint8_t> before(kBlockSize);
    // The last argument of the copy routines is the direction: 1 copies from the block to the
    // caller, 2 from the caller to the block, and 3 within the block. The pointer or the offset
    // goes into dst or src to match.
    ASSERT_EQ(zr_mem_cpy(kArm, reinterpret_cast<intptr_t>(before.data()), 0, 2740, 1), 0);
    const Counters c0 = counters();

    int32_t value = 0;
    const auto out = reinterpret_cast<intptr_t>(&value);
    // The accepted arms are 0 to 15, so -1 and 16 are the nearest misses. The two extremes would
    // catch an index computed before the range check.
    for (int32_t arm : {-1, 16, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(arm);
        EXPECT_EQ(zr_opn_arm(arm), -20);
        EXPECT_EQ(memInit(arm), -20);
        EXPECT_EQ(MakeMutex(arm), -20);
        EXPECT_EQ(LockMutex(arm), -20);
        EXPECT_EQ(UnlockMutex(arm), -20);
        EXPECT_EQ(zr_map_ctl(arm), -20);
        EXPECT_EQ(zr_req_ctl(arm, 10), -20);
        EXPECT_EQ(zr_req_sub(arm, 10), -20);
        EXPECT_EQ(zr_fsh_sub(arm), -20);
        // The completion check has no error result: for a bad arm, as for one not opened, it says
        // 0, the same as "finished". A loop that polls for 0 therefore ends instead of spinning.
        EXPECT_EQ(zr_fsh_chk(arm), 0);
        EXPECT_EQ(zr_rst_ctl(arm), -20);
        EXPECT_EQ(zr_sta_sim(arm), -20);
        EXPECT_EQ(zr_ext_sim(arm), -20);
        EXPECT_EQ(zr_cpy_lng(arm, zr70::kOffReqCount, out, 2), -20);
        EXPECT_EQ(zr_cpy_flt(arm, out, zr70::kOffCoreVersion, 1), -20);
        EXPECT_EQ(zr_mem_cpy(arm, 0, out, 4, 2), -20);
        EXPECT_EQ(zr_mem_blk(arm, 0, out, 4, 2), -20);
        EXPECT_EQ(zr_ret_lng(arm, 0), -20);
        EXPECT_EQ(zr_cpy_uby(arm, 0, 0, 0), -20);
        EXPECT_EQ(DestroyMutex(arm), -20);
        EXPECT_EQ(memClose(arm), -20);
        EXPECT_EQ(zr_cls_arm(arm), -20);
    }
    // Only the first 2740 bytes are copied. The rest of both vectors stays zero, so comparing them
    // whole still compares just the request area.
    std::vector<uint8_t> after(kBlockSize);
    ASSERT_EQ(zr_mem_cpy(kArm, reinterpret_cast<intptr_t>(after.data()), 0, 2740, 1), 0);
    EXPECT_EQ(before, after) << "the request area changed";
    const Counters c1 = counters();
    EXPECT_EQ(c1.req, c0.req);
    EXPECT_EQ(c1.repost, c0.repost);
    EXPECT_EQ(c1.ack, c0.ack);
    EXPECT_EQ(hosts_in_scope(scope.scope()).size(), 1u) << "only arm 3 has a host";
}

TEST(LinkArguments, AnArmNotOpenedGivesMinus5AndStartsNoHost) {
    HostScope scope("zlb");
    int32_t value = 0;
    const auto out = reinterpret_cast<intptr_t>(&value);
    EXPECT_EQ(zr_rst_ctl(4), -5);
    EXPECT_EQ(zr_map_ctl(4), -5);
    EXPECT_EQ(zr_req_ctl(4, 10), -5);
    EXPECT_EQ(zr_req_sub(4, 10), -5);
    EXPECT_EQ(zr_fsh_sub(4), -5);
    EXPECT_EQ(zr_fsh_chk(4), 0);
    EXPECT_EQ(zr_cpy_lng(4, out, 0, 1), -5);
    EXPECT_EQ(zr_mem_blk(4, out, 0, 4, 1), -5);
    EXPECT_EQ(zr_ret_lng(4, 0), -5);
    EXPECT_EQ(zr_cpy_uby(4, 0, 0, 0), -5);
    EXPECT_EQ(LockMutex(4), -5) << "no mutex was made";
    // A closed arm is not open any more either; closing twice is harmless.
    EXPECT_EQ(zr_cls_arm(4), 0);
    EXPECT_EQ(zr_cls_arm(4), 0);
    EXPECT_TRUE(hosts_in_scope(scope.scope()).empty());
    EXPECT_EQ(zr_ini_sys(), 0);
    EXPECT_EQ(zr_ter_sys(), 0);
}

TEST(HostStart, FirstOpenStartsOneHostAndASecondProcessStartsNothing) {
    HostScope scope("zlc");
    ASSERT_TRUE(hosts_in_scope(scope.scope()).empty());
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const pid_t host = the_host(scope);
    ASSERT_GT(host, 0) << "exactly one host for arm 3";
    float version = 0.0f;
    ASSERT_EQ(zr_cpy_flt(kArm, reinterpret_cast<intptr_t>(&version), zr70::kOffCoreVersion, 1), 0);
    EXPECT_FLOAT_EQ(version, 3.0f);

    // Opening again in this process reuses the host.
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    ASSERT_EQ(zr_rst_ctl(kArm), 0);
    const int32_t req = word(zr70::kOffReqCount);
    // A count above 0 matters for the second process: if it were given a fresh, zeroed block, it
    // would read 0 there and exit with code 2.
    ASSERT_GT(req, 0);
    // A mark in the block that only this test writes.
    const int32_t mark = 0x5A5A1234;
    ASSERT_EQ(zr_cpy_lng(kArm, kTail, reinterpret_cast<intptr_t>(&mark), 2), 0);

    // Test assertions in the child would be recorded only in its own copy of the framework, so it
    // reports the first failed step through its exit code. It leaves by _exit, which runs no
    // destructors or exit handlers; otherwise the child would also run cleanup meant for the
    // parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 0;
        if (zr_opn_arm(kArm) != 0)
            code = 1;
        else if (zr_ret_lng(kArm, zr70::kOffReqCount) != req)
            code = 2;
        else if (zr_ret_lng(kArm, kTail) != mark)
            code = 3;
        else if (zr_rst_ctl(kArm) != 0)
            code = 4;
        zr_cls_arm(kArm);
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 open, 2 counters, 3 block contents, 4 request";
    EXPECT_EQ(word(zr70::kOffReqCount), req + 1)
        << "the second process's request went through the same block";
    const std::vector<pid_t> hosts = hosts_in_scope(scope.scope());
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0], host);
    EXPECT_EQ(zr_cls_arm(kArm), 0);
    EXPECT_TRUE(zr70::testing::process_running(host)) << "closing leaves the host running";
    EXPECT_EQ(zr_rst_ctl(kArm), -5);
}

TEST(HostStart, ASecondHostForTheArmRefuses) {
    HostScope scope("zld");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const pid_t host = the_host(scope);
    ASSERT_GT(host, 0);
    // "03" and "3" are the same arm; the text names the argument as given.
    const zr70::testing::Captured second =
        zr70::testing::run_capture(zr70::testing::simhost_path(), {zr70::kSimhostStartToken, "03"});
    // The refusal is an ordinary exit with code 0, so a caller can tell it from a normal run only
    // by the printed text.
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_EQ(second.output, "ARM03 simulator is already started.\n");
    EXPECT_TRUE(zr70::testing::process_running(host));
    EXPECT_EQ(zr_rst_ctl(kArm), 0) << "the first host still serves the arm";
}

TEST(Handshake, ClearErrorCompletesOnceAndClearsTheAcknowledgeWords) {
    HostScope scope("zle");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    // A nonzero value is planted so that a later 0 must come from the request. Only the first
    // round shows the clearing; the later rounds start from words that are already 0.
    const int32_t stale = 77;
    ASSERT_EQ(zr_cpy_lng(kArm, zr70::kOffAckClearA, reinterpret_cast<intptr_t>(&stale), 2), 0);
    ASSERT_EQ(zr_cpy_lng(kArm, zr70::kOffAckClearB, reinterpret_cast<intptr_t>(&stale), 2), 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const Counters before = counters();
        EXPECT_EQ(zr_rst_ctl(kArm), 0);
        const Counters after = counters();
        // Read at once and not polled: had the call returned on the acknowledge alone, done could
        // still be at its old value here.
        EXPECT_EQ(after.done - before.done, 1) << "returned only after the completion";
        EXPECT_EQ(after.ack - before.ack, 1);
        EXPECT_EQ(after.req - before.req, 1);
        EXPECT_EQ(after.repost - before.repost, 0);
        EXPECT_EQ(word(zr70::kOffAckClearA), 0);
        EXPECT_EQ(word(zr70::kOffAckClearB), 0);
        EXPECT_EQ(word(zr70::kOffCmdClass), 0);
        EXPECT_EQ(word(zr70::kOffCmdCode), 100);
    }
    // No late second completion.
    const int32_t done = word(zr70::kOffDoneCount);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(word(zr70::kOffDoneCount), done);
}

TEST(Handshake, UnknownCodeCompletesWithTheCoresRefusal) {
    HostScope scope("zlf");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    // The low-level path a request routine runs: words, post, completion poll.
    ASSERT_EQ(LockMutex(kArm), 0);
    ASSERT_EQ(zr_map_ctl(kArm), 0);
    const int32_t cls = 0, code = 7777;
    ASSERT_EQ(zr_cpy_lng(kArm, zr70::kOffCmdClass, reinterpret_cast<intptr_t>(&cls), 2), 0);
    ASSERT_EQ(zr_cpy_lng(kArm, zr70::kOffCmdCode, reinterpret_cast<intptr_t>(&code), 2), 0);
    // Taken before the post, since the core may complete at any moment after it. The class and
    // code words must also be in place by then, because the post only announces what the block
    // already holds.
    const int32_t done = word(zr70::kOffDoneCount);
    // The 0 here means acknowledged, not completed or accepted. Completion is polled for
    // separately, and the core's verdict, -1001 for this code, stands only in the result word,
    // which the next request overwrites.
    ASSERT_EQ(zr_req_ctl(kArm, 10), 0);
    ASSERT_TRUE(eventually([] { return zr_fsh_chk(kArm) == 0; }));
    EXPECT_EQ(word(zr70::kOffDoneCount), done + 1);
    EXPECT_EQ(UnlockMutex(kArm), 0);
    EXPECT_EQ(word(zr70::kOffResultCode), -1001);
    EXPECT_EQ(zr_rst_ctl(kArm), 0);
    EXPECT_EQ(word(zr70::kOffResultCode), 0);
}

TEST(Handshake, StoppedHostGivesMinus4AfterThePassesAndRunsTheRequestAtMostOnceLater) {
    HostScope scope("zlg");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const pid_t host = the_host(scope);
    ASSERT_GT(host, 0);
    ASSERT_EQ(zr_rst_ctl(kArm), 0);

    const Counters before = counters();
    int32_t rc = 0;
    Counters stopped{};
    {
        const zr70::testing::HostsStopped held(scope);
        rc = zr_rst_ctl(kArm);
        // The counters must be read before the block ends and lets the host continue. After that
        // the core may acknowledge at any time, and ack and done would no longer match their old
        // values.
        stopped = counters();
    }
    EXPECT_EQ(rc, -4);
    // One first post and ten repeats make 11 posts. The request number req - repost therefore
    // moves by 11 - 10 = 1, which is why the continued core sees a single request behind all the
    // signals.
    EXPECT_EQ(stopped.req - before.req, 11);
    EXPECT_EQ(stopped.repost - before.repost, 10);
    EXPECT_EQ(stopped.ack, before.ack);
    EXPECT_EQ(stopped.done, before.done);

    // Eleven signals wait for the continued core; it takes the request once.
    ASSERT_TRUE(eventually([&] { return word(zr70::kOffDoneCount) != before.done; }));
    // The wait above ends at the first completion. This pause gives a wrongly repeated run time to
    // show in the counters.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Counters later = counters();
    EXPECT_EQ(later.ack - before.ack, 1);
    EXPECT_EQ(later.done - before.done, 1);

    // The link works on as before.
    EXPECT_EQ(zr_rst_ctl(kArm), 0);
    EXPECT_EQ(counters().done - later.done, 1);
}

TEST(Handshake, ZeroPassesPostOnceAndGiveMinus4AtOnce) {
    HostScope scope("zlh");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const pid_t host = the_host(scope);
    ASSERT_GT(host, 0);
    // zr_req_ctl posts whatever words the block holds, so the test writes them itself. Class 0
    // with code 100 is the same request that zr_rst_ctl sends, and it is harmless when the core
    // takes it later.
    const int32_t cls = 0, code = 100;
    ASSERT_EQ(zr_cpy_lng(kArm, zr70::kOffCmdClass, reinterpret_cast<intptr_t>(&cls), 2), 0);
    ASSERT_EQ(zr_cpy_lng(kArm, zr70::kOffCmdCode, reinterpret_cast<intptr_t>(&code), 2), 0);
    const Counters before = counters();
    int32_t rc = 0;
    Counters posted{};
    {
        const zr70::testing::HostsStopped held(scope);
        rc = zr_req_ctl(kArm, 0);
        posted = counters();
    }
    EXPECT_EQ(rc, -4);
    EXPECT_EQ(posted.req - before.req, 1);
    EXPECT_EQ(posted.repost - before.repost, 0);
    // The one signal still reaches the core.
    EXPECT_TRUE(eventually([&] { return word(zr70::kOffAckCount) != before.ack; }));
}

// A stand-in host in this process: it binds the arm's channel, runs a
// published block, and acknowledges every request; whether and how it
// completes is up to the test. It shows the completion wait apart from the
// core's timing.
class StandInHost {
  public:
    // The block is filled before the channel is bound, so whoever finds the channel also finds a
    // version and an axis count. The axis count is a plain store placed before the release store
    // of the version, so a reader that acquires the version sees both. The thread starts last
    // because it uses the block and the bound server.
    explicit StandInHost(int32_t arm) {
        std::string name;
        EXPECT_EQ(zr70::platform::block_name(arm, &name), 0);
        EXPECT_EQ(block_.open(name.c_str(), zr70::platform::kArmBlockSize), 0);
        reply().axis_count = 7;
        zr70::store_release(reply().core_version, 3.0f);
        EXPECT_EQ(server_.bind(arm), 0);
        thread_ = std::thread([this] {
            server_.run([this](int32_t, int32_t) {
                zr70::ReplyArea& r = reply();
                // Repeated posts of one request raise both counters and leave the difference
                // alone: 1 - 0, 2 - 1 and 3 - 2 all give 1, so the request is acknowledged once.
                // The next request gives 2. Starting last_sequence_ at 0 relies on a block whose
                // counters start at 0.
                const int32_t sequence = zr70::load_acquire(r.req_count) - zr70::load_acquire(r.repost_count);
                if (sequence == last_sequence_) return;
                last_sequence_ = sequence;
                zr70::fetch_add_release(r.ack_count, 1);
            });
        });
    }
    // The thread must be joined before the members go: it uses the block and the server, and
    // destroying a std::thread that is still joinable ends the program.
    ~StandInHost() { die(); }

    zr70::ReplyArea& reply() { return reinterpret_cast<zr70::ArmSharedBlock*>(block_.data())->host[0].reply; }
    // As the core publishes a completion: the result word, the counter, then a wake of its sleepers.
    void complete(int32_t result) {
        // The result comes before the counter's release increment, so a waiter that sees the new
        // count also reads the new result. The wake comes last: a sleeper woken before the
        // increment would find the old count and sleep again.
        zr70::store_release(reply().result_code, result);
        zr70::fetch_add_release(reply().done_count, 1);
        zr70::platform::futex_wake_all(&reply().done_count);
    }
    // The host goes away: its channel is gone.
    void die() {
        // Makes a second call harmless, as when a test calls die() and the destructor follows.
        // Further on, stop() has to come before join(), or the join would wait for a loop that
        // nobody ended, and close() waits until the thread has left the channel.
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
        server_.close();
    }

  private:
    zr70::platform::SharedMemory block_;
    zr70::platform::HostChannelServer server_;
    std::thread thread_;
    int32_t last_sequence_ = 0;
};

// A thread of this process as /proc shows it: the system call it sleeps in
// (-1 while it runs) and the times it has given up the processor so far.
struct ThreadLook {
    // -2 means that nothing could be read, for instance because the thread has ended. It is kept
    // apart from -1 for running, and neither can equal a system call number.
    long syscall = -2;
    long switches = -1;
};
ThreadLook look_at_thread(pid_t tid) {
    ThreadLook look;
    const std::string dir = "/proc/self/task/" + std::to_string(tid);
    std::ifstream call(dir + "/syscall");
    std::string first;
    if (call >> first) look.syscall = first == "running" ? -1 : std::atol(first.c_str());
    std::ifstream status(dir + "/status");
    // The prefix test at position 0 keeps out the line "nonvoluntary_ctxt_switches:", which
    // contains the same words. The name with its colon is 24 characters long, so the number is
    // read from there on, and atol skips the tab.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) look.switches = std::atol(line.c_str() + 24);
    return look;
}

// Tells only that the thread sleeps in some futex call at this instant, not on which word. While a
// test's tid is still 0 there is no such thread folder, so the answer is false and the polling
// goes on.
bool asleep_in_futex(pid_t tid) {
    return look_at_thread(tid).syscall == SYS_futex;
}

TEST(CompletionWait, SleepsOnTheCounterUntilTheCompletionWakesIt) {
    HostScope scope("zli");
    StandInHost host(kArm);
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    std::atomic<pid_t> tid{0};
    // Starts at 1, a value the request is not expected to return, so a 1 later on means that the
    // call has not come back.
    std::atomic<int32_t> rc{1};
    std::thread client([&] {
        tid = static_cast<pid_t>(syscall(SYS_gettid));
        rc = zr_rst_ctl(kArm);
    });
    // Waiting for the acknowledge first makes sure that the sleep looked for next belongs to the
    // completion wait and not to the wait for the acknowledge.
    ASSERT_TRUE(eventually([&] { return zr70::load_acquire(host.reply().ack_count) == 1; }));
    ASSERT_TRUE(eventually([&] { return asleep_in_futex(tid); }));
    const long asleep = look_at_thread(tid).switches;
    const auto since = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long woken = look_at_thread(tid).switches - asleep;
    // Measured after the second look, so a slow machine widens the allowance too. The division
    // drops fractions: 100 ms gives 0 and permits one wake, while 600 ms gives 2 and permits
    // three. A wait that polled every few milliseconds would go far beyond that.
    const auto held = std::chrono::steady_clock::now() - since;
    EXPECT_EQ(rc, 1) << "still waiting after the acknowledge";
    // The sleep ends only for a look for the host, one per 250 ms, or the completion.
    EXPECT_LE(woken, 1 + held / std::chrono::milliseconds(250)) << "the wait polls";
    host.complete(-1234);
    client.join();
    EXPECT_EQ(rc, -1234);
}

TEST(CompletionWait, GivesMinus4WhenTheHostDiesWhileWaiting) {
    HostScope scope("zlj");
    StandInHost host(kArm);
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    std::atomic<int32_t> rc{1};
    std::thread client([&] { rc = zr_rst_ctl(kArm); });
    ASSERT_TRUE(eventually([&] { return zr70::load_acquire(host.reply().ack_count) == 1; }));
    // The request is already acknowledged and nobody will raise or wake the counter now. The
    // client can get out only by looking for its host between sleeps. The request after it gets
    // its -4 another way, by never being acknowledged.
    host.die();
    client.join();
    EXPECT_EQ(rc, -4);
    EXPECT_EQ(zr_rst_ctl(kArm), -4) << "a request to a dead host is not acknowledged";
}

TEST(CompletionWait, AWaitedMoveGivesMinus4WhenItsHostIsKilled) {
    HostScope scope("zlk");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const pid_t host = the_host(scope);
    ASSERT_GT(host, 0);
    ASSERT_EQ(zr_sta_sim(kArm), 0);
    std::atomic<pid_t> tid{0};
    // A future can be waited on with a time limit, which a plain join cannot. That lets the test
    // check that the move is still running and later put a bound on its return.
    std::promise<int32_t> result;
    std::future<int32_t> rc = result.get_future();
    std::thread client([&] {
        tid = static_cast<pid_t>(syscall(SYS_gettid));
        float angles[7] = {1.5f, 0, 0, 0, 0, 0, 0};  // S1 a quarter turn: a move of seconds
        result.set_value(zr_exe_axs(kArm, 1, angles, 0));
    });
    ASSERT_TRUE(eventually([&] { return asleep_in_futex(tid); }));
    ASSERT_EQ(rc.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the move is under way";
    ASSERT_EQ(kill(host, SIGKILL), 0);
    // Bounded only so that a wait that never ends fails instead of hanging the test.
    const bool returned = rc.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!returned) {
        client.detach();
        FAIL() << "the waited move did not return after its host was killed";
    }
    client.join();
    EXPECT_EQ(rc.get(), -4);
    EXPECT_EQ(zr_get_agl(kArm, std::array<float, 7>{}.data()), -4) << "readers see the host gone too";
    zr_cls_arm(kArm);
}

TEST(ArmMutex, ArmsTwoAndThreeShareOneMutex) {
    HostScope scope("zln");
    std::string two, three, fourteen, fifteen, expected;
    ASSERT_EQ(zr70::platform::arm_mutex_name(2, &two), 0);
    ASSERT_EQ(zr70::platform::arm_mutex_name(3, &three), 0);
    ASSERT_EQ(zr70::platform::arm_mutex_name(14, &fourteen), 0);
    ASSERT_EQ(zr70::platform::arm_mutex_name(15, &fifteen), 0);
    // In both pairs checked here the odd arm takes the name of the even one below it: 3 gives
    // ArmMutex-02 and 15 gives ArmMutex-14. Code that holds arm 3's mutex therefore holds up arm 2
    // as well.
    ASSERT_EQ(zr70::platform::scoped_name("ArmMutex-02", &expected), 0);
    EXPECT_EQ(three, expected);
    EXPECT_EQ(two, expected);
    ASSERT_EQ(zr70::platform::scoped_name("ArmMutex-14", &expected), 0);
    EXPECT_EQ(fifteen, expected);

    DestroyMutex(3);  // a handle an earlier test of this process made in its own scope
    ASSERT_EQ(MakeMutex(3), 0);
    ASSERT_EQ(MakeMutex(3), 0) << "making it again keeps the handle";
    ASSERT_EQ(LockMutex(3), 0);
    // Locks are counted, so two locks need two unlocks. After the first UnlockMutex another thread
    // still times out, and only after the second does it get the mutex.
    ASSERT_EQ(LockMutex(3), 0) << "recursive";
    // The attempt needs a thread of its own, because the mutex is recursive and would let the
    // holding thread in again. It opens the mutex by name through a separate handle and waits at
    // most 50 ms. A result of -100 means that the open failed, so it cannot be taken for a
    // timeout.
    auto try_from_other_thread = [](int arm) {
        int rc = -100;
        std::thread other([&] {
            std::string name;
            zr70::platform::arm_mutex_name(arm, &name);
            zr70::platform::NamedMutex mutex;
            if (mutex.open(name.c_str()) != 0) return;
            rc = mutex.timed_lock(50);
            if (rc == 0) mutex.unlock();
        });
        other.join();
        return rc;
    };
    EXPECT_EQ(try_from_other_thread(2), zr70::platform::kErrTimeout) << "arm 2 waits for arm 3's holder";
    EXPECT_EQ(try_from_other_thread(4), 0) << "arm 4 has a mutex of its own";
    EXPECT_EQ(UnlockMutex(3), 0);
    EXPECT_EQ(try_from_other_thread(2), zr70::platform::kErrTimeout) << "still held once";
    EXPECT_EQ(UnlockMutex(3), 0);
    EXPECT_EQ(try_from_other_thread(2), 0);
    EXPECT_EQ(DestroyMutex(3), 0);
    EXPECT_EQ(LockMutex(3), -5);
}

// The client that dies holding the mutex is this test program started once
// more (a fresh process, not a fork of a threaded one): with the variable below
// set it takes the arm mutex before main, says so on the given descriptor and
// waits to be killed.
constexpr char kHolderVariable[] = "ZR70_TEST_MUTEX_HOLDER_FD";
// Runs while the program's static objects are set up. In a normal run the variable is missing and
// it returns false at once. In the holder process it never returns, so no test runs there. The
// byte sent is 1 only when both making and locking the mutex worked, so the parent can tell
// failure from success.
[[maybe_unused]] const bool holder_started = [] {
    const char* fd_text = std::getenv(kHolderVariable);
    if (fd_text == nullptr) return false;
    const int fd = std::atoi(fd_text);
    const char byte = (MakeMutex(kArm) == 0 && LockMutex(kArm) == 0) ? 1 : 0;
    if (write(fd, &byte, 1) != 1) _exit(1);
    for (;;) pause();
}();

TEST(ArmMutex, AClientKilledHoldingTheMutexDoesNotBlockTheNext) {
    HostScope scope("zlk");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // A descriptor made by pipe() stays open across the start of a new program, so the number
    // written here names the same pipe end in the child.
    const std::string fd_entry = std::string(kHolderVariable) + "=" + std::to_string(ready[1]);
    std::vector<std::string> env_text{fd_entry};
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    std::vector<char*> env;
    // The pointers are taken only once env_text is complete, since adding a string could move the
    // ones already stored. env_text must outlive the spawn call, and the list has to end with a
    // null pointer.
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv, env.data()), 0);
    // With the parent's write end closed, a child that dies early leaves the pipe without a
    // writer. The read then returns 0 and the test fails instead of waiting forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(byte, 1) << "the child took the mutex";
    // SIGKILL cannot be caught, so the child has no chance to unlock. The waitpid that follows
    // makes sure it is really gone before the mutex is tried.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    // Bounded probe first, so that a fault fails the test rather than hangs it.
    std::string name;
    ASSERT_EQ(zr70::platform::arm_mutex_name(kArm, &name), 0);
    zr70::platform::NamedMutex probe;
    ASSERT_EQ(probe.open(name.c_str()), 0);
    // The holder never unlocked, so a 0 shows that its death released the mutex to the next taker.
    ASSERT_EQ(probe.timed_lock(5000), 0);
    ASSERT_EQ(probe.unlock(), 0);
    EXPECT_EQ(zr_rst_ctl(kArm), 0);
}

// The word routine takes no length, so len is unused for kind 0 and its rows hold 0 there.
struct CopyCase {
    const char* what;
    int kind;  // 0 word, 1 bytes (zr_mem_cpy), 2 bytes (zr_mem_blk)
    int32_t dir;
    int64_t dst, src;  // block offsets; -9 stands for the caller's buffer, -8 for NULL
    int32_t len;
    int32_t expected;
};

TEST(CopyPrimitives, AccessesStayInsideTheBlock) {
    HostScope scope("zll");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    // These markers are replaced before the call, so a row cannot use -9 or -8 as a real offset.
    // The negative offset rows use -4 for that reason.
    constexpr int64_t kBuf = -9, kNull = -8;
    // An access fits when offset plus length is at most 36864: 36848 + 16 just fits, 36849 + 16
    // does not. Direction 3 of the byte routines also writes one zero after the data, so 36848 +
    // 16 + 1 = 36865 is refused and 36847 + 16 + 1 = 36864 passes. A zero length succeeds even
    // with a null destination and an offset at the very end. 7000 + INT32_MAX does not fit in 32
    // bits, so that row catches a sum that wraps.
    const CopyCase cases[] = {
        {"last word read", 0, 1, kBuf, kBlockSize - 4, 0, 0},
        {"word past the end", 0, 1, kBuf, kBlockSize - 3, 0, -20},
        {"negative offset", 0, 1, kBuf, -4, 0, -20},
        {"huge offset", 0, 1, kBuf, INT32_MAX, 0, -20},
        {"word write at the end", 0, 2, kBlockSize - 4, kBuf, 0, 0},
        {"word write past the end", 0, 2, kBlockSize, kBuf, 0, -20},
        {"NULL destination", 0, 1, kNull, 0, 0, -20},
        {"NULL source", 0, 2, kTail, kNull, 0, -20},
        {"block to block", 0, 3, kTail, kTail + 4, 0, 0},
        {"block to block past the end", 0, 3, kBlockSize - 2, kTail, 0, -20},
        {"unknown direction does nothing", 0, 4, kNull, -4, 0, 0},
        {"bytes to the last byte", 1, 1, kBuf, kBlockSize - 16, 16, 0},
        {"bytes one past the end", 1, 1, kBuf, kBlockSize - 15, 16, -20},
        {"negative length", 1, 1, kBuf, 0, -1, -20},
        {"length overflowing the offset", 2, 2, kTail, kBuf, INT32_MAX, -20},
        {"zero length", 2, 1, kNull, kBlockSize, 0, 0},
        {"widening copy needs one byte more", 2, 3, kBlockSize - 16, kTail, 16, -20},
        {"widening copy that fits", 1, 3, kBlockSize - 17, kTail, 16, 0},
    };
    uint8_t buffer[64] = {};
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The routines take addresses and offsets in the same integer type, and the direction
        // alone decides which is meant. A row whose marker does not match its direction would pass
        // an address as an offset.
        auto resolve = [&](int64_t v) -> intptr_t {
            if (v == kBuf) return reinterpret_cast<intptr_t>(buffer);
            if (v == kNull) return 0;
            return static_cast<intptr_t>(v);
        };
        const intptr_t dst = resolve(c.dst), src = resolve(c.src);
        int32_t rc;
        if (c.kind == 0)
            rc = zr_cpy_lng(kArm, dst, src, c.dir);
        else if (c.kind == 1)
            rc = zr_mem_cpy(kArm, dst, src, c.len, c.dir);
        else
            rc = zr_mem_blk(kArm, dst, src, c.len, c.dir);
        EXPECT_EQ(rc, c.expected);
    }
    EXPECT_EQ(zr_ret_lng(kArm, kBlockSize - 4), 0);
    EXPECT_EQ(zr_ret_lng(kArm, kBlockSize - 3), -20);
    EXPECT_EQ(zr_ret_lng(kArm, -1), -20);
}

TEST(CopyPrimitives, WordsBytesAndTheWideningCopy) {
    HostScope scope("zlm");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const char text[] = "arm";
    // The 9s make every write visible. Three letters are stored without the string's own ending
    // zero, so the 0 at index 3 can come only from the copy within the block, and the 9s from
    // index 4 on show that it wrote just one.
    const uint8_t filler[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_EQ(zr_mem_cpy(kArm, kTail + 100, reinterpret_cast<intptr_t>(filler), 8, 2), 0);
    ASSERT_EQ(zr_mem_cpy(kArm, kTail, reinterpret_cast<intptr_t>(text), 3, 2), 0);
    ASSERT_EQ(zr_mem_blk(kArm, kTail + 100, kTail, 3, 3), 0);
    uint8_t out[8] = {};
    ASSERT_EQ(zr_mem_blk(kArm, reinterpret_cast<intptr_t>(out), kTail + 100, 8, 1), 0);
    const uint8_t expected[8] = {'a', 'r', 'm', 0, 9, 9, 9, 9};
    EXPECT_EQ(std::memcmp(out, expected, sizeof out), 0) << "bytes in order, one zero after, nothing more";

    const float real = 2.5f;
    float back = 0.0f;
    ASSERT_EQ(zr_cpy_flt(kArm, kTail + 20, reinterpret_cast<intptr_t>(&real), 2), 0);
    // Sends the value through all three directions, into the block, across it and out again, so
    // the final comparison covers each of them.
    ASSERT_EQ(zr_cpy_flt(kArm, kTail + 24, kTail + 20, 3), 0);
    ASSERT_EQ(zr_cpy_flt(kArm, reinterpret_cast<intptr_t>(&back), kTail + 24, 1), 0);
    EXPECT_EQ(back, 2.5f);
    const int32_t number = -123456;
    ASSERT_EQ(zr_cpy_lng(kArm, kTail + 31, reinterpret_cast<intptr_t>(&number), 2), 0) << "unaligned";
    int32_t read_back = 0;
    ASSERT_EQ(zr_cpy_lng(kArm, reinterpret_cast<intptr_t>(&read_back), kTail + 31, 1), 0);
    EXPECT_EQ(read_back, number);
    EXPECT_EQ(zr_ret_lng(kArm, zr70::kOffAxisCount), 6) << "a six-axis arm without a parameter file";
}

TEST(LinkExports, TheLinkRoutinesAreBoundByOrdinal) {
    EXPECT_EQ(zrlib_proc_by_ordinal(3), reinterpret_cast<void*>(&zr_opn_arm));
    const std::pair<int32_t, void*> bound[] = {
        {1, reinterpret_cast<void*>(&zr_ini_sys)},     {2, reinterpret_cast<void*>(&zr_ter_sys)},
        {4, reinterpret_cast<void*>(&zr_cls_arm)},     {68, reinterpret_cast<void*>(&zr_map_ctl)},
        {69, reinterpret_cast<void*>(&zr_req_ctl)},    {70, reinterpret_cast<void*>(&zr_rst_ctl)},
        {72, reinterpret_cast<void*>(&zr_sta_sim)},    {73, reinterpret_cast<void*>(&zr_ext_sim)},
        {107, reinterpret_cast<void*>(&zr_mem_cpy)},   {108, reinterpret_cast<void*>(&zr_cpy_flt)},
        {109, reinterpret_cast<void*>(&zr_cpy_lng)},   {110, reinterpret_cast<void*>(&zr_cpy_uby)},
        {111, reinterpret_cast<void*>(&zr_ret_lng)},   {112, reinterpret_cast<void*>(&MakeMutex)},
        {113, reinterpret_cast<void*>(&DestroyMutex)}, {114, reinterpret_cast<void*>(&LockMutex)},
        {115, reinterpret_cast<void*>(&UnlockMutex)},  {129, reinterpret_cast<void*>(&zr_fsh_chk)},
        {177, reinterpret_cast<void*>(&memClose)},     {178, reinterpret_cast<void*>(&memInit)},
        {179, reinterpret_cast<void*>(&zr_fsh_sub)},   {182, reinterpret_cast<void*>(&zr_mem_blk)},
        {183, reinterpret_cast<void*>(&zr_req_sub)},
    };
    // A caller that binds by ordinal knows only the number, so a shifted table would silently hand
    // it a different routine. Comparing addresses catches that, where checking for a non-null
    // result would not.
    for (const auto& [ordinal, address] : bound) {
        SCOPED_TRACE(ordinal);
        EXPECT_EQ(zrlib_proc_by_ordinal(ordinal), address);
    }
}

}  // namespace
