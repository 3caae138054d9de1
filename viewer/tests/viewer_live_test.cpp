// The viewer program against the real library, host and core, in a private
// Xvfb: it opens arm 0 (starting the host), draws the arm at rest without a
// trail, shows the trail after another client moves S2, and its keys clear
// the trail, switch to wire-frame and back, and end it with status 0.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <signal.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/tests/x_harness.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::testing::HostScope;
using zr70::viewer::testing::XvfbServer;

struct Counts {
    int filled = 0;       // not background
    int cover = 0;        // the covers' green
    int trail = 0;        // strongly red or blue: the trail, and the axis markers
    uint64_t digest = 0;  // of every pixel, to tell pictures apart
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
            c.digest = c.digest * 1099511628211ULL + (p & 0xffffff);
            if (r >= 8 || g >= 8 || b >= 8) ++c.filled;
            if (r > 30 && g > r + 40 && g > b + 20) ++c.cover;
            const bool red = r > 60 && g < 20 && r > 2 * b;
            const bool blue = b > 60 && g < 20 && b > 2 * r;
            if (red || blue) ++c.trail;
        }
    }
    if (const char* dir = std::getenv("VIEWER_LIVE_DUMP")) {
        static int n = 0;
        const std::string path = std::string(dir) + "/live" + std::to_string(n++) + ".ppm";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6 %d %d 255\n", a.width, a.height);
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x) {
                    const unsigned long p = XGetPixel(img, x, y);
                    const unsigned char rgb[3] = {static_cast<unsigned char>((p >> 16) & 0xff),
                                                  static_cast<unsigned char>((p >> 8) & 0xff),
                                                  static_cast<unsigned char>(p & 0xff)};
                    std::fwrite(rgb, 1, 3, f);
                }
            std::fclose(f);
        }
    }
    XDestroyImage(img);
    return c;
}

// The picture once the viewer has drawn what it read: it shows what `shows` expects and stays the
// same between two looks. The bound only ends a test whose viewer never gets there.
template <class Shows>
Counts settled(Display* dpy, Window w, Shows shows) {
    Counts last;
    bool have_last = false;
    for (int look = 0; look < 1500; ++look) {
        XSync(dpy, False);
        const Counts now = picture(dpy, w);
        if (have_last && now.digest == last.digest && shows(now)) return now;
        last = now;
        have_last = true;
        usleep(20000);
    }
    return last;
}

// The viewer on the private display, drawing in software. The GL driver keeps
// buffers it never frees at exit; the viewer's own allocations are checked by
// the other viewer tests.
pid_t start_viewer(const XvfbServer& xvfb) {
    return zr70::viewer::testing::spawn_process({zr70::testing::bin_folder() + "/armview"},
                                                {"DISPLAY=" + xvfb.display(), "LIBGL_ALWAYS_SOFTWARE=1",
                                                 "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
}

TEST(ViewerLive, DrawsTheArmMovedByAnotherClientAndEndsOnEsc) {
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start());
    HostScope scope("vw");
    const pid_t viewer = start_viewer(xvfb);
    ASSERT_GT(viewer, 0);

    Display* dpy = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(dpy, nullptr);
    Window w = 0;
    ASSERT_TRUE(zr70::testing::eventually(
        [&] { return (w = zr70::viewer::testing::find_window_by_title(dpy, "Virtual ZR70")) != 0; }, 20000));

    // This process is the other client: it attaches to the host the viewer started.
    ASSERT_EQ(zr_opn_arm(0), 0);
    ASSERT_EQ(zr_sta_sim(0), 0);
    const Counts rest = settled(dpy, w, [](const Counts& c) { return c.filled > 10000 && c.cover > 500; });
    EXPECT_GT(rest.filled, 10000);  // floor and arm
    EXPECT_GT(rest.cover, 500);

    float angles[7] = {0, static_cast<float>(M_PI / 2), 0, 0, 0, 0, 0};
    ASSERT_EQ(zr_exe_axs(0, 2, angles, 0), 0);
    // At rest only the axis markers are red and blue; the move adds the trail.
    const Counts moved = settled(dpy, w, [&](const Counts& c) { return c.trail > rest.trail + 50; });
    EXPECT_GT(moved.trail, rest.trail + 50);

    ASSERT_TRUE(zr70::viewer::testing::send_char_key(dpy, w, 'X'));
    const Counts cleared = settled(dpy, w, [&](const Counts& c) { return c.trail <= rest.trail + 5; });
    EXPECT_LE(cleared.trail, rest.trail + 5);
    ASSERT_TRUE(zr70::viewer::testing::send_char_key(dpy, w, 'w'));
    const Counts wire = settled(dpy, w, [&](const Counts& c) { return c.digest != cleared.digest; });
    ASSERT_TRUE(zr70::viewer::testing::send_char_key(dpy, w, 'q'));
    const Counts solid = settled(dpy, w, [&](const Counts& c) { return c.digest == cleared.digest; });
    // Wire-frame changes the picture; q brings the solid one back as it was.
    EXPECT_NE(wire.digest, cleared.digest);
    EXPECT_NE(wire.cover, cleared.cover);
    EXPECT_EQ(solid.digest, cleared.digest);

    ASSERT_TRUE(zr70::viewer::testing::send_char_key(dpy, w, 27));
    EXPECT_EQ(zr70::viewer::testing::wait_for_exit(viewer, 1000), 0);
    XCloseDisplay(dpy);
    zr_ext_sim(0);
    zr_cls_arm(0);
}

TEST(ViewerLive, EndsWhenTheHostHasGone) {
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start());
    HostScope scope("vg");
    const pid_t viewer = start_viewer(xvfb);
    ASSERT_GT(viewer, 0);
    Display* dpy = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(zr70::testing::eventually(
        [&] { return zr70::viewer::testing::find_window_by_title(dpy, "Virtual ZR70") != 0; }, 20000));
    const std::vector<pid_t> hosts = zr70::testing::hosts_in_scope(scope.scope(), "0");
    ASSERT_EQ(hosts.size(), 1u);
    ASSERT_EQ(kill(hosts[0], SIGKILL), 0);
    // Bounded only as a guard against a hang; the status is what is checked.
    const int status = zr70::viewer::testing::wait_for_exit(viewer, 3000);
    EXPECT_EQ(status, 1);
    if (status == -1) zr70::viewer::testing::end_process(viewer);
    XCloseDisplay(dpy);
}

}  // namespace
