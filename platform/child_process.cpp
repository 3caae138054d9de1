// Child programs by posix_spawn, kept by a pid file descriptor: signals go to
// the descriptor and reaping waits on it, so neither can reach a process that
// merely got the child's pid after the child was reaped.
#include "platform/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/errors.hpp"

extern char** environ;

namespace zr70::platform {
namespace {

int pidfd_open(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

int pidfd_send_signal(int pidfd, int signal) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// Signals that the child starts with at their default action, whatever this
// process does with them.
constexpr int kDefaultSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2};

}  // namespace

ChildProcess::~ChildProcess() {
    if (pidfd_ < 0) return;
    has_ended();
    if (pidfd_ >= 0) ::close(pidfd_);
}

int ChildProcess::start(const std::string& program, const std::vector<std::string>& args) {
    if (pidfd_ >= 0) return kErrState;
    if (program.empty() || program.front() != '/') return kErrArgument;
    if (::access(program.c_str(), X_OK) != 0)
        return (errno == ENOENT || errno == EACCES || errno == ENOTDIR) ? kErrNotFound : kErrSystem;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return kErrSystem;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return kErrSystem;
    }
    // Nothing of this process but standard input, output and error crosses.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : kDefaultSignals) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // posix_spawn, not posix_spawnp: the path is used as it stands.
    const int failed = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return (failed == ENOENT || failed == EACCES || failed == ENOEXEC) ? kErrNotFound : kErrSystem;

    // The child is not reaped before this process waits for it, so the pid
    // still names it here.
    const int fd = pidfd_open(pid);
    if (fd < 0) {
        ::kill(pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return kErrSystem;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    pidfd_ = fd;
    pid_ = pid;
    exit_code_ = -1;
    return kOk;
}

bool ChildProcess::running() {
    return !has_ended();
}

bool ChildProcess::has_ended() {
    if (pidfd_ < 0) return true;
    return wait_ended(0);
}

bool ChildProcess::wait_ended(int timeout_ms) {
    if (pidfd_ < 0) return true;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        siginfo_t info{};
        const int r = waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED | WNOHANG);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            // Reaped elsewhere (or never ours to wait for): the child is gone.
            reap();
            return true;
        }
        if (info.si_pid != 0) {
            exit_code_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
            reap();
            return true;
        }
        int left_ms = -1;
        if (timeout_ms >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            left_ms = static_cast<int>(left);
        }
        // The descriptor turns readable when the child ends.
        pollfd p{pidfd_, POLLIN, 0};
        const int n = poll(&p, 1, left_ms);
        if (n < 0 && errno != EINTR) return false;
    }
}

void ChildProcess::reap() {
    if (pidfd_ >= 0) ::close(pidfd_);
    pidfd_ = -1;
    pid_ = -1;
}

void ChildProcess::terminate(int grace_ms) {
    if (has_ended()) return;
    pidfd_send_signal(pidfd_, SIGTERM);
    if (wait_ended(grace_ms)) return;
    pidfd_send_signal(pidfd_, SIGKILL);
    wait_ended(-1);
}

}  // namespace zr70::platform
