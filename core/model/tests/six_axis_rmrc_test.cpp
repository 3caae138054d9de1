// Six-axis rate control: determinants and Cramer numerators against Eigen, the
// rate step against an independent linear solve, the shortening of too fast a
// motion, and the singular cases.
#include "core/model/six_axis_rmrc.hpp"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>

#include "core/model/tests/rmrc_fixture.hpp"

namespace zr70 {
namespace {

using testing::RmrcArm;

// Index 2 is zero because set_joints forces that joint to 0 on a six-axis arm; another value here
// would not match the pose that is set.
constexpr double kSixMidPose[7] = {0.3, 0.5, 0.0, 1.0, -0.4, 0.9, 0.1};
// Maps the six solver columns to the seven joint slots, leaving out slot 2: column 2 is slot 3
// (E1) and column 4 is slot 5 (W1).
constexpr int kJoint[6] = {0, 1, 3, 4, 5, 6};

Eigen::Matrix<double, 6, 6> to_eigen(const double m[6][6]) {
    Eigen::Matrix<double, 6, 6> e;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) e(r, c) = m[r][c];
    return e;
}

TEST(SixAxisAlgebra, DeterminantAndCramerNumeratorsMatchEigen) {
    // The fixed seed gives the same matrices on every run, so a failure can be repeated.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(-2, 2);
    for (int trial = 0; trial < 20; ++trial) {
        // The determinant gets its own copy m, so that a stays whole for the Cramer step even if
        // the elimination works in place.
        double a[6][6], m[6][6], u[6], c[6];
        for (int r = 0; r < 6; ++r) {
            u[r] = x(rng);
            for (int k = 0; k < 6; ++k) m[r][k] = a[r][k] = x(rng);
        }
        const Eigen::Matrix<double, 6, 6> ea = to_eigen(a);
        EXPECT_NEAR(lu_determinant(m), ea.determinant(), 1e-9 * (1 + std::fabs(ea.determinant())));
        cramer_numerators(a, u, c);
        for (int k = 0; k < 6; ++k) {
            // By Cramer's rule numerator k is the determinant of the matrix with column k replaced
            // by the right-hand side; dividing it by the plain determinant would give unknown k.
            Eigen::Matrix<double, 6, 6> replaced = ea;
            for (int r = 0; r < 6; ++r) replaced(r, k) = u[r];
            EXPECT_NEAR(c[k], replaced.determinant(), 1e-9 * (1 + std::fabs(replaced.determinant())));
        }
    }
    double zero_row[6][6] = {};
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 6; ++k) zero_row[r][k] = r + k + 1;
    EXPECT_EQ(lu_determinant(zero_row), 0.0);
    double equal_columns[6][6];
    // Columns 0 and 1 both hold r * r + 1. Elimination need not cancel them exactly, hence a bound
    // of 1e-12 here but an exact 0 for the zero row.
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 6; ++k)
            equal_columns[r][k] = (k == 1 ? 0 : k) + r * r + 1;  // columns 0 and 1 equal
    EXPECT_LT(std::fabs(lu_determinant(equal_columns)), 1e-12);
}

// Holds all that one rate step reads and writes. State, words and dq survive from one run to the
// next, and only the events are cleared. Since dq carries the last rates into the step and the new
// ones out, a test may preset it before run().
struct Step6 {
    RmrcArm arm{6};
    SixAxisState state;
    RmrcArmWords words;
    RmrcEvents events;
    double dq[7] = {0, 0, 0, 0, 0, 0, 0};
    Step6() { arm.set_joints(kSixMidPose); }
    void run(const double v[6]) {
        events = RmrcEvents{};
        rmrc_step_6axis(arm.model(), state, words, arm.jacobian, arm.current, 0, v, dq, events);
    }
    Eigen::Matrix<double, 6, 6> j6() const { return arm.jacobian_matrix(); }
    Eigen::Matrix<double, 6, 1> x() const {
        Eigen::Matrix<double, 6, 1> out;
        for (int k = 0; k < 6; ++k) out(k) = dq[kJoint[k]];
        return out;
    }
    // Joint-rate limits of the step, S1 S2 E1 E2 W1 W2.
    Eigen::Matrix<double, 6, 1> jl() const {
        // The six limits are copied out of the state, so a returned vector does not follow later
        // runs.
        return Eigen::Map<const Eigen::Matrix<double, 6, 1>>(state.ratios.joint_rate_limits);
    }
};

TEST(SixAxisStep, RatesSolveTheSquareSystemOrKeepItsDirection) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    int exact = 0, shortened = 0;
    for (int trial = 0; trial < 40; ++trial) {
        Step6 s;
        double v[6];
        // Odd trials use a small twist (up to 5, rotation up to 0.05) and even ones a large twist
        // (up to 3000 and 30), so that both outcomes below occur.
        const double size = trial % 2 ? 5.0 : 3000.0;
        for (int r = 0; r < 6; ++r) v[r] = unit(rng) * (r < 3 ? size : size / 100);
        s.run(v);
        const Eigen::Matrix<double, 6, 1> y =
            s.j6().partialPivLu().solve(Eigen::Map<Eigen::Matrix<double, 6, 1>>(v));
        const Eigen::Matrix<double, 6, 1> jl = s.jl();
        // The bounded size of the normalised twist.
        double w2 = 0;
        for (int r = 0; r < 6; ++r)
            w2 += std::pow(v[r] / (r < 3 ? s.state.ratios.translation_scale : s.state.ratios.rotation_scale),
                           2);
        // The twist is measured against the translation and rotation scales, and a size above 1
        // counts as 1. A slow twist therefore also gets proportionally smaller joint limits.
        const double s1 = std::min(std::sqrt(w2), 1.0);
        const bool within = ((y.array().abs() - s1 * jl.array()) <= 0).all();
        EXPECT_EQ(s.dq[2], 0.0);
        EXPECT_EQ(s.events.error, 0);
        if (within) {
            ++exact;
            EXPECT_LT((s.x() - y).norm(), 1e-9 * (1 + y.norm()));
            EXPECT_EQ(s.events.internal_override, 1.0);
            EXPECT_EQ(s.words.overspeed_mask, 0);
        } else {
            ++shortened;
            // Dividing by this norm gives rates whose limit-relative norm is s1. With s1 = 1 and
            // one joint at twice its limit the norm is 2, so the rates and the override are
            // halved. In this branch at least one joint exceeds s1 times its limit, so the ratio
            // is below 1.
            const double normalised = (y.array() / jl.array()).matrix().norm();
            EXPECT_LT((s.x() - s1 * y / normalised).norm(), 1e-9 * (1 + y.norm()));
            EXPECT_NEAR(s.events.internal_override, std::min(1.0, s1 / normalised), 1e-9);
            EXPECT_NE(s.words.overspeed_mask, 0);
        }
    }
    // Without these two counts the loop could pass without ever entering one of the branches.
    EXPECT_GT(exact, 0);
    EXPECT_GT(shortened, 0);
}

TEST(SixAxisStep, ZeroTwistAndATwistFourTimesTooFastForW1) {
    Step6 s;
    const double zero[6] = {0, 0, 0, 0, 0, 0};
    // A zero twist makes both the size and the norm zero; the step must return zero rates and a
    // full override, not 0 / 0. The run also comes before the first use of jl() below.
    s.run(zero);
    EXPECT_EQ(s.x().norm(), 0.0);
    EXPECT_EQ(s.events.internal_override, 1.0);
    EXPECT_EQ(s.events.error, 0);

    // A joint motion of W1 alone at four times its limit, as a twist.
    Eigen::Matrix<double, 6, 1> y = Eigen::Matrix<double, 6, 1>::Zero();
    y(4) = 4.0 * s.jl()(4);
    // The twist is built from the joint motion, so the exact solution of the square system is y
    // again.
    const Eigen::Matrix<double, 6, 1> v = s.j6() * y;
    s.run(v.data());
    // The mask counts bits in solver order, so bit 4 is W1, although its rate is stored in dq[5].
    EXPECT_NE(s.words.overspeed_mask & (1 << 4), 0);
    const Eigen::Matrix<double, 6, 1> x = s.x();
    EXPECT_GT(x(4), 0.0);
    EXPECT_LT((x - x(4) / y(4) * y).norm(), 1e-9);  // same direction
    EXPECT_LE(std::fabs(x(4)), s.jl()(4) * (1 + 1e-12));
    EXPECT_LT(s.events.internal_override, 1.0);
    // The override must equal the fraction of the requested twist that the shortened rates really
    // produce, here at most a quarter.
    EXPECT_NEAR((s.j6() * x - s.events.internal_override * v).norm(), 0.0, 1e-9 * v.norm());
}

TEST(SixAxisStep, SingularJacobians) {
    struct Case {
        const char* name;
        bool zero_row;  // else two equal columns
        bool zero_twist;
        int32_t singular_flag;
        int32_t error;
        int32_t stop_posts;
        bool previous_rates;
    } cases[] = {
        {"zero row, twist", true, false, 1, kErrSingularScale, 1, true},
        {"zero row, no twist", true, true, 1, kErrSingularScale, 2, true},  // -2201 first
        {"equal columns, twist", false, false, 0, kErrSingularScale, 1, true},
        {"equal columns, no twist", false, true, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Step6 s;
        if (c.zero_row) {
            // Row 3 is the first rotational row. A row of zeros raises singular_flag, whether or
            // not there is a twist.
            for (int k = 0; k < 7; ++k) s.arm.jacobian[kJacobianSize * 3 + k] = 0.0;
        } else {
            // Giving S2 the column of S1 leaves singular_flag at 0. The error then comes only with
            // a twist; without one the step ends normally with zero rates.
            for (int r = 0; r < 6; ++r)
                s.arm.jacobian[kJacobianSize * r + 1] = s.arm.jacobian[kJacobianSize * r + 0];
        }
        // Stands for the rates sent in the cycle before. On an error the step must leave them in
        // dq and set the override to 0.001.
        const double sent[7] = {0.01, -0.02, 0, 0.03, -0.04, 0.05, -0.06};
        for (int i = 0; i < 7; ++i) s.dq[i] = sent[i];
        const double twist[6] = {3, 2, 1, 0.01, 0, 0};
        const double zero[6] = {0, 0, 0, 0, 0, 0};
        s.run(c.zero_twist ? zero : twist);
        EXPECT_EQ(s.words.singular_flag, c.singular_flag);
        EXPECT_EQ(s.events.error, c.error);
        EXPECT_EQ(s.events.stop_posts, c.stop_posts);
        if (c.previous_rates) {
            for (int i = 0; i < 7; ++i) EXPECT_EQ(s.dq[i], sent[i]);
            EXPECT_EQ(s.events.internal_override, 0.001);
        } else {
            EXPECT_EQ(s.x().norm(), 0.0);
        }
        // The stored rates must match dq after a failed step as well as after a good one.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(s.state.previous_rates[i], s.dq[i]);
    }
}

TEST(SixAxisServo, StillTargetHeldForTenSecondsDriftsLessThanOneHundredthMm) {
    RmrcArm arm(6);
    double q[7];
    for (int i = 0; i < 7; ++i) q[i] = kSixMidPose[i];
    arm.set_joints(q);
    // Called once, before the loop, so that the commanded and target poses stay at the start.
    // Repeating it each cycle would hide the drift by moving them along with the arm.
    arm.hold_here();
    const ArmPose start = arm.current;
    double worst = 0;
    for (int cycle = 0; cycle < 5000; ++cycle) {
        CartesianServoOutputs out{};
        // The inputs hold pointers into the arm, so the pose and Jacobian renewed by set_joints
        // reach the next cycle without refilling arm.in.
        cartesian_servo_step(arm.model(), arm.state, arm.in, out);
        ASSERT_EQ(out.events.error, 0) << "cycle " << cycle;
        EXPECT_EQ(out.copy_current_joints, 1);
        EXPECT_EQ(out.joint_velocity[2], 0.0);
        // Integrates the rates over a cycle of 2 ms; 5000 cycles make the ten seconds. The sum is
        // kept in q as double, so moves smaller than one count add up instead of being lost when
        // set_joints rounds.
        for (int i = 0; i < 7; ++i) q[i] += out.joint_velocity[i] * 0.002;
        arm.set_joints(q);
        double d2 = 0;
        for (int k = 0; k < 3; ++k) d2 += std::pow(arm.current.position[k] - start.position[k], 2);
        // Keeps the largest distance of any cycle, so an excursion that later returns also counts.
        worst = std::max(worst, std::sqrt(d2));
    }
    EXPECT_LT(worst, 0.01);
}

}  // namespace
}  // namespace zr70
