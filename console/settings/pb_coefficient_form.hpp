// PBCoefficientForm: shows and sets the playback velocity coefficient, the
// factor (0.01 or more) by which playback scales the taught speeds.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class PBCoefficientForm : public SingleForm<PBCoefficientForm> {
  public:
    PBCoefficientForm();

    // The coefficient read from the arm in Text1. The read's result is not
    // examined: a coefficient that cannot be read shows 0.000, which Set
    // refuses, so nothing unread is ever sent back.
    void ShowSubForm();

    Control<QLabel> Label1{this, "Label1"};
    Control<QLineEdit> Text1{this, "Text1"};
    Control<QLabel> Label2{this, "Label2"};
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
