// The rotation check of frame records and the tip angles of a pose, against
// rotations built by Eigen from their angles.
#include "core/model/rotations.hpp"

#include <gtest/gtest.h>

#include <Eigen/Geometry>

namespace zr70 {
namespace {

// R = Rz(gamma) Ry(beta) Rx(alpha), built independently of the code under test.
Eigen::Matrix3d rotation_of(double alpha, double beta, double gamma) {
    // The rightmost factor acts first: alpha about X, then beta about the fixed Y, then gamma
    // about the fixed Z. Changing the order changes the angle convention that every test here
    // compares with.
    return (Eigen::AngleAxisd(gamma, Eigen::Vector3d::UnitZ()) *
            Eigen::AngleAxisd(beta, Eigen::Vector3d::UnitY()) *
            Eigen::AngleAxisd(alpha, Eigen::Vector3d::UnitX()))
        .toRotationMatrix();
}

// The nine floats row by row, as a frame record and a pose hold them.
void rows_of(const Eigen::Matrix3d& m, float out[9]) {
    // Elements are copied by index because Eigen stores a Matrix3d column by column by default;
    // m(1, 2) lands in out[5]. The narrowing to float costs about 1e-7 per element, so checks fed
    // through here use 1e-5 rather than 1e-12.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[3 * r + c] = static_cast<float>(m(r, c));
}

TEST(RotationToAngles, GivesBackTheAnglesOfTheRotationAndThePosition) {
    struct Case {
        double alpha, beta, gamma;
    };
    // Every beta stays inside -pi/2..pi/2 (the largest size is 1.4). The same rotation also has a
    // solution with pi - beta, so the direct check of out[4] holds only for a result in that
    // range.
    const Case cases[] = {
        {0, 0, 0},       {0.3, 0, 0},       {0, -0.7, 0},     {0, 0, 2.5},
        {0.4, 0.5, 0.6}, {-2.9, 1.2, -0.1}, {3.0, -1.4, 3.1}, {-1.0, 0.2, -3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.alpha << " " << c.beta << " " << c.gamma);
        ArmPose pose{};
        // The three values have exact float representations, so the position can be compared with
        // EXPECT_EQ.
        pose.position[0] = 412.5f;
        pose.position[1] = -37.0f;
        pose.position[2] = 0.25f;
        rows_of(rotation_of(c.alpha, c.beta, c.gamma), pose.rotation);
        float out[6];
        rotation_to_angles(pose, out);
        EXPECT_EQ(out[0], 412.5f);
        EXPECT_EQ(out[1], -37.0f);
        EXPECT_EQ(out[2], 0.25f);
        // The angles are compared through the rotation they make, so that no
        // branch of the angles is assumed.
        const Eigen::Matrix3d back = rotation_of(out[3], out[4], out[5]);
        // isApprox is relative to the matrix norm, which is sqrt(3) for a rotation.
        EXPECT_TRUE(back.isApprox(rotation_of(c.alpha, c.beta, c.gamma), 1e-5)) << back;
        EXPECT_NEAR(out[4], c.beta, 1e-5);
    }
}

TEST(CheckNoa, TakesRightHandedRotationsAndRefusesTheRest) {
    struct Case {
        const char* what;
        Eigen::Matrix3d m;
        int32_t expected;
    };
    // Negating one column keeps all lengths and right angles and only turns the determinant to -1,
    // so this case depends on handedness alone.
    Eigen::Matrix3d reflection = rotation_of(0.2, 0.3, 0.4);
    reflection.col(2) = -reflection.col(2);
    // The factors 1.02 here and 1.005 below bracket the length tolerance: 2 percent must be
    // refused and 0.5 percent accepted.
    Eigen::Matrix3d long_column = rotation_of(0.2, 0.3, 0.4);
    long_column.col(0) *= 1.02;
    Eigen::Matrix3d slightly_long = rotation_of(0.2, 0.3, 0.4);
    slightly_long.col(1) *= 1.005;
    // The third column is scaled back to unit length, about (0.287, 0, 0.958), so only its angle
    // to the first column is wrong.
    Eigen::Matrix3d skewed = Eigen::Matrix3d::Identity();
    skewed.col(2) = Eigen::Vector3d(0.3, 0.0, 1.0).normalized();
    Eigen::Matrix3d zero_column = Eigen::Matrix3d::Identity();
    zero_column.col(2).setZero();
    const Case cases[] = {
        {"identity", Eigen::Matrix3d::Identity(), 0},
        {"a rotation", rotation_of(0.4, -1.1, 2.7), 0},
        {"another rotation", rotation_of(-3.0, 0.05, -0.9), 0},
        {"a column within the tolerance", slightly_long, 0},
        {"a reflection", reflection, -1},
        {"a column too long", long_column, -1},
        {"a third column off the normal of the first two", skewed, -1},
        {"a zero column", zero_column, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float r[9];
        rows_of(c.m, r);
        EXPECT_EQ(check_noa(r), c.expected);
    }
}

// Row-major nine doubles as an Eigen matrix.
Eigen::Matrix3d matrix_of(const double r[9]) {
    Eigen::Matrix3d m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = r[3 * i + j];
    return m;
}

TEST(Rotations, AxisAndAngleRotationsAgreeWithEigen) {
    struct Case {
        double w[3];
        double angle;
    };
    // The axes all have unit length, for example 0.48^2 + 0.6^2 + 0.64^2 = 1. The angle 3.14159
    // lies just short of a half turn, where the sine nearly vanishes, and the angle 0 must give
    // the identity.
    const Case cases[] = {
        {{1, 0, 0}, 0.5},          {{0, 0, 1}, -2.0}, {{0.6, 0, 0.8}, 3.14159},
        {{0.48, -0.6, 0.64}, 1.1}, {{0, 1, 0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w[0] << " " << c.w[1] << " " << c.w[2] << " " << c.angle);
        double out[9];
        axis_rotation(c.w, c.angle, out);
        const Eigen::Matrix3d expected =
            Eigen::AngleAxisd(c.angle, Eigen::Vector3d(c.w[0], c.w[1], c.w[2])).toRotationMatrix();
        // Both sides are computed in double, which permits 1e-12.
        EXPECT_TRUE(matrix_of(out).isApprox(expected, 1e-12)) << matrix_of(out);
    }
}

TEST(Rotations, YawPitchRollIncrementAndTheAngleBetweenTwoRotations) {
    struct Case {
        double a[3];
    };
    const Case cases[] = {{{0, 0, 0}},   {{0.1, 0, 0}},      {{0, -0.2, 0}},
                          {{0, 0, 0.3}}, {{0.4, -1.2, 2.9}}, {{-3.0, 0.7, -0.5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a[0] << " " << c.a[1] << " " << c.a[2]);
        double m[9];
        rotation_increment(c.a, m);
        // The increment takes its angles in the order X, Y, Z and composes them as rotation_of
        // does.
        const Eigen::Matrix3d expected = rotation_of(c.a[0], c.a[1], c.a[2]);
        EXPECT_TRUE(matrix_of(m).isApprox(expected, 1e-12)) << matrix_of(m);

        // The angle between a base rotation and the increment applied to it.
        const Eigen::Matrix3d base = rotation_of(0.3, -0.4, 1.0);
        float from[9], to[9];
        rows_of(base, from);
        // The increment multiplies from the left, so to * from^T is the increment itself and the
        // base drops out of the angle. For the increment {0, -0.2, 0} the expected angle is 0.2,
        // since Eigen returns it without a sign.
        rows_of(expected * base, to);
        // With the zero increment both records hold the same floats. An arccosine of a trace that
        // is off by 1e-7 would already give about 3e-4, well outside this tolerance.
        EXPECT_NEAR(rotation_angle_between(to, from), Eigen::AngleAxisd(expected).angle(), 1e-5);
    }
}

TEST(Rotations, ReorthonormaliseKeepsTheApproachAxisAndThePlaneOfTheNormal) {
    // The offsets touch each of the three columns by different amounts, so both lengths and right
    // angles are lost before the call.
    Eigen::Matrix3d drifted = rotation_of(0.5, 0.2, -0.7);
    drifted(0, 0) += 0.01;
    drifted(1, 1) -= 0.02;
    drifted(2, 2) += 0.015;
    drifted(1, 2) -= 0.01;
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[3 * i + j] = drifted(i, j);
    reorthonormalise(r);
    const Eigen::Matrix3d m = matrix_of(r);
    EXPECT_TRUE((m.transpose() * m).isApprox(Eigen::Matrix3d::Identity(), 1e-12));
    // Orthonormal columns alone would also admit a reflection, so the determinant is checked as
    // well.
    EXPECT_NEAR(m.determinant(), 1.0, 1e-12);
    // The approach axis keeps its direction; the normal stays in the plane of
    // the approach axis and the old normal.
    EXPECT_TRUE(m.col(2).isApprox(drifted.col(2).normalized(), 1e-12));
    EXPECT_NEAR(m.col(0).dot(drifted.col(2).cross(drifted.col(0)).normalized()), 0.0, 1e-12);
    // The opposite normal lies in the same plane and could still form a right-handed frame; the
    // sign of this product excludes it.
    EXPECT_GT(m.col(0).dot(drifted.col(0)), 0.0);
}

}  // namespace
}  // namespace zr70
