// The all-joint jog panel: each of the seven joints turns in the direction the
// operator holds on its column, at its own shown speed.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"

class QTimer;

namespace zr70::console {

class HeldDirectionGuard;

class AllAxisVelocityForm : public SingleForm<AllAxisVelocityForm> {
  public:
    AllAxisVelocityForm();

    // Index is not examined (the menu passes 7).
    void ShowSubForm(int16_t Index);

    ControlArray<QPushButton> Command1{this, "Command1"};  // 0-6 "+", 7-13 "Up", 14-20 "Down", 21-27 "-"
    ControlArray<QLabel> Label3{this, "Label3"};           // shown speed of S1 to W2, deg/s
    Control<QPushButton> Command3{this, "Command3"};       // "Exit"
    QTimer* Timer1 = nullptr;

  protected:
    void OnUnload() override;

  private:
    void Release();

    HeldDirectionGuard* guard_ = nullptr;
};

// The press and release engines and the speed step of the loaded panel.
void AllAxisVelocityKeyDown(int16_t KeyCode);
void AllAxisVelocityKeyUp(int16_t KeyCode);
// Axis 1 to 7 (S1 to W2); Direction 1 up, any other value down.
void AllAxisSpeedStep(int16_t Axis, int16_t Direction);

}  // namespace zr70::console
