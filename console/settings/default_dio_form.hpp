// DefaultDIOForm: shows the arm's four digital I/O mask words (DI and DO of
// the system I/O and of the user I/O) bit by bit and sends them back.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

// The masks as read at the last opening, by the order in which Set sends
// them: system DI, user DI, system DO, user DO. A mask whose boxes the
// operator did not touch is sent back as read.
struct DefaultDIOValues {
    int32_t Masks[4] = {};
};

class DefaultDIOForm : public SingleForm<DefaultDIOForm, DefaultDIOValues> {
  public:
    DefaultDIOForm();

    // The arm's slot and masks; a failed read unloads the dialog at once.
    // Without user I/O the user masks are neither read, shown nor sent.
    void ShowSubForm();

    Control<QLabel> Label1{this, "Label1"};
    Control<QLabel> Label2{this, "Label2"};                // the arm's slot number
    Control<QGroupBox> Frame3{this, "Frame3"};             // DI, User
    Control<QGroupBox> Frame6{this, "Frame6"};             // DO, User
    ControlArray<QCheckBox> Check1{this, "Check1"};        // system DI mask, bits 0 to 15
    ControlArray<QCheckBox> Check3{this, "Check3"};        // user DI mask, bits 0 to 23
    ControlArray<QCheckBox> Check2{this, "Check2"};        // system DO mask, bits 0 to 15
    ControlArray<QCheckBox> Check4{this, "Check4"};        // user DO mask, bits 0 to 23
    ControlArray<QPushButton> Command1{this, "Command1"};  // 0 Set, 1 Cancel

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    bool ReadOpening();
    void Set();

    ValueDialog dialog_{*this};
    bool changed_[4] = {};  // by the order of DefaultDIOValues::Masks
};

}  // namespace zr70::console
