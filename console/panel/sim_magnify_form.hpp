// The modal dialog that asks the simulation magnification (1 to 50) when a
// simulation is started on an arm whose control does not run yet.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"

namespace zr70::console {

struct SimMagnifyValues {
    int16_t SetFlag = 0;  // 1 once Set has sent a valid magnification
};

class SimMagnifyForm : public SingleForm<SimMagnifyForm, SimMagnifyValues> {
  public:
    SimMagnifyForm();

    // Topmost, the arm's magnification in Text1, at the dialog anchor, modal;
    // Index is not used.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label2{this, "Label2"};
    Control<QLabel> Label1{this, "Label1"};
    Control<QLineEdit> Text1{this, "Text1"};
    Control<QPushButton> Command1{this, "Command1"};

  protected:
    // Leaving the dialog without a valid Set ends the program.
    void OnUnload() override;

  private:
    void Set();
    void EscapeUnloads(int16_t& key_code);
};

}  // namespace zr70::console
