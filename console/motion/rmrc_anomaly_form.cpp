// The relative tip move dialog. The variant lives only in the form's caption:
// Set picks the routine by it. Esc in a field or on either button closes the
// dialog like Cancel, without a confirmation.
#include "console/motion/rmrc_anomaly_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

// The routine of a variant, as a member of the library's routine table.
using TipMove = decltype(ArmRoutines::mov_XYZ) ArmRoutines::*;

struct AnomalyVariant {
    int16_t index;  // the main-panel button that opens it
    const char* caption;
    const char* title;
    const char* names[3];
    const char* unit;
    bool degrees;  // orientation: typed in degrees, sent in radians
    TipMove move;
};

// clang-format off
constexpr AnomalyVariant kVariants[] = {
    {7,  "Base position deviation",    "Input Base position deviation",    {"dX", "dY", "dZ"},
     "[mm]",  false, &ArmRoutines::mov_XYZ},
    {8,  "Base orientation deviation", "Input Base orientation deviation", {"dYAW", "dPITCH", "dROLL"},
     "[deg]", true,  &ArmRoutines::mov_YPR},
    {9,  "Tip position deviation",     "Input Tip position deviation",     {"dx", "dy", "dz"},
     "[mm]",  false, &ArmRoutines::mov_XYZ0},
    {10, "Tip orientation deviation",  "Input Tip orientation deviation",  {"dyaw", "dpitch", "droll"},
     "[deg]", true,  &ArmRoutines::mov_YPR0},
};
// clang-format on

constexpr const char* kStartText = "Arm is starting to move.";

using namespace design;

// The design texts never show: the opening sets every one for its variant.
constexpr FormDesign kDesign{"RMRCAnomalyForm", 4200, 2580, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 3720, 300, "Label1"),
    Label("Label2", 0, 240, 585, 1080, 300, "Label2"),
    TextBox("Text1", 0, 1320, 540, 1500, 360, "Text1", kAlignRight),
    Label("Label3", 0, 2940, 585, 720, 300, "Label3"),
    Label("Label2", 1, 240, 1005, 1080, 300, "Label2"),
    TextBox("Text1", 1, 1320, 960, 1500, 360, "Text1", kAlignRight),
    Label("Label3", 1, 2940, 1005, 720, 300, "Label3"),
    Label("Label2", 2, 240, 1425, 1080, 300, "Label2"),
    TextBox("Text1", 2, 1320, 1380, 1500, 360, "Text1", kAlignRight),
    Label("Label3", 2, 2940, 1425, 720, 300, "Label3"),
    Button("Command1", -1, 600, 1920, 1260, 420, "Set"),
    Button("Command2", -1, 2160, 1920, 1260, 420, "Cancel", kCancel),
};

}  // namespace

RMRCAnomalyForm::RMRCAnomalyForm() : SingleForm(QStringLiteral("RMRCAnomalyForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void RMRCAnomalyForm::ShowSubForm(int16_t Index) {
    dialog_.Open([this, Index] {
        const AnomalyVariant* variant = VariantOfIndex(kVariants, Index);
        if (variant == nullptr) return false;
        SetCaption(QLatin1String(variant->caption));
        Label1->setText(QLatin1String(variant->title));
        for (int i = 0; i < 3; ++i) {
            Label2(i)->setText(QLatin1String(variant->names[i]));
            Label3(i)->setText(QLatin1String(variant->unit));
            Text1(i)->setText(QStringLiteral("0.000"));
        }
        return true;
    });
}

void RMRCAnomalyForm::Set() {
    float values[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!dialog_.ParseReal(Text1(i), values[i])) return;
    if (Confirm(QLatin1String(kStartText))) {
        if (const AnomalyVariant* variant = VariantOfCaption(kVariants, Caption())) {
            if (variant->degrees)
                for (float& v : values) v = DegToRad(v);
            (Zr().*variant->move)(ArmNo, values[0], values[1], values[2], 1);
        }
    }
    Unload();
}

}  // namespace zr70::console
