// The JUMP condition editor: the eight conditions of the current point's JUMP
// record, one shown at a time, written back as one record by Set. A point
// without a JUMP No. is handed to PBSetForm to get one first.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {

struct PBJumpValues {
    int16_t HandOver = 0;         // 1 while closing after the hand-over to PBSetForm
    int32_t Key = 0;              // the active key read at opening
    TeachingPoint Point{};        // the current point read at opening
    JumpRecord Record{};          // the record being edited
    int32_t ShownCondition = 0;   // 0 to 7
    int32_t ConditionEdited = 0;  // 1 once a control of the shown condition changed
};

class PBJumpForm : public SingleForm<PBJumpForm, PBJumpValues> {
  public:
    PBJumpForm();

    // Reads the active key, the current point and its JUMP record; asks to
    // give the point a JUMP No. or to make its record first where it has none.
    void ShowSubForm();

    ControlArray<QLabel> Label1{this, "Label1"};          // "Current JUMP No.", "Key No.", "ID No."
    ControlArray<QLabel> Label2{this, "Label2"};          // their values
    Control<QGroupBox> Frame1{this, "Frame1"};            // the condition selector
    ControlArray<QRadioButton> Option5{this, "Option5"};  // "Condition 1" to "Condition 8"
    Control<QGroupBox> Frame2{this, "Frame2"};            // "JUMP condition valid/invalid"
    ControlArray<QRadioButton> Option1{this, "Option1"};  // "Valid", "Invalid"
    Control<QGroupBox> Frame3{this, "Frame3"};            // "JUMP to"
    ControlArray<QLabel> Label3{this, "Label3"};          // its field labels
    Control<QLineEdit> Text3{this, "Text3"};              // JUMP-to key
    Control<QLineEdit> Text4{this, "Text4"};              // JUMP-to point ID
    Control<QGroupBox> Frame4{this, "Frame4"};            // "Command"
    ControlArray<QRadioButton> Option2{this, "Option2"};  // the four commands
    Control<QGroupBox> Frame5{this, "Frame5"};            // "DI condition"
    ControlArray<QLabel> Label4{this, "Label4"};          // "Start up", "Shutdown"
    ControlArray<QRadioButton> Option3{this, "Option3"};  // on, off, rising edge, falling edge
    Control<QGroupBox> Frame6{this, "Frame6"};            // "Target DI"
    ControlArray<QRadioButton> Option4{this, "Option4"};  // "System" (disabled), "User"
    Control<QGroupBox> Frame7{this, "Frame7"};            // "Condition": the DI mask and the time-out
    Control<QLabel> Label5{this, "Label5"};               // column heads
    ControlArray<QLabel> Label6{this, "Label6"};          // "Sys", "User"
    Control<QLabel> Label7{this, "Label7"};               // row numbers
    ControlArray<QCheckBox> Check1{this, "Check1"};       // system rows, never used
    ControlArray<QCheckBox> Check2{this, "Check2"};
    ControlArray<QCheckBox> Check3{this, "Check3"};        // user DI port 1: mask bits 0 to 7
    ControlArray<QCheckBox> Check4{this, "Check4"};        // port 2: bits 8 to 15
    ControlArray<QCheckBox> Check5{this, "Check5"};        // port 3: bits 16 to 23
    ControlArray<QLabel> Label8{this, "Label8"};           // "time-out", "[*10mSec]"
    Control<QLineEdit> Text1{this, "Text1"};               // time-out, 10 ms
    ControlArray<QPushButton> Command1{this, "Command1"};  // 0 "Set", 1 "Cancel"

  protected:
    void OnUnload() override { dialog_.Closing(Level().HandOver); }

  private:
    bool ReadAndAsk();
    void LoadCondition(int k, bool opening);
    bool StoreCondition(int k);
    void SwitchCondition(int n);
    void Set();
    void Edited();

    ValueDialog dialog_{*this};
    bool loading_ = false;  // controls are being filled: their events are no edits
};

// The packed word 0 of a condition: valid, command, DI condition and target DI
// word, from the high byte down.
int32_t PackJumpWord(int32_t valid, int32_t command, int32_t di_condition, int32_t target);

}  // namespace zr70::console
