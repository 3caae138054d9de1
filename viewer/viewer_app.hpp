// The viewer's GLUT window and callbacks around one program-wide Viewer.
#pragma once

#include <cstdint>

#include "viewer/scene.hpp"

namespace zr70::viewer {

inline constexpr const char* kWindowTitle = "Virtual ZR70";
inline constexpr int kWindowX = 100;
inline constexpr int kWindowY = 2;
inline constexpr int kWindowWidth = 640;
inline constexpr int kWindowHeight = 480;
inline constexpr int kRestoredWindowY = 22;  // where F puts the window back

// Initialises the toolkit with the command line, creates the window "Virtual
// ZR70" (double-buffered RGB with depth, 640 x 480 at (100, 2)), registers the
// display, keyboard and idle callbacks on `v`, and switches on depth testing
// and lighting. `v` must outlive the window.
void open_viewer_window(int* argc, char** argv, Viewer& v);

// The callbacks, on the Viewer given to open_viewer_window.
void draw_scene();
void idle_redraw();
void handle_key(unsigned char key, int x, int y);

// Enters the toolkit's main loop; does not return.
[[noreturn]] void run_viewer_loop();

// The program's start-up: opens arm `arm` with `open_arm`, fills the trail,
// opens the window and runs the loop; the loop ends the program with status 1
// after a message on standard error once the arm's host has gone. Returns only when start-up fails, with
// status 1 after a message on standard error and before any window exists.
using OpenArmFn = int32_t (*)(int32_t arm);
int viewer_run(int argc, char** argv, int32_t arm, OpenArmFn open_arm, Viewer& v);

}  // namespace zr70::viewer
