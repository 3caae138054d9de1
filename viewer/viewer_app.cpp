// GLUT glue of the viewer: window, callbacks, full screen.
#include "viewer/viewer_app.hpp"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "viewer/frame_pacer.hpp"
#include "viewer/swap_control.hpp"

namespace zr70::viewer {
namespace {

Viewer* g_viewer = nullptr;
int32_t g_arm = 0;
// Set where the display offers no swap control.
std::optional<FramePacer> g_pacer;

int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void open_viewer_window(int* argc, char** argv, Viewer& v) {
    g_viewer = &v;
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowPosition(kWindowX, kWindowY);
    glutInitWindowSize(kWindowWidth, kWindowHeight);
    glutCreateWindow(kWindowTitle);
    glutSetWindowTitle(kWindowTitle);
    glutDisplayFunc(draw_scene);
    glutKeyboardFunc(handle_key);
    glutIdleFunc(idle_redraw);
    // Without swap control the loop paces itself at the display's rate.
    if (request_swap_interval_one() != 0) g_pacer.emplace(display_rate_hz());
    enable_depth_lighting();
}

void draw_scene() {
    render_frame(*g_viewer);
    glutSwapBuffers();
    if (g_viewer->host_gone) {
        std::fprintf(stderr, "armview: the simulator host of arm %d has gone; the viewer ends\n", g_arm);
        std::exit(1);
    }
}

void idle_redraw() {
    if (g_pacer) {
        const int64_t wait_ns = g_pacer->wait_before_frame_ns(steady_now_ns());
        if (wait_ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait_ns));
    }
    set_projection(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    glutPostRedisplay();
}

void handle_key(unsigned char key, int /*x*/, int /*y*/) {
    switch (apply_key(g_viewer->view, key)) {
        case KeyAction::exit:
            std::exit(0);
        case KeyAction::enter_full_screen:
            glutFullScreen();
            glutSetCursor(GLUT_CURSOR_NONE);
            break;
        case KeyAction::leave_full_screen:
            glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
            glutPositionWindow(kWindowX, kRestoredWindowY);
            glutReshapeWindow(kWindowWidth, kWindowHeight);
            break;
        case KeyAction::clear_trail:
            clear_trail(*g_viewer);
            break;
        case KeyAction::none:
            break;
    }
}

int viewer_run(int argc, char** argv, int32_t arm, OpenArmFn open_arm, Viewer& v) {
    // Opening the arm maps its shared block (and starts the simulator host when
    // none runs). Without that view there are no angles to read, so a failure
    // ends the viewer here.
    g_arm = arm;
    const int32_t opened = open_arm(arm);
    if (opened != 0) {
        std::fprintf(stderr, "armview: cannot open arm %d (error %d)\n", arm, opened);
        return 1;
    }
    if (init_trail(v) != 0) {
        std::fputs("malloc() error\n", stderr);
        return 1;
    }
    open_viewer_window(&argc, argv, v);
    run_viewer_loop();
}

void run_viewer_loop() {
    glutMainLoop();
    std::exit(0);
}

}  // namespace zr70::viewer
