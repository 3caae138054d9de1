// The modal arm choice of the start-up: the arm number, actual machine or
// simulation, Select (starts control of the arm) and Exit.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "console/core/forms.hpp"

namespace zr70::console {

struct ArmChoiceValues {
    int16_t Result = 0;  // 1 after a completed Select, 0 after Exit or a cancelled confirmation
};

class ArmChoiceForm : public SingleForm<ArmChoiceForm, ArmChoiceValues> {
  public:
    ArmChoiceForm();

    // Topmost, ARM0 preselected, modal; the result once the form has been unloaded.
    int16_t ShowSubForm();

    Control<QLabel> Label1{this, "Label1"};
    Control<QComboBox> Combo1{this, "Combo1"};
    Control<QRadioButton> Option1{this, "Option1"};
    Control<QRadioButton> Option2{this, "Option2"};
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  private:
    void Select();
    void Exit();
};

}  // namespace zr70::console
