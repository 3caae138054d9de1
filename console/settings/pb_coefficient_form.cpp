// The playback velocity coefficient dialog: one real field of at least 0.01
// (one range box also for an unreadable text), a confirmation, one request.
#include "console/settings/pb_coefficient_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

constexpr float kLowestCoefficient = 0.01f;
constexpr const char* kRangeText = "Input a number greater or equal to 0.01";
constexpr const char* kQuestion = "Set PB velocity coefficient";

using namespace design;

// Fixed border, no control box.
constexpr FormDesign kDesign{"PB velocity parameter", 4530, 1980, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 4000, 300, "Input playback velocity parameter"),
    TextBox("Text1", -1, 240, 555, 1500, 360, "0.000", kAlignRight),
    Label("Label2", -1, 1860, 600, 1000, 300, "(0.01-)"),
    Button("Command1", -1, 600, 1140, 1380, 435, "Set"),
    Button("Command2", -1, 2520, 1140, 1380, 435, "Cancel", kCancel),
};

}  // namespace

PBCoefficientForm::PBCoefficientForm() : SingleForm(QStringLiteral("PBCoefficientForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void PBCoefficientForm::ShowSubForm() {
    dialog_.Open([this] {
        float coefficient = 0.0f;
        Zr().get_pvl(ArmNo, &coefficient);
        Text1->setText(FormatShown(coefficient, 3));
        return true;
    });
}

void PBCoefficientForm::Set() {
    int16_t status = kParseValid;
    const float coefficient = ParseRealText(Text1->text(), status);
    // Compared in single precision, so 0.01 itself passes; a failed parse gives 0.
    if (status != kParseValid || coefficient < kLowestCoefficient) {
        ShowErrorBox(QLatin1String(kRangeText));
        if (!IsUnloaded()) Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (Confirm(QLatin1String(kQuestion))) Zr().vel_pnt(ArmNo, coefficient);
    Unload();
}

}  // namespace zr70::console
