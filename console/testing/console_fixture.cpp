// The console tests' fixture.
#include "console/testing/console_fixture.hpp"

#include "console/core/globals.hpp"
#include "console/core/program.hpp"

namespace zr70::console::testing {

void ConsoleTest::SetUp() {
    ResetConsole();
    ASSERT_TRUE(start_.isValid());
    ASSERT_TRUE(settings_.isValid());
    SetSettingsFolder(settings_.path());
    StartFolder = start_.path();
    previous_end_ = SetEndProgramHandler([this] { ++ends_; });
}

void ConsoleTest::TearDown() {
    // The reset comes before the old handler returns, so that a program end set off by unloading
    // forms is still counted and does not end the test program.
    ResetConsole();
    SetEndProgramHandler(std::move(previous_end_));
}

}  // namespace zr70::console::testing
