// PBMatrixOffsetForm: edits the position column of the work data coordinate
// matrix (the first of the arm's two coordinate conversion matrices).
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {

// The two matrices as read at the last opening: Set changes only the
// position of the first and sends the rest back as it was.
struct PBMatrixOffsetValues {
    PoseMatrix First{};
    PoseMatrix Second{};
};

class PBMatrixOffsetForm : public SingleForm<PBMatrixOffsetForm, PBMatrixOffsetValues> {
  public:
    PBMatrixOffsetForm();

    // Index is the menu item's and not used. A failed read of the matrices
    // unloads the dialog at once.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};
    ControlArray<QLabel> Label2{this, "Label2"};  // dX, dY, dZ
    ControlArray<QLineEdit> Text1{this, "Text1"};
    ControlArray<QLabel> Label3{this, "Label3"};  // units
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
