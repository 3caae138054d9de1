// "Set CUBE": the area number, then both corners typed as numbers and sent as
// one definition. The area's present definition is overwritten only after the
// operator agrees; the corners go to the controller as typed (it orders each
// coordinate pair itself).
#include "console/areas/cube_set_form.hpp"

#include "console/areas/cube_area.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

constexpr const char* kOverwriteText =
    "CUBE information for designated No. already exists.  Are you OK to overwrite?";

using namespace design;

constexpr FormDesign kDesign{"Set CUBE", 5160, 3960, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Caption(240, 120, 4200, 300, "Input CUBE No.(0-23), first."),
    Caption(240, 540, 1080, 300, "CUBE No."),
    TextBox("Text3", -1, 1320, 500, 900, 360, "", kAlignRight),
    Button("Command2", -1, 2400, 480, 1200, 420, "Set No."),
    Frame("Frame1", -1, 240, 1080, 4680, 1020, "Max"),
    Caption(120, 240, 4440, 300, "      x[mm]            y[mm]             z[mm]").In("Frame1"),
    TextBox("Text1", 0, 120, 560, 1400, 360, "", kAlignRight).In("Frame1"),
    TextBox("Text1", 1, 1640, 560, 1400, 360, "", kAlignRight).In("Frame1"),
    TextBox("Text1", 2, 3160, 560, 1400, 360, "", kAlignRight).In("Frame1"),
    Frame("Frame2", -1, 240, 2220, 4680, 1020, "Min"),
    Caption(120, 240, 4440, 300, "   x                   y                   z").In("Frame2"),
    TextBox("Text2", 0, 120, 560, 1400, 360, "", kAlignRight).In("Frame2"),
    TextBox("Text2", 1, 1640, 560, 1400, 360, "", kAlignRight).In("Frame2"),
    TextBox("Text2", 2, 3160, 560, 1400, 360, "", kAlignRight).In("Frame2"),
    Button("Command1", 0, 1200, 3360, 1200, 420, "Set"),
    Button("Command1", 1, 2760, 3360, 1200, 420, "Cancel", kCancel),
};

}  // namespace

CubeSetForm::CubeSetForm() : SingleForm(QStringLiteral("CubeSetForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text3, FieldKind::Integer);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.AddFields(Text2, FieldKind::Real);
    dialog_.SetButtons(Command1, [this] { Set(); });
    Command2.on().click = [this](int) { SetNumber(); };

    // The number field leads to "Set No."; the Max row runs into the Min row
    // and that into Set, and Up from the first element of a row jumps (Max to
    // Min, Min to Set).
    Text3.on().key_down = [this](int, int16_t& key, int16_t) {
        if (key != kVkUp && key != kVkDown && key != kVkReturn) return;
        Command2->setFocus(Qt::OtherFocusReason);
        key = 0;
    };
    Text1.on().key_down = [this](int i, int16_t& key, int16_t) {
        QWidget* target = nullptr;
        if (key == kVkDown || key == kVkReturn) target = i < 2 ? Text1(i + 1) : Text2(0);
        if (key == kVkUp) target = i > 0 ? Text1(i - 1) : Text2(0);
        if (target == nullptr) return;
        target->setFocus(Qt::OtherFocusReason);
        key = 0;
    };
    Text2.on().key_down = [this](int i, int16_t& key, int16_t) {
        QWidget* target = nullptr;
        if (key == kVkDown || key == kVkReturn)
            target = i < 2 ? static_cast<QWidget*>(Text2(i + 1)) : Command1(0);
        if (key == kVkUp) target = i > 0 ? static_cast<QWidget*>(Text2(i - 1)) : Command1(0);
        if (target == nullptr) return;
        target->setFocus(Qt::OtherFocusReason);
        key = 0;
    };
}

void CubeSetForm::EnableValues(bool enabled) {
    for (int i = 0; i < 3; ++i) {
        Text1(i)->setEnabled(enabled);
        Text2(i)->setEnabled(enabled);
    }
    Command1(0)->setEnabled(enabled);
}

void CubeSetForm::ShowSubForm() {
    dialog_.Open([this] {
        for (int i = 0; i < 3; ++i) {
            Text1(i)->setText(FormatShown(0.0, 3));
            Text2(i)->setText(FormatShown(0.0, 3));
        }
        EnableValues(false);
        return true;
    });
}

void CubeSetForm::SetNumber() {
    int32_t n = 0;
    if (!AcceptCubeNumber(Text3.get(), n)) {
        Text3->setFocus(Qt::OtherFocusReason);
        return;
    }
    Level().CubeNo = n;
    has_area_ = true;
    if (!CubeReadyToDefine(n, kOverwriteText)) return;
    EnableValues(true);
    Text1(0)->setFocus(Qt::OtherFocusReason);
}

void CubeSetForm::Set() {
    if (!has_area_) return;
    float max[3] = {};
    float min[3] = {};
    // Max x, Min x, Max y, Min y, Max z, Min z: the first failure is the one shown.
    for (int i = 0; i < 3; ++i) {
        if (!dialog_.ParseReal(Text1(i), max[i])) return;
        if (!dialog_.ParseReal(Text2(i), min[i])) return;
    }
    Zr().set_cub(ArmNo, Level().CubeNo, max, min);
    Unload();
}

}  // namespace zr70::console
