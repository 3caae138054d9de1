// The main panel's status loop: one tick polls the arm library's status
// routines for ArmNo and shows the arm's mode, pose, targets, I/O, servo
// state and error, logs each new error to the day's error log and recomputes
// the dialog anchor. Each step is one function; the tick runs them in order.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

namespace zr70::console {

class MainForm;

// What one tick's steps pass on to the later ones.
struct TickValues {
    int32_t com = 0;              // zr_get_com
    int32_t arm_mode = 0;         // zr_get_mod
    int32_t play_mode = 0;        // zr_get_pmd
    int32_t error = 0;            // zr_get_err
    QString error_text;           // the error's text
    int32_t servo_words[8] = {};  // zr_sav_sts
};

// A step of the tick: false ends the tick there (a value the panel cannot
// show, an error log that cannot be written); the fields of the later steps
// keep their contents and the next tick starts again at the first step.
using TickStep = bool (*)(MainForm& panel, TickValues& tick);
struct StatusStep {
    const char* name;
    TickStep run;
};

bool ShowCommunicationIcon(MainForm& panel, TickValues& tick);
bool ShowModeText(MainForm& panel, TickValues& tick);
bool ApplyModeButtons(MainForm& panel, TickValues& tick);
bool ShowRedundancyText(MainForm& panel, TickValues& tick);
bool ShowCurrentAngles(MainForm& panel, TickValues& tick);
bool ShowTip(MainForm& panel, TickValues& tick);
bool ShowTargets(MainForm& panel, TickValues& tick);
bool ShowTeachingInformation(MainForm& panel, TickValues& tick);
bool ShowDigitalIo(MainForm& panel, TickValues& tick);
bool ShowError(MainForm& panel, TickValues& tick);
bool ShowServoDriverWords(MainForm& panel, TickValues& tick);
bool LogNewError(MainForm& panel, TickValues& tick);
bool KeepTeachingKeyCaption(MainForm& panel, TickValues& tick);
bool ShowServoStates(MainForm& panel, TickValues& tick);
bool ShowPointComment(MainForm& panel, TickValues& tick);
bool KeepSixAxisButtons(MainForm& panel, TickValues& tick);
bool UpdateAnchor(MainForm& panel, TickValues& tick);

// The steps in their order.
std::span<const StatusStep> StatusTickSteps();

// One tick: the steps in order until one ends it.
void RunStatusTick(MainForm& panel);

}  // namespace zr70::console
