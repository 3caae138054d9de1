// The default posture and each-axis velocity dialog: the variant table
// (caption, instruction, unit, the parameter words shown, the routine that
// sets them), seven rows shown in degrees and sent in radians.
#include "console/settings/default_angle_form.hpp"

#include <array>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "core/model/parameter_entries.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

constexpr int kJoints = 7;
constexpr int kS3Row = 2;

struct Variant {
    int16_t index;
    const char* caption;
    const char* instruction;  // also the confirmation's question
    const char* unit;
    int first_prm;  // prm[first_prm + k] is row k, in rad or rad/s
    int32_t (*send)(int32_t arm, float* values);
};

constexpr Variant kVariants[] = {
    {3, "Set Home position", "Set Home position angle", "[deg]", kPrmHomePosture,
     [](int32_t arm, float* angles) { return Zr().set_hom(arm, angles); }},
    {4, "Set Escape position", "Set Escape position angle", "[deg]", kPrmEscapePosture,
     [](int32_t arm, float* angles) { return Zr().set_esc(arm, angles); }},
    {5, "Set Safety position", "Set Safety position angle", "[deg]", kPrmSafetyPosture,
     [](int32_t arm, float* angles) { return Zr().set_saf(arm, angles); }},
    {6, "Set each axis velocity", "Set each axis default velocity", "[deg/s]", kPrmJointSpeed,
     [](int32_t arm, float* velocities) { return Zr().set_vel(arm, 0, velocities); }},
};

// This dialog's status -1 box has a text of its own.
constexpr ParseBoxTexts kBoxes = {"Please designate a number", "Error", "Invalid value ", " Error"};

using namespace design;

constexpr const char* kJointNames[kJoints] = {"S1", "S2", "S3", "E1", "E2", "W1", "W2"};
constexpr int32_t kRowTop = 540;
constexpr int32_t kRowStep = 420;

// Fixed border, no control box; every opening replaces the design's texts.
constexpr FormDesign kDesign{"Home position angle", 3960, 4620, kNoColor, 0, kFixedBorder};

constexpr std::array<ControlDesign, 1 + 3 * kJoints + 2> make_controls() {
    std::array<ControlDesign, 1 + 3 * kJoints + 2> rows{};
    std::size_t n = 0;
    rows[n++] = Label("Label1", -1, 240, 120, 3500, 300, "Input home position angle.");
    for (int k = 0; k < kJoints; ++k) {
        const int32_t top = kRowTop + kRowStep * k;
        const auto index = static_cast<int16_t>(k);
        rows[n++] = Label("Label2", index, 240, top + 45, 600, 300, kJointNames[k]);
        rows[n++] = TextBox("Text1", index, 840, top, 1500, 360, "Text1", kAlignRight);
        rows[n++] = Label("Label3", index, 2460, top + 45, 960, 300, "[deg/s]");
    }
    const int32_t buttons_top = kRowTop + kRowStep * kJoints + 120;
    rows[n++] = Button("Command1", -1, 360, buttons_top, 1380, 435, "Set");
    rows[n++] = Button("Command2", -1, 2100, buttons_top, 1380, 435, "Cancel", kCancel);
    return rows;
}
constexpr auto kControls = make_controls();

}  // namespace

DefaultAngleForm::DefaultAngleForm() : SingleForm(QStringLiteral("DefaultAngleForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void DefaultAngleForm::ShowSubForm(int16_t Index) {
    const Variant* variant = VariantOfIndex(kVariants, Index);
    dialog_.Open(
        [&] {
            ArmParameters parameters{};
            if (variant == nullptr || Zr().get_prm(ArmNo, &parameters) != 0) return false;
            for (int k = 0; k < kJoints; ++k) {
                Text1(k)->setText(DegreesText(parameters.prm.f[variant->first_prm + k], 3));
                Label3(k)->setText(QLatin1String(variant->unit));
            }
            SetCaption(QLatin1String(variant->caption));
            Label1->setText(QLatin1String(variant->instruction));
            return true;
        },
        [this] {
            // The S3 row of a six-axis arm keeps its value but cannot be edited.
            if (AxisCount != 6) return;
            Label2(kS3Row)->setEnabled(false);
            Label3(kS3Row)->setEnabled(false);
            Text1(kS3Row)->setEnabled(false);
        });
}

void DefaultAngleForm::Set() {
    const Variant* variant = VariantOfCaption(kVariants, Caption());
    if (variant == nullptr) return;
    // The disabled S3 row is sent as parsed; the library holds it at 0 on a six-axis arm.
    float values_rad[kJoints] = {};
    for (int k = 0; k < kJoints; ++k) {
        float degrees = 0.0f;
        if (!dialog_.ParseReal(Text1(k), degrees, kBoxes)) return;
        values_rad[k] = DegToRad(degrees);
    }
    if (Confirm(QLatin1String(variant->instruction))) variant->send(ArmNo, values_rad);
    Unload();
}

}  // namespace zr70::console
