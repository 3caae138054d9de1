// The orientation target: the nine typed direction cosines with the tip
// position read at the Set, sent as an orientation frame move. The columns are
// sent as typed, without a normalisation.
#include "console/motion/rmrc_noa_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/motion/tip_target.hpp"

namespace zr70::console {
namespace {

// Ties nine text fields to the shared tip-target functions, which open the dialog, send the target
// and cancel it. The form adds only its layout and this table, and the same table has to serve
// both the opening and the Set. Field i belongs to entry i of the element list, which skips 3, 7
// and 11, the position column.
constexpr TipTargetData kData = {
    ZR_MAT_TIP,      9, {0, 1, 2, 4, 5, 6, 8, 9, 10}, {6, 6, 6, 6, 6, 6, 6, 6, 6}, true, kRealFieldBoxes,
    kRealFieldBoxes,
};

using namespace design;

constexpr FormDesign kDesign{"Tip coordinates", 4800, 2880, kNoColor, 0, kFixedBorder};
// Text1 counts along the rows, in step with the element list in kData: Text1(5), the second row
// under A, belongs to matrix element 6.
constexpr ControlDesign kControls[] = {
    Label("Label2", 0, 240, 120, 4200, 300, "Input tip coordinates"),
    Label("Label1", 0, 240, 480, 1320, 300, "N", kAlignCenter),
    Label("Label1", 1, 1680, 480, 1320, 300, "O", kAlignCenter),
    Label("Label1", 2, 3120, 480, 1320, 300, "A", kAlignCenter),
    TextBox("Text1", 0, 240, 840, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 1, 1680, 840, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 2, 3120, 840, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 3, 240, 1260, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 4, 1680, 1260, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 5, 3120, 1260, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 6, 240, 1680, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 7, 1680, 1680, 1320, 360, "0.0", kAlignRight),
    TextBox("Text1", 8, 3120, 1680, 1320, 360, "0.0", kAlignRight),
    Button("Command1", -1, 960, 2220, 1260, 420, "Set"),
    Button("Command2", -1, 2520, 2220, 1260, 420, "Cancel", kCancel),
};

}  // namespace

// The controls have to be built before dialog_ and the click handler can be attached to them.
RMRCNOAForm::RMRCNOAForm() : SingleForm(QStringLiteral("RMRCNOAForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2, [this] { CancelTipTarget(dialog_); });
    Command1.on().click = [this](int) { SetTipTarget(dialog_, Text1, kData); };
}

void RMRCNOAForm::ShowSubForm(int16_t Index) {
    OpenTipTarget(dialog_, Text1, kData, Index);
}

}  // namespace zr70::console
