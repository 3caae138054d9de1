// Child programs: started by absolute path only, watched and reaped through
// their process object, ended by SIGTERM and by SIGKILL when SIGTERM is
// ignored, and never signalled once reaped.
#include "platform/child_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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
    char marker[] = "/tmp/zr70_child_trap_XXXXXX";
    const int fd = mkstemp(marker);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::remove(marker);
    ChildProcess child;
    // The shell ignores SIGTERM from here on (its sleep inherits that) and
    // then says so by the marker file.
    ASSERT_EQ(
        child.start("/bin/sh", {"-c", std::string("trap '' TERM; : > ") + marker + "; exec /bin/sleep 300"}),
        kOk);
    bool trapped = false;
    for (int i = 0; i < 1000 && !trapped; ++i) {
        trapped = ::access(marker, F_OK) == 0;
        if (!trapped) usleep(10000);
    }
    ASSERT_TRUE(trapped);
    child.terminate(100);
    std::remove(marker);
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
    const int file = mkstemp(name);
    ASSERT_GE(file, 0);
    // An open descriptor without close-on-exec, at a number the shell leaves alone.
    constexpr int kKept = 57;
    ASSERT_EQ(dup2(file, kKept), kKept);
    ChildProcess child;
    ASSERT_EQ(child.start("/bin/sh", {"-c", "test -e /proc/self/fd/57 && exit 3; exit 4"}), kOk);
    ASSERT_TRUE(ends_within(child));
    EXPECT_EQ(child.exit_code(), 4);
    ::close(kKept);
    ::close(file);
    std::remove(name);
}

}  // namespace
}  // namespace zr70::platform
