// The core's task kernel with test procedures in place of the real tasks:
// suspended start, per-poster order, unknown senders, records by value, the
// timer's ticks to task 1, the core's mutexes and terminate.
#include "core/runtime/task_kernel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace zr70 {
namespace {

// What the test procedures saw; reset by the fixture.
struct Seen {
    // Guards messages and records, which the task threads fill while the test thread reads them;
    // the atomics need no lock.
    std::mutex mutex;
    std::vector<TaskMessage> messages[kTaskCount];
    std::vector<LinkRecord> records;
    std::atomic<int> task2_requests{0};  // messages task 2 acted on (sender 3)
    std::atomic<int> ended[kTaskCount];
};
// A TaskProc is a plain function pointer and can capture nothing, so the procedures reach the
// fixture's record through this global.
Seen* seen = nullptr;

// Task 2 acts only on sender 3 code 0, as the dispatcher does; everything
// else from an unexpected sender is consumed and ignored.
int recording_proc(int task) {
    // Task 16 blocks on its record queue, so it needs the link loop; the plain loop would wait on
    // the other queue.
    if (task == kLinkTask) {
        const int rc = run_link_task_loop(task, [](const LinkRecord& record, TaskMessage*) {
            std::lock_guard<std::mutex> guard(seen->mutex);
            seen->records.push_back(record);
        });
        seen->ended[task - 1].store(1);
        return rc;
    }
    const int rc = run_task_loop(task, [task](const TaskMessage& message, TaskMessage* own) {
        {
            // Held only for the push, so the lock is free again before the answer is posted.
            std::lock_guard<std::mutex> guard(seen->mutex);
            seen->messages[task - 1].push_back(message);
        }
        if (task == 2 && message.sender == 3 && message.code == 0) {
            seen->task2_requests.fetch_add(1);
            // run_task_loop has set own->sender to 2, so task 14 receives {2, slot, 1}.
            send_task_message(14, message.slot, 1, own);  // an answer, posted with its own number
        }
    });
    // Set only after the loop has returned, so it shows that the procedure ended and not just that
    // a message came.
    seen->ended[task - 1].store(1);
    return rc;
}

TaskTable recording_table() {
    TaskTable table;
    // One procedure serves all tasks; the task number passed to it tells them apart.
    table.fill(&recording_proc);
    return table;
}

class TaskKernelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        seen = new Seen;
        for (auto& e : seen->ended) e.store(0);
        ASSERT_EQ(create_task_kernel(), 0);
    }
    // The kernel goes first: it ends the timer and the tasks, whose threads still write through
    // seen until they are joined.
    void TearDown() override {
        destroy_task_kernel();
        delete seen;
        seen = nullptr;
    }

    // Returns a copy made under the lock, so a test can walk it while the tasks go on appending.
    static std::vector<TaskMessage> messages_of(int task) {
        std::lock_guard<std::mutex> guard(seen->mutex);
        return seen->messages[task - 1];
    }

    // Waits (by polling, without a deadline assertion) until task has taken n messages.
    static void wait_for_messages(int task, size_t n) {
        // The lock is released before each sleep so that the task can append. If the messages
        // never come, this does not return.
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(seen->mutex);
                if (seen->messages[task - 1].size() >= n) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static int32_t loop_count(int task) {
        int32_t counts[kTaskCount];
        read_task_loop_counts(counts);
        return counts[task - 1];
    }
};

TEST_F(TaskKernelTest, SuspendedTasksRunOnlyAfterResume) {
    ASSERT_EQ(create_tasks(recording_table()), 0);
    EXPECT_EQ(create_tasks(recording_table()), -9);
    TaskMessage poster{3, 0, 0};
    // Posted while task 2 is still suspended: the message has to wait in the queue until the
    // resume.
    send_task_message(2, 0, 0, &poster);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A counter of 0 shows that the thread has not even entered its loop, since the loop counts
    // before it first blocks.
    for (int task = 1; task <= kTaskCount; ++task) EXPECT_EQ(loop_count(task), 0) << task;
    EXPECT_EQ(seen->task2_requests.load(), 0);

    ASSERT_EQ(start_tasks_and_timer(kCyclePeriodMs), 0);
    wait_for_messages(2, 1);
    EXPECT_EQ(seen->task2_requests.load(), 1);
    // Every task entered its loop once and blocks for its next message.
    for (int task = 3; task <= kTaskCount; ++task) {
        if (task == 14) continue;  // it may have taken task 2's answer by now
        // The count rises before the blocking receive, so a task without messages stands at 1.
        // Tasks 1 and 2 are left out because the timer and the request bring them messages.
        EXPECT_EQ(loop_count(task), 1) << task;
    }
}

TEST_F(TaskKernelTest, MessageFromAnUnexpectedSenderIsConsumedWithoutEffect) {
    ASSERT_EQ(create_tasks(recording_table()), 0);
    ASSERT_EQ(start_tasks_and_timer(kCyclePeriodMs), 0);
    // Differs from the request in the sender alone, so only the sender can decide which one is
    // answered.
    TaskMessage stray{9, 0, 0};
    TaskMessage request{3, 0, 0};
    send_task_message(2, 0, 0, &stray);
    send_task_message(2, 0, 0, &request);
    wait_for_messages(2, 2);
    EXPECT_EQ(seen->task2_requests.load(), 1);
    wait_for_messages(14, 1);
    const std::vector<TaskMessage> answers = messages_of(14);
    ASSERT_EQ(answers.size(), 1u) << "only the expected sender got an answer";
    EXPECT_EQ(answers[0].sender, 2);
    EXPECT_EQ(answers[0].code, 1);
    EXPECT_EQ(loop_count(2), 3);  // one entry plus one per message taken
}

TEST_F(TaskKernelTest, SenderRecordNamesTheSlotItPostedLast) {
    ASSERT_EQ(create_tasks(recording_table()), 0);
    TaskMessage own{5, 0, 0};
    // The record starts with slot 0; the call writes slot 1 into it and leaves the sender alone.
    send_task_message(13, 1, 7, &own);
    EXPECT_EQ(own.sender, 5);
    EXPECT_EQ(own.slot, 1);
    // 0 and 19 are the numbers just outside the valid range 1 to 18.
    EXPECT_EQ(send_task_message(0, 0, 0, &own), -1);
    EXPECT_EQ(send_task_message(19, 0, 0, &own), -1);
    ASSERT_EQ(start_tasks_and_timer(kCyclePeriodMs), 0);
    wait_for_messages(13, 1);
    // Posted before the start, so this also shows that a queued message keeps its three words
    // until the task runs.
    const TaskMessage got = messages_of(13)[0];
    EXPECT_EQ(got.sender, 5);
    EXPECT_EQ(got.slot, 1);
    EXPECT_EQ(got.code, 7);
}

TEST_F(TaskKernelTest, MessagesOfEachPosterArriveInPostingOrder) {
    ASSERT_EQ(create_tasks(recording_table()), 0);
    ASSERT_EQ(start_tasks_and_timer(kCyclePeriodMs), 0);
    constexpr int kPerPoster = 3000;
    auto poster = [](int32_t sender) {
        // Each thread needs its own record, because every send writes the slot into it.
        TaskMessage own{sender, 0, 0};
        for (int code = 0; code < kPerPoster; ++code) send_task_message(11, 0, code, &own);
    };
    std::thread a(poster, 2);
    std::thread b(poster, 8);
    a.join();
    b.join();
    wait_for_messages(11, 2 * kPerPoster);
    // The code expected next from each sender. The two streams may mix freely, as in 2:0, 8:0,
    // 2:1, but a lost, doubled or swapped message, as in 2:0, 2:2, fails at once.
    int next_of[kTaskCount + 1] = {};
    for (const TaskMessage& m : messages_of(11)) {
        ASSERT_TRUE(m.sender == 2 || m.sender == 8);
        ASSERT_EQ(m.code, next_of[m.sender]) << "sender " << m.sender;
        ++next_of[m.sender];
    }
    EXPECT_EQ(next_of[2], kPerPoster);
    EXPECT_EQ(next_of[8], kPerPoster);
}

TEST_F(TaskKernelTest, RecordsTravelByValueSoNoQueuedRecordIsOverwritten) {
    ASSERT_EQ(create_tasks(recording_table()), 0);
    LinkRecord record{};
    record.sender = 4;
    for (int i = 0; i < 3; ++i) {  // all three before the receiver runs
        record.slot = 0;
        record.kind = i == 0 ? kLinkStartFrame : kLinkCyclicFrame;
        // Fills the three frames with 0x10, 0x11 and 0x12, so each record can be recognised by its
        // bytes.
        std::memset(record.frame, 0x10 + i, sizeof record.frame);
        ASSERT_EQ(send_record_message(kLinkTask, record), 0);
    }
    // If the queue held a reference instead of a copy, the receiver would find 0xEE in the frames.
    std::memset(record.frame, 0xEE, sizeof record.frame);  // the poster reuses its record
    ASSERT_EQ(start_tasks_and_timer(kCyclePeriodMs), 0);
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(seen->mutex);
            if (seen->records.size() >= 3) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Held to the end of the test, since got refers to the records in place.
    std::lock_guard<std::mutex> guard(seen->mutex);
    ASSERT_EQ(seen->records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const LinkRecord& got = seen->records[i];
        EXPECT_EQ(got.sender, 4);
        EXPECT_EQ(got.kind, i == 0 ? kLinkStartFrame : kLinkCyclicFrame);
        for (uint8_t byte : got.frame) ASSERT_EQ(byte, 0x10 + i) << "record " << i;
    }
}

TEST_F(TaskKernelTest, TerminateJoinsEveryTaskAndReachesTask16OnlyThroughItsRecords) {
    ASSERT_EQ(create_tasks(recording_table()), 0);
    ASSERT_EQ(start_tasks_and_timer(kCyclePeriodMs), 0);
    // A plain terminate message is not understood by the link task.
    TaskMessage terminate{kSenderTerminate, 0, 0};
    // Goes to task 16's message queue, while its loop waits on the record queue; the task must
    // still be running after the pause.
    send_task_message(kLinkTask, kTerminateSlot, 0, &terminate);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(seen->ended[kLinkTask - 1].load(), 0);

    ASSERT_EQ(terminate_tasks(), 0);
    // terminate_tasks has joined the threads, so the flags are final and need no polling.
    for (int task = 1; task <= kTaskCount; ++task) EXPECT_EQ(seen->ended[task - 1].load(), 1) << task;
    EXPECT_EQ(read_timer_state().timer_id, 0);
    // The kernel can make a new set of tasks afterwards.
    ASSERT_EQ(create_tasks(recording_table()), 0);
    // These tasks were never resumed, so this also covers ending a set that is still suspended.
    ASSERT_EQ(terminate_tasks(), 0);
}

TEST_F(TaskKernelTest, TimerBringsAboutFiveHundredTicksASecondToTask1) {
    ASSERT_EQ(create_tasks(recording_table()), 0);
    ASSERT_EQ(start_tasks_and_timer(kCyclePeriodMs), 0);
    const TimerState at_start = read_timer_state();
    EXPECT_EQ(at_start.timer_id, 1);
    EXPECT_EQ(at_start.frequency, 1000000000);
    // Returns 0 without starting a second timer, which would double the tick rate measured below.
    EXPECT_EQ(start_tasks_and_timer(kCyclePeriodMs), 0);  // a running timer is left as it is
    // Ticks that came before the measured second are subtracted later.
    const size_t before = messages_of(1).size();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<TaskMessage> ticks = messages_of(1);
    const size_t in_one_second = ticks.size() - before;
    // A 2 ms period gives 500 ticks a second; the limits allow half of that either way for a
    // loaded machine.
    EXPECT_GE(in_one_second, 250u);
    EXPECT_LE(in_one_second, 750u);
    for (const TaskMessage& tick : ticks) {
        ASSERT_EQ(tick.sender, kSenderTimer);
        ASSERT_EQ(tick.slot, 0);
        ASSERT_EQ(tick.code, 0);
    }
    const TimerState state = read_timer_state();
    // The callback counts a tick before posting it, and the state is read after the messages were
    // copied, so the count cannot be the smaller one.
    EXPECT_GE(state.tick_count, static_cast<int64_t>(ticks.size()));
    EXPECT_GT(state.elapsed_s, 1.0);
    EXPECT_GE(state.overruns, 0);
}

TEST_F(TaskKernelTest, CoreMutexesAreRecursiveAndKeepTheirNames) {
    // In order of n = 4 x slot + k: n = 5 is slot 1, k = 1, thus SEM_21_ID.
    const char* names[kSemaphoreCount] = {"SEM_10_ID", "SEM_11_ID", "SEM_12_ID", "SEM_13_ID",
                                          "SEM_20_ID", "SEM_21_ID", "SEM_22_ID", "SEM_23_ID"};
    for (int n = 0; n < kSemaphoreCount; ++n) {
        EXPECT_STREQ(semaphore_name(n), names[n]);
        EXPECT_EQ(create_semaphore(n), n);
    }
    EXPECT_EQ(semaphore_name(8), nullptr);
    EXPECT_LT(create_semaphore(8), 0);
    EXPECT_LT(create_semaphore(-1), 0);

    EXPECT_EQ(wait_semaphore(0, 0), 0);
    // Must return at once although the mutex is held. The hold is now two deep and needs two
    // signals.
    EXPECT_EQ(wait_semaphore(0, 1000), 0);  // the owner takes it again
    std::atomic<bool> other_got_it{false};
    // A second thread is needed because the owner itself would never block on a recursive mutex.
    std::thread other([&] {
        wait_semaphore(0, 0);
        other_got_it = true;
        signal_semaphore(0);
    });
    // Gives the other thread time to reach its wait, so that the false flag below means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(other_got_it.load());
    EXPECT_EQ(signal_semaphore(0), 0);
    EXPECT_FALSE(other_got_it.load());  // still held once
    // The second signal ends the last hold and lets the other thread through; joining it first
    // makes the flag final.
    EXPECT_EQ(signal_semaphore(0), 0);
    other.join();
    EXPECT_TRUE(other_got_it.load());

    // Mutex 1 was created in the loop above but never taken.
    EXPECT_LT(signal_semaphore(1), 0);  // not held by this thread
    EXPECT_EQ(delete_semaphore(1), 0);
    // A wait on a deleted mutex has to come back with an error instead of blocking.
    EXPECT_LT(wait_semaphore(1, 0), 0);  // closed
}

TEST_F(TaskKernelTest, OneKernelPerProcessAndNoTaskQueueOffTheTasks) {
    EXPECT_EQ(create_task_kernel(), -9);
    TaskMessage record{};
    // The test thread is no task thread, so the call returns at once instead of blocking for a
    // message.
    EXPECT_EQ(receive_task_message(&record), -9);
    LinkRecord link{};
    EXPECT_EQ(receive_record_message(&link), -9);
    // 17 + 2 = 19, one past the last task.
    EXPECT_EQ(send_record_message(17 + 2, link), -1);
}

}  // namespace
}  // namespace zr70
