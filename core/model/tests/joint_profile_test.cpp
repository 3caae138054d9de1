// The joint-space planners against hand-worked plans and against their own
// motion: continuity, the speeds the profiles promise, and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "core/model/joint_planners.hpp"

namespace zr70 {
namespace {

constexpr double kDeg = 3.14159265359 / 180.0;
constexpr double kDt = 0.002;

JointMotionInputs default_move(double s1_deg, double e1_deg = 0.0) {
    JointMotionInputs in{};
    for (int i = 0; i < kAxisCount; ++i) {
        in.speed[i] = 50.0 * kDeg;
        in.max_speed[i] = i < 2 ? 1.0 : (i < 4 ? 2.0 : 6.2831855);
    }
    in.end[0] = s1_deg * kDeg;
    in.end[3] = e1_deg * kDeg;
    in.profile = kProfileTrap;
    in.accel_setting = in.decel_setting = 1.0;
    in.move_speed = 1.0;
    in.dt = kDt;
    return in;
}

double s1_at(const JointMotionPlan& p, double k) {
    float j[kAxisCount];
    joint_profile_eval(p, k, j);
    return j[0];
}

TEST(JointMotionPlan, TenDegreesAtDefaultSpeedHasNoCruise) {
    JointMotionPlan p{};
    int32_t clamped = 0;
    ASSERT_EQ(plan_joint_motion(p, default_move(10.0), &clamped), 1001);
    EXPECT_EQ(clamped, -1);
    // The ramps (1 s each) would cover 50 degrees: V shrinks to 2S / 2 s.
    EXPECT_NEAR(p.V, 10.0 * kDeg, 1e-12);
    EXPECT_EQ(p.N0, 500);
    EXPECT_EQ(p.N1, 500);
    EXPECT_EQ(p.N2, 1000);
    EXPECT_NEAR(s1_at(p, 500.0), 5.0 * kDeg, 1e-6);  // half way at half time
    EXPECT_FLOAT_EQ(s1_at(p, 1000.0), static_cast<float>(10.0 * kDeg));
}

TEST(JointMotionPlan, EscapeToHomeIsGovernedByE1WithACruise) {
    JointMotionInputs in = default_move(0.0);
    in.start[1] = 45 * kDeg;
    in.start[3] = 90 * kDeg;
    in.start[5] = 45 * kDeg;
    JointMotionPlan p{};
    int32_t clamped = 0;
    ASSERT_EQ(plan_joint_motion(p, in, &clamped), 1401);
    EXPECT_NEAR(p.S, 90 * kDeg, 1e-12);
    EXPECT_NEAR(p.V, 50 * kDeg, 1e-12);
    EXPECT_EQ(p.N0, 500);
    EXPECT_EQ(p.N1, 900);
    // Every axis arrives together, each in proportion to its own travel.
    float j[kAxisCount];
    joint_profile_eval(p, 700.0, j);
    EXPECT_NEAR((j[1] - in.start[1]) / (j[3] - in.start[3]), 0.5, 1e-5);
}

// The set-point is continuous and its speed never exceeds V, for every profile
// and both ramp modes; the differences are the oracle.
TEST(JointMotionPlan, EveryProfileMovesContinuouslyWithinItsSpeed) {
    for (int ramp_mode : {0, 1}) {
        for (int profile : {kProfileLine, kProfileStartUp, kProfileShutDown, kProfileTrap, 7}) {
            JointMotionInputs in = default_move(60.0);
            in.profile = profile;
            in.ramp_mode = ramp_mode;
            in.accel_setting = in.decel_setting = ramp_mode ? 2.0 : 0.4;
            JointMotionPlan p{};
            int32_t clamped = 0;
            const int32_t n = plan_joint_motion(p, in, &clamped);
            ASSERT_GT(n, 2);
            double prev = s1_at(p, 0.0), fastest = 0.0;
            for (int k = 1; k < n; ++k) {
                const double x = s1_at(p, k);
                const double speed = (x - prev) / kDt;
                EXPECT_GE(speed, -1e-6) << profile << " " << k;
                fastest = std::max(fastest, speed);
                prev = x;
            }
            EXPECT_LE(fastest, p.V * 1.001) << profile;
            EXPECT_GT(fastest, p.V * 0.98) << profile;
            EXPECT_FLOAT_EQ(s1_at(p, n - 1), static_cast<float>(60.0 * kDeg));
            if (profile == kProfileStartUp) {  // ends at full speed
                EXPECT_NEAR((s1_at(p, n - 2) - s1_at(p, n - 3)) / kDt, p.V, p.V * 0.01);
            }
            if (profile == kProfileShutDown) {  // starts at full speed
                EXPECT_NEAR((s1_at(p, 2) - s1_at(p, 1)) / kDt, p.V, p.V * 0.01);
            }
        }
    }
}

TEST(JointMotionPlan, EdgeCases) {
    JointMotionPlan p{};
    int32_t clamped = 0;
    // No travel: two set-points, no error.
    EXPECT_EQ(plan_joint_motion(p, default_move(0.0), &clamped), 2);
    EXPECT_EQ(clamped, -1);
    // A move shorter than one cycle of travel, on a record that never held a
    // profile: between its two set-points (a backward tick at half override)
    // the joints lie on the straight step, never a number divided by zero.
    JointMotionInputs tiny = default_move(0.0);
    tiny.end[0] = 0.0005;
    JointMotionPlan fresh{};
    ASSERT_EQ(plan_joint_motion(fresh, tiny, &clamped), 2);
    EXPECT_FLOAT_EQ(s1_at(fresh, 0.0), 0.0f);
    EXPECT_FLOAT_EQ(s1_at(fresh, 0.5), 0.00025f);
    EXPECT_FLOAT_EQ(s1_at(fresh, 1.0), 0.0005f);

    // Equal |delta| / v: the lower axis limits, and only its clamp counts.
    JointMotionInputs tie = default_move(0.0);
    tie.end[2] = tie.end[3] = 30 * kDeg;
    tie.speed[2] = tie.speed[3] = 3.0;  // above both maxima of 2 rad/s
    ASSERT_GT(plan_joint_motion(p, tie, &clamped), 2);
    EXPECT_EQ(clamped, 2);

    // A playback point's own start-up time replaces the ramp setting.
    JointMotionInputs point = default_move(60.0);
    point.playback = 1;
    point.startup_s = 0.05;
    plan_joint_motion(p, point, &clamped);
    EXPECT_DOUBLE_EQ(p.Ta, 0.05);
    point.startup_s = 0.0;
    plan_joint_motion(p, point, &clamped);
    EXPECT_DOUBLE_EQ(p.Ta, 1.0);

    // Speeds of zero or below are never divisors: the plan is refused.
    JointMotionInputs stopped = default_move(10.0);
    stopped.speed[0] = 0.0;
    EXPECT_EQ(plan_joint_motion(p, stopped, &clamped), kErrOutOfRange);
    stopped.speed[0] = -1.0;
    EXPECT_EQ(plan_joint_motion(p, stopped, &clamped), kErrOutOfRange);
    stopped.speed[0] = 1e-30;  // a whole number of cycles no counter holds
    EXPECT_EQ(plan_joint_motion(p, stopped, &clamped), kErrOutOfRange);
    JointMotionInputs no_max = default_move(10.0);
    no_max.max_speed[0] = 0.0;
    EXPECT_EQ(plan_joint_motion(p, no_max, &clamped), kErrOutOfRange);
    // An axis that does not move may have any speed.
    JointMotionInputs idle_axis = default_move(10.0);
    idle_axis.speed[4] = 0.0;
    EXPECT_EQ(plan_joint_motion(p, idle_axis, &clamped), 1001);
}

TEST(AxisProfilePlan, EveryAxisRunsItsOwnProfile) {
    const double start[kAxisCount] = {};
    const double vmax[kAxisCount] = {1, 1, 2, 2, 6.2831855, 6.2831855, 6.2831855};
    double end[kAxisCount] = {0.01, 2.0, 0, 0.5, 0, 0, 0};
    AxisProfilePlan p{};
    const int32_t n = plan_joint_profile(p, start, end, vmax, kDt);
    // S2: 2 rad at 1 rad/s with 1 s ramps, a trapezoid of 1 + 1 + 1 s.
    EXPECT_EQ(p.Ne[1], 1500);
    EXPECT_EQ(n, 1501);
    float j[kAxisCount];
    sample_joint_profile(p, 1.0, j);
    EXPECT_FLOAT_EQ(j[0], 0.01f);  // within 0.0174 rad: at its end from cycle 1
    for (int k = 2; k < n; ++k) {
        float prev[kAxisCount];
        sample_joint_profile(p, k - 1, prev);
        sample_joint_profile(p, k, j);
        for (int i : {1, 3}) EXPECT_LE((j[i] - prev[i]) / kDt, vmax[i] * 1.001) << i << " " << k;
    }
    sample_joint_profile(p, n - 1, j);
    EXPECT_FLOAT_EQ(j[1], 2.0f);
    EXPECT_FLOAT_EQ(j[3], 0.5f);

    const double near[kAxisCount] = {0.017, -0.017, 0, 0, 0, 0, 0};
    EXPECT_EQ(plan_joint_profile(p, start, near, vmax, kDt), 2);
    const double no_speed[kAxisCount] = {1, 0, 1, 1, 1, 1, 1};  // S2 moves
    EXPECT_EQ(plan_joint_profile(p, start, end, no_speed, kDt), kErrOutOfRange);
    const double crawl[kAxisCount] = {1, 1e-30, 1, 1, 1, 1, 1};
    EXPECT_EQ(plan_joint_profile(p, start, end, crawl, kDt), kErrOutOfRange);
}

}  // namespace
}  // namespace zr70
