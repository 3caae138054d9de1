// Tip moves through the ticking core in simulation on a seven-axis arm, with
// the coordinate frames and position offsets in play: a user frame carrying the
// end of a tip move, an offset order integrated at the offset speed limit, and a
// target beyond the work sphere cut back to it. Positions come from the
// published joint counts through a forward kinematics of the test's own.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>

#include "core/model/parameters.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/wiring/tests/live_core.hpp"
#include "core/wiring/tests/tip_oracle.hpp"

namespace zr70 {
namespace {

using testing::Mat3;
using testing::Mat4;
using testing::measured_tool;
using testing::mul;
using testing::rot3;
using testing::ry;
using testing::rz;
using testing::tr;

using testing::done;
using testing::result;
using testing::slot0;
using testing::ticks;
using testing::word;

using testing::host;
using testing::reply;
using testing::wait_for;

constexpr int kArm = 6;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

int32_t sub_done() {
    return load_acquire(reply().sub_done_count);
}

Mat3 mul3(const Mat3& a, const Mat3& b) {
    Mat3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return c;
}
Mat3 transposed(const Mat3& a) {
    Mat3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[3 * i + j] = a[3 * j + i];
    return t;
}

double rotation_angle(const Mat3& a, const Mat3& b) {
    double trace = 0.0;
    for (int k = 0; k < 9; ++k) trace += a[k] * b[k];
    return std::acos(std::clamp((trace - 1.0) / 2.0, -1.0, 1.0));
}

// Writes a request as the library does and waits for its acknowledgement.
void send(int32_t cls, int32_t code, const std::function<void(RequestBlock&)>& fill = {}) {
    RequestBlock& q = host().request;
    const int32_t ack = load_acquire(reply().ack_count);
    q.cmd_class = cls;
    q.cmd_code = code;
    q.cmd_axis_mask = 0;
    for (float& v : q.cmd_axis_values) v = 0.0f;
    for (float& v : q.cmd_xyz) v = 0.0f;
    if (fill) fill(q);
    testing::signal_request();
    ASSERT_TRUE(wait_for([&] { return load_acquire(reply().ack_count) != ack; }));
}

void run_to_completion(int32_t cls, int32_t code, const std::function<void(RequestBlock&)>& fill = {}) {
    const int32_t before = done();
    send(cls, code, fill);
    ASSERT_TRUE(wait_for([&] { return done() != before; }, 30000));
}

void settle(int cycles) {
    const int32_t t = ticks();
    ASSERT_TRUE(wait_for([&] { return ticks() - t >= cycles; }, 30000));
}

void relative_line(double dx, double dy, double dz) {
    run_to_completion(1, 131, [&](RequestBlock& q) {
        q.cmd_xyz[0] = static_cast<float>(dx);
        q.cmd_xyz[1] = static_cast<float>(dy);
        q.cmd_xyz[2] = static_cast<float>(dz);
    });
}

// Simulation started and the arm bent out of the stretched home posture.
void start_in_bent_posture() {
    const int32_t before = done();
    send(4, 301);
    ASSERT_TRUE(wait_for([&] { return done() == before + 1; }));
    ASSERT_TRUE(wait_for([] { return word(slot0().state.link_running) == 1; }));
    run_to_completion(1, 9, [](RequestBlock& q) {
        q.cmd_axis_mask = 127;
        q.cmd_axis_values[1] = static_cast<float>(20 * kDeg);
        q.cmd_axis_values[3] = static_cast<float>(70 * kDeg);
        q.cmd_axis_values[5] = static_cast<float>(40 * kDeg);
    });
    settle(50);
}

ArmPose frame_record(const Mat4& m) {
    ArmPose f{};
    for (int i = 0; i < 3; ++i) {
        f.position[i] = static_cast<float>(m[4 * i + 3]);
        for (int j = 0; j < 3; ++j) f.rotation[3 * i + j] = static_cast<float>(m[4 * i + j]);
    }
    return f;
}

TEST(TipFrames, UserFrameCarriesATaughtPoseThroughR1TimesR2Transposed) {
    ASSERT_NO_FATAL_FAILURE(start_in_bent_posture());
    // A first tip move leaves the arm under Cartesian control with the mode flag clear.
    ASSERT_NO_FATAL_FAILURE(relative_line(5, 0, 0));
    settle(500);
    ASSERT_EQ(arm_state_number(testing::slot0()), 24);
    ASSERT_EQ(word(slot0().state.mode[2]), 0);

    // A line point with its tip pose taught here, then the tip moved away.
    const Mat4 taught = measured_tool();
    ASSERT_NO_FATAL_FAILURE(run_to_completion(1, 78));
    ASSERT_EQ(result(), 0);
    ASSERT_NO_FATAL_FAILURE(relative_line(0, 0, -20));
    settle(300);

    const Mat4 frame1 = mul(tr(3, -2, 1), rz(2 * kDeg));
    const Mat4 frame2 = mul(tr(1, 1, 0), ry(-1 * kDeg));
    ASSERT_NO_FATAL_FAILURE(run_to_completion(6, 80, [&](RequestBlock& q) {
        q.cmd_matrix[0] = frame_record(frame1);
        q.cmd_matrix[1] = frame_record(frame2);
    }));
    ASSERT_EQ(result(), 0);
    EXPECT_FLOAT_EQ(reply().rep_frames[0].position[0], 3.0f);
    EXPECT_FLOAT_EQ(reply().rep_frames[1].rotation[2], static_cast<float>(std::sin(-1 * kDeg)));

    // The approach to the point ends at F (p - p2) + p1 with F R, F = R1 R2^T.
    ASSERT_NO_FATAL_FAILURE(run_to_completion(1, 33));
    settle(500);
    EXPECT_EQ(result(), 0);
    const Mat4 end = measured_tool();
    const Mat3 F = mul3(rot3(frame1), transposed(rot3(frame2)));
    for (int i = 0; i < 3; ++i) {
        double want = frame1[4 * i + 3];
        for (int k = 0; k < 3; ++k) want += F[3 * i + k] * (taught[4 * k + 3] - frame2[4 * k + 3]);
        EXPECT_NEAR(end[4 * i + 3], want, 0.02) << "axis " << i;
    }
    EXPECT_LT(rotation_angle(rot3(end), mul3(F, rot3(taught))) / kDeg, 0.005);
    // The product in the other order would put the end elsewhere.
    const Mat3 swapped = mul3(transposed(rot3(frame2)), rot3(frame1));
    EXPECT_GT(rotation_angle(rot3(end), mul3(swapped, rot3(taught))) / kDeg, 0.02);
}

TEST(TipFrames, FrameWithoutARotationIsRefusedAndKeepsTheFrames) {
    ASSERT_NO_FATAL_FAILURE(start_in_bent_posture());
    run_to_completion(6, 80, [&](RequestBlock& q) {
        q.cmd_matrix[0] = frame_record(tr(50, 0, 0));
        q.cmd_matrix[1] = ArmPose{};  // all zero: no rotation
    });
    EXPECT_EQ(result(), -1060);
    EXPECT_FLOAT_EQ(word(slot0().block.frames[0].position[0]), 0.0f);
    EXPECT_FLOAT_EQ(word(slot0().block.frames[0].rotation[0]), 1.0f);
}

TEST(TipFrames, OffsetOrderMovesTheTipAtTheOffsetSpeedLimit) {
    ASSERT_NO_FATAL_FAILURE(start_in_bent_posture());
    ASSERT_NO_FATAL_FAILURE(relative_line(5, 0, 0));
    settle(500);
    ASSERT_EQ(arm_state_number(testing::slot0()), 24);

    constexpr double kLimit = 0.05;  // mm per cycle
    run_to_completion(5, 516, [](RequestBlock& q) { q.cmd_real = static_cast<float>(kLimit); });
    ASSERT_EQ(result(), 0);
    ASSERT_DOUBLE_EQ(get_offset_speed(testing::slot0()), static_cast<double>(static_cast<float>(kLimit)));

    const Mat4 start = measured_tool();
    // Group 3: an absolute base-frame target of 4 mm along x; group 4: a
    // relative base-frame amount of 3 mm down, consumed over the cycles.
    const int32_t sub_before = sub_done();
    const int32_t done_before = done();
    send(8, 514, [](RequestBlock& q) {
        q.cmd_offset_set = OffsetSet{};
        q.cmd_offset_set.kind = 4 | 8;
        q.cmd_offset_set.vectors[2][0] = 4.0f;
        q.cmd_offset_set.vectors[3][2] = -3.0f;
    });
    ASSERT_TRUE(wait_for([&] { return sub_done() != sub_before; }));
    EXPECT_EQ(done(), done_before);
    const int32_t t0 = ticks();

    const float* absolute = slot0().frame_state.integrated[2];
    const float* relative = slot0().frame_state.integrated[3];
    settle(10);
    const int32_t ta = ticks();
    const double xa = word(absolute[0]), za = word(relative[2]);
    const double tip_xa = measured_tool()[3];
    settle(30);
    const int32_t tb = ticks();
    const double xb = word(absolute[0]), zb = word(relative[2]);
    const double tip_xb = measured_tool()[3];
    // Mid-ramp both integrators advance by the limit every cycle.
    EXPECT_GT(xa, 0.0);
    EXPECT_LT(xb, 4.0);
    EXPECT_LE(xa, (ta - t0 + 2) * kLimit + 1e-4);
    EXPECT_NEAR(xb - xa, (tb - ta) * kLimit, 2.5 * kLimit);
    EXPECT_NEAR(zb - za, -(tb - ta) * kLimit, 2.5 * kLimit);
    // The tip follows the ramp at the same rate.
    EXPECT_NEAR(tip_xb - tip_xa, (tb - ta) * kLimit, 4 * kLimit);

    settle(300);
    EXPECT_FLOAT_EQ(word(absolute[0]), 4.0f);
    EXPECT_NEAR(word(relative[2]), -3.0f, 1e-5);
    EXPECT_FLOAT_EQ(word(relative[0]), 0.0f);
    // The relative request is used up; the absolute target stays.
    EXPECT_NEAR(word(slot0().offsets.vectors[3][2]), 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(word(slot0().offsets.vectors[2][0]), 4.0f);

    const Mat4 end = measured_tool();
    EXPECT_NEAR(end[3], start[3] + 4.0, 0.01);
    EXPECT_NEAR(end[7], start[7], 0.01);
    EXPECT_NEAR(end[11], start[11] - 3.0, 0.01);
    EXPECT_LT(rotation_angle(rot3(end), rot3(start)) / kDeg, 0.002);
}

TEST(TipFrames, OffsetSpeedLimitOutsideItsRangeIsRefused) {
    ASSERT_NO_FATAL_FAILURE(start_in_bent_posture());
    const double before = get_offset_speed(testing::slot0());
    const double too_fast = slot0().block.prm.f[kPrmTipSpeedLimit] * word(slot0().state.dt) * 1.5;
    for (double v : {0.0, -1.0, too_fast}) {
        run_to_completion(5, 516, [&](RequestBlock& q) { q.cmd_real = static_cast<float>(v); });
        EXPECT_EQ(result(), -1051) << v;
        EXPECT_EQ(get_offset_speed(testing::slot0()), before) << v;
    }
}

TEST(TipFrames, TargetBeyondTheWorkSphereIsCutBackToItWith1050) {
    ASSERT_NO_FATAL_FAILURE(start_in_bent_posture());
    const Mat4 start = measured_tool();
    const double reach = slot0().geometry.sphere_radius;
    ASSERT_NO_FATAL_FAILURE(relative_line(2 * reach, 0, 0));
    EXPECT_EQ(result(), -1050);
    settle(500);
    double wrist[3];
    const Mat4 end = measured_tool(wrist);
    // The end lies on the line from the start, where its wrist centre meets the sphere.
    EXPECT_GT(end[3], start[3] + 10.0);
    EXPECT_NEAR(end[7], start[7], 0.02);
    EXPECT_NEAR(end[11], start[11], 0.02);
    const float L0 = slot0().block.prm.f[kPrmLinkLength];
    EXPECT_NEAR(std::hypot(wrist[0], wrist[1], wrist[2] - L0), reach, 0.05);
    EXPECT_LT(rotation_angle(rot3(end), rot3(start)) / kDeg, 0.005);
    EXPECT_EQ(arm_state_number(testing::slot0()), 24);
}

}  // namespace
}  // namespace zr70

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto* env = new zr70::testing::LiveCoreEnvironment(zr70::kArm, "tipframes");
    env->seven_axes();
    ::testing::AddGlobalTestEnvironment(env);
    return RUN_ALL_TESTS();
}
