// The repeat count of continuous forward playback: a count of times or
// without end. Opened by PBJumpEffectForm.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class PBPlaybackForm : public SingleForm<PBPlaybackForm> {
  public:
    PBPlaybackForm();

    // Count 1, "limited"; nothing is read.
    void ShowSubForm();

    ControlArray<QRadioButton> Option1{this, "Option1"};  // 0 "limited", 1 "unlimited"
    Control<QLineEdit> Text1{this, "Text1"};              // the count
    Control<QLabel> Label1{this, "Label1"};               // "Times"
    Control<QPushButton> Command1{this, "Command1"};      // "Set"
    Control<QPushButton> Command2{this, "Command2"};      // "Cancel"

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();
    void OptionKeyDown(int index, int16_t& key_code);

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
