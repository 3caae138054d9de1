// "CUBE Valid/Invalid": one area's valid word read and switched, or every
// area made invalid. Nothing is asked before sending.
#include "console/areas/cube_effect_form.hpp"

#include "console/areas/cube_area.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

constexpr const char* kInvalidSettingsText = "Invalid settings";
constexpr int32_t kAllCubes = -1;

using namespace design;

constexpr FormDesign kDesign{"CUBE Valid/Invalid", 5400, 3600, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 4920, 660,
          "Firstly, set the CUBE No.(0-23) you want to switch valid/invalid, or set all cubes invalid and "
          "press "
          "the button.",
          kWordWrap),
    BoxFrame("Frame1", -1, 240, 900, 4920, 900),
    Option("Option1", 0, 120, 120, 900, 300, "No.").In("Frame1"),
    TextBox("Text1", -1, 1080, 90, 900, 360, "", kAlignRight).In("Frame1"),
    Button("Command2", -1, 2160, 60, 1200, 420, "Set No.").In("Frame1"),
    Option("Option1", 1, 120, 540, 900, 300, "ALL").In("Frame1"),
    BoxFrame("Frame2", -1, 240, 1920, 4920, 600),
    Option("Option2", 0, 360, 150, 1500, 300, "Valid").In("Frame2"),
    Option("Option2", 1, 2400, 150, 1500, 300, "Invalid").In("Frame2"),
    Button("Command1", 0, 1200, 2760, 1200, 420, "Set"),
    Button("Command1", 1, 2760, 2760, 1200, 420, "Cancel", kCancel),
};

}  // namespace

CubeEffectForm::CubeEffectForm() : SingleForm(QStringLiteral("CubeEffectForm")) {
    BuildForm(*this, kDesign, kControls);
    // Selected in the design, before any click handling is bound.
    Option1(0)->setChecked(true);
    Option2(0)->setChecked(true);
    // The number field is not one of the dialog's navigated fields: nothing
    // takes the focus at opening, and it leads to "Set No." alone.
    Text1.on().key_press = [this](int, int16_t& key) {
        FilterFieldKey(FieldKind::Integer, key, Text1.get());
    };
    Text1.on().key_down = [this](int, int16_t& key, int16_t) {
        if (key != kVkDown && key != kVkReturn) return;
        Command2->setFocus(Qt::OtherFocusReason);
        key = 0;
    };
    dialog_.SetButtons(Command1, [this] { Set(); });
    Command2.on().click = [this](int) { SetNumber(); };
    Option1.on().click = [this](int index) { index == 0 ? ChooseOne() : ChooseAll(); };
}

void CubeEffectForm::ShowSubForm() {
    dialog_.Open([this] {
        Option2(0)->setEnabled(false);
        Option2(1)->setEnabled(false);
        Command1(0)->setEnabled(false);
        return true;
    });
}

void CubeEffectForm::ShowValidity(const ::CubeInfo& info) {
    Command1(0)->setEnabled(true);
    Option2(0)->setEnabled(true);
    Option2(1)->setEnabled(true);
    if (info.valid == 1) Option2(0)->setChecked(true);
    if (info.valid == 0) Option2(1)->setChecked(true);
}

void CubeEffectForm::SetNumber() {
    if (Option1(1)->isChecked()) {
        Command1(0)->setEnabled(true);
        Option2(1)->setEnabled(true);
        Option2(0)->setEnabled(false);
        Option2(1)->setChecked(true);
        return;
    }
    int32_t n = 0;
    if (!AcceptCubeNumber(Text1.get(), n)) return;  // the focus stays on "Set No."
    Level().CubeNo = n;
    ::CubeInfo info{};
    if (ReadCube(n, info) != 0) return;
    ShowValidity(info);
}

void CubeEffectForm::ChooseAll() {
    Text1->setEnabled(false);
    Option2(0)->setEnabled(false);
    Option2(1)->setChecked(true);
}

void CubeEffectForm::ChooseOne() {
    // Taken without a check: Set checks the number before it sends.
    int16_t status = kParseValid;
    Level().CubeNo = ParseIntegerText(Text1->text(), status);
    ::CubeInfo info{};
    ReadCube(Level().CubeNo, info);  // a failed read shows "Invalid"
    ShowValidity(info);
    Text1->setEnabled(true);
}

void CubeEffectForm::Set() {
    const bool all = Option1(1)->isChecked();
    const bool valid = Option2(0)->isChecked();
    if (all && valid) {
        ShowErrorBox(QLatin1String(kInvalidSettingsText));
        return;
    }
    if (all) Level().CubeNo = kAllCubes;
    const int32_t n = Level().CubeNo;
    // -1 means every area and is Set's own for "ALL": a -1 pasted for "No."
    // must not make all areas invalid.
    if (n < (all ? kAllCubes : 0) || n >= kCubeCount) {
        ShowCubeNumberBox();
        Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    Zr().ena_cub(ArmNo, n, valid ? 1 : 0);
    Unload();
}

}  // namespace zr70::console
