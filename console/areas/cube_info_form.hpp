// The dialog that shows everything the controller holds for one interference
// area ("CUBE information").
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct CubeInfoValues {
    int32_t CubeNo = 0;  // the area of the last accepted "Set No."
};

class CubeInfoForm : public SingleForm<CubeInfoForm, CubeInfoValues> {
  public:
    CubeInfoForm();

    void ShowSubForm();

    Control<QLabel> Label8{this, "Label8"};
    Control<QLabel> Label1{this, "Label1"};
    Control<QLineEdit> Text1{this, "Text1"};              // area number
    Control<QPushButton> Command1{this, "Command1"};      // "Set No."
    Control<QGroupBox> Frame1{this, "Frame1"};            // "Effect"
    ControlArray<QRadioButton> Option1{this, "Option1"};  // valid word
    Control<QGroupBox> Frame2{this, "Frame2"};            // "Defined by"
    ControlArray<QRadioButton> Option2{this, "Option2"};  // a complete definition's kind
    Control<QGroupBox> Frame3{this, "Frame3"};            // "Max/Min"
    Control<QLabel> Label2{this, "Label2"};               // first row's label
    ControlArray<QLabel> Label3{this, "Label3"};          // Max triple
    Control<QLabel> Label4{this, "Label4"};               // second row's label
    ControlArray<QLabel> Label5{this, "Label5"};          // Min triple
    Control<QLabel> Label6{this, "Label6"};               // "Comment"
    Control<QLabel> Label7{this, "Label7"};               // the comment
    Control<QLabel> Label9{this, "Label9"};               // "Message"
    Control<QLabel> Label10{this, "Label10"};             // state message
    Control<QPushButton> Command2{this, "Command2"};      // Cancel

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void SetNumber();
    void EnableInformation(bool enabled);

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
