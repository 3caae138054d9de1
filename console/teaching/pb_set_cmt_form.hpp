// The dialog that edits the current point's comment (at most 32 bytes).
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct PBSetCmtValues {
    int32_t ByteLimit = 0;  // set to 32 at every opening
};

class PBSetCmtForm : public SingleForm<PBSetCmtForm, PBSetCmtValues> {
  public:
    PBSetCmtForm();

    // Shows the current point's comment.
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
