// The viewer's frame loop under a private Xvfb with software GL, in this
// process: frames drawn per second and the processor time the process spends
// on them (in cores), with the viewer's own window, callbacks and pacing, for
// a still arm (goal at most 0.02 of a core) and an arm in continuous motion
// (goal at most 0.25 of a core at 60 frames a second). swap_control tells
// whether the display offered a swap interval.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "viewer/scene.hpp"
#include "viewer/swap_control.hpp"
#include "viewer/tests/x_harness.hpp"
#include "viewer/viewer_app.hpp"

namespace {

using zr70::viewer::FixedAngleSource;
using zr70::viewer::Viewer;

int g_frames = 0;

void counted_draw() {
    zr70::viewer::draw_scene();
    ++g_frames;
}

// One turn of the toolkit's main loop: its idle callback, then its events
// (the redisplay the idle callback posted among them).
void frame_loop_step() {
    zr70::viewer::idle_redraw();
    glutMainLoopEvent();
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

FixedAngleSource g_source;
Viewer g_viewer(g_source);
bool g_window = false;
bool g_swap_control = false;

// Five seconds of the loop after half a second to settle; `moving` turns S1 a
// little on every turn of the loop.
void run_frame_loop(benchmark::State& state, bool moving) {
    if (!g_window) {
        state.SkipWithError("no viewer window");
        return;
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        g_source.angles_rad = {};
        const Clock::time_point warm = Clock::now() + std::chrono::milliseconds(500);
        while (Clock::now() < warm) frame_loop_step();
        g_frames = 0;
        const double cpu_begin = cpu_seconds();
        const Clock::time_point begin = Clock::now();
        for (int turn = 1; Clock::now() - begin < std::chrono::seconds(5); ++turn) {
            frame_loop_step();
            if (moving) g_source.angles_rad[0] = static_cast<float>(turn % 360) * 0.01f;
        }
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        const double cpu = cpu_seconds() - cpu_begin;
        state.SetIterationTime(wall);
        state.counters["fps"] = g_frames / wall;
        state.counters["cpu_cores"] = cpu / wall;
        state.counters["swap_control"] = g_swap_control ? 1 : 0;
    }
}

void BM_ViewerStillArm(benchmark::State& state) {
    run_frame_loop(state, false);
}
BENCHMARK(BM_ViewerStillArm)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_ViewerArmInMotion(benchmark::State& state) {
    run_frame_loop(state, true);
}
BENCHMARK(BM_ViewerArmInMotion)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    zr70::viewer::testing::XvfbServer xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (zr70::viewer::init_trail(g_viewer) == 0) {
        int glut_argc = 1;
        char name[] = "viewer_fps_bench";
        char* glut_argv[] = {name, nullptr};
        zr70::viewer::open_viewer_window(&glut_argc, glut_argv, g_viewer);
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
        glutDisplayFunc(counted_draw);
        g_swap_control = zr70::viewer::request_swap_interval_one() == 0;
        g_window = true;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
