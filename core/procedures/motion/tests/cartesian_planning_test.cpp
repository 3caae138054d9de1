// Cartesian planning, interpolation, frames and offsets on an explicit slot:
// cycle counts from the profile formulas, rotation axes (the half turn
// included), arc sweeps and their interpolated points, the frame carry and
// the rate-limited offset integrators.
#include "core/procedures/motion/cartesian_planning.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/model/command_codes.hpp"
#include "core/model/kinematics.hpp"
#include "core/model/parameters.hpp"
#include "core/model/rotations.hpp"
#include "core/procedures/motion/cartesian_interpolation.hpp"
#include "core/procedures/motion/frames_offsets.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

constexpr double kPi = 3.14159265358979323846;

void rot_z(double a, float R[9]) {
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    const float m[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) R[i] = m[i];
}

class CartesianPlanning : public testing::ArmFixture {
  protected:
    void SetUp() override {
        reset_slot(slot_of(0));
        CoreSlot& s = slot_of(0);
        default_params(s.block.prm, 7);
        s.state.axes = 7;
        s.state.dt = 0.002;
        s.state.play_mode = 0;
        s.move_speed = 1.0;
        float links[7], tool[3] = {0, 0, 0};
        for (int i = 0; i < 7; ++i) links[i] = s.block.prm.f[kPrmLinkLength + i];
        s.geometry = make_arm_geometry(links, tool, 0.0f, 7);
        for (ArmPose& f : s.block.frames) rot_z(0.0, f.rotation);
        for (SegmentPoint& e : s.motion.segment.entry) {
            e.pose_valid = 1;
            rot_z(0.0, e.pose.rotation);
        }
    }
    CoreSlot& s() { return slot_of(0); }
    SegmentPoint& entry(int k) { return s().motion.segment.entry[k]; }
    void place(int k, double x, double y, double z) {
        entry(k).pose.position[0] = static_cast<float>(x);
        entry(k).pose.position[1] = static_cast<float>(y);
        entry(k).pose.position[2] = static_cast<float>(z);
    }
};

TEST_F(CartesianPlanning, RelativeLineOfTheDefaultsPlansTheFormulaCycles) {
    place(0, 400, 0, 600);
    place(1, 500, 0, 600);
    s().motion.header.motion_code = 131;
    // 100 mm at 200 mm/s with 0.15 s ramps: T = 0.15 + 0.5 = 0.65 s, N2 = 325.
    EXPECT_EQ(plan_cartesian_motion(slot_of(0)), 326);
    const CartesianPlan& p = s().cartesian;
    EXPECT_EQ(p.N0, 75);
    EXPECT_EQ(p.N1, 250);
    EXPECT_EQ(p.N2, 325);
    EXPECT_EQ(get_governing_quantity(slot_of(0)), 1);
    // Continuity: the profile reaches L at N2 and is monotonic on the way.
    ArmPose pose{};
    double last = -1.0;
    for (int k = 1; k < p.N2; ++k) {
        cartesian_setpoint(pose, slot_of(0), k);
        EXPECT_GE(pose.position[0], last - 1e-4) << k;
        EXPECT_NEAR(pose.position[1], 0.0, 1e-4);
        last = pose.position[0];
    }
    EXPECT_NEAR(last, 500.0, 0.05);
    cartesian_setpoint(pose, slot_of(0), p.N2);
    EXPECT_FLOAT_EQ(pose.position[0], 500.0f);
    // Half way in time is half way along (the profile is symmetric).
    cartesian_setpoint(pose, slot_of(0), p.N2 / 2.0);
    EXPECT_NEAR(pose.position[0], 450.0, 0.01);
}

TEST_F(CartesianPlanning, ShortLineAndRotationGovernedLine) {
    place(0, 400, 0, 600);
    place(1, 400.1, 0, 600);
    s().motion.header.motion_code = 44;
    entry(0).point.speed = 100.0f;
    EXPECT_EQ(plan_cartesian_motion(slot_of(0)), 2);

    // 90 degrees about z with 1 mm of travel: rotation governs, and the
    // translation ends on the same cycle.
    place(1, 401, 0, 600);
    rot_z(kPi / 2, entry(1).pose.rotation);
    const int32_t n = plan_cartesian_motion(slot_of(0));
    EXPECT_EQ(get_governing_quantity(slot_of(0)), 2);
    const CartesianPlan& p = s().cartesian;
    EXPECT_NEAR(p.S[1], kPi / 2, 1e-6);
    EXPECT_NEAR(p.u[2], 1.0, 1e-6);
    ArmPose pose{};
    cartesian_setpoint(pose, slot_of(0), p.N2 - 1);
    EXPECT_NEAR(pose.position[0], 401.0, 1e-3);
    EXPECT_NEAR(pose.rotation[3], 1.0, 1e-4);  // sin 90 degrees
    EXPECT_GT(n, 2);
}

// A point loaded with a speed of 0 (or one too small for any count of cycles)
// gives the line no time: the plan is refused rather than counted.
TEST_F(CartesianPlanning, LinePointWithoutSpeedIsRefused) {
    place(0, 400, 0, 600);
    place(1, 500, 0, 600);
    entry(0).point.interpolation = kInterpLine;
    entry(0).point.profile = kProfileTrap;
    entry(0).point.second_speed = 0.3f;
    for (float speed : {0.0f, 1e-30f}) {
        entry(0).point.speed = speed;
        EXPECT_EQ(plan_line_segment(slot_of(0)), kErrOutOfRange) << speed;
    }
    entry(0).point.speed = 100.0f;
    EXPECT_GT(plan_line_segment(slot_of(0)), 2);
}

// A limited tip speed that governs is an error only in play mode; the move
// runs at the limit in every mode.
TEST_F(CartesianPlanning, TipSpeedLimitRaisesItsErrorOnlyInPlayMode) {
    place(0, 400, 0, 600);
    place(1, 1400, 0, 600);  // long enough to cruise at the limit
    entry(0).point.interpolation = kInterpLine;
    entry(0).point.profile = kProfileTrap;
    entry(0).point.second_speed = 0.3f;
    entry(0).point.speed = 2.0f * s().block.prm.f[kPrmTipSpeedLimit];
    for (int32_t mode : {1, 0}) {
        s().state.play_mode = mode;
        set_arm_error(slot_of(0), 0);
        ASSERT_GT(plan_line_segment(slot_of(0)), 2);
        EXPECT_EQ(get_governing_quantity(slot_of(0)), 1);
        EXPECT_DOUBLE_EQ(s().cartesian.V[0], s().block.prm.f[kPrmTipSpeedLimit]) << mode;
        EXPECT_EQ(get_arm_error(slot_of(0)), mode == 0 ? kErrTipSpeed : 0) << mode;
    }
}

// The arm's present S3 replaces the start entry's going forward and the end
// entry's going backward; the change is measured between the two.
TEST_F(CartesianPlanning, PresentS3ReplacesTheEntryTheMotionLeavesFrom) {
    place(0, 400, 0, 600);
    place(1, 500, 0, 600);
    entry(0).point.interpolation = kInterpLine;
    entry(0).point.speed = 100.0f;
    entry(0).point.second_speed = 0.3f;
    s().block.servo_status[kServoJointCounts + 2] = 65536;  // S3 at 65536 counts
    const float present = static_cast<float>(65536 * kRadPerCount);
    struct Case {
        int32_t code;
        int replaced;
        double change;
    } cases[] = {{kCmdStepForward, 0, 0.5 - present}, {kCmdStepBack, 1, present - 0.2}};
    for (const Case& c : cases) {
        entry(0).pose.joints[2] = 0.2f;
        entry(1).pose.joints[2] = 0.5f;
        s().motion.header.motion_code = c.code;
        ASSERT_GT(plan_line_segment(slot_of(0)), 2) << c.code;
        EXPECT_FLOAT_EQ(entry(c.replaced).pose.joints[2], present) << c.code;
        EXPECT_FLOAT_EQ(entry(1 - c.replaced).pose.joints[2], c.replaced == 0 ? 0.5f : 0.2f) << c.code;
        EXPECT_NEAR(s().cartesian.S[2], std::fabs(c.change), 1e-6) << c.code;
        EXPECT_EQ(s().cartesian.sign[2], c.change < 0 ? -1 : 1) << c.code;
    }
}

TEST_F(CartesianPlanning, RotationAxesIncludingTheHalfTurn) {
    struct Case {
        double angle;
        double expect_phi;
    };
    const Case cases[] = {{0.001, 0.0}, {0.5, 0.5}, {kPi, kPi}, {-2.0, 2.0}};
    for (const Case& c : cases) {
        float R0[9], R1[9];
        rot_z(0.0, R0);
        rot_z(c.angle, R1);
        double phi = -1.0, u[3];
        ASSERT_EQ(rotation_between_frames(R0, R1, &phi, u), 0) << c.angle;
        EXPECT_NEAR(phi, c.expect_phi, 1e-5) << c.angle;
        if (c.expect_phi != 0.0) {
            // Rot(u, phi) R0 must give R1.
            double Q[9];
            axis_rotation(u, phi, Q);
            for (int k = 0; k < 9; ++k) EXPECT_NEAR(Q[k], R1[k], 1e-5) << c.angle << " " << k;
        }
    }
    // A half turn about a tilted axis.
    const double w[3] = {0.0, std::sqrt(0.5), std::sqrt(0.5)};
    double Q[9];
    axis_rotation(w, kPi, Q);
    float R0[9], R1[9];
    rot_z(0.0, R0);
    for (int k = 0; k < 9; ++k) R1[k] = static_cast<float>(Q[k]);
    double phi, u[3];
    ASSERT_EQ(rotation_between_frames(R0, R1, &phi, u), 0);
    double back[9];
    axis_rotation(u, phi, back);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(back[k], Q[k], 1e-5);
}

TEST_F(CartesianPlanning, ArcSweepsThroughItsMiddlePointInEitherDirection) {
    // Points on a circle of radius 100 about (400, 0, 600) in the x-y plane.
    auto at = [&](int k, double deg) {
        place(k, 400 + 100 * std::cos(deg * kPi / 180), 100 * std::sin(deg * kPi / 180), 600);
    };
    struct Case {
        double mid_deg, end_deg, sweep_deg;
    };
    // Middle at 100, end at 60 measured one way: the arc runs the other way, 300 degrees.
    const Case cases[] = {{40, 90, 90}, {100, 60, 300}};
    for (const Case& c : cases) {
        at(0, 0);
        at(1, c.mid_deg);
        at(2, c.end_deg);
        entry(0).point.interpolation = kInterpArc;
        entry(0).point.speed = 100.0f;
        entry(0).point.second_speed = 0.3f;
        entry(0).point.profile = kProfileTrap;
        ASSERT_GT(plan_arc_segment(slot_of(0)), 2);
        const CartesianPlan& p = s().cartesian;
        EXPECT_NEAR(p.S[0] * 180 / kPi, c.sweep_deg, 1e-3);
        EXPECT_NEAR(p.r, 100.0, 1e-3);
        // Every interpolated point keeps the radius, and one of them is the middle point.
        double closest_mid = 1e9;
        ArmPose pose{};
        for (int k = 1; k < p.N2; ++k) {
            arc_pose_at(slot_of(0), pose, k);
            const double dx = pose.position[0] - 400.0, dy = pose.position[1];
            EXPECT_NEAR(std::hypot(dx, dy), 100.0, 1e-3) << k;
            EXPECT_NEAR(pose.position[2], 600.0, 1e-3);
            closest_mid = std::min(
                closest_mid, static_cast<double>(std::hypot(pose.position[0] - entry(1).pose.position[0],
                                                            pose.position[1] - entry(1).pose.position[1])));
        }
        EXPECT_LT(closest_mid, 0.5);
        arc_pose_at(slot_of(0), pose, p.N2);
        EXPECT_FLOAT_EQ(pose.position[0], entry(2).pose.position[0]);
    }
}

TEST_F(CartesianPlanning, CircleReturnsToItsStartAndCollinearPointsFail) {
    place(0, 500, 0, 600);
    place(1, 400, 100, 600);
    place(2, 300, 0, 600);
    entry(0).point.interpolation = kInterpCircle;
    entry(0).point.speed = 100.0f;
    entry(0).point.profile = kProfileTrap;
    entry(0).pose.joints[2] = 0.25f;
    ASSERT_GT(plan_arc_segment(slot_of(0)), 2);
    const CartesianPlan& p = s().cartesian;
    EXPECT_NEAR(p.S[0], 6.28318530718, 1e-9);
    EXPECT_EQ(p.S[1], 0.0);
    ArmPose pose{};
    arc_pose_at(slot_of(0), pose, p.N2 - 1);
    EXPECT_NEAR(pose.position[0], 500.0, 0.05);
    EXPECT_NEAR(pose.position[1], 0.0, 0.05);
    arc_pose_at(slot_of(0), pose, p.N2);
    EXPECT_FLOAT_EQ(pose.position[0], 500.0f);
    EXPECT_FLOAT_EQ(s().motion.segment_end_point.joints[2], entry(0).pose.joints[2]);

    place(1, 400, 0, 600);
    EXPECT_LT(plan_arc_segment(slot_of(0)), 0);
}

TEST_F(CartesianPlanning, LineSetpointCarriesTheUserFrame) {
    place(0, 400, 0, 600);
    place(1, 500, 0, 600);
    entry(0).point.interpolation = kInterpLine;
    entry(0).point.speed = 100.0f;
    entry(0).point.profile = kProfileTrap;
    // Frame 1: turned 90 degrees about z and shifted; frame 2: shifted in y.
    ArmPose& f1 = s().block.frames[0];
    ArmPose& f2 = s().block.frames[1];
    rot_z(kPi / 2, f1.rotation);
    f1.position[0] = 100.0f;
    f2.position[1] = 50.0f;
    ASSERT_GT(plan_line_segment(slot_of(0)), 2);
    ArmPose pose{};
    line_setpoint(pose, slot_of(0), 0);
    EXPECT_EQ(s().state.at_arc_end, 1);
    EXPECT_EQ(s().state.at_point, 0);
    // F = Rz(90) (identity)^T: (400, -50, 600) turned is (50, 400, 600), plus (100, 0, 0).
    EXPECT_NEAR(pose.position[0], 150.0, 1e-3);
    EXPECT_NEAR(pose.position[1], 400.0, 1e-3);
    EXPECT_NEAR(pose.position[2], 600.0, 1e-3);
    EXPECT_NEAR(pose.rotation[3], 1.0, 1e-6);
    line_setpoint(pose, slot_of(0), 1e9);
    EXPECT_NEAR(pose.position[1], 500.0, 1e-3);
    EXPECT_EQ(s().state.at_point, 1);
}

// A path offset turns first by the path rotation, then by the frame rotation:
// with F = Rz(90) and G = Rx(90), x goes to y (G then F), not to z (F then G).
TEST_F(CartesianPlanning, PathVectorTurnsByThePathThenTheFrame) {
    rot_z(kPi / 2, s().block.frames[0].rotation);
    combine_base_tool_rotation(slot_of(0));
    double* G = s().cartesian.G;
    const double m[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    for (int i = 0; i < 9; ++i) G[i] = m[i];
    const float x[3] = {1, 0, 0}, y[3] = {0, 2, 0};
    float out[3];
    transform_vector(slot_of(0), x, out);
    EXPECT_NEAR(out[0], 0.0, 1e-6);
    EXPECT_NEAR(out[1], 1.0, 1e-6);
    EXPECT_NEAR(out[2], 0.0, 1e-6);
    transform_vector(slot_of(0), y, out);  // G y = 2 z, which Rz leaves alone
    EXPECT_NEAR(out[0], 0.0, 1e-6);
    EXPECT_NEAR(out[1], 0.0, 1e-6);
    EXPECT_NEAR(out[2], 2.0, 1e-6);
    reset_frame_rotation(slot_of(0));
    transform_vector(slot_of(0), y, out);  // no arc running: the frame alone
    EXPECT_NEAR(out[0], -2.0, 1e-6);
    EXPECT_NEAR(out[1], 0.0, 1e-6);
}

class Offsets : public testing::ArmFixture {};

TEST_F(Offsets, IntegratorsStepAtTheLimitedRate) {
    reset_slot(slot_of(0));
    CoreSlot& s = slot_of(0);
    s.offset_speed = 2.0;
    // Member 2 (relative): 5 mm in 2, 2, 1 and the request used up.
    s.offsets.vectors[1][0] = 5.0f;
    // Member 3 (absolute): -3 mm from 0 in -2, -1, then still.
    s.offsets.vectors[2][1] = -3.0f;
    const float expect_rel[] = {2, 4, 5, 5};
    const float expect_abs[] = {-2, -3, -3, -3};
    for (int cycle = 0; cycle < 4; ++cycle) {
        for (int m = 1; m <= 4; ++m) offset_integrator(slot_of(0), m);
        EXPECT_FLOAT_EQ(s.frame_state.integrated[1][0], expect_rel[cycle]) << cycle;
        EXPECT_FLOAT_EQ(s.frame_state.integrated[2][1], expect_abs[cycle]) << cycle;
    }
    EXPECT_FLOAT_EQ(s.offsets.vectors[1][0], 0.0f);
    EXPECT_FLOAT_EQ(s.offsets.vectors[2][1], -3.0f);
    ArmPose pose{};
    pose.position[0] = 10.0f;
    offset_sum(slot_of(0), pose);
    EXPECT_FLOAT_EQ(pose.position[0], 15.0f);
    EXPECT_FLOAT_EQ(pose.position[1], -3.0f);
    EXPECT_DOUBLE_EQ(clip_offset_step(0.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(clip_offset_step(-2.5, 2.0), -2.0);
}

}  // namespace
}  // namespace zr70
