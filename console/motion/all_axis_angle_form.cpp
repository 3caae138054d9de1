// The all-joint move-to-angle dialog: seven current angles in degrees (the S3
// row disabled and skipped on a six-axis arm), the typed targets checked
// against the joint limits, a confirmation, and one each-axis move of all
// joints that returns at the controller's acknowledgement.
#include "console/motion/all_axis_angle_form.hpp"

#include "console/core/globals.hpp"
#include "console/motion/joint_axes.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

constexpr const char* kCaption = "Each axis motion";
constexpr const char* kExceedingText = "Exceeding target angle";
constexpr const char* kStartText = "Arm is starting to move.";
constexpr int32_t kRowTop = 540;
constexpr int32_t kRowStep = 420;

}  // namespace

AllAxisAngleForm::AllAxisAngleForm() : SingleForm(QStringLiteral("AllAxisAngleForm")) {
    SetCaption(QLatin1String(kCaption));
    SetControlBox(false);
    SetFixedBorder(3720, 4860);
    Label1.Bind(this, QStringLiteral("Label1"), new QLabel(QStringLiteral("Input axis angle"), this));
    SetTwipsGeometry(Label1.get(), 240, 120, 3000, 300);
    Label2.Init(this, QStringLiteral("Label2"));
    Text1.Init(this, QStringLiteral("Text1"));
    Label3.Init(this, QStringLiteral("Label3"));
    for (int i = 0; i < kJointCount; ++i) {
        const int32_t top = kRowTop + kRowStep * i;
        SetTwipsGeometry(Label2.Add(i, new QLabel(QLatin1String(kJointAxes[i].name), this)), 240, top + 45, 600,
                         300);
        QLineEdit* field = Text1.Add(i, new QLineEdit(QStringLiteral("0.0"), this));
        field->setAlignment(Qt::AlignRight);
        SetTwipsGeometry(field, 840, top, 1500, 360);
        SetTwipsGeometry(Label3.Add(i, new QLabel(QStringLiteral("[deg]"), this)), 2460, top + 45, 720, 300);
    }
    const int32_t buttons_top = kRowTop + kRowStep * kJointCount + 120;
    Command1.Bind(this, QStringLiteral("Command1"), new QPushButton(QStringLiteral("Set"), this));
    SetTwipsGeometry(Command1.get(), 360, buttons_top, 1260, 420);
    Command2.Bind(this, QStringLiteral("Command2"), new QPushButton(QStringLiteral("Cancel"), this));
    SetTwipsGeometry(Command2.get(), 1920, buttons_top, 1260, 420);

    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void AllAxisAngleForm::ShowSubForm(int16_t /*Index*/) {
    dialog_.Open(
        [this] {
        float angles[kJointCount] = {};
        int32_t servo_on = 0;
        if (zr_get_agl(ArmNo, angles) != 0 || zr_get_sav(ArmNo, &servo_on) != 0) return false;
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
    if (zr_get_prm(ArmNo, &parameters) != 0) return;
    // The disabled S3 row of a six-axis arm is tested too: it holds 0.
    for (int j = 0; j < kJointCount; ++j) {
        if (!WithinJointLimits(parameters, j, targets[j])) {
            ShowErrorBox(QLatin1String(kExceedingText));
            return;
        }
    }
    // Mask 127 on a six-axis arm too: the library holds S3 at 0 there.
    if (Confirm(QLatin1String(kStartText))) zr_exe_axs(ArmNo, kAllJointsMask, targets, 1);
    Unload();
}

}  // namespace zr70::console
