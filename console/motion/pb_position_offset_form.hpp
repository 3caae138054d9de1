// The tip position offset panel: nudges the tip by one of the controller's six
// position offsets (tip, base or trajectory coordinates, absolute or relative)
// while the operator holds a direction key or button.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"

class QTimer;

namespace zr70::console {

class HeldDirectionGuard;

class PBPositionOffsetForm : public SingleForm<PBPositionOffsetForm> {
  public:
    PBPositionOffsetForm();

    // fKey 0: Index 0 to 5, the EdgeMenu item, which also becomes OffsetKind;
    // fKey 1: the kind of OffsetKind (the F10 key).
    void ShowSubForm(int16_t Index, int16_t fKey);
    // The 200 ms display refresh.
    void Refresh();

    Control<QLabel> Label1{this, "Label1"};           // title
    Control<QPushButton> Command1{this, "Command1"};  // -X
    Control<QPushButton> Command2{this, "Command2"};  // -Y
    Control<QPushButton> Command3{this, "Command3"};  // -Z
    Control<QPushButton> Command4{this, "Command4"};  // "UP", step + 1.0
    Control<QPushButton> Command5{this, "Command5"};  // "DOWN", step - 1.0
    Control<QPushButton> Command6{this, "Command6"};  // +X
    Control<QPushButton> Command7{this, "Command7"};  // +Y
    Control<QPushButton> Command8{this, "Command8"};  // +Z
    Control<QPushButton> Command9{this, "Command9"};  // "Exit"
    Control<QLabel> Label8{this, "Label8"};           // the step, mm
    ControlArray<QLabel> Label4{this, "Label4"};      // the kind's current x, y, z
    Control<QLabel> LabelNumLock{this, "LabelNumLock"};
    QTimer* Timer1 = nullptr;

    // The direction key held down now (0: none), so that it can be let go
    // when the panel loses the operator.
    int16_t held_key = 0;
    // The components of the panel's absolute kind that it holds, in the
    // kind's own coordinates.
    float held_vector[3] = {};

  protected:
    void OnUnload() override;

  private:
    void Release();

    HeldDirectionGuard* guard_ = nullptr;
};

// The panel's key engines (the loaded panel; nothing without one).
void PositionOffsetKeyDown(int16_t KeyCode);
void PositionOffsetKeyUp(int16_t KeyCode);

}  // namespace zr70::console
