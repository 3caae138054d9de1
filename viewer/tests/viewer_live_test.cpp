// The viewer program against the real library, host and core, in a private
// Xvfb: it opens arm 0 (starting the host), draws the arm at rest without a
// trail, shows the trail after another client moves S2, and its keys clear
// the trail, switch to wire-frame and back, and end it with status 0.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <cmath>
#include <string>
#include <vector>

#include "viewer/tests/x_harness.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::testing::HostScope;
using zr70::viewer::testing::XvfbServer;

struct Counts {
    int filled = 0;  // not background
    int trail = 0;   // the trail's strongly red or blue colours
};

// The window's picture as the X server holds it.
Counts picture(Display* dpy, Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, w, &a);
    Counts c;
    XImage* img = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (img == nullptr) return c;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (r >= 8 || g >= 8 || b >= 8) ++c.filled;
            const bool red = r > 60 && g < 20 && r > 2 * b;
            const bool blue = b > 60 && g < 20 && b > 2 * r;
            if (red || blue) ++c.trail;
        }
    }
    XDestroyImage(img);
    return c;
}

// A few frames' time for the viewer to draw what it read.
Counts settled(Display* dpy, Window w) {
    usleep(300000);
    XSync(dpy, False);
    return picture(dpy, w);
}

TEST(ViewerLive, DrawsTheArmMovedByAnotherClientAndEndsOnEsc) {
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start());
    HostScope scope("vw");
    const std::string bin = zr70::testing::bin_folder();
    const pid_t viewer = zr70::viewer::testing::spawn_process(
        {bin + "/armview"}, {"DISPLAY=" + xvfb.display(), "LIBGL_ALWAYS_SOFTWARE=1"});
    ASSERT_GT(viewer, 0);

    Display* dpy = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(dpy, nullptr);
    Window w = 0;
    ASSERT_TRUE(zr70::testing::eventually([&] { return (w = zr70::viewer::testing::find_window_by_title(
                                                            dpy, "Virtual ZR70")) != 0; },
                                          20000));

    // This process is the other client: it attaches to the host the viewer started.
    ASSERT_EQ(zr_opn_arm(0), 0);
    ASSERT_EQ(zr_sta_sim(0), 0);
    const Counts rest = settled(dpy, w);
    EXPECT_GT(rest.filled, 10000);  // floor and arm
    EXPECT_EQ(rest.trail, 0);

    float angles[7] = {0, static_cast<float>(M_PI / 2), 0, 0, 0, 0, 0};
    ASSERT_EQ(zr_exe_axs(0, 2, angles, 0), 0);
    const Counts moved = settled(dpy, w);
    EXPECT_GT(moved.trail, 20);

    ASSERT_TRUE(zr70::viewer::testing::send_char_key(dpy, w, 'X'));
    EXPECT_EQ(settled(dpy, w).trail, 0);
    ASSERT_TRUE(zr70::viewer::testing::send_char_key(dpy, w, 'w'));
    const Counts wire = settled(dpy, w);
    ASSERT_TRUE(zr70::viewer::testing::send_char_key(dpy, w, 'q'));
    const Counts solid = settled(dpy, w);
    EXPECT_LT(wire.filled, solid.filled);

    ASSERT_TRUE(zr70::viewer::testing::send_char_key(dpy, w, 27));
    EXPECT_EQ(zr70::viewer::testing::wait_for_exit(viewer, 1000), 0);
    XCloseDisplay(dpy);
    zr_ext_sim(0);
    zr_cls_arm(0);
}

}  // namespace
