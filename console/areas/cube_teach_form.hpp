// The dialog that defines an interference area by teaching its Max and Min
// corners with the arm ("CUBE teach"). It leaves the main panel unlocked, so
// that the operator moves the arm between the two corners.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct CubeTeachValues {
    int32_t CubeNo = 0;  // the area of the last accepted "Set No."
};

class CubeTeachForm : public SingleForm<CubeTeachForm, CubeTeachValues> {
  public:
    CubeTeachForm();

    // Opens the dialog, or opens it again where it is open: the teaching
    // buttons and Set are disabled again, texts and labels stay.
    void ShowSubForm();

    Control<QLineEdit> Text1{this, "Text1"};               // area number
    Control<QPushButton> Command2{this, "Command2"};       // "Set No."
    ControlArray<QPushButton> Command1{this, "Command1"};  // teach Max, teach Min
    ControlArray<QLabel> Label2{this, "Label2"};           // taught Max x, y, z
    ControlArray<QLabel> Label3{this, "Label3"};           // taught Min x, y, z
    ControlArray<QPushButton> Command3{this, "Command3"};  // Set, Cancel

  protected:
    void OnUnload() override;

  private:
    void SetNumber();
    void Teach(int corner);
    void EnableValues(bool enabled);

    ValueDialog dialog_{*this};
    bool has_area_ = false;  // a number was accepted in this loading
};

}  // namespace zr70::console
