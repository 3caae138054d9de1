// The absolute tip-target dialog of a whole pose: the N, O, A and P columns.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class RMRCNOAPForm : public SingleForm<RMRCNOAPForm> {
  public:
    RMRCNOAPForm();

    // Opens the dialog with the tip pose, after the restraint dialog that the
    // redundancy mode asks; Index (2) goes on to the restraint dialog.
    void ShowSubForm(int16_t Index);

    ControlArray<QLabel> Label2{this, "Label2"};   // title line
    ControlArray<QLabel> Label1{this, "Label1"};   // column headings N, O, A, P
    ControlArray<QLineEdit> Text1{this, "Text1"};  // line r holds 4r to 4r + 3
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
