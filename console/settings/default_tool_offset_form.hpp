// DefaultToolOffsetForm: edits the offset of the tool on the arm's flange
// (X, Y, Z) and the work surface offset, in mm.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class DefaultToolOffsetForm : public SingleForm<DefaultToolOffsetForm> {
  public:
    DefaultToolOffsetForm();

    // Index is the menu item's (9). The four offsets are read from the arm's
    // parameters; a failed read unloads the dialog at once.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};
    ControlArray<QLabel> Label2{this, "Label2"};  // X, Y, Z, work surface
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
