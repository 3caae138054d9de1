// PBDOEfficiencyForm: a two-choice dialog in two variants. Index 0: whether
// playback outputs the digital-output data stored in the teaching points;
// Index 1: whether the controller's DO stop acts when the arm stops.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class PBDOEfficiencyForm : public SingleForm<PBDOEfficiencyForm> {
  public:
    PBDOEfficiencyForm();

    // The variant's texts and the state read from the arm, the option of that
    // state selected and focused. A failed read (the option shown would not
    // be the arm's) or an Index of no variant unloads the dialog at once.
    void ShowSubForm(int16_t Index);

    Control<QLabel> Label1{this, "Label1"};
    ControlArray<QRadioButton> Option1{this, "Option1"};  // 0 Invalid, 1 Valid
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
