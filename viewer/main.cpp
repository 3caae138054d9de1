// armview: draws arm 0 in 3D from its joint angles while any other client
// drives it. The command line goes to the toolkit; there are no own options.
#include <cstdio>

#include "viewer/viewer_app.hpp"
#include "viewer/zrlib_binding.hpp"

namespace zr70::viewer {
namespace {

constexpr int32_t kArm = 0;

ArmLibrary g_library;

int32_t open_viewer_arm(int32_t arm) {
    return g_library.open_arm(arm);
}

int viewer_main(int argc, char** argv) {
    if (bind_arm_library(g_library) != 0) {
        std::fprintf(stderr, "armview: the arm library lacks ordinal %d or %d\n", kOrdinalOpenArm,
                     kOrdinalGetAngles);
        return 1;
    }
    static LibraryAngleSource source(g_library, kArm);
    static Viewer viewer(source);  // camera at its default, angles 0
    return viewer_run(argc, argv, kArm, open_viewer_arm, viewer);
}

}  // namespace
}  // namespace zr70::viewer

int main(int argc, char** argv) {
    return zr70::viewer::viewer_main(argc, argv);
}
