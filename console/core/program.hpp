// The life of the console program: its end (every form unloaded, then the
// event loops return), and the reset that puts the whole console back to its
// state before start-up (every form and the session).
#pragma once

#include <functional>

namespace zr70::console {

// Ends the program: every console form is unloaded and the handler runs
// (by default it makes the application's event loops return). Calls after the
// first do nothing until the console is reset or started again.
void EndProgram();
bool ProgramEnded();
// Marks the program as running again (the start-up's first step).
void ResumeProgram();
// Replaces what ending the program does after the forms are unloaded (tests
// keep their process); an empty handler restores the default. Returns the old one.
std::function<void()> SetEndProgramHandler(std::function<void()> handler);

// One call for a test fixture: every form discarded and its form-level values
// back to design (ResetAllForms), the session's globals back to their values
// before start-up (message-box hook removed), the program not ended.
void ResetConsole();

}  // namespace zr70::console
