// armview: draws arm 0 in 3D from its joint angles while any other client
// drives it. The command line goes to the toolkit; there are no own options.
#include <cstdio>
#include <cstdlib>

#include "viewer/viewer_app.hpp"
#include "viewer/zrlib_binding.hpp"

namespace zr70::viewer {
namespace {

constexpr int32_t kArm = 0;

// Opens the arm; the library then maps the arm's shared block (and starts the
// simulator host when none runs). Without that view zr_get_agl has nothing to
// read, so a failure ends the viewer before any window exists.
int32_t open_viewer_arm(const ArmLibrary& lib) {
    return lib.open_arm(kArm);
}

int viewer_main(int argc, char** argv) {
    ArmLibrary lib;
    if (bind_arm_library(lib) != 0) {
        std::fprintf(stderr, "armview: the arm library lacks ordinal %d or %d\n", kOrdinalOpenArm,
                     kOrdinalGetAngles);
        return 1;
    }
    static LibraryAngleSource source(lib, kArm);
    static Viewer viewer(source);  // camera at its default, angles 0

    const int32_t opened = open_viewer_arm(lib);
    if (opened != 0) {
        std::fprintf(stderr, "armview: cannot open arm %d (error %d)\n", kArm, opened);
        return 1;
    }
    if (init_trail(viewer) != 0) {
        std::fputs("malloc() error\n", stderr);
        return 1;
    }
    open_viewer_window(&argc, argv, viewer);
    run_viewer_loop();
}

}  // namespace
}  // namespace zr70::viewer

int main(int argc, char** argv) {
    return zr70::viewer::viewer_main(argc, argv);
}
