// The core's task kernel: eighteen message-driven tasks, their queues, the
// servo-link record queue into task 16, the periodic timer with its tick
// state, the tasks' timers, and the per-task loop counters.
//
// All eighteen tasks of the arm run on one executor: a single thread that
// takes the tasks' messages one at a time, the critical tasks' messages in
// the order they were posted and the normal-priority task's only when no
// critical message waits. So no two task procedures ever touch the arm's
// records at the same time, and every message is handled after the message
// that caused it. The executor keeps the 2 ms deadlines itself (the timer
// tick is a message like the others). Every handler runs to completion and
// never runs inside another one. A task that must wait asks the kernel's timer
// for a message (post_after) and ends its handler; it takes no other message
// until that one resumes it, while the executor runs the other tasks. Work
// that blocks (file writes) runs on a worker thread and its end comes back as
// a message of its task (run_blocking). On the test clock nothing runs by
// itself: the test steps the arm cycle by cycle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace zr70 {

// The eighteen tasks by number, each named for its work; task N is at index
// N-1 of the task table, and each posts with its own number as its sender.
enum TaskNumber : int {
    kTaskCycle = 1,     // turns each timer tick into the messages of one cycle
    kTaskDispatch,      // runs the requests and the reports of the other tasks
    kTaskIntake,        // takes a request from the block on the host's signal
    kTaskServoLink,     // builds the servo link's frames
    kTaskServoState,    // follows the link's replies and the control start
    kTaskControlStep,   // the kinematics and the control step of a cycle
    kTaskIoCheck,       // brings the control step's outputs back
    kTaskMotion,        // supervises the motions
    kTaskVelocity,      // the velocity modes
    kTaskPlan,          // plans the motions
    kTaskCommand,       // the teaching data's commands
    kTaskIdle,          // takes every tick and does nothing with it
    kTaskServoAlarm,    // the amplifier alarm check
    kTaskReply,         // publishes the arm's state into the reply area
    kTaskParamFile,     // loads and saves the parameter file
    kTaskServoNet,      // carries the link's frames (takes LinkRecords, not TaskMessages)
    kTaskReplyTimeout,  // watches for the servo link's answers
    kTaskLog,           // writes the sampling log (the one normal-priority task)
};
inline constexpr int kTaskCount = kTaskLog;
inline constexpr int kLinkTask = kTaskServoNet;  // takes LinkRecords, not TaskMessages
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

// A task procedure: called once with the task number 1 to 18 when the tasks are
// created; it installs its message handler with run_task_loop (or
// run_link_task_loop) of the kernel that creates it, which the executor then
// calls for every message of the task until the task receives sender 19. The
// core binds its procedures to its arm object here.
using TaskProc = std::function<int(int task_number)>;
// Task N's procedure at index N-1.
using TaskTable = std::array<TaskProc, kTaskCount>;

// The shape of every task: its own sender record holds task_number; for every
// message the loop is counted and, unless the sender is 19 (the task ends),
// the message and the task's own sender record (to post with) go to handle.
using TaskHandler = std::function<void(const TaskMessage& received, TaskMessage* own_record)>;
// The same for task 16 over its record queue.
using LinkHandler = std::function<void(const LinkRecord& received, TaskMessage* own_record)>;

// Timer state, as read at one moment.
struct TimerState {
    int32_t timer_id;          // 0 while no timer runs
    int64_t counter_at_start;  // performance counter when the timer started
    int64_t frequency;         // counts per second of the performance counter
    int64_t tick_count;        // timer callbacks since start
    double elapsed_s;          // seconds from timer start to the last callback
    int64_t overruns;          // periods that passed without a tick on time
    int64_t last_deadline;     // counter value the last tick was due at
};

// How the kernel's time passes: the 2 ms timer of the executor thread, or a
// test clock that advances only when step_cycles is called.
enum class KernelClock { timer, test };

// The kernel of one arm: its queues, executor, timers and worker. An arm's
// core owns one; tests make their own. Destroying it ends what still runs
// (timer, tasks) first.
class TaskKernel {
  public:
    explicit TaskKernel(KernelClock clock = KernelClock::timer);
    ~TaskKernel();
    TaskKernel(const TaskKernel&) = delete;
    TaskKernel& operator=(const TaskKernel&) = delete;

    KernelClock clock() const;

    // Creates the 18 tasks, task N installed by table[N-1](N); nothing runs until
    // start_tasks_and_timer. Tasks 1 to 17 are critical, task 18 normal. 0, -1 for
    // a missing procedure, -9 when tasks exist.
    int create_tasks(const TaskTable& table);
    // Installs handle for the task being created: 0, or -9 outside create_tasks.
    int run_task_loop(int task_number, const TaskHandler& handle);
    int run_link_task_loop(int task_number, const LinkHandler& handle);

    // Starts the executor (its thread at the highest priority), sleeps 300 ms,
    // and, unless a timer runs, records the counter and its frequency and starts
    // the periodic ticks of period_ms. -1 when the executor cannot be started.
    // On the test clock it only marks the tasks started and the timer running.
    int start_tasks_and_timer(int period_ms);

    // Test clock only, on the test's own thread: runs every message that can run
    // (and every timer that is due), then n times: one timer tick and every
    // message and due timer that follows from it. Returns the number of ticks
    // delivered (n), or -9 when the kernel is not started on the test clock.
    // Called from inside a handler it is a fault: the program stops with a message.
    int64_t step_cycles(int n);

    // The kernel's timer, for a task that waits: task (1 to 18 but 16) takes no
    // other message from now on, and after delay_ms its handler receives
    // {sender task, slot, code}: the message that resumes its sequence. On the
    // timer the delay is wall-clock time; on the test clock it is counted in
    // ticks (delay_ms over the tick period, rounded up). Either way the message
    // comes once nothing else can run, so after the messages of the tick it
    // fell due in (never inside a tick's chain). Timers due together come in the
    // order they were asked for. Called on the executor (a handler, or the test's
    // thread on the test clock). 0; -1 for a bad task or delay or no tasks; -9
    // when the task waits already (or its blocking work is out) or off the
    // executor. The message is not counted in the task's loop counter.
    int post_after(int delay_ms, int task, int slot, int code);

    // Runs work on the kernel's worker thread (it may block: file writes) and then
    // done on the executor as a message of the calling task, which takes no other
    // message in between. work must not touch the arm's records. On the test clock,
    // and off the executor, both run at once on the calling thread.
    void run_blocking(std::function<void()> work, std::function<void()> done);

    // Stores slot in sender_record->slot and posts {sender_record->sender, slot,
    // code} to task (1 to 18). The caller need not look at the result: a message to
    // a task that does not exist is lost (-1 for a task outside 1 to 18 or no tasks).
    int send_task_message(int task, int slot, int code, TaskMessage* sender_record);
    // Posts a copy of record to task's record queue. Records travel by value in an
    // unbounded FIFO, so a record still queued is never overwritten. 0 or -1.
    int send_record_message(int task, const LinkRecord& record);

    // Stops the timer (timer_id back to 0). 0.
    int stop_timer();
    // Sender 19, slot 666, to tasks 1 to 18 in order; task 16 gets a LinkRecord
    // with sender 19 through its record queue. 0, or -1 without tasks.
    int send_terminate();
    // Waits without a time limit for every task to end (on the test clock: runs
    // the messages until they have). 0.
    int join_tasks();
    // stop_timer, send_terminate, join_tasks. 0.
    int terminate_tasks();

    // The loop counters: a task counts every message it takes (tasks 4 and 5 three
    // times per message). read_task_loop_counts copies task N's counter to out[N-1].
    void count_task_loop(int task_number, int times = 1);
    int read_task_loop_counts(int32_t out[kTaskCount]) const;

    TimerState read_timer_state() const;

    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace zr70
