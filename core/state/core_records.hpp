// Records that ArmCore holds once for the core: the slots' chunked text
// downloads and the sampling log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zr70 {

// Chunked text download of a slot.
struct TextBlocks {
    char assembly[10000];
    char text1[10000];
    char text2[256];
    int32_t ready[3];
};

// One sample of the sampling log: 21 four-byte words.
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

// The sampling log of a core. Task 18 (start and end) and task 1 (samples) share it,
// each in its turn on the executor.
struct SamplingLog {
    int32_t logging = 0;
    int32_t sample_count = 0;
    int32_t starts = 0;  // logs started, so that task 1 restarts its phase
    int32_t period_ms = 0;
    int32_t duration_s = 0;
    int32_t max_duration_s = 0;
    int32_t capacity = 0;
    std::unique_ptr<LogRecord[]> records;
    int32_t phase = 0;        // task 1's ticks since the last sample
    int32_t starts_seen = 0;  // task 1's copy of starts
};

}  // namespace zr70
