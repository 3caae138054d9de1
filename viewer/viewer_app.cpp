// GLUT glue of the viewer: window, callbacks, full screen.
#include "viewer/viewer_app.hpp"

#include <GL/freeglut.h>

#include <cstdlib>

#include "viewer/swap_control.hpp"

namespace zr70::viewer {
namespace {

Viewer* g_viewer = nullptr;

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
    (void)request_swap_interval_one();  // without it the loop runs unpaced, as before
    enable_depth_lighting();
}

void draw_scene() {
    render_frame(*g_viewer);
    glutSwapBuffers();
}

void idle_redraw() {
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

void run_viewer_loop() {
    glutMainLoop();
    std::exit(0);
}

}  // namespace zr70::viewer
