// The base-coordinate position target: X, Y, Z into the position column of a
// pose matrix whose rotation is left 0, sent as a position frame move.
#include "console/motion/rmrc_p_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/motion/tip_target.hpp"

namespace zr70::console {
namespace {

// Ties three text fields to the shared tip-target functions, which do the opening, sending and
// cancelling. The listed elements are the ends of the three matrix rows, so X belongs to 3, Y to 7
// and Z to 11. List entries not given here become 0, which is itself a valid element number, so
// the count 3 has to match the entries written.
constexpr TipTargetData kData = {
    ZR_MAT_BASE, 3, {3, 7, 11}, {3, 3, 3}, false, kRealFieldBoxes, kRealFieldBoxes,
};

using namespace design;

constexpr FormDesign kDesign{"Base coordinates", 3720, 2580, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 3240, 300, "Input base coordinates"),
    Label("Label2", 0, 240, 585, 600, 300, "X"),
    TextBox("Text1", 0, 840, 540, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 0, 2460, 585, 720, 300, "[mm]"),
    Label("Label2", 1, 240, 1005, 600, 300, "Y"),
    TextBox("Text1", 1, 840, 960, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 1, 2460, 1005, 720, 300, "[mm]"),
    Label("Label2", 2, 240, 1425, 600, 300, "Z"),
    TextBox("Text1", 2, 840, 1380, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 2, 2460, 1425, 720, 300, "[mm]"),
    Button("Command1", -1, 360, 1920, 1260, 420, "Set"),
    Button("Command2", -1, 1920, 1920, 1260, 420, "Cancel", kCancel),
};

}  // namespace

RMRCPForm::RMRCPForm() : SingleForm(QStringLiteral("RMRCPForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2, [this] { CancelTipTarget(dialog_); });
    // Takes the same table as ShowSubForm; with another one the fields would be filled from one
    // set of elements and sent to a different set.
    Command1.on().click = [this](int) { SetTipTarget(dialog_, Text1, kData); };
}

void RMRCPForm::ShowSubForm(int16_t Index) {
    OpenTipTarget(dialog_, Text1, kData, Index);
}

}  // namespace zr70::console
