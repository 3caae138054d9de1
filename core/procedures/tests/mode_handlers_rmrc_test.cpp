// The handler tables of control mode 4 (rate control of the tip, its entry
// phase, Cartesian playback, the redundant-axis and real-time states): (state,
// code) to the new triples and to what is posted to the motion task, with a
// real task kernel whose task 8 records.
#include "core/procedures/tests/handler_tables.hpp"

namespace zr70 {
namespace {

using testing::Case;
using testing::HandlerTables;
using testing::Triple;

TEST_F(HandlerTables, RateControlStatesGiveTheTriplesAndPosts) {
    const Case cases[] = {
        // State 13, a tip move runs: a second one is refused, suspend holds.
        {{4, 1, 0}, {}, 131, 0, {4, 1, 0}, {}, {}, 0},
        {{4, 1, 0}, {}, 25, 1, {4, 2, 0}, {}, {25}, 0},
        {{4, 1, 0}, {}, 225, 1, {4, 2, 0}, {}, {25}, 0},
        {{4, 1, 0}, {}, 3, 1, {0, 0, 0}, {}, {3}, 0},
        {{4, 1, 0}, {}, 45, 1, {4, 1, 0}, {}, {45}, 0},
        {{4, 1, 0}, {}, 28, 1, {4, 1, 0}, {}, {28}, 0},
        // State 14, the entry phase: suspend keeps the flag in servo lock.
        {{4, 0, 1}, {}, 225, 1, {3, 3, 1}, {}, {25}, 0},
        {{4, 0, 0}, {}, 131, 0, {4, 0, 0}, {}, {}, 0},
        // State 18, circle and arc: the next segment's state, the end of playback.
        {{4, 3, 1}, {}, 17, 1, {4, 5, 1}, {}, {}, 0},
        {{4, 3, 1}, {}, 225, 1, {4, 2, 1}, {}, {25}, 0},
        {{4, 3, 1}, {}, 19, 1, {4, 2, 1}, {}, {19}, 0},
        {{4, 3, 1}, {}, 21, 1, {3, 5, 1}, {}, {21}, 0},
        // State 19, line: 225 passes itself.
        {{4, 4, 1}, {}, 16, 1, {4, 3, 1}, {}, {}, 0},
        {{4, 4, 1}, {}, 225, 1, {4, 2, 1}, {}, {225}, 0},
        {{4, 4, 1}, {}, 18, 0, {4, 4, 1}, {}, {}, 0},
        // State 21 (flag set): 80 drops the flag; 56 refused; a tip move starts at once.
        {{4, 2, 1}, {}, 80, 1, {4, 2, 0}, {}, {}, 0},
        {{4, 2, 1}, {}, 56, 0, {4, 2, 1}, {}, {}, 0},
        {{4, 2, 1}, {}, 131, 1, {4, 1, 0}, {}, {131}, 0},
        {{4, 2, 1}, {}, 25, 1, {4, 2, 1}, {}, {}, 1},
        {{4, 2, 1}, {}, 28, 1, {4, 2, 0}, {}, {28}, 0},
        // State 24 (flag 0).
        {{4, 2, 0}, {}, 56, 0, {4, 2, 0}, {}, {}, 0},
        {{4, 2, 0}, {}, 80, 0, {4, 2, 0}, {}, {}, 0},
        {{4, 2, 0}, {}, 9, 1, {2, 1, 0}, {}, {9}, 0},
        {{4, 2, 0}, {}, 137, 1, {4, 8, 0}, {}, {137}, 0},
        {{4, 2, 0}, {}, 138, 1, {4, 9, 0}, {}, {138}, 0},
        {{4, 2, 0}, {}, 145, 1, {4, 11, 0}, {}, {145}, 0},
        {{4, 2, 0}, {}, 77, 1, {3, 6, 0}, {}, {77}, 0},
        {{4, 2, 0}, {}, 33, 1, {4, 2, 0}, {}, {}, 1},  // no teaching points: -1046, done
        {{4, 2, 0}, {}, 28, 1, {4, 2, 0}, {}, {28}, 0},
        // States 25 and 26.
        {{4, 6, 2}, {}, 4, 1, {4, 6, 2}, {}, {}, 0},
        {{4, 6, 2}, {}, 220, 1, {4, 12, 1}, {}, {}, 0},
        {{4, 6, 2}, {}, 225, 1, {4, 2, 1}, {}, {25}, 0},
        {{4, 7, 1}, {}, 225, 1, {4, 2, 2}, {}, {25}, 0},
        {{4, 7, 1}, {}, 4, 1, {0, 0, 0}, {}, {}, 0},
        // States 27, 28, 31: tip moves leave them, suspend holds.
        {{4, 8, 0}, {}, 131, 1, {4, 1, 0}, {}, {131}, 0},
        {{4, 8, 0}, {}, 225, 1, {4, 2, 0}, {}, {25}, 0},
        {{4, 9, 0}, {}, 138, 1, {4, 9, 0}, {}, {}, 1},
        {{4, 9, 0}, {}, 60, 1, {2, 1, 0}, {}, {60}, 0},
        {{4, 11, 0}, {}, 4, 1, {4, 11, 0}, {}, {}, 0},
        {{4, 11, 0}, {}, 133, 1, {4, 1, 0}, {}, {133}, 0},
        // State 30 completes on 4; state 33 refuses 220.
        {{4, 10, 1}, {}, 4, 1, {0, 0, 0}, {}, {}, 1},
        {{4, 10, 1}, {}, 18, 1, {4, 4, 1}, {}, {}, 0},
        {{4, 12, 1}, {}, 17, 1, {4, 5, 1}, {}, {}, 0},
        {{4, 12, 1}, {}, 220, 0, {4, 12, 1}, {}, {}, 0},
    };
    for (const Case& c : cases) check_case(c);
}

TEST_F(HandlerTables, EntryPhasePostsTheStoredCodeAndSuspendOfAVelocityModeBlocksResume) {
    clear_arm_modes(slot_of(0));
    set_arm_mode(slot_of(0), 4, 0, 0);
    set_mode_triple2(slot_of(0), 4, 1, 0);
    set_mode_command(slot_of(0), 0, 131, 131);
    ASSERT_EQ(dispatch_mode_command(slot_of(0), 4), 1);
    const ArmState& st = slot_of(0).state;
    EXPECT_EQ(arm_state_number(slot_of(0)), 13);
    EXPECT_EQ(st.command[0], 131);
    EXPECT_EQ(st.follow_mode[0], 0);
    EXPECT_EQ((posted_since_last()), (std::vector<int32_t>{131}));

    // A velocity mode under supervision: its suspend blocks the resume.
    slot_of(0).state.supervision_state = 133;
    ASSERT_EQ(dispatch_mode_command(slot_of(0), 25), 1);
    EXPECT_EQ(st.resume_blocked, 1);
    EXPECT_EQ(arm_state_number(slot_of(0)), 24);
    slot_of(0).state.supervision_state = 0;
    EXPECT_EQ((posted_since_last()), (std::vector<int32_t>{25}));

    // A frame move with a rotation that is no rotation: -1060 and done.
    set_arm_mode(slot_of(0), 4, 1, 0);
    for (float& w : slot_of(0).block.frame_move.word) w = 0.0f;
    const int32_t done_before = event_counter(slot_of(0), kEventDone);
    ASSERT_EQ(dispatch_mode_command(slot_of(0), 142), 1);
    EXPECT_EQ(get_arm_error(slot_of(0)), -1060);
    EXPECT_EQ(event_counter(slot_of(0), kEventDone) - done_before, 1);
    EXPECT_EQ(arm_state_number(slot_of(0)), 13);
    EXPECT_TRUE(posted_since_last().empty());
}

}  // namespace
}  // namespace zr70
