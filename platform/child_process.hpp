// A program started as a child of this process and kept by its process object
// (a pid file descriptor): it is watched, ended and reaped through that object
// alone, so a pid that the system has given to another process since is never
// signalled.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zr70::platform {

class ChildProcess {
  public:
    ChildProcess() = default;
    // Reaps a child that has ended; a child still running is left running
    // (it is not this object's to end).
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program, an absolute path, with exactly these arguments (argv[0]
    // is program): no shell, no search of PATH. The child inherits standard
    // input, output and error and the environment, nothing else of this
    // process, and starts with no signal blocked or ignored. kOk, kErrNotFound
    // (no such program, or not executable), kErrArgument (not an absolute path,
    // or a child is already kept), kErrSystem.
    int start(const std::string& program, const std::vector<std::string>& args);

    // True while a started child has not been seen to end.
    bool running();
    // Looks whether the child has ended, without waiting; an ended child is
    // reaped and its exit status kept. True once it has ended (and for an
    // object that has no child).
    bool has_ended();
    // The exit status of an ended child (128 + the signal's number for one
    // ended by a signal); -1 while none.
    int exit_code() const { return exit_code_; }

    // Ends the child: SIGTERM, up to grace_ms for it to end, then SIGKILL; it
    // is reaped before this returns. Nothing happens to a child already ended.
    void terminate(int grace_ms);

    // The child's pid while it is kept, else -1 (for messages only).
    pid_t pid() const { return pid_; }

  private:
    // Waits up to timeout_ms (-1: without limit) for the child to end and reaps it.
    bool wait_ended(int timeout_ms);
    void reap();

    int pidfd_ = -1;
    pid_t pid_ = -1;
    int exit_code_ = -1;
};

}  // namespace zr70::platform
