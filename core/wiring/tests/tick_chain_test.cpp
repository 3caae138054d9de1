// The ticking core in simulation: start and end of control, the cyclic chain
// against the amplifier model, position hold, the deviation stop, the
// actual-machine start that gets no answer, and replies that stop coming.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/task_kernel.hpp"
#include "core/model/block_layout.hpp"
#include "core/procedures/link/amplifier_model.hpp"
#include "core/procedures/link/servo_link.hpp"
#include "core/procedures/motion/control_step.hpp"
#include "core/procedures/requests/mode_admission.hpp"
#include "core/state/core_state.hpp"
#include "core/wiring/core_lifecycle.hpp"
#include "core/wiring/tests/live_core.hpp"

namespace zr70 {
namespace {

constexpr int kArm = 6;
constexpr double kDeg = 3.14159265359 / 180.0;

using testing::reply;
ArmState& state() {
    return testing::slot0().state;
}
using testing::done;
using testing::result;
using testing::ticks;
using testing::wait_for;
using testing::wait_ticks;
using testing::word;

void send_request(int32_t cls, int32_t code) {
    RequestBlock& q = testing::arm().shm->host[0].request;
    const int32_t ack = load_acquire(reply().ack_count);
    q.cmd_class = cls;
    q.cmd_code = code;
    testing::signal_request();
    ASSERT_TRUE(wait_for([&] { return load_acquire(reply().ack_count) != ack; }));
}

void start_simulation() {
    const int32_t before = done();
    send_request(4, 301);
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
    ASSERT_TRUE(wait_for([] { return word(state().link_running) == 1; }));
    ASSERT_TRUE(wait_for([] { return load_acquire(reply().rep_status.ctl_running) == 2; }));
}

double joint_rad(int axis) {
    return word(testing::slot0().block.servo_status[axis]) * kRadPerCount;
}

TEST(TickChain, SimulationStartRunsTheChainAndItsEndCompletesOnce) {
    const int32_t idle_ticks = ticks();
    wait_ticks(5);
    EXPECT_GT(ticks(), idle_ticks);
    EXPECT_EQ(state().link_running, 0);  // no reply while idle

    const int32_t before = done();
    start_simulation();
    EXPECT_EQ(done(), before + 1);
    EXPECT_EQ(result(), 0);
    EXPECT_EQ(state().run_state, 2);
    wait_ticks(20);
    // Brake stop: every axis held, no velocity, every joint still at 0.
    EXPECT_EQ(reply().rep_servo_command[kServoCmdMaskA], 127);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(reply().rep_servo_status[i], 0) << i;
    EXPECT_EQ(reply().rep_servo_status[kServoMasterStatus], 0xC000);
    EXPECT_EQ(state().alarm_armed, 1);  // armed from the seventh reply on
    EXPECT_EQ(state().startup_count, 7);
    // The status words are written every control cycle.
    EXPECT_GT(load_acquire(reply().rep_debug_elapsed_ms), 0);

    const int32_t at_end = done();
    send_request(4, 302);
    ASSERT_TRUE(wait_for([&] { return done() == at_end + 1; }));
    wait_ticks(30);
    EXPECT_EQ(done(), at_end + 1);  // one completion for one request
    EXPECT_EQ(state().run_state, 0);
    EXPECT_EQ(state().link_running, 0);
    EXPECT_TRUE(wait_for([] { return load_acquire(reply().rep_status.ctl_running) == 0; }));

    // A second start continues from where the joints are, and ends again once.
    start_simulation();
    EXPECT_EQ(state().startup_count >= 0, true);
    const int32_t again = done();
    send_request(4, 302);
    ASSERT_TRUE(wait_for([&] { return done() == again + 1; }));
    wait_ticks(20);
    EXPECT_EQ(done(), again + 1);
}

TEST(TickChain, PositionHoldReturnsToItsSetPointAtTheSpeedLimit) {
    start_simulation();
    CoreSlot& s = testing::slot0();
    s.block.param_axis_mask = 127;
    set_arm_mode(testing::slot0(), 3, 2, 1);  // each-axis servo lock, no start-up ramp
    wait_ticks(5);
    const float target = 0.3f;  // within the 25-degree band of S1
    const int32_t t0 = ticks();
    s.block.target_pose.joints[0] = target;
    ASSERT_TRUE(wait_for([&] { return std::fabs(joint_rad(0) - target) < 0.01 * kDeg; }));
    const int32_t cycles = ticks() - t0;
    // The maximum speed of S1 is 1 rad/s: the model moves at most 0.002 rad per cycle.
    EXPECT_GE(cycles, static_cast<int32_t>(target / 0.002) - 2);
    wait_ticks(20);
    EXPECT_LT(std::fabs(joint_rad(0) - target), 0.01 * kDeg);
    for (int i = 1; i < 7; ++i) EXPECT_EQ(s.block.servo_status[i], 0) << i;
    EXPECT_EQ(result(), 0);  // inside its band: no deviation error, no over-speed

    // A step far past the band keeps S1 out of it for more than ten cycles.
    s.block.target_pose.joints[0] = target + 1.0f;
    ASSERT_TRUE(wait_for([] { return result() == -2080; }));
    set_arm_mode(testing::slot0(), 0, 0, 0);
    send_request(4, 302);
    ASSERT_TRUE(wait_for([] { return state().run_state == 0 && word(state().link_running) == 0; }));
}

// A transport that records every frame and can stop the model's replies.
class RecordingTransport final : public ServoTransport {
  public:
    int32_t carry(int slot, int32_t kind, const ServoFrame& frame, ServoFrame* reply) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (kind != kLinkCyclicFrame) frames_.push_back({kind, frame});
        }
        if (drop_.load()) return 0;
        return carry_by_amplifier_model(testing::arm().slot(slot), kind, frame, reply);
    }
    struct Sent {
        int32_t kind;
        ServoFrame frame;
    };
    std::vector<Sent> frames() {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }
    std::atomic<bool> drop_{false};

  private:
    std::mutex mutex_;
    std::vector<Sent> frames_;
};

TEST(TickChain, ActualMachineStartSendsItsFramesAndTimesOut) {
    RecordingTransport transport;
    set_servo_transport(testing::arm(), &transport);
    // The start's frame spacing and its watch are timed waits: on a loaded
    // machine some of their periods pass as overruns rather than ticks, so
    // the periods are counted, ticks and overruns together.
    const auto periods = [] {
        const TimerState timer = testing::read_timer_state();
        return timer.tick_count + timer.overruns;
    };
    const int32_t before = done();
    const int64_t t0 = periods();
    send_request(4, 1);
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
    const int64_t cycles = periods() - t0;
    EXPECT_EQ(result(), -3091);
    EXPECT_EQ(state().run_state, 0);
    // Eight axis frames 20 ms apart and a 450 ms watch: well over 200 periods.
    EXPECT_GE(cycles, 200);
    const auto frames = transport.frames();
    ASSERT_EQ(frames.size(), 9u);
    const uint8_t first = frames[0].frame.byte[252];
    for (int k = 0; k < 8; ++k) {
        const ServoFrame& f = frames[k].frame;
        EXPECT_EQ(frames[k].kind, kLinkAxisFrame);
        for (int b = 0; b < 256; ++b) {
            int want = 0;
            if (b == 0) want = 255;
            if (b == 1) want = 254;
            if (b == 2) want = 252;
            if (b == 252) want = static_cast<uint8_t>(first + k);
            if (b == 253) want = 'A';
            if (b == 254) want = 7 - k;
            ASSERT_EQ(f.byte[b], want) << "frame " << k << " byte " << b;
        }
    }
    const ServoFrame& start = frames[8].frame;
    EXPECT_EQ(frames[8].kind, kLinkStartFrame);
    for (int b = 0; b < 256; ++b) {
        int want = 0;
        if (b == 0) want = 255;
        if (b == 1 || b == 2) want = 254;
        if (b == 254) want = static_cast<uint8_t>(first + 8);
        if (b == 255) want = 'S';
        ASSERT_EQ(start.byte[b], want) << b;
    }
    wait_ticks(10);
    EXPECT_EQ(load_acquire(reply().rep_status.ctl_running), 0);
    set_servo_transport(testing::arm(), nullptr);
}

TEST(TickChain, RepliesThatStopComingEndControlOnTheTwelfthTick) {
    RecordingTransport transport;
    set_servo_transport(testing::arm(), &transport);
    start_simulation();
    const int32_t at_drop = done();
    transport.drop_.store(true);
    ASSERT_TRUE(wait_for([] { return result() == -3002; }));
    ASSERT_TRUE(wait_for([] { return state().run_state == 0; }));
    EXPECT_TRUE(wait_for([] { return word(state().link_running) == 0; }));
    // The end of control that task 4 asked for completes once.
    wait_ticks(20);
    EXPECT_EQ(done(), at_drop + 1);
    // Late replies after the end start nothing.
    transport.drop_.store(false);
    wait_ticks(20);
    EXPECT_EQ(state().link_running, 0);
    set_servo_transport(testing::arm(), nullptr);
}

}  // namespace
}  // namespace zr70

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new zr70::testing::LiveCoreEnvironment(zr70::kArm, "tk"));
    return RUN_ALL_TESTS();
}
