// Forward kinematics, joint pose and work sphere of the arm, checked against
// worked poses and against a homogeneous-matrix product of the chain.
#include "core/model/kinematics.hpp"

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/model/sin_cos.hpp"

namespace zr70 {
namespace {

// Both tables run from L0 to L6 and have L2 and L4 at zero; tests that need those two non-zero
// fill an array of their own.
constexpr float kSevenAxisLinks[7] = {315, 450, 0, 500, 0, 80, 0};
constexpr float kSixAxisLinks[7] = {317, 450, 0, 480, 0, 70, 0};
constexpr float kNoTool[3] = {0, 0, 0};

// The defaults describe a bare flange. The wrist and sphere tests pass a tool and a hand offset
// instead, so that a result which wrongly depended on them would show.
ArmGeometry seven_axis(const float tool[3] = kNoTool, float hand_z = 0) {
    return make_arm_geometry(kSevenAxisLinks, tool, hand_z, 7);
}

// The chain as a product of 4x4 homogeneous transforms, in double.
Eigen::Matrix4d chain_transform(const ArmGeometry& g, const double q_in[7], int stop_after_step = 12) {
    double q[7];
    for (int i = 0; i < 7; ++i) q[i] = q_in[i];
    // The reference has to drop S3 just as the six-axis arm does; otherwise random trials with a
    // non-zero S3 would disagree.
    if (g.axis_count == 6) q[2] = 0;
    const auto trans = [](double x, double y, double z) {
        Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
        m.block<3, 1>(0, 3) = Eigen::Vector3d(x, y, z);
        return m;
    };
    const auto rot = [](const Eigen::Vector3d& axis, double angle) {
        Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
        m.block<3, 3>(0, 0) = Eigen::AngleAxisd(angle, axis).toRotationMatrix();
        return m;
    };
    const Eigen::Vector3d z = Eigen::Vector3d::UnitZ(), y = Eigen::Vector3d::UnitY();
    // Each length is a shift along the z axis left by the rotations before it, so the order of the
    // factors matters. L2 and L4 have no factor. L6, the tool and the hand offset share the last
    // shift because no joint lies between them.
    const Eigen::Matrix4d steps[12] = {
        trans(0, 0, g.L0), rot(z, q[0]), rot(y, q[1]),
        trans(0, 0, g.L1), rot(z, q[2]), rot(y, q[3]),
        trans(0, 0, g.L3), rot(z, q[4]), rot(y, q[5]),
        trans(0, 0, g.L5), rot(z, q[6]), trans(g.tool_x, g.tool_y, g.tool_z + g.L6 + g.hand_z_offset)};
    Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
    // stop_after_step counts factors: 12 gives the tip, while 7 stops right after the L3 shift, at
    // the wrist.
    for (int i = 0; i < stop_after_step; ++i) m = m * steps[i];
    return m;
}

struct WorkedPose {
    const char* name;
    const float* links;
    int32_t axes;
    float tool[3];
    float hand_z;
    float q[7];
    double tip[3];
    double rotation[9];  // NaN: not given
};

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The first two poses can be checked by hand. Straight up, the height is 315 + 450 + 500 + 80 =
// 1345. In the leaning pose the hand is tilted by 0.5 + 1.0 + 0.5 = 2 rad, and x = 450 sin 0.5 +
// 500 sin 1.5 + 80 sin 2 = 787.233. The tool case is the general pose plus its rotation applied to
// (10, 20, 30 + 5), which adds 9.186 to x.
TEST(ForwardKinematics, WorkedPoses) {
    const WorkedPose cases[] = {
        {"straight up",
         kSevenAxisLinks,
         7,
         {0, 0, 0},
         0,
         {0, 0, 0, 0, 0, 0, 0},
         {0, 0, 1345},
         {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"leaning to +x",
         kSevenAxisLinks,
         7,
         {0, 0, 0},
         0,
         {0, 0.5f, 0, 1.0f, 0, 0.5f, 0},
         {787.233, 0, 711.989},
         {-0.416147, 0, 0.909297, 0, 1, 0, -0.909297, 0, -0.416147}},
        {"general",
         kSevenAxisLinks,
         7,
         {0, 0, 0},
         0,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f},
         {412.438, 138.485, 1204.360},
         {-0.378466, -0.593898, 0.709964, 0.812521, 0.154235, 0.562157, -0.443365, 0.789618, 0.424182}},
        {"six-axis ignores S3",
         kSixAxisLinks,
         6,
         {0, 0, 0},
         0,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f},
         {417.680, 60.952, 1182.288},
         {kNan}},
        {"tool and hand offset",
         kSevenAxisLinks,
         7,
         {10, 20, 30},
         5,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f},
         {421.624, 169.370, 1230.565},
         {-0.378466, -0.593898, 0.709964, 0.812521, 0.154235, 0.562157, -0.443365, 0.789618, 0.424182}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ArmGeometry g = make_arm_geometry(c.links, c.tool, c.hand_z, c.axes);
        float r[9], p[3];
        forward_kinematics(g, c.q, r, p);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.tip[i], 1e-3) << "tip " << i;
        // Only element 0 carries the NaN mark; the remaining elements of such a row are zeros from
        // the initialiser and must not be compared.
        if (!std::isnan(c.rotation[0])) {
            for (int i = 0; i < 9; ++i) EXPECT_NEAR(r[i], c.rotation[i], 1e-6) << "rotation " << i;
        }
    }
}

// Random joints, random link lengths (L2, L4 non-zero to show they do not
// enter), seven- and six-axis, with tool offsets.
TEST(ForwardKinematics, MatchesHomogeneousProduct) {
    std::mt19937 rng(7001);
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f), length(0.0f, 600.0f), offset(-100.0f, 100.0f);
    for (int trial = 0; trial < 400; ++trial) {
        float links[7], tool[3], q[7];
        for (float& l : links) l = length(rng);
        for (float& t : tool) t = offset(rng);
        for (float& a : q) a = angle(rng);
        // Odd trials use six axes and even ones seven, so both paths meet the same spread of
        // lengths, tools and joints.
        const int32_t axes = trial % 2 ? 6 : 7;
        const ArmGeometry g = make_arm_geometry(links, tool, offset(rng), axes);
        double qd[7];
        for (int i = 0; i < 7; ++i) qd[i] = q[i];
        const Eigen::Matrix4d m = chain_transform(g, qd);
        float r[9], p[3];
        forward_kinematics(g, q, r, p);
        for (int i = 0; i < 3; ++i) {
            // Above 2048 neighbouring floats are 2.4e-4 apart, so storing the tip as float can
            // already cost 1.2e-4. The tolerance leaves little beyond that final rounding.
            ASSERT_NEAR(p[i], m(i, 3), 2e-4) << "trial " << trial << " axis " << i;
            for (int j = 0; j < 3; ++j) ASSERT_NEAR(r[3 * i + j], m(i, j), 2e-7) << "trial " << trial;
        }
    }
}

TEST(ForwardKinematics, SixAxisArmIgnoresS3AndL2L4DoNotEnter) {
    const ArmGeometry six = make_arm_geometry(kSixAxisLinks, kNoTool, 0, 6);
    float links[7];
    for (int i = 0; i < 7; ++i) links[i] = kSixAxisLinks[i];
    links[2] = 123;
    links[4] = -77;
    const ArmGeometry six_l2_l4 = make_arm_geometry(links, kNoTool, 0, 6);
    // S3 is zero for the reference result, and the loop then sets only that joint. The comparisons
    // are exact, because an ignored value must not disturb even the last bit.
    float q[7] = {0.3f, -0.4f, 0.0f, 1.1f, -0.7f, 0.9f, 2.0f};
    float r0[9], p0[3];
    forward_kinematics(six, q, r0, p0);
    for (float s3 : {-2.5f, 0.01f, 1.0f, 3.0f}) {
        q[2] = s3;
        float r[9], p[3], r2[9], p2[3];
        forward_kinematics(six, q, r, p);
        forward_kinematics(six_l2_l4, q, r2, p2);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], p0[i]);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(r[i], r0[i]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p2[i], p0[i]);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(r2[i], r0[i]);
    }
}

TEST(JointPose, FromCounts) {
    const float tool[3] = {5, -6, 7};
    const ArmGeometry g = seven_axis(tool, 2);
    const int32_t counts[7] = {12800, -25600, 38400, 51200, -64000, 76800, 409600};
    float pose[kPoseWords];
    // The fill value makes the final loop meaningful: the words from kPoseExtraWord on read as
    // zero only if the function wrote them.
    for (float& w : pose) w = 99.0f;
    joint_pose_from_counts(g, counts, pose);
    float joints[7];
    for (int i = 0; i < 7; ++i) {
        // The product is formed in double and rounded once to float; the equality below holds only
        // if the function converts the same way. At this scale 409600 counts are half a turn,
        // which the check on word 6 confirms.
        joints[i] = static_cast<float>(counts[i] * 7.66990394e-6);
        EXPECT_EQ(pose[i], joints[i]);
    }
    EXPECT_NEAR(pose[3], M_PI / 8, 1e-6);  // 51200 counts = 22.5 degrees
    EXPECT_NEAR(pose[6], M_PI, 1e-6);
    float r[9], p[3];
    // Running the kinematics on the already rounded joints and asking for equality ties the pose's
    // position and rotation to the joint words stored beside them.
    forward_kinematics(g, joints, r, p);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pose[kPosePositionWord + i], p[i]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(pose[kPoseRotationWord + i], r[i]);
    for (int i = kPoseExtraWord; i < kPoseWords; ++i) EXPECT_EQ(pose[i], 0.0f);
}

TEST(WorkSphere, WristPointIsTheW1W2CrossingWhateverTheToolAndW2) {
    const float tool[3] = {15, -25, 40};
    const ArmGeometry g = seven_axis(tool, 6);
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
    for (int trial = 0; trial < 50; ++trial) {
        float q[7];
        for (float& a : q) a = angle(rng);
        double qd[7];
        for (int i = 0; i < 7; ++i) qd[i] = q[i];
        const Eigen::Matrix4d at_wrist = chain_transform(g, qd, 7);  // after the L3 translation
        float r[9], p[3], w[3];
        forward_kinematics(g, q, r, p);
        // The wrist is worked back from the tip and the rotation, without the joints. Both inputs
        // are already rounded to float, so the tolerance is wider than for the tip itself.
        wrist_point(g, w, r, p);
        for (int i = 0; i < 3; ++i) ASSERT_NEAR(w[i], at_wrist(i, 3), 5e-4);
    }
}

TEST(WorkSphere, RadiiAndDistance) {
    const float tool[3] = {10, 20, 30};
    const ArmGeometry g = seven_axis(tool, 5);
    // The straight arm measured below reaches 450 + 500 = 950, so it lies beyond both radii, and
    // work_sphere_distance must report that without clamping.
    EXPECT_DOUBLE_EQ(g.sphere_radius, 943.0);
    EXPECT_DOUBLE_EQ(g.outer_radius, 945.0);
    float pose[kPoseWords] = {};
    const int32_t straight[7] = {0, 0, 0, 0, 0, 0, 0};
    joint_pose_from_counts(g, straight, pose);
    EXPECT_NEAR(work_sphere_distance(g, pose), 950.0, 1e-4);  // L1 + L3 from the shoulder
    const int32_t elbow_90[7] = {0, 0, 0, 204800, 0, 0, 0};   // upper arm 450 up, forearm 500 out
    joint_pose_from_counts(g, elbow_90, pose);
    // With the elbow at 90 degrees (204800 counts) the two links form the legs of a right
    // triangle, giving about 672.68 from the shoulder.
    EXPECT_NEAR(work_sphere_distance(g, pose), std::hypot(450.0, 500.0), 1e-3);

    float huge[kPoseWords] = {};
    // An identity rotation keeps the hand offsets finite and simple, so that the huge coordinate
    // alone decides the result.
    huge[kPoseRotationWord + 0] = huge[kPoseRotationWord + 4] = huge[kPoseRotationWord + 8] = 1;
    // The square of 3e30 is 9e60, far over the float limit of about 3.4e38. The expected answer is
    // infinity rather than NaN, although the returned double could hold the true distance.
    huge[kPosePositionWord] = 3e30f;
    EXPECT_EQ(work_sphere_distance(g, huge), std::numeric_limits<double>::infinity());
}

// A pose whose wrist centre sits at the given offset from the shoulder point.
void pose_with_wrist_at(const ArmGeometry& g, float x, float y, float z, float pose[kPoseWords]) {
    // The joint words stay zero even though they do not match the position, so a function tested
    // with this pose must rely on its position and rotation words.
    for (int i = 0; i < kPoseWords; ++i) pose[i] = 0;
    pose[kPoseRotationWord + 0] = pose[kPoseRotationWord + 4] = pose[kPoseRotationWord + 8] = 1;
    pose[kPosePositionWord + 0] = static_cast<float>(x + g.tool_x);
    pose[kPosePositionWord + 1] = static_cast<float>(y + g.tool_y);
    // With an identity rotation the hand points straight up, and the tip sits above the wrist by
    // L5, L6, the tool and the hand offset; L0 lifts the shoulder. For the geometry in the test
    // below, a wrist at z = 900 gives 900 + 315 + 80 + 0 + 5 + 1 = 1301.
    pose[kPosePositionWord + 2] = static_cast<float>(z + g.L0 + g.L5 + g.L6 + g.tool_z + g.hand_z_offset);
}

// The result t counts steps of d, not millimetres. From z = 941 with a step of 1, the radius 943
// is reached at t = 2. From 942.6 with a step of 0.5 it would be reached at 0.8, yet the expected
// answer there is no crossing with t = 0.
TEST(WorkSphere, Intersect) {
    const float tool[3] = {3, 4, 5};
    const ArmGeometry g = seven_axis(tool, 1);  // inner radius 943
    struct Case {
        const char* name;
        float wrist[3];
        float d[3];
        int32_t result;
        float t;  // expected t, or < 0: only "on the sphere" checked
    } cases[] = {
        {"no step", {0, 0, 900}, {0, 0, 0}, kSphereNoCrossing, 0},
        {"inside, exit 0.8 of a 0.5 mm step", {0, 0, 942.6f}, {0, 0, 0.5f}, kSphereNoCrossing, 0},
        {"inside, exit 2 steps of 1 mm away", {0, 0, 941}, {0, 0, 1}, kSphereCrossing, 2},
        {"inside, slanted step", {100, 200, 800}, {30, -40, 50}, kSphereCrossing, -1},
        {"outside, short steps toward the cap: entry",
         {0, 0, 943.01f},
         {0.5f, 0, -0.0024f},
         kSphereCrossing,
         -1},
        {"outside, step through the cap: exit", {0, 0, 943.002f}, {2.5f, 0, -0.0052f}, kSphereCrossing, -1},
        {"outside, sphere beyond the step: not its far side",
         {0, 0, 944.5f},
         {0, 0, -1},
         kSphereNoCrossing,
         0},
        {"outside, heading away", {0, 0, 944}, {0, 0, 1}, kSphereNoCrossing, 0},
        {"outside, missing the sphere", {0, 0, 944}, {1, 0, 0}, kSphereNoCrossing, 0},
        {"outside, long step right through", {0, 0, 944}, {0, 0, -1000}, kSphereNoCrossing, 0},
        {"tangent", {943, 0, 100}, {0, 0, 1}, kSphereNoCrossing, 0},
        {"overflowing step", {0, 0, 900}, {3e30f, 3e30f, 3e30f}, kSphereNoCrossing, 0},
        {"tiny step", {0, 0, 900}, {1e-30f, 0, 0}, kSphereNoCrossing, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float pose[kPoseWords];
        pose_with_wrist_at(g, c.wrist[0], c.wrist[1], c.wrist[2], pose);
        // Starting from 123 shows that t is written in the cases without a crossing too, where 0
        // is expected.
        float t = 123.0f;
        EXPECT_EQ(work_sphere_intersect(g, pose, c.d, &t), c.result);
        // The overflowing and tiny steps have squared lengths outside the float range, and a
        // quotient of such values could turn into NaN. This stops the test before the comparisons
        // below.
        ASSERT_FALSE(std::isnan(t));
        if (c.t >= 0) {
            EXPECT_NEAR(t, c.t, 1e-3);
        } else {
            EXPECT_GT(t, 0.0f);
            // Multiplying t by the step length turns it into distance travelled, which may not
            // exceed 1000.
            EXPECT_LE(t * std::sqrt(c.d[0] * c.d[0] + c.d[1] * c.d[1] + c.d[2] * c.d[2]), 1000.0f);
            // Without a worked t, the point itself is tested: the wrist moved by t steps must lie
            // on the inner sphere. For the slanted step this happens near t = 2.43.
            double r2 = 0;
            for (int i = 0; i < 3; ++i) r2 += std::pow(c.wrist[i] + t * c.d[i], 2);
            EXPECT_NEAR(std::sqrt(r2), g.sphere_radius, 0.05);
        }
    }
}

// The joint sines and cosines agree with the library's to the last place or so.
TEST(SinCos, MatchesTheLibrary) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> wide(-30.0f, 30.0f), narrow(-1.0f, 1.0f);
    std::vector<double> angles = {0.0,      -0.0,      1e-30,  -1e-8,        M_PI / 4,
                                  M_PI / 2, -M_PI / 2, M_PI,   3 * M_PI / 2, 2 * M_PI,
                                  1023.9,   -1024.0,   1024.5, 3e8,          -7e20};
    // Close to these multiples either the sine or the cosine almost vanishes, so a small error in
    // reducing the angle would be large compared with the result. Taking both neighbours of each
    // float covers either side of the multiple.
    for (int k = -40; k <= 40; ++k) {  // floats next to multiples of pi/2
        const float f = static_cast<float>(k * M_PI / 2);
        angles.push_back(f);
        angles.push_back(std::nextafter(f, 100.0f));
        angles.push_back(std::nextafter(f, -100.0f));
    }
    // Half of the samples stay within 1 rad, and the other half spread over several turns in both
    // directions.
    for (int i = 0; i < 200000; ++i) angles.push_back(i % 2 ? wide(rng) : narrow(rng));
    for (double x : angles) {
        double s, c;
        sin_cos(x, &s, &c);
        const double ls = std::sin(x), lc = std::cos(x);
        // The fixed part is just above the spacing of doubles at 1, about 2.2e-16; the second part
        // grows with the size of the value.
        ASSERT_NEAR(s, ls, 2.5e-16 + 4e-16 * std::fabs(ls)) << x;
        ASSERT_NEAR(c, lc, 2.5e-16 + 4e-16 * std::fabs(lc)) << x;
        // Near zero the check above says little: the cosine of the float nearest pi/2 is about
        // -4.4e-8, and an error of 2.5e-16 would spoil half its digits. The relative bound closes
        // that gap, and the 1e-300 allows for a library result of exactly zero.
        if (std::fabs(ls) < 1e-3) {
            ASSERT_NEAR(s, ls, 1e-15 * std::fabs(ls) + 1e-300) << "relative near zero " << x;
        }
        if (std::fabs(lc) < 1e-3) {
            ASSERT_NEAR(c, lc, 1e-15 * std::fabs(lc) + 1e-300) << "relative near zero " << x;
        }
    }
}

}  // namespace
}  // namespace zr70
