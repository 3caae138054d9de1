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
#include "core/state/core_records.hpp"

namespace zr70 {

struct CoreSlot;
struct ArmCore;

inline constexpr int kLogStartCode = kCmdLogStart;
inline constexpr int kLogEndCode = kCmdLogEnd;

// The period a request gets: the first of 10, 20, 50, 100, 200, 500, 1000 ms not below it.
int32_t log_period_ms(int32_t requested_ms);
// period / 10 x 60 seconds: always 6000 records.
int32_t log_max_duration_s(int32_t period_ms);
// The requested duration when it is 1 to 30 s, else the maximum duration.
int32_t log_duration_s(int32_t requested_s, int32_t period_ms);

// One line of the log file, "\n" included.
std::string format_log_line(const LogRecord& record);
std::string log_file_name(int arm);

// Code 668 with the requested period (ms) and duration (s): 0, -1500 or -1501.
int32_t start_sampling_log(ArmCore& arm, int32_t requested_ms, int32_t requested_s);
// Code 669: writes "kinema%d.log" of the core's arm into the current directory. 0, -1502 or -1503.
int32_t end_sampling_log(ArmCore& arm);

// Task 1's tick for the slot just served, after its cycle messages: while a
// log runs, takes one sample every period.
void sampling_log_tick(CoreSlot& s);
// Fills record n from the slot's current pose; task 1 only, within its tick.
void log_sample(CoreSlot& s, int n);

// Task 18.
int log_task_proc(ArmCore& arm, int task_number);
// One message of task 18 from task 2: runs the code, records an error, completes the request.
void run_log_command(CoreSlot& s, int code);

// The log as it stands, for the tests and diagnostics.
struct SamplingLogState {
    int32_t logging;
    int32_t period_ms;
    int32_t duration_s;
    int32_t max_duration_s;
    int32_t sample_count;
    int32_t capacity;  // records the buffer holds, 0 without one
};
SamplingLogState sampling_log_state(const ArmCore& arm);
// No log, no buffer. Only while no task runs.
void reset_sampling_log(ArmCore& arm);

}  // namespace zr70
