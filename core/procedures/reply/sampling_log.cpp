// The sampling log of the core: start and end in task 18, samples in task 1, the text file.
#include "core/procedures/reply/sampling_log.hpp"

#include <charconv>
#include <memory>
#include <new>

#include "core/model/block_layout.hpp"
#include "core/model/parameters.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/state/core_state.hpp"
#include "platform/replacing_file.hpp"

namespace zr70 {

namespace {

constexpr int32_t kPeriodsMs[] = {10, 20, 50, 100, 200, 500, 1000};
constexpr int32_t kLongestRequestS = 30;

void release_records(SamplingLog& g) {
    g.records.reset();
    g.capacity = 0;
    g.period_ms = g.duration_s = g.max_duration_s = 0;
    g.sample_count = 0;
}

void append_int(std::string& out, int32_t v, int width) {
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    const int n = static_cast<int>(r.ptr - digits);
    if (n < width) out.append(static_cast<size_t>(width - n), ' ');
    out.append(digits, r.ptr);
}

// Fixed notation as "%width.precisionf" of the C locale, whatever the process's locale.
void append_fixed(std::string& out, double v, int width, int precision) {
    char digits[64];
    const auto r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, precision);
    if (r.ec != std::errc{}) {
        out.append(static_cast<size_t>(width), '*');
        return;
    }
    const int n = static_cast<int>(r.ptr - digits);
    if (n < width) out.append(static_cast<size_t>(width - n), ' ');
    out.append(digits, r.ptr);
}

// Writes the first count records into path through the replacing file: a new file that no link
// planted in the working folder can redirect, renamed into place only when complete, so that a
// failed write leaves an earlier log as it was.
int32_t write_log_file(const std::string& path, const LogRecord* records, int32_t count) {
    constexpr std::size_t kChunkBytes = 64 * 1024;
    platform::ReplacingFile file;
    if (file.open(path) != 0) return kErrLogFile;
    std::string chunk;
    chunk.reserve(kChunkBytes + 256);
    for (int32_t i = 0; i < count; ++i) {
        chunk += format_log_line(records[i]);
        if (chunk.size() >= kChunkBytes || i + 1 == count) {
            if (file.write(chunk) != 0) return kErrLogFile;  // the file is abandoned
            chunk.clear();
        }
    }
    return file.commit() == 0 ? 0 : kErrLogFile;
}

}  // namespace

int32_t log_period_ms(int32_t requested_ms) {
    for (int32_t p : kPeriodsMs)
        if (p >= requested_ms) return p;
    return kPeriodsMs[std::size(kPeriodsMs) - 1];
}

int32_t log_max_duration_s(int32_t period_ms) {
    return period_ms / 10 * 60;
}

int32_t log_duration_s(int32_t requested_s, int32_t period_ms) {
    if (requested_s >= 1 && requested_s <= kLongestRequestS) return requested_s;
    return log_max_duration_s(period_ms);
}

std::string format_log_line(const LogRecord& r) {
    std::string line;
    line.reserve(232);
    append_int(line, r.time_ms, 5);
    line += ',';
    append_int(line, r.state_number, 2);
    line += ',';
    for (float v : r.joints_deg) {
        append_fixed(line, v, 10, 3);
        line += ',';
    }
    for (float v : r.position) {
        append_fixed(line, v, 10, 3);
        line += ',';
    }
    for (int k = 0; k < 9; ++k) {
        append_fixed(line, r.rotation[k], 10, 7);
        line += (k < 8) ? ',' : '\n';
    }
    return line;
}

std::string log_file_name(int arm) {
    return "kinema" + std::to_string(arm) + ".log";
}

int32_t start_sampling_log(ArmCore& arm, int32_t requested_ms, int32_t requested_s) {
    SamplingLog& g = arm.log;
    if (g.logging != 0) return kErrLogRunning;
    // Task 1 may still be finishing the pass in which it filled the buffer and ended the log.
    release_records(g);  // records kept from an earlier log are discarded
    const int32_t period = log_period_ms(requested_ms);
    const int32_t duration = log_duration_s(requested_s, period);
    const int32_t capacity = duration * 1000 / period;
    g.records.reset(new (std::nothrow) LogRecord[static_cast<size_t>(capacity)]);
    if (!g.records) return kErrLogMemory;
    g.period_ms = period;
    g.duration_s = duration;
    g.max_duration_s = log_max_duration_s(period);
    g.capacity = capacity;
    g.sample_count = 0;
    ++g.starts;
    g.logging = 1;
    return 0;
}

int32_t end_sampling_log(ArmCore& arm) {
    SamplingLog& g = arm.log;
    if (g.sample_count == 0) return kErrLogEmpty;
    g.logging = 0;
    // No sample may be in hand while the records are read and released.
    const int32_t count = g.sample_count;
    const int32_t r = write_log_file(log_file_name(arm.global_arm_number), g.records.get(), count);
    if (r != 0) return r;  // the records stay for another try
    release_records(g);
    return 0;
}

void log_sample(CoreSlot& s, int n) {
    SamplingLog& g = core_of(s).log;
    if (!g.records || n < 0 || n >= g.capacity) return;
    const ArmPose& pose = s.block.current_pose;
    LogRecord& rec = g.records[static_cast<size_t>(n)];
    rec.time_ms = n * g.period_ms;
    rec.state_number = arm_state_number(s);
    for (int k = 0; k < kAxisCount; ++k) rec.joints_deg[k] = static_cast<float>(rad_to_deg(pose.joints[k]));
    for (int k = 0; k < 3; ++k) rec.position[k] = pose.position[k];
    for (int k = 0; k < 9; ++k) rec.rotation[k] = pose.rotation[k];
}

void sampling_log_tick(CoreSlot& s) {
    SamplingLog& g = core_of(s).log;
    if (g.logging != 0) {
        const int32_t starts = g.starts;
        if (starts != g.starts_seen) {  // a new log samples on its first tick
            g.starts_seen = starts;
            g.phase = 0;
        }
        if (g.phase == 0) {
            const int32_t n = g.sample_count;
            log_sample(s, n);
            g.sample_count = n + 1;
            if ((n + 1) * g.period_ms == g.duration_s * 1000) g.logging = 0;
        }
        if (++g.phase == g.period_ms / 2) g.phase = 0;
    }
}

namespace {

// The end of a log writes its file on the kernel's worker. Task 18 takes no
// other message until the write is done, and task 1 no longer samples, so
// nothing changes the records while the worker reads them.
struct LogWriteJob {
    std::string path;
    const LogRecord* records = nullptr;
    int32_t count = 0;
    int32_t result = 0;
};

void finish_log_request(CoreSlot& s, int32_t r) {
    if (r != 0) set_arm_error(s, r);
    bump_done(s);
    reply_post(s, 0);
}

}  // namespace

void run_log_command(CoreSlot& s, int code) {
    const int slot = s.number;
    ArmCore& arm = core_of(s);
    if (code == kLogStartCode) {
        const CommandBlock& cmd = command_of(s);
        return finish_log_request(s, start_sampling_log(arm, cmd.cmd_arg0, cmd.cmd_arg1));
    }
    if (code != kLogEndCode) return finish_log_request(s, 0);
    SamplingLog& g = arm.log;
    if (g.sample_count == 0) return finish_log_request(s, kErrLogEmpty);
    g.logging = 0;
    auto job = std::make_shared<LogWriteJob>();
    job->path = log_file_name(arm.global_arm_number);
    job->records = g.records.get();
    job->count = g.sample_count;
    arm.kernel.run_blocking([job] { job->result = write_log_file(job->path, job->records, job->count); },
                            [&arm, job, slot] {
                                CoreSlot& s = arm.slot(slot);
                                // A failed write keeps the records for another try.
                                if (job->result == 0) release_records(core_of(s).log);
                                finish_log_request(s, job->result);
                            });
}

int log_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        if (m.sender != kTaskDispatch) return;
        run_log_command(arm.slot(m.slot), m.code);
    });
}

SamplingLogState sampling_log_state(const ArmCore& arm) {
    const SamplingLog& g = arm.log;
    return {g.logging, g.period_ms, g.duration_s, g.max_duration_s, g.sample_count, g.capacity};
}

void reset_sampling_log(ArmCore& arm) {
    SamplingLog& g = arm.log;
    g.logging = 0;
    release_records(g);
    g.phase = 0;
    g.starts = 0;
    g.starts_seen = 0;
}

}  // namespace zr70
