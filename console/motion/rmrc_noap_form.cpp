// The whole-pose target: twelve typed elements, sent as a pose frame move.
// Its restraint fields have boxes of their own texts.
#include "console/motion/rmrc_noap_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/motion/tip_target.hpp"

namespace zr70::console {
namespace {

// Ties twelve text fields to the shared tip-target functions, with one table for the opening and
// the Set. Field and matrix element have the same number here, four to a row, and the 3s in the
// second list fall on elements 3, 7 and 11, the position column. The two sets of box texts differ
// only in the blank after "number", so merging them would change a message.
constexpr TipTargetData kData = {
    ZR_MAT_ABSOLUTE,
    12,
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {6, 6, 6, 3, 6, 6, 6, 3, 6, 6, 6, 3},
    false,
    {"Please input number ", "Error", "Invalid value ", "Error"},
    {"Please input number", "Error", "Invalid value ", "Error"},
};

using namespace design;

constexpr FormDesign kDesign{
    "Absolute position orientation coordinates", 6240, 2880, kNoColor, 0, kFixedBorder};
// Text1 runs row by row under N, O, A and P, which is what lets kData list the elements in plain
// order: Text1(7) ends the second row and is element 7, the second position component.
constexpr ControlDesign kControls[] = {
    Label("Label2", 0, 240, 120, 5640, 300, "Input absolute position orientation coordinates."),
    Label("Label1", 0, 240, 480, 1320, 300, "N", kAlignCenter),
    Label("Label1", 1, 1680, 480, 1320, 300, "O", kAlignCenter),
    Label("Label1", 2, 3120, 480, 1320, 300, "A", kAlignCenter),
    Label("Label1", 3, 4560, 480, 1320, 300, "P", kAlignCenter),
    TextBox("Text1", 0, 240, 840, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 1, 1680, 840, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 2, 3120, 840, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 3, 4560, 840, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 4, 240, 1260, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 5, 1680, 1260, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 6, 3120, 1260, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 7, 4560, 1260, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 8, 240, 1680, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 9, 1680, 1680, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 10, 3120, 1680, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 11, 4560, 1680, 1320, 360, "0.0", kAlignRight),
    Button("Command1", -1, 1680, 2220, 1260, 420, "Set"),
    Button("Command2", -1, 3240, 2220, 1260, 420, "Cancel", kCancel),
};

}  // namespace

RMRCNOAPForm::RMRCNOAPForm() : SingleForm(QStringLiteral("RMRCNOAPForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2, [this] { CancelTipTarget(dialog_); });
    // The lambda captures only this; kData has static storage, so it is still valid when the
    // button is clicked.
    Command1.on().click = [this](int) { SetTipTarget(dialog_, Text1, kData); };
}

void RMRCNOAPForm::ShowSubForm(int16_t Index) {
    OpenTipTarget(dialog_, Text1, kData, Index);
}

}  // namespace zr70::console
