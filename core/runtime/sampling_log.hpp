// The sampling log: task 18 starts and ends it (codes 668 and 669), task 1 stores one record of
// the arm's pose per period, and the end writes the records as the text file "kinema%d.log".
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"

namespace zr70 {

inline constexpr int kLogStartCode = kCmdLogStart;
inline constexpr int kLogEndCode = kCmdLogEnd;

// One sample: 21 four-byte words.
struct LogRecord {
    int32_t time_ms;       // record index x period
    int32_t state_number;  // the arm state number at the sample
    float joints_deg[7];   // S1 to W2
    float position[3];     // tip x, y, z, mm
    float rotation[9];     // hand rotation row by row
};
static_assert(sizeof(LogRecord) == 84);
static_assert(offsetof(LogRecord, time_ms) == 0);
static_assert(offsetof(LogRecord, state_number) == 4);
static_assert(offsetof(LogRecord, joints_deg) == 8);
static_assert(offsetof(LogRecord, position) == 36);
static_assert(offsetof(LogRecord, rotation) == 48);

// The period a request gets: the first of 10, 20, 50, 100, 200, 500, 1000 ms not below it.
int32_t log_period_ms(int32_t requested_ms);
// period / 10 x 60 seconds: always 6000 records.
int32_t log_max_duration_s(int32_t period_ms);
// The requested duration when it is 1 to 30 s, else the maximum duration.
int32_t log_duration_s(int32_t requested_s, int32_t period_ms);

// The log of a core. Task 18 (start and end) and task 1 (samples) share it:
// the flags are atomic, and task 1 marks each tick's pass through the log so
// that a start or end changes the period, the buffer and the count only while
// no sample is in hand (the executor runs both tasks on one thread, but the
// functions below may be called from elsewhere too).
struct SamplingLog {
    std::atomic<int32_t> logging{0};
    std::atomic<int32_t> sample_count{0};
    std::atomic<int32_t> in_tick{0};  // task 1 is inside its pass
    std::atomic<int32_t> starts{0};   // logs started, so that task 1 restarts its phase
    int32_t period_ms = 0;
    int32_t duration_s = 0;
    int32_t max_duration_s = 0;
    int32_t capacity = 0;
    std::unique_ptr<LogRecord[]> records;
    int32_t phase = 0;        // task 1's ticks since the last sample
    int32_t starts_seen = 0;  // task 1's copy of starts
};

// One line of the log file, "\n" included.
std::string format_log_line(const LogRecord& record);
std::string log_file_name(int arm);

// Code 668 with the requested period (ms) and duration (s): 0, -1500 or -1501.
int32_t start_sampling_log(int32_t requested_ms, int32_t requested_s);
// Code 669: writes "kinema%d.log" of the core's arm into the current directory. 0, -1502 or -1503.
int32_t end_sampling_log();

// Step 8 of task 1's tick for the slot just served.
void sampling_log_tick(int slot);
// Fills record n from the slot's current pose; task 1 only, within its tick.
void log_sample(int slot, int n);

// Task 18.
int log_task_proc(int task_number);
// One message of task 18 from task 2: runs the code, records an error, completes the request.
void run_log_command(int slot, int code);

// The log as it stands, for the tests and diagnostics.
struct SamplingLogState {
    int32_t logging;
    int32_t period_ms;
    int32_t duration_s;
    int32_t max_duration_s;
    int32_t sample_count;
    int32_t capacity;  // records the buffer holds, 0 without one
};
SamplingLogState sampling_log_state();
// Start-up: no log, no buffer. Only while no task runs.
void reset_sampling_log();

}  // namespace zr70
