// Task kernel of the controller core: one executor that runs the eighteen
// tasks' handlers one message at a time, its 2 ms deadlines or the test clock,
// the tasks' timers, and the worker for blocking work.
#include "core/kernel/task_kernel.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/errors.hpp"
#include "platform/futex.hpp"
#include "platform/task.hpp"
#include "platform/timer.hpp"

namespace zr70 {

namespace pf = zr70::platform;

namespace {

constexpr int kNormalTask = kTaskLog;  // the one task at normal priority

// A message, a record of task 16, the end of a task's blocking work, or the
// message of a task's timer (post_after), which ends the task's wait.
enum class EntryKind : uint8_t { message, record, completion, resume };

// One queued piece of work of a task. Records of task 16 wait in their own
// FIFO beside the entries, in the same order.
struct Entry {
    EntryKind kind;
    int32_t task;
    TaskMessage message;
    std::function<void()> completion;
};

// A timer of a waiting task: its message goes into the queue once the clock
// reaches due (ticks on the test clock, performance-counter nanoseconds on the
// timer), the timers due together in the order they were asked for.
struct PendingTimer {
    int64_t due;
    uint64_t order;
    int32_t task;
    TaskMessage message;
};

// Jobs of the worker thread; an empty job ends it.
class Worker {
  public:
    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }
    void stop() {
        if (!thread_.joinable()) return;
        post(nullptr);
        thread_.join();
    }

  private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> guard(mutex_);
                ready_.wait(guard, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            if (!job) return;
            job();
        }
    }
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::thread thread_;
};

}  // namespace

struct TaskKernel::State {
    explicit State(KernelClock c) : clock(c) {
        for (auto& c : loop_counts) c.store(0);
    }

    const KernelClock clock;

    // Installed handlers and the tasks' own sender records: written while the
    // tasks are created, then only by the executor.
    std::array<TaskHandler, kTaskCount> handlers;
    LinkHandler link_handler;
    std::array<TaskMessage, kTaskCount> own{};
    std::array<bool, kTaskCount> ended{};
    std::array<bool, kTaskCount> held{};  // a task that waits or whose blocking work is out
    int ended_count = 0;
    int installing_task = 0;  // the task whose procedure create_tasks runs
    int running_task = 0;     // the task whose handler the executor runs
    // The tasks' timers, under queue_mutex.
    std::vector<PendingTimer> timers;
    uint64_t timers_asked = 0;

    // The queues, under queue_mutex. critical: tasks 1 to 17 in posting order;
    // normal: task 18.
    std::mutex queue_mutex;
    std::deque<Entry> critical;
    std::deque<Entry> normal;
    // A vector, not a deque: a deque of records this size allocates for
    // every record, and the few queued at a time are cheap to move.
    std::vector<LinkRecord> records;
    // The live executor sleeps on wake_word (a futex word of this process)
    // until its next deadline, with nothing of the queue's mutex held, as a
    // bare timer thread sleeps: one system call per idle tick. It reads the
    // word and sets executor_sleeping under queue_mutex before it sleeps; a
    // poster that finds it set under the mutex moves the word and wakes it, so
    // a post between the executor's look at the queues and its sleep ends the
    // sleep at once.
    bool executor_sleeping = false;
    uint32_t wake_word = 0;

    std::atomic<bool> tasks_created{false};
    std::atomic<bool> started{false};
    std::array<std::atomic<int32_t>, kTaskCount> loop_counts;

    std::thread executor;
    std::thread::id executor_id;  // the thread that runs handlers (the test's own on the test clock)
    Worker worker;

    // Timer state. The deadlines are the executor's; the rest is read by others.
    std::atomic<bool> ticking{false};
    int64_t period_ns = 0;
    int64_t next_deadline_ns = 0;
    std::atomic<int32_t> timer_id{0};
    std::atomic<int64_t> counter_at_start{0};
    std::atomic<int64_t> frequency{0};
    std::atomic<int64_t> tick_count{0};
    std::atomic<double> elapsed_s{0.0};
    std::atomic<int64_t> overruns{0};
    std::atomic<int64_t> last_deadline{0};
};

namespace {

using State = TaskKernel::State;

// The task whose handler runs on this thread, of whichever kernel: no handler
// runs inside another one.
thread_local int handler_running = 0;

bool valid_task(int task) {
    return task >= 1 && task <= kTaskCount;
}

bool on_executor(const State* k) {
    return k != nullptr && k->started.load(std::memory_order_acquire) &&
           std::this_thread::get_id() == k->executor_id;
}

// Under queue_mutex: ends the live executor's sleep, if it sleeps. True when
// the caller must wake it (wake_executor, once the mutex is released).
bool end_sleep(State* k) {
    if (!k->executor_sleeping) return false;
    k->executor_sleeping = false;
    std::atomic_ref<uint32_t>(k->wake_word).fetch_add(1, std::memory_order_relaxed);
    return true;
}

void wake_executor(State* k) {
    pf::futex_wake_private_one(&k->wake_word);
}

void enqueue(State* k, Entry&& entry, const LinkRecord* record) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(k->queue_mutex);
        if (record != nullptr) k->records.push_back(*record);
        (entry.task == kNormalTask ? k->normal : k->critical).push_back(std::move(entry));
        wake = end_sleep(k);
    }
    // Posts of the executor's own tasks never need a wake-up.
    if (wake) wake_executor(k);
}

int post(State* k, int task, int32_t sender, int32_t slot, int32_t code) {
    if (k == nullptr || !valid_task(task) || !k->tasks_created.load(std::memory_order_acquire))
        return pf::kErrArgument;
    enqueue(k, Entry{EntryKind::message, task, TaskMessage{sender, slot, code}, nullptr}, nullptr);
    return pf::kOk;
}

// Takes the first entry of a task that is not held; the entries that end a
// hold (completions and timer messages) always. Under queue_mutex.
bool take_from(State* k, std::deque<Entry>& queue, Entry* out, LinkRecord* record) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        const bool ends_hold = it->kind == EntryKind::completion || it->kind == EntryKind::resume;
        if (!ends_hold && k->held[static_cast<size_t>(it->task - 1)]) continue;
        if (it->kind == EntryKind::record) {
            // The records of task 16 keep their order among themselves: the
            // n-th record entry owns the n-th record.
            size_t index = 0;
            for (auto before = queue.begin(); before != it; ++before)
                if (before->kind == EntryKind::record) ++index;
            *record = k->records[index];
            k->records.erase(k->records.begin() + static_cast<std::ptrdiff_t>(index));
        }
        *out = std::move(*it);
        // Mostly the first entry: popping it is much cheaper than an erase.
        if (it == queue.begin()) {
            queue.pop_front();
        } else {
            queue.erase(it);
        }
        return true;
    }
    return false;
}

bool take_next(State* k, Entry* out, LinkRecord* record) {
    return take_from(k, k->critical, out, record) || take_from(k, k->normal, out, record);
}

// A handler never runs inside another one: that would hand the arm's records
// to a second step while the first is half-way through its work. A handler
// that pumps the kernel (step_cycles, join_tasks) is a fault of the program,
// stopped here before anything runs.
[[noreturn]] void refuse_nesting(int outer_task, const char* what) {
    std::fprintf(stderr, "task kernel: %s inside the handler of task %d\n", what, outer_task);
    std::fflush(stderr);
    std::abort();
}

void run_entry(State* k, Entry& entry, const LinkRecord& record) {
    const size_t index = static_cast<size_t>(entry.task - 1);
    if (handler_running != 0) refuse_nesting(handler_running, "a handler would run");
    handler_running = entry.task;
    k->running_task = entry.task;
    if (entry.kind == EntryKind::completion) {
        k->held[index] = false;
        if (entry.completion) entry.completion();
    } else if (entry.kind == EntryKind::resume) {
        // The wait is over; the message resumes the task's sequence. It is the
        // kernel's, not one the task takes from its queue, so it is not counted.
        k->held[index] = false;
        if (!k->ended[index] && k->handlers[index]) k->handlers[index](entry.message, &k->own[index]);
    } else if (entry.kind == EntryKind::message && entry.task == kLinkTask) {
        // A TaskMessage to task 16 is never read, terminate included: that task takes only records.
    } else if (!k->ended[index]) {
        const int32_t sender = entry.kind == EntryKind::record ? record.sender : entry.message.sender;
        if (sender == kSenderTerminate) {
            k->ended[index] = true;
            ++k->ended_count;
        } else if (entry.kind == EntryKind::record) {
            if (k->link_handler) k->link_handler(record, &k->own[index]);
            k->loop_counts[index].fetch_add(1, std::memory_order_relaxed);
        } else {
            if (k->handlers[index]) k->handlers[index](entry.message, &k->own[index]);
            k->loop_counts[index].fetch_add(1, std::memory_order_relaxed);
        }
    }
    k->running_task = 0;
    handler_running = 0;
}

// Moves the timers due at now into the queue. Under queue_mutex; true when one was due.
bool fire_due_timers(State* k, int64_t now) {
    std::vector<PendingTimer> due;
    for (auto it = k->timers.begin(); it != k->timers.end();) {
        if (it->due <= now) {
            due.push_back(*it);
            it = k->timers.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const PendingTimer& a, const PendingTimer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (const PendingTimer& t : due) {
        Entry entry{EntryKind::resume, t.task, t.message, nullptr};
        (t.task == kNormalTask ? k->normal : k->critical).push_back(std::move(entry));
    }
    return !due.empty();
}

// The earliest due of the timers, or -1 without one. Under queue_mutex.
int64_t next_timer_due(const State* k) {
    int64_t next = -1;
    for (const PendingTimer& t : k->timers)
        if (next < 0 || t.due < next) next = t.due;
    return next;
}

void deliver_tick(State* k, int64_t now_ns, int64_t deadline_ns) {
    k->tick_count.fetch_add(1, std::memory_order_relaxed);
    k->last_deadline.store(deadline_ns, std::memory_order_relaxed);
    const int64_t frequency = k->frequency.load(std::memory_order_relaxed);
    if (frequency > 0) {
        k->elapsed_s.store(static_cast<double>(now_ns - k->counter_at_start.load(std::memory_order_relaxed)) /
                               static_cast<double>(frequency),
                           std::memory_order_relaxed);
    }
    post(k, kTaskCycle, kSenderTimer, 0, 0);
}

// The live executor: runs entries, delivers a tick at each deadline and a
// timer's message once it is due and nothing else can run, until every task
// has ended.
void pump_live(State* k) {
    std::unique_lock<std::mutex> guard(k->queue_mutex);
    while (k->ended_count < kTaskCount) {
        const bool ticking = k->ticking.load(std::memory_order_relaxed);
        const int64_t now = pf::performance_counter();
        if (ticking && now >= k->next_deadline_ns) {
            // A tick one or more whole periods late is delivered once; the
            // periods it covered are counted as overruns, not made up.
            const int64_t late = now - k->next_deadline_ns;
            if (late >= k->period_ns) {
                const int64_t missed = late / k->period_ns;
                k->next_deadline_ns += missed * k->period_ns;
                k->overruns.fetch_add(missed, std::memory_order_relaxed);
            }
            const int64_t deadline = k->next_deadline_ns;
            k->next_deadline_ns += k->period_ns;
            guard.unlock();
            deliver_tick(k, now, deadline);
            guard.lock();
            continue;
        }
        Entry entry;
        LinkRecord record;
        if (take_next(k, &entry, &record)) {
            guard.unlock();
            run_entry(k, entry, record);
            guard.lock();
            continue;
        }
        // A due timer comes once nothing else can run, so never inside the
        // chain of a tick: the tick's messages all run before it, as on the
        // test clock.
        if (fire_due_timers(k, now)) continue;
        int64_t wake_ns = ticking ? k->next_deadline_ns : -1;
        const int64_t timer_ns = next_timer_due(k);
        if (timer_ns >= 0 && (wake_ns < 0 || timer_ns < wake_ns)) wake_ns = timer_ns;
        const uint32_t seen = std::atomic_ref<uint32_t>(k->wake_word).load(std::memory_order_relaxed);
        k->executor_sleeping = true;
        guard.unlock();
        // Until the deadline (on the performance counter's clock), or a post.
        pf::futex_wait_private_until(&k->wake_word, seen, wake_ns);
        guard.lock();
        k->executor_sleeping = false;
    }
}

// The test clock: runs every entry that can run, then the timers that are
// due, and delivers ticks while the clock is behind target; returns once
// nothing can run and the target is met. A timer is due once its tick's
// messages have all run.
void pump_test(State* k, int64_t target_ticks) {
    if (handler_running != 0) refuse_nesting(handler_running, "the kernel is pumped");
    for (;;) {
        Entry entry;
        LinkRecord record;
        bool have = false;
        {
            std::lock_guard<std::mutex> guard(k->queue_mutex);
            have = take_next(k, &entry, &record) ||
                   (fire_due_timers(k, k->tick_count.load()) && take_next(k, &entry, &record));
        }
        if (have) {
            run_entry(k, entry, record);
            continue;
        }
        if (k->ticking.load() && k->tick_count.load() < target_ticks) {
            const int64_t due = k->counter_at_start.load() + (k->tick_count.load() + 1) * k->period_ns;
            deliver_tick(k, due, due);
            continue;
        }
        return;
    }
}

}  // namespace

TaskKernel::TaskKernel(KernelClock clock) : state_(std::make_unique<State>(clock)) {}

TaskKernel::~TaskKernel() {
    terminate_tasks();
}

KernelClock TaskKernel::clock() const {
    return state_->clock;
}

int TaskKernel::send_task_message(int task, int slot, int code, TaskMessage* sender_record) {
    if (sender_record == nullptr) return pf::kErrArgument;
    sender_record->slot = slot;
    return post(state_.get(), task, sender_record->sender, slot, code);
}

int TaskKernel::send_record_message(int task, const LinkRecord& record) {
    State* k = state_.get();
    if (!valid_task(task) || !k->tasks_created.load(std::memory_order_acquire)) return pf::kErrArgument;
    // Records travel by value: one still queued is never overwritten.
    enqueue(k, Entry{EntryKind::record, task, TaskMessage{record.sender, record.slot, 0}, nullptr}, &record);
    return pf::kOk;
}

int TaskKernel::create_tasks(const TaskTable& table) {
    State* k = state_.get();
    for (const TaskProc& proc : table)
        if (!proc) return pf::kErrArgument;
    if (k->tasks_created.load()) return pf::kErrState;
    {
        std::lock_guard<std::mutex> guard(k->queue_mutex);
        k->critical.clear();
        k->normal.clear();
        k->records.clear();
        k->timers.clear();
    }
    k->handlers = {};
    k->link_handler = nullptr;
    k->ended = {};
    k->held = {};
    k->ended_count = 0;
    for (int n = 1; n <= kTaskCount; ++n) {
        k->own[static_cast<size_t>(n - 1)] = TaskMessage{n, 0, 0};
        k->installing_task = n;
        table[static_cast<size_t>(n - 1)](n);
        k->installing_task = 0;
    }
    k->tasks_created.store(true, std::memory_order_release);
    return pf::kOk;
}

int TaskKernel::run_task_loop(int task_number, const TaskHandler& handle) {
    State* k = state_.get();
    if (k->installing_task == 0 || task_number != k->installing_task) return pf::kErrState;
    k->handlers[static_cast<size_t>(task_number - 1)] = handle;
    return pf::kOk;
}

int TaskKernel::run_link_task_loop(int task_number, const LinkHandler& handle) {
    State* k = state_.get();
    if (k->installing_task == 0 || task_number != k->installing_task) return pf::kErrState;
    k->link_handler = handle;
    return pf::kOk;
}

int TaskKernel::start_tasks_and_timer(int period_ms) {
    State* k = state_.get();
    if (!k->tasks_created.load()) return pf::kErrArgument;
    if (!k->started.load()) {
        // Every task enters its loop once before its first message.
        for (auto& c : k->loop_counts) c.fetch_add(1, std::memory_order_relaxed);
        if (k->clock == KernelClock::test) {
            k->executor_id = std::this_thread::get_id();
            k->started.store(true, std::memory_order_release);
        } else {
            k->worker.start();
            k->started.store(true, std::memory_order_release);
            std::promise<void> id_known;
            auto known = id_known.get_future();
            try {
                k->executor = std::thread([k, &id_known] {
                    k->executor_id = std::this_thread::get_id();
                    id_known.set_value();
                    pf::set_this_thread_priority(pf::TaskPriority::highest);
                    pump_live(k);
                });
            } catch (const std::system_error&) {
                k->started.store(false);
                k->worker.stop();
                return -1;
            }
            known.wait();
            pf::sleep_ms(300);
        }
    }
    if (k->timer_id.load() != 0) return pf::kOk;
    const int64_t period_ns = static_cast<int64_t>(period_ms) * 1000000;
    if (period_ns <= 0) return -1;
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(k->queue_mutex);
        const int64_t now = k->clock == KernelClock::test ? 0 : pf::performance_counter();
        k->counter_at_start.store(now);
        k->frequency.store(pf::performance_frequency());
        k->tick_count.store(0);
        k->elapsed_s.store(0.0);
        k->overruns.store(0);
        k->period_ns = period_ns;
        k->next_deadline_ns = now + period_ns;
        k->ticking.store(true);
        k->timer_id.store(1);
        wake = end_sleep(k);
    }
    if (wake) wake_executor(k);
    return pf::kOk;
}

int64_t TaskKernel::step_cycles(int n) {
    State* k = state_.get();
    if (k->clock != KernelClock::test || !k->started.load()) return pf::kErrState;
    const int64_t before = k->tick_count.load();
    pump_test(k, before + (n > 0 ? n : 0));
    return k->tick_count.load() - before;
}

int TaskKernel::post_after(int delay_ms, int task, int slot, int code) {
    State* k = state_.get();
    if (!valid_task(task) || task == kLinkTask || delay_ms < 0 ||
        !k->tasks_created.load(std::memory_order_acquire))
        return pf::kErrArgument;
    const size_t index = static_cast<size_t>(task - 1);
    if (!on_executor(k) || k->held[index] || k->ended[index]) return pf::kErrState;
    int64_t due = 0;
    if (k->clock == KernelClock::test) {
        // Whole ticks, never fewer than the wait asks for.
        const int64_t period_ns = k->period_ns > 0 ? k->period_ns : int64_t{kCyclePeriodMs} * 1000000;
        due = k->tick_count.load() + (int64_t{delay_ms} * 1000000 + period_ns - 1) / period_ns;
    } else {
        due = pf::performance_counter() + int64_t{delay_ms} * 1000000;
    }
    k->held[index] = true;
    {
        // Only the executor asks, so it is awake and sees the timer before it sleeps.
        std::lock_guard<std::mutex> guard(k->queue_mutex);
        k->timers.push_back(PendingTimer{due, k->timers_asked++, task, TaskMessage{task, slot, code}});
    }
    return pf::kOk;
}

void TaskKernel::run_blocking(std::function<void()> work, std::function<void()> done) {
    State* k = state_.get();
    if (k->clock == KernelClock::test || !on_executor(k) || !valid_task(k->running_task)) {
        if (work) work();
        if (done) done();
        return;
    }
    const int task = k->running_task;
    k->held[static_cast<size_t>(task - 1)] = true;
    k->worker.post([k, task, work = std::move(work), done = std::move(done)]() mutable {
        if (work) work();
        enqueue(k, Entry{EntryKind::completion, task, TaskMessage{task, 0, 0}, std::move(done)}, nullptr);
    });
}

int TaskKernel::stop_timer() {
    State* k = state_.get();
    {
        std::lock_guard<std::mutex> guard(k->queue_mutex);
        k->ticking.store(false);
        k->timer_id.store(0);
    }
    return pf::kOk;
}

int TaskKernel::send_terminate() {
    State* k = state_.get();
    for (int n = 1; n <= kTaskCount; ++n) {
        if (n == kLinkTask) {
            LinkRecord record{};
            record.sender = kSenderTerminate;
            record.slot = kTerminateSlot;
            send_record_message(n, record);
        } else {
            post(k, n, kSenderTerminate, kTerminateSlot, 0);
        }
    }
    return pf::kOk;
}

int TaskKernel::join_tasks() {
    State* k = state_.get();
    if (k->started.load()) {
        if (k->clock == KernelClock::test) {
            while (k->ended_count < kTaskCount) {
                const int before = k->ended_count;
                pump_test(k, k->tick_count.load());
                if (k->ended_count == before) break;  // nothing more can run
            }
        } else {
            if (k->executor.joinable()) k->executor.join();
            k->worker.stop();
        }
        k->started.store(false);
    }
    k->tasks_created.store(false);
    return pf::kOk;
}

int TaskKernel::terminate_tasks() {
    State* k = state_.get();
    stop_timer();
    if (k->tasks_created.load()) {
        if (k->started.load()) {
            send_terminate();
        } else {
            // Never started: the tasks end without taking anything.
            std::lock_guard<std::mutex> guard(k->queue_mutex);
            k->critical.clear();
            k->normal.clear();
            k->records.clear();
            k->timers.clear();
        }
        join_tasks();
    }
    return pf::kOk;
}

void TaskKernel::count_task_loop(int task_number, int times) {
    State* k = state_.get();
    if (!valid_task(task_number)) return;
    k->loop_counts[task_number - 1].fetch_add(times, std::memory_order_relaxed);
}

int TaskKernel::read_task_loop_counts(int32_t out[kTaskCount]) const {
    const State* k = state_.get();
    if (out == nullptr) return pf::kErrArgument;
    for (int i = 0; i < kTaskCount; ++i) out[i] = k->loop_counts[i].load(std::memory_order_relaxed);
    return pf::kOk;
}

TimerState TaskKernel::read_timer_state() const {
    TimerState state{};
    const State* k = state_.get();
    state.timer_id = k->timer_id.load();
    state.counter_at_start = k->counter_at_start.load();
    state.frequency = k->frequency.load();
    state.tick_count = k->tick_count.load();
    state.elapsed_s = k->elapsed_s.load();
    state.overruns = k->overruns.load();
    state.last_deadline = k->last_deadline.load();
    return state;
}

}  // namespace zr70
