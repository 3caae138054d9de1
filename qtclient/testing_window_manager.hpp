// Tests of the Qt clients that need X11 under a real window manager (which
// window is stacked above which, the hints a window carries): run on the
// offscreen platform like every other test, such a test starts a virtual X
// server of its own (Xvfb, on a display number it finds free) with openbox on
// it, runs itself again in a child process of the same test program on that
// display, takes the child's outcome as its own, and ends both servers by
// their pids. In the child (or on a developer's X display with a window
// manager) the test's body runs in place.
//
//   TEST(Suite, Name) {
//       ZR70_UNDER_WINDOW_MANAGER();
//       ... the body, on X11 under a window manager ...
//   }
//
// Without Xvfb or openbox the test is skipped, except in CI (CI=true), where
// it fails: the test command installs both.
#pragma once

#include <gtest/gtest.h>

namespace zr70::forms::testing {

enum class WindowManagerRun {
    Here,         // on X11 under a window manager: the body runs in this process
    Done,         // run in a child on a display of its own (or failed to); its outcome is recorded
    Unavailable,  // no Xvfb or openbox on this machine, outside CI
};

// Set in the child's environment: it must find the window manager, or fail.
inline constexpr const char* kUnderWindowManagerVariable = "ZR70_UNDER_WINDOW_MANAGER";

WindowManagerRun RunUnderWindowManager();

}  // namespace zr70::forms::testing

#define ZR70_UNDER_WINDOW_MANAGER()                                                            \
    switch (::zr70::forms::testing::RunUnderWindowManager()) {                                 \
        case ::zr70::forms::testing::WindowManagerRun::Here:                                   \
            break;                                                                             \
        case ::zr70::forms::testing::WindowManagerRun::Done:                                   \
            return;                                                                            \
        case ::zr70::forms::testing::WindowManagerRun::Unavailable:                            \
            GTEST_SKIP() << "Xvfb or openbox is not installed (outside CI the test may skip)"; \
    }
