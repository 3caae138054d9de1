// Frames of the viewer rendered in a private Xvfb with Mesa's software
// renderer and read back: the floor, the arm's colours, the trail after a
// move, the X, w and q keys, and keys arriving as window events.
// gtest ahead of the X headers, whose macros (None, Bool) clash with it.
// clang-format off
#include <gtest/gtest.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <GL/glxext.h>
// clang-format on

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "viewer/arm_draw.hpp"
#include "viewer/scene.hpp"
#include "viewer/swap_control.hpp"
#include "viewer/tests/x_harness.hpp"
#include "viewer/viewer_app.hpp"

// The GL driver is loaded and unloaded by the toolkit and keeps buffers it
// never frees; once unloaded its allocations have no module to be told apart
// by, so this program (and only this one) runs without leak detection. The
// viewer's own allocations are covered by the other test programs.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace zr70::viewer {
namespace {

using Image = std::vector<unsigned char>;  // RGB rows, bottom row first

// Fixed angles that count their reads.
class CountedAngleSource final : public AngleSource {
  public:
    std::array<float, kJointCount> angles_rad{};
    int reads = 0;
    int32_t read_angles(float out[kJointCount]) override {
        ++reads;
        for (int i = 0; i < kJointCount; ++i) out[i] = angles_rad[std::size_t(i)];
        return 0;
    }
};

CountedAngleSource g_source;
Viewer g_viewer(g_source);
testing::XvfbServer g_xvfb;

class WindowEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        ASSERT_TRUE(g_xvfb.start()) << "cannot start Xvfb";
        setenv("DISPLAY", g_xvfb.display().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ASSERT_EQ(init_trail(g_viewer), 0);
        static char name[] = "viewer_render_test";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        open_viewer_window(&argc, argv, g_viewer);
        for (int n = 0; n < 20; ++n) glutMainLoopEvent();  // map the window
    }
    void TearDown() override {
        // Let go of the display before its server ends, or the toolkit's
        // connection-lost handler ends the test program with status 1.
        glutDestroyWindow(glutGetWindow());
        glutExit();
        g_xvfb.stop();
    }
};

const ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

// One frame as the display callback draws it, read back before the swap.
Image frame() {
    idle_redraw();
    render_frame(g_viewer);
    glFinish();
    Image img(std::size_t(kWindowWidth) * kWindowHeight * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, img.data());
    glutSwapBuffers();
    if (const char* dir = std::getenv("VIEWER_TEST_DUMP_DIR")) {
        static int n = 0;
        const std::string path = std::string(dir) + "/frame" + std::to_string(n++) + ".ppm";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6 %d %d 255\n", kWindowWidth, kWindowHeight);
            for (int y = kWindowHeight - 1; y >= 0; --y)
                std::fwrite(&img[std::size_t(y) * kWindowWidth * 3], 1, std::size_t(kWindowWidth) * 3, f);
            std::fclose(f);
        }
    }
    return img;
}

struct Pixel {
    int r, g, b;
};
Pixel at(const Image& img, int x, int y) {
    const std::size_t i = (std::size_t(y) * kWindowWidth + std::size_t(x)) * 3;
    return {img[i], img[i + 1], img[i + 2]};
}

bool background(const Pixel& p) {
    return p.r < 8 && p.g < 8 && p.b < 8;
}
bool grey(const Pixel& p) {
    return p.r > 40 && std::abs(p.r - p.g) < 10 && std::abs(p.g - p.b) < 10;
}
bool cover(const Pixel& p) {
    return p.r > 30 && p.g > p.r + 40 && p.g > p.b + 20;
}
bool reddish(const Pixel& p) {
    return p.r > 60 && p.g < 20 && p.r > 2 * p.b;
}
bool bluish(const Pixel& p) {
    return p.b > 60 && p.g < 20 && p.b > 2 * p.r;
}

template <typename Pred>
int count(const Image& img, Pred pred, int y0 = 0, int y1 = kWindowHeight) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < kWindowWidth; ++x) n += pred(at(img, x, y)) ? 1 : 0;
    return n;
}

int differing(const Image& a, const Image& b, std::vector<Pixel>* now = nullptr) {
    int n = 0;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            const Pixel p = at(a, x, y);
            const Pixel q = at(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) {
                ++n;
                if (now != nullptr) now->push_back(q);
            }
        }
    }
    return n;
}

void reset_viewer() {
    g_source.angles_rad = {};
    g_viewer.view = ViewState{};
    for (int n = 0; n < 3; ++n) frame();
    clear_trail(g_viewer);
}

TEST(ViewerWindow, OpensAsVirtualZr70) {
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), kWindowWidth);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), kWindowHeight);
    EXPECT_EQ(glutGet(GLUT_WINDOW_DOUBLEBUFFER), 1);
    EXPECT_GT(glutGet(GLUT_WINDOW_DEPTH_SIZE), 0);
    Display* dpy = XOpenDisplay(g_xvfb.display().c_str());
    ASSERT_NE(dpy, nullptr);
    EXPECT_NE(testing::find_window_by_title(dpy, kWindowTitle), 0u);
    XCloseDisplay(dpy);
}

TEST(ViewerWindow, RestFrameShowsFloorArmAndCoversButNoTrail) {
    reset_viewer();
    const Image rest = frame();
    // The floor fills the bottom of the picture; the arm rises above the floor's
    // far edge into the black background; the covers are green.
    EXPECT_GT(count(rest, grey, 0, 40), kWindowWidth * 40 / 2);
    EXPECT_EQ(count(rest, background, 0, 40), 0);  // no fragment of the floor fails the alpha test
    EXPECT_GT(count(rest, grey, 400, kWindowHeight), 200);
    EXPECT_GT(count(rest, background, 400, kWindowHeight), kWindowWidth * 40);
    EXPECT_GT(count(rest, cover), 200);
    // Frames at rest add nothing to the trail, so the picture stays the same.
    const int32_t next = g_viewer.trail.next_index();
    for (int n = 0; n < 5; ++n) frame();
    EXPECT_EQ(g_viewer.trail.next_index(), next);
    EXPECT_EQ(differing(rest, frame()), 0);
}

TEST(ViewerWindow, TrailAppearsAfterAMoveAndXClearsIt) {
    reset_viewer();
    const Image rest = frame();
    // S2 from 0 to 90 degrees over a few frames, then back to the rest posture.
    for (int n = 1; n <= 12; ++n) {
        g_source.angles_rad[1] = float(n * M_PI / 24.0);
        frame();
    }
    g_source.angles_rad[1] = 0.0f;
    std::vector<Pixel> changed;
    const Image moved = frame();
    EXPECT_GT(differing(rest, moved, &changed), 100);
    int red = 0, blue = 0;
    for (const Pixel& p : changed) {
        red += reddish(p);
        blue += bluish(p);
    }
    EXPECT_GT(red, 10);   // the low, far part of the sweep
    EXPECT_GT(blue, 10);  // the high part near the base axis

    ASSERT_EQ(apply_key(g_viewer.view, 'X'), KeyAction::clear_trail);
    clear_trail(g_viewer);
    EXPECT_EQ(differing(rest, frame()), 0);
}

TEST(ViewerWindow, WireFrameFillsFewerPixelsAndQRestores) {
    reset_viewer();
    const Image solid = frame();
    const auto lit = [](const Pixel& p) { return !background(p); };
    apply_key(g_viewer.view, 'w');
    const Image wire = frame();
    EXPECT_LT(count(wire, lit, 100, kWindowHeight), count(solid, lit, 100, kWindowHeight) - 500);
    EXPECT_LT(count(wire, cover), count(solid, cover));
    apply_key(g_viewer.view, 'q');
    EXPECT_EQ(differing(solid, frame()), 0);
}

TEST(ViewerWindow, KeysArriveThroughTheWindow) {
    reset_viewer();
    Display* dpy = XOpenDisplay(g_xvfb.display().c_str());
    ASSERT_NE(dpy, nullptr);
    const Window w = testing::find_window_by_title(dpy, kWindowTitle);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(testing::send_char_key(dpy, w, 'w'));
    ASSERT_TRUE(testing::send_char_key(dpy, w, 'U'));
    // The server has taken both keys once the round trip is back; the
    // viewer's own connection reads them when they reach its socket, so the
    // loop turns until the second key has been handled (bounded, never timed).
    XSync(dpy, False);
    for (int n = 0; n < 5000 && g_viewer.view.camera.eye.y == 80.0f; ++n) {
        glutMainLoopEvent();
        if (g_viewer.view.camera.eye.y == 80.0f) usleep(1000);
    }
    EXPECT_EQ(g_viewer.view.style, 'w');
    EXPECT_FLOAT_EQ(g_viewer.view.camera.eye.y, 85.0f);
    XCloseDisplay(dpy);
}

TEST(ViewerWindow, FullScreenTwiceRestoresTheWindowAt100By22) {
    reset_viewer();
    handle_key('F', 0, 0);
    for (int n = 0; n < 20; ++n) glutMainLoopEvent();
    EXPECT_EQ(g_viewer.view.full_screen, 1);
    handle_key('F', 0, 0);
    for (int n = 0; n < 20; ++n) glutMainLoopEvent();
    EXPECT_EQ(g_viewer.view.full_screen, 0);
    EXPECT_EQ(glutGet(GLUT_WINDOW_X), kWindowX);
    EXPECT_EQ(glutGet(GLUT_WINDOW_Y), kRestoredWindowY);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), kWindowWidth);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), kWindowHeight);
}

// The parts and the axis markers replayed from their prepared lists give the
// picture they give drawn face by face, in every style and posture.
TEST(ViewerWindow, PreparedGeometryDrawsTheSamePictureAsFaceByFace) {
    struct Case {
        const char* name;
        std::array<float, kJointCount> angles_rad;
        unsigned char style_key;  // 'q' solid, 'w' wire frame
    };
    const Case cases[] = {
        {"rest, solid", {}, 'q'},
        {"rest, wire frame", {}, 'w'},
        {"bent, solid", {0.4f, 0.7f, -0.3f, 1.1f, 0.5f, -0.8f, 0.9f}, 'q'},
        {"bent, wire frame", {0.4f, 0.7f, -0.3f, 1.1f, 0.5f, -0.8f, 0.9f}, 'w'},
        {"stretched back, solid", {-2.0f, -1.2f, 0.6f, -0.4f, -1.5f, 1.3f, -0.2f}, 'q'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_viewer();
        apply_key(g_viewer.view, c.style_key);
        g_source.angles_rad = c.angles_rad;
        const Image prepared = frame();
        set_prepared_drawing(false);
        const Image face_by_face = frame();
        set_prepared_drawing(true);
        EXPECT_GT(count(prepared, cover), 0);
        EXPECT_EQ(differing(face_by_face, prepared), 0);
        EXPECT_EQ(differing(prepared, frame()), 0) << "the lists replay alike";
    }
    g_source.angles_rad = {};
}

// One turn of the toolkit's loop as it runs: the idle callback, then the
// window's events and the frame it asked for, if any.
void loop_turn() {
    idle_redraw();
    glutMainLoopEvent();
}

int g_frames_drawn = 0;
void counted_draw_scene() {
    ++g_frames_drawn;
    draw_scene();
}

TEST(ViewerWindow, DrawsAFrameOnlyWhenSomethingItShowsHasChanged) {
    reset_viewer();
    glutDisplayFunc(counted_draw_scene);
    for (int n = 0; n < 5; ++n) loop_turn();  // what was pending before
    struct Step {
        const char* name;
        void (*change)();
        int min_frames, max_frames;  // over the ten turns after the change
    };
    const Step steps[] = {
        {"a still arm", [] {}, 0, 0},
        {"an angle moves", [] { g_source.angles_rad[3] = 0.3f; }, 1, 1},
        {"the same angles again", [] { g_source.angles_rad[3] = 0.3f; }, 0, 0},
        {"a key", [] { handle_key('U', 0, 0); }, 1, 1},
        {"a key that changes nothing", [] { handle_key('z', 0, 0); }, 1, 1},
        {"the window's size", [] { glutReshapeWindow(kWindowWidth - 40, kWindowHeight - 30); }, 1, 3},
        {"the window's size back", [] { glutReshapeWindow(kWindowWidth, kWindowHeight); }, 1, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        g_frames_drawn = 0;
        const int reads = g_source.reads;
        for (int n = 0; n < 10; ++n) loop_turn();
        EXPECT_GE(g_frames_drawn, step.min_frames);
        EXPECT_LE(g_frames_drawn, step.max_frames);
        EXPECT_EQ(g_source.reads - reads, 10) << "the angles are read once a turn";
    }
    glutDisplayFunc(draw_scene);
    g_source.angles_rad = {};
    g_viewer.view = ViewState{};
}

TEST(ViewerWindow, AsksForASwapIntervalOfOneWhereOffered) {
    Display* dpy = glXGetCurrentDisplay();
    ASSERT_NE(dpy, nullptr);
    const std::string ext = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
    const auto offers = [&ext](const std::string& name) {
        return (" " + ext + " ").find(" " + name + " ") != std::string::npos;
    };
    const bool offered = offers("GLX_EXT_swap_control") || offers("GLX_MESA_swap_control");
    // Xvfb's software path may offer neither; then the redraw stays unpaced.
    const int32_t r = request_swap_interval_one();
    EXPECT_EQ(r, offered ? 0 : -1);
    if (r == 0 && offers("GLX_EXT_swap_control")) {
        unsigned int interval = 0;
        glXQueryDrawable(dpy, glXGetCurrentDrawable(), GLX_SWAP_INTERVAL_EXT, &interval);
        EXPECT_EQ(interval, 1u);
    }
}

TEST(ViewerWindow, ZeroHeightProjectionStaysFinite) {
    set_projection(640, 0);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    for (float v : m) EXPECT_TRUE(std::isfinite(v));
    set_projection(kWindowWidth, kWindowHeight);
}

}  // namespace
}  // namespace zr70::viewer
