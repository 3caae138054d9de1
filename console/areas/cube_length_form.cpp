// "CUBE length of side & teaching center point": the area number, then the
// three full side lengths typed and the arm's present tip position taken as
// the centre, in either order; each request changes the controller's area at
// once. Set only closes; Cancel may delete the area.
#include "console/areas/cube_length_form.hpp"

#include "console/areas/cube_area.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

constexpr const char* kOverwriteText =
    "CUBE information for designated No. already exists.  Are you OK to overwrite?";
constexpr const char* kLengthsQuestion = "Set the length of sides.";
constexpr const char* kCentreQuestion = "Set current value as the center point";
// The side lengths' own text for status -1; a negative length gets the box of
// status -2.
constexpr ParseBoxTexts kLengthBoxes = {"Please set a number.", "Error", "Invalid value ", " Error"};

using namespace design;

constexpr FormDesign kDesign{
    "CUBE length of side & teaching center point", 5640, 3960, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Caption(240, 120, 4200, 300, "Input CUBE No.(0-23), first."),
    Caption(240, 540, 1080, 300, "Cube No."),
    TextBox("Text1", -1, 1320, 500, 900, 360, "", kAlignRight),
    Button("Command1", -1, 2400, 480, 1200, 420, "Set No."),
    Caption(240, 1080, 4200, 300, "x[mm]    y[mm]    z[mm]"),
    TextBox("Text2", 0, 240, 1440, 1100, 360, "0.000", kAlignRight),
    TextBox("Text2", 1, 1440, 1440, 1100, 360, "0.000", kAlignRight),
    TextBox("Text2", 2, 2640, 1440, 1100, 360, "0.000", kAlignRight),
    Button("Command3", -1, 3900, 1410, 1500, 420, "Length of sides"),
    Label("Label4", 0, 240, 2160, 1100, 300, "", kBordered | kAlignRight),
    Label("Label4", 1, 1440, 2160, 1100, 300, "", kBordered | kAlignRight),
    Label("Label4", 2, 2640, 2160, 1100, 300, "", kBordered | kAlignRight),
    Button("Command2", -1, 3900, 2100, 1500, 420, "Teaching center point"),
    Button("Command4", 0, 1440, 3240, 1200, 420, "Set"),
    Button("Command4", 1, 3000, 3240, 1200, 420, "Cancel", kCancel),
};

}  // namespace

CubeLengthForm::CubeLengthForm() : SingleForm(QStringLiteral("CubeLengthForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Integer);
    dialog_.AddFields(Text2, FieldKind::Real);
    dialog_.SetButtons(
        Command4, [this] { TeachingSet(*this, has_area_, Level().CubeNo); },
        [this] { TeachingCancel(*this, has_area_, Level().CubeNo); });
    Text1.on().key_down = [this](int, int16_t& key, int16_t) {
        if (key != kVkUp && key != kVkDown && key != kVkReturn) return;
        Command1->setFocus(Qt::OtherFocusReason);
        key = 0;
    };
    // The row of lengths ends at "Length of sides" both ways.
    Text2.on().key_down = [this](int i, int16_t& key, int16_t) {
        QWidget* target = nullptr;
        if (key == kVkDown || key == kVkReturn)
            target = i < 2 ? static_cast<QWidget*>(Text2(i + 1)) : Command3.get();
        if (key == kVkUp) target = i > 0 ? static_cast<QWidget*>(Text2(i - 1)) : Command3.get();
        if (target == nullptr) return;
        target->setFocus(Qt::OtherFocusReason);
        key = 0;
    };
    Command1.on().click = [this](int) { SetNumber(); };
    Command3.on().click = [this](int) { SendLengths(); };
    Command2.on().click = [this](int) { TeachCentre(); };
}

void CubeLengthForm::OnUnload() {
    FocusReturnButton();
}

void CubeLengthForm::EnableValues(bool enabled) {
    Command2->setEnabled(enabled);
    Command3->setEnabled(enabled);
    Command4(0)->setEnabled(enabled);
    for (int i = 0; i < 3; ++i) Text2(i)->setEnabled(enabled);
}

void CubeLengthForm::ShowSubForm() {
    EnableValues(false);
    ShowUnlockedAtAnchor(*this, Text1.get());
}

void CubeLengthForm::SetNumber() {
    int32_t n = 0;
    // This dialog's range box has OK and Cancel; either answer leads back to the field.
    if (!AcceptCubeNumber(Text1.get(), n, forms::MsgButtons::OkCancel)) {
        Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    Level().CubeNo = n;
    has_area_ = true;
    if (!CubeReadyToDefine(n, kOverwriteText)) return;
    EnableValues(true);
    Text2(0)->setFocus(Qt::OtherFocusReason);
}

void CubeLengthForm::SendLengths() {
    if (!has_area_) return;
    float lengths[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!dialog_.ParseReal(Text2(i), lengths[i], kLengthBoxes)) return;
        // A side length below 0 describes no box: refused before anything is sent.
        if (lengths[i] < 0.0f) {
            ShowParseFailureBox(kParseUnreadable, kLengthBoxes);
            Text2(i)->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (!Confirm(QLatin1String(kLengthsQuestion))) return;
    Zr().cub_len(ArmNo, Level().CubeNo, lengths);
    Command2->setFocus(Qt::OtherFocusReason);
}

void CubeLengthForm::TeachCentre() {
    if (!has_area_) return;
    if (!Confirm(QLatin1String(kCentreQuestion))) return;
    float xyz[3] = {};
    // A failed read shows no position rather than zeros; the controller takes
    // its own tip position for the centre either way.
    const bool read = Zr().get_xyz(ArmNo, xyz) == 0;
    for (int i = 0; i < 3; ++i) Label4(i)->setText(read ? SingleText(xyz[i]) : QLatin1String(kNoNumberText));
    Zr().get_cub(ArmNo, Level().CubeNo, kTeachCentre);
    Command4(0)->setFocus(Qt::OtherFocusReason);
}

}  // namespace zr70::console
