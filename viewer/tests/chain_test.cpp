// The viewer's kinematic chain and the drawn link chain against homogeneous
// transforms built independently with Eigen.
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include "viewer/kinematic_chain.hpp"
#include "viewer/link_chain.hpp"

namespace zr70::viewer {
namespace {

using Angles = std::array<float, kJointCount>;

// Chain frame tool point from T = prod(Translate(0, L_i, 0) * Rot_i), tool at 15 along y.
Eigen::Vector3d oracle_tool_point(const Angles& deg) {
    Eigen::Affine3d t = Eigen::Affine3d::Identity();
    for (int i = 0; i < kJointCount; ++i) {
        const double a = deg[std::size_t(i)] * M_PI / 180.0;
        const Eigen::Vector3d axis = (i % 2 == 0) ? Eigen::Vector3d::UnitY() : Eigen::Vector3d::UnitX();
        t = t * Eigen::Translation3d(0, kLinkOffsetTable[std::size_t(i)], 0) * Eigen::AngleAxisd(a, axis);
    }
    return t * Eigen::Vector3d(0, 15, 0);
}

// Scene point of the drawn tool's tip: the link entries, then the flange's
// sub-mesh at 2.55 and the tool, whose tip lies 12.4 along the flange's y.
Eigen::Vector3d drawn_tool_tip(const Angles& deg) {
    LinkChain c;
    c.angles_deg = deg;
    update_link_offsets(c);
    Eigen::Affine3d t = Eigen::Affine3d::Identity();
    for (const LinkEntry& e : c.entries) {
        const Eigen::Vector3d axis(e.ax, e.ay, e.az);
        t = t * Eigen::Translation3d(e.tx, e.ty, e.tz) * Eigen::AngleAxisd(e.angle_deg * M_PI / 180.0, axis);
    }
    return t * Eigen::Vector3d(0, 2.55 + 12.4, 0);
}

Vec3f tool_point(const Angles& deg) {
    return update_tool_point(compute_flange_pose(deg));
}

struct PostureCase {
    const char* name;
    Angles deg;
    Vec3f chain_point;  // expected, chain frame
};

TEST(ViewerChain, ToolPointOfTheNamedPostures) {
    const PostureCase cases[] = {
        {"zero", {0, 0, 0, 0, 0, 0, 0}, {0, 146.7f, 0}},
        {"S1 alone moves nothing", {90, 0, 0, 0, 0, 0, 0}, {0, 146.7f, 0}},
        {"S2 90", {0, 90, 0, 0, 0, 0, 0}, {0, 31.7f, 115}},
        {"E1 90", {0, 0, 0, 90, 0, 0, 0}, {0, 76.7f, 70}},
        {"W1 90", {0, 0, 0, 0, 0, 90, 0}, {0, 124.7f, 22}},
        {"S2 -90", {0, -90, 0, 0, 0, 0, 0}, {0, 31.7f, -115}},
    };
    for (const PostureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3f p = tool_point(c.deg);
        EXPECT_NEAR(p.x, c.chain_point.x, 1e-3);
        EXPECT_NEAR(p.y, c.chain_point.y, 1e-3);
        EXPECT_NEAR(p.z, c.chain_point.z, 1e-3);
        const Vec3f s = chain_to_scene(p);
        EXPECT_FLOAT_EQ(s.x, -p.x);
        EXPECT_FLOAT_EQ(s.y, p.y);
        EXPECT_FLOAT_EQ(s.z, -p.z);
    }
}

TEST(ViewerChain, FlangePoseIsARigidTransformMatchingTheOracle) {
    const Angles postures[] = {
        {10, 20, 30, 40, 50, 60, 70}, {-35, 75, -120, 15, 200, -90, 33}, {0.5f, -0.25f, 179, -179, 1, 2, 3}};
    for (const Angles& q : postures) {
        const Mat4 f = compute_flange_pose(q);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                float d = 0;
                for (int k = 0; k < 3; ++k)
                    d += f[std::size_t(k)][std::size_t(r)] * f[std::size_t(k)][std::size_t(c)];
                EXPECT_NEAR(d, r == c ? 1.0f : 0.0f, 1e-5);
            }
        }
        EXPECT_EQ(f[3][0], 0.0f);
        EXPECT_EQ(f[3][3], 1.0f);
        const Vec3f p = update_tool_point(f);
        const Eigen::Vector3d o = oracle_tool_point(q);
        EXPECT_NEAR(p.x, o.x(), 1e-3);
        EXPECT_NEAR(p.y, o.y(), 1e-3);
        EXPECT_NEAR(p.z, o.z(), 1e-3);
    }
}

TEST(ViewerChain, Mat4MultiplyUsesATemporary) {
    Mat4 a = mat4_identity();
    a[0][3] = 2.0f;
    a[0][1] = 3.0f;
    const Mat4 b = a;
    mat4_multiply(a, b);  // a := a x a, read while written
    EXPECT_FLOAT_EQ(a[0][1], 6.0f);
    EXPECT_FLOAT_EQ(a[0][3], 4.0f);
    EXPECT_FLOAT_EQ(a[1][1], 1.0f);
}

TEST(ViewerLinkChain, ZeroPostureStandsUpTheSceneAxis) {
    LinkChain c;
    update_link_offsets(c);
    float y = 0;
    for (const LinkEntry& e : c.entries) {
        EXPECT_FLOAT_EQ(e.tx, 0.0f);
        EXPECT_FLOAT_EQ(e.tz, 0.0f);
        EXPECT_FLOAT_EQ(e.angle_deg, 0.0f);
        y += e.ty;
    }
    EXPECT_NEAR(y, 131.6f, 1e-4);  // the W2 frame
    EXPECT_NEAR(drawn_tool_tip({}).y(), 146.55, 1e-4);
}

TEST(ViewerLinkChain, DrawnToolFollowsTheTrail) {
    // The drawn model's pivots differ from the chain's link lengths by up to
    // about 2 units (20 mm), so the drawn tip stays near the trail point; a
    // wrong turning sense would put it tens of units away.
    const Angles postures[] = {{0, 90, 0, 0, 0, 0, 0},
                               {0, 0, 0, 90, 0, 0, 0},
                               {0, 0, 0, 0, 0, 90, 0},
                               {0, -45, 0, 60, 0, 0, 0},
                               {30, 45, 20, -30, 10, 40, 0}};
    for (const Angles& q : postures) {
        const Vec3f trail = chain_to_scene(tool_point(q));
        const Eigen::Vector3d tip = drawn_tool_tip(q);
        EXPECT_LT((tip - Eigen::Vector3d(trail.x, trail.y, trail.z)).norm(), 3.0)
            << q[1] << " " << q[3] << " " << q[5];
    }
}

TEST(ViewerLinkChain, PivotEntriesFollowTheirJoints) {
    LinkChain c;
    c.angles_deg = {10, 90, 20, 90, 30, 90, 40};
    update_link_offsets(c);
    EXPECT_FLOAT_EQ(c.entries[1].angle_deg, 10.0f);
    EXPECT_FLOAT_EQ(c.entries[2].angle_deg, -90.0f);
    EXPECT_FLOAT_EQ(c.entries[3].angle_deg, 20.0f);
    EXPECT_FLOAT_EQ(c.entries[4].angle_deg, -90.0f);
    EXPECT_FLOAT_EQ(c.entries[5].angle_deg, 30.0f);
    EXPECT_FLOAT_EQ(c.entries[6].angle_deg, -90.0f);
    EXPECT_FLOAT_EQ(c.entries[7].angle_deg, 40.0f);
    EXPECT_NEAR(c.entries[2].ty, 2.5f, 1e-5);
    EXPECT_NEAR(c.entries[2].tz, -8.71f, 1e-5);
    EXPECT_NEAR(c.entries[4].ty, 3.7f, 1e-5);
    EXPECT_NEAR(c.entries[4].tz, -7.39f, 1e-5);
    EXPECT_NEAR(c.entries[6].ty, 13.1f, 1e-5);
    EXPECT_NEAR(c.entries[6].tz, 3.1f, 1e-5);
}

}  // namespace
}  // namespace zr70::viewer
