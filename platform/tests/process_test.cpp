// Process start: readiness through the inherited pipe, a session of the
// program's own, the time limit, and programs that end or do not exist.
#include "platform/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "platform/timer.hpp"

namespace zr70::platform {
namespace {

// This test program doubles as the started program: with the first argument
// "--started-child=<how>" it plays that part before the tests ever run.
std::vector<std::string> own_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
}

[[noreturn]] void play_child(const std::string& how, const std::string& report) {
    if (how == "ready") {
        std::FILE* out = std::fopen(report.c_str(), "w");
        if (out != nullptr) {
            std::fprintf(out, "%d %d %d\n", static_cast<int>(getpid()), static_cast<int>(getsid(0)),
                         std::getenv(kReadyFdVariable) != nullptr ? 1 : 0);
            std::fclose(out);
        }
        const int rc = signal_ready();
        if (std::getenv(kReadyFdVariable) != nullptr) _exit(3);
        if (rc != kOk) _exit(2);
        sleep(30);
        _exit(0);
    }
    if (how == "never") {
        sleep(30);
        _exit(0);
    }
    _exit(0);  // "exit": ends at once without signalling
}

const bool child_role_played = [] {
    const std::vector<std::string> args = own_arguments();
    const std::string prefix = "--started-child=";
    if (args.size() >= 3 && args[1].compare(0, prefix.size(), prefix) == 0)
        play_child(args[1].substr(prefix.size()), args[2]);
    return false;
}();

std::string self_path() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    return path;
}

class StartProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zr70-process-test-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        report_ = pattern;
    }
    void TearDown() override {
        for (pid_t pid : started_)
            if (pid > 0) kill(pid, SIGKILL);
        unlink(report_.c_str());
    }

    std::string report_;
    std::vector<pid_t> started_;
};

TEST_F(StartProcessTest, ReadinessIsSeenAndTheProgramRunsInItsOwnSession) {
    pid_t pid = -1;
    ASSERT_EQ(start_process(self_path(), {"--started-child=ready", report_}, 5000, &pid), kOk);
    started_.push_back(pid);
    ASSERT_GT(pid, 0);
    std::ifstream in(report_);
    int reported_pid = 0, session = 0, pipe_inherited = 0;
    ASSERT_TRUE(in >> reported_pid >> session >> pipe_inherited);
    EXPECT_EQ(reported_pid, pid);
    // A new session (made by the intermediate process, so the program cannot
    // regain a controlling terminal), apart from the starter's.
    EXPECT_NE(session, getsid(0));
    EXPECT_NE(getpgid(pid), getpgrp());
    EXPECT_EQ(pipe_inherited, 1);
    EXPECT_EQ(kill(pid, 0), 0) << "still running after readiness";
    // Not our child: it is reparented, so nothing is left for us to reap.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string skip;
    int parent = 0;
    stat >> skip >> skip >> skip >> parent;
    EXPECT_NE(parent, getpid());
}

TEST_F(StartProcessTest, TimeLimitIsHonouredWithAProgramThatNeverSignals) {
    pid_t pid = -1;
    const int64_t before = performance_counter();
    EXPECT_EQ(start_process(self_path(), {"--started-child=never", report_}, 300, &pid), kErrTimeout);
    const int64_t waited_ms = (performance_counter() - before) / 1000000;
    started_.push_back(pid);
    EXPECT_GT(pid, 0);
    EXPECT_GE(waited_ms, 300);
    EXPECT_EQ(kill(pid, 0), 0) << "the program is left running for the caller to decide";
}

TEST_F(StartProcessTest, ProgramThatEndsWithoutSignallingIsReportedAtOnce) {
    pid_t pid = -1;
    EXPECT_EQ(start_process(self_path(), {"--started-child=exit", report_}, 20000, &pid), kErrEnded);
}

TEST_F(StartProcessTest, ArgumentsArePassedExactlyWithoutAShell) {
    // A shell would expand these; the program must see them as they stand.
    const std::string out = report_;
    pid_t pid = -1;
    ASSERT_EQ(
        start_process("/bin/sh", {"-c", "printf '%s|%s' \"$0\" \"$1\" > " + out, "$HOME;x", "*"}, 2000, &pid),
        kErrEnded);
    // sh -c ran the one command given; its $0 and $1 arrived untouched.
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(out);
        std::string text;
        std::getline(in, text);
        if (!text.empty()) {
            EXPECT_EQ(text, "$HOME;x|*");
            return;
        }
        usleep(10000);
    }
    ADD_FAILURE() << "the program wrote nothing";
}

TEST_F(StartProcessTest, MissingProgramAndBadArgumentsAreRefused) {
    pid_t pid = 123;
    EXPECT_EQ(start_process("/nonexistent/simhost", {}, 100, &pid), kErrNotFound);
    EXPECT_EQ(pid, -1);
    EXPECT_EQ(start_process("", {}, 100, &pid), kErrArgument);
    EXPECT_EQ(start_process(self_path(), {}, -1, &pid), kErrArgument);
    EXPECT_EQ(start_process(self_path(), {}, 100, nullptr), kErrArgument);
}

// What was opened runs: a program renamed over the opened one's name after the open is not the
// one started, whether the program is this test binary or a script (whose interpreter reads it
// through the descriptor).
TEST_F(StartProcessTest, TheProgramOpenedRunsWhateverItsNameNamesByNow) {
    char pattern[] = "/tmp/zr70-process-fd-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string program = folder + "/simhost";
    const std::string planted = folder + "/planted";
    auto write_script = [](const std::string& path, const std::string& text) {
        std::ofstream(path) << "#!/bin/sh\n" << text << "\n";
        return chmod(path.c_str(), 0755) == 0;
    };

    // A script: it writes its own mark and ends without signalling.
    ASSERT_TRUE(write_script(program, "echo opened > \"$1\""));
    int fd = ::open(program.c_str(), O_PATH | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(write_script(planted, "echo planted > \"$1\""));
    ASSERT_EQ(rename(planted.c_str(), program.c_str()), 0);
    pid_t pid = -1;
    EXPECT_EQ(start_process_fd(fd, program, {report_}, 20000, &pid), kErrEnded);
    std::string mark;
    std::ifstream(report_) >> mark;
    EXPECT_EQ(mark, "opened");
    close(fd);

    // This test program, opened, then a script renamed over its copy's name: the program runs,
    // becomes ready, and is the file that was opened.
    std::filesystem::copy_file(self_path(), program, std::filesystem::copy_options::overwrite_existing);
    fd = ::open(program.c_str(), O_PATH | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat opened {};
    ASSERT_EQ(fstat(fd, &opened), 0);
    ASSERT_TRUE(write_script(planted, "echo planted > \"$2\""));
    ASSERT_EQ(rename(planted.c_str(), program.c_str()), 0);
    EXPECT_EQ(start_process_fd(fd, program, {"--started-child=ready", report_}, 5000, &pid), kOk);
    started_.push_back(pid);
    close(fd);
    struct stat running {};
    ASSERT_EQ(stat(("/proc/" + std::to_string(pid) + "/exe").c_str(), &running), 0);
    EXPECT_EQ(running.st_ino, opened.st_ino);
    std::ifstream in(report_);
    int reported_pid = 0;
    ASSERT_TRUE(in >> reported_pid);
    EXPECT_EQ(reported_pid, pid);

    EXPECT_EQ(start_process_fd(-1, program, {}, 100, &pid), kErrArgument);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

TEST(SignalReadyTest, RefusesWithoutAPipeToSignal) {
    unsetenv(kReadyFdVariable);
    EXPECT_EQ(signal_ready(), kErrNotFound);
    for (const char* bad : {"", "x", "3x", "-1", "2", "99999999999"}) {
        setenv(kReadyFdVariable, bad, 1);
        EXPECT_EQ(signal_ready(), kErrArgument) << bad;
        EXPECT_EQ(std::getenv(kReadyFdVariable), nullptr);
    }
    // A descriptor that is open but is no pipe is never written to.
    char pattern[] = "/tmp/zr70-ready-test-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    setenv(kReadyFdVariable, std::to_string(fd).c_str(), 1);
    EXPECT_EQ(signal_ready(), kErrArgument);
    EXPECT_EQ(lseek(fd, 0, SEEK_END), 0);
    close(fd);
    unlink(pattern);
}

}  // namespace
}  // namespace zr70::platform
