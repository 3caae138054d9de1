// "CUBE teach": the area number, then the arm's present tip position taken as
// the Max corner and as the Min corner; each teaching step changes the
// controller's area at once. Set only closes; Cancel may delete the area.
#include "console/areas/cube_teach_form.hpp"

#include "console/areas/cube_area.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

constexpr const char* kOverwriteText =
    "CUBE information for the designated No. already exists.  Are you OK to overwrite?";

// The two teaching buttons: question and teaching kind.
struct CornerStep {
    const char* question;
    int32_t which;
};
// The index is that of the Command1 button clicked, so the order must match the design below: 0 is
// Max and fills Label2, 1 is Min and fills Label3.
constexpr CornerStep kCorners[] = {
    {"Set current value as Max", kTeachMax},
    {"Set current value as Min", kTeachMin},
};

using namespace design;

constexpr FormDesign kDesign{"CUBE teach", 5640, 3480, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Caption(240, 120, 4200, 300, "Input CUBE No.(0-23), first."),
    Caption(240, 540, 1080, 300, "CUBE No."),
    TextBox("Text1", -1, 1320, 500, 900, 360, "", kAlignRight),
    Button("Command2", -1, 2400, 480, 1200, 420, "Set No."),
    Caption(1920, 1080, 3480, 300, "x[mm]         y[mm]          z[mm]"),
    Button("Command1", 0, 240, 1440, 1560, 420, "Max Teaching value"),
    Label("Label2", 0, 1920, 1500, 1100, 300, "", kBordered | kAlignRight),
    Label("Label2", 1, 3060, 1500, 1100, 300, "", kBordered | kAlignRight),
    Label("Label2", 2, 4200, 1500, 1100, 300, "", kBordered | kAlignRight),
    Button("Command1", 1, 240, 2040, 1560, 420, "Min. Teaching value"),
    Label("Label3", 0, 1920, 2100, 1100, 300, "", kBordered | kAlignRight),
    Label("Label3", 1, 3060, 2100, 1100, 300, "", kBordered | kAlignRight),
    Label("Label3", 2, 4200, 2100, 1100, 300, "", kBordered | kAlignRight),
    Button("Command3", 0, 1440, 2820, 1200, 420, "Set"),
    Button("Command3", 1, 3000, 2820, 1200, 420, "Cancel", kCancel),
};

}  // namespace

CubeTeachForm::CubeTeachForm() : SingleForm(QStringLiteral("CubeTeachForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Integer, 0, /*select_all=*/false);
    // Both handlers read has_area_ and the number when the button is clicked, so they act on the
    // area accepted by then and not on the values at construction.
    dialog_.SetButtons(
        Command3, [this] { TeachingSet(*this, has_area_, Level().CubeNo); },
        [this] { TeachingCancel(*this, has_area_, Level().CubeNo); });
    Text1.on().key_down = [this](int, int16_t& key, int16_t) {
        if (key != kVkUp && key != kVkDown && key != kVkReturn) return;
        Command2->setFocus(Qt::OtherFocusReason);
        key = 0;
    };
    Command2.on().click = [this](int) { SetNumber(); };
    Command1.on().click = [this](int index) { Teach(index); };
}

void CubeTeachForm::OnUnload() {
    FocusReturnButton();
}

// Cancel, Command3(1), is left out on purpose: it has to work before a number is accepted.
void CubeTeachForm::EnableValues(bool enabled) {
    Command1(0)->setEnabled(enabled);
    Command1(1)->setEnabled(enabled);
    Command3(0)->setEnabled(enabled);
}

// has_area_ is not reset here, so after a repeated opening Cancel still knows the area accepted
// earlier in this loading, while teaching waits for another "Set No.".
void CubeTeachForm::ShowSubForm() {
    EnableValues(false);
    ShowUnlockedAtAnchor(*this, Text1.get());
}

void CubeTeachForm::SetNumber() {
    int32_t n = 0;
    // A refused number returns before the kept number or has_area_ is written, so an earlier
    // accepted area stays in force.
    if (!AcceptCubeNumber(Text1.get(), n)) {
        Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    Level().CubeNo = n;
    has_area_ = true;
    // A declined overwrite returns without touching the buttons: they stay as they were, enabled
    // or not.
    if (!CubeReadyToDefine(n, kOverwriteText)) return;
    EnableValues(true);
    Command1(0)->setFocus(Qt::OtherFocusReason);
}

// Teaches one corner: asks, shows the tip position, then has the controller take the corner. The
// guard keeps the index inside kCorners and sends nothing before a number was accepted.
void CubeTeachForm::Teach(int corner) {
    if (corner < 0 || corner > 1 || !has_area_) return;
    if (!Confirm(QLatin1String(kCorners[corner].question))) return;
    float xyz[3] = {};
    // A failed read shows no position rather than zeros; the controller takes
    // its own tip position for the corner either way.
    const bool read = Zr().get_xyz(ArmNo, xyz) == 0;
    ControlArray<QLabel>& labels = corner == 0 ? Label2 : Label3;
    for (int i = 0; i < 3; ++i)
        labels(i)->setText(read ? FormatShown(xyz[i], 3) : QLatin1String(kNoNumberText));
    // This call changes the area, although it is named like a read. Afterwards the focus leads on:
    // corner 0 to the Min button, corner 1 to Set.
    Zr().get_cub(ArmNo, Level().CubeNo, kCorners[corner].which);
    (corner == 0 ? Command1(1) : Command3(0))->setFocus(Qt::OtherFocusReason);
}

}  // namespace zr70::console
