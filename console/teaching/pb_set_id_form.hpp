// The dialog that makes the point with a typed data ID the current point of
// the active teaching data.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct PBSetIDValues {
    int32_t Key = 0;  // the active key read at opening
};

class PBSetIDForm : public SingleForm<PBSetIDForm, PBSetIDValues> {
  public:
    PBSetIDForm();

    // Shows the active key and the current point's ID.
    void ShowSubForm();

    Control<QLabel> Label1{this, "Label1"};  // prompt
    Control<QLabel> Label4{this, "Label4"};  // "Teaching data key"
    Control<QLabel> Label3{this, "Label3"};  // the active key
    Control<QLabel> Label5{this, "Label5"};  // "Teaching point ID"
    Control<QLineEdit> Text1{this, "Text1"};
    Control<QLabel> Label2{this, "Label2"};           // "(To)"
    Control<QPushButton> Command1{this, "Command1"};  // "Set"
    Control<QPushButton> Command2{this, "Command2"};  // "Cancel"

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
