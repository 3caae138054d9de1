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
// Paces the loop's turns at the display's rate: the frames drawn and, while
// nothing changes, the reads of the angles.
std::optional<FramePacer> g_pacer;
// The window size the projection was last set for.
int g_projected_width = -1;
int g_projected_height = -1;

int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void project_for_window() {
    g_projected_width = glutGet(GLUT_WINDOW_WIDTH);
    g_projected_height = glutGet(GLUT_WINDOW_HEIGHT);
    set_projection(g_projected_width, g_projected_height);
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
    // A swap interval of one paces the frames drawn; the pacer also paces the
    // turns that draw nothing.
    request_swap_interval_one();
    g_pacer.emplace(display_rate_hz());
    g_projected_width = g_projected_height = -1;
    v.redraw_needed = true;
    enable_depth_lighting();
}

void draw_scene() {
    // The toolkit also asks for a frame by itself (the window was exposed or
    // resized): the projection follows the window's size then too.
    if (glutGet(GLUT_WINDOW_WIDTH) != g_projected_width || glutGet(GLUT_WINDOW_HEIGHT) != g_projected_height)
        project_for_window();
    render_frame(*g_viewer);
    glutSwapBuffers();
    g_viewer->redraw_needed = false;
}

void idle_redraw() {
    if (g_pacer) {
        const int64_t wait_ns = g_pacer->wait_before_frame_ns(steady_now_ns());
        if (wait_ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait_ns));
    }
    Viewer& v = *g_viewer;
    if (advance_frame_state(v)) v.redraw_needed = true;
    if (v.host_gone) {
        std::fprintf(stderr, "armview: the simulator host of arm %d has gone; the viewer ends\n", g_arm);
        std::exit(1);
    }
    if (glutGet(GLUT_WINDOW_WIDTH) != g_projected_width || glutGet(GLUT_WINDOW_HEIGHT) != g_projected_height)
        v.redraw_needed = true;
    // A frame is drawn only when something it shows has changed.
    if (!v.redraw_needed) return;
    project_for_window();
    glutPostRedisplay();
}

void handle_key(unsigned char key, int /*x*/, int /*y*/) {
    g_viewer->redraw_needed = true;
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
