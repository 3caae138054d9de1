// The dialog that shows and replaces an interference area's comment of up to
// 32 bytes ("Set CUBE comment").
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct CubeCmtValues {
    int32_t CubeNo = 0;  // the area of the last accepted "Set No."
};

class CubeCmtForm : public SingleForm<CubeCmtForm, CubeCmtValues> {
  public:
    CubeCmtForm();

    void ShowSubForm();

    Control<QLabel> Label2{this, "Label2"};
    Control<QLabel> Label1{this, "Label1"};
    Control<QLineEdit> Text2{this, "Text2"};          // area number
    Control<QPushButton> Command2{this, "Command2"};  // "Set No."
    Control<QLineEdit> Text1{this, "Text1"};          // the comment
    Control<QLabel> Label3{this, "Label3"};
    ControlArray<QPushButton> Command1{this, "Command1"};  // Set, Cancel

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void SetNumber();
    void Set();

    ValueDialog dialog_{*this};
    bool has_area_ = false;  // a number was accepted in this loading
};

}  // namespace zr70::console
