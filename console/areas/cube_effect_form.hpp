// The dialog that makes one interference area valid or invalid, or all areas
// invalid at once ("CUBE Valid/Invalid").
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {

struct CubeEffectValues {
    int32_t CubeNo = 0;  // the area Set acts on; -1 for all areas
};

class CubeEffectForm : public SingleForm<CubeEffectForm, CubeEffectValues> {
  public:
    CubeEffectForm();

    void ShowSubForm();

    Control<QLabel> Label1{this, "Label1"};
    ControlArray<QRadioButton> Option1{this, "Option1"};   // "No.", "ALL"
    Control<QLineEdit> Text1{this, "Text1"};               // area number
    Control<QPushButton> Command2{this, "Command2"};       // "Set No."
    ControlArray<QRadioButton> Option2{this, "Option2"};   // "Valid", "Invalid"
    ControlArray<QPushButton> Command1{this, "Command1"};  // Set, Cancel

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void SetNumber();
    void ChooseOne();
    void ChooseAll();
    void ShowValidity(const ::CubeInfo& info);
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
