// Keyboard commands of the viewer as changes of its camera and style.
#include "viewer/view_state.hpp"

#include <cmath>

namespace zr70::viewer {
namespace {

// 180 / 3.141592, the inverse of kOrbitDegToRad. Both use the same shortened pi, so an angle taken
// from the eye converts back without a jump.
constexpr double kRadToDeg = 57.29579143313326;
constexpr double kOrbitDegToRad = 0.01745328888888889;  // 3.141592 / 180
constexpr float kLiftStep = 5.0f;
constexpr float kStrafeFactor = 0.01f;
constexpr double kOrbitStepDeg = 2.0;

// Eye and centre move together, so view direction and distance stay the same.
void lift(Camera& c, float dy) {
    c.eye.y += dy;
    c.centre.y += dy;
}

// Moves eye and centre sideways, perpendicular to the horizontal view direction.
void strafe(Camera& c, float sign) {
    // The offset is read before either point moves. Turned by 90 degrees it becomes (dz, -dx), so
    // a step is 1% of the horizontal distance: dx = 0, dz = 100 shifts x by 1.
    const float dx = c.centre.x - c.eye.x;
    const float dz = c.centre.z - c.eye.z;
    const float sx = dz;
    const float sz = -dx;
    c.eye.x += sign * kStrafeFactor * sx;
    c.eye.z += sign * kStrafeFactor * sz;
    c.centre.x += sign * kStrafeFactor * sx;
    c.centre.z += sign * kStrafeFactor * sz;
}

float distance(const Vec3f& a, const Vec3f& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// eye := centre - factor (centre - eye), each coordinate.
void scale_eye(Camera& c, float factor) {
    c.eye.x = c.centre.x - factor * (c.centre.x - c.eye.x);
    c.eye.y = c.centre.y - factor * (c.centre.y - c.eye.y);
    c.eye.z = c.centre.z - factor * (c.centre.z - c.eye.z);
}

// A full step shortens the distance by a tenth. If that would pass the minimum, the factor places
// the eye on it instead: from 1.05 times the minimum it is 1 / 1.05. At or below the minimum
// nothing moves.
void zoom_in(Camera& c) {
    const float d = distance(c.eye, c.centre);
    if (d * 0.9f >= kMinEyeDistance) {
        scale_eye(c, 0.9f);
    } else if (d > kMinEyeDistance) {
        scale_eye(c, kMinEyeDistance / d);
    }
}

// Turns the eye around the scene's y axis, not around the centre, keeping its height and its
// horizontal radius h. Angle 0 puts the eye at z = -h, and 90 degrees at about x = h.
void orbit(ViewState& s) {
    Camera& c = s.camera;
    const double h = std::sqrt(double(c.eye.x) * c.eye.x + double(c.eye.z) * c.eye.z);
    const double a = s.orbit_deg * kOrbitDegToRad;
    c.eye.x = float(h * std::sin(a));
    c.eye.z = float(-h * std::cos(a));
}

}  // namespace

KeyAction apply_key(ViewState& s, unsigned char key) {
    // Matches the angle convention of orbit(). Once known, the angle changes only with 'l' and
    // 'r', which turn from the stored value even after other keys have moved the eye.
    if (s.orbit_known == 0) {
        s.orbit_deg = std::atan2(double(s.camera.eye.x), -double(s.camera.eye.z)) * kRadToDeg;
        s.orbit_known = 1;
    }
    // Changes to the view state are made here and give none; exit, full screen and trail clearing
    // are returned for the caller to carry out.
    switch (key) {
        case 27:
            return KeyAction::exit;
        case 'D':
            lift(s.camera, -kLiftStep);
            break;
        case 'U':
            lift(s.camera, kLiftStep);
            break;
        case 'F':
            if (s.full_screen == 0) {
                s.full_screen = 1;
                return KeyAction::enter_full_screen;
            }
            s.full_screen = 0;
            return KeyAction::leave_full_screen;
        case 'L':
            strafe(s.camera, -1.0f);
            break;
        case 'R':
            strafe(s.camera, 1.0f);
            break;
        case 'X':
            return KeyAction::clear_trail;
        case 'i':
            zoom_in(s.camera);
            break;
        case 'o':
            // Not the exact inverse of 'i': a full step in and one out leave 0.99 of the distance.
            scale_eye(s.camera, 1.1f);
            break;
        case 'l':
            s.orbit_deg -= kOrbitStepDeg;
            orbit(s);
            break;
        case 'r':
            s.orbit_deg += kOrbitStepDeg;
            orbit(s);
            break;
        case 'p':
            s.camera = kAlongZCamera;
            break;
        case 'q':
            s.style = 's';
            s.camera = kDefaultCamera;
            break;
        case 'w':
            s.style = (s.style == 's') ? 'w' : 's';
            break;
        default:
            break;
    }
    return KeyAction::none;
}

double projection_aspect(int32_t width, int32_t height) {
    // A window shrunk to height 0 keeps the aspect of a one-pixel-high one.
    return double(width) / double(height > 0 ? height : 1);
}

}  // namespace zr70::viewer
