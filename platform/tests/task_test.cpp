// Tasks: nothing runs before resume, queues keep the posting order, and a
// never-resumed task ends cleanly.
#include "platform/task.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/errors.hpp"

namespace zr70::platform {
namespace {

// Drives TaskThread through create_suspended, resume and join, and tests message queues both as a
// task's inbox and alone. Calls that do not fit the task's state, such as a second resume or a
// join before any creation, are expected to return kErrState. Data a task writes without a lock is
// read only after join, which orders those writes before the test's reads.
TEST(TaskThreadTest, RunsOnlyAfterResumeAndReturnsItsResult) {
    std::atomic<int> runs{0};
    TaskThread task;
    ASSERT_EQ(task.create_suspended(
                  [&] {
                      runs.fetch_add(1);
                      return 7;
                  },
                  TaskPriority::highest),
              kOk);
    EXPECT_EQ(task.create_suspended([] { return 0; }, TaskPriority::normal), kErrState);
    // Messages may wait for a task that does not run yet.
    task.queue()->post({kAppMessageBase + 1, 2, 3});
    // A task that started too early gets 50 ms to show itself in runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(task.queue()->size(), 1u);
    ASSERT_EQ(task.resume(), kOk);
    EXPECT_EQ(task.resume(), kErrState);
    int exit_code = 0;
    ASSERT_EQ(task.join(&exit_code), kOk);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(exit_code, 7);
}

TEST(TaskThreadTest, NeverResumedTaskEndsWithoutRunning) {
    std::atomic<int> runs{0};
    {
        // The task lives in an inner scope so that its destructor has finished before runs is
        // checked; runs is captured by reference and must outlive it.
        TaskThread task;
        ASSERT_EQ(task.create_suspended(
                      [&] {
                          runs.fetch_add(1);
                          return 0;
                      },
                      TaskPriority::normal),
                  kOk);
    }  // destroyed while suspended
    EXPECT_EQ(runs.load(), 0);
    TaskThread unused;
    EXPECT_EQ(unused.resume(), kErrState);
    EXPECT_EQ(unused.join(), kErrState);
    EXPECT_EQ(unused.queue(), nullptr);
}

TEST(TaskThreadTest, TaskTakesItsOwnQueueInPostingOrderOfEachPoster) {
    constexpr int kPerPoster = 5000;
    std::vector<PostedMessage> got;
    TaskThread task;
    ASSERT_EQ(task.create_suspended(
                  [&] {
                      MessageQueue* own = this_thread_queue();
                      if (own == nullptr) return -1;
                      // The loop takes exactly 2 * 5000 = 10000 messages, so it ends without a
                      // stop message. One lost message would leave the task waiting and join would
                      // not return.
                      for (int i = 0; i < 2 * kPerPoster; ++i) got.push_back(own->take());
                      return 0;
                  },
                  TaskPriority::highest),
              kOk);
    ASSERT_EQ(task.resume(), kOk);
    auto poster = [&](int32_t who) {
        for (int i = 0; i < kPerPoster; ++i)
            task.queue()->post({kAppMessageBase + static_cast<uint32_t>(i), who, 0});
    };
    std::thread a(poster, 1);
    std::thread b(poster, 2);
    a.join();
    b.join();
    // The task returns 0 or -1, so a leftover -5 would reveal a join that did not store the
    // result.
    int exit_code = -5;
    ASSERT_EQ(task.join(&exit_code), kOk);
    ASSERT_EQ(exit_code, 0);
    ASSERT_EQ(got.size(), static_cast<size_t>(2 * kPerPoster));
    // Indexed by param1, with slot 0 unused. The posters may interleave freely: base from 1, base
    // from 2, base + 1 from 1 passes, while base + 1 from 1 before its base fails.
    uint32_t next[3] = {0, kAppMessageBase, kAppMessageBase};
    for (const PostedMessage& m : got) {
        // Must precede the lookup, because param1 is the index into next.
        ASSERT_TRUE(m.param1 == 1 || m.param1 == 2);
        ASSERT_EQ(m.id, next[m.param1]) << "poster " << m.param1;
        ++next[m.param1];
    }
    EXPECT_EQ(this_thread_queue(), nullptr);  // the test's own thread is no task
}

TEST(BlockingQueueTest, TryTakeOnEmptyQueueLeavesTheOutputAlone) {
    BlockingQueue<int> queue;
    // A recognizable start value shows whether the failed try_take wrote to its output.
    int out = 42;
    EXPECT_FALSE(queue.try_take(&out));
    EXPECT_EQ(out, 42);
    queue.post(1);
    queue.post(2);
    EXPECT_TRUE(queue.try_take(&out));
    EXPECT_EQ(out, 1);
    EXPECT_EQ(queue.take(), 2);
}

}  // namespace
}  // namespace zr70::platform
