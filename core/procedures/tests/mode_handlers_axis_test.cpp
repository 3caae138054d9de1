// The handler tables of the brake-stop, each-axis, servo-lock, playback and
// direct-teaching states: (state, code) to the new triples and to what is
// posted to the motion task, with a real task kernel whose task 8 records.
#include "core/procedures/tests/handler_tables.hpp"

namespace zr70 {
namespace {

using testing::Case;
using testing::HandlerTables;
using testing::Triple;

TEST_F(HandlerTables, StateAndCodeGiveTheTriplesAndPosts) {
    const Case cases[] = {
        // State 3, brake stop.
        {{0, 0, 0}, {}, 9, 1, {2, 1, 0}, {}, {9}, 0},
        {{0, 0, 0}, {}, 10, 1, {2, 2, 0}, {}, {10}, 0},
        {{0, 0, 0}, {}, 27, 1, {3, 2, 0}, {}, {}, 1},
        {{0, 0, 0}, {}, 3, 1, {0, 0, 0}, {}, {3}, 0},
        {{0, 0, 0}, {}, 60, 0, {0, 0, 0}, {}, {}, 0},
        {{0, 0, 0}, {}, 131, 0, {0, 0, 0}, {}, {}, 0},
        {{0, 0, 0}, {}, 46, 1, {0, 0, 0}, {}, {46}, 0},
        // State 8, an each-axis move runs: its end posts 25, not 4.
        {{2, 1, 0}, {}, 4, 1, {3, 3, 0}, {}, {25}, 0},
        {{2, 1, 0}, {}, 225, 1, {3, 3, 0}, {}, {25}, 0},
        {{2, 1, 0}, {}, 25, 1, {3, 3, 0}, {}, {25}, 0},
        {{2, 1, 0}, {}, 3, 1, {0, 0, 0}, {}, {3}, 0},
        {{2, 1, 0}, {}, 9, 0, {2, 1, 0}, {}, {}, 0},
        // State 9, jog.
        {{2, 2, 0}, {}, 4, 1, {0, 0, 0}, {}, {3}, 0},
        {{2, 2, 0}, {}, 2, 1, {0, 0, 0}, {}, {2}, 0},
        {{2, 2, 0}, {}, 25, 1, {3, 3, 0}, {}, {25}, 0},
        {{2, 2, 0}, {}, 61, 1, {2, 1, 0}, {}, {61}, 0},
        // State 10, servo lock: a tip move enters the entry phase and posts nothing.
        {{3, 2, 0}, {}, 131, 1, {4, 0, 0}, {4, 1, 0}, {}, 0},
        {{3, 2, 0}, {}, 137, 1, {4, 0, 0}, {4, 8, 0}, {}, 0},
        {{3, 2, 0}, {}, 11, 1, {5, 2, 0}, {}, {}, 1},
        {{3, 2, 0}, {}, 12, 1, {5, 3, 0}, {}, {12}, 0},
        {{3, 2, 0}, {}, 60, 1, {2, 1, 0}, {}, {60}, 0},
        {{3, 2, 0}, {}, 77, 1, {3, 6, 0}, {}, {77}, 0},
        {{3, 2, 0}, {}, 33, 1, {3, 2, 0}, {}, {}, 1},  // no teaching points: -1046, done
        {{3, 2, 0}, {}, 225, 1, {3, 3, 0}, {}, {}, 0},
        // State 12, direct teaching: suspend refused; 31 back to servo lock.
        {{5, 3, 0}, {}, 25, 0, {5, 3, 0}, {}, {}, 0},
        {{5, 3, 0}, {}, 31, 1, {3, 2, 0}, {}, {31}, 0},
        {{5, 2, 0}, {}, 31, 1, {3, 2, 0}, {}, {}, 1},
        // State 23 (15 with flag 0): resume restores the return triple.
        {{3, 3, 0}, {2, 1, 0}, 26, 1, {2, 1, 0}, {}, {26}, 0},
        {{3, 3, 0}, {}, 9, 1, {2, 1, 0}, {}, {9}, 0},
        {{3, 3, 0}, {}, 25, 1, {3, 3, 0}, {}, {}, 1},
        {{3, 3, 0}, {}, 999, 1, {2, 1, 0}, {}, {999}, 0},
        {{3, 3, 0}, {}, 28, 1, {3, 3, 0}, {}, {28}, 0},
        // State 15 (flag 1): editing clears the flag.
        {{3, 3, 1}, {}, 28, 1, {3, 3, 0}, {}, {28}, 0},
        {{3, 3, 1}, {}, 80, 1, {3, 3, 0}, {}, {}, 0},
        {{3, 3, 1}, {}, 999, 0, {3, 3, 1}, {}, {}, 0},
        // State 16: 220 follows into linear interpolation, 29 and 34 into (4, 12).
        {{3, 1, 1}, {}, 220, 1, {4, 0, 1}, {4, 4, 1}, {}, 0},
        {{3, 5, 1}, {}, 220, 1, {4, 0, 1}, {4, 12, 1}, {}, 0},
        {{3, 7, 1}, {}, 220, 1, {4, 0, 1}, {4, 12, 1}, {}, 0},
        {{3, 7, 1}, {}, 221, 0, {3, 7, 1}, {}, {}, 0},
        {{3, 5, 1}, {}, 221, 1, {3, 7, 1}, {}, {}, 0},
        {{3, 1, 1}, {}, 19, 1, {3, 3, 1}, {}, {19}, 0},
        // State 17: 87 turns the approach into a tip correction (4 is in its own test).
        {{3, 0, 0}, {}, 87, 1, {4, 0, 3}, {4, 6, 3}, {}, 0},
        // State 22.
        {{3, 4, 1}, {}, 21, 1, {3, 5, 1}, {}, {}, 0},
        {{3, 4, 1}, {}, 220, 1, {4, 12, 1}, {}, {}, 0},
        {{3, 4, 1}, {}, 3, 1, {0, 0, 0}, {}, {3}, 0},
        // State 32, real time.
        {{3, 6, 0}, {}, 77, 1, {3, 6, 0}, {}, {}, 0},
        {{3, 6, 0}, {}, 225, 1, {3, 3, 0}, {}, {25}, 0},
        // Mode 1 and the never-selected cells refuse.
        {{1, 4, 0}, {}, 3, 0, {1, 4, 0}, {}, {}, 0},
        {{2, 3, 0}, {}, 3, 0, {2, 3, 0}, {}, {}, 0},
    };
    for (const Case& c : cases) check_case(c);
}

// The end of the each-axis approach: state 17 takes its follow-up triple and
// waits for playback start (state 22), completing the request itself.
TEST_F(HandlerTables, ApproachEndTakesTheFollowUpTriple) {
    CoreSlot& s = slot_of(0);
    clear_arm_modes(s);
    set_arm_mode(s, 3, 0, 0);
    set_mode_triple2(s, 3, 4, 1);
    set_return_mode(s, 3, 2, 0);
    set_mode_command(s, 0, 33, 0);
    const int32_t done_before = event_counter(s, kEventDone);
    ASSERT_EQ(dispatch_mode_command(s, 4), 1);
    const ArmState& st = s.state;
    EXPECT_EQ(arm_state_number(s), 22);
    EXPECT_EQ((std::vector<int32_t>(st.mode, st.mode + 3)), (std::vector<int32_t>{3, 4, 1}));
    EXPECT_EQ((std::vector<int32_t>(st.follow_mode, st.follow_mode + 3)), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ((std::vector<int32_t>(st.return_mode, st.return_mode + 3)), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ((std::vector<int32_t>(st.command, st.command + 3)), (std::vector<int32_t>{4, 0, 0}));
    EXPECT_EQ(event_counter(s, kEventDone) - done_before, 1);
    EXPECT_EQ(posted_since_last(), std::vector<int32_t>{});
}

TEST_F(HandlerTables, SuspendAndResumeMoveTheCommandCodes) {
    clear_arm_modes(slot_of(0));
    set_arm_mode(slot_of(0), 2, 1, 0);
    set_mode_command(slot_of(0), 0, 9, 0);
    slot_of(0).state.resume_blocked = 1;
    ASSERT_EQ(dispatch_mode_command(slot_of(0), 25), 1);
    const ArmState& st = slot_of(0).state;
    EXPECT_EQ(st.resume_blocked, 0);
    EXPECT_EQ(st.command[0], 25);
    EXPECT_EQ(st.command[2], 9);
    EXPECT_EQ(st.return_mode[0], 2);
    EXPECT_EQ(arm_state_number(slot_of(0)), 23);
    ASSERT_EQ(dispatch_mode_command(slot_of(0), 26), 1);
    EXPECT_EQ(st.command[0], 9);  // the suspended command is current again
    EXPECT_EQ(st.resume_blocked, 1);
    EXPECT_EQ(arm_state_number(slot_of(0)), 8);
    EXPECT_EQ((posted_since_last()), (std::vector<int32_t>{25, 26}));
}

// States 22 and 31 take a suspend (25) in two steps: at once only the resume
// block is cleared; task 2 then waits 20 ms (ten cycles), and the state's
// hold row runs on the timer's message with the suspend's code.
TEST_F(HandlerTables, SuspendInStates22And31HoldsAfterTask2Waited) {
    const struct {
        Triple mode;
        Triple held;
    } cases[] = {
        {{3, 4, 1}, {3, 3, 1}},   // state 22
        {{4, 11, 0}, {4, 2, 0}},  // state 31
    };
    CoreSlot& s = slot_of(0);
    for (const auto& c : cases) {
        clear_arm_modes(s);
        set_arm_mode(s, c.mode.a, c.mode.b, c.mode.c);
        set_mode_command(s, 0, 33, 0);
        s.state.resume_blocked = 1;
        const int before = arm_state_number(s);
        ASSERT_EQ(dispatch_mode_command(s, 25), 1) << before;
        const ArmState& st = s.state;
        EXPECT_EQ(st.resume_blocked, 0) << before;
        arm().kernel.step_cycles(9);
        EXPECT_EQ(arm_state_number(s), before);
        EXPECT_EQ(st.command[0], 33) << before;
        EXPECT_EQ(posted_since_last(), std::vector<int32_t>{}) << before;
        arm().kernel.step_cycles(1);
        EXPECT_EQ((std::vector<int32_t>(st.mode, st.mode + 3)),
                  (std::vector<int32_t>{c.held.a, c.held.b, c.held.c}))
            << before;
        EXPECT_EQ((std::vector<int32_t>(st.return_mode, st.return_mode + 3)),
                  (std::vector<int32_t>{c.mode.a, c.mode.b, c.mode.c}))
            << before;
        EXPECT_EQ((std::vector<int32_t>(st.command, st.command + 3)), (std::vector<int32_t>{25, 0, 33}))
            << before;
        EXPECT_EQ(posted_since_last(), std::vector<int32_t>{25}) << before;
    }
}

}  // namespace
}  // namespace zr70
