// The dialog that edits the current point's DO word: three user ports of
// eight outputs, output during playback.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class PBSetDIOForm : public SingleForm<PBSetDIOForm> {
  public:
    PBSetDIOForm();

    // Ticks the outputs of the current point's DO word.
    void ShowSubForm();

    Control<QGroupBox> Frame1{this, "Frame1"};        // "User"
    Control<QGroupBox> Frame2{this, "Frame2"};        // "System", disabled
    ControlArray<QLabel> Label1{this, "Label1"};      // "PORT1" to "PORT3" of the user frame
    ControlArray<QLabel> Label2{this, "Label2"};      // "PORT1", "PORT2" of the system frame
    ControlArray<QLabel> Label3{this, "Label3"};      // column heads "8" to "1"
    ControlArray<QCheckBox> Check1{this, "Check1"};   // system port 1, never used
    ControlArray<QCheckBox> Check2{this, "Check2"};   // system port 2, never used
    ControlArray<QCheckBox> Check3{this, "Check3"};   // user port 1: byte 0 of the DO word
    ControlArray<QCheckBox> Check4{this, "Check4"};   // user port 2: byte 1
    ControlArray<QCheckBox> Check5{this, "Check5"};   // user port 3: byte 2
    Control<QPushButton> Command1{this, "Command1"};  // "Set"
    Control<QPushButton> Command2{this, "Command2"};  // "Cancel"

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
    int32_t read_do_word_ = 0;  // the DO word as read at opening
};

}  // namespace zr70::console
