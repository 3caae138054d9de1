// Child programs: started by absolute path only, watched and reaped through
// their process object, ended by SIGTERM and by SIGKILL when SIGTERM is
// ignored, and never signalled once reaped.
#include "platform/child_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/errors.hpp"

namespace zr70::platform {
namespace {

// Bounded wait: up to attempts looks at the child, 10 ms apart.
bool ends_within(ChildProcess& child, int attempts = 1000) {
    for (int i = 0; i < attempts; ++i) {
        if (child.has_ended()) return true;
        usleep(10000);
    }
    return false;
}

TEST(ChildProcess, StartsOnlyAnAbsolutePathThatExists) {
    ChildProcess child;
    EXPECT_EQ(child.start("sleep", {"5"}), kErrArgument);  // never searched for in PATH
    EXPECT_EQ(child.start("bin/sleep", {"5"}), kErrArgument);
    EXPECT_EQ(child.start("/nonexistent/folder/pendant", {}), kErrNotFound);
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.pid(), -1);
}

TEST(ChildProcess, ExitStatusOfAnEndedChildAndItIsReaped) {
    ChildProcess child;
    ASSERT_EQ(child.start("/bin/sh", {"-c", "exit 7"}), kOk);
    const pid_t pid = child.pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(ends_within(child));
    EXPECT_EQ(child.exit_code(), 7);
    EXPECT_EQ(child.pid(), -1);
    // Reaped: no zombie of it is left for waitpid.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(ChildProcess, TerminateEndsARunningChildAndReapsIt) {
    ChildProcess child;
    ASSERT_EQ(child.start("/bin/sleep", {"300"}), kOk);
    const pid_t pid = child.pid();
    EXPECT_TRUE(child.running());
    EXPECT_EQ(child.start("/bin/sleep", {"300"}), kErrState);  // one child per object
    child.terminate(5000);
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.exit_code(), 128 + SIGTERM);
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
}

TEST(ChildProcess, AChildThatIgnoresSigtermIsKilledAfterTheGraceTime) {
    ChildProcess child;
    // The shell ignores SIGTERM from here on and its sleep inherits that.
    ASSERT_EQ(child.start("/bin/sh", {"-c", "trap '' TERM; exec /bin/sleep 300"}), kOk);
    // Give the shell its turn to set the trap before the signal comes.
    usleep(200000);
    child.terminate(100);
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.exit_code(), 128 + SIGKILL);
}

TEST(ChildProcess, TheChildStartsWithDefaultSignalsEvenWhenTheStarterIgnoresThem) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    sigaction(SIGTERM, &ignore, &before);
    ChildProcess child;
    const int started = child.start("/bin/sleep", {"300"});
    sigaction(SIGTERM, &before, nullptr);
    ASSERT_EQ(started, kOk);
    child.terminate(5000);
    EXPECT_EQ(child.exit_code(), 128 + SIGTERM);
}

TEST(ChildProcess, AReapedChildIsNeverSignalledAgain) {
    ChildProcess child;
    ASSERT_EQ(child.start("/bin/sh", {"-c", "exit 0"}), kOk);
    ASSERT_TRUE(ends_within(child));
    // Another terminate finds nothing to end: no signal goes to the old pid,
    // whoever has it now.
    child.terminate(0);
    EXPECT_EQ(child.exit_code(), 0);
    EXPECT_EQ(child.pid(), -1);
}

TEST(ChildProcess, NoDescriptorOfTheStarterCrossesIntoTheChild) {
    char name[] = "/tmp/zr70_child_fd_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);  // not close-on-exec
    const std::string report = std::string(name) + ".out";
    ChildProcess child;
    ASSERT_EQ(child.start("/bin/sh", {"-c", "ls /proc/self/fd > " + report}), kOk);
    ASSERT_TRUE(ends_within(child));
    std::ifstream in(report);
    std::string entry;
    int count = 0;
    while (in >> entry) {
        // 0, 1, 2, the descriptor of the report and the one of the listing.
        EXPECT_NE(entry, std::to_string(fd));
        ++count;
    }
    EXPECT_LE(count, 5);
    ::close(fd);
    std::remove(name);
    std::remove(report.c_str());
}

}  // namespace
}  // namespace zr70::platform
