// The fixture of console tests: the whole console reset before and after each
// test (every form and its form-level values, the session's globals), a start
// folder and a settings folder of the test's own, and the program's end
// counted instead of ending the test program.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

namespace zr70::console::testing {

class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // How many times the program was ended (EndProgram) in this test.
    int ends() const { return ends_; }
    // The test's start folder (StartFolder, and the current directory's stand-in).
    QString start_folder() const { return start_.path(); }

  private:
    QTemporaryDir start_;
    QTemporaryDir settings_;
    int ends_ = 0;
    std::function<void()> previous_end_;
};

}  // namespace zr70::console::testing
