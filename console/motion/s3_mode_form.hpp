// The redundant-axis jog panel: turns S3 of a seven-axis arm while the tip
// stays where it is (rotation), or steps the redundancy parameter left or
// right (parameter modifying).
#pragma once

#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"

class QTimer;

namespace zr70::console {

class HeldDirectionGuard;

class S3ModeForm : public SingleForm<S3ModeForm> {
  public:
    S3ModeForm();

    // Index 1 rotation, 2 parameter modifying; any other closes the panel at once.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};  // title
    Control<QLabel> Label2{this, "Label2"};  // "Velocity"
    Control<QLabel> Label3{this, "Label3"};  // the shown speed, deg/s
    Control<QLabel> Label4{this, "Label4"};  // "[deg/sec]"
    ControlArray<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};  // "Exit"
    Control<QLabel> LabelNumLock{this, "LabelNumLock"};
    QTimer* Timer1 = nullptr;  // runs from the panel's creation

  protected:
    void OnUnload() override;

  private:
    void Release();

    HeldDirectionGuard* guard_ = nullptr;
};

// The panel's key engine (the loaded panel; nothing without one).
void S3ModeKey(int16_t KeyCode);

}  // namespace zr70::console
