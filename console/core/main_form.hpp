// The console's main panel MainForm: its controls by their designer names,
// the opening after start-up, and the 100 ms status loop that polls the arm
// library and shows the arm's mode, pose, targets, I/O, servo state and error,
// logging each new error to the day's error log.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <cstdint>

#include "console/core/forms.hpp"
#include "zrlib/zrlib.h"

class QTimer;

namespace zr70::console {

// The library's read routines that one status tick calls (their signatures).
// The tick ignores their results and uses what they wrote; a routine that is
// null ends the tick.
struct StatusRoutines {
    int32_t (*get_com)(int32_t arm, int32_t* running) = nullptr;
    int32_t (*get_mod)(int32_t arm, int32_t* state) = nullptr;
    int32_t (*get_pmd)(int32_t arm, int32_t* mode) = nullptr;
    int32_t (*get_jou)(int32_t arm, int32_t* mode) = nullptr;
    int32_t (*get_agl)(int32_t arm, float* angles) = nullptr;
    int32_t (*get_xyz)(int32_t arm, float* xyz) = nullptr;
    int32_t (*get_ypr)(int32_t arm, float* ypr) = nullptr;
    int32_t (*get_lgh)(int32_t arm, float* length) = nullptr;
    int32_t (*get_tar)(int32_t arm, float* target) = nullptr;
    int32_t (*get_key)(int32_t arm, int32_t* key) = nullptr;
    int32_t (*get_idn)(int32_t arm, int32_t* id) = nullptr;
    int32_t (*get_num)(int32_t arm, int32_t* count) = nullptr;
    int32_t (*get_dio)(int32_t arm, int32_t board, int32_t port, int32_t channel, int32_t* out) = nullptr;
    int32_t (*get_err)(int32_t arm, int32_t* error) = nullptr;
    int32_t (*sav_sts)(int32_t arm, int32_t* words) = nullptr;
    int32_t (*get_sav)(int32_t arm, int32_t* servo_on) = nullptr;
    int32_t (*mon_pnt)(int32_t arm, TeachingPoint* point) = nullptr;
};

// The arm library's routines (null where the loaded library lacks one).
StatusRoutines LibraryStatusRoutines();
// The routines the status loop uses from now on (tests give stand-ins).
void SetStatusRoutines(const StatusRoutines& routines);
const StatusRoutines& CurrentStatusRoutines();

// The mode text of an arm mode (zr_get_mod): the panel's padded text, 68
// blanks for a mode without one.
QString ModeText(int32_t mode);
// The redundancy text of a joint-mode code (zr_get_jou); 16 blanks for others.
QString RedundancyText(int32_t joint_mode);

// Colours of the panel.
inline constexpr uint32_t kColorGridButton = 0x00FFFF80;
inline constexpr uint32_t kColorPanelBack = 0x00C0C0C0;

class MainForm : public SingleForm<MainForm> {
  public:
    MainForm();

    // Opens the panel once the arm is started.
    void ShowSubForm();
    // One run of the status loop (what Timer1 does every 100 ms).
    void Tick();

    int32_t IconBlinkPhase = 0;
    int32_t PreviousPlayMode = 0;
    int32_t PreviousArmMode = 0;
    int32_t PreviousErrorCode = 0;
    int32_t PendantState = 0;  // the pendant's supervision is not part of this panel yet: stays 0

    Control<QLabel> Label11;   // banner
    Control<QLabel> Picture1;  // communication icon
    Control<QLabel> Label13;   // mode text
    Control<QLabel> Label14;   // redundancy text
    Control<QLabel> Label32;   // number of axes
    Control<QLabel> Label33;   // simulation magnification
    Control<QFrame> Frame1;    // frame of the button grid
    ControlArray<QPushButton> Command1;
    ControlArray<QLabel> Label31;         // servo states
    ControlArray<QLabel> Label5;          // axis names
    ControlArray<QLabel> Label2;          // current angles
    ControlArray<QLabel> Label4;          // target angles
    ControlArray<QLabel> Label10;         // tip captions
    ControlArray<QLabel> Label8;          // current tip
    ControlArray<QLabel> Label9;          // target tip
    Control<QLabel> Label16;              // active key
    Control<QLabel> Label17;              // current ID
    Control<QLabel> Label18;              // number of points of the active key
    ControlArray<QLabel> Label20;         // DI bytes
    ControlArray<QLabel> Label21;         // DO bytes
    ControlArray<QLabel> Label24;         // "System", "Extend"
    Control<QLabel> Label28;              // comment of the point being played
    Control<QLabel> Label35;              // project name
    Control<QLabel> Label30;              // error text
    ControlArray<QPushButton> Command48;  // function-key bar
    QTimer* Timer1 = nullptr;

  protected:
    void OnUnload() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    // The steps of one tick; false ends the tick there.
    bool TickSteps();
    void ApplyModeButtons(int32_t m, int32_t p);
};

}  // namespace zr70::console
