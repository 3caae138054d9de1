// PBShiftMatrixForm: edits the arm's two coordinate conversion matrices cell
// by cell, the work data coordinate matrix and the teaching data coordinate
// matrix, and sends them together.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class PBShiftMatrixForm : public SingleForm<PBShiftMatrixForm> {
  public:
    PBShiftMatrixForm();

    // Index is the menu item's and not used. A failed read of the matrices
    // unloads the dialog at once: unread cells would be shown as zeros and
    // sent back by Set.
    void ShowSubForm(int16_t Index);

    ControlArray<QLabel> Label2{this, "Label2"};   // 0 work data, 1 teaching data
    ControlArray<QLabel> Label1{this, "Label1"};   // the column headings N, O, A, P of both
    ControlArray<QLineEdit> Text1{this, "Text1"};  // 0-11 work data, 12-23 teaching data, row by row
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
