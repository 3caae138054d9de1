// Servo-link frames and the amplifier model without running tasks: the bytes
// of every frame, the decoding of replies, and the model's integration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/procedures/link/amplifier_model.hpp"
#include "core/procedures/link/servo_link.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

// Calls the frame builders, the reply decoder and the amplifier model directly, with no task
// running, and checks the results byte by byte. Builders read the slot's command image and link
// words and advance its frame counter; the model integrates stored velocities into positions and
// writes them as counts into a reply, which the decoder turns into status words. All of this works
// on state kept in the slot, so the setup resets it before each test. Building a reply is itself
// one integration step, so the number of calls matters as much as their inputs.
class Frames : public testing::ArmFixture {
  protected:
    void SetUp() override {
        CoreSlot& s = slot_of(0);
        std::memset(&s.amplifier, 0, sizeof s.amplifier);
        s.state.run_state = 2;
        s.state.link_state = 0;
        s.state.dt = 0.002;
        s.state.axes = 7;
        s.state.driver_kind = 0;
        s.link.sequence = 0;
    }
};

// Byte 0 is the sender, byte 1 the receiver and byte 2 COUNT, the index at which the data starts.
// The data runs to byte 255 and opens with the frame counter and the letter, so COUNT 252 leaves
// four bytes: counter, 'A', axis and a zero.
TEST_F(Frames, ControllerFramesByteByByte) {
    ServoFrame f;
    make_start_frame(slot_of(0), f);
    for (int k = 0; k < 256; ++k) {
        const int want = k == 0 ? 255 : k == 1 ? 254 : k == 2 ? 254 : k == 254 ? 0 : k == 255 ? 'S' : 0;
        ASSERT_EQ(f.byte[k], want) << k;
    }
    // The counter byte is 1 here because the start frame took 0; the frame kinds share one counter
    // per slot.
    make_axis_frame(slot_of(0), 5, f);
    for (int k = 0; k < 256; ++k) {
        const int want = k == 0     ? 255
                         : k == 1   ? 254
                         : k == 2   ? 252
                         : k == 252 ? 1
                         : k == 253 ? 'A'
                         : k == 254 ? 5
                                    : 0;
        ASSERT_EQ(f.byte[k], want) << k;
    }
    make_end_frame(slot_of(1), f);  // slot 1: amplifiers at node 253
    EXPECT_EQ(f.byte[1], 253);
    EXPECT_EQ(f.byte[255], 'E');
    EXPECT_EQ(f.byte[254], 0);  // slot 1 has its own frame counter
    slot_of(0).link.sequence = 255;
    make_start_frame(slot_of(0), f);
    EXPECT_EQ(f.byte[254], 255);
    make_start_frame(slot_of(0), f);
    EXPECT_EQ(f.byte[254], 0);  // 8 bits, wraps
}

TEST_F(Frames, CyclicFramePayload) {
    CoreSlot& s = slot_of(0);
    ServoCommandImage& im = s.block.servo_command;
    // Complementary masks show a swap of the two flag bits: axis 0 gets 1 + 4 = 5 and axis 1 gets
    // 2 + 4 = 6, the 4 coming from mask_c.
    im.mask_a = 0b1010101;
    im.servo_on = 0b0101010;
    im.mask_c = 0b1111111;
    for (int i = 0; i < 7; ++i) {
        // Only the low 16 bits travel, so the 0x1234 half must vanish and axis i must read back as
        // i. A negative velocity goes out in two's complement: axis 2 holds -3, sent as 0xFFFD.
        im.axis_command[i] = 0x12340000 + i;
        im.joint_velocity[i] = -1 - i;
    }
    int32_t* link = block().internal[0].command.cmd_link;
    link[7] = 0x10001;  // byte 1936
    link[8] = 0x20002;
    link[9] = 10000;  // byte 1944: also the auxiliary velocity input, 2 rad/s
    link[10] = 0x3333;
    s.state.ddm_word = 0x4444;
    ServoFrame f;
    make_cyclic_frame(slot_of(0), f);
    EXPECT_EQ(f.byte[0], 255);
    EXPECT_EQ(f.byte[1], 254);
    EXPECT_EQ(f.byte[2], 204);
    EXPECT_EQ(f.byte[204], 0);
    EXPECT_EQ(f.byte[205], 'C');
    for (int i = 0; i < 7; ++i) {
        const int flags = ((im.mask_a >> i) & 1) | (((im.servo_on >> i) & 1) << 1) | 4;
        EXPECT_EQ(get_u16(f, 206 + 6 * i), flags) << i;
        EXPECT_EQ(get_u16(f, 208 + 6 * i), i) << i;
        EXPECT_EQ(get_u16(f, 210 + 6 * i), (0x10000 - 1 - i) & 0xFFFF) << i;
    }
    EXPECT_EQ(get_u16(f, 248), 1);
    EXPECT_EQ(get_u16(f, 250), 2);
    EXPECT_EQ(get_u16(f, 252), 10000);
    EXPECT_EQ(get_u16(f, 254), 0x4444);
    EXPECT_DOUBLE_EQ(model_velocity(slot_of(0), 7), 2.0);
    for (int k = 3; k < 204; ++k) ASSERT_EQ(f.byte[k], 0) << k;
    // The last word depends on the driver kind: kind 0 sends ddm_word, kind 8 sends link word 10
    // and kind 7 sends 0.
    s.state.driver_kind = 8;
    make_cyclic_frame(slot_of(0), f);
    EXPECT_EQ(get_u16(f, 254), 0x3333);
    EXPECT_EQ(f.byte[204], 1);
    s.state.driver_kind = 7;
    make_cyclic_frame(slot_of(0), f);
    EXPECT_EQ(get_u16(f, 254), 0);
}

// A reply holds one 10-byte record per axis from byte 164: status word at offset 0, 32-bit count
// at offset 2, value word at offset 8. The count of axis 2 is therefore at 164 + 20 + 2 = 186.
TEST_F(Frames, ModelReplyLayoutAndDecoding) {
    set_model_velocity(slot_of(0), 0, 1.0);
    set_model_velocity(slot_of(0), 2, -0.5);
    ServoFrame reply;
    build_model_reply(slot_of(0), reply);
    EXPECT_EQ(reply.byte[0], 254);
    EXPECT_EQ(reply.byte[1], 255);
    EXPECT_EQ(reply.byte[2], 162);
    EXPECT_EQ(reply.byte[162], 0);
    EXPECT_EQ(reply.byte[163], 'C');
    for (int k = 3; k < 162; ++k) ASSERT_EQ(reply.byte[k], 0) << k;
    EXPECT_EQ(get_u16(reply, 244), 0xC000);
    EXPECT_EQ(get_u16(reply, 246), 24);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(get_u16(reply, 248 + 2 * k), k);
    EXPECT_EQ(get_i32(reply, 166), static_cast<int32_t>(0.002 / kRadPerCount));
    EXPECT_EQ(get_i32(reply, 186), static_cast<int32_t>(-0.001 / kRadPerCount));  // toward zero
    EXPECT_TRUE(is_reply_frame(slot_of(0), reply));
    // Slot 1 expects its reply from node 253, so a frame from node 254 must not pass as its own.
    EXPECT_FALSE(is_reply_frame(slot_of(1), reply));

    // An axis record's value word and status word, then the six-axis view.
    put_u16(reply, 164 + 10 * 2, 0x0110);
    // The value word is signed: 0xFFFE must decode to -2, not 65534.
    put_u16(reply, 164 + 10 * 2 + 8, 0xFFFE);
    // Left uninitialised, so the zeros expected below have to be written by the decoder.
    int32_t status[35];
    decode_reply_frame(reply, 7, status);
    EXPECT_EQ(status[0], get_i32(reply, 166));
    EXPECT_EQ(status[2], get_i32(reply, 186));
    EXPECT_EQ(status[9], -2);
    EXPECT_EQ(status[16], 0x0110);
    EXPECT_EQ(status[22], 0xC000);
    for (int k : {21, 23, 30, 34}) EXPECT_EQ(status[k], 0);
    // Decoding into the same array shows that the six-axis form overwrites the count, value and
    // status of axis index 2 with 0 instead of skipping them.
    decode_reply_frame(reply, 6, status);
    EXPECT_EQ(status[2], 0);
    EXPECT_EQ(status[9], 0);
    EXPECT_EQ(status[16], 0);
}

TEST_F(Frames, ModelIntegratesTheCommandsWithTheTimeScale) {
    AmplifierState& m = slot_of(0).amplifier;
    // A sequence of commands: the count is the integral, truncated toward zero.
    const double v[5] = {0.3, -1.2, 0.75, 2.0, -0.05};
    // Kept in radians like the model's own position. Adding up truncated counts instead would lose
    // a fraction on every tick and drift away.
    double integral = 0.0;
    ServoFrame reply;
    // The sum passes below zero, 0.0006 and then -0.0018 rad, so truncation toward zero is told
    // from rounding down. At scale 3 the same velocities must move the axis three times as far per
    // reply.
    for (int scale : {1, 3}) {
        slot_of(0).state.dt = 0.002 * scale;
        for (double vi : v) {
            set_model_velocity(slot_of(0), 4, vi);
            build_model_reply(slot_of(0), reply);
            integral += vi * 0.002 * scale;
            EXPECT_EQ(get_i32(reply, 166 + 40), static_cast<int32_t>(std::trunc(integral / kRadPerCount)));
        }
    }
    EXPECT_NEAR(m.position_rad[4], integral, 1e-12);
    // Outside simulation nothing moves and the counts stay 0 in the frame.
    slot_of(0).state.run_state = 0;
    build_model_reply(slot_of(0), reply);
    EXPECT_EQ(get_i32(reply, 166 + 40), 0);
    // The frame shows 0, but the model keeps its position, so leaving simulation does not lose it.
    EXPECT_NEAR(m.position_rad[4], integral, 1e-12);
}

TEST_F(Frames, NonFiniteAndHugeVelocitiesNeverCorruptTheCounts) {
    ServoFrame reply;
    set_model_velocity(slot_of(0), 1, 0.5);
    build_model_reply(slot_of(0), reply);
    // One tick at 0.5 rad/s gives 0.001 rad, a nonzero count, so a reset to 0 by a bad velocity
    // would be noticed.
    const int32_t before = get_i32(reply, 176);
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        set_model_velocity(slot_of(0), 1, bad);
        build_model_reply(slot_of(0), reply);
        EXPECT_EQ(get_i32(reply, 176), before);
    }
    // One tick adds 2e9 rad, beyond the range of a 32-bit count, so the count must saturate
    // instead of wrapping.
    set_model_velocity(slot_of(0), 1, 1e12);
    build_model_reply(slot_of(0), reply);
    EXPECT_EQ(get_i32(reply, 176), std::numeric_limits<int32_t>::max());
    // Ten times larger than the step before, so that 2e9 - 2e10 rad still ends far below the lower
    // limit.
    set_model_velocity(slot_of(0), 1, -1e13);
    build_model_reply(slot_of(0), reply);
    EXPECT_EQ(get_i32(reply, 176), std::numeric_limits<int32_t>::min());
}

TEST_F(Frames, TwelfthTickWithoutAReplyIsTheError) {
    ArmState& st = slot_of(0).state;
    st.missed_replies = 0;
    for (int k = 1; k <= 11; ++k) ASSERT_EQ(count_missed_replies(slot_of(0)), 0) << k;
    EXPECT_EQ(count_missed_replies(slot_of(0)), 1);
    EXPECT_EQ(get_arm_error(slot_of(0)), -3002);
    // The counter restarts with the error, so the next error needs a full new run of missed
    // replies.
    EXPECT_EQ(st.missed_replies, 0);
}

TEST_F(Frames, ExternalTeachSwitchEdge) {
    CoreSlot& s = slot_of(0);
    s.state.play_mode = 0;
    s.state.mode[0] = 3;  // not brake stop
    s.state.mode[1] = 2;
    // The previous switch state belongs to the arm, not the slot; it must be 0 here for the set
    // bit 0x1000 to count as an edge.
    arm().teach_switch_previous = 0;
    s.block.servo_status[kServoMasterStatus] = 0xC000 | 0x1000;
    EXPECT_EQ(external_teach_check(slot_of(0)), -1);
    EXPECT_EQ(s.state.play_mode, 1);
    EXPECT_EQ(s.state.teach_switch, 1);
    EXPECT_EQ(external_teach_check(slot_of(0)), 0);  // no new edge
    s.block.servo_status[kServoMasterStatus] = 0xC000;
    // Switching off is not reported as an event, but teach_switch still has to follow the bit.
    EXPECT_EQ(external_teach_check(slot_of(0)), 0);
    EXPECT_EQ(s.state.teach_switch, 0);
}

}  // namespace
}  // namespace zr70
