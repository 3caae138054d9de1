// The relative tip move dialog: a shift of the tip position or a turn of its
// orientation, in base or tip coordinates, one form for four variants.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class RMRCAnomalyForm : public SingleForm<RMRCAnomalyForm> {
  public:
    RMRCAnomalyForm();

    // Opens the variant of the main-panel button Index (7 base position, 8
    // base orientation, 9 tip position, 10 tip orientation) with three zero
    // deviations; nothing is read.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};
    ControlArray<QLabel> Label2{this, "Label2"};  // component names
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
