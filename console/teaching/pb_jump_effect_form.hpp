// The JUMP evaluation switch, opened alone (Index 0) or before a forward
// playback: once (Index 2) or repeated, handing over to PBPlaybackForm (Index 3).
#pragma once

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

struct PBJumpEffectValues {
    int16_t Index = 0;            // 0, 2 or 3, as opened
    int16_t ClosedByCancel = -1;  // -1 Cancel (or not sent), 0 Set
};

class PBJumpEffectForm : public SingleForm<PBJumpEffectForm, PBJumpEffectValues> {
  public:
    PBJumpEffectForm();

    void ShowSubForm(int16_t Index);

    Control<QGroupBox> Frame1{this, "Frame1"};
    Control<QRadioButton> Option1{this, "Option1"};        // "Valid"
    Control<QRadioButton> Option2{this, "Option2"};        // "Invalid"
    ControlArray<QPushButton> Command1{this, "Command1"};  // 0 "Set", 1 "Cancel"

  protected:
    void OnUnload() override;

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
