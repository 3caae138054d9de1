// Test support: a task kernel on the test clock in which every task is quiet
// but one that records the codes it receives, so that a test can see what the
// procedure under test posts to it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <mutex>
#include <utility>
#include <vector>

#include "core/kernel/task_kernel.hpp"
#include "core/procedures/core_tasks.hpp"
#include "core/state/core_state.hpp"

namespace zr70::testing {

inline constexpr int32_t kMarker = -77;

inline std::mutex g_recorded_mutex;
inline std::vector<int32_t> g_recorded;  // codes the recording task received
inline int g_recording_task = 0;

inline int recording_task(int task_number) {
    return run_task_loop(task_number, [](const TaskMessage& m, TaskMessage*) {
        std::lock_guard<std::mutex> lock(g_recorded_mutex);
        g_recorded.push_back(m.code);
    });
}

// Task 16 takes its terminate through the servo-link record queue.
inline int quiet_link_task(int task_number) {
    return run_link_task_loop(task_number, [](const LinkRecord&, TaskMessage*) {});
}

// Starts the kernel: task `recorded` records, the tasks of `others` run their
// own procedures, every other task is quiet.
inline void start_recording_kernel(int recorded,
                                   std::initializer_list<std::pair<int, TaskProc>> others = {}) {
    ASSERT_EQ(create_task_kernel(KernelClock::test), 0);
    TaskTable table;
    table.fill(quiet_task_proc);
    table[static_cast<size_t>(recorded - 1)] = recording_task;
    table[kLinkTask - 1] = quiet_link_task;
    for (const auto& [task, proc] : others) table[static_cast<size_t>(task - 1)] = proc;
    g_recording_task = recorded;
    ASSERT_EQ(create_tasks(table), 0);
    ASSERT_EQ(start_tasks_and_timer(kCyclePeriodMs), 0);
}

inline void stop_recording_kernel() {
    terminate_tasks();
    destroy_task_kernel();
}

// The codes the recording task received since the last call, in order: a
// marker posted from `sender` closes them.
inline std::vector<int32_t> recorded_since_last(int32_t sender) {
    post_task(g_recording_task, slot_of(0), kMarker, sender);
    step_cycles(0);
    std::vector<int32_t> out;
    std::lock_guard<std::mutex> lock(g_recorded_mutex);
    if (g_recorded.empty() || g_recorded.back() != kMarker) {
        ADD_FAILURE() << "task " << g_recording_task << " took no marker";
        return out;
    }
    out.assign(g_recorded.begin(), g_recorded.end() - 1);
    g_recorded.clear();
    return out;
}

}  // namespace zr70::testing
