// DIOForm: watches the arm's digital inputs (refreshed every 500 ms) and
// switches its digital outputs, system I/O and user I/O, channel by channel.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <cstdint>
#include <set>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

class QTimer;

namespace zr70::console {

class DIOForm : public SingleForm<DIOForm> {
  public:
    DIOForm();

    // Index is the panel button's (26) and not used. The inputs and outputs
    // read from the arm tick their boxes; a failed read unloads the dialog at
    // once. Without user I/O only the system's first port can be used.
    void ShowSubForm(int16_t Index);

    // The timer's refresh: every input box from the arm's inputs.
    void Timer1_Timer();

    Control<QLabel> Label1{this, "Label1"};
    Control<QGroupBox> Frame3{this, "Frame3"};        // DI, User
    Control<QGroupBox> Frame6{this, "Frame6"};        // DO, User
    ControlArray<QCheckBox> Check1{this, "Check1"};   // system inputs
    ControlArray<QCheckBox> Check3{this, "Check3"};   // user inputs
    ControlArray<QCheckBox> Check2{this, "Check2"};   // system outputs
    ControlArray<QCheckBox> Check4{this, "Check4"};   // user outputs
    Control<QPushButton> Command1{this, "Command1"};  // Output
    Control<QPushButton> Command2{this, "Command2"};  // Cancel
    QTimer* Timer1 = nullptr;

  protected:
    void OnUnload() override;

  private:
    bool ReadOpening();
    void Output();

    ValueDialog dialog_{*this};
    // Output boxes the operator has clicked since the last Output: the others
    // are brought up to the arm's outputs before Output writes them.
    std::set<int> changed_system_;
    std::set<int> changed_user_;
};

}  // namespace zr70::console
