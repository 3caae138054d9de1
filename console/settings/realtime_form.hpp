// RealtimeForm: shows and sets the arm's real-time velocity ratio, the user
// speed override by which the controller scales the speed of every motion.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class RealtimeForm : public SingleForm<RealtimeForm> {
  public:
    RealtimeForm();

    // The ratio read from the arm in Text1; the dialog does not open when the
    // read fails.
    void ShowSubForm();

    Control<QLabel> Label2{this, "Label2"};
    Control<QLabel> Label1{this, "Label1"};
    Control<QLineEdit> Text1{this, "Text1"};
    Control<QLabel> Label3{this, "Label3"};
    ControlArray<QPushButton> Command1{this, "Command1"};  // 0 Set, 1 Cancel

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
