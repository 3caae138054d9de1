// The absolute tip-target dialog of a position in base coordinates.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class RMRCPForm : public SingleForm<RMRCPForm> {
  public:
    RMRCPForm();

    // Opens the dialog with the tip position, after the restraint dialog that
    // the redundancy mode asks; Index (0) goes on to the restraint dialog.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};
    ControlArray<QLabel> Label2{this, "Label2"};  // X, Y, Z
    ControlArray<QLineEdit> Text1{this, "Text1"};
    ControlArray<QLabel> Label3{this, "Label3"};  // units
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
