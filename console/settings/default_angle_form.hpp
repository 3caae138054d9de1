// DefaultAngleForm: edits one of the arm's default joint records, seven rows
// S1 to W2: the home, escape or safety posture (degrees) or the each-axis
// default velocities (degrees per second).
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class DefaultAngleForm : public SingleForm<DefaultAngleForm> {
  public:
    DefaultAngleForm();

    // Index 3 home, 4 escape, 5 safety posture, 6 each-axis velocities, read
    // from the arm's parameters; a failed read or an Index of no variant
    // unloads the dialog at once. On a six-axis arm the S3 row is disabled.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};
    ControlArray<QLabel> Label2{this, "Label2"};  // S1 to W2
    ControlArray<QLineEdit> Text1{this, "Text1"};
    ControlArray<QLabel> Label3{this, "Label3"};  // units
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
