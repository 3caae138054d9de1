// The dialog that makes the teaching data of a typed key the active one.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct PBSetKeyValues {
    int32_t Key = 0;  // the active key read at opening
};

class PBSetKeyForm : public SingleForm<PBSetKeyForm, PBSetKeyValues> {
  public:
    PBSetKeyForm();

    // Shows the active key.
    void ShowSubForm();

    Control<QLabel> Label1{this, "Label1"};  // prompt
    Control<QLineEdit> Text1{this, "Text1"};
    ControlArray<QPushButton> Command1{this, "Command1"};  // 0 "Set", 1 "Cancel"

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
