// Keyboard commands of the viewer as changes of its camera, style and flags.
#include <gtest/gtest.h>

#include <cmath>

#include "viewer/view_state.hpp"

namespace zr70::viewer {
namespace {

// Key presses are fed to apply_key on a ViewState, without a window, and the resulting camera,
// style and flags are compared with numbers worked out from the default view, eye (120, 80, 60)
// and centre (30, 75, 0). The helpers reduce a camera to its distance and unit direction for the
// zoom checks. Tests start from a fresh state, but the order of keys within one matters, since the
// orbit angle and the style carry over.
void expect_vec(const Vec3f& v, float x, float y, float z, float tol = 0.01f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

float dist(const Vec3f& a, const Vec3f& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

Vec3f direction(const Camera& c) {
    const float d = dist(c.eye, c.centre);
    return {(c.centre.x - c.eye.x) / d, (c.centre.y - c.eye.y) / d, (c.centre.z - c.eye.z) / d};
}

TEST(ViewerKeys, OrbitRightFromTheDefaultView) {
    ViewState s;
    EXPECT_EQ(apply_key(s, 'r'), KeyAction::none);
    // The orbit runs about the scene's y axis, not about the centre: the default eye has radius
    // sqrt(120^2 + 60^2) = 134.16 at 116.565 degrees. Two degrees more gives x = r sin = 117.83
    // and z = -r cos = 64.15.
    EXPECT_NEAR(s.orbit_deg, 118.565, 1e-3);
    expect_vec(s.camera.eye, 117.83f, 80.0f, 64.15f);
    // Tolerance 0 demands that the key leaves the centre untouched.
    expect_vec(s.camera.centre, 30, 75, 0, 0);
}

TEST(ViewerKeys, OrbitAngleIsTakenAtTheFirstKeyOnly) {
    ViewState s;
    apply_key(s, 'p');  // first key: angle from the default eye, 116.565
    expect_vec(s.camera.eye, 0, 60, -150, 0);
    apply_key(s, 'l');  // radius from p's eye
    EXPECT_NEAR(s.orbit_deg, 114.565, 1e-3);
    // Radius 150 and height 60 come from p's eye, the angle from the first key: 150 sin(114.565) =
    // 136.42.
    expect_vec(s.camera.eye, 136.42f, 60.0f, 62.36f);
    apply_key(s, 'q');
    apply_key(s, 'l');  // the angle carries on, not taken again from q's eye
    EXPECT_NEAR(s.orbit_deg, 112.565, 1e-3);
}

TEST(ViewerKeys, ZoomInApproachesWithoutPassingAndStopsAtTheMinimum) {
    ViewState s;
    const Vec3f dir0 = direction(s.camera);
    float d = dist(s.camera.eye, s.camera.centre);
    apply_key(s, 'i');
    EXPECT_NEAR(dist(s.camera.eye, s.camera.centre), 0.9f * d, 1e-3);
    // Unchecked, 200 steps of 0.9 would shrink the 108.3 units to below 1e-7, so the loop is sure
    // to meet the minimum.
    for (int n = 0; n < 200; ++n) {
        d = dist(s.camera.eye, s.camera.centre);
        apply_key(s, 'i');
        const float e = dist(s.camera.eye, s.camera.centre);
        ASSERT_LE(e, d + 1e-5f);
        ASSERT_GE(e, kMinEyeDistance * 0.999f);
        // Distance alone would not show an eye that had jumped past the centre; its direction
        // would be reversed.
        const Vec3f dir = direction(s.camera);
        ASSERT_NEAR(dir.x, dir0.x, 1e-3);
        ASSERT_NEAR(dir.y, dir0.y, 1e-3);
        ASSERT_NEAR(dir.z, dir0.z, 1e-3);
    }
    EXPECT_NEAR(dist(s.camera.eye, s.camera.centre), kMinEyeDistance, 1e-3);
    d = dist(s.camera.eye, s.camera.centre);
    apply_key(s, 'o');
    EXPECT_NEAR(dist(s.camera.eye, s.camera.centre), 1.1f * d, 1e-4);
    expect_vec(s.camera.centre, 30, 75, 0, 0);
}

TEST(ViewerKeys, ZoomOutMovesAwayByATenth) {
    ViewState s;
    const float d = dist(s.camera.eye, s.camera.centre);
    apply_key(s, 'o');
    EXPECT_NEAR(dist(s.camera.eye, s.camera.centre), 1.1f * d, 1e-3);
}

TEST(ViewerKeys, LiftAndStrafeMoveEyeAndCentreTogether) {
    struct Case {
        unsigned char key;
        Vec3f shift;  // of eye and centre, from the default view
    };
    // d = centre - eye = (-90, -5, -60), s = (d.z, 0, -d.x) = (-60, 0, 90)
    const Case cases[] = {
        {'D', {0, -5, 0}}, {'U', {0, 5, 0}}, {'L', {0.6f, 0, -0.9f}}, {'R', {-0.6f, 0, 0.9f}}};
    // A strafe step is a hundredth of s, not of a unit vector: R adds 0.01 * (-60, 0, 90) = (-0.6,
    // 0, 0.9) and L subtracts it.
    for (const Case& c : cases) {
        ViewState s;
        apply_key(s, c.key);
        SCOPED_TRACE(c.key);
        expect_vec(s.camera.eye, 120 + c.shift.x, 80 + c.shift.y, 60 + c.shift.z, 1e-4f);
        expect_vec(s.camera.centre, 30 + c.shift.x, 75 + c.shift.y, 0 + c.shift.z, 1e-4f);
    }
}

TEST(ViewerKeys, StrafeOfAViewStraightDownDoesNotMove) {
    ViewState s;
    // Here d = (0, -100, 0), so s is zero; dividing by its length would put NaN into the camera,
    // which the comparisons below would reject.
    s.camera = {{5, 100, 5}, {5, 0, 5}, {0, 0, 1}};
    apply_key(s, 'L');
    apply_key(s, 'R');
    expect_vec(s.camera.eye, 5, 100, 5, 0);
    expect_vec(s.camera.centre, 5, 0, 5, 0);
}

TEST(ViewerKeys, StyleFlagsAndActions) {
    ViewState s;
    EXPECT_EQ(apply_key(s, 'w'), KeyAction::none);
    EXPECT_EQ(s.style, 'w');
    apply_key(s, 'w');
    EXPECT_EQ(s.style, 's');
    apply_key(s, 'w');
    apply_key(s, 'i');
    // The style is 'w' and the eye has moved in, so q has both to restore.
    EXPECT_EQ(apply_key(s, 'q'), KeyAction::none);
    EXPECT_EQ(s.style, 's');
    expect_vec(s.camera.eye, 120, 80, 60, 0);

    EXPECT_EQ(apply_key(s, 'F'), KeyAction::enter_full_screen);
    EXPECT_EQ(s.full_screen, 1);
    EXPECT_EQ(apply_key(s, 'F'), KeyAction::leave_full_screen);
    EXPECT_EQ(s.full_screen, 0);
    EXPECT_EQ(apply_key(s, 'X'), KeyAction::clear_trail);
    EXPECT_EQ(apply_key(s, 27), KeyAction::exit);
}

TEST(ViewerKeys, OtherKeysAndOtherCaseDoNothing) {
    // The letters l and r are left out because both of their cases are bound.
    for (unsigned char key : {'d', 'u', 'f', 'x', 'I', 'O', 'P', 'Q', 'W', 'a', ' ', '\r'}) {
        ViewState s;
        apply_key(s, key);
        SCOPED_TRACE(key);
        expect_vec(s.camera.eye, 120, 80, 60, 0);
        expect_vec(s.camera.centre, 30, 75, 0, 0);
        EXPECT_EQ(s.style, 's');
        EXPECT_EQ(s.full_screen, 0);
    }
}

TEST(ViewerProjection, AspectStaysFiniteForZeroHeight) {
    EXPECT_DOUBLE_EQ(projection_aspect(640, 480), 640.0 / 480.0);
    // A height of 0 counts as 1, hence 640 / 1.
    EXPECT_DOUBLE_EQ(projection_aspect(640, 0), 640.0);
    EXPECT_TRUE(std::isfinite(projection_aspect(0, 0)));
}

}  // namespace
}  // namespace zr70::viewer
