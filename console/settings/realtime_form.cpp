// The real-time velocity dialog: one unsigned ratio from 0.01 to 1, sent at
// once without a confirmation. One range box serves for an unreadable text too.
#include "console/settings/realtime_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

constexpr float kLowestRatio = 0.01f;
constexpr float kHighestRatio = 1.0f;
constexpr const char* kRangeText = "Input a number from 0.01 to 1";

using namespace design;

// No control box.
constexpr FormDesign kDesign{"Set real-time velocity", 4170, 1980, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label2", -1, 240, 120, 3600, 300, "Input real-time velocity"),
    Label("Label1", -1, 240, 600, 960, 300, "Velocity"),
    TextBox("Text1", -1, 1260, 555, 1380, 360, "", kAlignRight),
    Label("Label3", -1, 2760, 600, 1200, 300, "(0.01-1)"),
    Button("Command1", 0, 480, 1140, 1380, 435, "Set"),
    Button("Command1", 1, 2280, 1140, 1380, 435, "Cancel", kCancel),
};

}  // namespace

RealtimeForm::RealtimeForm() : SingleForm(QStringLiteral("RealtimeForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::UnsignedReal);
    dialog_.SetButtons(Command1, [this] { Set(); });
}

void RealtimeForm::ShowSubForm() {
    dialog_.Open([this] {
        float ratio = 0.0f;
        if (Zr().get_inc(ArmNo, &ratio) != 0) return false;
        Text1->setText(FormatShown(ratio, 3));
        return true;
    });
}

void RealtimeForm::Set() {
    int16_t status = kParseValid;
    const float ratio = ParseRealText(Text1->text(), status);
    // Both ends compared in single precision: 0.01 and 1 themselves pass.
    if (status != kParseValid || ratio < kLowestRatio || ratio > kHighestRatio) {
        ShowErrorBox(QLatin1String(kRangeText));
        if (!IsUnloaded()) Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    Zr().set_inc(ArmNo, ratio);
    Unload();
}

}  // namespace zr70::console
