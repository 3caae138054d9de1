// JUMP conditions on explicit input words, a record's conditions in order, the repeat check of
// continuous playback, and the segment toward a JUMP or list-wrap target.
#include "core/procedures/supervision/jump_evaluation.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/tests/teach_task_fixture.hpp"

namespace zr70 {
namespace {

// Milliseconds that a timed wait gains per evaluation; the expected numbers of waits below depend
// on it.
constexpr int32_t kCycle = 2;

// Packs four byte-wide fields into the flags word, with enable at the top and the input word at
// the bottom: enable 1, command 4, logic 1 and word 0 give 0x01040100. A field above 255 would
// spill into its neighbour. The time-out is in units of 10 ms.
JumpCondition condition(int32_t enable, int32_t command, int32_t logic, int32_t word, int32_t mask,
                        int32_t timeout_10ms = 0, int32_t key = 0, int32_t id = 0) {
    JumpCondition c{};
    c.flags = (enable << 24) | (command << 16) | (logic << 8) | word;
    c.input_mask = mask;
    c.timeout_10ms = timeout_10ms;
    c.target_key = key;
    c.target_id = id;
    return c;
}

// The current pair comes first, then the previous pair, each as system then user. With the
// previous words left at zero, every bit that is set now looks like a rising edge.
JumpInputs inputs(int32_t system, int32_t user = 0, int32_t previous_system = 0, int32_t previous_user = 0) {
    return JumpInputs{{system, user}, {previous_system, previous_user}};
}

// Each row is one condition with one set of input words, and checks the answer alone; how the
// timer runs is left to the two tests that follow.
TEST(JumpCondition, LogicCommandAndInputWord) {
    struct Case {
        const char* name;
        JumpCondition c;
        JumpInputs in;
        int32_t answer;
    };
    // Level on needs every bit of the mask: 0x7 against 0x5 holds, 0x4 does not. Level off holds
    // for 0x6 against 0x1 because bit 0 is clear. The edge rows change only the previous word,
    // which shows that the answer depends on it. The unconditional row jumps although its mask bit
    // is not set.
    const Case cases[] = {
        {"disabled, unconditional", condition(0, kJumpAlways, 1, 0, 0), inputs(0), kJumpGoOn},
        {"disabled, input holds", condition(0, kJumpIf, 1, 0, 1), inputs(1), kJumpGoOn},
        {"disabled, wait", condition(0, kJumpWaitThenJump, 1, 0, 1), inputs(0), kJumpGoOn},
        {"unconditional", condition(1, kJumpAlways, 1, 0, 0x10), inputs(0), kJumpTaken},
        {"level on holds", condition(1, kJumpIf, kJumpLevelOn, 0, 0x5), inputs(0x7), kJumpTaken},
        {"level on, one bit missing", condition(1, kJumpIf, kJumpLevelOn, 0, 0x5), inputs(0x4), kJumpGoOn},
        {"level off holds while bit 0 is 0", condition(1, kJumpIf, kJumpLevelOff, 0, 0x1), inputs(0x6),
         kJumpTaken},
        {"level off, bit 0 set", condition(1, kJumpIf, kJumpLevelOff, 0, 0x1), inputs(0x1), kJumpGoOn},
        {"rising edge", condition(1, kJumpIf, kJumpRisingEdge, 0, 0x2), inputs(0x2, 0, 0x0), kJumpTaken},
        {"rising edge, already high", condition(1, kJumpIf, kJumpRisingEdge, 0, 0x2), inputs(0x2, 0, 0x2),
         kJumpGoOn},
        {"falling edge", condition(1, kJumpIf, kJumpFallingEdge, 0, 0x2), inputs(0x0, 0, 0x2), kJumpTaken},
        {"falling edge, still high", condition(1, kJumpIf, kJumpFallingEdge, 0, 0x2), inputs(0x2, 0, 0x2),
         kJumpGoOn},
        {"other logic reads the level", condition(1, kJumpIf, 0x30, 0, 0x8), inputs(0x8), kJumpTaken},
        {"user word", condition(1, kJumpIf, kJumpLevelOn, kJumpUserInputs, 0x100), inputs(0, 0x100),
         kJumpTaken},
        {"user word, system bit set", condition(1, kJumpIf, kJumpLevelOn, kJumpUserInputs, 0x100),
         inputs(0x100, 0), kJumpGoOn},
        {"user rising edge uses the user previous word",
         condition(1, kJumpIf, kJumpRisingEdge, kJumpUserInputs, 0x1), inputs(0, 0x1, 0x0, 0x1), kJumpGoOn},
        {"top bit of the mask", condition(1, kJumpIf, kJumpLevelOn, 0, INT32_MIN), inputs(INT32_MIN),
         kJumpTaken},
        {"unknown command", condition(1, 9, kJumpLevelOn, 0, 0), inputs(0), kJumpGoOn},
        {"wait and continue, condition true", condition(1, kJumpWaitContinue, kJumpLevelOn, 0, 1, 5),
         inputs(1), kJumpGoOn},
        {"wait and jump, condition true", condition(1, kJumpWaitThenJump, kJumpLevelOn, 0, 1, 5), inputs(1),
         kJumpTaken},
        {"wait, condition false", condition(1, kJumpWaitThenJump, kJumpLevelOn, 0, 1, 5), inputs(0),
         kJumpWait},
    };
    for (const Case& c : cases) {
        // A fresh timer for each row keeps a waiting row from passing elapsed time to the next
        // one.
        int32_t timer = 0;
        EXPECT_EQ(eval_jump_condition(c.c, c.in, timer, kCycle), c.answer) << c.name;
    }
}

// A time-out of 10 units is 100 ms. At 2 ms per evaluation that is 50 waiting answers, and the
// 51st evaluation ends the wait. What the end means depends on the command: one jumps, the other
// goes on to the next condition.
TEST(JumpCondition, TimedWaitEndsAfterItsTimeOut) {
    const JumpCondition jump = condition(1, kJumpWaitThenJump, kJumpLevelOn, 0, 1, 10);
    int32_t timer = 0;
    for (int i = 1; i <= 50; ++i)
        ASSERT_EQ(eval_jump_condition(jump, inputs(0), timer, kCycle), kJumpWait) << i;
    EXPECT_EQ(timer, 100);
    // The input is still 0 here, so the jump comes from the elapsed time and not from the
    // condition.
    EXPECT_EQ(eval_jump_condition(jump, inputs(0), timer, kCycle), kJumpTaken);
    // The timer must be back at zero when a wait ends, or the next wait on it would be cut short.
    // The second half of this test reuses the same variable and relies on that.
    EXPECT_EQ(timer, 0);

    // One unit is 10 ms, so five evaluations wait and the sixth goes on.
    const JumpCondition go_on = condition(1, kJumpWaitContinue, kJumpLevelOn, 0, 1, 1);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(eval_jump_condition(go_on, inputs(0), timer, kCycle), kJumpWait) << i;
    EXPECT_EQ(eval_jump_condition(go_on, inputs(0), timer, kCycle), kJumpGoOn);
    EXPECT_EQ(timer, 0);
}

// A time-out of zero means no limit, not an immediate end.
TEST(JumpCondition, WaitWithoutTimeOutLastsUntilTheConditionHolds) {
    const JumpCondition jump = condition(1, kJumpWaitThenJump, kJumpLevelOn, 0, 1, 0);
    int32_t timer = 0;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(eval_jump_condition(jump, inputs(0), timer, kCycle), kJumpWait);
    // After 1000 evaluations, which would be 2000 ms, the timer has not moved: an unlimited wait
    // does not count time at all.
    EXPECT_EQ(timer, 0);
    EXPECT_EQ(eval_jump_condition(jump, inputs(1), timer, kCycle), kJumpTaken);

    // Command 4 with the condition true answers 0 and resets a running timer.
    const JumpCondition go_on = condition(1, kJumpWaitContinue, kJumpLevelOn, 0, 1, 100);
    timer = 0;
    EXPECT_EQ(eval_jump_condition(go_on, inputs(0), timer, kCycle), kJumpWait);
    EXPECT_EQ(timer, 2);
    EXPECT_EQ(eval_jump_condition(go_on, inputs(1), timer, kCycle), kJumpGoOn);
    EXPECT_EQ(timer, 0);
}

// A lookup that knows IDs 20 and 30 of key 2.
int32_t lookup(int32_t key, int32_t id, JumpTarget& target) {
    if (key != 2 || (id != 20 && id != 30)) return kErrKeyNumber;
    target.key = key;
    // The ID itself is stored in place of an address so that the test can read back which point
    // was chosen. Such a pointer must never be dereferenced.
    target.node = reinterpret_cast<const PointNode*>(static_cast<intptr_t>(id));
    return 0;
}

// Conditions are tried in index order, and the first one that jumps or waits settles the answer.
// The same target is passed to every call, so each step also shows what the evaluation does with a
// result left from the call before.
TEST(JumpRecordConditions, FirstDecidingConditionWins) {
    JumpRecord record{};
    record.number = 1;
    int32_t timers[8] = {};
    JumpTarget target;

    // A jump to an ID that the key does not hold is skipped; the next one jumps.
    record.conditions[0] = condition(1, kJumpAlways, 1, 0, 0, 0, 2, 99);
    record.conditions[1] = condition(1, kJumpIf, kJumpLevelOn, 0, 0x4, 0, 2, 20);
    record.conditions[2] = condition(1, kJumpAlways, 1, 0, 0, 0, 2, 30);
    // Condition 0 always holds, but ID 99 is unknown to the lookup, so it is passed over.
    // Condition 1 then finds bit 0x4 set and jumps to 20.
    EXPECT_EQ(eval_jump_conditions(record, inputs(0x4), timers, kCycle, lookup, target), kJumpTaken);
    EXPECT_EQ(target.key, 2);
    EXPECT_EQ(reinterpret_cast<intptr_t>(target.node), 20);
    // With the input at 0 condition 1 fails too, and the unconditional third one jumps to 30.
    EXPECT_EQ(eval_jump_conditions(record, inputs(0), timers, kCycle, lookup, target), kJumpTaken);
    EXPECT_EQ(reinterpret_cast<intptr_t>(target.node), 30);

    // A waiting condition answers at once, before a later jump.
    record.conditions[0] = condition(1, kJumpWaitContinue, kJumpLevelOn, 0, 0x1, 0);
    EXPECT_EQ(eval_jump_conditions(record, inputs(0), timers, kCycle, lookup, target), kJumpWait);
    // The previous call left node 30 in the target. It has to be cleared when the answer is a
    // wait, or a caller could plan toward an old point.
    EXPECT_EQ(target.node, nullptr);

    // Nothing decides.
    JumpRecord quiet{};
    // The three conditions before this one are all zero and so disabled; they must be stepped over
    // without ending the search.
    quiet.conditions[3] = condition(1, kJumpIf, kJumpLevelOn, 0, 0x1, 0, 2, 20);
    EXPECT_EQ(eval_jump_conditions(quiet, inputs(0), timers, kCycle, lookup, target), kJumpGoOn);
}

// Copies of points as the store hands them out.
TeachNodeCopy node(int32_t interpolation, int32_t kind, int32_t id, int aux = 0) {
    TeachNodeCopy n;
    for (int i = 0; i <= aux; ++i) {
        n.node[i].present = 1;
        n.node[i].data.interpolation = interpolation;
        n.node[i].data.kind = i == 0 ? kind : kPointKindNoap;
        n.node[i].data.id = id + i;
        for (int j = 0; j < kAxisCount; ++j) n.node[i].data.joints[j] = static_cast<float>(id + i);
        // Only points of the NOAP kind carry a pose, and the auxiliary points are always of that
        // kind.
        n.node[i].has_pose = n.node[i].data.kind == kPointKindNoap;
        n.node[i].pose.position[0] = static_cast<float>(100 * (id + i));
    }
    return n;
}

// Checks which points become the two ends of a segment, and which interpolation it runs with, for
// each motion code and pair of points. The start is always the earlier point in list order: a
// backward row has its target, ID 1, at the start and the current point, ID 10, at the end.
TEST(NextSegment, TypeAndEntriesByInterpolation) {
    // No point in the table has ID 9, so a joint value of 9 can only be the measured position.
    const float actual[kAxisCount] = {9, 9, 9, 9, 9, 9, 9};
    struct Case {
        const char* name;
        int32_t motion, previous_type;
        TeachNodeCopy current, target;
        int32_t filled, type, start_id, end_id;
        float start_joint, end_joint;
    };
    const TeachNodeCopy each = node(kInterpEach, kPointKindPtp, 10);
    // Forward from an arc with both auxiliaries starts at ID 3, where the arc ended; with only one
    // auxiliary it falls back to ID 1. An each-axis segment after a line starts from the measured
    // 9, but after another each-axis segment it starts from the point's own joints, 1. A backward
    // each-axis segment after a line puts the measured joints at its end instead.
    const Case cases[] = {
        {"forward line", 14, kInterpLine, node(kInterpLine, kPointKindNoap, 1), each, 1, kInterpLine, 1, 10,
         1, 10},
        {"forward circle runs as a line", 22, kInterpLine, node(kInterpCircle, kPointKindPtp, 1, 2), each, 1,
         kInterpLine, 1, 10, 1, 10},
        {"forward arc starts at its end", 14, kInterpLine, node(kInterpArc, kPointKindPtp, 1, 2), each, 1,
         kInterpLine, 3, 10, 3, 10},
        {"forward arc without its auxiliary points", 14, kInterpLine, node(kInterpArc, kPointKindPtp, 1, 1),
         each, 1, kInterpLine, 1, 10, 1, 10},
        {"forward each-axis after a Cartesian segment", 14, kInterpLine, node(kInterpEach, kPointKindPtp, 1),
         each, 1, kInterpEach, 1, 10, 9, 10},
        {"forward each-axis after a joint segment", 14, kInterpEach, node(kInterpEach, kPointKindPtp, 1),
         each, 1, kInterpEach, 1, 10, 1, 10},
        {"forward from a CP point runs each-axis", 14, kInterpOutput,
         node(kInterpOutput, kPointKindOutput, 1), each, 1, kInterpEach, 1, 10, 1, 10},
        {"backward takes the target's type", 34, kInterpLine, each, node(kInterpArc, kPointKindPtp, 1, 2), 1,
         kInterpLine, 1, 10, 1, 10},
        {"backward each-axis ends where the arm is", 23, kInterpLine, each,
         node(kInterpEach, kPointKindPtp, 1), 1, kInterpEach, 1, 10, 1, 9},
        {"backward to a CP point runs each-axis", 34, kInterpEach, each,
         node(kInterpOutput, kPointKindOutput, 1), 1, kInterpEach, 1, 10, 1, 10},
        {"unknown interpolation", 14, kInterpLine, node(19, kPointKindPtp, 1), each, 0, 0, 0, 0, 0, 0},
        {"not a playback motion", 9, kInterpLine, node(kInterpLine, kPointKindPtp, 1), each, 0, 0, 0, 0, 0,
         0},
    };
    for (const Case& c : cases) {
        NextSegment out;
        ASSERT_EQ(next_segment(c.motion, c.previous_type, c.current, c.target, actual, out), c.filled)
            << c.name;
        // When nothing was filled in, the contents of the result have no meaning and are not
        // compared.
        if (c.filled == 0) continue;
        EXPECT_EQ(out.segment_type, c.type) << c.name;
        EXPECT_EQ(out.start.id, c.start_id) << c.name;
        EXPECT_EQ(out.end.id, c.end_id) << c.name;
        // One joint stands for all seven, since the helper and the measured array give every joint
        // the same value.
        EXPECT_FLOAT_EQ(out.start.joints[3], c.start_joint) << c.name;
        EXPECT_FLOAT_EQ(out.end.joints[3], c.end_joint) << c.name;
        EXPECT_EQ(out.start_kind, out.start.kind) << c.name;
        EXPECT_EQ(out.end_kind, out.end.kind) << c.name;
        // The flag must follow the point actually chosen as the start. In the arc row that is
        // auxiliary 3, which has a pose, although the main point has none.
        EXPECT_EQ(out.start_has_pose, out.start.kind == kPointKindNoap ? 1 : 0) << c.name;
    }
}

// Gives every test a key 4 holding three points with IDs 1, 2 and 3, the first one current and key
// 4 being played. The tests move through the list with go_head and go_next and change the slot's
// state directly.
class PlaybackQuestions : public testing::TeachTaskFixture {
  protected:
    void SetUp() override {
        TeachTaskFixture::SetUp();
        const TeachArmContext ctx = teach_arm_context(slot_of(0));
        for (int id = 1; id <= 3; ++id) {
            // Each point is added after the current one and then receives its ID through attribute
            // 504, so the list reads 1, 2, 3 from the head.
            ASSERT_EQ(arm().teach.teach_insert_after(0, 4, 0, 4, ctx), 0);
            ASSERT_EQ(arm().teach.set_point_attribute(0, 504, id, 0.0f, 0, 0, slot_of(0).block.prm), 0);
        }
        go_head();
        state().playback_key = 4;
    }
    void go_head() { arm().teach.teach_go_head(0, ArcPhase{state().at_arc_end, state().at_point}); }
    void go_next() { arm().teach.teach_next(0, ArcPhase{state().at_arc_end, state().at_point}); }
};

// Only a visit to the first point of the key being played uses up a repeat. A count of 2 allows
// two more passes; the third check answers 0 and switches the playback counter off.
TEST_F(PlaybackQuestions, RepeatCountsDownAtTheFirstPoint) {
    state().repeat_count = 2;
    std::vector<int32_t> answers;
    for (int i = 0; i < 3; ++i) answers.push_back(playback_repeat_check(slot_of(0)));
    EXPECT_EQ(answers, (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(state().playback_counting, 0);

    // A count of -1 repeats without end: it is never decremented, and the check switches counting
    // on again.
    state().repeat_count = -1;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(playback_repeat_check(slot_of(0)), 1);
    EXPECT_EQ(state().repeat_count, -1);
    EXPECT_EQ(state().playback_counting, 1);

    // Away from the first point, or in another key, playback goes on without counting.
    state().repeat_count = 0;
    // With no repeats left, a check that did count would answer 0 here, so the answers of 1 below
    // show that the count was not consulted. The 500 ms must survive as well, because only a new
    // pass restarts the counter.
    state().playback_ms = 500;
    go_next();
    EXPECT_EQ(playback_repeat_check(slot_of(0)), 1);
    go_head();
    // Back at the first point, only the different key now keeps the check from counting.
    state().playback_key = 9;
    EXPECT_EQ(playback_repeat_check(slot_of(0)), 1);
    EXPECT_EQ(state().playback_ms, 500);
}

// Follows one JUMP from the point's number through its record and the slot's inputs to the segment
// that leads to its target. The steps build on each other: every evaluation leaves its input words
// behind as the previous ones for the next.
TEST_F(PlaybackQuestions, RecordOfTheCurrentPointOnTheSlotsInputs) {
    JumpTarget target;
    EXPECT_EQ(eval_jump_record(slot_of(0), target), kJumpGoOn);  // no JUMP number

    // The point now names JUMP 5, which the key does not hold yet. Playback goes on, and the
    // missing record is reported through the arm error instead of the answer.
    ASSERT_EQ(arm().teach.set_point_attribute(0, 312, 5, 0.0f, 0, 0, slot_of(0).block.prm), 0);
    EXPECT_EQ(eval_jump_record(slot_of(0), target), kJumpGoOn);
    EXPECT_EQ(get_arm_error(slot_of(0)), kErrJumpMissing);
    clear_arm_error(slot_of(0));

    JumpRecord record{};
    record.number = 5;
    // Jumps to ID 3 of key 4 when bit 0x10 of the user inputs rises.
    record.conditions[0] = condition(1, kJumpIf, kJumpRisingEdge, kJumpUserInputs, 0x10, 0, 4, 3);
    ASSERT_EQ(arm().teach.put_jump_record(0, 4, record), 0);
    EXPECT_EQ(eval_jump_record(slot_of(0), target), kJumpGoOn);
    // Index 1 is the user word. The evaluation just before saw it low, so this is a rising edge.
    rep().rep_dio_in[1] = 0x10;
    EXPECT_EQ(eval_jump_record(slot_of(0), target), kJumpTaken);
    EXPECT_EQ(target.key, 4);
    // The edge has passed: the input stays high.
    EXPECT_EQ(eval_jump_record(slot_of(0), target), kJumpGoOn);
    EXPECT_EQ(target.node, nullptr);

    // The target of a jump: where the segment goes.
    rep().rep_dio_in[1] = 0;
    // The answer is not needed, but the call is: it records the low input as the previous word.
    // Without it the bit would go from high to high, and the jump asserted below would not be
    // taken.
    eval_jump_record(slot_of(0), target);
    rep().rep_dio_in[1] = 0x10;
    ASSERT_EQ(eval_jump_record(slot_of(0), target), kJumpTaken);
    // Motion 14 runs forward, so the segment starts at the current point, ID 1, and ends at the
    // target, ID 3.
    state().playback_motion = 14;
    state().segment_type = kInterpEach;
    NextSegment segment;
    ASSERT_EQ(prepare_next_segment(slot_of(0), 77, target, segment), 1);
    EXPECT_EQ(segment.end.id, 3);
    EXPECT_EQ(segment.start.id, 1);
    // The step word passed in is kept in the slot's state, not in the segment.
    EXPECT_EQ(state().playback_step_word, 77);
    EXPECT_EQ(state().segment_type, kInterpEach);

    // A target point deleted since it was found sets up nothing.
    go_next();
    // Two steps from ID 1 reach ID 3, the point that target still refers to, so the delete removes
    // exactly that one. The preparation has to notice this and answer 0, which tells the caller
    // that there is no segment to plan.
    go_next();
    ASSERT_EQ(arm().teach.teach_delete_current(0), 0);
    EXPECT_EQ(prepare_next_segment(slot_of(0), 78, target, segment), 0);

    state().jump_disabled = 1;
    EXPECT_EQ(eval_jump_record(slot_of(0), target), kJumpGoOn);
}

}  // namespace
}  // namespace zr70
