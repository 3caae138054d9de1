// The TRAXEL selection dialog TRAXELForm: the arm's coordinate option,
// "Matrix" or "TRAXEL", read when it opens and sent on "Set" after a question.
#pragma once

#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class TRAXELForm : public SingleForm<TRAXELForm> {
  public:
    TRAXELForm();

    // Reads the option and locks the main panel, then shows the dialog
    // modeless at the dialog anchor.
    void ShowSubForm(int16_t Index);

    ControlArray<QRadioButton> Option1{this, "Option1"};   // (0) "Matrix", (1) "TRAXEL"
    ControlArray<QPushButton> Command1{this, "Command1"};  // (0) "Set", (1) "Cancel"

  protected:
    // Unlocks the main panel; the focus is not moved back to it.
    void OnUnload() override;

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
