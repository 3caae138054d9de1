// The hand-frame Jacobian against worked matrices, against central
// differences of the forward kinematics and against KDL's geometric Jacobian.
#include "core/model/jacobian.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <kdl/chain.hpp>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainjnttojacsolver.hpp>
#include <random>

#include "core/model/kinematics.hpp"

namespace zr70 {
namespace {

// The entries are L0 to L6 in order. With all joints at zero the arm points straight up, so the
// lever from the second joint to the tip is 450 + 500 + 80 = 1030, the first non-zero value of the
// "zero r0" row below.
constexpr float kSevenAxisLinks[7] = {315, 450, 0, 500, 0, 80, 0};
constexpr float kNoTool[3] = {0, 0, 0};

// The matrix is stored row by row: rows 0 to 2 hold the tip's linear motion and rows 3 to 5 the
// angular motion, both along the hand's axes, with one column per joint. Row 6 can be read through
// this as well, which the fill-value checks rely on.
double at(const double j[kJacobianWords], int r, int c) {
    return j[kJacobianSize * r + c];
}

// 51200 counts are 22.5 degrees, so the bent pose adds up to 22.5 + 45 + 22.5 = 90 degrees and the
// hand points along the base x axis. The base z axis then reads (-1, 0, 0) in the hand frame,
// which is column 0 of "bent r3" to "bent r5". The tip's horizontal reach, 450 sin 22.5 + 500 sin
// 67.5 + 80 = 714.147, is the linear entry of that same column.
TEST(Jacobian, WorkedMatrices) {
    struct Case {
        const char* name;
        int32_t counts[7];
        int row;
        double values[7];
    } cases[] = {
        {"zero r0", {0, 0, 0, 0, 0, 0, 0}, 0, {0, 1030, 0, 580, 0, 80, 0}},
        {"zero r1", {0, 0, 0, 0, 0, 0, 0}, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"zero r2", {0, 0, 0, 0, 0, 0, 0}, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"zero r3", {0, 0, 0, 0, 0, 0, 0}, 3, {0, 0, 0, 0, 0, 0, 0}},
        {"zero r4", {0, 0, 0, 0, 0, 0, 0}, 4, {0, 1, 0, 1, 0, 1, 0}},
        {"zero r5", {0, 0, 0, 0, 0, 0, 0}, 5, {1, 0, 1, 0, 1, 0, 1}},
        {"bent r0", {0, 51200, 0, 102400, 0, 51200, 0}, 0, {0, 714.147, 0, 541.940, 0, 80, 0}},
        {"bent r1", {0, 51200, 0, 102400, 0, 51200, 0}, 1, {714.147, 0, 427.464, 0, 30.615, 0, 0}},
        {"bent r2", {0, 51200, 0, 102400, 0, 51200, 0}, 2, {0, 607.088, 0, 191.342, 0, 0, 0}},
        {"bent r3", {0, 51200, 0, 102400, 0, 51200, 0}, 3, {-1, 0, -0.92388, 0, -0.38268, 0, 0}},
        {"bent r4", {0, 51200, 0, 102400, 0, 51200, 0}, 4, {0, 1, 0, 1, 0, 1, 0}},
        {"bent r5", {0, 51200, 0, 102400, 0, 51200, 0}, 5, {0, 0, 0.38268, 0, 0.92388, 0, 1}},
        {"general r0",
         {12800, 25600, 38400, 51200, 64000, 76800, 89600},
         0,
         {380.243, -45.930, 216.473, 168.542, 28.196, 61.841, 0}},
        {"general r3",
         {12800, 25600, 38400, 51200, 64000, 76800, 89600},
         3,
         {-0.45632, 0.84944, -0.49925, 0.86247, -0.42946, 0.63439, 0}},
        {"general r5",
         {12800, 25600, 38400, 51200, 64000, 76800, 89600},
         5,
         {0.44044, 0.47439, 0.58067, 0.26189, 0.83147, 0, 1}},
    };
    const ArmGeometry g = make_arm_geometry(kSevenAxisLinks, kNoTool, 0, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double j[kJacobianWords];
        // No expected entry equals -99, so a zero that was never stored fails like a wrong value,
        // and the untouched row 6 can be recognised.
        for (double& v : j) v = -99;
        jacobian_from_counts(g, c.counts, j);
        // The tolerances follow the digits given in the table: three decimals for the linear rows,
        // five for the angular ones.
        const double tolerance = c.row < 3 ? 1e-3 : 1e-5;
        for (int col = 0; col < 7; ++col)
            EXPECT_NEAR(at(j, c.row, col), c.values[col], tolerance) << "col " << col;
        for (int col = 0; col < 7; ++col) EXPECT_EQ(at(j, 6, col), -99) << "row 6 is never written";
    }
}

// Tip position and rotation of the forward kinematics, as doubles.
void tip_of(const ArmGeometry& g, const double q[7], double p[3], double r[9]) {
    // forward_kinematics works on float arrays and returns the rotation before the position. The
    // joints are narrowed on the way in, so a caller that divides by a joint step must pass
    // doubles that a float can hold.
    float qf[7], rf[9], pf[3];
    for (int i = 0; i < 7; ++i) qf[i] = static_cast<float>(q[i]);
    forward_kinematics(g, qf, rf, pf);
    for (int i = 0; i < 3; ++i) p[i] = pf[i];
    for (int i = 0; i < 9; ++i) r[i] = rf[i];
}

// Central differences of the (float-storing) forward kinematics: position rows
// from the tip, orientation rows from the skew part of R^T dR.
TEST(Jacobian, MatchesCentralDifferencesOfForwardKinematics) {
    std::mt19937 rng(2103);
    std::uniform_real_distribution<double> angle(-2.5, 2.5), length(50.0, 600.0);
    // The step balances two errors. Tip coordinates can approach 3000, where floats lie 2.4e-4
    // apart, so rounding divided by the 4e-3 span can reach about 0.06 per coordinate. A smaller h
    // would push that past the 0.1 tolerance, while a larger one adds a truncation error that
    // grows with its square.
    const double h = 2e-3;
    for (int trial = 0; trial < 60; ++trial) {
        float links[7];
        for (float& l : links) l = static_cast<float>(length(rng));
        const ArmGeometry g = make_arm_geometry(links, kNoTool, 0, 7);
        double q[7];
        for (double& a : q) a = static_cast<float>(angle(rng));  // representable as float
        double j[kJacobianWords];
        jacobian_7axis(g, q, j);
        double p0[3], r0[9];
        tip_of(g, q, p0, r0);
        for (int c = 0; c < 7; ++c) {
            double qp[7], qm[7], pp[3], pm[3], rp[9], rm[9];
            for (int i = 0; i < 7; ++i) qp[i] = qm[i] = q[i];
            qp[c] = static_cast<float>(q[c] + h);  // the step as the float joints see it
            qm[c] = static_cast<float>(q[c] - h);
            // The nominal 4e-3 would be too coarse a divisor: above 2 rad each rounded joint can
            // be off by 1.2e-7, and the resulting relative error of 6e-5 on a lever of 2400 is
            // 0.14, more than the linear tolerance.
            const double step = qp[c] - qm[c];
            tip_of(g, qp, pp, rp);
            tip_of(g, qm, pm, rm);
            double dp[3], dr[9];
            for (int i = 0; i < 3; ++i) dp[i] = (pp[i] - pm[i]) / step;
            for (int i = 0; i < 9; ++i) dr[i] = (rp[i] - rm[i]) / step;
            // Linear rows: R^T dp. Angular rows: vee of R^T dR.
            double w[9];
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) {
                    // Rotations are stored row by row, so r0[3 * k + a] walks down column a and
                    // the sum gives R^T dR without forming a transpose.
                    w[3 * a + b] = 0;
                    for (int k = 0; k < 3; ++k) w[3 * a + b] += r0[3 * k + a] * dr[3 * k + b];
                }
            // For a pure spin, w[7] is omega x and w[5] its negative, and the other two pairs
            // behave alike. Halving the difference cancels the symmetric part that rounding and
            // the finite step leave behind.
            const double omega[3] = {(w[7] - w[5]) / 2, (w[2] - w[6]) / 2, (w[3] - w[1]) / 2};
            for (int a = 0; a < 3; ++a) {
                double v = 0;
                for (int k = 0; k < 3; ++k) v += r0[3 * k + a] * dp[k];
                ASSERT_NEAR(at(j, a, c), v, 0.1) << "trial " << trial << " col " << c << " row " << a;
                ASSERT_NEAR(at(j, 3 + a, c), omega[a], 2e-4) << "trial " << trial << " col " << c;
            }
        }
    }
}

// KDL's base-frame Jacobian of the same chain, turned into the hand frame.
TEST(Jacobian, MatchesKdlInTheHandFrame) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> angle(-3.1, 3.1), length(0.0, 600.0);
    for (int trial = 0; trial < 100; ++trial) {
        float links[7];
        for (float& l : links) l = static_cast<float>(length(rng));
        const float tool[3] = {12, -7, 30};  // must not enter
        const ArmGeometry g = make_arm_geometry(links, tool, 4, 7);
        using KDL::Frame;
        using KDL::Joint;
        using KDL::Segment;
        using KDL::Vector;
        KDL::Chain chain;
        // A KDL segment applies its joint first and its fixed frame second, so each link length
        // sits with the joint before it. L0 precedes all joints and needs a fixed segment, which
        // makes eight segments but only seven joints. The chain ends after L6, without the tool.
        chain.addSegment(Segment(Joint(Joint::None), Frame(Vector(0, 0, g.L0))));
        chain.addSegment(Segment(Joint(Joint::RotZ)));
        chain.addSegment(Segment(Joint(Joint::RotY), Frame(Vector(0, 0, g.L1))));
        chain.addSegment(Segment(Joint(Joint::RotZ)));
        chain.addSegment(Segment(Joint(Joint::RotY), Frame(Vector(0, 0, g.L3))));
        chain.addSegment(Segment(Joint(Joint::RotZ)));
        chain.addSegment(Segment(Joint(Joint::RotY), Frame(Vector(0, 0, g.L5))));
        chain.addSegment(Segment(Joint(Joint::RotZ), Frame(Vector(0, 0, g.L6))));
        KDL::JntArray qk(7);
        double q[7];
        // Both sides receive the same double joints with no float in between, which is why the
        // tolerances here can be so much tighter than in the difference test.
        for (int i = 0; i < 7; ++i) q[i] = qk(i) = angle(rng);
        KDL::Jacobian jk(7);
        KDL::Frame flange;
        KDL::ChainJntToJacSolver(chain).JntToJac(qk, jk);
        KDL::ChainFkSolverPos_recursive(chain).JntToCart(qk, flange);
        double j[kJacobianWords];
        jacobian_7axis(g, q, j);
        for (int c = 0; c < 7; ++c) {
            // KDL takes the chain's end as reference point but uses base axes. Only the axes
            // differ from the tested matrix, so turning both halves by the inverse flange rotation
            // is enough and no lever term is needed.
            const Vector lin = flange.M.Inverse(Vector(jk(0, c), jk(1, c), jk(2, c)));
            const Vector ang = flange.M.Inverse(Vector(jk(3, c), jk(4, c), jk(5, c)));
            for (int a = 0; a < 3; ++a) {
                ASSERT_NEAR(at(j, a, c), lin(a), 1e-9 * (1 + std::fabs(lin(a)))) << "trial " << trial;
                ASSERT_NEAR(at(j, 3 + a, c), ang(a), 1e-12) << "trial " << trial;
            }
        }
        // The structural zeros come out exact.
        for (int r = 0; r < 5; ++r) EXPECT_EQ(at(j, r, 6), 0.0);
        // The last joint turns about the hand's own z axis, which passes through the tip: no
        // linear motion, and exactly one unit of spin.
        EXPECT_EQ(at(j, 5, 6), 1.0);
        // The sixth joint's axis is perpendicular to the hand z axis, and the tip lies on that z
        // axis, so this joint can neither move the tip along z nor spin the hand about it.
        EXPECT_EQ(at(j, 2, 5), 0.0);
        EXPECT_EQ(at(j, 5, 5), 0.0);
    }
}

TEST(Jacobian, ToolOffsetsAndL2L4DoNotEnterL6Does) {
    const int32_t counts[7] = {12800, 25600, 38400, 51200, 64000, 76800, 89600};
    const float tool[3] = {10, 20, 30};
    float links[7];
    for (int i = 0; i < 7; ++i) links[i] = kSevenAxisLinks[i];
    // Starting both arrays at zero keeps the full-length comparisons defined for row 6, which the
    // function leaves alone.
    double base[kJacobianWords] = {}, other[kJacobianWords] = {};
    jacobian_from_counts(make_arm_geometry(links, kNoTool, 0, 7), counts, base);
    jacobian_from_counts(make_arm_geometry(links, tool, 5, 7), counts, other);
    for (int i = 0; i < kJacobianWords; ++i) EXPECT_EQ(other[i], base[i]);
    links[2] = 40;
    links[4] = 25;
    jacobian_from_counts(make_arm_geometry(links, kNoTool, 0, 7), counts, other);
    for (int i = 0; i < kJacobianWords; ++i) EXPECT_EQ(other[i], base[i]);
    // This stretches the last lever from 80 to 130. Row 0 of column 5 grows from 61.841 to about
    // 100.49, well over the threshold of 1.0, while the axis directions, and with them rows 3 to
    // 5, stay exactly equal.
    links[6] = 50;
    jacobian_from_counts(make_arm_geometry(links, kNoTool, 0, 7), counts, other);
    bool linear_changed = false;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c) {
            if (r >= 3) {
                EXPECT_EQ(at(other, r, c), at(base, r, c));
            }
            if (r < 3 && std::fabs(at(other, r, c) - at(base, r, c)) > 1.0) linear_changed = true;
        }
    EXPECT_TRUE(linear_changed);
}

TEST(Jacobian, SixAxisDropsTheS3Column) {
    const float six_links[7] = {317, 450, 0, 480, 0, 70, 0};
    const ArmGeometry six = make_arm_geometry(six_links, kNoTool, 0, 6);
    const ArmGeometry seven = make_arm_geometry(six_links, kNoTool, 0, 7);
    // S3 stands at 77777 counts, about 34 degrees, so the six-axis matrix can match the seven-axis
    // one at S3 = 0 only if that count is ignored.
    const int32_t counts[7] = {-30000, 45000, 77777, 100000, -20000, 60000, 150000};
    int32_t counts_s3_zero[7];
    for (int i = 0; i < 7; ++i) counts_s3_zero[i] = counts[i];
    counts_s3_zero[2] = 0;
    double j6[kJacobianWords], j7[kJacobianWords];
    for (double& v : j6) v = -5;
    jacobian_from_counts(six, counts, j6);
    jacobian_from_counts(seven, counts_s3_zero, j7);
    // The six-axis matrix is packed without a gap: its column 2 belongs to the fourth joint, which
    // is column 3 of the seven-axis matrix, and the later columns shift the same way.
    static constexpr int kSevenColumn[6] = {0, 1, 3, 4, 5, 6};
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c)
            EXPECT_DOUBLE_EQ(at(j6, r, c), at(j7, r, kSevenColumn[c])) << r << "," << c;
        EXPECT_EQ(at(j6, r, 6), -5) << "column 6 keeps what it held";
    }
    for (int c = 0; c < 7; ++c) EXPECT_EQ(at(j6, 6, c), -5);
}

}  // namespace
}  // namespace zr70
