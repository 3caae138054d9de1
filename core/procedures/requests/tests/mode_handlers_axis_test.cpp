// The handler tables of the brake-stop, each-axis, servo-lock, playback and
// direct-teaching states: (state, code) to the new triples and to what is
// posted to the motion task, with a real task kernel whose task 8 records.
#include "core/procedures/requests/tests/handler_tables.hpp"

namespace zr70 {
namespace {

using testing::Case;
using testing::HandlerTables;
using testing::kCleared;
using testing::Triple;

// Before each case the follow-up triple is (3, 7, 1), the return triple
// (4, 10, 1) and the command triple 131 with argument 133 and previous code 9,
// unless the case says otherwise; "old" in a row is 131.
TEST_F(HandlerTables, StateAndCodeGiveTheTriplesAndPosts) {
    // A field that a row leaves out is still checked. In the first row, code 9 in (0, 0, 0) must
    // be accepted, give mode (2, 1, 0) and post 9, while the follow-up stays (3, 7, 1), the return
    // triple (4, 10, 1), the command (131, 133, 9) and the resume block 7, with no completion and
    // no arm error. Writing {0, 0, 0} or kCleared demands zeros, which is not the same as omitting
    // the field. Designated initializers have to keep the order in which Case declares its
    // members, so points and return_before stand before code.
    const Case cases[] = {
        // State 3, brake stop.
        {.state = {0, 0, 0}, .code = 9, .mode = {2, 1, 0}, .post = {9}},
        {.state = {0, 0, 0}, .code = 10, .mode = {2, 2, 0}, .post = {10}},
        {.state = {0, 0, 0}, .code = 27, .mode = {3, 2, 0}, .command = {27, 0, 0}, .done = 1},
        {.state = {0, 0, 0}, .code = 3, .resume_blocked = 1, .post = {3}},
        {.state = {0, 0, 0}, .code = 25, .resume_blocked = 1, .post = {25}},
        {.state = {0, 0, 0}, .code = 225, .post = {225}},
        {.state = {0, 0, 0}, .code = 60, .accepted = 0},
        {.state = {0, 0, 0}, .code = 131, .accepted = 0},
        {.state = {0, 0, 0}, .code = 46, .post = {46}},
        {.state = {0, 0, 0}, .code = 92, .post = {92}},
        {.state = {0, 0, 0}, .code = 994, .post = {994}},
        {.state = {0, 0, 0}, .code = 56, .post = {56}},
        // State 8, an each-axis move runs: its end posts 25, not 4.
        {.state = {2, 1, 0}, .code = 4, .mode = {3, 3, 0}, .post = {25}},
        {.state = {2, 1, 0},
         .code = 225,
         .mode = {3, 3, 0},
         .return_mode = {2, 1, 0},
         .command = {225, 0, 131},
         .post = {25}},
        {.state = {2, 1, 0},
         .code = 25,
         .mode = {3, 3, 0},
         .return_mode = {2, 1, 0},
         .command = {25, 0, 131},
         .resume_blocked = 0,
         .post = {25}},
        {.state = {2, 1, 0},
         .code = 3,
         .mode = {0, 0, 0},
         .follow = {0, 0, 0},
         .return_mode = {0, 0, 0},
         .command = {0, 0, 0},
         .post = {3}},
        {.state = {2, 1, 0}, .code = 9, .accepted = 0},
        // State 9, jog.
        {.state = {2, 2, 0},
         .code = 4,
         .mode = {0, 0, 0},
         .follow = {0, 0, 0},
         .return_mode = {0, 0, 0},
         .command = {0, 0, 0},
         .post = {3}},
        {.state = {2, 2, 0},
         .code = 2,
         .mode = {0, 0, 0},
         .follow = {0, 0, 0},
         .return_mode = {0, 0, 0},
         .command = {0, 0, 0},
         .post = {2}},
        {.state = {2, 2, 0},
         .code = 25,
         .mode = {3, 3, 0},
         .command = {25, 0, 131},
         .resume_blocked = 1,
         .post = {25}},
        {.state = {2, 2, 0}, .code = 225, .mode = {3, 3, 0}, .command = {225, 0, 131}, .post = {25}},
        {.state = {2, 2, 0}, .code = 61, .mode = {2, 1, 0}, .post = {61}},
        {.state = {2, 2, 0}, .code = 10, .post = {10}},
        {.state = {2, 2, 0}, .code = 54, .post = {54}},
        {.state = {2, 2, 0}, .code = 57, .post = {57}},
        {.state = {2, 2, 0}, .code = 9, .accepted = 0},
        // State 10, servo lock: a tip move enters the entry phase and posts nothing.
        {.state = {3, 2, 0},
         .code = 131,
         .mode = {4, 0, 0},
         .follow = {4, 1, 0},
         .return_mode = kCleared,
         .command = {131, 131, 0}},
        {.state = {3, 2, 0},
         .code = 142,
         .mode = {4, 0, 0},
         .follow = {4, 1, 0},
         .return_mode = kCleared,
         .command = {142, 142, 0}},
        {.state = {3, 2, 0}, .rotation_fails = true, .code = 143, .done = 1, .error = -1060},
        {.state = {3, 2, 0},
         .code = 137,
         .mode = {4, 0, 0},
         .follow = {4, 8, 0},
         .return_mode = kCleared,
         .command = {137, 137, 0}},
        {.state = {3, 2, 0},
         .code = 138,
         .mode = {4, 0, 0},
         .follow = {4, 9, 0},
         .return_mode = kCleared,
         .command = {138, 138, 0}},
        {.state = {3, 2, 0}, .code = 11, .mode = {5, 2, 0}, .command = {11, 0, 131}, .done = 1},
        {.state = {3, 2, 0}, .code = 12, .mode = {5, 3, 0}, .command = {12, 0, 131}, .post = {12}},
        {.state = {3, 2, 0}, .code = 60, .mode = {2, 1, 0}, .post = {60}},
        {.state = {3, 2, 0}, .code = 77, .mode = {3, 6, 0}, .post = {77}},
        {.state = {3, 2, 0}, .code = 10, .mode = {2, 2, 0}, .post = {10}},
        {.state = {3, 2, 0}, .code = 145, .mode = {4, 11, 0}, .post = {145}},
        {.state = {3, 2, 0}, .code = 33, .done = 1, .error = -1046},  // no teaching points
        {.state = {3, 2, 0},
         .points = 0,
         .code = 33,
         .mode = {3, 0, 0},
         .follow = {3, 4, 1},
         .command = {33, 0, 0},
         .post = {33}},
        {.state = {3, 2, 0},
         .points = 1,
         .code = 33,
         .mode = {4, 0, 2},
         .follow = {4, 6, 2},
         .command = {44, 44, 0}},
        {.state = {3, 2, 0},
         .points = 1,
         .code = 75,
         .mode = {3, 0, 0},
         .follow = {3, 4, 1},
         .command = {75, 0, 0},
         .post = {75}},
        {.state = {3, 2, 0}, .points = 2, .code = 75, .done = 1, .error = -1081},
        {.state = {3, 2, 0}, .code = 225, .mode = {3, 3, 0}, .command = {225, 0, 131}},
        {.state = {3, 2, 0}, .code = 25, .mode = {3, 3, 0}, .command = {25, 0, 131}, .resume_blocked = 1},
        {.state = {3, 2, 0}, .code = 52, .post = {52}},
        {.state = {3, 2, 0}, .code = 56, .accepted = 0},
        {.state = {3, 2, 0}, .code = 144, .accepted = 0},
        // States 11 and 12, direct teaching: suspend refused in 12; 31 back to servo lock.
        {.state = {5, 2, 0}, .code = 31, .mode = {3, 2, 0}, .command = {31, 0, 0}, .done = 1},
        {.state = {5, 2, 0}, .code = 225, .mode = {3, 3, 0}, .command = {225, 0, 131}},
        {.state = {5, 2, 0},
         .code = 3,
         .mode = {0, 0, 0},
         .follow = {0, 0, 0},
         .return_mode = {0, 0, 0},
         .command = {0, 0, 0},
         .post = {3}},
        {.state = {5, 2, 0}, .code = 68, .accepted = 0},
        {.state = {5, 3, 0}, .code = 25, .accepted = 0},
        {.state = {5, 3, 0},
         .code = 31,
         .mode = {3, 2, 0},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {31, 0, 0},
         .post = {31}},
        {.state = {5, 3, 0}, .code = 12, .command = {12, 0, 131}, .post = {12}},
        // State 15 (flag 1), a suspended playback: editing clears the flag.
        {.state = {3, 3, 1}, .code = 28, .mode = {3, 3, 0}, .post = {28}},
        {.state = {3, 3, 1}, .code = 68, .mode = {3, 3, 0}, .post = {68}},
        {.state = {3, 3, 1}, .code = 56, .post = {56}},
        {.state = {3, 3, 1}, .code = 80, .mode = {3, 3, 0}, .follow = kCleared, .return_mode = kCleared},
        {.state = {3, 3, 1}, .code = 999, .accepted = 0},
        {.state = {3, 3, 1},
         .return_before = {3, 5, 1},
         .points = 1,
         .code = 22,
         .mode = {3, 5, 1},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {22, 0, 0},
         .post = {22}},
        {.state = {3, 3, 1},
         .points = 1,
         .code = 14,
         .mode = {4, 10, 1},
         .return_mode = kCleared,
         .command = {14, 0, 0},
         .post = {14}},
        {.state = {3, 3, 1}, .code = 14},  // no teaching points: nothing
        {.state = {3, 3, 1},
         .points = 1,
         .code = 26,
         .mode = {4, 10, 1},
         .return_mode = kCleared,
         .command = {26, 133, 0},
         .resume_blocked = 1,
         .post = {26}},
        {.state = {3, 3, 1}, .code = 26, .resume_blocked = 1},  // no teaching points
        {.state = {3, 3, 1},
         .code = 27,
         .mode = {3, 2, 0},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {27, 27, 131},
         .done = 1},
        {.state = {3, 3, 1},
         .code = 131,
         .mode = {4, 0, 0},
         .follow = {4, 1, 0},
         .return_mode = kCleared,
         .command = {131, 131, 0}},
        {.state = {3, 3, 1}, .code = 144, .mode = {4, 11, 0}, .post = {144}},
        {.state = {3, 3, 1},
         .code = 9,
         .mode = {2, 1, 0},
         .follow = kCleared,
         .return_mode = kCleared,
         .post = {9}},
        {.state = {3, 3, 1}, .code = 25, .done = 1},
        // State 23 (15 with flag 0): resume restores the return triple.
        {.state = {3, 3, 0},
         .return_before = {2, 1, 0},
         .code = 26,
         .mode = {2, 1, 0},
         .return_mode = kCleared,
         .command = {9, 133, 0},
         .resume_blocked = 1,
         .post = {26}},
        {.state = {3, 3, 0},
         .code = 9,
         .mode = {2, 1, 0},
         .follow = kCleared,
         .return_mode = kCleared,
         .post = {9}},
        {.state = {3, 3, 0}, .code = 25, .done = 1},
        {.state = {3, 3, 0}, .code = 999, .mode = {2, 1, 0}, .post = {999}},
        {.state = {3, 3, 0}, .code = 28, .post = {28}},
        {.state = {3, 3, 0}, .code = 53, .post = {53}},
        {.state = {3, 3, 0},
         .code = 27,
         .mode = {3, 2, 0},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {27, 27, 0},
         .done = 1},
        // State 16: 220 follows into linear interpolation, 29 and 34 into (4, 12).
        {.state = {3, 1, 1},
         .code = 220,
         .mode = {4, 0, 1},
         .follow = {4, 4, 1},
         .return_mode = kCleared,
         .command = {220, 0, 0}},
        {.state = {3, 1, 1},
         .code = 89,
         .mode = {4, 0, 1},
         .follow = {4, 10, 1},
         .return_mode = kCleared,
         .command = {89, 0, 0}},
        {.state = {3, 1, 1},
         .code = 21,
         .mode = {3, 5, 1},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {21, 0, 0}},
        {.state = {3, 1, 1},
         .code = 19,
         .mode = {3, 3, 1},
         .follow = kCleared,
         .return_mode = {3, 1, 1},
         .command = {19, 0, 131},
         .post = {19}},
        {.state = {3, 1, 1},
         .code = 25,
         .mode = {3, 3, 1},
         .follow = kCleared,
         .return_mode = {3, 1, 1},
         .command = {25, 0, 131},
         .resume_blocked = 0,
         .post = {25}},
        {.state = {3, 1, 1}, .code = 15, .accepted = 0},
        // States 29 and 34.
        {.state = {3, 5, 1},
         .code = 220,
         .mode = {4, 0, 1},
         .follow = {4, 12, 1},
         .return_mode = kCleared,
         .command = {220, 0, 0}},
        {.state = {3, 7, 1},
         .code = 220,
         .mode = {4, 0, 1},
         .follow = {4, 12, 1},
         .return_mode = kCleared,
         .command = {220, 0, 0}},
        {.state = {3, 7, 1},
         .code = 89,
         .mode = {4, 0, 1},
         .follow = {4, 10, 1},
         .return_mode = kCleared,
         .command = {89, 0, 0}},
        {.state = {3, 7, 1}, .code = 221, .accepted = 0},
        {.state = {3, 5, 1},
         .code = 221,
         .mode = {3, 7, 1},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {221, 0, 0}},
        {.state = {3, 5, 1},
         .code = 15,
         .mode = {3, 1, 1},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {15, 0, 0}},
        {.state = {3, 5, 1},
         .code = 19,
         .mode = {3, 3, 1},
         .follow = kCleared,
         .return_mode = {3, 5, 1},
         .command = {19, 0, 131},
         .post = {19}},
        // State 17: 87 turns the approach into a tip correction.
        {.state = {3, 0, 0},
         .code = 87,
         .mode = {4, 0, 3},
         .follow = {4, 6, 3},
         .return_mode = kCleared,
         .command = {87, 0, 0}},
        {.state = {3, 0, 0},
         .follow_before = {3, 4, 1},
         .code = 4,
         .mode = {3, 4, 1},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {4, 0, 0},
         .done = 1},
        {.state = {3, 0, 1},
         .code = 225,
         .mode = {3, 3, 1},
         .return_mode = {3, 0, 1},
         .command = {225, 0, 131},
         .post = {225}},
        // State 22, waiting for playback start.
        {.state = {3, 4, 1},
         .code = 21,
         .mode = {3, 5, 1},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {21, 21, 131}},
        {.state = {3, 4, 1},
         .code = 220,
         .mode = {4, 12, 1},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {220, 0, 131}},
        {.state = {3, 4, 1},
         .code = 15,
         .mode = {3, 1, 1},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {15, 15, 131}},
        {.state = {3, 4, 1},
         .code = 16,
         .mode = {4, 0, 1},
         .follow = {4, 3, 1},
         .return_mode = kCleared,
         .command = {16, 16, 131}},
        {.state = {3, 4, 1},
         .code = 221,
         .mode = {3, 7, 1},
         .follow = kCleared,
         .return_mode = kCleared,
         .command = {221, 0, 0}},
        {.state = {3, 4, 1}, .points = 1, .code = 14, .command = {14, 0, 0}, .post = {14}},
        {.state = {3, 4, 1},
         .code = 3,
         .mode = {0, 0, 0},
         .follow = {0, 0, 0},
         .return_mode = {0, 0, 0},
         .command = {0, 0, 0},
         .post = {3}},
        {.state = {3, 4, 1},
         .code = 25,
         .mode = {3, 3, 1},
         .follow = kCleared,
         .return_mode = {3, 4, 1},
         .command = {25, 0, 131},
         .resume_blocked = 0,
         .post = {25}},
        {.state = {3, 4, 1}, .code = 42, .post = {42}},
        // State 32, real time.
        {.state = {3, 6, 0}, .code = 77},
        {.state = {3, 6, 0},
         .code = 225,
         .mode = {3, 3, 0},
         .return_mode = {3, 6, 0},
         .command = {225, 0, 131},
         .post = {25}},
        {.state = {3, 6, 0},
         .code = 25,
         .mode = {3, 3, 0},
         .return_mode = {3, 6, 0},
         .command = {25, 0, 131},
         .resume_blocked = 1,
         .post = {25}},
        // Mode 1 and the never-selected cells refuse.
        {.state = {1, 4, 0}, .code = 3, .accepted = 0},
        {.state = {2, 3, 0}, .code = 3, .accepted = 0},
    };
    // The rows share one arm, so check_case sets up the triples, teaching points and error again
    // for each. It also steps ten cycles before it compares, which the suspend row of state 22
    // needs: code 25 in (3, 4, 1) leaves the triple alone until the wait is over, then gives mode
    // (3, 3, 1), return (3, 4, 1), command (25, 0, 131) and the post of 25. A failed ASSERT inside
    // check_case returns from that call only, so the rows after it still run.
    for (const Case& c : cases) check_case(c);
}

// Each named mode triple is the state its name says: the state number the arm
// publishes for it, and its mode flag.
TEST_F(HandlerTables, NamedTriplesAreTheirStates) {
    // Ties each constant to a number from the state table, so that changing a constant's mode or
    // sub-mode by mistake shows up here under its name. Several constants share a number, which is
    // why the number alone is not enough: state 14 appears with flags 0 to 3, state 17 with 0 and
    // 1, and state 25 with 2 and 3.
    const struct {
        const char* name;
        ModeTriple triple;
        // The number arm_state_number publishes, not the ModeTable entry. The two servo locks with
        // flag 0 therefore expect 23 and 24, while their playback forms expect 15 and 21.
        int32_t state;
        int32_t flag;
    } cases[] = {
        {"brake stop", kBrakeStop, 3, 0},
        {"each-axis angle control", kAxisAngleControl, 8, 0},
        {"each-axis angle velocity", kAxisAngleVelocity, 9, 0},
        {"playback axis correction", kAxisCorrection, 17, 0},
        {"playback axis correction in playback", kAxisCorrectionInPlayback, 17, 1},
        {"each-axis playback between segments", kAxisPlaybackBetween, 16, 1},
        {"servo lock", kServoLock, 10, 0},
        {"each-axis control servo lock", kAxisServoLock, 23, 0},
        {"each-axis control servo lock of a playback", kAxisServoLockPlayback, 15, 1},
        {"waiting for playback start, each-axis side", kAxisPlaybackWait, 22, 1},
        {"playback each-axis interpolation", kPlaybackEachAxis, 29, 1},
        {"each-axis real-time control", kAxisRealTime, 32, 0},
        {"move between teaching data, each-axis", kPlaybackAxisToPoint, 34, 1},
        {"redundant-axis entry phase", kRmrcEntry, 14, 0},
        {"redundant-axis entry phase of a segment", kRmrcEntryPlayback, 14, 1},
        {"redundant-axis entry phase of an approach", kRmrcEntryApproach, 14, 2},
        {"redundant-axis entry phase of a tip correction", kRmrcEntryTipCorrection, 14, 3},
        {"RMRC control", kRmrcControl, 13, 0},
        {"RMRC control servo lock", kRmrcServoLock, 24, 0},
        {"RMRC control servo lock of a playback", kRmrcServoLockPlayback, 21, 1},
        {"RMRC control servo lock of an approach", kRmrcServoLockApproach, 21, 2},
        {"playback circle interpolation", kPlaybackCircle, 18, 1},
        {"playback linear interpolation", kPlaybackLine, 19, 1},
        {"playback arc interpolation", kPlaybackArc, 18, 1},
        {"waiting for playback start, RMRC side", kRmrcPlaybackWait, 25, 2},
        {"waiting for playback start after a tip correction", kRmrcPlaybackWaitCorrected, 25, 3},
        {"playback tip correction", kTipCorrection, 26, 1},
        {"redundant-axis control", kRedundantAxisControl, 27, 0},
        {"RMRC real-time control", kRmrcRealTime, 28, 0},
        {"coordinates conversion position interpolation", kPlaybackConversion, 30, 1},
        {"redundant axis S3 interpolation control", kS3Interpolation, 31, 0},
        {"move between teaching data, RMRC", kPlaybackRmrcToPoint, 33, 1},
        {"simplified self-weight compensation", kSimpleWeightCompensation, 11, 0},
        {"self-weight compensation", kWeightCompensation, 12, 0},
    };
    // One arm serves all the constants. Each pass overwrites the whole triple, so nothing has to
    // be cleared in between, and no code is dispatched: this checks naming, not transitions.
    for (const auto& c : cases) {
        set_arm_mode(slot_of(0), c.triple.mode, c.triple.sub_mode, c.triple.flag);
        EXPECT_EQ(arm_state_number(slot_of(0)), c.state) << c.name;
        // Looks at the constant itself rather than at the arm. If the approach's entry phase had
        // flag 3 in place of 2, the state check above would still see 14 and pass; only this line
        // would fail.
        EXPECT_EQ(c.triple.flag, c.flag) << c.name;
    }
}

// The end of the each-axis approach: state 17 takes its follow-up triple and
// waits for playback start (state 22), completing the request itself.
TEST_F(HandlerTables, ApproachEndTakesTheFollowUpTriple) {
    CoreSlot& s = slot_of(0);
    clear_arm_modes(s);
    // State 17 with flag 0, the form reached from servo lock by codes 33 and 75. Its follow-up (3,
    // 4, 1), set next, is where the arm has to be once the approach has ended.
    set_arm_mode(s, 3, 0, 0);
    set_mode_triple2(s, 3, 4, 1);
    // Any triple other than zeros will do here: the end of the approach must clear the return
    // triple, and that could not be seen if it were zero already.
    set_return_mode(s, 3, 2, 0);
    // The arguments are previous code, current code and argument, whereas the stored triple holds
    // current code, argument and previous code. This call therefore stores (33, 0, 0).
    set_mode_command(s, 0, 33, 0);
    // The counter keeps running, so the test compares the difference and not the value.
    const int32_t done_before = event_counter(s, kEventDone);
    // The whole transition happens inside this call. No kernel cycle is stepped before the checks,
    // so a handler that put the change off to a later cycle would fail them.
    ASSERT_EQ(dispatch_mode_command(s, 4), 1);
    const ArmState& st = s.state;
    EXPECT_EQ(arm_state_number(s), 22);
    EXPECT_EQ((std::vector<int32_t>(st.mode, st.mode + 3)), (std::vector<int32_t>{3, 4, 1}));
    EXPECT_EQ((std::vector<int32_t>(st.follow_mode, st.follow_mode + 3)), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ((std::vector<int32_t>(st.return_mode, st.return_mode + 3)), (std::vector<int32_t>{0, 0, 0}));
    // The end code becomes the current code and 33 is dropped, not moved to the previous code. A
    // suspend differs: it keeps the interrupted code in the third word so that a resume can bring
    // it back.
    EXPECT_EQ((std::vector<int32_t>(st.command, st.command + 3)), (std::vector<int32_t>{4, 0, 0}));
    EXPECT_EQ(event_counter(s, kEventDone) - done_before, 1);
    // The request was completed by the handler, so the motion task must get nothing.
    EXPECT_EQ(posted_since_last(), std::vector<int32_t>{});
}

// Follows one command through a suspend and a resume in state 8. Code 25 moves the arm from (2, 1,
// 0) to state 23, saves the old triple as the return triple and shifts the running code 9 into the
// previous code. Code 26 undoes this from those saved words alone, so the second half depends on
// what the first half left. State 8 takes the suspend at once, so no kernel cycles are stepped,
// unlike for states 22 and 31.
TEST_F(HandlerTables, SuspendAndResumeMoveTheCommandCodes) {
    clear_arm_modes(slot_of(0));
    set_arm_mode(slot_of(0), 2, 1, 0);
    set_mode_command(slot_of(0), 0, 9, 0);
    // Starts at 1 so that the suspend's clearing to 0 is a visible change; the resume then has to
    // set it to 1 again.
    slot_of(0).state.resume_blocked = 1;
    ASSERT_EQ(dispatch_mode_command(slot_of(0), 25), 1);
    // A reference, not a copy: the checks after the second dispatch read the words as the resume
    // left them.
    const ArmState& st = slot_of(0).state;
    EXPECT_EQ(st.resume_blocked, 0);
    EXPECT_EQ(st.command[0], 25);
    EXPECT_EQ(st.command[2], 9);
    EXPECT_EQ(st.return_mode[0], 2);
    // The flag was 0 before the suspend and stays 0, so the servo lock publishes 23; a suspended
    // playback, with flag 1, would publish 15.
    EXPECT_EQ(arm_state_number(slot_of(0)), 23);
    // The resume takes its target from the return triple and its code from the third command word.
    // In the table above, the same code turns a command of (131, 133, 9) into (9, 133, 0): the
    // previous code moves to the front, the argument stays and the third word is cleared.
    ASSERT_EQ(dispatch_mode_command(slot_of(0), 26), 1);
    EXPECT_EQ(st.command[0], 9);  // the suspended command is current again
    EXPECT_EQ(st.resume_blocked, 1);
    EXPECT_EQ(arm_state_number(slot_of(0)), 8);
    // Both codes must reach task 8 once and in this order, since the motion task has to hold
    // before it can go on.
    EXPECT_EQ((posted_since_last()), (std::vector<int32_t>{25, 26}));
}

// States 22 and 31 take a suspend (25) in two steps: at once only the resume
// block is cleared; task 2 then waits 20 ms (ten cycles), and the state's
// hold row runs on the timer's message with the suspend's code.
TEST_F(HandlerTables, SuspendInStates22And31HoldsAfterTask2Waited) {
    // The held triple is the servo lock on the same side, and it keeps the flag: (3, 4, 1) goes to
    // (3, 3, 1), which publishes 15, and (4, 11, 0) goes to (4, 2, 0), which publishes 24.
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
        // Set to 1 so that the one effect the dispatch has at once, clearing this word, can be
        // told from no effect.
        s.state.resume_blocked = 1;
        // Read before the dispatch because it serves twice: as the state that must still hold
        // during the wait, and as the label, 22 or 31, in the failure messages.
        const int before = arm_state_number(s);
        ASSERT_EQ(dispatch_mode_command(s, 25), 1) << before;
        const ArmState& st = s.state;
        EXPECT_EQ(st.resume_blocked, 0) << before;
        // At 2 ms a cycle this is 18 ms, one cycle short of the wait. State, current code and
        // posts must all be untouched, which shows that accepting the suspend did not yet carry it
        // out.
        arm().kernel.step_cycles(9);
        EXPECT_EQ(arm_state_number(s), before);
        EXPECT_EQ(st.command[0], 33) << before;
        EXPECT_EQ(posted_since_last(), std::vector<int32_t>{}) << before;
        // The tenth cycle completes the 20 ms. The timer's message must reach task 2, and task 2
        // must run the hold row, within this same step, because the checks follow without another
        // one.
        arm().kernel.step_cycles(1);
        EXPECT_EQ((std::vector<int32_t>(st.mode, st.mode + 3)),
                  (std::vector<int32_t>{c.held.a, c.held.b, c.held.c}))
            << before;
        // The hold saves the interrupted triple, read when the wait is over; it is the same as
        // before the dispatch because nothing changed the mode in between.
        EXPECT_EQ((std::vector<int32_t>(st.return_mode, st.return_mode + 3)),
                  (std::vector<int32_t>{c.mode.a, c.mode.b, c.mode.c}))
            << before;
        // The code 33 that was current moves to the previous code, and the suspend takes its place
        // with argument 0.
        EXPECT_EQ((std::vector<int32_t>(st.command, st.command + 3)), (std::vector<int32_t>{25, 0, 33}))
            << before;
        // The earlier check already read the list, so this sees only what the tenth cycle posted:
        // a single 25. Reading it also empties the list for the next case, whose first check
        // expects no posts.
        EXPECT_EQ(posted_since_last(), std::vector<int32_t>{25}) << before;
    }
}

}  // namespace
}  // namespace zr70
