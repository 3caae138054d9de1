// The all-joint move-to-angle dialog: seven current angles in degrees (the S3
// row disabled and skipped on a six-axis arm), the typed targets checked
// against the joint limits, a confirmation, and one each-axis move of all
// joints that returns at the controller's acknowledgement.
#include "console/motion/all_axis_angle_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/motion/joint_axes.hpp"
#include "console/motion/joint_grid.hpp"

namespace zr70::console {
namespace {

constexpr const char* kCaption = "Each axis motion";
constexpr const char* kExceedingText = "Exceeding target angle";
constexpr const char* kStartText = "Arm is starting to move.";

using namespace design;

constexpr FormDesign kDesign{kCaption, 3720, 4260, kNoColor, 0, kFixedBorder};
constexpr auto kControls =
    JointGridControls(Label("Label1", -1, 240, 120, 3000, 300, "Input axis angle"),
                      {Button("Command1", -1, 360, 3600, 1260, 420, "Set"),
                       Button("Command2", -1, 1920, 3600, 1260, 420, "Cancel", kCancel)});

}  // namespace

AllAxisAngleForm::AllAxisAngleForm() : SingleForm(QStringLiteral("AllAxisAngleForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void AllAxisAngleForm::ShowSubForm(int16_t /*Index*/) {
    dialog_.Open(
        [this] {
            float angles[kJointCount] = {};
            int32_t servo_on = 0;
            if (Zr().get_agl(ArmNo, angles) != 0 || Zr().get_sav(ArmNo, &servo_on) != 0) return false;
            if (!AllAxesServoOn(servo_on, AxisCount)) {
                ShowErrorBox(QLatin1String(kAllServoMessage));
                return false;
            }
            // The library reports S3 as 0 on a six-axis arm.
            for (int i = 0; i < kJointCount; ++i) Text1(i)->setText(DegreesText(angles[i], 3));
            return true;
        },
        [this] {
            if (AxisCount != 6) return;
            Label2(kS3Joint)->setEnabled(false);
            Label3(kS3Joint)->setEnabled(false);
            Text1(kS3Joint)->setEnabled(false);
        });
}

void AllAxisAngleForm::Set() {
    float targets[kJointCount] = {};
    for (int i = 0; i < kJointCount; ++i) {
        float value = 0.0f;
        if (!dialog_.ParseReal(Text1(i), value)) return;
        targets[i] = DegToRad(value);
    }
    ArmParameters parameters{};
    if (Zr().get_prm(ArmNo, &parameters) != 0) return;
    // The disabled S3 row of a six-axis arm is tested too: it holds 0.
    for (int j = 0; j < kJointCount; ++j) {
        if (!WithinJointLimits(parameters, j, targets[j])) {
            ShowErrorBox(QLatin1String(kExceedingText));
            return;
        }
    }
    // Mask 127 on a six-axis arm too: the library holds S3 at 0 there.
    if (Confirm(QLatin1String(kStartText))) Zr().exe_axs(ArmNo, kAllJointsMask, targets, 1);
    Unload();
}

}  // namespace zr70::console
