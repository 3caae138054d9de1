// The default tip velocity dialog: the variant table (caption, instruction,
// unit, the parameter word shown, the kind of the default-velocity request,
// the question), the orientation shown in degrees and sent in radians.
#include "console/settings/default_pos_velocity_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "core/model/parameter_entries.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

struct Variant {
    int16_t index;
    const char* caption;
    const char* instruction;
    const char* unit;
    int prm_word;
    bool in_degrees;  // the word is in rad/s and shown in degrees per second
    int32_t kind;     // of the default-velocity request
    const char* question;
};

constexpr Variant kVariants[] = {
    {7, "Set Tip position velocity", "Input Tip position default velocity", "[mm/s]", kPrmTipSpeed, false, 1,
     "Set the Tip position velocity"},
    {8, "Set Tip orientation velocity", "Input Tip orientation default velocity", "[deg/s]", kPrmOrientSpeed,
     true, 2, "Set the Tip orientation default velocity"},
};

using namespace design;

// Fixed border, no control box; every opening replaces the design's texts.
constexpr FormDesign kDesign{"Set position velocity", 4530, 1980, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 4000, 300, "Input tip position default velocity"),
    TextBox("Text1", 0, 600, 555, 1500, 360, "Text1", kAlignRight),
    Label("Label3", 0, 2220, 600, 960, 300, "[deg/s]"),
    Button("Command1", -1, 600, 1140, 1380, 435, "Set"),
    Button("Command2", -1, 2520, 1140, 1380, 435, "Cancel", kCancel),
};

}  // namespace

DefaultPosVelocityForm::DefaultPosVelocityForm() : SingleForm(QStringLiteral("DefaultPosVelocityForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void DefaultPosVelocityForm::ShowSubForm(int16_t Index) {
    const Variant* variant = VariantOfIndex(kVariants, Index);
    dialog_.Open([&] {
        ArmParameters parameters{};
        if (variant == nullptr || Zr().get_prm(ArmNo, &parameters) != 0) return false;
        const float value = parameters.prm.f[variant->prm_word];
        SetCaption(QLatin1String(variant->caption));
        Label1->setText(QLatin1String(variant->instruction));
        Label3(0)->setText(QLatin1String(variant->unit));
        Text1(0)->setText(variant->in_degrees ? DegreesText(value, 3) : FormatShown(value, 3));
        return true;
    });
}

void DefaultPosVelocityForm::Set() {
    const Variant* variant = VariantOfCaption(kVariants, Caption());
    if (variant == nullptr) return;
    float value = 0.0f;
    if (!dialog_.ParseReal(Text1(0), value)) return;
    if (variant->in_degrees) value = DegToRad(value);
    if (Confirm(QLatin1String(variant->question))) Zr().set_vel(ArmNo, variant->kind, &value);
    Unload();
}

}  // namespace zr70::console
