// The modal dialog that asks the S3 restraint angle of an absolute tip move
// in the redundancy modes that restrict S3.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct RMRCRestraintValues {
    // 1 when the dialog was last closed with Set, 0 when it was cancelled;
    // reset by each tip-target dialog when it opens.
    int16_t S3RestraintSet = 0;
};

class RMRCRestraintForm : public SingleForm<RMRCRestraintForm, RMRCRestraintValues> {
  public:
    RMRCRestraintForm();

    // Shows the dialog modally with the current S3 angle: 0 after Set (the
    // dialog stays loaded and hidden, its Text1 holding the typed angle), -1
    // after Cancel or Esc (the dialog is unloaded). Index is not used.
    int16_t ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};
    Control<QLabel> Label2{this, "Label2"};
    Control<QLineEdit> Text1{this, "Text1"};
    Control<QLabel> Label3{this, "Label3"};
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  protected:
    // The focus goes to the field when the dialog is activated.
    void changeEvent(QEvent* event) override;

  private:
    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
