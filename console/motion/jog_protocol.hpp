// What the console's hold-to-move panels share: the speed-limit groups of the
// speed modes and the speed step, the jog opening's reads, mode switch check
// and exit, and the guard that ends a held direction whenever the operator can
// no longer be holding it (focus lost, window deactivated or hidden), drops the
// key releases of auto-repeat and tells the operator when NumLock is off.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "console/core/forms.hpp"
#include "core/model/parameter_entries.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {

// ---- Console globals of the jog panels ---------------------------------------
// (JogModeCode and JogAxisMask, which the function keys read, are with the
// console core's globals.)

struct JogGlobals {
    int16_t AxisHoldDirection = 0;  // one-joint panel: -1, 0, +1 held with the mouse
    int16_t AllAxisHeld[7] = {};    // all-joint panel: held direction of S1 to W2
    int16_t RmrcHoldDirection = 0;  // single tip panel: 0, +-1 x/yaw, +-2 y/pitch, +-3 z/roll
    int16_t RmrcJogExiting = 0;     // -1 once Exit was pressed on the single tip panel
    int16_t RmrcAllHeld[6] = {};    // six-component panel: x, y, z, yaw, pitch, roll
    int16_t RmrcAllJogExiting = 0;  // -1 once Exit was pressed on the six-component panel
    int16_t S3HoldDirection = 0;    // redundant-axis panel: -1, 0, +1 held with the mouse
};
inline JogGlobals TheJogGlobals;
inline int16_t& AxisHoldDirection = TheJogGlobals.AxisHoldDirection;
inline int16_t (&AllAxisHeld)[7] = TheJogGlobals.AllAxisHeld;
inline int16_t& RmrcHoldDirection = TheJogGlobals.RmrcHoldDirection;
inline int16_t& RmrcJogExiting = TheJogGlobals.RmrcJogExiting;
inline int16_t (&RmrcAllHeld)[6] = TheJogGlobals.RmrcAllHeld;
inline int16_t& RmrcAllJogExiting = TheJogGlobals.RmrcAllJogExiting;
inline int16_t& S3HoldDirection = TheJogGlobals.S3HoldDirection;
// Has the console's reset put the jog globals back to their start values too
// (called by each panel as it is made).
void RegisterJogGlobals();

// The main panel's function keys F1 to F12, as the panels reach them: every
// key-down of a panel's buttons goes to the routine that the main panel
// installs (its DoFunctionKey; the panel is the level above the dialogs).
// Without one installed the keys do nothing here.
using FunctionKeyRoutine = void (*)(int16_t KeyCode);
void SetFunctionKeyRoutine(FunctionKeyRoutine routine);
void PassFunctionKey(int16_t KeyCode);

// ---- Mode codes ----------------------------------------------------------------

inline constexpr int32_t kEachAxisVelocityMode = 516;  // zr_mod_vel code of the joint panels
inline constexpr int32_t kAllAxesMask = 127;
inline constexpr int32_t kSixAxesMask = 123;
inline constexpr int32_t kArmModeEachAxisVelocity = 9;  // zr_get_mod
inline constexpr int32_t kArmModeRmrc = 13;
inline constexpr int32_t kArmModeS3Parameter = 27;
inline constexpr int32_t kArmModeS3Rotation = 31;

// Checking time the panels set at opening, in 10 ms units.
inline constexpr int32_t kJogCheckingTime = 100;

// Key codes of the engines.
inline constexpr int16_t kVkF3 = 114;
inline constexpr int16_t kKeypad1 = 97;
inline constexpr int16_t kKeypad2 = 98;
inline constexpr int16_t kKeypad3 = 99;
inline constexpr int16_t kKeypad4 = 100;
inline constexpr int16_t kKeypad5 = 101;
inline constexpr int16_t kKeypad6 = 102;
inline constexpr int16_t kKeypad7 = 103;
inline constexpr int16_t kKeypad8 = 104;
inline constexpr int16_t kKeypad9 = 105;

// ---- Speed limits ----------------------------------------------------------------

// Elements of a speed-limit group of kPrmSpeedGroup entries, laid out as the
// play group is: 0 to 6 joints S1 to W2 (rad/s), 7 tip position (mm/s), 8 tip
// orientation (rad/s).
inline constexpr int kTipPositionElement = kPrmTipSpeed - kPrmJointSpeed;
inline constexpr int kTipOrientationElement = kPrmOrientSpeed - kPrmJointSpeed;
// The play group's S3 entry, the redundant-axis panel's maximum.
inline constexpr int kS3PlaySpeedWord = kPrmJointSpeed + 2;

// The parameter word of element 0 of the speed mode's group (0 play 23,
// 1 teaching Low 59, 2 Mid 50, 3 High 41); -1 for another speed mode.
int SpeedGroupStart(int32_t speed_mode);

// The maximum of a group element in the unit the panels show: deg/s for the
// joints and the tip orientation, mm/s for the tip position; 0 for a speed
// mode without a group.
float SpeedMaximum(const ArmParameters& parameters, int32_t speed_mode, int element);

// The maximum as the controller has it now: zr_get_prm and zr_get_pmd, whose
// results are not examined (a failed read leaves zeros, so the maximum is 0).
float ReadSpeedMaximum(int element);

// ---- Shown speed -----------------------------------------------------------------

// A speed as the panels show it ("##0.00").
QString SpeedText(float speed);
// The speed a label shows, parsed back (the parse status is not examined).
float ShownSpeed(const QLabel* label);
// The speed step of a label: UP adds a tenth of the maximum, DN takes one
// away, and the result stays within 0 and the maximum either way (a shown
// speed above a maximum that the speed mode lowered comes back to it).
void StepShownSpeed(QLabel* label, float maximum, bool up);

// ---- Opening -----------------------------------------------------------------------

// Which opening reads close the panel when they fail.
struct JogReadChecks {
    bool checking_time = true;
    bool parameters = true;
    bool speed_mode = true;
};

// The jog opening's reads once the operator has agreed to start, before the
// mode switch: zr_set_tim(100), then zr_get_prm and zr_get_pmd for the speed maximum.
// False when a checked one failed; the later ones are then not called.
bool ReadJogOpening(ArmParameters& parameters, int32_t& speed_mode, JogReadChecks checks = {});

// The mode check after the mode switch: six zr_get_mod reads in a row, the
// sixth deciding; when it does not show the expected mode yet, the reads go on
// for a short bounded while (kModeSettleReads more, kModeSettlePauseMs apart)
// so that a mode that a loaded machine publishes a few cycles late is not
// refused. With examine_result a read that fails ends the check at once.
inline constexpr int kModeCheckReads = 6;
inline constexpr int kModeSettleReads = 50;
inline constexpr int kModeSettlePauseMs = 10;
bool CheckJogMode(int32_t expected_mode, bool examine_result);

// The jog exit: pause the arm without waiting, then unload the panel.
void JogExit(Form& panel);

// ---- The keypad grid -------------------------------------------------------------

// The eight buttons of the keypad panels on a three-by-three grid without a
// centre, laid out like the numeric keypad: element, column, row and the key
// code the element stands for.
struct KeypadCell {
    int element;
    int column;
    int row;
    int16_t key_code;
};
inline constexpr KeypadCell kKeypadGrid[] = {
    {0, 0, 0, kKeypad7}, {3, 1, 0, kKeypad8}, {5, 2, 0, kKeypad9}, {1, 0, 1, kKeypad4},
    {6, 2, 1, kKeypad6}, {2, 0, 2, kKeypad1}, {4, 1, 2, kKeypad2}, {7, 2, 2, kKeypad3},
};
// The key code of a grid element, 0 for an element outside the grid.
int16_t KeypadKeyOf(int element);

// The design row of grid element `element` of the button array `name`, the
// grid's top-left cell at (left, top) in twips.
inline constexpr int32_t kKeypadCellWidth = 735;
inline constexpr int32_t kKeypadCellHeight = 495;
inline constexpr int32_t kKeypadPitchX = 855;
inline constexpr int32_t kKeypadPitchY = 615;
constexpr design::Row KeypadButton(const char* name, int element, int32_t left, int32_t top,
                                   const char* caption) {
    int column = 0;
    int row = 0;
    for (const KeypadCell& cell : kKeypadGrid) {
        if (cell.element == element) {
            column = cell.column;
            row = cell.row;
        }
    }
    return design::Button(name, static_cast<int16_t>(element), left + column * kKeypadPitchX,
                          top + row * kKeypadPitchY, kKeypadCellWidth, kKeypadCellHeight, caption);
}

// The hidden NumLock notice line of a keypad panel ("LabelNumLock").
constexpr design::Row NumLockNotice(int32_t left, int32_t top, int32_t width) {
    return design::Label("LabelNumLock", -1, left, top, width, 300, "", kHidden).Fore(kColorRed);
}

// The controls of a one-quantity keypad panel: the title line, "Velocity"
// with its bordered value and unit, the eight keypad buttons Command1 (caption
// by element; "UP" top centre, "DN" bottom centre), "Exit" and the NumLock notice.
constexpr std::array<ControlDesign, 14> KeypadPanelControls(const char* title, const char* unit,
                                                            const std::array<const char*, 8>& captions) {
    using namespace design;
    constexpr int32_t kGridLeft = 780;
    constexpr int32_t kGridTop = 1050;
    constexpr int kOrder[8] = {0, 3, 5, 1, 6, 2, 4, 7};  // rows top to bottom, left to right
    std::array<ControlDesign, 14> rows{};
    std::size_t n = 0;
    rows[n++] = Label("Label1", -1, 240, 120, 3570, 300, title);
    rows[n++] = Label("Label2", -1, 240, 570, 900, 300, "Velocity");
    rows[n++] = Label("Label3", -1, 1140, 510, 1215, 375, "0.0", kBordered | kAlignRight);
    rows[n++] = Label("Label4", -1, 2475, 570, 1200, 300, unit);
    for (int element : kOrder)
        rows[n++] = KeypadButton("Command1", element, kGridLeft, kGridTop,
                                 captions[static_cast<std::size_t>(element)]);
    rows[n++] = Button("Command2", -1, 1380, 2985, 1215, 435, "Exit", kCancel);
    rows[n++] = NumLockNotice(240, 3525, 3570);
    return rows;
}

// ---- Held directions ---------------------------------------------------------------

// Watches a panel and its buttons. release() runs when the panel loses the
// keyboard focus to a window outside it, when its window is deactivated or
// hidden: whatever the operator held is then let go. Key releases of the
// keyboard's auto-repeat are dropped before the panel's handlers see them, so
// a held key is held until it really goes up. With a notice label, a key of
// the numeric keypad that arrives without its digit (NumLock off) shows the
// notice, and a keypad digit hides it again.
class HeldDirectionGuard : public QObject {
  public:
    HeldDirectionGuard(Form* panel, std::function<void()> release, QLabel* numlock_notice = nullptr);

    // Watches one more control of the panel (call after the control is bound,
    // so that this filter sees its events first).
    void Watch(QWidget* control);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Release();

    QPointer<Form> panel_;
    std::function<void()> release_;
    QPointer<QLabel> numlock_notice_;
    bool stopped_ = false;
};

// The keys of a one-quantity keypad panel: a key pressed on its buttons or on "Exit" goes to
// the function-key bar first, then to the panel's key routine; the returned guard (owned by
// the panel) watches the panel, its buttons and "Exit", and shows the NumLock notice.
HeldDirectionGuard* BindKeypadPanelKeys(Form* panel, ControlArray<QPushButton>& keypad,
                                        Control<QPushButton>& exit, QLabel* numlock_notice,
                                        std::function<void(int16_t)> key_routine,
                                        std::function<void()> release);

// The notice a keypad panel shows while NumLock is off.
inline constexpr const char* kNumLockNotice = "NumLock is off: the numeric keypad gives no digits.";

}  // namespace zr70::console
