// The alarm check of the servo link (task 13): the amplifiers' status words of
// each driver kind against the errors, the end-of-control posts to task 2 and
// the words it clears, run through the task on the test clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/task_kernel.hpp"
#include "core/model/block_layout.hpp"
#include "core/procedures/link/servo_link.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/procedures/services/tests/recording_kernel.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

using namespace testing;

// Drives task 13 through its message interface and compares what it leaves behind: the slot's
// error, the codes posted to task 2, the armed flag, the status words and their latched copies in
// the event counters. The fixture runs the task's real procedure and records its posts; a test
// fills the slot's state, posts a message as task 5, steps the kernel and then reads the results.
// Reading the posts also consumes them, so each read covers just what came since the previous one.
class ServoAlarm : public ArmFixture {
  public:
    // Drops whatever the setup posted, so that the first read in a test holds only that test's
    // posts.
    ServoAlarm() { posted_since_last(); }

    // The codes posted to task 2 up to now, in order.
    std::vector<int32_t> posted_since_last() { return tasks_.since_last(13); }

  private:
    RecordingTasks tasks_{arm(), 2, {{13, servo_alarm_task_proc}}};
};

// One row holds the input words of a check and everything it may change. The two cleared flags are
// separate because an emergency with driver kind 7 or 8 clears the axis words but leaves the
// master word in place.
struct AlarmCase {
    const char* what;
    int32_t driver_kind;
    int32_t armed;
    uint32_t master;
    uint32_t axis_status[7];
    int32_t error;
    // Compared as a whole, so a missing, extra or reordered post fails the row.
    std::vector<int32_t> posts;
    int32_t armed_after;
    bool axis_words_cleared;
    bool master_cleared;
};

// With kinds 7 and 8 the master word only decides about the emergency, and an axis error neither
// disarms the check nor clears words. Kind 7 tests an axis word against 0x779C: 0x0004 and 0x4000
// hit it, while 0x8863 is its exact complement. Two axes in error give two posts, and the later
// one's error remains: axis index 5 gives -3071 - 5 = -3076.
TEST_F(ServoAlarm, StatusWordsOfEachDriverKind) {
    // For kind 0 the code sits in bits 4 to 11: 0xC110 gives 0x11 = 17, the emergency -3001, and
    // 0xC050 gives 5, the master error -3070. Axis index 3 with 0x0090 gives code 9 and -3071 - 3
    // = -3074. The scan stops at the first axis with a code, so index 4 is not reported after
    // index 2.
    const AlarmCase cases[] = {
        {"kind 0, the model's reply", 0, 1, 0xC000, {}, 0, {}, 1, false, false},
        {"kind 0, master code 17", 0, 1, 0xC110, {}, -3001, {1}, 0, true, true},
        {"kind 0, master code 5", 0, 1, 0xC050, {}, -3070, {1}, 0, true, true},
        {"kind 0, E1 status code 9", 0, 1, 0xC000, {0, 0, 0, 0x0090, 0, 0, 0}, -3074, {1}, 0, true, true},
        {"kind 0, first axis code 17 wins",
         0,
         1,
         0xC000,
         {0, 0, 0x0110, 0, 0x0030, 0, 0},
         -3001,
         {1},
         0,
         true,
         true},
        {"kind 0, status bits outside 4 to 11",
         0,
         1,
         0xC00F,
         {0x000F, 0, 0, 0, 0, 0, 0xF000},
         0,
         {},
         1,
         false,
         false},
        {"kind 7, bit 15 clear", 7, 1, 0x4000, {}, -3001, {1}, 0, true, false},
        {"kind 7, the model's reply", 7, 1, 0xC000, {}, 0, {}, 1, false, false},
        {"kind 7, two axes in error",
         7,
         1,
         0xC000,
         {0, 0x0004, 0, 0, 0, 0x4000, 0},
         -3076,
         {1, 1},
         1,
         false,
         false},
        {"kind 7, bits outside 0x779C",
         7,
         1,
         0xC000,
         {0x8863, 0x8863, 0, 0, 0, 0, 0x8863},
         0,
         {},
         1,
         false,
         false},
        {"kind 8, the model's reply", 8, 1, 0xC000, {}, -3001, {1}, 0, true, false},
        {"kind 8, bit 0 set", 8, 1, 0xC001, {}, 0, {}, 1, false, false},
        {"kind 8, bit 2 set, W2 in error",
         8,
         1,
         0xC004,
         {0, 0, 0, 0, 0, 0, 0x0100},
         -3077,
         {1},
         1,
         false,
         false},
        {"not armed", 0, 0, 0xC110, {0x0110, 0, 0, 0, 0, 0, 0}, 0, {}, 0, false, false},
    };
    for (const AlarmCase& c : cases) {
        // The rows share one slot, so every input a check reads or changes is set again here;
        // otherwise a row would inherit the flags and error of the one before.
        CoreSlot& s = slot_of(0);
        s.state.driver_kind = c.driver_kind;
        s.state.alarm_armed = c.armed;
        s.state.emergency_stop = 1;
        clear_arm_error(s);
        // Distinct nonzero values make a word that was cleared or overwritten by mistake visible.
        for (int k = 0; k < kServoStatusWords; ++k) s.block.servo_status[k] = 100 + k;
        for (int i = 0; i < 7; ++i)
            s.block.servo_status[kServoAxisStatus + i] = static_cast<int32_t>(c.axis_status[i]);
        s.block.servo_status[kServoMasterStatus] = static_cast<int32_t>(c.master);
        // No row uses -1 as a status word, so an untouched latch can be told from one that latched
        // 0.
        for (int k = kEventAmpStatus; k <= kEventMasterStatus; ++k) s.block.event_counters[k] = -1;

        post_task(13, s, 0, 5);
        arm().kernel.step_cycles(0);

        EXPECT_EQ(get_arm_error(s), c.error) << c.what;
        EXPECT_EQ(posted_since_last(), c.posts) << c.what;
        EXPECT_EQ(s.state.alarm_armed, c.armed_after) << c.what;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(s.block.servo_status[kServoAxisStatus + i],
                      c.axis_words_cleared ? 0 : static_cast<int32_t>(c.axis_status[i]))
                << c.what << " axis " << i;
            // The check latches the words it looked at, and only when armed.
            EXPECT_EQ(s.block.event_counters[kEventAmpStatus + i],
                      c.armed == 1 ? static_cast<int32_t>(c.axis_status[i]) : -1)
                << c.what << " axis " << i;
        }
        EXPECT_EQ(s.block.event_counters[kEventMasterStatus],
                  c.armed == 1 ? static_cast<int32_t>(c.master) : -1)
            << c.what;
        EXPECT_EQ(s.block.servo_status[kServoMasterStatus],
                  c.master_cleared ? 0 : static_cast<int32_t>(c.master))
            << c.what;
        // The joint counts are never touched.
        EXPECT_EQ(s.block.servo_status[kServoJointCounts], 100) << c.what;
        // A check that finds no emergency clears the emergency flag.
        if (c.armed == 1 && c.error != -3001) {
            EXPECT_EQ(s.state.emergency_stop, 0) << c.what;
        }
    }
}

TEST_F(ServoAlarm, ArmingClearsTheStatusWords) {
    CoreSlot& s = slot_of(0);
    s.state.alarm_armed = 0;
    for (int k = 0; k < kServoStatusWords; ++k) s.block.servo_status[k] = 100 + k;
    // Message 1 arms the check and message 0 runs it; arming must also work from the disarmed
    // state set above.
    post_task(13, s, 1, 5);
    arm().kernel.step_cycles(0);
    EXPECT_EQ(s.state.alarm_armed, 1);
    // Indices 14 to 20 are the axis status words and 22 is the master word. Clearing them keeps an
    // old alarm from tripping the newly armed check, while the words before 14 and after 27 must
    // survive.
    for (int k = 0; k < kServoStatusWords; ++k)
        EXPECT_EQ(s.block.servo_status[k], (k >= 14 && k <= 27) ? 0 : 100 + k) << k;
    EXPECT_TRUE(posted_since_last().empty());
}

}  // namespace
}  // namespace zr70
