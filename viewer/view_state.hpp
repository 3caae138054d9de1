// The viewer's camera, drawing style and full-screen flag, and the keyboard
// commands that change them. Pure state: the window effects are the caller's.
#pragma once

#include <cstdint>

namespace zr70::viewer {

struct Vec3f {
    float x;
    float y;
    float z;
};

// Camera in scene coordinates (units of 10 mm, y up).
struct Camera {
    Vec3f eye;
    Vec3f centre;
    Vec3f up;
};

inline constexpr Camera kDefaultCamera{{120.0f, 80.0f, 60.0f}, {30.0f, 75.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
inline constexpr Camera kAlongZCamera{{0.0f, 60.0f, -150.0f}, {0.0f, 75.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};

// Zoom-in stops at this eye-to-centre distance (scene units), so that the view
// direction never shrinks to nothing.
inline constexpr float kMinEyeDistance = 1.0f;

struct ViewState {
    Camera camera = kDefaultCamera;
    double orbit_deg = 0.0;   // eye angle about the vertical axis through the origin
    int32_t orbit_known = 0;  // 1 once the first key event has taken the orbit angle
    int32_t full_screen = 0;  // 1 while the window fills the screen
    char style = 's';         // 's' solid, 'w' wire frame
};

// What the caller must do with the window or the trail after a key.
enum class KeyAction { none, exit, enter_full_screen, leave_full_screen, clear_trail };

// Applies one character key (upper and lower case are different commands).
KeyAction apply_key(ViewState& state, unsigned char key);

// Perspective of the window: vertical field of view, clip planes, and the
// aspect ratio, which stays finite for a window of height 0.
inline constexpr double kFieldOfViewDeg = 63.0;
inline constexpr double kNearPlane = 0.3;
inline constexpr double kFarPlane = 500.0;
double projection_aspect(int32_t width, int32_t height);

}  // namespace zr70::viewer
