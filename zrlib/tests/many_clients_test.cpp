// Several clients on the arms of one host scope, each in its own process:
// neighbours on one arm mutex take turns move by move, a client's reads return
// while another client's waited move runs, and a host that has gone is noticed
// by the reads. Moves and positions are counted, never timed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::testing::HostScope;

// Words shared with the forked clients.
template <class T>
T* shared_record() {
    void* p = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : new (p) T();
}

// Runs body in a child process; the child's status is body's result.
template <class Body>
pid_t fork_client(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}

int wait_client(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr float kReach = 0.2f;  // rad of S1 per move

TEST(ManyClients, NeighboursOnOneArmMutexTakeTurnsMoveByMove) {
    // Arms 4 and 5 share one arm mutex. Each client makes four waited moves of
    // S1 as fast as it can; before each it notes how many moves the other had
    // completed, and after it how many more the other completed meanwhile.
    HostScope scope("zmc");
    constexpr int kMoves = 4;
    struct Record {
        std::atomic<int> ready{0};
        std::atomic<int> completed[2]{};
        std::atomic<int> most_waited[2]{};
        std::atomic<int> result[2]{};
    };
    Record* rec = shared_record<Record>();
    ASSERT_NE(rec, nullptr);
    auto client = [rec](int me) {
        const int32_t arm = 4 + me;
        if (zr_opn_arm(arm) != 0 || zr_sta_sim(arm) != 0) return 2;
        rec->ready.fetch_add(1);
        while (rec->ready.load() < 2) usleep(100);
        float angles[7] = {};
        for (int move = 0; move < kMoves; ++move) {
            angles[0] = (move % 2 == 0) ? kReach : 0.0f;
            const int other_before = rec->completed[1 - me].load();
            const int32_t rc = zr_exe_axs(arm, 1, angles, 0);
            const int waited = rec->completed[1 - me].load() - other_before;
            if (rc != 0) {
                rec->result[me].store(rc);
                return 1;
            }
            rec->completed[me].fetch_add(1);
            if (waited > rec->most_waited[me].load()) rec->most_waited[me].store(waited);
        }
        zr_ext_sim(arm);
        return 0;
    };
    const pid_t first = fork_client([&] { return client(0); });
    const pid_t second = fork_client([&] { return client(1); });
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(wait_client(first), 0) << "result " << rec->result[0].load();
    EXPECT_EQ(wait_client(second), 0) << "result " << rec->result[1].load();
    EXPECT_EQ(rec->completed[0].load(), kMoves);
    EXPECT_EQ(rec->completed[1].load(), kMoves);
    EXPECT_LE(rec->most_waited[0].load(), 1) << "arm 4 waited for more than one of arm 5's moves";
    EXPECT_LE(rec->most_waited[1].load(), 1) << "arm 5 waited for more than one of arm 4's moves";
    munmap(rec, sizeof(Record));
}

TEST(ManyClients, ReadsReturnWhileAnotherClientsWaitedMoveRuns) {
    // Another process moves S1 of arm 6 through 1.5 rad with one waited move;
    // this client reads the angles and the error word meanwhile. Each read
    // that sees S1 between start and target while the move has not returned
    // is a read that did not wait for the move.
    HostScope scope("zmr");
    constexpr int32_t kArm = 6;
    constexpr float kTarget = 1.5f;
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    ASSERT_EQ(zr_sta_sim(kArm), 0);
    struct Record {
        std::atomic<int> moving{0};  // 1 just before the move, 2 once it returned
        std::atomic<int> result{-1};
    };
    Record* rec = shared_record<Record>();
    ASSERT_NE(rec, nullptr);
    const pid_t mover = fork_client([&] {
        if (zr_opn_arm(kArm) != 0) return 2;
        float angles[7] = {kTarget};
        rec->moving.store(1);
        rec->result.store(zr_exe_axs(kArm, 1, angles, 0));
        rec->moving.store(2);
        return 0;
    });
    ASSERT_GT(mover, 0);
    while (rec->moving.load() == 0) usleep(100);

    std::set<float> seen_during_move;
    int reads = 0;
    while (rec->moving.load() == 1 && reads < 1000000) {
        float angles[7] = {};
        int32_t error = 0;
        const int32_t agl = zr_get_agl(kArm, angles);
        const int32_t err = zr_get_err(kArm, &error);
        ++reads;
        ASSERT_GE(agl, 0);
        ASSERT_GE(err, 0);
        if (rec->moving.load() != 1) break;  // the move returned during this read
        if (angles[0] > 0.01f && angles[0] < kTarget - 0.01f) seen_during_move.insert(angles[0]);
        usleep(1000);
    }
    EXPECT_EQ(wait_client(mover), 0);
    EXPECT_EQ(rec->result.load(), 0);
    EXPECT_GE(seen_during_move.size(), 10u) << "reads: " << reads;
    float end[7] = {};
    ASSERT_EQ(zr_get_agl(kArm, end), 0);
    EXPECT_NEAR(end[0], kTarget, 1e-3);
    zr_ext_sim(kArm);
    zr_cls_arm(kArm);
    munmap(rec, sizeof(Record));
}

TEST(ManyClients, ReadsReportAHostThatHasGone) {
    HostScope scope("zmg");
    constexpr int32_t kArm = 7;
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    float angles[7] = {};
    ASSERT_EQ(zr_get_agl(kArm, angles), 0);
    const std::vector<pid_t> hosts = zr70::testing::hosts_in_scope(scope.scope(), "7");
    ASSERT_EQ(hosts.size(), 1u);
    ASSERT_EQ(kill(hosts[0], SIGKILL), 0);
    ASSERT_TRUE(zr70::testing::eventually([&] { return !zr70::testing::process_running(hosts[0]); }));

    // The reads keep returning the last published values until they look for
    // the host again; a guard bounds the reads, the test does not time them.
    int32_t rc = 0;
    for (int read = 0; read < 100000 && rc != -4; ++read) {
        rc = zr_get_agl(kArm, angles);
        if (rc != -4) usleep(1000);
    }
    EXPECT_EQ(rc, -4);
    int32_t error = 12345;
    EXPECT_EQ(zr_get_err(kArm, &error), -4);
    EXPECT_EQ(error, 12345) << "the link's own code never lands in the error word";
    int32_t count = 0;
    EXPECT_EQ(zr_get_cnt(kArm, &count), -4);
    zr_cls_arm(kArm);
}

}  // namespace
