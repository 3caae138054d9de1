// Test support: the tasks of an arm's kernel on the test clock in which every
// task is quiet but one that records the codes it receives, so that a test can
// see what the procedure under test posts to it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/kernel/task_kernel.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/state/core_state.hpp"

namespace zr70::testing {

inline constexpr int32_t kMarker = -77;

class RecordingTasks {
  public:
    // Makes and starts the tasks of arm's kernel (on the test clock): task
    // `recorded` records, the tasks of `others` run their own procedures bound
    // to arm, every other task is quiet.
    RecordingTasks(ArmCore& arm, int recorded, std::initializer_list<std::pair<int, ArmTaskProc>> others = {})
        : arm_(arm), task_(recorded) {
        TaskTable table;
        for (int n = 1; n <= kTaskCount; ++n)
            table[static_cast<size_t>(n - 1)] = [&arm](int task) {
                // Task 16 takes its terminate through the servo-link record queue.
                if (task == kLinkTask)
                    return arm.kernel.run_link_task_loop(task, [](const LinkRecord&, TaskMessage*) {});
                return quiet_task_proc(arm, task);
            };
        table[static_cast<size_t>(recorded - 1)] = [this](int task) {
            return arm_.kernel.run_task_loop(
                task, [this](const TaskMessage& m, TaskMessage*) { recorded_.push_back(m.code); });
        };
        for (const auto& [task, proc] : others)
            table[static_cast<size_t>(task - 1)] = [&arm, proc = proc](int n) { return proc(arm, n); };
        EXPECT_EQ(arm.kernel.create_tasks(table), 0);
        EXPECT_EQ(arm.kernel.start_tasks_and_timer(kCyclePeriodMs), 0);
    }
    // The tasks end before the record they write to goes.
    ~RecordingTasks() { arm_.kernel.terminate_tasks(); }
    RecordingTasks(const RecordingTasks&) = delete;
    RecordingTasks& operator=(const RecordingTasks&) = delete;

    // The codes the recording task received since the last call, in order: a
    // marker posted from `sender` closes them.
    std::vector<int32_t> since_last(int32_t sender) {
        post_task(task_, arm_.slot(0), kMarker, sender);
        arm_.kernel.step_cycles(0);
        std::vector<int32_t> out;
        if (recorded_.empty() || recorded_.back() != kMarker) {
            ADD_FAILURE() << "task " << task_ << " took no marker";
            return out;
        }
        out.assign(recorded_.begin(), recorded_.end() - 1);
        recorded_.clear();
        return out;
    }

  private:
    ArmCore& arm_;
    int task_;
    std::vector<int32_t> recorded_;  // codes the recording task received
};

}  // namespace zr70::testing
