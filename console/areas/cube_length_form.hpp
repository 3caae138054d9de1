// The dialog that defines an interference area by its side lengths around a
// taught centre ("CUBE length of side & teaching center point"). It leaves
// the main panel unlocked, so that the operator moves the arm to the centre.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct CubeLengthValues {
    int32_t CubeNo = 0;  // the area of the last accepted "Set No."
};

class CubeLengthForm : public SingleForm<CubeLengthForm, CubeLengthValues> {
  public:
    CubeLengthForm();

    // Opens the dialog, or opens it again where it is open: the value
    // controls are disabled again, texts and labels stay.
    void ShowSubForm();

    Control<QLineEdit> Text1{this, "Text1"};               // area number
    Control<QPushButton> Command1{this, "Command1"};       // "Set No."
    ControlArray<QLineEdit> Text2{this, "Text2"};          // side lengths x, y, z
    Control<QPushButton> Command3{this, "Command3"};       // "Length of sides"
    Control<QPushButton> Command2{this, "Command2"};       // "Teaching center point"
    ControlArray<QLabel> Label4{this, "Label4"};           // taught centre x, y, z
    ControlArray<QPushButton> Command4{this, "Command4"};  // Set, Cancel

  protected:
    void OnUnload() override;

  private:
    void SetNumber();
    void SendLengths();
    void TeachCentre();
    void EnableValues(bool enabled);

    ValueDialog dialog_{*this};
    bool has_area_ = false;  // a number was accepted in this loading
};

}  // namespace zr70::console
