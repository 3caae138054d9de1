// Test support for running real simulator hosts: a scope and a working folder
// of the test's own, finding the hosts of that scope by pid, ending them, and
// removing the named objects they leave. Shared by the library's and the
// host's tests and the round-trip benchmark.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.hpp"
#include "platform/host_channel.hpp"
#include "platform/named_mutex.hpp"
#include "platform/names.hpp"
#include "platform/shm.hpp"
#include "simhost/start_token.hpp"

extern char** environ;

namespace zr70::testing {

// The folder of the running program: build/bin, where simhost and the
// libraries lie too.
inline std::string bin_folder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

inline std::string simhost_path() {
    return bin_folder() + "/simhost";
}

inline std::vector<std::string> split_nul(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == '\0') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// The bytes of a file, as far as they can be read. A /proc entry of a process
// that ends while it is read fails with ESRCH: the file stream would throw
// from inside the scan of the processes, so plain reads are used.
inline std::string read_file(const std::string& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

// True while pid runs (a zombie or a gone process does not).
inline bool process_running(pid_t pid) {
    if (pid <= 0 || kill(pid, 0) != 0) return false;
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'Z';
}

// The running simulator hosts started with the start token in the given scope
// (for the given arm text, or any arm when arm_text is empty).
inline std::vector<pid_t> hosts_in_scope(const std::string& scope, const std::string& arm_text = "") {
    std::vector<pid_t> found;
    const std::string scope_entry = std::string(platform::kScopeVariable) + "=" + scope;
    std::error_code ec;
    for (const auto& dir : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = dir.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        const std::vector<std::string> argv = split_nul(read_file(dir.path().string() + "/cmdline"));
        if (argv.size() != 3 || argv[1] != kSimhostStartToken) continue;
        if (std::filesystem::path(argv[0]).filename() != "simhost") continue;
        if (!arm_text.empty() && argv[2] != arm_text) continue;
        bool in_scope = false;
        for (const std::string& entry : split_nul(read_file(dir.path().string() + "/environ")))
            if (entry == scope_entry) in_scope = true;
        if (in_scope && process_running(pid)) found.push_back(pid);
    }
    return found;
}

// Waits (bounded, a guard against a hang) until pred holds.
template <class Pred>
bool eventually(Pred pred, int limit_ms = 10000) {
    for (int waited = 0; waited < limit_ms; waited += 2) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

// Runs body in a child process of this one and returns its exit status (100
// when it did not exit by itself).
template <class Body>
int run_in_child(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Ends a host as its close request does; a stopped host is continued first.
inline bool end_host(pid_t pid) {
    if (!process_running(pid)) return true;
    kill(pid, SIGCONT);
    kill(pid, SIGTERM);
    if (eventually([&] { return !process_running(pid); })) return true;
    kill(pid, SIGKILL);
    return eventually([&] { return !process_running(pid); }, 2000);
}

inline void remove_named_objects(int arm) {
    std::string name;
    if (platform::block_name(arm, &name) == platform::kOk) platform::SharedMemory::remove(name.c_str());
    if (platform::arm_mutex_name(arm, &name) == platform::kOk) platform::NamedMutex::remove(name.c_str());
    if (platform::host_channel_path(arm, &name) == platform::kOk) {
        std::error_code ec;
        std::filesystem::remove(name, ec);
        std::filesystem::remove(name + ".lock", ec);
    }
}

// A scope and an empty working folder for one test process; at the end every
// host of the scope is ended and the named objects of all arms removed.
class HostScope {
  public:
    explicit HostScope(const std::string& tag) {
        scope_ = tag + std::to_string(getpid());
        setenv(platform::kScopeVariable, scope_.c_str(), 1);
        folder_ = std::filesystem::temp_directory_path() / ("zr70_" + scope_);
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    ~HostScope() {
        for (pid_t pid : hosts_in_scope(scope_)) end_host(pid);
        for (int arm = 0; arm < platform::kArmCount; ++arm) remove_named_objects(arm);
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(folder_, ec);
    }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

    const std::string& scope() const { return scope_; }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::string scope_;
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

// Holds the scope's hosts stopped (SIGSTOP) for its lifetime, so that a test can write and read
// words of the block that the running core would otherwise overwrite on its next cycle.
class HostsStopped {
  public:
    explicit HostsStopped(const HostScope& scope) : hosts_(hosts_in_scope(scope.scope())) {
        for (pid_t pid : hosts_) {
            kill(pid, SIGSTOP);
            wait_until_stopped(pid);
        }
    }
    ~HostsStopped() {
        for (pid_t pid : hosts_) kill(pid, SIGCONT);
    }
    HostsStopped(const HostsStopped&) = delete;
    HostsStopped& operator=(const HostsStopped&) = delete;

    bool any() const { return !hosts_.empty(); }

  private:
    // The stop lands asynchronously: wait until every thread of the host shows as stopped.
    static void wait_until_stopped(pid_t pid) {
        const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
        for (int pass = 0; pass < 5000; ++pass) {
            bool all = true;
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(tasks, ec)) {
                std::ifstream stat(entry.path() / "stat");
                std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
                const auto close = text.rfind(')');
                if (close == std::string::npos || close + 2 >= text.size()) continue;
                const char state = text[close + 2];
                if (state != 'T' && state != 't') all = false;
            }
            if (ec || all) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::vector<pid_t> hosts_;
};

struct Captured {
    int exit_code = -1;  // -1 when it did not exit normally
    std::string output;  // standard output and error together
};

// Runs program with args (no shell) to its end, capturing what it prints.
inline Captured run_capture(const std::string& program, const std::vector<std::string>& args) {
    Captured result;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return result;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (rc == 0) {
        char buffer[512];
        ssize_t n;
        while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<size_t>(n));
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    }
    close(pipe_fds[0]);
    return result;
}

}  // namespace zr70::testing
