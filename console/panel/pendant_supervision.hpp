// Supervision of the outside teaching-pendant program: its start from the
// panel's "Pendant" button, the settings it is handed, and the two steps the
// status loop runs while it waits for the pendant to take the arm (A) and
// while the pendant holds it (B).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "console/panel/panel_wiring.hpp"

namespace zr70::console {

class MainForm;

// The supervision's states (MainForm.PendantState).
inline constexpr int32_t kPendantNone = 0;
inline constexpr int32_t kPendantWaitingLit = 1;   // started, waiting; the next step lights the button
inline constexpr int32_t kPendantWaitingDark = 2;  // started, waiting; the next step looks at the lock
inline constexpr int32_t kPendantHolding = 3;      // the pendant holds the arm: the panel is locked

// A pendant that has not taken the arm this long after its start is ended.
inline constexpr int64_t kPendantTimeoutMs = 60000;
// How long an ended pendant has after SIGTERM before SIGKILL.
inline constexpr int kPendantGraceMs = 2000;

// The program's file name in the console's own folder.
inline constexpr const char* kPendantProgramName = "pendant";

// The monotonic clock of the time-out, in milliseconds. Tests put a clock of
// their own in its place; an empty function restores the system's.
int64_t PendantClockMs();
void SetPendantClock(std::function<int64_t()> clock);

// The console's own folder (the folder of its program file) and the pendant
// program in it. Tests name another folder; an empty text restores it.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);
QString PendantProgramPath();

// The "Pendant" button (Command1(33)): confirmation, the settings for the
// pendant, the program's start.
void StartPendant();
void PendantButton(const WiringRow& row, const PanelEvent& event);

// Step A: in a tick in brake stop with the panel enabled, while the state is
// 1 or 2.
void PendantStepA(MainForm& panel);
// Step B: in every tick in which the state is 3; play_mode is the tick's play
// mode and becomes -1 when the pendant has given the arm back.
void PendantStepB(MainForm& panel, int32_t& play_mode);

// Reaps pendants the supervision has let go of (the mode buttons end a
// waiting one's supervision) once they end; the status loop calls it each tick.
void ReapReleasedPendants(MainForm& panel);

}  // namespace zr70::console
