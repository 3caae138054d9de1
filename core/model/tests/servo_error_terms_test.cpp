// The servo's error terms: pose error, tool frame and compliance scaling, the
// velocity law, the window potential against finite differences, the S3 weight
// and the null-space gain.
#include "core/model/servo_error_terms.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/model/tests/rmrc_fixture.hpp"

namespace zr70 {
namespace {

using testing::kMidPose;
using testing::RmrcArm;

// Multiplies the rotation by Rz(angle) from the left: rows 0 and 1 are mixed and row 2 stays, so
// the turn is about the base Z axis and not the hand's. The position is copied unchanged, which
// leaves a purely rotational difference between the two poses.
ArmPose rotated_about_z(const ArmPose& p, double angle) {
    ArmPose out = p;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int j = 0; j < 3; ++j) {
        out.rotation[j] = static_cast<float>(c * p.rotation[j] - s * p.rotation[3 + j]);
        out.rotation[3 + j] = static_cast<float>(s * p.rotation[j] + c * p.rotation[3 + j]);
    }
    return out;
}

TEST(PoseError, EqualPosesGiveNoErrorAndNoVelocity) {
    RmrcArm arm;
    arm.set_joints(kMidPose);
    double e[6], e_tool[6], v[6], v_tool[6];
    // Each call feeds the next: base error, tool error, velocity. Mode 1 is the one that
    // integrates, so a zero error must also leave nothing in the integral.
    pose_error(arm.current, arm.current, e);
    error_to_tool(1, arm.current, e, e_tool);
    AdmittanceState state;
    admittance_step(arm.prm, 1, 0, state, e, e_tool, v, v_tool);
    for (int r = 0; r < 6; ++r) {
        EXPECT_NEAR(e[r], 0.0, 1e-7);
        EXPECT_NEAR(v[r], 0.0, 1e-6);
    }
}

TEST(PoseError, QuarterTurnAboutZIsAUnitErrorAlongZ) {
    ArmPose current{};
    // Indices 0, 4 and 8 are the diagonal of the row-major rotation; the value-initialised pose
    // has an all-zero matrix, which is no rotation.
    current.rotation[0] = current.rotation[4] = current.rotation[8] = 1.0f;
    const ArmPose commanded = rotated_about_z(current, M_PI / 2);
    double e[6];
    pose_error(commanded, current, e);
    EXPECT_NEAR(e[3], 0.0, 1e-7);
    EXPECT_NEAR(e[4], 0.0, 1e-7);
    // The result is 1.0, the sine of the quarter turn, and not the angle 1.5708. It is positive
    // when the commanded pose is ahead of the current one.
    EXPECT_NEAR(e[5], 1.0, 1e-7);
}

TEST(PoseError, ToolFrameIsTheTransposedRotation) {
    RmrcArm arm;
    arm.set_joints(kMidPose);
    const double e[6] = {1, 2, 3, 0.1, 0.2, 0.3};
    double t[6];
    error_to_tool(1, arm.current, e, t);
    // Rotating back into the base frame gives the error again.
    for (int i = 0; i < 3; ++i) {
        // If t = R^T e, then R t must return e. Translation and rotation are turned separately,
        // and the six different inputs reveal swapped components.
        double back = 0, back_rot = 0;
        for (int j = 0; j < 3; ++j) {
            back += arm.current.rotation[3 * i + j] * t[j];
            back_rot += arm.current.rotation[3 * i + j] * t[3 + j];
        }
        EXPECT_NEAR(back, e[i], 1e-5);
        EXPECT_NEAR(back_rot, e[3 + i], 1e-6);
    }
}

TEST(PoseError, ZeroOverridesYieldCompletelyInTheChosenFrame) {
    const float zero[6] = {0, 0, 0, 0, 0, 0};
    for (int flag : {0, 1}) {
        // No element starts at zero, so the vector that was not chosen can be shown to be left
        // alone: flag 0 scales the base error, flag 1 the tool error.
        double e[6] = {1, 2, 3, 4, 5, 6}, e_tool[6] = {6, 5, 4, 3, 2, 1};
        scale_error_by_override(flag, zero, e, e_tool);
        const double* chosen = flag == 0 ? e : e_tool;
        const double* other = flag == 0 ? e_tool : e;
        for (int r = 0; r < 6; ++r) {
            EXPECT_EQ(chosen[r], 0.0);
            EXPECT_NE(other[r], 0.0);
        }
    }
}

TEST(Admittance, IntegratesOnlyOnTheMachineAndClampsEverything) {
    Prm prm;
    default_params(prm, 7);
    prm.f[kPrmGainBase + 6] = 0.5f;  // translation integral gain
    prm.f[kPrmGainTool + 6] = 0.5f;  // rotation integral gain
    const double e[6] = {100, -10, 0, 0.5, -0.1, 0};
    double e_tool[6] = {}, v[6], v_tool[6];
    AdmittanceState sim, machine;
    // The error of -10 sets the length of the loop: summed once per cycle it needs 20 cycles to
    // reach -200. Both calls write v, and the machine call comes second so that v holds its result
    // after the loop.
    for (int cycle = 0; cycle < 50; ++cycle) {
        admittance_step(prm, 2, 0, sim, e, e_tool, v, v_tool);
        admittance_step(prm, 1, 0, machine, e, e_tool, v, v_tool);
    }
    for (int r = 0; r < 6; ++r) EXPECT_EQ(sim.integral[r], 0.0);
    EXPECT_EQ(machine.integral[0], 200.0);  // held at the translation limit
    EXPECT_EQ(machine.integral[1], -200.0);
    EXPECT_NEAR(machine.integral[3], deg_to_rad(20), 1e-12);  // rotation limit in degrees
    // The proportional part is 7 * 100 = 700 and the held integral adds 0.5 * 200 = 100, so 800 in
    // all.
    EXPECT_EQ(v[0], 7 * 100 + 0.5 * 200.0);
    // Speed limits: prm[21] for translation, prm[22] for rotation.
    const double big[6] = {1e6, 0, 0, 1e3, 0, 0};
    // A fresh state in mode 2 has no integral part, so the limits are reached by the proportional
    // part alone.
    AdmittanceState fresh;
    admittance_step(prm, 2, 0, fresh, big, e_tool, v, v_tool);
    EXPECT_EQ(v[0], prm.f[kPrmTipSpeedLimit]);
    EXPECT_EQ(v[3], prm.f[kPrmOrientSpeedLimit]);
}

// The product potential itself, for finite differences.
double potential(const double q[7], const float hi[7], const float lo[7]) {
    // Each factor is 1 at the centre of its window, 0 at either edge and negative outside. For a
    // window of -1..1 and q = 0.5, d is 1 and the factor is 0.5 * 1.5 = 0.75. An empty window
    // would divide by zero here, so this function is used only with the default limits.
    double p = 1;
    for (int i = 0; i < 7; ++i) {
        const double d = 2.0 / (hi[i] - lo[i]);
        p *= -d * d * (q[i] - hi[i]) * (q[i] - lo[i]);
    }
    return p;
}

TEST(WindowPotential, GradientMatchesFiniteDifferencesInsideTheWindows) {
    RmrcArm arm;
    arm.set_joints(kMidPose);
    double grad[7];
    joint_limit_potential(arm.counts, arm.upper, arm.lower, 0, 1.0, grad);
    double q[7];
    // The angles come from the counts and not from kMidPose, because set_joints rounds to whole
    // counts of about 7.7e-6 rad and the gradient is computed from those.
    for (int i = 0; i < 7; ++i) q[i] = arm.counts[i] * (6.283185307179586 / 819200.0);
    for (int i = 0; i < 7; ++i) {
        // The product is quadratic in any single joint, so the central difference has no
        // truncation error. Rounding leaves roughly 1e-10, far below the tolerance of 1e-7.
        const double h = 1e-6;
        double qp[7], qm[7];
        for (int k = 0; k < 7; ++k) qp[k] = qm[k] = q[k];
        qp[i] += h;
        qm[i] -= h;
        const double fd =
            (potential(qp, arm.upper, arm.lower) - potential(qm, arm.upper, arm.lower)) / (2 * h);
        EXPECT_NEAR(grad[i], fd, 1e-7) << "joint " << i;
    }
    // Mode 2 keeps S3 alone, weighted.
    double s3[7];
    joint_limit_potential(arm.counts, arm.upper, arm.lower, 2, 3.0, s3);
    for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(s3[i], i == 2 ? 3.0 * grad[2] : 0.0);
}

TEST(WindowPotential, EdgesEmptyWindowsAndJointsOutside) {
    RmrcArm arm;
    arm.set_joints(kMidPose);
    // At the centre of its window a joint has factor 1 and slope 0, so each block below only has
    // to move the windows of the joints it is about.
    arm.centre_windows(0.5);
    const double q3 = arm.counts[3] * (6.283185307179586 / 819200.0);
    double grad[7];
    {
        SCOPED_TRACE("E1 at its upper edge: every other gradient vanishes");
        float upper[7], lower[7];
        for (int i = 0; i < 7; ++i) upper[i] = arm.upper[i], lower[i] = arm.lower[i];
        // The window is 1 rad wide, so d = 2 and the slope of the E1 factor at its upper edge is
        // -4 * 1 = -4. Rounding the edge to float leaves the factor itself only nearly zero.
        upper[3] = static_cast<float>(q3);
        lower[3] = static_cast<float>(q3 - 1.0);
        joint_limit_potential(arm.counts, upper, lower, 0, 1.0, grad);
        for (int i = 0; i < 7; ++i) {
            if (i != 3) {
                EXPECT_NEAR(grad[i], 0.0, 1e-6);
            }
        }
        EXPECT_LT(grad[3], 0.0);  // toward the centre, below
    }
    {
        SCOPED_TRACE("an empty window neither divides by zero nor stops the others");
        float upper[7], lower[7];
        for (int i = 0; i < 7; ++i) upper[i] = arm.upper[i], lower[i] = arm.lower[i];
        // Equal limits make the width zero. S1 must then get gradient 0, while S2, at 0.5 with a
        // window of -0.4..0.4, must still be driven downwards.
        upper[0] = lower[0] = 0.3f;
        upper[1] = static_cast<float>(kMidPose[1] - 0.1);  // S2 above its window centre
        lower[1] = static_cast<float>(kMidPose[1] - 0.9);
        joint_limit_potential(arm.counts, upper, lower, 0, 1.0, grad);
        for (double g : grad) EXPECT_TRUE(std::isfinite(g));
        EXPECT_EQ(grad[0], 0.0);
        EXPECT_LT(grad[1], 0.0);
    }
    {
        SCOPED_TRACE("two joints outside their windows: each is pushed back toward its centre");
        float upper[7], lower[7];
        for (int i = 0; i < 7; ++i) upper[i] = arm.upper[i], lower[i] = arm.lower[i];
        // S1 at 0.3 lies above its window of -0.2..0.2, and E2 at -0.4 lies below -0.3..0.1. Each
        // factor is then -25 * 0.1 * 0.5 = -1.25. A negative factor reverses the sign of the other
        // joints' gradients in a plain product, whereas the signs expected here follow each
        // joint's own side.
        upper[0] = static_cast<float>(kMidPose[0] - 0.1);  // S1 above its window
        lower[0] = static_cast<float>(kMidPose[0] - 0.5);
        lower[4] = static_cast<float>(kMidPose[4] + 0.1);  // E2 below its window
        upper[4] = static_cast<float>(kMidPose[4] + 0.5);
        upper[5] = static_cast<float>(kMidPose[5] - 0.1);  // W1 inside, above its centre
        lower[5] = static_cast<float>(kMidPose[5] - 0.3);
        joint_limit_potential(arm.counts, upper, lower, 0, 1.0, grad);
        EXPECT_LT(grad[0], 0.0);
        EXPECT_GT(grad[4], 0.0);
        EXPECT_LT(grad[5], 0.0);
    }
}

TEST(S3Weight, LevelsByGoverningQuantityAndSpeed) {
    Prm prm;
    default_params(prm, 7);
    struct Case {
        int32_t quantity, flag;
        double point_speed, point_second, move_speed;
        int32_t level;
    } cases[] = {
        {0, 1, 1000, 10, 1, 0},   // no plan
        {1, 0, 1000, 10, 1, 0},   // translation without the flag: speed 0
        {1, 1, 0.2, 0, 1, 0},     // below 20 degrees' worth
        {1, 1, 1.0, 0, 1, 1},     //
        {1, 1, 9.0, 0, 1, 4},     //
        {2, 0, 0, 0, 1, 2},       // prm[31] = 20 degrees/s: between 15 and 30
        {2, 1, 0, 0.5, 1, 2},     //
        {3, 1, 0, 0.5, 1, 1},     // 0.5 rad/s: between 30 and 60 degrees, but S3 table
        {3, 1, 0, 2.0, 1, 4},     //
        {2, 1, 0, 0.5, 0.01, 0},  // the move speed scales it down
    };
    for (const Case& c : cases) {
        // The trace packs quantity and expected level: 304 is quantity 3 at level 4. The flag is
        // not part of it, so two rows print 202.
        SCOPED_TRACE(c.quantity * 100 + c.level);
        const S3SpeedInputs in{c.quantity, c.flag, c.point_speed, c.point_second, c.move_speed};
        EXPECT_EQ(s3_speed_level(prm, in), c.level);
    }
    EXPECT_EQ(s3_weight_curve(0, 0.3), 1.0);
    EXPECT_NEAR(s3_weight_curve(4, 0.5), 1.0 + 6 * 0.002031 * 0.25, 1e-12);
    // Continuing the quadratic of the line above to 100 would give 1 + 6 * 0.002031 * 10000, about
    // 122.9, so this checks the cap at 12.
    EXPECT_EQ(s3_weight_curve(4, 100.0), 12.0);
}

TEST(NullSpaceGain, SteersS3AndNeverDividesByZero) {
    const double qp[7] = {0, 0, 0.01, 0, 0, 0, 0};
    const double n[7] = {0.1, 0, 0.5, 0, 0, 0, 0.2};
    const double g = null_space_gain(8.0, 0.2, qp, n, 0.25);
    // The gain brings the S3 rate to 8 * (0.25 - 0.2) = 0.4, which here means (0.4 - 0.01) / 0.5 =
    // 0.78.
    EXPECT_NEAR(qp[2] + g * n[2], 8.0 * 0.05, 1e-12);
    // The vector is non-zero but its S3 component is 0, so no gain could move S3 and the result
    // must be 0 instead of a division by zero.
    const double flat[7] = {0.3, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(null_space_gain(8.0, 0.2, qp, flat, 0.25), 0.0);
}

}  // namespace
}  // namespace zr70
