// Requests whose float words are not numbers, written into the block directly as a client that
// bypasses the library could: each is refused with its routine's error, and nothing moves, starts
// or is stored. Run through the ticking core on the test clock, seven-axis arm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "core/model/parameters.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/wiring/tests/live_core.hpp"

namespace zr70 {
namespace {

using testing::done;
using testing::host;
using testing::reply;
using testing::slot0;
using testing::ticks;
using testing::wait_for;
using testing::word;

constexpr int kArm = 2;
constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Fill = std::function<void(RequestBlock&, RequestBlock2&)>;

// Writes a request as the library does (words, then the count and the signal) and waits for its
// completion on the main or the sub channel. The result word afterwards.
int32_t request(int32_t cls, int32_t code, const Fill& fill, bool sub_channel = false) {
    RequestBlock& q = host().request;
    q.cmd_class = cls;
    q.cmd_code = code;
    if (fill) fill(q, host().request2);
    const int32_t main_before = done();
    const int32_t sub_before = load_acquire(reply().sub_done_count);
    testing::signal_request();
    const bool completed = wait_for([&] {
        return sub_channel ? load_acquire(reply().sub_done_count) != sub_before : done() != main_before;
    });
    EXPECT_TRUE(completed) << "class " << cls << " code " << code;
    return load_acquire(reply().result_code);
}

void settle(int cycles) {
    const int32_t t = ticks();
    ASSERT_TRUE(wait_for([&] { return ticks() - t >= cycles; }, cycles + 10));
}

double joint(int i) {
    return slot0().block.servo_status[kServoJointCounts + i] * kRadPerCount;
}

const double kBent[kAxisCount] = {10, 30, -21.8, 60, -22.2, 40, 10};  // degrees

void start_bent() {
    ASSERT_EQ(request(4, 301, nullptr), 0);
    ASSERT_TRUE(wait_for([] { return word(slot0().state.link_running) == 1; }));
    request(1, 9, [](RequestBlock& q, RequestBlock2&) {
        q.cmd_axis_mask = 127;
        for (int i = 0; i < kAxisCount; ++i) q.cmd_axis_values[i] = static_cast<float>(kBent[i] * kDeg);
    });
    ASSERT_EQ(load_acquire(reply().result_code), 0);
    ASSERT_EQ(arm_state_number(testing::slot0()), 23);
    settle(100);
}

// The present pose as a frame record of a matrix move.
ArmPose present_pose() {
    ArmPose p{};
    for (int i = 0; i < kAxisCount; ++i) p.joints[i] = static_cast<float>(joint(i));
    std::memcpy(p.position, slot0().block.current_pose.position, sizeof p.position);
    std::memcpy(p.rotation, slot0().block.current_pose.rotation, sizeof p.rotation);
    return p;
}

struct MotionCase {
    const char* what;
    int32_t cls, code;
    int32_t mode_code;  // a mode entered first (a velocity or streaming mode), 0 none
    Fill fill;
    int32_t error;
    bool joints_hold = true;  // false in the streamed-pose mode, whose null space moves the joints
};

// Every motion request with a word that is not a number: refused with its error, the arm stays in
// its state and no joint turns, where the clamps and cut-backs of numbers used to send it to a
// joint limit or leave it moving.
TEST(NonFiniteRequests, MotionRequestsAreRefusedAndNothingMoves) {
    start_bent();
    auto targets = [](int32_t mask, int axis, float bad) {
        return [=](RequestBlock& q, RequestBlock2&) {
            q.cmd_axis_mask = mask;
            for (int i = 0; i < kAxisCount; ++i) q.cmd_axis_values[i] = static_cast<float>(kBent[i] * kDeg);
            q.cmd_axis_values[axis] = bad;
            q.cmd_arg0 = 2;
            q.cmd_value = 349;
        };
    };
    auto triple = [](bool angles, int k, float bad) {
        return [=](RequestBlock& q, RequestBlock2&) {
            q.cmd_axis_mask = 127;
            float* t = angles ? q.cmd_ypr : q.cmd_xyz;
            t[0] = t[1] = t[2] = 1.0f;
            t[k] = bad;
        };
    };
    auto frame = [](int w, float bad) {
        return [=](RequestBlock& q, RequestBlock2&) {
            q.cmd_axis_mask = 127;
            q.cmd_matrix[0] = present_pose();
            q.cmd_matrix[0].word[w] = bad;
        };
    };
    auto order = [](int w, float bad, bool pose) {
        return [=](RequestBlock& q, RequestBlock2&) {
            const ArmPose p = present_pose();
            for (int i = 0; i < kPoseWords; ++i) q.cmd_velocity[i] = pose ? p.word[i] : 0.0f;
            q.cmd_velocity[w] = bad;
        };
    };
    const MotionCase cases[] = {
        {"zr_exe_axs, S2 NaN", 1, 9, 0, targets(127, 1, kNaN), -1031},
        {"zr_exe_edr, S1 +inf", 1, 999, 0, targets(1, 0, kInf), -1030},
        {"zr_exe_edr, W2 -inf", 1, 999, 0, targets(127, 6, -kInf), -1036},
        {"zr_mov_jou, +inf", 1, 144, 0, targets(4, 2, kInf), -1032},
        {"zr_mov_XYZ, z NaN", 1, 131, 0, triple(false, 2, kNaN), -1080},
        {"zr_mov_xyz, x -inf", 1, 132, 0, triple(false, 0, -kInf), -1080},
        {"zr_mov_ypr, pitch +inf", 1, 136, 0, triple(true, 1, kInf), -1080},
        {"zr_mov_YPR, yaw NaN", 1, 139, 0, triple(true, 0, kNaN), -1080},
        {"zr_mov_mat base, x NaN", 6, 141, 0, frame(kPosePositionWord, kNaN), -1080},
        {"zr_mov_mat tip, rotation +inf", 6, 142, 0, frame(kPoseRotationWord + 4, kInf), -1060},
        {"zr_mov_mat absolute, S3 restraint NaN", 6, 143, 0, frame(2, kNaN), -1080},
        {"zr_odr_vel in each-axis jog, S1 +inf", 7, 81, 10, order(0, kInf, false), -1080},
        {"zr_odr_axs, S1 -inf", 7, 84, 77, order(0, -kInf, true), -1080},
        {"zr_odr_dpd, y NaN", 7, 82, 138, order(kPosePositionWord + 1, kNaN, true), -1080, false},
        {"zr_odr_dpd, rotation -inf", 7, 82, 138, order(kPoseRotationWord, -kInf, true), -1060, false},
    };
    // The streaming modes stop after a checking time without requests: 1 s, longer than a case.
    request(1, 103, [](RequestBlock& q, RequestBlock2&) { q.cmd_value = 100; });
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(request(0, 100, nullptr), 0);
        if (c.mode_code != 0) {
            request(1, c.mode_code, [](RequestBlock& q, RequestBlock2&) {
                q.cmd_arg0 = 2;
                q.cmd_axis_mask = 127;
            });
            ASSERT_EQ(request(0, 100, nullptr), 0);
            settle(20);
        }
        const int32_t state = arm_state_number(testing::slot0());
        double before[kAxisCount];
        for (int i = 0; i < kAxisCount; ++i) before[i] = joint(i);
        const ArmPose order_before = slot0().motion.stream_pose;
        EXPECT_EQ(request(c.cls, c.code, c.fill), c.error);
        settle(100);
        EXPECT_EQ(arm_state_number(testing::slot0()), state);
        EXPECT_EQ(std::memcmp(&slot0().motion.stream_pose, &order_before, sizeof order_before), 0)
            << "the streamed order is as before";
        if (c.joints_hold) {
            for (int i = 0; i < kAxisCount; ++i) EXPECT_NEAR(joint(i), before[i], 1e-5) << "joint " << i;
        }
        // Back to the bent posture's servo lock for the next case.
        if (c.mode_code != 0) request(1, 3, nullptr);
        request(1, 9, [](RequestBlock& q, RequestBlock2&) {
            q.cmd_axis_mask = 127;
            for (int i = 0; i < kAxisCount; ++i) q.cmd_axis_values[i] = static_cast<float>(kBent[i] * kDeg);
        });
        ASSERT_EQ(arm_state_number(testing::slot0()), 23);
    }
    // A word the request does not read is not looked at: S2 outside the axis mask.
    ASSERT_EQ(request(0, 100, nullptr), 0);
    EXPECT_EQ(request(1, 9, targets(1, 1, kNaN)), 0);
}

// What the settings requests below could change, as the reply area and the slot show it.
struct Stored {
    Prm prm;
    ArmPose frames[2];
    float pvl, time_scale, lmt, user_override;
    int32_t keys;
    ControlParams control;
    OffsetSet offsets;
};
Stored stored() {
    Stored s{};
    const ReplyArea& r = reply();
    s.prm = r.rep_prm;
    s.frames[0] = r.rep_frames[0];
    s.frames[1] = r.rep_frames[1];
    s.pvl = r.rep_status.rep_pvl;
    s.time_scale = r.rep_status.rep_time_scale;
    s.lmt = r.rep_status.rep_lmt;
    s.user_override = r.rep_status.rep_user_override;
    s.keys = r.rep_teach.key_count;
    s.control = slot0().control_params;
    s.offsets = slot0().offsets;
    return s;
}
bool same(const Stored& a, const Stored& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct SettingCase {
    const char* what;
    int32_t cls, code;
    Fill fill;
    int32_t error;
    bool sub_channel;
};

// Every setting, frame, offset, control-block and download request with a word that is not a
// number: refused with its error, and nothing it would set is stored.
TEST(NonFiniteRequests, SettingsAreRefusedAndNothingIsStored) {
    start_bent();
    auto real = [](float bad) { return [=](RequestBlock& q, RequestBlock2&) { q.cmd_real = bad; }; };
    auto prm_entry = [](int entry, float bad) {
        return [=](RequestBlock& q, RequestBlock2&) {
            q.cmd_prm = reply().rep_prm;
            q.cmd_prm.f[entry] = bad;
        };
    };
    const SettingCase cases[] = {
        {"zr_vel_pnt NaN", 1, 72, real(kNaN), -1051, false},
        {"zr_vel_pnt +inf", 1, 72, real(kInf), -1051, false},
        {"time scale +inf", 1, 105, real(kInf), -1080, false},
        {"speed override NaN", 1, 106, real(kNaN), -1080, true},
        {"point tip speed +inf", 1, 24, real(kInf), -1051, false},
        {"point accuracy -inf", 1, 310, real(-kInf), -1051, false},
        {"zr_set_hom S1 +inf", 1, 57, prm_entry(kPrmHomePosture, kInf), -1051, false},
        {"zr_set_saf W2 NaN", 1, 59, prm_entry(kPrmSafetyPosture + 6, kNaN), -1051, false},
        {"zr_set_tol z NaN", 5, 56, prm_entry(kPrmToolOffset + 2, kNaN), -1051, false},
        {"zr_set_tol work surface +inf", 5, 56, prm_entry(kPrmHandZOffset, kInf), -1051, false},
        {"zr_set_vel joint speed NaN", 5, 48, prm_entry(kPrmJointSpeed + 3, kNaN), -1051, false},
        {"offset speed +inf", 5, 516, real(kInf), -1051, false},
        {"zr_set_mtx position NaN", 6, 80,
         [](RequestBlock& q, RequestBlock2&) {
             q.cmd_matrix[0] = reply().rep_frames[0];
             q.cmd_matrix[1] = reply().rep_frames[1];
             q.cmd_matrix[0].position[1] = kNaN;
         },
         -1060, false},
        {"zr_odr_xyz offset +inf", 8, 514,
         [](RequestBlock& q, RequestBlock2&) {
             std::memset(&q.cmd_offset_set, 0, sizeof q.cmd_offset_set);
             q.cmd_offset_set.kind = 1;
             q.cmd_offset_set.vectors[0][2] = kInf;
         },
         -1080, true},
        {"control block word NaN", 9, 502,
         [](RequestBlock&, RequestBlock2& q2) {
             q2.cmd_control_params = slot0().control_params;
             q2.cmd_control_params.word[100] = kNaN;
         },
         -1051, false},
        {"point download, S1 NaN", 3, 40,
         [](RequestBlock& q, RequestBlock2&) {
             std::memset(&q.cmd_point, 0, sizeof q.cmd_point);
             q.cmd_arg0 = 'E';
             q.cmd_arg1 = 1;
             q.cmd_point.kind = 1;
             q.cmd_point.interpolation = 21;
             q.cmd_point.speed = 10.0f;
             q.cmd_point.second_speed = 0.1f;
             q.cmd_point.joints[0] = kNaN;
         },
         -1080, false},
        {"area corners -inf", 1, 230,
         [](RequestBlock& q, RequestBlock2&) {
             q.cmd_arg0 = 3;
             q.cmd_xyz[0] = q.cmd_xyz[1] = q.cmd_xyz[2] = 10.0f;
             q.cmd_ypr[0] = q.cmd_ypr[1] = 0.0f;
             q.cmd_ypr[2] = -kInf;
         },
         -1207, false},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(request(0, 100, nullptr), 0);
        settle(5);
        const Stored before = stored();
        EXPECT_EQ(request(c.cls, c.code, c.fill, c.sub_channel), c.error);
        settle(5);
        EXPECT_TRUE(same(stored(), before));
        EXPECT_EQ(arm_state_number(testing::slot0()), 23);
    }
}

}  // namespace
}  // namespace zr70

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto* env = new zr70::testing::LiveCoreEnvironment(zr70::kArm, "nonfinite");
    env->seven_axes();
    ::testing::AddGlobalTestEnvironment(env);
    return RUN_ALL_TESTS();
}
