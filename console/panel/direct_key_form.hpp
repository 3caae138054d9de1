// The direct-teaching dialog DirectKeyForm: the servos switched on, the core's
// checking time set and direct-teaching mode turned on before it shows; two
// start buttons (keypad 8 and 1) with their axis masks, Stop (keypad 9) back
// to control of all axes, and Exit. Its timer shows the state and keeps the
// core's checking-time supervision satisfied while the arm is free. A notice
// tells the operator when NumLock is off.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"

class QTimer;

namespace zr70::console {

// DirectTeachState: 0 idle, 1 started with Start(S1), 2 with Start(S3), 3
// stopped ("All Axis Control").
inline constexpr int32_t kDirectIdle = 0;
inline constexpr int32_t kDirectS1 = 1;
inline constexpr int32_t kDirectS3 = 2;
inline constexpr int32_t kDirectStopped = 3;

// The key codes of the dialog's buttons: Command1(i) stands for 97 + i.
inline constexpr int16_t kKeyStartS3 = 97;   // keypad 1
inline constexpr int16_t kKeyStartS1 = 104;  // keypad 8
inline constexpr int16_t kKeyStop = 105;     // keypad 9

class DirectKeyForm : public SingleForm<DirectKeyForm> {
  public:
    DirectKeyForm();

    // Index 1: the keyboard form, caption "Direct Teaching (Keyboard)".
    void ShowSubForm(int16_t Index);

    ControlArray<QPushButton> Command1{this, "Command1"};  // (7) Start(S1), (0) Start(S3), (8) Stop
    Control<QPushButton> Command2{this, "Command2"};       // Exit
    Control<QLabel> Label1{this, "Label1"};                // the state text
    Control<QLabel> LabelNumLock{this, "LabelNumLock"};    // shown while the keypad gives no digits
    QTimer* Timer1 = nullptr;

  protected:
    void OnUnload() override;

  private:
    void KeyDown(int16_t KeyCode);
    void Exit();
};

// The action of a key or button code.
void DirectTeachKey(int16_t KeyCode);
// Switches the arm over to direct teaching: 0, or -1 when the operator
// declined the servo start or the servo start could not be sent (then
// nothing at all was sent).
int32_t StartDirectTeach();
// The timer's work: the state text, and the checking-time request while the
// arm is free.
void DirectTeachTick();
// The state text of Label1.
QString DirectTeachText(int32_t state, int32_t axis_count);

}  // namespace zr70::console
