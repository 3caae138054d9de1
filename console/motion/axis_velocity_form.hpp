// The one-joint jog panel: holds one joint of the arm turning in the direction
// the operator holds, at the speed shown on the panel.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"

class QTimer;

namespace zr70::console {

class HeldDirectionGuard;

class AxisVelocityForm : public SingleForm<AxisVelocityForm> {
  public:
    AxisVelocityForm();

    // Index 0 to 6: S1 to W2.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};  // title
    Control<QLabel> Label3{this, "Label3"};  // the shown speed, deg/s
    ControlArray<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};  // "Exit"
    Control<QLabel> LabelNumLock{this, "LabelNumLock"};
    QTimer* Timer1 = nullptr;

  protected:
    void OnUnload() override;

  private:
    void Release();

    HeldDirectionGuard* guard_ = nullptr;
};

// The panel's key engine (the loaded panel; nothing without one).
void AxisVelocityKey(int16_t KeyCode);

}  // namespace zr70::console
