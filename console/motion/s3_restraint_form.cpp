// The redundant-axis move dialog: the current S3 angle in degrees, the typed
// target sent with the redundancy move after a confirmation. The controller
// keeps S3 within its limits itself, so no limit test is made here.
#include "console/motion/s3_restraint_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/motion/joint_axes.hpp"

namespace zr70::console {
namespace {

constexpr const char* kCaption = "S3 axis angle control";
constexpr const char* kMoveText = "Redundant axis (elbow) will move.";

using namespace design;

constexpr FormDesign kDesign{kCaption, 4800, 1800, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 4320, 300, "Input restriction angle for a redundant axis"),
    Label("Label2", -1, 840, 600, 600, 300, "S3"),
    TextBox("Text1", -1, 1440, 555, 1500, 360, "0.000", kAlignRight),
    Label("Label3", -1, 3060, 600, 720, 300, "[deg]"),
    Button("Command1", -1, 900, 1080, 1260, 420, "Set"),
    Button("Command2", -1, 2460, 1080, 1260, 420, "Cancel", kCancel),
};

}  // namespace

S3RestraintForm::S3RestraintForm() : SingleForm(QStringLiteral("S3RestraintForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void S3RestraintForm::ShowSubForm(int16_t /*Index*/) {
    dialog_.Open([this] {
        float angles[kJointCount] = {};
        if (Zr().get_agl(ArmNo, angles) != 0) return false;
        Text1->setText(DegreesText(angles[kS3Joint], 3));
        return true;
    });
}

void S3RestraintForm::Set() {
    float value = 0.0f;
    if (!dialog_.ParseReal(Text1.get(), value)) return;
    const float angle = DegToRad(value);
    if (Confirm(QLatin1String(kMoveText))) Zr().mov_jou(ArmNo, angle, 1);
    Unload();
}

}  // namespace zr70::console
