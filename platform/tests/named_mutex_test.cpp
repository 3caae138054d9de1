// The named mutex: recursion, exclusion between threads and processes, turns
// in the order asked, and the take-over of a mutex whose owner was killed while
// holding it or whose waiter was killed before its turn.
#include "platform/named_mutex.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.hpp"
#include "platform/names.hpp"
#include "platform/tests/test_scope.hpp"

namespace zr70::platform {
namespace {

class NamedMutexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::use_unique_scope();
        ASSERT_EQ(arm_mutex_name(3, &name_), kOk);
        NamedMutex::remove(name_.c_str());
    }
    void TearDown() override { NamedMutex::remove(name_.c_str()); }

    // Whether another thread can take the mutex within a short wait.
    bool other_thread_can_lock() {
        int rc = kErrSystem;
        std::thread other([&] {
            NamedMutex view;
            if (view.open(name_.c_str()) != kOk) return;
            rc = view.timed_lock(50);
            if (rc == kOk) view.unlock();
        });
        other.join();
        return rc == kOk;
    }

    std::string name_;
};

TEST_F(NamedMutexTest, OwnerMayTakeItAgainAndMustReleaseEachTime) {
    NamedMutex mutex;
    ASSERT_EQ(mutex.open(name_.c_str()), kOk);
    EXPECT_TRUE(other_thread_can_lock());  // created without an owner
    ASSERT_EQ(mutex.lock(), kOk);
    ASSERT_EQ(mutex.lock(), kOk);
    ASSERT_EQ(mutex.timed_lock(10), kOk);
    EXPECT_FALSE(other_thread_can_lock());
    EXPECT_EQ(mutex.unlock(), kOk);
    EXPECT_EQ(mutex.unlock(), kOk);
    EXPECT_FALSE(other_thread_can_lock());
    EXPECT_EQ(mutex.unlock(), kOk);
    EXPECT_TRUE(other_thread_can_lock());
    EXPECT_EQ(mutex.unlock(), kErrState);  // not held any more
}

TEST_F(NamedMutexTest, UnopenedMutexRefusesEveryOperation) {
    NamedMutex mutex;
    EXPECT_EQ(mutex.lock(), kErrState);
    EXPECT_EQ(mutex.timed_lock(1), kErrState);
    EXPECT_EQ(mutex.unlock(), kErrState);
}

TEST_F(NamedMutexTest, HolderKilledWithSigkillIsTakenOver) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedMutex held;
        if (held.open(name_.c_str()) != kOk || held.lock() != kOk || held.lock() != kOk) _exit(1);
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    NamedMutex mutex;
    ASSERT_EQ(mutex.open(name_.c_str()), kOk);
    EXPECT_EQ(mutex.timed_lock(50), kErrTimeout);  // the child holds it
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_EQ(mutex.lock(), kOk);  // taken over, not hung
    EXPECT_FALSE(other_thread_can_lock());
    EXPECT_EQ(mutex.unlock(), kOk);
    EXPECT_TRUE(other_thread_can_lock());  // one release suffices: the dead owner's count is gone
}

TEST_F(NamedMutexTest, AHolderThatAsksAgainQueuesBehindTheWaiter) {
    // Two threads take the mutex 2000 times each. A holder lets go only once
    // the other's turn is taken (or the other has finished); the next hold is
    // then the other's: turns and holds are counted, not timed.
    constexpr int kRounds = 2000;
    struct Hold {
        int thread;
        bool other_waiting;  // at the release
    };
    std::vector<Hold> log;
    log.reserve(2 * kRounds);
    std::atomic<int> ready{0};
    std::atomic<int> finished{0};
    // One view for both threads, so that a race detector sees the one mutex
    // that guards the log.
    NamedMutex view;
    ASSERT_EQ(view.open(name_.c_str()), kOk);
    auto run = [&](int me) {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        for (int round = 0; round < kRounds; ++round) {
            ASSERT_EQ(view.lock(), kOk);
            while (view.turns_taken() < 2 && finished.load() == 0) {
            }
            log.push_back(Hold{me, view.turns_taken() >= 2});
            ASSERT_EQ(view.unlock(), kOk);
        }
        finished.fetch_add(1);
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    ASSERT_EQ(log.size(), size_t{2 * kRounds});
    int handed_over = 0, kept = 0;
    for (size_t k = 0; k + 1 < log.size(); ++k) {
        if (!log[k].other_waiting) continue;
        if (log[k + 1].thread != log[k].thread)
            ++handed_over;
        else
            ++kept;
    }
    EXPECT_EQ(kept, 0) << "a holder took the mutex again past a waiting thread";
    EXPECT_GE(handed_over, kRounds) << "the threads hardly met";
}

TEST_F(NamedMutexTest, ViewsOfOneMutexInOneThreadShareTheHold) {
    NamedMutex first, second;
    ASSERT_EQ(first.open(name_.c_str()), kOk);
    ASSERT_EQ(second.open(name_.c_str()), kOk);
    ASSERT_EQ(first.lock(), kOk);
    ASSERT_EQ(second.timed_lock(10), kOk) << "the thread already holds it";
    EXPECT_EQ(first.turns_taken(), 1);
    EXPECT_EQ(second.unlock(), kOk);
    EXPECT_FALSE(other_thread_can_lock());
    EXPECT_EQ(second.unlock(), kErrState) << "released once through this view already";
    EXPECT_EQ(first.unlock(), kOk);
    EXPECT_TRUE(other_thread_can_lock());
    EXPECT_EQ(first.turns_taken(), 0);
}

TEST_F(NamedMutexTest, AWaiterThatGivesUpHandsItsTurnBack) {
    NamedMutex mutex;
    ASSERT_EQ(mutex.open(name_.c_str()), kOk);
    ASSERT_EQ(mutex.lock(), kOk);
    EXPECT_FALSE(other_thread_can_lock());
    EXPECT_EQ(mutex.turns_taken(), 1) << "the ticket of the waiter that gave up is back";
    EXPECT_EQ(mutex.unlock(), kOk);
    EXPECT_TRUE(other_thread_can_lock());
}

TEST_F(NamedMutexTest, AWaiterKilledBeforeItsTurnDoesNotBlockTheQueue) {
    NamedMutex mutex;
    ASSERT_EQ(mutex.open(name_.c_str()), kOk);
    ASSERT_EQ(mutex.lock(), kOk);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedMutex waiter;
        if (waiter.open(name_.c_str()) != kOk) _exit(1);
        waiter.lock();
        _exit(0);
    }
    // The child's ticket is handed out once two turns are taken.
    int polls = 0;
    while (mutex.turns_taken() < 2 && polls < 100000) {
        ++polls;
        usleep(100);
    }
    ASSERT_EQ(mutex.turns_taken(), 2);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(mutex.unlock(), kOk);  // the turn goes to the dead child

    std::thread next([&] {
        NamedMutex view;
        ASSERT_EQ(view.open(name_.c_str()), kOk);
        ASSERT_EQ(view.timed_lock(5000), kOk) << "the dead waiter's turn is passed over";
        EXPECT_EQ(view.unlock(), kOk);
    });
    next.join();
    EXPECT_EQ(mutex.turns_taken(), 0);
}

TEST_F(NamedMutexTest, ProcessesExcludeEachOther) {
    // Two processes add to a shared counter under the mutex; no increment is lost.
    NamedMutex mutex;
    ASSERT_EQ(mutex.open(name_.c_str()), kOk);
    int* counter = static_cast<int*>(
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(counter, MAP_FAILED);
    *counter = 0;
    constexpr int kRounds = 20000;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    auto add = [&] {
        NamedMutex own;
        if (own.open(name_.c_str()) != kOk) return;
        for (int i = 0; i < kRounds; ++i) {
            own.lock();
            const int value = *counter;
            *counter = value + 1;
            own.unlock();
        }
    };
    add();
    if (child == 0) _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(*counter, 2 * kRounds);
    munmap(counter, sizeof(int));
}

}  // namespace
}  // namespace zr70::platform
