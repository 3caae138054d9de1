// Start-up of the viewer program with a stand-in for the arm library's open.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "viewer/viewer_app.hpp"

namespace zr70::viewer {
namespace {

int g_open_calls = 0;
int32_t g_open_arm = -1;

int32_t failing_open(int32_t arm) {
    ++g_open_calls;
    g_open_arm = arm;
    return -90;  // no simulator host window after the start
}

TEST(ViewerStartup, FailedOpenEndsBeforeAnyWindowWithAMessage) {
    FixedAngleSource source;
    Viewer viewer(source);
    static char name[] = "armview";
    static char* argv[] = {name, nullptr};
    ::testing::internal::CaptureStderr();
    const int status = viewer_run(1, argv, 0, failing_open, viewer);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(g_open_calls, 1);
    EXPECT_EQ(g_open_arm, 0);
    EXPECT_NE(err.find("cannot open arm 0 (error -90)"), std::string::npos) << err;
    EXPECT_FALSE(viewer.trail.allocated());
    EXPECT_EQ(glutGet(GLUT_INIT_STATE), 0);  // the toolkit was never started
}

}  // namespace
}  // namespace zr70::viewer
