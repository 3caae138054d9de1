// The modal dialog that asks all seven restraint angles of an absolute tip
// move in the all-axis redundancy mode.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct RMRCAllRestraintValues {
    // 1 when the dialog was last closed with Set, 0 when it was cancelled;
    // reset by each tip-target dialog when it opens.
    int16_t AllRestraintSet = 0;
};

class RMRCAllRestraintForm : public SingleForm<RMRCAllRestraintForm, RMRCAllRestraintValues> {
  public:
    RMRCAllRestraintForm();

    // Shows the dialog modally with the seven current angles: 0 after Set
    // (loaded and hidden, Text1(0..6) holding the typed angles), -1 after
    // Cancel or Esc (unloaded). Index is not used.
    int16_t ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};
    ControlArray<QLabel> Label2{this, "Label2"};  // S1 to W2
    ControlArray<QLineEdit> Text1{this, "Text1"};
    ControlArray<QLabel> Label3{this, "Label3"};
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  protected:
    // The focus goes to the first field when the dialog is activated.
    void changeEvent(QEvent* event) override;

  private:
    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
