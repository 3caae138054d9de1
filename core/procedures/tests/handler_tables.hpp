// Test support of the mode handlers' table tests: a task kernel on the test clock whose
// task 8 records the codes task 2 posts to it and whose task 2 dispatches, a
// working slot on a private block, and the record of one table case.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/task_kernel.hpp"
#include "core/model/parameters.hpp"
#include "core/procedures/arm_services.hpp"
#include "core/procedures/command_dispatch.hpp"
#include "core/procedures/core_tasks.hpp"
#include "core/procedures/mode_admission.hpp"
#include "core/procedures/tests/recording_kernel.hpp"
#include "core/state/core_state.hpp"

namespace zr70::testing {

class HandlerTables : public ::testing::Test {
  public:
    // Task 2 is the dispatcher, which runs the steps that follow its waits.
    static void SetUpTestSuite() { start_recording_kernel(8, {{2, dispatch_task_proc}}); }
    static void TearDownTestSuite() { stop_recording_kernel(); }
    void SetUp() override {
        block_ = std::make_unique<ArmSharedBlock>();
        core().shm = block_.get();
        CoreSlot& s = slot_of(0);
        default_params(s.block.prm, 7);
        s.state.axes = 7;
        s.state.dt = 0.002;
        s.state.run_state = 2;
        core().shm->internal[0].command.cmd_axis_mask = 127;
    }
    void TearDown() override { core().shm = nullptr; }

    // The codes posted to task 8 up to now, in order.
    static std::vector<int32_t> posted_since_last() { return recorded_since_last(2); }
    std::unique_ptr<ArmSharedBlock> block_;
};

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

// Runs one case: the handler of the state before, given the code, must accept
// or refuse it, leave the new triples, post the codes and complete as listed.
inline void check_case(const Case& c) {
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
    EXPECT_EQ(HandlerTables::posted_since_last(), c.posts) << what;
    EXPECT_EQ(event_counter(slot_of(0), kEventDone) - done_before, c.done) << what;
}

}  // namespace zr70::testing
