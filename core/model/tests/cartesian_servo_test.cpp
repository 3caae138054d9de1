// The Cartesian servo step and the seven-axis rate step: the rate solution
// against an SVD pseudo-inverse, the null-space term, the common speed scale,
// the limit handling, the command words and a closed loop holding a still target.
#include "core/model/cartesian_servo.hpp"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <string>

#include "core/model/tests/rmrc_fixture.hpp"

namespace zr70 {
namespace {

using testing::kMidPose;
using testing::RmrcArm;
using testing::svd_pinv;

// Returns an owning copy, not a view, so the source array may change afterwards. The array must
// hold at least n values.
Eigen::VectorXd vec(const double* a, int n) {
    return Eigen::Map<const Eigen::VectorXd>(a, n);
}

TEST(PseudoInverse, MatchesSvdAndProjectsIntoTheNullSpace) {
    // The fixed seed makes a failing pose repeatable with the same standard library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> joint(-0.6, 0.6);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    RmrcArm arm;
    for (int trial = 0; trial < 20; ++trial) {
        double q[7];
        for (int i = 0; i < 7; ++i) q[i] = kMidPose[i] + joint(rng);
        arm.set_joints(q);
        const Eigen::MatrixXd j = arm.jacobian_matrix();
        Eigen::JacobiSVD<Eigen::MatrixXd> svd(j);
        // Eigen sorts singular values in descending order, so index 5 is the smallest of the six.
        // Near a singularity it approaches zero and the tight tolerances below would no longer be
        // meaningful.
        ASSERT_GT(svd.singularValues()(5), 0.05) << "pose too close to a singularity";
        double v[6], z[7], dq[7], zp[7];
        for (double& x : v) x = 100 * unit(rng);
        for (double& x : z) x = unit(rng);
        weighted_pseudo_inverse(arm.jacobian, v, z, dq, zp);

        const Eigen::MatrixXd pinv = svd_pinv(j);
        const Eigen::VectorXd expect_dq = pinv * vec(v, 6);
        // The expected null-space part is (I - J⁺J) z, which removes from z whatever would move
        // the tip.
        const Eigen::VectorXd expect_zp = (Eigen::MatrixXd::Identity(7, 7) - pinv * j) * vec(z, 7);
        // The tolerance grows with the size of the solution, because twists of up to 100 per
        // component can produce large rates.
        EXPECT_LT((vec(dq, 7) - expect_dq).norm(), 1e-9 * (1 + expect_dq.norm()));
        EXPECT_LT((vec(zp, 7) - expect_zp).norm(), 1e-9);
        // These two checks do not use the SVD result: the rates must reproduce the twist, and the
        // projected part must produce no tip motion.
        EXPECT_LT((j * vec(dq, 7) - vec(v, 6)).norm(), 1e-8);
        EXPECT_LT((j * vec(zp, 7)).norm(), 1e-9);
    }
}

TEST(PseudoInverse, ZeroPivotStillGivesFiniteRates) {
    RmrcArm arm;
    arm.set_joints(kMidPose);
    // Clearing row 2 leaves row and column 2 of J J^T at zero, so the requested 30 in that
    // direction cannot be reached. Only finite results are required, not an accurate solution.
    for (int c = 0; c < 7; ++c) arm.jacobian[kJacobianSize * 2 + c] = 0.0;  // J J^T gets a zero pivot
    const double v[6] = {10, 20, 30, 0.1, 0.2, 0.3};
    const double z[7] = {1, 1, 1, 1, 1, 1, 1};
    double dq[7], zp[7];
    weighted_pseudo_inverse(arm.jacobian, v, z, dq, zp);
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(std::isfinite(dq[i]));
        EXPECT_TRUE(std::isfinite(zp[i]));
    }
}

// The rate step in a redundancy mode, with the arm at kMidPose and full windows.
struct Step7 {
    RmrcArm arm;
    RmrcEvents events;
    double dq[7];
    Step7() {
        arm.set_joints(kMidPose);
        arm.hold_here();
    }
    // Events are reset for each run, so a test sees only what its last step posted. The arm's
    // state carries over, which the tests that run two steps in a row depend on.
    void run(const double v[6]) {
        events = RmrcEvents{};
        rmrc_step_7axis(arm.model(), arm.state, arm.in, v, dq, events);
    }
};

TEST(Rmrc7, UnscaledRatesAreTheSolutionPlusATipNeutralNullSpaceTerm) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // A fresh arm for each mode keeps state from one mode out of the next.
        Step7 s;
        s.arm.in.redundancy_mode = mode;
        const double v[6] = {5, -3, 2, 0.01, 0.02, -0.01};
        s.run(v);
        // A scale of 1.0 and an empty overspeed mask show that no limit applied, so the rates can
        // be compared below without any factor.
        EXPECT_EQ(s.events.internal_override, 1.0);
        EXPECT_EQ(s.arm.state.words.overspeed_mask, 0);
        EXPECT_EQ(s.events.error, 0);

        double z[7], dq0[7], zp[7];
        // Rebuilds the expected rates from the two functions the step should combine: the
        // potential supplies z, and the pseudo-inverse returns the tip solution and the projected
        // z separately.
        joint_limit_potential(s.arm.counts, s.arm.upper, s.arm.lower, mode, 1.0, z);
        weighted_pseudo_inverse(s.arm.jacobian, v, z, dq0, zp);
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(s.dq[i], dq0[i] + zp[i], 1e-12);
        const Eigen::MatrixXd j = s.arm.jacobian_matrix();
        EXPECT_LT((j * vec(s.dq, 7) - vec(v, 6)).norm(), 1e-8);
        EXPECT_GT(vec(zp, 7).norm(), 0.0);  // the null-space term is really there
    }
}

TEST(Rmrc7, OneJointAtTwiceItsLimitScalesEveryJointByHalf) {
    Step7 s;
    s.arm.centre_windows(1.0);  // no window gradient: the rates are the pseudo-inverse solution
    const Eigen::MatrixXd pinv = svd_pinv(s.arm.jacobian_matrix());
    // Pick a twist direction in which one joint clearly leads.
    for (int axis = 0; axis < 6; ++axis) {
        Eigen::VectorXd dir = Eigen::VectorXd::Zero(6);
        dir(axis) = 1.0;
        const Eigen::VectorXd dq = pinv * dir;
        Eigen::VectorXd share(7);
        // Each joint's rate is taken as a share of its own speed limit, so the leading joint is
        // the one closest to its limit, not simply the fastest.
        for (int i = 0; i < 7; ++i) share(i) = std::fabs(dq(i)) / s.arm.prm.f[kPrmMaxJointSpeed + i];
        int lead;
        const double top = share.maxCoeff(&lead);
        // Zeroing the leader lets the next maxCoeff return the runner-up.
        share(lead) = 0;
        // With the leader at twice its limit, a runner-up at 0.45 of its share reaches at most 0.9
        // of its own limit. Only one joint is then too fast and the mask has a single bit.
        if (share.maxCoeff() > 0.45 * top) continue;

        double v[6];
        // The solution is linear in the twist. If a unit twist gives the leader a share of 0.01, a
        // length of 200 gives it 2.0.
        for (int r = 0; r < 6; ++r) v[r] = dir(r) * 2.0 / top;  // the leading joint at twice its limit
        s.run(v);
        EXPECT_EQ(s.arm.state.words.overspeed_mask, 1 << lead);
        // The float windows leave a trace of gradient, hence the tolerance on the half.
        EXPECT_NEAR(s.events.internal_override, 0.5, 1e-7);
        // The rates are compared tightly against the scale actually reported, and only loosely
        // against an exact half further down.
        double z[7], dq0[7], zp[7];
        joint_limit_potential(s.arm.counts, s.arm.upper, s.arm.lower, 0, 1.0, z);
        weighted_pseudo_inverse(s.arm.jacobian, v, z, dq0, zp);
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(s.dq[i], s.events.internal_override * (dq0[i] + zp[i]), 1e-12);
        const Eigen::VectorXd full = pinv * vec(v, 6);
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(s.dq[i], 0.5 * full(i), 1e-7);
        return;
    }
    // Reached only when all six directions were skipped. Without this the test would pass having
    // checked nothing.
    FAIL() << "no twist direction with one leading joint";
}

TEST(Rmrc7, ScaleBelowOneThousandthStopsAndRepeatsTheLastRates) {
    Step7 s;
    const double small[6] = {1, 0, 0, 0, 0, 0};
    // This ordinary step supplies the rates that the failing step must repeat.
    s.run(small);
    double last[7];
    for (int i = 0; i < 7; ++i) last[i] = s.dq[i];
    const double huge[6] = {1e7, 0, 0, 0, 0, 0};
    ::testing::internal::CaptureStdout();
    s.run(huge);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(printed.rfind("ERR:", 0), 0u) << printed;
    EXPECT_EQ(s.events.error, kErrSingularScale);
    EXPECT_EQ(s.events.stop_posts, 1);
    // The reported scale is exactly the threshold, not the smaller value the huge twist would call
    // for.
    EXPECT_EQ(s.events.internal_override, 0.001);
    // Exact equality is intended: the earlier rates are repeated, not recalculated.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(s.dq[i], last[i]);
}

TEST(Rmrc7, RedundancyModesSteerS3WithoutMovingTheTip) {
    struct Case {
        const char* name;
        int mode;
        bool centred;      // every joint at its window centre: no window gradient
        double s3_error;   // target S3 minus current S3
        // The expected rates imply a gain of 8, so an error of 0.01 gives 0.08 and -0.02 gives
        // -0.16.
        double expect_s3;  // S3 rate, prm[77] x error
    } cases[] = {
        {"hold reference, at it", 8, false, 0.0, 0.0},
        {"hold reference, off it", 8, false, 0.01, 0.08},
        {"follow target", 4, false, -0.02, -0.16},
        {"follow target, centred windows", 4, true, 0.01, 0.08},
        {"hold reference, centred windows", 8, true, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Step7 s;
        if (c.centred) s.arm.centre_windows(1.0);
        s.arm.in.redundancy_mode = c.mode;
        for (int i = 0; i < 7; ++i) s.arm.reference[i] = s.arm.current.joints[i];
        // The error is applied to both the reference and the commanded joints, so one table serves
        // the mode that holds the reference and the mode that follows the target.
        s.arm.reference[2] += c.s3_error;
        s.arm.commanded.joints[2] += static_cast<float>(c.s3_error);
        // With a zero twist, any joint motion comes from the null space alone.
        const double v[6] = {0, 0, 0, 0, 0, 0};
        s.run(v);
        EXPECT_EQ(s.events.error, 0);
        EXPECT_EQ(s.events.internal_override, 1.0);
        EXPECT_NEAR(s.dq[2], c.expect_s3, 1e-6);
        EXPECT_LT((s.arm.jacobian_matrix() * vec(s.dq, 7)).norm(), 1e-8);
        for (int i = 0; i < 7; ++i) EXPECT_TRUE(std::isfinite(s.dq[i]));
    }
}

TEST(Rmrc7, DwellHoldsS3WhereTheDwellBegan) {
    Step7 s;
    s.arm.in.redundancy_mode = 0;
    s.arm.in.mode_flag = 1;
    const double v[6] = {0, 0, 0, 0, 0, 0};
    s.run(v);  // not dwelling: the hold angles follow the arm
    double q[7];
    for (int i = 0; i < 7; ++i) q[i] = kMidPose[i];
    q[2] += 0.005;
    s.arm.set_joints(q);
    // A nonzero count marks the dwell. The arm has moved by 0.005 since the first step, and the
    // hold angle must not follow it.
    s.arm.in.dwell_count = 10;
    s.run(v);
    // S3 is driven back to its old angle at the hold gain times -0.005, so the rate is negative
    // for a positive gain.
    EXPECT_NEAR(s.dq[2], s.arm.prm.f[kPrmGainHold + 2] * (kMidPose[2] - q[2]), 1e-4);
    EXPECT_LT((s.arm.jacobian_matrix() * vec(s.dq, 7)).norm(), 1e-8);
}

// The command is limited but joint_velocity still reports the full rate, and an error comes only
// after a long run of limited cycles.
TEST(ServoStep, CommandWordsClampAndCountOverspeed) {
    RmrcArm arm;
    struct Case {
        int joint;
        double rate;
        int32_t command;
    } cases[] = {{0, 1.25, 5000}, {0, -1.25, -5000}, {6, 7.0, 31415}, {3, 0.5, 2500}, {1, -0.00019, 0}};
    // At 5000 per unit of rate, 1.25 would give 6250 but is limited to 5000, and 7.0 would give
    // 35000 but stops at 31415. The last row gives -0.95, which becomes 0 because the fraction is
    // cut off rather than rounded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // The counters live outside the cycle loop because the step needs them to survive from one
        // call to the next.
        int32_t run[7] = {};
        double dq[7] = {};
        dq[c.joint] = c.rate;
        const bool clamped = std::fabs(c.rate) > arm.prm.f[kPrmMaxJointSpeed + c.joint];
        CartesianServoOutputs out{};
        // The hundredth limited cycle must still be quiet. The error arrives on cycle 101, and the
        // counter is back at zero afterwards.
        for (int cycle = 1; cycle <= 101; ++cycle) {
            out = CartesianServoOutputs{};
            joint_velocity_commands(arm.prm, run, dq, out);
            EXPECT_EQ(out.velocity_command[c.joint], c.command);
            EXPECT_EQ(out.joint_velocity[c.joint], c.rate);
            if (cycle < 101) {
                EXPECT_EQ(out.events.error, 0);
            }
        }
        // Error codes count downwards with the joint index, so joint 6 reports kErrJointSpeedFirst
        // - 6.
        EXPECT_EQ(out.events.error, clamped ? kErrJointSpeedFirst - c.joint : 0);
        EXPECT_EQ(run[c.joint], 0);
    }
}

TEST(ServoStep, FinishIsPostedOnceOnAStillArm) {
    RmrcArm arm;
    arm.set_joints(kMidPose);
    arm.hold_here();
    arm.in.finish_armed = 1;
    CartesianServoOutputs out{};
    cartesian_servo_step(arm.model(), arm.state, arm.in, out);
    EXPECT_EQ(out.events.finish_post, 1);
    EXPECT_EQ(out.finished, 1);
    EXPECT_EQ(out.finish_armed, 0);
    EXPECT_EQ(out.reset_force_overrides, 1);
    // The armed flag travels through the caller: the step returns it cleared, and it must be
    // copied back before the next cycle. The output is not reset here, so the second step itself
    // has to replace the finish_post of 1.
    arm.in.finish_armed = out.finish_armed;
    cartesian_servo_step(arm.model(), arm.state, arm.in, out);
    EXPECT_EQ(out.events.finish_post, 0);
}

TEST(ServoStep, StillTargetHeldForTenSecondsDriftsLessThanOneHundredthMm) {
    RmrcArm arm;
    double q[7];
    for (int i = 0; i < 7; ++i) q[i] = kMidPose[i];
    arm.set_joints(q);
    arm.hold_here();
    const ArmPose start = arm.current;
    double worst = 0;
    for (int cycle = 0; cycle < 5000; ++cycle) {  // 10 s of 2 ms cycles
        CartesianServoOutputs out{};
        cartesian_servo_step(arm.model(), arm.state, arm.in, out);
        ASSERT_EQ(out.events.error, 0) << "cycle " << cycle;
        // Closes the loop by simple integration: the commanded rates move the joints, and
        // set_joints makes the next cycle measure the result.
        for (int i = 0; i < 7; ++i) q[i] += out.joint_velocity[i] * 0.002;  // one 2 ms cycle
        arm.set_joints(q);
        double d2 = 0;
        for (int k = 0; k < 3; ++k) d2 += std::pow(arm.current.position[k] - start.position[k], 2);
        // The largest distance over the whole run is kept, so a drift that later recovers still
        // counts.
        worst = std::max(worst, std::sqrt(d2));
    }
    EXPECT_LT(worst, 0.01);
    // The null-space motion did move the joints toward their window centres meanwhile.
    double moved = 0;
    for (int i = 0; i < 7; ++i) moved += std::fabs(q[i] - kMidPose[i]);
    EXPECT_GT(moved, 1e-3);
}

// In the servo lock no motion runs: the arm holds every joint, whatever the redundancy mode
// would do with the null space while a motion runs (the test above).
TEST(ServoStep, ServoLockHoldsEveryJointForTenSeconds) {
    for (int mode : {0, 1, 2, 4, 8}) {
        SCOPED_TRACE(mode);
        RmrcArm arm;
        double q[7];
        for (int i = 0; i < 7; ++i) q[i] = kMidPose[i];
        arm.set_joints(q);
        arm.hold_here();
        arm.in.redundancy_mode = mode;
        arm.reference[2] = kMidPose[2] + 0.2;  // mode 8 would steer S3 there
        arm.in.servo_lock = 1;
        // Each of the 5000 cycles feeds its rates back into the joints, so even a small constant
        // rate would build up and exceed the final 1e-5 tolerance.
        for (int cycle = 0; cycle < 5000; ++cycle) {
            CartesianServoOutputs out{};
            cartesian_servo_step(arm.model(), arm.state, arm.in, out);
            ASSERT_EQ(out.events.error, 0) << "cycle " << cycle;
            for (int i = 0; i < 7; ++i) q[i] += out.joint_velocity[i] * 0.002;
            arm.set_joints(q);
        }
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(q[i], kMidPose[i], 1e-5) << "joint " << i;
    }
}

TEST(ServoStep, JointBeyondItsLimitIsHeldOnlyWhileDrivenFurtherOut) {
    for (double push : {+0.01, -0.01}) {
        SCOPED_TRACE(push);
        RmrcArm arm;
        double q[7];
        for (int i = 0; i < 7; ++i) q[i] = kMidPose[i];
        // 0.005 rad is about 0.29 degrees past the limit.
        q[0] = arm.prm.f[kPrmUpperLimit] + 0.005;  // S1 beyond its upper limit
        arm.set_joints(q);
        arm.previous_target = arm.target = arm.current;
        arm.centre_windows(1.0);
        // Command the tip pose of S1 moved by push.
        double qc[7];
        for (int i = 0; i < 7; ++i) qc[i] = q[i];
        qc[0] += push;
        // A second arm serves only to turn the shifted joints into a tip pose, leaving the arm
        // under test where it is.
        RmrcArm goal;
        goal.set_joints(qc);
        arm.commanded = arm.target = goal.current;
        CartesianServoOutputs out{};
        cartesian_servo_step(arm.model(), arm.state, arm.in, out);
        // Pushing outward stops all seven joints, not just S1, and asks for the previous target to
        // be restored. Pushing inward must leave S1 free to return, although the axis-limit error
        // is posted in both cases.
        if (push > 0) {
            for (int i = 0; i < 7; ++i) EXPECT_EQ(out.joint_velocity[i], 0.0);
            EXPECT_EQ(arm.state.words.limit_stop, 1);
            EXPECT_EQ(out.restore_previous_target, 1);
        } else {
            EXPECT_LT(out.joint_velocity[0], 0.0);
            EXPECT_EQ(arm.state.words.limit_stop, 0);
            EXPECT_EQ(out.restore_previous_target, 0);
        }
        // 0.005 rad is beyond the 0.05-degree margin: the axis-limit error and a stop request.
        EXPECT_EQ(out.events.error, kErrAxisLimitFirst - 0);
        EXPECT_EQ(out.events.stop_request, 2);
    }
}

TEST(ServoStep, SafetyAngleErrorOnlyWhileSupervised) {
    RmrcArm arm;
    double q[7];
    for (int i = 0; i < 7; ++i) q[i] = kMidPose[i];
    // 0.0005 rad is about 0.03 degrees, so the joint is past its limit but still short of the
    // axis-limit error.
    q[6] = arm.prm.f[kPrmLowerLimit + 6] - 0.0005;  // within the 0.05-degree margin
    arm.set_joints(q);
    const double dq[7] = {0, 0, 0, 0, 0, 0, -1};
    for (int supervised : {0, 1}) {
        RmrcEvents ev;
        // The returned mask names the joint in both cases. Supervision decides only whether an
        // error is posted as well.
        EXPECT_EQ(check_joint_limits(arm.prm, arm.current, supervised, dq, ev), 1 << 6);
        EXPECT_EQ(ev.error, supervised ? kErrSafetyAngleFirst - 6 : 0);
    }
    // Turning the same joint back towards its range clears the mask, since the check looks at the
    // direction of the rate as well as the angle.
    const double back[7] = {0, 0, 0, 0, 0, 0, 1};
    RmrcEvents ev;
    EXPECT_EQ(check_joint_limits(arm.prm, arm.current, 0, back, ev), 0);
}

TEST(MotionLimits, OrientationReachAndAxisLimit) {
    RmrcArm arm;
    arm.set_joints(kMidPose);
    arm.hold_here();
    {
        RmrcEvents ev;
        check_motion_limits(arm.model(), arm.current, arm.commanded, ev);
        EXPECT_EQ(ev.error, 0);
        EXPECT_EQ(ev.stop_request, 0);
    }
    {
        double q[7];
        for (int i = 0; i < 7; ++i) q[i] = kMidPose[i];
        q[6] += deg_to_rad(30);  // 30 degrees about the hand z axis, beyond the 25-degree limit
        RmrcArm goal;
        goal.set_joints(q);
        RmrcEvents ev;
        check_motion_limits(arm.model(), arm.current, goal.current, ev);
        EXPECT_EQ(ev.error, kErrOrientationDeviation);
        EXPECT_EQ(ev.stop_request, 2);
        EXPECT_NEAR(rotation_angle(arm.current.rotation, goal.current.rotation), deg_to_rad(30), 1e-5);
    }
    {
        const double straight[7] = {0, 0, 0, 0, 0, 0, 0};  // wrist 950 mm out, beyond the outer sphere
        arm.set_joints(straight);
        RmrcEvents ev;
        // The same pose is passed as measured and commanded, so there is no orientation deviation
        // and only the reach can fail.
        check_motion_limits(arm.model(), arm.current, arm.current, ev);
        EXPECT_EQ(ev.error, kErrOutsideSphere);
        EXPECT_EQ(ev.stop_request, 2);
    }
    {
        double q[7];
        for (int i = 0; i < 7; ++i) q[i] = kMidPose[i];
        q[3] = arm.prm.f[kPrmUpperLimit + 3] + 0.01;
        // Two joints are out of range at once, which shows that the lower index decides the code.
        q[5] = arm.prm.f[kPrmUpperLimit + 5] + 0.01;
        arm.set_joints(q);
        RmrcEvents ev;
        check_motion_limits(arm.model(), arm.current, arm.current, ev);
        EXPECT_EQ(ev.error, kErrAxisLimitFirst - 3);  // the first joint only
    }
}

TEST(MotionLimits, LimitReleaseWhenTheTargetLeadsNoFarther) {
    RmrcArm arm;
    arm.set_joints(kMidPose);
    // Builds a pose displaced from the current one by a step along base x and a turn about base z,
    // so position and orientation can be moved away independently.
    auto moved = [&](double dx, double dyaw) {
        ArmPose p = arm.current;
        p.position[0] += static_cast<float>(dx);
        const float c = static_cast<float>(std::cos(dyaw)), s = static_cast<float>(std::sin(dyaw));
        // The new rows go to a temporary because rows 0 and 1 are each computed from both old
        // rows. Writing in place would mix a turned row into the next one.
        float r[9];
        for (int j = 0; j < 3; ++j) {  // rotate about the base z axis
            r[j] = c * p.rotation[j] - s * p.rotation[3 + j];
            r[3 + j] = s * p.rotation[j] + c * p.rotation[3 + j];
            r[6 + j] = p.rotation[6 + j];
        }
        for (int k = 0; k < 9; ++k) p.rotation[k] = r[k];
        return p;
    };
    // Release needs both measures to be no farther than before, and equality counts. In the third
    // row 3.0 exceeds 2.0, so the smaller turn does not help.
    struct Case {
        const char* name;
        double target_dx, target_yaw, previous_dx, previous_yaw;
        int32_t expect;
    } cases[] = {
        {"nearer", 1.0, 0.01, 2.0, 0.02, 1},
        {"same", 2.0, 0.02, 2.0, 0.02, 1},
        {"farther in position", 3.0, 0.01, 2.0, 0.02, 0},
        {"farther in orientation", 1.0, 0.03, 2.0, 0.02, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(limit_release_check(arm.current, moved(c.target_dx, c.target_yaw),
                                      moved(c.previous_dx, c.previous_yaw)),
                  c.expect);
    }
}

TEST(Rmrc7, StretchingElbowSlowsTheMotionInsteadOfJumping) {
    // The tip pulled outward along the arm as E1 straightens: the rates stay within
    // their limits and the achieved fraction falls steadily.
    double previous_override = 2.0;
    // E1 approaches zero, the straight arm, where outward motion needs ever larger joint rates.
    for (double e1 : {0.4, 0.2, 0.1, 0.05, 0.02}) {
        SCOPED_TRACE(e1);
        Step7 s;
        s.arm.in.redundancy_mode = 1;
        double q[7] = {0.3, 0.4, 0.0, e1, 0.0, 0.6, 0.0};
        s.arm.set_joints(q);
        s.arm.hold_here();
        // Outward along the line from the shoulder to the wrist, in hand coordinates.
        float wrist[3];
        wrist_point(s.arm.geometry, wrist, s.arm.current.rotation, s.arm.current.position);
        // Subtracting L0 from the height puts the origin at the shoulder.
        double out_base[3] = {wrist[0], wrist[1], wrist[2] - s.arm.geometry.L0};
        const double n =
            std::sqrt(out_base[0] * out_base[0] + out_base[1] * out_base[1] + out_base[2] * out_base[2]);
        double v[6] = {0, 0, 0, 0, 0, 0};
        // Multiplies by the transposed rotation to turn the base direction into hand coordinates,
        // after dividing by its length and scaling it to a speed of 50.
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) v[j] += s.arm.current.rotation[3 * k + j] * out_base[k] / n * 50.0;
        s.run(v);
        EXPECT_EQ(s.events.error, 0);
        EXPECT_LE(s.events.internal_override, previous_override);
        // The tiny relative allowance covers rounding when scaling brings a joint exactly to its
        // limit.
        for (int i = 0; i < 7; ++i)
            EXPECT_LE(std::fabs(s.dq[i]), s.arm.state.ratios.joint_rate_limits[i] * (1 + 1e-12));
        previous_override = s.events.internal_override;
    }
    // A scale that stayed at 1.0 throughout would satisfy the loop, so this confirms that the
    // motion really was slowed.
    EXPECT_LT(previous_override, 0.5);
}

}  // namespace
}  // namespace zr70
