// The start-up and shutdown times of a ramped velocity pattern, opened by
// PBSetPatternForm with the pattern as its kind.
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

struct PBAccelValues {
    int32_t Kind = 0;  // 1 start-up, 2 shutdown, 3 both
};

class PBAccelForm : public SingleForm<PBAccelForm, PBAccelValues> {
  public:
    PBAccelForm();

    // Opens for kind Index (1, 2 or 3) with the current point's times.
    void ShowSubForm(int16_t Index);

    ControlArray<QLabel> Label2{this, "Label2"};          // prompt
    ControlArray<QRadioButton> Option1{this, "Option1"};  // 0 "Default", 1 "User settings"
    Control<QGroupBox> Frame1{this, "Frame1"};
    ControlArray<QLabel> Label1{this, "Label1"};           // "Star up", "Shutdown"
    ControlArray<QLineEdit> Text1{this, "Text1"};          // start-up and shutdown times, 10 ms
    ControlArray<QLabel> Label3{this, "Label3"};           // units
    ControlArray<QPushButton> Command1{this, "Command1"};  // 0 "Set", 1 "Cancel"

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void OptionClick(int index);
    void Set();
    bool ParseTime(int field, int32_t& time_10ms);
    void TimeKeyDown(int field, int16_t& key_code);

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
