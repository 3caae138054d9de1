// The named mutex: recursion, exclusion between threads and processes, and the
// take-over of a mutex whose owner was killed while holding it.
#include "platform/named_mutex.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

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
