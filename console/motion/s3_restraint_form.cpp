// The redundant-axis move dialog: the current S3 angle in degrees, the typed
// target sent with the redundancy move after a confirmation. The controller
// keeps S3 within its limits itself, so no limit test is made here.
#include "console/motion/s3_restraint_form.hpp"

#include "console/core/globals.hpp"
#include "console/motion/joint_axes.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

constexpr const char* kCaption = "S3 axis angle control";
constexpr const char* kMoveText = "Redundant axis (elbow) will move.";

}  // namespace

S3RestraintForm::S3RestraintForm() : SingleForm(QStringLiteral("S3RestraintForm")) {
    SetCaption(QLatin1String(kCaption));
    SetControlBox(false);
    SetFixedBorder(4800, 2010);
    Label1.Bind(this, QStringLiteral("Label1"),
                new QLabel(QStringLiteral("Input restriction angle for a redundant axis"), this));
    SetTwipsGeometry(Label1.get(), 240, 120, 4320, 300);
    Label2.Bind(this, QStringLiteral("Label2"), new QLabel(QStringLiteral("S3"), this));
    SetTwipsGeometry(Label2.get(), 840, 600, 600, 300);
    Text1.Bind(this, QStringLiteral("Text1"), new QLineEdit(QStringLiteral("0.000"), this));
    Text1->setAlignment(Qt::AlignRight);
    SetTwipsGeometry(Text1.get(), 1440, 555, 1500, 360);
    Label3.Bind(this, QStringLiteral("Label3"), new QLabel(QStringLiteral("[deg]"), this));
    SetTwipsGeometry(Label3.get(), 3060, 600, 720, 300);
    Command1.Bind(this, QStringLiteral("Command1"), new QPushButton(QStringLiteral("Set"), this));
    SetTwipsGeometry(Command1.get(), 900, 1080, 1260, 420);
    Command2.Bind(this, QStringLiteral("Command2"), new QPushButton(QStringLiteral("Cancel"), this));
    SetTwipsGeometry(Command2.get(), 2460, 1080, 1260, 420);

    dialog_.AddField(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void S3RestraintForm::ShowSubForm(int16_t /*Index*/) {
    dialog_.Open([this] {
        float angles[kJointCount] = {};
        if (zr_get_agl(ArmNo, angles) != 0) return false;
        Text1->setText(DegreesText(angles[kS3Joint], 3));
        return true;
    });
}

void S3RestraintForm::Set() {
    float value = 0.0f;
    if (!dialog_.ParseReal(Text1.get(), value)) return;
    const float angle = DegToRad(value);
    if (Confirm(QLatin1String(kMoveText))) zr_mov_jou(ArmNo, angle, 1);
    Unload();
}

}  // namespace zr70::console
