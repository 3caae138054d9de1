// Admission by control state: the ModeTable, the published state number, the
// out-of-table error and the refusal trace.
#include "core/procedures/requests/mode_admission.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

// Checks how an arm's mode triple (mode, sub-mode, flag) selects a handler and a published state
// number, and what dispatching does when the triple has no handler or the handler refuses the
// code. The lookup and refusal tests write the triple straight into the arm state through
// set_state, so no setter runs and the other state words stay as they were. The last test goes
// through set_arm_mode instead, because the copies in the working record are what it checks.
class ModeAdmission : public testing::ArmFixture {
  protected:
    void set_state(int mode, int sub, int flag) {
        ArmState& st = slot_of(0).state;
        st.mode[0] = mode;
        st.mode[1] = sub;
        st.mode[2] = flag;
    }
};

struct StateCase {
    int mode, sub, flag;
    // Handler and published number differ only where flag 0 renames a servo lock: (3, 3, 0) runs
    // handler 15 but publishes 23, and (4, 2, 0) runs 21 but publishes 24.
    int handler;  // ModeTable entry
    int published;
};

TEST_F(ModeAdmission, TableGivesHandlerAndPublishedState) {
    const StateCase cases[] = {
        {0, 0, 0, 3, 3},    {0, 5, 0, 1, 1},   {1, 0, 0, 1, 1},   {1, 14, 1, 1, 1},   {2, 1, 0, 8, 8},
        {2, 2, 0, 9, 9},    {2, 0, 0, 1, 1},   {3, 0, 1, 17, 17}, {3, 1, 1, 16, 16},  {3, 2, 0, 10, 10},
        {3, 3, 1, 15, 15},  {3, 3, 0, 15, 23}, {3, 4, 1, 22, 22}, {3, 5, 1, 29, 29},  {3, 6, 1, 32, 32},
        {3, 7, 1, 34, 34},  {3, 8, 1, 1, 1},   {4, 0, 1, 14, 14}, {4, 1, 1, 13, 13},  {4, 2, 1, 21, 21},
        {4, 2, 0, 21, 24},  {4, 3, 1, 18, 18}, {4, 5, 1, 18, 18}, {4, 4, 1, 19, 19},  {4, 6, 1, 25, 25},
        {4, 7, 1, 26, 26},  {4, 8, 1, 27, 27}, {4, 9, 1, 28, 28}, {4, 10, 1, 30, 30}, {4, 11, 1, 31, 31},
        {4, 12, 1, 33, 33}, {4, 13, 1, 1, 1},  {5, 2, 1, 11, 11}, {5, 3, 1, 12, 12},  {5, 4, 1, 1, 1},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "," + std::to_string(c.sub) + "," + std::to_string(c.flag));
        set_state(c.mode, c.sub, c.flag);
        EXPECT_EQ(mode_handler_index(slot_of(0), c.mode, c.sub), c.handler);
        EXPECT_EQ(arm_state_number(slot_of(0)), c.published);
    }
}

TEST_F(ModeAdmission, OutsideTheTableIsAModeManagementError) {
    clear_arm_error(slot_of(0));
    set_state(6, 0, 0);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(dispatch_mode_command(slot_of(0), 60), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(get_arm_error(slot_of(0)), -4000);
    // Sub-mode 14 still has a cell, as the (1, 14, 1) case shows, so 15 is the first column past
    // the end. The lookup answers -1 there and must not index with it.
    EXPECT_EQ(mode_handler_index(slot_of(0), 0, 15), -1);
    EXPECT_EQ(mode_handler_index(slot_of(0), -1, 0), -1);
    clear_arm_error(slot_of(0));
}

TEST_F(ModeAdmission, RefusalsAndTraces) {
    struct Case {
        int mode, sub, flag, code;
        int admitted;
        const char* trace;
    };
    // The trace names the handler, not the published state: (3, 3, 0) publishes 23 but prints
    // lMod15-2, where flag 1 prints lMod15-1.
    const Case cases[] = {
        {0, 0, 0, 131, 0, "arm:0 (lMod03,131)\n"},  // a Cartesian move from brake stop
        {1, 3, 0, 60, 0, ""},                       // mode 1 refuses without a trace line
        {5, 3, 0, 25, 0, "arm:0 (lMod12,25)\n"},    // no suspend in direct teaching
        {3, 3, 1, 7777, 0, "arm:0 (lMod15-1,7777)\n"},
        {3, 3, 0, 7777, 0, "arm:0 (lMod15-2,7777)\n"},
        {4, 2, 0, 7777, 0, "arm:0 (lMod21-2,7777)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        set_state(c.mode, c.sub, c.flag);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(dispatch_mode_command(slot_of(0), c.code), c.admitted);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.trace);
    }
}

TEST_F(ModeAdmission, StateCopiesGoToTheWorkingRecord) {
    set_arm_mode(slot_of(0), 3, 3, 0);
    const ArmBlock& b = slot_of(0).block;
    // Word 2 takes the published number, 23, and not handler index 15; the triple itself follows
    // in words 3 to 5.
    EXPECT_EQ(b.control_request[2], 23);
    EXPECT_EQ(b.control_request[3], 3);
    EXPECT_EQ(b.control_request[4], 3);
    EXPECT_EQ(b.control_request[5], 0);
    clear_arm_modes(slot_of(0));
    EXPECT_EQ(arm_state_number(slot_of(0)), 3);
}

}  // namespace
}  // namespace zr70
