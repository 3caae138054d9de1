// Process start by double fork: the program runs in its own session, reparented
// away from its starter, and reports readiness through an inherited pipe. The
// program is run from an open descriptor, so what was opened is what runs.
#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/errors.hpp"
#include "platform/timer.hpp"

extern char** environ;

namespace zr70::platform {

namespace {

constexpr unsigned kCloseRangeCloexec = 1u << 2;  // CLOSE_RANGE_CLOEXEC

void close_fd(int* fd) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
}

// Reads exactly size bytes, or fewer at end of file. Returns the bytes read or -1.
ssize_t read_full(int fd, void* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

void write_full(int fd, const void* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, static_cast<const char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

int start_process(const std::string& program, const std::vector<std::string>& args, int ready_timeout_ms,
                  pid_t* pid_out) {
    if (pid_out == nullptr || program.empty() || ready_timeout_ms < 0) return kErrArgument;
    *pid_out = -1;
    const int fd = ::open(program.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? kErrNotFound : kErrSystem;
    const int rc = start_process_fd(fd, program, args, ready_timeout_ms, pid_out);
    ::close(fd);
    return rc;
}

int start_process_fd(int program_fd, const std::string& name, const std::vector<std::string>& args,
                     int ready_timeout_ms, pid_t* pid_out) {
    if (pid_out == nullptr || program_fd < 0 || name.empty() || ready_timeout_ms < 0) return kErrArgument;
    *pid_out = -1;

    // Everything the children need is prepared here: between fork and exec only
    // async-signal-safe calls are made (the starter may have other threads).
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(name.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int ready[2] = {-1, -1};  // readiness byte from the program
    int child[2] = {-1, -1};  // pid of the program from the middle process
    int fail[2] = {-1, -1};   // errno of a failed exec; closed by a successful one
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(child, O_CLOEXEC) != 0 || pipe2(fail, O_CLOEXEC) != 0) {
        for (int* fd : {&ready[0], &ready[1], &child[0], &child[1], &fail[0], &fail[1]}) close_fd(fd);
        return kErrSystem;
    }

    const std::string ready_entry = std::string(kReadyFdVariable) + "=" + std::to_string(ready[1]);
    const std::string prefix = std::string(kReadyFdVariable) + "=";
    std::vector<char*> envp;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) envp.push_back(*entry);
    }
    envp.push_back(const_cast<char*>(ready_entry.c_str()));
    envp.push_back(nullptr);

    const pid_t middle = fork();
    if (middle < 0) {
        for (int* fd : {&ready[0], &ready[1], &child[0], &child[1], &fail[0], &fail[1]}) close_fd(fd);
        return kErrSystem;
    }
    if (middle == 0) {
        setsid();
        const pid_t program_pid = fork();
        if (program_pid == 0) {
            // Nothing of the starter but standard input, output and error and the
            // readiness pipe crosses into the program.
            syscall(SYS_close_range, 3u, ~0u, kCloseRangeCloexec);
            fcntl(ready[1], F_SETFD, 0);
            fexecve(program_fd, argv.data(), envp.data());
            if (errno == ENOENT) {
                // A script: its interpreter opens it through /dev/fd, so the descriptor
                // must stay open across the start.
                fcntl(program_fd, F_SETFD, 0);
                fexecve(program_fd, argv.data(), envp.data());
            }
            const int error = errno;
            write_full(fail[1], &error, sizeof error);
            _exit(127);
        }
        write_full(child[1], &program_pid, sizeof program_pid);
        _exit(program_pid > 0 ? 0 : 1);
    }

    close_fd(&ready[1]);
    close_fd(&child[1]);
    close_fd(&fail[1]);
    pid_t program_pid = -1;
    const ssize_t got = read_full(child[0], &program_pid, sizeof program_pid);
    close_fd(&child[0]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof program_pid) || program_pid <= 0) {
        close_fd(&ready[0]);
        close_fd(&fail[0]);
        return kErrSystem;
    }

    int exec_error = 0;
    const ssize_t failed = read_full(fail[0], &exec_error, sizeof exec_error);
    close_fd(&fail[0]);
    if (failed == static_cast<ssize_t>(sizeof exec_error)) {
        close_fd(&ready[0]);
        return (exec_error == ENOENT || exec_error == ENOTDIR) ? kErrNotFound : kErrSystem;
    }
    *pid_out = program_pid;

    const int64_t until = performance_counter() + static_cast<int64_t>(ready_timeout_ms) * 1000000;
    int result = kErrTimeout;
    for (;;) {
        const int64_t left_ns = until - performance_counter();
        const int left_ms = left_ns <= 0 ? 0 : static_cast<int>((left_ns + 999999) / 1000000);
        pollfd fd{ready[0], POLLIN, 0};
        const int n = poll(&fd, 1, left_ms);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = kErrSystem;
            break;
        }
        if (n == 0) {
            if (left_ms == 0) break;
            continue;
        }
        char byte = 0;
        const ssize_t r = read(ready[0], &byte, 1);
        if (r < 0 && errno == EINTR) continue;
        result = (r == 1) ? kOk : kErrEnded;
        break;
    }
    close_fd(&ready[0]);
    return result;
}

int signal_ready() {
    const char* found = std::getenv(kReadyFdVariable);
    if (found == nullptr) return kErrNotFound;
    const std::string value(found);
    // Called once, by the host's main thread; no other thread reads the environment.
    unsetenv(kReadyFdVariable);  // NOLINT(concurrency-mt-unsafe)
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (errno != 0 || end == value.c_str() || *end != '\0' || number < 3 || number > 65535)
        return kErrArgument;
    const int fd = static_cast<int>(number);
    // Only a pipe is written to: a stray variable must not make us write into
    // some other open file of the program.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return kErrArgument;
    const char byte = 1;
    ssize_t n;
    do {
        n = write(fd, &byte, 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    return n == 1 ? kOk : kErrSystem;
}

}  // namespace zr70::platform
