// The published tip angles of the reply task, and task 7's answers and
// deviation watch after a control step, run on the test clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/kernel/task_kernel.hpp"
#include "core/model/block_layout.hpp"
#include "core/model/records.hpp"
#include "core/model/rotations.hpp"
#include "core/procedures/motion/control_step.hpp"
#include "core/procedures/motion/tick_cycle.hpp"
#include "core/procedures/reply/reply_publication.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/procedures/services/tests/recording_kernel.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

using namespace testing;

// R = Rz(g) Ry(b) Rx(a), composed here from the elementary rotations.
void compose(double a, double b, double g, double r[3][3]) {
    // Rows are the first index, so these matrices act on column vectors: rx turns first, about the
    // fixed x axis, then ry, then rz.
    const double rz[3][3] = {{std::cos(g), -std::sin(g), 0}, {std::sin(g), std::cos(g), 0}, {0, 0, 1}};
    const double ry[3][3] = {{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}};
    const double rx[3][3] = {{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}};
    // Starts at zero because the loop below adds into it.
    double zy[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) zy[i][j] += rz[i][k] * ry[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The caller hands over an uninitialised array, so each element is cleared before the
            // products are summed into it.
            r[i][j] = 0;
            for (int k = 0; k < 3; ++k) r[i][j] += zy[i][k] * rx[k][j];
        }
}

// The rotation is stored row by row, element (i, j) at 3 * i + j, and narrowed to float, so angles
// read back from it match only to about float precision.
ArmPose pose_of(double a, double b, double g) {
    ArmPose pose{};
    pose.position[0] = 12.5f;
    pose.position[1] = -300.0f;
    pose.position[2] = 845.0f;
    double r[3][3];
    compose(a, b, g, r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) pose.rotation[3 * i + j] = static_cast<float>(r[i][j]);
    return pose;
}

TEST(TipAngles, RotationsGiveBackTheirAnglesAndTheTipPosition) {
    struct Case {
        double a, b, g;     // composed
        double ea, eb, eg;  // published
    };
    // At b = h the cosine of b vanishes and the matrix depends only on a - g. With gamma set to 0,
    // the case {0.2, h, 0.3} therefore comes back as alpha = 0.2 - 0.3 = -0.1. At b = -h it
    // depends on a + g instead.
    const double h = M_PI / 2;
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},                  // identity
        {0.3, -0.4, 1.2, 0.3, -0.4, 1.2},    // general
        {-2.5, 0.7, -3.0, -2.5, 0.7, -3.0},  // beyond a quarter turn in alpha and gamma
        {0, 0, M_PI / 2, 0, 0, M_PI / 2},    // pure yaw
        // Tip straight down or up: r00 and r10 vanish, gamma is 0 and alpha takes the rest.
        {0.5, h, 0, 0.5, h, 0},
        {0.2, h, 0.3, -0.1, h, 0},
        {0.4, -h, 0, 0.4, -h, 0},
    };
    for (const Case& c : cases) {
        float out[6];
        rotation_to_angles(pose_of(c.a, c.b, c.g), out);
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b << " " << c.g);
        // The three position values are exact in a float, so they are compared without a
        // tolerance; the angles follow in the order alpha, beta, gamma.
        EXPECT_EQ(out[0], 12.5f);
        EXPECT_EQ(out[1], -300.0f);
        EXPECT_EQ(out[2], 845.0f);
        EXPECT_NEAR(out[3], c.ea, 1e-5);
        EXPECT_NEAR(out[4], c.eb, 1e-5);
        EXPECT_NEAR(out[5], c.eg, 1e-5);
    }
}

class IoCheck : public ArmFixture {
  public:
    // The result is dropped on purpose: the call moves the reading point past whatever was posted
    // while the fixture was set up. tasks_ is already built when this body runs.
    IoCheck() { posted_since_last(); }

    // The codes task 7 posted to task 2 up to now, in order.
    std::vector<int32_t> posted_since_last() { return tasks_.since_last(kTaskIoCheck); }

  private:
    // Being a member, it is built after the ArmFixture base, so arm() can be used here, and it is
    // destroyed before that base.
    RecordingTasks tasks_{arm(), kTaskDispatch};
};

TEST_F(IoCheck, AnswerCodesBecomeRequestsToTheDispatchTask) {
    struct Case {
        // word12 is put into the stop-request answer and word13 into the second answer. The posts
        // are listed in the expected order, the first word's before the second's.
        int32_t word12, word13;
        std::vector<int32_t> posts;
        int32_t done;
    };
    const Case cases[] = {
        {0, 0, {}, 0},         {2, 0, {kCmdStop}, 1}, {3, 0, {kCmdHold}, 1},     {0, 2, {kCmdStop}, 1},
        {0, 3, {kCmdHold}, 1}, {0, 4, {45}, 1},       {3, 4, {kCmdHold, 45}, 2}, {1, 5, {}, 0},
    };
    for (const Case& c : cases) {
        CoreSlot& s = slot_of(0);
        // Each row counts its done events from zero, so nothing may remain from the row before.
        reset_slot(s);
        // Only the servo record's answers are written here. The checks further down read the
        // block's answer and request words, so the step itself has to carry the codes across.
        s.servo.answer[kCtlAnsStopRequest] = c.word12;
        s.servo.answer[kCtlAnsSecond] = c.word13;
        io_check_step(s);
        SCOPED_TRACE(::testing::Message() << c.word12 << " " << c.word13);
        EXPECT_EQ(posted_since_last(), c.posts);
        EXPECT_EQ(event_counter(s, kEventDone), c.done);
        // A code that was turned into a request is cleared in the answer and in the request.
        const bool first_taken = c.word12 == 2 || c.word12 == 3;
        // The two words accept different ranges: 4 is a request only in the second one. Codes
        // outside the ranges, such as 1 and 5, post nothing and stay readable.
        const bool second_taken = c.word13 >= 2 && c.word13 <= 4;
        EXPECT_EQ(s.block.control_answer[kCtlAnsStopRequest], first_taken ? 0 : c.word12);
        EXPECT_EQ(s.block.control_request[kCtlAnsStopRequest], first_taken ? 0 : c.word12);
        EXPECT_EQ(s.block.control_answer[kCtlAnsSecond], second_taken ? 0 : c.word13);
        EXPECT_EQ(s.block.control_request[kCtlAnsSecond], second_taken ? 0 : c.word13);
    }
}

// A counter of 10 is still accepted and 11 is past the limit. The error is -2080 minus the
// counter's index, and the lowest index wins: with 3, 7 and 10 all past the limit the result is
// -2083 and a single stop.
TEST_F(IoCheck, DeviationPastTheLimitGivesOneErrorAndOneStop) {
    struct Case {
        std::vector<std::pair<int, int32_t>> counters;
        int32_t error;
        std::vector<int32_t> posts;
    };
    const Case cases[] = {
        {{{0, 10}, {10, 10}}, 0, {}},    {{{0, 11}}, -2080, {kCmdStop}},
        {{{6, 12}}, -2086, {kCmdStop}},  {{{9, 11}}, -2089, {kCmdStop}},
        {{{10, 40}}, -2090, {kCmdStop}}, {{{3, 11}, {7, 20}, {10, 11}}, -2083, {kCmdStop}},
    };
    for (const Case& c : cases) {
        CoreSlot& s = slot_of(0);
        reset_slot(s);
        for (const auto& [k, v] : c.counters) s.servo.deviation_counters[k] = v;
        io_check_step(s);
        SCOPED_TRACE(::testing::Message() << c.error);
        EXPECT_EQ(posted_since_last(), c.posts);
        EXPECT_EQ(event_counter(s, kEventResult), c.error);
        // After an error the whole set is cleared, not just the counter that caused it, so the
        // next step starts counting afresh.
        if (c.error != 0) {
            for (int k = 0; k < kDeviationCounters; ++k) EXPECT_EQ(s.servo.deviation_counters[k], 0) << k;
        } else {
            // Without an error the counters are left as they were; a step that cleared them here
            // would lose a deviation still building up.
            EXPECT_EQ(s.servo.deviation_counters[0], 10);
        }
    }
}

}  // namespace
}  // namespace zr70
