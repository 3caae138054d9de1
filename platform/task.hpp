// Tasks of the controller: threads created suspended and resumed later, each
// with a priority and its own unbounded queue of posted messages.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zr70::platform {

// Posted messages are numbered from this base plus a message code.
inline constexpr uint32_t kAppMessageBase = 0x8000;

// Scheduling priority of the threads that run at "highest" when real-time
// scheduling is permitted (kept below the system's own watchdog threads).
inline constexpr int kHighestFifoPriority = 80;

struct PostedMessage {
    uint32_t id;     // kAppMessageBase + code
    int32_t param1;  // first parameter
    int32_t param2;  // second parameter
};

// Unbounded FIFO: posting never blocks (beyond a short lock), taking blocks
// until an item is there. Order is the posting order of each poster.
template <class T>
class BlockingQueue {
  public:
    void post(const T& item) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            items_.push_back(item);
        }
        ready_.notify_one();
    }

    T take() {
        std::unique_lock<std::mutex> guard(mutex_);
        ready_.wait(guard, [this] { return !items_.empty(); });
        T item = items_.front();
        items_.pop_front();
        return item;
    }

    bool try_take(T* out) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (items_.empty()) return false;
        *out = items_.front();
        items_.pop_front();
        return true;
    }

    size_t size() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return items_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> items_;
};

using MessageQueue = BlockingQueue<PostedMessage>;

enum class TaskPriority { normal, highest };

// A thread that is created suspended. Its procedure runs only after resume();
// a thread that is never resumed ends without running it when joined.
class TaskThread {
  public:
    using Procedure = std::function<int()>;

    TaskThread() = default;
    ~TaskThread();  // joins (releasing a never-resumed thread first)
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // kOk, kErrState when already created, kErrArgument without a procedure,
    // kErrSystem when no thread can be made. The priority is applied best effort.
    int create_suspended(Procedure procedure, TaskPriority priority);

    // kOk, or kErrState when not created or already resumed.
    int resume();

    // Waits without a time limit for the thread to end; the procedure's result
    // goes to *exit_code (0 for a thread that never ran). kOk or kErrState.
    int join(int* exit_code = nullptr);

    // The thread's queue; valid from create_suspended() on, so messages can be
    // posted before the thread runs.
    MessageQueue* queue() const;

    bool created() const { return control_ != nullptr; }

  private:
    struct Control;
    std::shared_ptr<Control> control_;
    std::thread thread_;
};

// The queue of the calling task thread; nullptr on any other thread.
MessageQueue* this_thread_queue();

// Applies priority to the calling thread, best effort. kOk or kErrPermission.
int set_this_thread_priority(TaskPriority priority);

// Raises the process as far as the system permits (the counterpart of a
// real-time process class): a high nice value for threads created later.
// kOk or kErrPermission; never fatal.
int enter_realtime_class();

// Prints, once per process, the one line saying that real-time scheduling was
// refused and everything runs at normal priority.
void report_realtime_refused();

// Keeps the calling thread, and the threads it creates from now on, on one
// processor of those the process may use, chosen by index (index modulo their
// number). The tasks of a controller wake each other many times a cycle; on
// one processor a wake-up is a local switch instead of a cross-processor
// interrupt. Best effort: kOk or kErrSystem, never fatal.
int keep_on_one_processor(int index);

// Locks the process's pages in memory, now and as it grows, so that the
// real-time loop never waits for a page. Best effort: kOk or kErrPermission.
int lock_memory();

// Sleeps ms milliseconds (resuming after signals).
void sleep_ms(int ms);

}  // namespace zr70::platform
