// The dialog that moves the redundant axis S3 alone to a typed angle ("S3 axis
// angle control").
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class S3RestraintForm : public SingleForm<S3RestraintForm> {
  public:
    S3RestraintForm();

    // Opens the dialog with the current S3 angle; Index (0) is not used.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};
    Control<QLabel> Label2{this, "Label2"};
    Control<QLineEdit> Text1{this, "Text1"};
    Control<QLabel> Label3{this, "Label3"};
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
