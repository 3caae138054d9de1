// The running core's timed sequences on the test clock: the link's starts,
// ends and watches, the dispatcher's wait at the end of control, the
// parameter apply and the tool words' pause each take the cycles their waits
// give them (2 ms a cycle), and the waiting task takes nothing else meanwhile.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/kernel/task_kernel.hpp"
#include "core/model/block_layout.hpp"
#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/procedures/link/servo_link.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/state/core_state.hpp"
#include "core/wiring/core_lifecycle.hpp"
#include "core/wiring/tests/live_core.hpp"

namespace zr70 {
namespace {

constexpr int kArm = 9;

using testing::host;
using testing::reply;
using testing::slot0;
using testing::wait_for;
using testing::word;

int64_t now_tick() {
    return testing::read_timer_state().tick_count;
}

// The completions and the error word as the core counts them, before the
// reply task publishes them (the test's thread runs the core's tasks).
int32_t done() {
    return event_counter(slot0(), kEventDone);
}
int32_t result() {
    return get_arm_error(slot0());
}

// Writes and signals a request; the core takes it up within the current cycle.
void send(int32_t cls, int32_t code) {
    RequestBlock& q = host().request;
    q.cmd_class = cls;
    q.cmd_code = code;
    testing::signal_request();
}

// The cycles from now until pred holds, stepping one cycle at a time (at most
// bound); -1 when it never held.
template <class Pred>
int64_t cycles_until(Pred pred, int bound = 5000) {
    const int64_t start = now_tick();
    for (int i = 0; i <= bound; ++i) {
        if (pred()) return now_tick() - start;
        testing::step_cycles(1);
    }
    return -1;
}

// A transport that notes the cycle at which each frame other than the cyclic
// ones is carried, and answers the cyclic ones with the model.
class FrameClock final : public ServoTransport {
  public:
    int32_t carry(int slot, int32_t kind, const ServoFrame& frame, ServoFrame* reply) override {
        if (kind != kLinkCyclicFrame)
            sent.push_back({kind, frame.byte[kind == kLinkAxisFrame ? 254 : 255], now_tick()});
        return carry_by_amplifier_model(testing::arm().slot(slot), kind, frame, reply);
    }
    struct Sent {
        int32_t kind;
        int32_t byte;  // axis number of an axis frame, the letter of a start frame
        int64_t tick;
    };
    std::vector<Sent> sent;
};

// Each request of class 4, with the driver kind in force, completes after the
// cycles of its waits: 10 ms before any message of task 4 with driver kind 7,
// eight axis frames 20 ms apart (driver kind 0 only) and a 450 ms watch for
// an actual-machine start, a 6 s watch for a driver initialisation, 100 ms in
// task 5 for a simulation start.
struct LinkCase {
    int32_t code;
    int32_t driver_kind;
    int64_t cycles;
    int32_t result;
};

class LinkSequence : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkSequence, CompletesAfterTheCyclesOfItsWaits) {
    const LinkCase& c = GetParam();
    FrameClock frames;
    set_servo_transport(testing::arm(), &frames);
    slot0().state.driver_kind = c.driver_kind;
    const int32_t before = done();
    send(4, c.code);
    const int64_t t0 = now_tick();
    EXPECT_EQ(cycles_until([&] { return done() != before; }), c.cycles);
    EXPECT_EQ(done(), before + 1);
    EXPECT_EQ(result(), c.result);
    if (c.code == kCmdStartMachine) {
        // The frames: axis 7 down to 0 ten cycles apart, then the start frame.
        const size_t axis_frames = c.driver_kind == 0 ? 8 : 0;
        ASSERT_EQ(frames.sent.size(), axis_frames + 1);
        const int64_t first = t0 + (c.driver_kind == 7 ? 5 : 0);
        for (size_t k = 0; k < axis_frames; ++k) {
            EXPECT_EQ(frames.sent[k].kind, kLinkAxisFrame) << k;
            EXPECT_EQ(frames.sent[k].byte, 7 - static_cast<int32_t>(k)) << k;
            EXPECT_EQ(frames.sent[k].tick, first + 10 * static_cast<int64_t>(k)) << k;
        }
        EXPECT_EQ(frames.sent.back().kind, kLinkStartFrame);
        EXPECT_EQ(frames.sent.back().byte, 'S');
        EXPECT_EQ(frames.sent.back().tick, first + 10 * static_cast<int64_t>(axis_frames));
        EXPECT_EQ(slot0().state.run_state, 0);
    }
    if (c.code == kCmdStartSimulation) {
        EXPECT_EQ(slot0().state.run_state, 2);
    }
    set_servo_transport(testing::arm(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ClassFour, LinkSequence,
                         ::testing::Values(LinkCase{kCmdStartSimulation, 0, 50, 0},
                                           LinkCase{kCmdStartSimulation, 7, 55, 0},
                                           LinkCase{kCmdStartMachine, 0, 80 + 225, kErrStartCommandIssue},
                                           LinkCase{kCmdStartMachine, 7, 5 + 225, kErrStartCommandIssue},
                                           LinkCase{kCmdDriverInit, 0, 3000, kErrInitCommandIssue},
                                           LinkCase{kCmdDriverInit, 7, 5 + 3000, kErrInitCommandIssue}));

// The watch ends at its next 30 ms step once the awaited answer has cleared
// pending_reply: nothing is reported for it, and task 17 is free at once for
// the next watch, which times out after its own 6 s.
TEST(TimedSequences, AWatchEndsWhenItsAnswerComes) {
    const int32_t before = done();
    send(4, kCmdDriverInit);
    EXPECT_EQ(slot0().state.pending_reply, kCmdDriverInit);
    testing::step_cycles(100);
    slot0().state.pending_reply = 0;  // as an answer of the amplifiers would
    testing::step_cycles(15);         // the watch's next step
    EXPECT_EQ(done(), before);
    EXPECT_EQ(result(), 0);
    send(4, kCmdDriverInit);
    EXPECT_EQ(cycles_until([&] { return done() != before; }), 3000);
    EXPECT_EQ(done(), before + 1);
    EXPECT_EQ(result(), kErrInitCommandIssue);
}

void start_simulation() {
    const int32_t before = done();
    send(4, kCmdStartSimulation);
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
    ASSERT_TRUE(wait_for([] { return word(slot0().state.link_running) == 1; }));
}

// The end of a simulation completes at once; task 2 then waits 10 ms before
// task 4 ends the link, and a request that comes meanwhile waits with it.
TEST(TimedSequences, TheEndOfControlHoldsTheDispatcherForItsWait) {
    start_simulation();
    const int32_t before = done();
    send(4, kCmdEndSimulation);
    EXPECT_EQ(done(), before + 1);
    EXPECT_EQ(slot0().state.run_state, 0);
    EXPECT_EQ(slot0().state.link_running, 1);
    testing::step_cycles(1);
    const int32_t acks = load_acquire(reply().ack_count);
    send(0, kCmdClearError);
    EXPECT_EQ(load_acquire(reply().ack_count), acks + 1);
    EXPECT_EQ(done(), before + 1);  // acknowledged, but task 2 still waits
    EXPECT_EQ(cycles_until([] { return slot0().state.link_running == 0; }), 4);
    EXPECT_EQ(done(), before + 2);  // the clear-error request ran right after the wait
}

// A parameter apply waits 100 ms between its configuration lines and its
// configuration words: the file load (class 0 code 993) and a client's image
// (class 5 code 8) complete 50 cycles on, when the arm takes the new axes.
TEST(TimedSequences, AParameterApplyTakesTheConfigurationAfterItsWait) {
    Prm image = reply().rep_prm;
    image.spa(kSpaArmAxes) = 7;  // a seven-axis arm
    std::memcpy(&host().request.cmd_prm, &image, sizeof image);
    int32_t before = done();
    send(5, kCmdLoadControl);
    EXPECT_EQ(reply().rep_prm.spa(kSpaArmAxes), 7);  // the image is taken at once
    EXPECT_EQ(slot0().state.axes, 6);
    EXPECT_EQ(cycles_until([] { return slot0().state.axes == 7; }), 50);
    EXPECT_EQ(done(), before + 1);
    EXPECT_EQ(result(), 0);

    // The file (none in this folder: the defaults of a six-axis arm).
    before = done();
    send(0, kCmdCoreLoadsFile);
    EXPECT_EQ(slot0().state.axes, 7);
    EXPECT_EQ(cycles_until([] { return slot0().state.axes == 6; }), 50);
    EXPECT_EQ(done(), before + 1);

    // A refused image completes at once.
    image.f[kPrmMaxJointSpeed] = 0.0f;
    std::memcpy(&host().request.cmd_prm, &image, sizeof image);
    before = done();
    send(5, kCmdLoadControl);
    EXPECT_EQ(done(), before + 1);
    EXPECT_NE(result(), 0);
}

// The tool words of class 5 code 56 are taken at once; the request completes
// after the 2 ms pause that follows them.
TEST(TimedSequences, ToolWordsCompleteAfterTheirPause) {
    start_simulation();
    Prm image = reply().rep_prm;
    image.f[kPrmToolOffset] = 12.5f;
    std::memcpy(&host().request.cmd_prm, &image, sizeof image);
    const int32_t before = done();
    send(5, kCmdToolOffset);
    EXPECT_FLOAT_EQ(reply().rep_prm.f[kPrmToolOffset], 12.5f);
    EXPECT_EQ(cycles_until([&] { return done() != before; }), 1);
    EXPECT_EQ(done(), before + 1);
    EXPECT_EQ(result(), 0);
}

// Two requests of one arm's clients, the second sent k cycles after the
// first, for every k across the waits of the first: task 5's 100 ms before a
// simulation runs, task 2's 10 ms at the end of control, the parameter
// apply's 100 ms. The link must never count the core's own sequences as
// missed replies (-3002), each request completes once, and control runs
// after a start that comes last.
struct Request {
    int32_t cls;
    int32_t code;
};
struct Interleaving {
    const char* name;
    bool simulating_before;
    Request first;
    Request second;
};

constexpr Request kStart{4, kCmdStartSimulation};
constexpr Request kEnd{4, kCmdEndSimulation};
constexpr Request kApply{5, kCmdLoadControl};

void send_request(const Request& r) {
    if (r.cls == kApply.cls && r.code == kApply.code) {
        const Prm image = reply().rep_prm;
        std::memcpy(&host().request.cmd_prm, &image, sizeof image);
    }
    send(r.cls, r.code);
}

// Brings the arm to rest, simulating or not, with its error word clear.
void settle(bool simulating) {
    testing::step_cycles(60);
    if (slot0().state.run_state != 0) send(4, kCmdEndSimulation);
    testing::step_cycles(20);
    if (simulating) start_simulation();
    send(0, kCmdClearError);
    testing::step_cycles(1);
}

TEST(TimedSequences, OverlappingStartsEndsAndAppliesNeverLoseTheLink) {
    const Interleaving cases[] = {
        {"start, start", false, kStart, kStart}, {"end, start", true, kEnd, kStart},
        {"start, apply", false, kStart, kApply}, {"apply, start", false, kApply, kStart},
        {"end, apply", true, kEnd, kApply},
    };
    for (const Interleaving& c : cases) {
        for (int k = 0; k <= 60; ++k) {
            SCOPED_TRACE(::testing::Message() << c.name << " at +" << k << " cycles");
            settle(c.simulating_before);
            const int32_t before = done();
            send_request(c.first);
            testing::step_cycles(k);
            send_request(c.second);
            int64_t lost_at = -1;
            for (int n = 0; n < 300 && lost_at < 0; ++n) {
                testing::step_cycles(1);
                if (result() == kErrArcnetCommunication) lost_at = n;
            }
            ASSERT_EQ(lost_at, -1);
            EXPECT_EQ(done(), before + 2);
            if (c.second.code == kCmdStartSimulation) {
                EXPECT_EQ(slot0().state.run_state, 2);
                EXPECT_EQ(slot0().state.link_running, 1);
            }
        }
    }
}

}  // namespace
}  // namespace zr70

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new zr70::testing::LiveCoreEnvironment(zr70::kArm, "ts"));
    return RUN_ALL_TESTS();
}
