// The dialog that deletes the JUMP record of a JUMP No. from a teaching-data key.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class PBDelJumpForm : public SingleForm<PBDelJumpForm> {
  public:
    PBDelJumpForm();

    // The active key filled in, the JUMP No. empty.
    void ShowSubForm();

    Control<QLabel> Label1{this, "Label1"};                // prompt
    ControlArray<QLabel> Label2{this, "Label2"};           // "Teaching data Key No.", "JUMP No."
    ControlArray<QLineEdit> Text1{this, "Text1"};          // 0 key, 1 JUMP No.
    ControlArray<QPushButton> Command1{this, "Command1"};  // 0 "Set", 1 "Cancel"

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();
    bool ParsePositive(int field, int32_t& value);

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
