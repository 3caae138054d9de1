// Test support of the mode handlers' table tests: an arm of the test's own, its
// kernel on the test clock with a task 8 that records the codes task 2 posts
// to it and a task 2 that dispatches, and the record of one table case.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/task_kernel.hpp"
#include "core/model/mode_states.hpp"
#include "core/model/parameters.hpp"
#include "core/procedures/requests/command_dispatch.hpp"
#include "core/procedures/requests/mode_admission.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/procedures/services/tests/recording_kernel.hpp"
#include "core/state/core_state.hpp"

namespace zr70::testing {

struct Triple {
    int32_t a, b, c;
};

// A triple a case expects after its code: as it was before the code, unless
// the case names it.
struct After {
    int32_t a = 0, b = 0, c = 0;
    bool named = true;
};
inline constexpr After kAsBefore{0, 0, 0, false};
inline constexpr After kCleared{0, 0, 0};  // the row's "F := 0", "R := 0"

// One case of a state table: the state and the words before the code, the
// code, and what the state's row leaves. The words before that a case does
// not name start with values no row writes (and the triples with ones no row
// of these states stores), so that a row writing a word its case does not
// list fails.
struct Case {
    Triple state;                           // the mode triple before
    int32_t handler = -1;                   // a handler no table cell selects, called itself
    Triple follow_before = {3, 7, 1};       // the follow-up triple before
    Triple return_before = {4, 10, 1};      // the return triple before
    Triple command_before = {131, 133, 9};  // current code, argument, previous code
    int32_t points = -1;                    // kind of the slot's teaching points; -1 none
    int32_t supervision = 0;                // supervision_state
    bool timed_motion = false;              // a timed motion runs and the command's value is 2
    bool rotation_fails = false;            // the frame move's rotation is no rotation
    int32_t code = 0;
    int32_t accepted = 1;
    After mode = kAsBefore;
    After follow = kAsBefore;
    After return_mode = kAsBefore;
    After command = kAsBefore;
    int32_t resume_blocked = kResumeBlockedBefore;  // after
    std::vector<int32_t> post = {};                 // the codes posted to the motion task
    int32_t done = 0;                               // completions the handler gives itself
    int32_t error = 0;                              // the arm error after
    static constexpr int32_t kResumeBlockedBefore = 7;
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
    CoreSlot& s = slot_of(0);
    TeachStore& store = arm().teach;
    while (store.key_count() > 0) store.delete_key(0, store.key_at_index(0, 0));
    store.select_key(0, 0);
    // Point types 0, 4 and 5 make points of kind 0, 1 and 2.
    const int32_t point_type[] = {0, 4, 5};
    for (int n = 0; c.points >= 0 && n < 2; ++n)
        ASSERT_EQ(store.teach_insert_after(0, 4, 0, point_type[c.points], teach_arm_context(s)), 0);

    clear_arm_modes(s);
    set_arm_mode(s, c.state.a, c.state.b, c.state.c);
    set_mode_triple2(s, c.follow_before.a, c.follow_before.b, c.follow_before.c);
    set_return_mode(s, c.return_before.a, c.return_before.b, c.return_before.c);
    set_mode_command(s, c.command_before.c, c.command_before.a, c.command_before.b);
    s.state.resume_blocked = Case::kResumeBlockedBefore;
    s.state.supervision_state = c.supervision;
    s.state.segment_cycles = c.timed_motion ? 5 : 0;
    block().internal[0].command.cmd_value = c.timed_motion ? 2 : 0;
    ArmPose& frame = s.block.frame_move;
    for (float& w : frame.rotation) w = 0.0f;
    if (!c.rotation_fails) frame.rotation[0] = frame.rotation[4] = frame.rotation[8] = 1.0f;
    clear_arm_error(s);
    const int32_t done_before = event_counter(s, kEventDone);

    const std::string what = "state (" + std::to_string(c.state.a) + "," + std::to_string(c.state.b) + "," +
                             std::to_string(c.state.c) + ") code " + std::to_string(c.code);
    const int accepted = c.handler >= 0 ? HandlerTable[static_cast<size_t>(c.handler)](s, c.code)
                                        : dispatch_mode_command(s, c.code);
    EXPECT_EQ(accepted, c.accepted) << what;
    // States 22 and 31 hold a suspend only after task 2's 20 ms wait.
    arm().kernel.step_cycles(10);

    const ArmState& st = s.state;
    const auto expect_triple = [&](const char* name, const int32_t(&now)[3], const After& after,
                                   const Triple& before) {
        const Triple want = after.named ? Triple{after.a, after.b, after.c} : before;
        EXPECT_EQ((std::vector<int32_t>(now, now + 3)), (std::vector<int32_t>{want.a, want.b, want.c}))
            << what << ": " << name;
    };
    expect_triple("mode", st.mode, c.mode, c.state);
    expect_triple("follow-up", st.follow_mode, c.follow, c.follow_before);
    expect_triple("return", st.return_mode, c.return_mode, c.return_before);
    expect_triple("command", st.command, c.command, c.command_before);
    EXPECT_EQ(st.resume_blocked, c.resume_blocked) << what;
    EXPECT_EQ(posted_since_last(), c.post) << what;
    EXPECT_EQ(event_counter(s, kEventDone) - done_before, c.done) << what;
    EXPECT_EQ(get_arm_error(s), c.error) << what;
}

}  // namespace zr70::testing
