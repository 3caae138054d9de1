// Task kernel of the controller core on the platform layer's threads, queues
// and periodic timer. One kernel object per core; the free functions work on it.
#include "core/runtime/task_kernel.hpp"

#include <pthread.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/errors.hpp"
#include "platform/task.hpp"
#include "platform/timer.hpp"

namespace zr70 {

namespace pf = zr70::platform;

namespace {

// Indexed by semaphore number: 0 to 3 give the names with 10 to 13, and 4 to 7 those with 20 to
// 23.
constexpr const char* kSemaphoreNames[kSemaphoreCount] = {"SEM_10_ID", "SEM_11_ID", "SEM_12_ID", "SEM_13_ID",
                                                          "SEM_20_ID", "SEM_21_ID", "SEM_22_ID", "SEM_23_ID"};

// The owner is tracked beside the mutex so that a release by a thread that
// does not hold it is refused before it reaches the mutex.
struct Semaphore {
    pthread_mutex_t mutex;
    std::atomic<bool> open{false};
    // Relaxed order is enough: a thread compares this only with its own id, which no other thread
    // ever stores.
    std::atomic<std::thread::id> owner{};
    int depth = 0;  // written by the owner only
};

// Everything the free functions share. Task numbers run from 1 to kTaskCount, so the arrays are
// indexed by number minus one. Each task has a thread with its message queue, plus a record queue,
// which is the one the link task reads.
struct TaskKernel {
    TaskKernel() {
        for (Semaphore& s : semaphores) {
            pthread_mutexattr_t attr;
            pthread_mutexattr_init(&attr);
            // Recursive, so that a thread may take a semaphore it already holds; depth counts
            // these nested waits.
            pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
            pthread_mutex_init(&s.mutex, &attr);
            pthread_mutexattr_destroy(&attr);
        }
        // Before C++20 a default-constructed atomic holds no defined value, so the counts are set
        // explicitly.
        for (auto& c : loop_counts) c.store(0);
    }
    ~TaskKernel() {
        for (Semaphore& s : semaphores) pthread_mutex_destroy(&s.mutex);
    }

    std::array<pf::TaskThread, kTaskCount> tasks;
    std::array<pf::BlockingQueue<LinkRecord>, kTaskCount> record_queues;
    std::atomic<bool> tasks_created{false};
    std::array<std::atomic<int32_t>, kTaskCount> loop_counts;
    std::array<Semaphore, kSemaphoreCount> semaphores;

    pf::PeriodicTimer timer;
    // 0 while the timer is stopped, 1 while it runs.
    std::atomic<int32_t> timer_id{0};
    std::atomic<int64_t> counter_at_start{0};
    std::atomic<int64_t> frequency{0};
    std::atomic<int64_t> tick_count{0};
    std::atomic<double> elapsed_s{0.0};
};

std::mutex kernel_guard;  // orders creation and destruction of the kernel
std::atomic<TaskKernel*> the_kernel{nullptr};
// Stays 0 on threads that create_tasks did not start, which makes receive_record_message refuse
// them.
thread_local int current_task = 0;

TaskKernel* kernel() {
    return the_kernel.load(std::memory_order_acquire);
}

bool valid_task(int task) {
    return task >= 1 && task <= kTaskCount;
}

// The code travels as an offset from kAppMessageBase and receive_task_message subtracts it again:
// code 41 is posted as base + 41 and arrives as 41. Sender and slot use the two parameters.
int post(TaskKernel* k, int task, int32_t sender, int32_t slot, int32_t code) {
    if (k == nullptr || !valid_task(task)) return pf::kErrArgument;
    pf::MessageQueue* queue = k->tasks[task - 1].queue();
    if (queue == nullptr) return pf::kErrArgument;
    queue->post(pf::PostedMessage{pf::kAppMessageBase + static_cast<uint32_t>(code), sender, slot});
    return pf::kOk;
}

}  // namespace

// A second call while a kernel exists returns kErrState and leaves the running one untouched.
int create_task_kernel() {
    std::lock_guard<std::mutex> guard(kernel_guard);
    if (kernel() != nullptr) return pf::kErrState;
    the_kernel.store(new TaskKernel, std::memory_order_release);
    return pf::kOk;
}

// The timer is stopped and the tasks are joined before the object is deleted, since both use it.
// Must not be called from one of the kernel's own tasks, which would then have to join itself.
// Without a kernel it succeeds and does nothing.
int destroy_task_kernel() {
    std::lock_guard<std::mutex> guard(kernel_guard);
    TaskKernel* k = kernel();
    if (k == nullptr) return pf::kOk;
    terminate_tasks();
    the_kernel.store(nullptr, std::memory_order_release);
    delete k;
    return pf::kOk;
}

bool task_kernel_exists() {
    return kernel() != nullptr;
}

int send_task_message(int task, int slot, int code, TaskMessage* sender_record) {
    if (sender_record == nullptr) return pf::kErrArgument;
    // The caller's record is changed even when the post then fails.
    sender_record->slot = slot;
    return post(kernel(), task, sender_record->sender, slot, code);
}

// Reads the calling thread's own queue, so it takes no task number and fails with kErrState on a
// thread that has none.
int receive_task_message(TaskMessage* record) {
    pf::MessageQueue* queue = pf::this_thread_queue();
    if (queue == nullptr || record == nullptr) return pf::kErrState;
    const pf::PostedMessage message = queue->take();
    record->sender = message.param1;
    record->slot = message.param2;
    record->code = static_cast<int32_t>(message.id - pf::kAppMessageBase);
    return pf::kOk;
}

// The record queues belong to the kernel object, so unlike post this works before the task threads
// are created.
int send_record_message(int task, const LinkRecord& record) {
    TaskKernel* k = kernel();
    if (k == nullptr || !valid_task(task)) return pf::kErrArgument;
    k->record_queues[task - 1].post(record);
    return pf::kOk;
}

int receive_record_message(LinkRecord* record) {
    TaskKernel* k = kernel();
    if (k == nullptr || record == nullptr || !valid_task(current_task)) return pf::kErrState;
    *record = k->record_queues[current_task - 1].take();
    return pf::kOk;
}

// Only marks the semaphore open, as its mutex was made with the kernel. Success returns the number
// itself, so 0 is semaphore 0 and not just a status.
int create_semaphore(int n) {
    TaskKernel* k = kernel();
    if (k == nullptr || n < 0 || n >= kSemaphoreCount) return pf::kErrArgument;
    k->semaphores[n].open.store(true);
    return n;
}

// The time argument is ignored: the call waits until the mutex is free. The owner and the depth
// are set only once the lock is held.
int wait_semaphore(int n, int /*time*/) {
    TaskKernel* k = kernel();
    if (k == nullptr || n < 0 || n >= kSemaphoreCount || !k->semaphores[n].open.load()) return pf::kErrState;
    Semaphore& s = k->semaphores[n];
    if (pthread_mutex_lock(&s.mutex) != 0) return pf::kErrSystem;
    s.owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++s.depth;
    return pf::kOk;
}

int signal_semaphore(int n) {
    TaskKernel* k = kernel();
    if (k == nullptr || n < 0 || n >= kSemaphoreCount || !k->semaphores[n].open.load()) return pf::kErrState;
    Semaphore& s = k->semaphores[n];
    if (s.owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) return pf::kErrState;
    // The owner is cleared at the outermost release only: after two waits the first signal lowers
    // depth to 1 and keeps the owner, the second reaches 0. It has to happen before the unlock, or
    // it could erase the id of the next holder.
    if (--s.depth == 0) s.owner.store(std::thread::id{}, std::memory_order_relaxed);
    return pthread_mutex_unlock(&s.mutex) == 0 ? pf::kOk : pf::kErrSystem;
}

int delete_semaphore(int n) {
    TaskKernel* k = kernel();
    if (k == nullptr || n < 0 || n >= kSemaphoreCount) return pf::kErrArgument;
    // The mutex itself lives as long as the kernel, so a holder that still
    // releases it after the close does no harm.
    k->semaphores[n].open.store(false);
    return pf::kOk;
}

const char* semaphore_name(int n) {
    return (n >= 0 && n < kSemaphoreCount) ? kSemaphoreNames[n] : nullptr;
}

// Creates all tasks suspended, so none runs before start_tasks_and_timer resumes them. The whole
// table is checked first, so a null entry fails before any thread exists.
int create_tasks(const TaskTable& table) {
    TaskKernel* k = kernel();
    if (k == nullptr) return pf::kErrArgument;
    for (TaskProc proc : table)
        if (proc == nullptr) return pf::kErrArgument;
    // The exchange claims creation in one step, so of two simultaneous callers only one goes on.
    // The flag is cleared again by join_tasks or by a failed creation.
    if (k->tasks_created.exchange(true)) return pf::kErrState;
    for (int n = 1; n <= kTaskCount; ++n) {
        const TaskProc proc = table[n - 1];
        // The last task gets normal priority; the others all get the highest.
        const pf::TaskPriority priority =
            n == kTaskCount ? pf::TaskPriority::normal : pf::TaskPriority::highest;
        const int rc = k->tasks[n - 1].create_suspended(
            [proc, n] {
                // Has to run on the new thread itself, since current_task is thread-local, and
                // before proc, which may read the record queue through it.
                current_task = n;
                return proc(n);
            },
            priority);
        if (rc != pf::kOk) {
            for (int m = 1; m < n; ++m) k->tasks[m - 1].join(nullptr);  // never resumed: they end at once
            k->tasks_created.store(false);
            return rc;
        }
    }
    return pf::kOk;
}

int start_tasks_and_timer(int period_ms) {
    TaskKernel* k = kernel();
    if (k == nullptr) return pf::kErrArgument;
    for (pf::TaskThread& task : k->tasks) task.resume();
    // Gives the resumed tasks time to reach their loops before the first tick is posted.
    pf::sleep_ms(300);
    // With the timer already running the call succeeds and leaves its start values and tick count
    // alone.
    if (k->timer_id.load() != 0) return pf::kOk;
    // The start values are set before the timer starts because timer_tick_proc reads them from the
    // first tick on.
    k->counter_at_start.store(pf::performance_counter());
    k->frequency.store(pf::performance_frequency());
    k->tick_count.store(0);
    k->elapsed_s.store(0.0);
    // On failure the tasks stay resumed and timer_id stays 0, so the caller still has to end them.
    if (k->timer.start(period_ms, [](const pf::TickInfo&) { timer_tick_proc(); }) != pf::kOk) return -1;
    k->timer_id.store(1);
    return pf::kOk;
}

// Runs on each timer period, updates the timing values and wakes task 1 with a message from
// kSenderTimer.
void timer_tick_proc() {
    TaskKernel* k = kernel();
    if (k == nullptr) return;
    k->tick_count.fetch_add(1, std::memory_order_relaxed);
    const int64_t now = pf::performance_counter();
    const int64_t frequency = k->frequency.load(std::memory_order_relaxed);
    // Elapsed time comes from the performance counter, not from ticks times period, so late ticks
    // do not add up to an error. A difference of 25,000,000 at a frequency of 10,000,000 gives 2.5
    // s. The test avoids a division by zero.
    if (frequency > 0) {
        k->elapsed_s.store(static_cast<double>(now - k->counter_at_start.load(std::memory_order_relaxed)) /
                               static_cast<double>(frequency),
                           std::memory_order_relaxed);
    }
    post(k, 1, kSenderTimer, 0, 0);
}

int stop_timer() {
    TaskKernel* k = kernel();
    if (k == nullptr) return pf::kOk;
    k->timer.stop();
    // Back to 0, so that a later start_tasks_and_timer starts the timer again.
    k->timer_id.store(0);
    return pf::kOk;
}

int send_terminate() {
    TaskKernel* k = kernel();
    if (k == nullptr) return pf::kErrArgument;
    for (int n = 1; n <= kTaskCount; ++n) {
        // The link task waits on its record queue, so a posted message would not wake it; its end
        // request has to be a record.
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

// Returns only when the created tasks have ended, so the end requests must have been sent before.
// Clearing the flag lets create_tasks run again.
int join_tasks() {
    TaskKernel* k = kernel();
    if (k == nullptr) return pf::kOk;
    for (pf::TaskThread& task : k->tasks)
        if (task.created()) task.join(nullptr);
    k->tasks_created.store(false);
    return pf::kOk;
}

int terminate_tasks() {
    TaskKernel* k = kernel();
    if (k == nullptr) return pf::kOk;
    // The timer goes first so that task 1 is not sent further ticks while it is ending.
    stop_timer();
    if (k->tasks_created.load()) {
        send_terminate();
        join_tasks();
    }
    return pf::kOk;
}

void count_task_loop(int task_number, int times) {
    TaskKernel* k = kernel();
    if (k == nullptr || !valid_task(task_number)) return;
    // Relaxed order suffices for a pure statistic, and an atomic add wraps on overflow instead of
    // being undefined.
    k->loop_counts[task_number - 1].fetch_add(times, std::memory_order_relaxed);
}

// Without a kernel the counts read as zero and the call still succeeds. They are read one after
// another, so they are not a snapshot of one moment.
int read_task_loop_counts(int32_t out[kTaskCount]) {
    TaskKernel* k = kernel();
    if (out == nullptr) return pf::kErrArgument;
    for (int i = 0; i < kTaskCount; ++i)
        out[i] = k != nullptr ? k->loop_counts[i].load(std::memory_order_relaxed) : 0;
    return pf::kOk;
}

// Without a kernel all fields are zero. The values are loaded separately, so a tick in between can
// make tick_count and elapsed_s differ by one period.
TimerState read_timer_state() {
    TimerState state{};
    TaskKernel* k = kernel();
    if (k == nullptr) return state;
    state.timer_id = k->timer_id.load();
    state.counter_at_start = k->counter_at_start.load();
    state.frequency = k->frequency.load();
    state.tick_count = k->tick_count.load();
    state.elapsed_s = k->elapsed_s.load();
    state.overruns = k->timer.overruns();
    return state;
}

// Counts a pass before it waits, so a task still waiting for its first message already shows 1.
// The handler gets a record carrying this task's number as sender, ready for send_task_message.
// The terminate message ends the loop with 0 and is not handed on; a receive error ends it with
// its code.
int run_task_loop(int task_number, const TaskHandler& handle) {
    TaskMessage own{task_number, 0, 0};
    for (;;) {
        count_task_loop(task_number);
        TaskMessage received{};
        const int rc = receive_task_message(&received);
        if (rc != pf::kOk) return rc;
        if (received.sender == kSenderTerminate) return 0;
        if (handle) handle(received, &own);
    }
}

// The same loop on the record queue. It has to run on a thread started by create_tasks, because
// receive_record_message finds the queue by current_task; on other threads it returns kErrState at
// the first pass.
int run_link_task_loop(int task_number, const LinkHandler& handle) {
    TaskMessage own{task_number, 0, 0};
    for (;;) {
        count_task_loop(task_number);
        LinkRecord received{};
        const int rc = receive_record_message(&received);
        if (rc != pf::kOk) return rc;
        if (received.sender == kSenderTerminate) return 0;
        if (handle) handle(received, &own);
    }
}

}  // namespace zr70
