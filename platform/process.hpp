// Starting a program (the simulator host) and waiting until it is ready.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zr70::platform {

// The environment variable that carries the number of the readiness pipe.
inline constexpr const char* kReadyFdVariable = "ZR70_READY_FD";

// Starts program (a path that the caller trusts by name; no shell, no search of PATH) with exactly
// the given arguments (argv[0] is program), in a session of its own so that it outlives its
// starter and leaves no zombie. The program inherits standard input, output and error and the
// environment, plus a readiness pipe named in ZR70_READY_FD. Waits up to ready_timeout_ms for the
// program to call signal_ready(). *pid receives the program's pid whenever it was started.
// kOk (ready), kErrTimeout (running, not ready in time), kErrEnded (it ended without
// signalling), kErrNotFound (no such program), kErrArgument, kErrSystem.
int start_process(const std::string& program, const std::vector<std::string>& args, int ready_timeout_ms,
                  pid_t* pid);

// start_process for the program open on program_fd (open_in_place, or any descriptor of the
// file): the file that was opened, and checked, is the one that runs, whatever its name names by
// now. name is argv[0] (and the name in messages). The descriptor stays the caller's; a script
// gets it across the start, since its interpreter reads it through /dev/fd.
int start_process_fd(int program_fd, const std::string& name, const std::vector<std::string>& args,
                     int ready_timeout_ms, pid_t* pid);

// Called by a started program once it is ready: writes one byte to the pipe
// named in ZR70_READY_FD, closes it and removes the variable. kOk, kErrNotFound
// (not started that way), kErrArgument (the variable does not name a pipe),
// kErrSystem.
int signal_ready();

}  // namespace zr70::platform
