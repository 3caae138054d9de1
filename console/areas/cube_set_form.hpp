// The dialog that defines an interference area by typing its Max and Min
// corners ("Set CUBE").
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct CubeSetValues {
    int32_t CubeNo = 0;  // the area of the last accepted "Set No."
};

class CubeSetForm : public SingleForm<CubeSetForm, CubeSetValues> {
  public:
    CubeSetForm();

    void ShowSubForm();

    Control<QLineEdit> Text3{this, "Text3"};               // area number
    Control<QPushButton> Command2{this, "Command2"};       // "Set No."
    ControlArray<QLineEdit> Text1{this, "Text1"};          // Max x, y, z
    ControlArray<QLineEdit> Text2{this, "Text2"};          // Min x, y, z
    ControlArray<QPushButton> Command1{this, "Command1"};  // Set, Cancel

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void SetNumber();
    void Set();
    void EnableValues(bool enabled);

    ValueDialog dialog_{*this};
    bool has_area_ = false;  // a number was accepted in this loading
};

}  // namespace zr70::console
