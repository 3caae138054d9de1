// The six-component tip jog panel: moves and turns the tip in base or tip
// coordinates in every component the operator holds, with one speed for the
// position and one for the orientation.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"

class QTimer;

namespace zr70::console {

class HeldDirectionGuard;

class RMRCAllVelocityForm : public SingleForm<RMRCAllVelocityForm> {
  public:
    RMRCAllVelocityForm();

    // Index 2 base coordinates, 5 tip coordinates; any other closes the panel at once.
    void ShowSubForm(int16_t Index);

    // 0-5 "+", 6/8 position UP/DOWN, 7/9 orientation UP/DOWN, 10-15 "-"
    ControlArray<QPushButton> Command1{this, "Command1"};
    ControlArray<QLabel> Label3{this, "Label3"};      // (0) position speed mm/s, (1) orientation speed deg/s
    Control<QPushButton> Command3{this, "Command3"};  // "Exit"
    QTimer* Timer1 = nullptr;

  protected:
    void OnUnload() override;

  private:
    void Release();

    HeldDirectionGuard* guard_ = nullptr;
};

// The press and release engines and the speed step of the loaded panel.
void RmrcAllVelocityKeyDown(int16_t KeyCode);
void RmrcAllVelocityKeyUp(int16_t KeyCode);
// Quantity 0 the position speed, 1 the orientation speed; Direction 1 up, any other value down.
void RmrcAllSpeedStep(int16_t Quantity, int16_t Direction);

}  // namespace zr70::console
