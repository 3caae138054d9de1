// The one-joint move-to-angle dialog: the current angle in degrees, the typed
// target checked against the joint's limits, a confirmation, and one each-axis
// move of that joint alone that returns at the controller's acknowledgement.
#include "console/motion/axis_angle_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/motion/joint_axes.hpp"

namespace zr70::console {
namespace {

// Turns typed degrees into a motion command for a single joint. ShowSubForm picks the joint and
// fills Label2 with its name and Text1 with its angle; Set later finds the joint again by
// comparing Label2's text with the names in kJointAxes. The label is therefore working state, and
// its text must stay equal to a table name. Angles are degrees on screen and radians in the limit
// test and the command.
constexpr const char* kCaption = "Each axis motion";
constexpr const char* kExceedingText = "Exceeding target angle";
constexpr const char* kStartText = "Arm is starting to move.";

using namespace design;

// Fixed single border, no control box.
constexpr FormDesign kDesign{kCaption, 3720, 1800, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 3000, 300, "Input axis angle"),
    Label("Label2", -1, 240, 600, 600, 300, "S1"),
    TextBox("Text1", -1, 840, 555, 1500, 360, "0.000", kAlignRight),
    Label("Label3", -1, 2460, 600, 720, 300, "[deg]"),
    Button("Command1", -1, 360, 1080, 1260, 420, "Set"),
    Button("Command2", -1, 1920, 1080, 1260, 420, "Cancel", kCancel),
};

}  // namespace

AxisAngleForm::AxisAngleForm() : SingleForm(QStringLiteral("AxisAngleForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void AxisAngleForm::ShowSubForm(int16_t Index) {
    dialog_.Open([this, Index] {
        float angles[kJointCount] = {};
        int32_t servo_on = 0;
        if (Zr().get_agl(ArmNo, angles) != 0 || Zr().get_sav(ArmNo, &servo_on) != 0) return false;
        // The index must pass this test before it selects a row of kJointAxes or an element of
        // angles.
        if (Index < 0 || Index >= kJointCount) return false;
        const JointAxis& axis = kJointAxes[Index];
        if ((servo_on & axis.mask_bit) == 0) {
            ShowErrorBox(QLatin1String(axis.servo_message));
            return false;
        }
        Label2->setText(QLatin1String(axis.name));
        Text1->setText(DegreesText(angles[Index], 3));
        return true;
    });
}

void AxisAngleForm::Set() {
    ArmParameters parameters{};
    if (Zr().get_prm(ArmNo, &parameters) != 0) return;
    float value = 0.0f;
    if (!dialog_.ParseReal(Text1.get(), value)) return;
    const float target = DegToRad(value);

    float targets[kJointCount] = {};
    int32_t mask = 0;
    // Starts false so that a label matching no table name ends in the error box instead of a
    // command with an empty mask.
    bool within = false;
    for (int k = 0; k < kJointCount; ++k) {
        if (Label2->text() != QLatin1String(kJointAxes[k].name)) continue;
        // The other targets stay 0 and their bits stay out of mask. A typed 90 is stored here as
        // about 1.571 rad.
        targets[k] = target;
        mask = kJointAxes[k].mask_bit;
        within = WithinJointLimits(parameters, k, target);
    }
    if (!within) {
        ShowErrorBox(QLatin1String(kExceedingText));
        // Leaves the dialog open so that the operator can correct the value; past this point it
        // unloads even when the confirmation is declined.
        return;
    }
    if (Confirm(QLatin1String(kStartText))) Zr().exe_axs(ArmNo, mask, targets, 1);
    Unload();
}

}  // namespace zr70::console
