// DefaultPosVelocityForm: edits one default tip velocity, of the tip position
// (mm/s) or of the tip orientation (degrees per second).
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class DefaultPosVelocityForm : public SingleForm<DefaultPosVelocityForm> {
  public:
    DefaultPosVelocityForm();

    // Index 7 the tip position, 8 the tip orientation default velocity, read
    // from the arm's parameters; a failed read or an Index of no variant
    // unloads the dialog at once.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};
    ControlArray<QLineEdit> Text1{this, "Text1"};  // one element
    ControlArray<QLabel> Label3{this, "Label3"};   // its unit
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
