// The single tip jog panel: moves the tip along one axis of base or tip
// coordinates, or turns it about one, at the speed shown on the panel.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"

class QTimer;

namespace zr70::console {

class HeldDirectionGuard;

class RMRCVelocityForm : public SingleForm<RMRCVelocityForm> {
  public:
    RMRCVelocityForm();

    // Index 0 base position, 1 base orientation, 3 tip position, 4 tip
    // orientation; any other closes the panel at once.
    void ShowSubForm(int16_t Index);
    // One tick of Timer1: zeros, then the held direction's order.
    void Tick();

    Control<QLabel> Label1{this, "Label1"};  // title
    Control<QLabel> Label3{this, "Label3"};  // the shown speed
    Control<QLabel> Label4{this, "Label4"};  // its unit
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

// The panel's key engine: -1 when the order it sent failed below -2000 while
// the panel is not exiting, else 0.
int16_t RmrcVelocityKey(int16_t KeyCode);

}  // namespace zr70::console
