// The teaching-point attribute editor: one value of the current point (data
// ID, accuracy, tip position or orientation velocity, JUMP No., waiting time)
// or the active key's number, one form whose variant is its caption. The JUMP
// No. variant opened by the JUMP condition editor hands back to that editor.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct PBSetValues {
    int16_t HandOver = 0;  // 1 while closing after the hand-over to PBJumpForm
};

class PBSetForm : public SingleForm<PBSetForm, PBSetValues> {
  public:
    PBSetForm();

    // Opens the variant of Index: 0 data ID, 1 accuracy (each-axis or RMRC
    // by the point's interpolation), 2 tip position velocity, 3 tip
    // orientation velocity, 7 JUMP No., 10 waiting time, 14 key No., 15 the
    // JUMP No. asked by the JUMP condition editor.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};  // prompt
    Control<QLabel> Label2{this, "Label2"};  // unit
    Control<QLineEdit> Text1{this, "Text1"};
    Control<QPushButton> Command1{this, "Command1"};  // "Set"
    Control<QPushButton> Command2{this, "Command2"};  // "Cancel"

  protected:
    void OnUnload() override { dialog_.Closing(Level().HandOver); }

  private:
    bool ReadAndFill(int16_t Index);
    void Set();
    void FilterKey(int16_t& key_ascii);

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
