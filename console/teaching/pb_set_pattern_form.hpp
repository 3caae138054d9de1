// The velocity pattern dialog: "Constant" is written at once; a ramp hands
// over to PBAccelForm for its times.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct PBSetPatternValues {
    int16_t HandOver = 0;  // 1 while closing after the hand-over to PBAccelForm
};

class PBSetPatternForm : public SingleForm<PBSetPatternForm, PBSetPatternValues> {
  public:
    PBSetPatternForm();

    // Selects the current point's pattern.
    void ShowSubForm();

    Control<QLabel> Label1{this, "Label1"};                // prompt
    ControlArray<QRadioButton> Option1{this, "Option1"};   // the velocity profiles 0 to 3
    ControlArray<QPushButton> Command1{this, "Command1"};  // 0 "Set", 1 "Cancel"

  protected:
    void OnUnload() override { dialog_.Closing(Level().HandOver); }

  private:
    void Set();
    void OptionKeyDown(int index, int16_t& key_code);

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
