// The core's task kernel: eighteen message-driven tasks, their queues, the
// servo-link record queue into task 16, the core's mutexes, the periodic timer
// with its tick state, and the per-task loop counters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace zr70 {

inline constexpr int kTaskCount = 18;
inline constexpr int kLinkTask = 16;       // takes LinkRecords, not TaskMessages
inline constexpr int kSemaphoreCount = 8;  // n = 4 x slot + k
inline constexpr int kCyclePeriodMs = 2;

// SenderId values besides the task numbers 1 to 18.
inline constexpr int32_t kSenderTimer = -1;      // the periodic timer, to task 1
inline constexpr int32_t kSenderHost = -2;       // the host's request signal, to task 3
inline constexpr int32_t kSenderTerminate = 19;  // every task returns on it
inline constexpr int32_t kTerminateSlot = 666;   // slot parameter of the terminate message

// A task message unpacked, and a task's own sender record: sender, arm slot,
// message code, in this order.
struct TaskMessage {
    int32_t sender;
    int32_t slot;
    int32_t code;
};
static_assert(sizeof(TaskMessage) == 12);
static_assert(offsetof(TaskMessage, sender) == 0 && offsetof(TaskMessage, slot) == 4 &&
              offsetof(TaskMessage, code) == 8);

// Kinds of LinkRecord.
inline constexpr int32_t kLinkStartFrame = 1;
inline constexpr int32_t kLinkCyclicFrame = 2;
inline constexpr int32_t kLinkEndFrame = 3;
inline constexpr int32_t kLinkDriverBlock = 4;
inline constexpr int32_t kLinkAxisFrame = 5;

// The message of the servo-link queue into task 16.
struct LinkRecord {
    int32_t sender;      // 4, or 19 for terminate
    int32_t slot;        // arm slot of the frame
    int32_t kind;        // kLinkStartFrame ... kLinkAxisFrame
    uint8_t frame[256];  // one servo frame
};
static_assert(sizeof(LinkRecord) == 268);
static_assert(offsetof(LinkRecord, sender) == 0 && offsetof(LinkRecord, slot) == 4 &&
              offsetof(LinkRecord, kind) == 8 && offsetof(LinkRecord, frame) == 12);

// A task procedure: runs on its task's thread with the task number 1 to 18 and
// returns when it receives sender 19.
using TaskProc = int (*)(int task_number);
// Task N's procedure at index N-1.
using TaskTable = std::array<TaskProc, kTaskCount>;

// Timer state, as read at one moment.
struct TimerState {
    int32_t timer_id;          // 0 while no timer runs
    int64_t counter_at_start;  // performance counter when the timer started
    int64_t frequency;         // counts per second of the performance counter
    int64_t tick_count;        // timer callbacks since start
    double elapsed_s;          // seconds from timer start to the last callback
    int64_t overruns;          // periods that passed without a tick on time
};

// The process's one kernel. create_task_kernel: kOk, or -9 when one exists.
// destroy_task_kernel ends what still runs (timer, tasks) first; kOk.
int create_task_kernel();
int destroy_task_kernel();
bool task_kernel_exists();

// Stores slot in sender_record->slot and posts {sender_record->sender, slot,
// code} to task (1 to 18). The caller need not look at the result: a message to
// a task that does not exist is lost (-1 for a task outside 1 to 18 or no kernel).
int send_task_message(int task, int slot, int code, TaskMessage* sender_record);

// Blocks until the calling task's queue has a message and unpacks it into
// *record. 0, or -9 when not called on a task thread.
int receive_task_message(TaskMessage* record);

// Posts a copy of record to task's record queue. Records travel by value in an
// unbounded FIFO, so a record still queued is never overwritten. 0 or -1.
int send_record_message(int task, const LinkRecord& record);

// Blocks for the next record of the calling task. 0, or -9 off a task thread.
int receive_record_message(LinkRecord* record);

// The core's mutexes "SEM_10_ID" to "SEM_13_ID" (slot 0) and "SEM_20_ID" to
// "SEM_23_ID" (slot 1), n = 4 x slot + k. They are local to the process and
// recursive. create_semaphore returns n (or -1 for n outside 0 to 7);
// wait_semaphore waits without a time limit (time is not used) and returns 0;
// signal_semaphore and delete_semaphore return 0. Waiting for or releasing a
// mutex that is not created, or releasing one the thread does not hold, gives -9.
int create_semaphore(int n);
int wait_semaphore(int n, int time);
int signal_semaphore(int n);
int delete_semaphore(int n);
const char* semaphore_name(int n);  // nullptr for n outside 0 to 7

// Creates the 18 task threads suspended, task N running table[N-1](N); tasks
// 1 to 17 at the highest priority, 18 at normal priority. 0, -1 for a missing
// procedure or no kernel, -9 when tasks exist.
int create_tasks(const TaskTable& table);

// Resumes the tasks in task order, sleeps 300 ms, and, unless a timer runs,
// records the counter and its frequency and starts the periodic timer of
// period_ms that calls timer_tick_proc. -1 when the timer cannot be started.
int start_tasks_and_timer(int period_ms);

// The timer's callback: counts the tick, stores the elapsed seconds and posts
// code 0 for slot 0 with sender -1 to task 1.
void timer_tick_proc();

// Stops the timer (timer_id back to 0). 0.
int stop_timer();

// Sender 19, slot 666, to tasks 1 to 18 in order; task 16 gets a LinkRecord
// with sender 19 through its record queue. 0, or -1 without a kernel.
int send_terminate();

// Waits without a time limit for every task to end, in task order. 0.
int join_tasks();

// stop_timer, send_terminate, join_tasks. 0.
int terminate_tasks();

// The loop counters: a task counts every message it takes (tasks 4 and 5 three
// times per message). read_task_loop_counts copies task N's counter to out[N-1].
void count_task_loop(int task_number, int times = 1);
int read_task_loop_counts(int32_t out[kTaskCount]);

TimerState read_timer_state();

// The shape of every task procedure: sets its own sender record to
// task_number, then loops: counts the loop, takes the next message, returns 0 on
// sender 19, else hands the message and the task's own sender record (to post
// with) to handle. Returns the receive error if the thread has no queue.
using TaskHandler = std::function<void(const TaskMessage& received, TaskMessage* own_record)>;
int run_task_loop(int task_number, const TaskHandler& handle);

// The same for task 16 over its record queue.
using LinkHandler = std::function<void(const LinkRecord& received, TaskMessage* own_record)>;
int run_link_task_loop(int task_number, const LinkHandler& handle);

}  // namespace zr70
