// The dialog that moves one joint to a typed angle ("Each axis motion").
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class AxisAngleForm : public SingleForm<AxisAngleForm> {
  public:
    AxisAngleForm();

    // Opens the dialog for joint Index (0 S1 to 6 W2) with its current angle,
    // once that joint is servo-on.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};
    Control<QLabel> Label2{this, "Label2"};  // the joint being moved: the dialog's only record of it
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
