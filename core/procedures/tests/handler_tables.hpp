// Test support of the mode handlers' table tests: an arm of the test's own, its
// kernel on the test clock with a task 8 that records the codes task 2 posts
// to it and a task 2 that dispatches, and the record of one table case.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/task_kernel.hpp"
#include "core/model/parameters.hpp"
#include "core/procedures/arm_services.hpp"
#include "core/procedures/command_dispatch.hpp"
#include "core/procedures/core_tasks.hpp"
#include "core/procedures/mode_admission.hpp"
#include "core/procedures/tests/arm_fixture.hpp"
#include "core/procedures/tests/recording_kernel.hpp"
#include "core/state/core_state.hpp"

namespace zr70::testing {

struct Triple {
    int32_t a, b, c;
};
struct Case {
    Triple mode;  // the state before
    Triple return_mode;
    int32_t code;
    int32_t accepted;
    Triple new_mode;
    Triple new_follow;
    std::vector<int32_t> posts;
    int32_t done;  // completions the handler gives itself
};

class HandlerTables : public ArmFixture {
  public:
    HandlerTables() {
        running_slot(7);
        block().internal[0].command.cmd_axis_mask = 127;
    }

    // The codes posted to task 8 up to now, in order.
    std::vector<int32_t> posted_since_last() { return tasks_.since_last(2); }

    // Runs one case: the handler of the state before, given the code, must accept
    // or refuse it, leave the new triples, post the codes and complete as listed.
    void check_case(const Case& c);

  private:
    // Task 8 records; task 2 is the dispatcher, which runs the steps that follow its waits.
    RecordingTasks tasks_{arm(), 8, {{2, dispatch_task_proc}}};
};

inline void HandlerTables::check_case(const Case& c) {
    clear_arm_modes(slot_of(0));
    set_arm_mode(slot_of(0), c.mode.a, c.mode.b, c.mode.c);
    set_return_mode(slot_of(0), c.return_mode.a, c.return_mode.b, c.return_mode.c);
    clear_arm_error(slot_of(0));
    const int32_t done_before = event_counter(slot_of(0), kEventDone);
    const std::string what = "state (" + std::to_string(c.mode.a) + "," + std::to_string(c.mode.b) + "," +
                             std::to_string(c.mode.c) + ") code " + std::to_string(c.code);
    EXPECT_EQ(dispatch_mode_command(slot_of(0), c.code), c.accepted) << what;
    const ArmState& st = slot_of(0).state;
    EXPECT_EQ(st.mode[0], c.new_mode.a) << what;
    EXPECT_EQ(st.mode[1], c.new_mode.b) << what;
    EXPECT_EQ(st.mode[2], c.new_mode.c) << what;
    if (c.new_follow.a != 0) {
        EXPECT_EQ(st.follow_mode[0], c.new_follow.a) << what;
        EXPECT_EQ(st.follow_mode[1], c.new_follow.b) << what;
        EXPECT_EQ(st.follow_mode[2], c.new_follow.c) << what;
    }
    EXPECT_EQ(posted_since_last(), c.posts) << what;
    EXPECT_EQ(event_counter(slot_of(0), kEventDone) - done_before, c.done) << what;
}

}  // namespace zr70::testing
