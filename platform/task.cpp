// Suspended-start threads with priorities and per-thread queues.
#include "platform/task.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/errors.hpp"

namespace zr70::platform {

namespace {

// Each task thread points this at the queue in its own Control block before it waits to be
// resumed; in any other thread it stays null.
thread_local MessageQueue* current_queue = nullptr;
std::atomic<bool> refusal_reported{false};

// Nice value of the process when it enters the real-time class.
constexpr int kRealtimeNice = -10;

}  // namespace

// Held by shared_ptr from both the TaskThread and the running thread. The mutex guards resumed and
// cancelled; exit_code is written without it, because join() reads it only after the thread has
// ended.
struct TaskThread::Control {
    std::mutex mutex;
    std::condition_variable gate;
    bool resumed = false;
    bool cancelled = false;
    int exit_code = 0;
    Procedure procedure;
    MessageQueue queue;
};

void report_realtime_refused() {
    // exchange returns the old value, so when several threads are refused at once just one of them
    // prints.
    if (!refusal_reported.exchange(true)) {
        std::fputs("> Real-time scheduling refused; running at normal priority.\n", stdout);
        std::fflush(stdout);
    }
}

int set_this_thread_priority(TaskPriority priority) {
    if (priority != TaskPriority::highest) return kOk;
    sched_param param{};
    param.sched_priority = kHighestFifoPriority;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) {
        report_realtime_refused();
        return kErrPermission;
    }
    return kOk;
}

int keep_on_one_processor(int index) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return kErrSystem;
    const int count = CPU_COUNT(&allowed);
    if (count <= 0) return kErrSystem;
    // wanted counts down over the allowed processors only. With 2, 3 and 6 allowed, index 4 gives
    // 4 % 3 = 1, which skips 2 and picks 3.
    int wanted = (index < 0 ? -index : index) % count;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        if (wanted-- == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            return sched_setaffinity(0, sizeof one, &one) == 0 ? kOk : kErrSystem;
        }
    }
    return kErrSystem;
}

int enter_realtime_class() {
    errno = 0;
    // On Linux this changes the calling thread alone and new threads inherit it, so call it before
    // creating the tasks.
    if (setpriority(PRIO_PROCESS, 0, kRealtimeNice) != 0) {
        report_realtime_refused();
        return kErrPermission;
    }
    return kOk;
}

int lock_memory() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZR70_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(ZR70_SANITIZED)
    return kErrPermission;  // the sanitizers' shadow memory is far too large to lock
#else
    // Pages mapped later are locked too only without a limit: under a limit a
    // locked process would fail to grow once it reached it. They are locked as
    // they are first touched, so that reserved stacks and heaps stay unbacked.
    rlimit limit{};
    const bool unlimited = getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY;
    int flags = unlimited ? (MCL_CURRENT | MCL_FUTURE) : MCL_CURRENT;
#ifdef MCL_ONFAULT
    flags |= MCL_ONFAULT;
#endif
    return mlockall(flags) == 0 ? kOk : kErrPermission;
#endif
}

void sleep_ms(int ms) {
    if (ms <= 0) return;
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep stores the unslept rest in ts, so a sleep cut short by a signal continues with
    // what is left.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

MessageQueue* this_thread_queue() {
    return current_queue;
}

TaskThread::~TaskThread() {
    // Destroying a joinable std::thread would terminate the process. If the procedure is running,
    // this waits until it returns.
    if (control_ != nullptr) join(nullptr);
}

int TaskThread::create_suspended(Procedure procedure, TaskPriority priority) {
    if (control_ != nullptr) return kErrState;
    if (!procedure) return kErrArgument;
    auto control = std::make_shared<Control>();
    control->procedure = std::move(procedure);
    try {
        thread_ = std::thread([control, priority] {
            current_queue = &control->queue;
            set_this_thread_priority(priority);
            {
                std::unique_lock<std::mutex> guard(control->mutex);
                // The condition is tested before the first wait, so a resume() or join() that
                // comes before the thread gets here is not lost.
                control->gate.wait(guard, [&] { return control->resumed || control->cancelled; });
                if (!control->resumed) return;
            }
            control->exit_code = control->procedure();
        });
    } catch (const std::system_error&) {
        return kErrSystem;
    }
    // Set only once the thread exists: after a failed start the object still counts as not
    // created, and creation can be tried again.
    control_ = std::move(control);
    return kOk;
}

int TaskThread::resume() {
    if (control_ == nullptr) return kErrState;
    {
        std::lock_guard<std::mutex> guard(control_->mutex);
        if (control_->resumed || control_->cancelled) return kErrState;
        control_->resumed = true;
    }
    control_->gate.notify_all();
    return kOk;
}

int TaskThread::join(int* exit_code) {
    if (control_ == nullptr) return kErrState;
    {
        std::lock_guard<std::mutex> guard(control_->mutex);
        // A thread already resumed is not cancelled, even if it has not woken yet, so its
        // procedure still runs in full.
        if (!control_->resumed) control_->cancelled = true;
    }
    control_->gate.notify_all();
    if (thread_.joinable()) thread_.join();
    if (exit_code != nullptr) *exit_code = control_->exit_code;
    // Frees the queue with any messages left in it, so pointers from queue() end here;
    // create_suspended() may then be called again.
    control_.reset();
    return kOk;
}

MessageQueue* TaskThread::queue() const {
    return control_ != nullptr ? &control_->queue : nullptr;
}

}  // namespace zr70::platform
