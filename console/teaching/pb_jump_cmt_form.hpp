// The dialog that makes a point found by its comment the current point: the
// key to look in and the comment, the current point's filled in.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct PBJumpCmtValues {
    int32_t ByteLimit = 0;  // set to 32 at every opening
};

class PBJumpCmtForm : public SingleForm<PBJumpCmtForm, PBJumpCmtValues> {
  public:
    PBJumpCmtForm();

    // Fills the active key and the current point's comment.
    void ShowSubForm();

    Control<QLabel> Label1{this, "Label1"};                // prompt
    Control<QLabel> Label2{this, "Label2"};                // "Key No."
    Control<QLineEdit> Text2{this, "Text2"};               // key, no key filter
    Control<QLineEdit> Text1{this, "Text1"};               // comment, 32 bytes
    ControlArray<QPushButton> Command1{this, "Command1"};  // 0 "Set", 1 "Cancel"

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
