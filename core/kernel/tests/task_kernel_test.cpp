// The core's task kernel with test procedures in place of the real tasks:
// nothing runs before the start, per-poster order, one message at a time in
// the order of posting (task 18 last), unknown senders, records by value,
// ticks on the test clock, a task's timer and its blocking work, no handler
// inside another, and terminate; and the executor on its own timer.
#include "core/kernel/task_kernel.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zr70 {
namespace {

struct Handled {
    int task;
    TaskMessage message;
};

// What the test procedures saw; reset by the fixture.
struct Seen {
    std::mutex mutex;
    std::vector<Handled> order;  // every message handled, in the order handled
    std::vector<LinkRecord> records;
    std::atomic<int> task2_requests{0};  // messages task 2 acted on (sender 3)
    std::atomic<int> inside{0};          // handlers running at this moment
    std::atomic<int> overlaps{0};        // handlers that found another one running
    std::function<void(int task, const TaskMessage&, TaskMessage* own)> extra;
};
Seen* seen = nullptr;
TaskKernel* k = nullptr;  // the kernel under test

void note(int task, const TaskMessage& message) {
    if (seen->inside.fetch_add(1) != 0) seen->overlaps.fetch_add(1);
    std::lock_guard<std::mutex> guard(seen->mutex);
    seen->order.push_back({task, message});
}

// Task 2 acts only on sender 3 code 0, as the dispatcher does; everything
// else from an unexpected sender is consumed and ignored.
int recording_proc(int task) {
    if (task == kLinkTask) {
        return k->run_link_task_loop(task, [task](const LinkRecord& record, TaskMessage*) {
            note(task, TaskMessage{record.sender, record.slot, record.kind});
            {
                std::lock_guard<std::mutex> guard(seen->mutex);
                seen->records.push_back(record);
            }
            seen->inside.fetch_sub(1);
        });
    }
    return k->run_task_loop(task, [task](const TaskMessage& message, TaskMessage* own) {
        note(task, message);
        if (task == 2 && message.sender == 3 && message.code == 0) {
            seen->task2_requests.fetch_add(1);
            k->send_task_message(14, message.slot, 1, own);  // an answer, posted with its own number
        }
        if (seen->extra) seen->extra(task, message, own);
        seen->inside.fetch_sub(1);
    });
}

TaskTable recording_table() {
    TaskTable table;
    table.fill(&recording_proc);
    return table;
}

class TaskKernelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        seen = new Seen;
        kernel_ = std::make_unique<TaskKernel>(KernelClock::test);
        k = kernel_.get();
    }
    void TearDown() override {
        kernel_.reset();
        k = nullptr;
        delete seen;
        seen = nullptr;
    }
    std::unique_ptr<TaskKernel> kernel_;

    static void start() {
        ASSERT_EQ(k->create_tasks(recording_table()), 0);
        ASSERT_EQ(k->start_tasks_and_timer(kCyclePeriodMs), 0);
    }

    static std::vector<Handled> order() {
        std::lock_guard<std::mutex> guard(seen->mutex);
        return seen->order;
    }
    static std::vector<TaskMessage> messages_of(int task) {
        std::vector<TaskMessage> out;
        for (const Handled& h : order())
            if (h.task == task) out.push_back(h.message);
        return out;
    }
    static std::vector<int> tasks_in_order() {
        std::vector<int> out;
        for (const Handled& h : order()) out.push_back(h.task);
        return out;
    }
    static int32_t loop_count(int task) {
        int32_t counts[kTaskCount];
        k->read_task_loop_counts(counts);
        return counts[task - 1];
    }
};

TEST_F(TaskKernelTest, NothingRunsBeforeTheStart) {
    ASSERT_EQ(k->create_tasks(recording_table()), 0);
    EXPECT_EQ(k->create_tasks(recording_table()), -9);
    TaskMessage poster{3, 0, 0};
    k->send_task_message(2, 0, 0, &poster);
    EXPECT_LT(k->step_cycles(1), 0);  // not started
    for (int task = 1; task <= kTaskCount; ++task) EXPECT_EQ(loop_count(task), 0) << task;
    EXPECT_EQ(seen->task2_requests.load(), 0);

    ASSERT_EQ(k->start_tasks_and_timer(kCyclePeriodMs), 0);
    EXPECT_EQ(k->step_cycles(0), 0);
    EXPECT_EQ(seen->task2_requests.load(), 1);
    // Every task entered its loop once, and counts once more per message taken.
    EXPECT_EQ(loop_count(2), 2);
    EXPECT_EQ(loop_count(14), 2);
    for (int task = 3; task <= kTaskCount; ++task) {
        if (task != 14) {
            EXPECT_EQ(loop_count(task), 1) << task;
        }
    }
}

TEST_F(TaskKernelTest, MessageFromAnUnexpectedSenderIsConsumedWithoutEffect) {
    start();
    TaskMessage stray{9, 0, 0};
    TaskMessage request{3, 0, 0};
    k->send_task_message(2, 0, 0, &stray);
    k->send_task_message(2, 0, 0, &request);
    k->step_cycles(0);
    EXPECT_EQ(seen->task2_requests.load(), 1);
    const std::vector<TaskMessage> answers = messages_of(14);
    ASSERT_EQ(answers.size(), 1u) << "only the expected sender got an answer";
    EXPECT_EQ(answers[0].sender, 2);
    EXPECT_EQ(answers[0].code, 1);
    EXPECT_EQ(loop_count(2), 3);  // one entry plus one per message taken
}

TEST_F(TaskKernelTest, SenderRecordNamesTheSlotItPostedLast) {
    start();
    TaskMessage own{5, 0, 0};
    k->send_task_message(13, 1, 7, &own);
    EXPECT_EQ(own.sender, 5);
    EXPECT_EQ(own.slot, 1);
    EXPECT_EQ(k->send_task_message(0, 0, 0, &own), -1);
    EXPECT_EQ(k->send_task_message(19, 0, 0, &own), -1);
    k->step_cycles(0);
    const std::vector<TaskMessage> got = messages_of(13);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sender, 5);
    EXPECT_EQ(got[0].slot, 1);
    EXPECT_EQ(got[0].code, 7);
}

TEST_F(TaskKernelTest, MessagesOfEachPosterArriveInPostingOrder) {
    start();
    constexpr int kPerPoster = 3000;
    auto poster = [](int32_t sender) {
        TaskMessage own{sender, 0, 0};
        for (int code = 0; code < kPerPoster; ++code) k->send_task_message(11, 0, code, &own);
    };
    std::thread a(poster, 2);
    std::thread b(poster, 8);
    a.join();
    b.join();
    k->step_cycles(0);
    int next_of[kTaskCount + 1] = {};
    for (const TaskMessage& m : messages_of(11)) {
        ASSERT_TRUE(m.sender == 2 || m.sender == 8);
        ASSERT_EQ(m.code, next_of[m.sender]) << "sender " << m.sender;
        ++next_of[m.sender];
    }
    EXPECT_EQ(next_of[2], kPerPoster);
    EXPECT_EQ(next_of[8], kPerPoster);
}

// A tick's chain as the cycle task posts it: each message runs after the one
// that caused it, the critical tasks in posting order, one at a time, and the
// normal-priority task 18 only once no critical message waits.
TEST_F(TaskKernelTest, OneMessageAtATimeInPostingOrderAndTask18Last) {
    seen->extra = [](int task, const TaskMessage& m, TaskMessage* own) {
        if (task == 1 && m.sender == kSenderTimer) {
            k->send_task_message(18, 0, 0, own);
            k->send_task_message(4, 0, 0, own);
            k->send_task_message(6, 0, 0, own);
            k->send_task_message(8, 0, 1, own);
            k->send_task_message(12, 0, 0, own);
        } else if (task == 4) {
            LinkRecord record{};
            record.sender = 4;
            record.kind = kLinkCyclicFrame;
            k->send_record_message(kLinkTask, record);
        } else if (task == 6) {
            k->send_task_message(7, 0, 0, own);
        } else if (task == 7) {
            k->send_task_message(14, 0, 1, own);
        }
    };
    start();
    EXPECT_EQ(k->step_cycles(2), 2);
    const std::vector<int> cycle = {1, 4, 6, 8, 12, 16, 7, 14, 18};
    std::vector<int> two = cycle;
    two.insert(two.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(tasks_in_order(), two);
    EXPECT_EQ(seen->overlaps.load(), 0);
    for (const TaskMessage& tick : messages_of(1)) {
        EXPECT_EQ(tick.sender, kSenderTimer);
        EXPECT_EQ(tick.slot, 0);
        EXPECT_EQ(tick.code, 0);
    }
    const TimerState timer = k->read_timer_state();
    EXPECT_EQ(timer.timer_id, 1);
    EXPECT_EQ(timer.tick_count, 2);
    EXPECT_DOUBLE_EQ(timer.elapsed_s, 0.004);
}

TEST_F(TaskKernelTest, RecordsTravelByValueSoNoQueuedRecordIsOverwritten) {
    ASSERT_EQ(k->create_tasks(recording_table()), 0);
    LinkRecord record{};
    record.sender = 4;
    for (int i = 0; i < 3; ++i) {  // all three before the receiver runs
        record.slot = 0;
        record.kind = i == 0 ? kLinkStartFrame : kLinkCyclicFrame;
        std::memset(record.frame, 0x10 + i, sizeof record.frame);
        ASSERT_EQ(k->send_record_message(kLinkTask, record), 0);
    }
    std::memset(record.frame, 0xEE, sizeof record.frame);  // the poster reuses its record
    ASSERT_EQ(k->start_tasks_and_timer(kCyclePeriodMs), 0);
    k->step_cycles(0);
    std::lock_guard<std::mutex> guard(seen->mutex);
    ASSERT_EQ(seen->records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const LinkRecord& got = seen->records[i];
        EXPECT_EQ(got.sender, 4);
        EXPECT_EQ(got.kind, i == 0 ? kLinkStartFrame : kLinkCyclicFrame);
        for (uint8_t byte : got.frame) ASSERT_EQ(byte, 0x10 + i) << "record " << i;
    }
}

// A task that waits holds back its own messages only; the other tasks and the
// ticks go on meanwhile, and the timer's message resumes it after the ticks
// of its delay, before the messages that came for it meanwhile.
TEST_F(TaskKernelTest, AWaitingTaskHoldsOnlyItsOwnQueueUntilItsTimerResumesIt) {
    std::vector<int64_t> resumed_at;
    seen->extra = [&resumed_at](int task, const TaskMessage& m, TaskMessage* own) {
        if (task != 2) return;
        if (m.sender == 8 && m.code == 25) {
            k->send_task_message(11, 0, 1, own);
            EXPECT_EQ(k->post_after(20, 2, 0, 99), 0);
        } else if (m.sender == 2 && m.code == 99) {
            resumed_at.push_back(k->read_timer_state().tick_count);
            k->send_task_message(11, 0, 2, own);
        }
    };
    start();
    TaskMessage poster{8, 0, 0};
    k->send_task_message(2, 0, 25, &poster);
    k->send_task_message(2, 0, 26, &poster);
    EXPECT_EQ(k->step_cycles(9), 9);
    EXPECT_TRUE(resumed_at.empty()) << "resumed after " << resumed_at[0] << " ticks";
    EXPECT_EQ(k->step_cycles(1), 1);
    EXPECT_EQ(resumed_at, std::vector<int64_t>{10});  // 20 ms of 2 ms ticks
    std::vector<int> codes_of_2_and_11;
    size_t tenth_tick = 0, resume = 0, next_of_2 = 0;
    const std::vector<Handled> all = order();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].task == 2 || all[i].task == 11) codes_of_2_and_11.push_back(all[i].message.code);
        if (all[i].task == 1) tenth_tick = i;
        if (all[i].task == 2 && all[i].message.code == 99) resume = i;
        if (all[i].task == 2 && all[i].message.code == 26) next_of_2 = i;
    }
    // Task 11 took the message posted before the wait while task 2 waited;
    // task 2's next message came only after the timer's, after the tenth tick.
    EXPECT_EQ(codes_of_2_and_11, (std::vector<int>{25, 1, 99, 26, 2}));
    EXPECT_GT(resume, tenth_tick);
    EXPECT_GT(next_of_2, resume);
    // The timer's message is the kernel's: only the two messages were taken.
    EXPECT_EQ(loop_count(2), 3);
}

// Timers come by their due tick (the delay over the tick period, rounded up),
// those due at one tick in the order they were asked for.
TEST_F(TaskKernelTest, TimersComeInTheOrderOfTheirDueTicksThenOfAsking) {
    struct Resume {
        int task;
        int32_t code;
        int64_t tick;
    };
    std::vector<Resume> resumes;
    seen->extra = [&resumes](int task, const TaskMessage& m, TaskMessage*) {
        if (m.sender == 3 && m.code >= 100) {
            EXPECT_EQ(k->post_after(m.code - 100, task, 0, m.code), 0) << task;
        }
        if (m.sender == task) resumes.push_back({task, m.code, k->read_timer_state().tick_count});
    };
    start();
    const struct {
        int task;
        int delay_ms;
    } asks[] = {{9, 10}, {5, 4}, {10, 10}, {18, 3}, {6, 0}, {13, 1}};
    TaskMessage poster{3, 0, 0};
    for (const auto& a : asks) k->send_task_message(a.task, 0, 100 + a.delay_ms, &poster);
    k->step_cycles(0);
    ASSERT_EQ(resumes.size(), 1u);  // a delay of 0 is due at once
    EXPECT_EQ(resumes[0].task, 6);
    k->step_cycles(5);
    const std::vector<std::vector<int64_t>> want = {{6, 100, 0},  {13, 101, 1}, {5, 104, 2},
                                                    {18, 103, 2}, {9, 110, 5},  {10, 110, 5}};
    std::vector<std::vector<int64_t>> got;
    for (const Resume& r : resumes) got.push_back({r.task, r.code, r.tick});
    EXPECT_EQ(got, want);
}

TEST_F(TaskKernelTest, ATimerIsRefusedToATaskThatWaitsAndOutsideTheExecutor) {
    ASSERT_EQ(k->create_tasks(recording_table()), 0);
    EXPECT_EQ(k->post_after(10, 2, 0, 1), -9);  // not started: nothing runs handlers yet
    ASSERT_EQ(k->start_tasks_and_timer(kCyclePeriodMs), 0);
    EXPECT_EQ(k->post_after(10, 2, 0, 1), 0);
    EXPECT_EQ(k->post_after(10, 2, 0, 2), -9);  // task 2 waits already
    EXPECT_EQ(k->post_after(10, kLinkTask, 0, 1), -1);
    EXPECT_EQ(k->post_after(10, 0, 0, 1), -1);
    EXPECT_EQ(k->post_after(10, 19, 0, 1), -1);
    EXPECT_EQ(k->post_after(-1, 3, 0, 1), -1);
    k->step_cycles(5);
    const std::vector<TaskMessage> got = messages_of(2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sender, 2);
    EXPECT_EQ(got[0].code, 1);
}

// No handler runs inside another: a handler that pumps the kernel stops the
// program before anything more runs.
TEST_F(TaskKernelTest, AHandlerThatPumpsTheKernelIsAFailedAssertion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto pump_inside = [](auto pump) {
        seen->extra = [pump](int task, const TaskMessage& m, TaskMessage*) {
            if (task == 2 && m.sender == 8) pump();
        };
        start();
        TaskMessage poster{8, 0, 0};
        k->send_task_message(2, 0, 0, &poster);
        k->send_task_message(11, 0, 0, &poster);
        k->step_cycles(0);
    };
    EXPECT_DEATH(pump_inside([] { k->step_cycles(1); }), "inside the handler of task 2");
    EXPECT_DEATH(pump_inside([] { k->join_tasks(); }), "inside the handler of task 2");
}

TEST_F(TaskKernelTest, TerminateEndsEveryTaskAndReachesTask16OnlyThroughItsRecords) {
    start();
    // A plain terminate message is not understood by the link task.
    TaskMessage terminate{kSenderTerminate, 0, 0};
    k->send_task_message(kLinkTask, kTerminateSlot, 0, &terminate);
    LinkRecord record{};
    record.sender = 4;
    k->send_record_message(kLinkTask, record);
    k->step_cycles(0);
    EXPECT_EQ(messages_of(kLinkTask).size(), 1u) << "the link task still takes records";

    ASSERT_EQ(k->terminate_tasks(), 0);
    EXPECT_EQ(k->read_timer_state().timer_id, 0);
    const size_t handled = order().size();
    TaskMessage late{3, 0, 0};
    EXPECT_LT(k->send_task_message(2, 0, 0, &late), 0);  // no tasks any more
    EXPECT_EQ(order().size(), handled);
    // The kernel can make a new set of tasks afterwards.
    start();
    ASSERT_EQ(k->terminate_tasks(), 0);
}

// Kernels are objects: two on the test clock side by side each run only their
// own tasks and their own ticks, and a record goes nowhere before tasks exist.
TEST_F(TaskKernelTest, TwoKernelsSideBySideKeepTheirMessagesAndTicks) {
    LinkRecord link{};
    EXPECT_EQ(k->send_record_message(17 + 2, link), -1);
    EXPECT_EQ(k->send_record_message(kLinkTask, link), -1);  // no tasks yet
    start();
    TaskKernel other(KernelClock::test);
    std::vector<int> other_tasks;
    TaskTable table;
    for (int n = 1; n <= kTaskCount; ++n) {
        table[static_cast<size_t>(n - 1)] = [&other, &other_tasks](int task) {
            if (task == kLinkTask)
                return other.run_link_task_loop(task, [](const LinkRecord&, TaskMessage*) {});
            return other.run_task_loop(task, [&other_tasks, task](const TaskMessage&, TaskMessage*) {
                other_tasks.push_back(task);
            });
        };
    }
    ASSERT_EQ(other.create_tasks(table), 0);
    ASSERT_EQ(other.start_tasks_and_timer(kCyclePeriodMs), 0);
    TaskMessage poster{3, 0, 0};
    k->send_task_message(2, 0, 0, &poster);
    other.send_task_message(5, 0, 0, &poster);
    EXPECT_EQ(k->step_cycles(3), 3);
    EXPECT_EQ(k->read_timer_state().tick_count, 3);
    EXPECT_EQ(other.read_timer_state().tick_count, 0);
    EXPECT_TRUE(other_tasks.empty());
    EXPECT_EQ(seen->task2_requests.load(), 1);
    EXPECT_EQ(other.step_cycles(1), 1);
    EXPECT_EQ(other_tasks, (std::vector<int>{5, 1}));
    EXPECT_EQ(messages_of(5).size(), 0u);
    EXPECT_EQ(k->read_timer_state().tick_count, 3);
}

// The executor on its own timer: the ticks come by themselves, a task's timer
// resumes it after its wall-clock delay, blocking work runs off the executor
// and its end comes back as a message of its task, which takes nothing else
// meanwhile; terminate ends the executor. The polls are
// bounded only against a hang.
TEST(TaskKernelLive, TicksComeByThemselvesAndBlockingWorkRunsOffTheExecutor) {
    Seen local;
    seen = &local;
    std::atomic<std::thread::id> executor{};
    std::atomic<std::thread::id> worker{};
    std::atomic<int> done_seen{0};
    std::atomic<int> code_after_done{-1};
    int64_t asked_at = 0;
    std::atomic<int64_t> resumed_after{-1};
    local.extra = [&](int task, const TaskMessage& m, TaskMessage*) {
        if (task == 9) {
            // A wait of 20 ms on the timer: at least nine whole periods pass
            // before it resumes (ticks and overruns together, counted from the ask).
            const TimerState now = k->read_timer_state();
            if (m.sender == 2) {
                asked_at = now.tick_count + now.overruns;
                k->post_after(20, 9, 0, 1);
            } else if (m.sender == 9) {
                resumed_after = now.tick_count + now.overruns - asked_at;
            }
            return;
        }
        if (task != 15) return;
        if (m.code == 993) {
            executor = std::this_thread::get_id();
            k->run_blocking(
                [&] {
                    worker = std::this_thread::get_id();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                },
                [&] { done_seen = 1; });
        } else {
            code_after_done = done_seen.load() * 1000 + m.code;
        }
    };
    auto live = std::make_unique<TaskKernel>(KernelClock::timer);
    k = live.get();
    ASSERT_EQ(k->create_tasks(recording_table()), 0);
    ASSERT_EQ(k->start_tasks_and_timer(kCyclePeriodMs), 0);
    TaskMessage poster{2, 0, 0};
    k->send_task_message(15, 0, 993, &poster);
    k->send_task_message(15, 0, 994, &poster);
    k->send_task_message(9, 0, 0, &poster);
    for (int i = 0; i < 100000 && (k->read_timer_state().tick_count < 3 || code_after_done.load() < 0 ||
                                   resumed_after.load() < 0);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(k->read_timer_state().tick_count, 3);
    EXPECT_EQ(code_after_done.load(), 1994);
    EXPECT_GE(resumed_after.load(), 10);
    EXPECT_NE(worker.load(), executor.load());
    EXPECT_NE(executor.load(), std::this_thread::get_id());
    live.reset();  // ends the executor and the worker
    k = nullptr;
    EXPECT_EQ(local.overlaps.load(), 0);
    seen = nullptr;
}

// With no tick to wake it, the executor sleeps without a deadline: every post
// from another thread must end that sleep. Two posters each wait for their
// message to be handled before they post the next, so each post finds the
// executor asleep or on its way to sleep; a lost wake-up leaves a message
// unhandled and the poster's bounded wait runs out.
TEST(TaskKernelLive, EveryPostFromAnotherThreadWakesTheSleepingExecutor) {
    Seen local;
    seen = &local;
    std::array<std::atomic<int>, 2> handled{};
    local.extra = [&handled](int task, const TaskMessage& m, TaskMessage*) {
        if ((task == 7 || task == 18) && m.sender == 2) handled[task == 7 ? 0 : 1].store(m.code);
    };
    auto live = std::make_unique<TaskKernel>(KernelClock::timer);
    k = live.get();
    ASSERT_EQ(k->create_tasks(recording_table()), 0);
    ASSERT_EQ(k->start_tasks_and_timer(kCyclePeriodMs), 0);
    k->stop_timer();
    constexpr int kRounds = 2000;
    std::array<int, 2> reached{};
    auto poster = [&](size_t index, int task) {
        TaskMessage own{2, 0, 0};
        for (int code = 1; code <= kRounds; ++code) {
            k->send_task_message(task, 0, code, &own);
            for (int i = 0; i < 10000 && handled[index].load() != code; ++i)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (handled[index].load() != code) return;
            reached[index] = code;
        }
    };
    std::thread critical(poster, 0, 7);  // a critical task
    std::thread normal(poster, 1, 18);   // the normal-priority task
    critical.join();
    normal.join();
    live.reset();
    k = nullptr;
    seen = nullptr;
    EXPECT_EQ(reached[0], kRounds);
    EXPECT_EQ(reached[1], kRounds);
    EXPECT_EQ(local.overlaps.load(), 0);
}

// On the timer clock too, a timer that falls due while a long handler runs
// comes only after the chain of the tick that follows: a resumed step never
// runs between a tick and the messages the tick posts.
TEST(TaskKernelLive, ATimerDueDuringALongHandlerComesAfterTheNextTicksChain) {
    Seen local;
    seen = &local;
    std::atomic<int> resumed{0};
    local.extra = [&resumed](int task, const TaskMessage& m, TaskMessage* own) {
        if (task == 9 && m.sender == 2) {
            k->post_after(2, 9, 0, 1);
            k->send_task_message(11, 0, 1, own);  // a long step of another task
        } else if (task == 11 && m.code == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // past the timer and a tick
        } else if (task == 1 && resumed.load() == 0) {
            k->send_task_message(12, 0, 1, own);  // the tick's chain
        } else if (task == 9 && m.sender == 9) {
            resumed = 1;
        }
    };
    auto live = std::make_unique<TaskKernel>(KernelClock::timer);
    k = live.get();
    ASSERT_EQ(k->create_tasks(recording_table()), 0);
    ASSERT_EQ(k->start_tasks_and_timer(kCyclePeriodMs), 0);
    TaskMessage poster{2, 0, 0};
    k->send_task_message(9, 0, 0, &poster);
    for (int i = 0; i < 100000 && resumed.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    live.reset();
    k = nullptr;
    seen = nullptr;
    ASSERT_EQ(resumed.load(), 1);
    // After the long step: the tick, its message to task 12, then the resume of task 9.
    const std::vector<Handled>& all = local.order;
    size_t long_step = 0, resume = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].task == 11 && all[i].message.code == 1) long_step = i;
        if (all[i].task == 9 && all[i].message.sender == 9) resume = i;
    }
    ASSERT_GT(resume, long_step);
    std::vector<int> between;
    for (size_t i = long_step + 1; i < resume; ++i) between.push_back(all[i].task);
    ASSERT_GE(between.size(), 2u);
    EXPECT_EQ(between[0], 1);
    EXPECT_EQ(between[1], 12);
    EXPECT_EQ(between.back(), 12) << "the resume came inside a tick's chain";
    EXPECT_EQ(local.overlaps.load(), 0);
}

}  // namespace
}  // namespace zr70
