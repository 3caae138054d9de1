// The S3 restraint dialog. It sends nothing: Set records the acceptance and
// hides the dialog, and the tip-target dialog reads the field when its own Set
// is confirmed. It locks and unlocks the main panel around its modal showing
// itself and has no unload handler, so its closing leaves the focus alone.
#include "console/motion/rmrc_restraint_form.hpp"

#include <QEvent>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/motion/joint_axes.hpp"

namespace zr70::console {

namespace {

using namespace design;

constexpr FormDesign kDesign{"Absolute position orientation", 3720, 1800, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 3240, 300, "Input restricting axis value"),
    Label("Label2", -1, 240, 600, 600, 300, "S3"),
    TextBox("Text1", -1, 840, 555, 1500, 360, "0.0", kAlignRight),
    Label("Label3", -1, 2460, 600, 720, 300, "[deg]"),
    Button("Command1", -1, 360, 1080, 1260, 420, "Set"),
    Button("Command2", -1, 1920, 1080, 1260, 420, "Cancel", kCancel),
};

}  // namespace

RMRCRestraintForm::RMRCRestraintForm() : SingleForm(QStringLiteral("RMRCRestraintForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2, [this] {
        Level().S3RestraintSet = 0;
        Unload();
    });
    Command1.on().click = [this](int) {
        // The field is not validated here; the tip-target dialog does it.
        Level().S3RestraintSet = 1;
        hide();
    };
}

int16_t RMRCRestraintForm::ShowSubForm(int16_t /*Index*/) {
    SetTopmost(true);
    // Not examined: an angle that was not read shows as 0.
    float angles[kJointCount] = {};
    Zr().get_agl(ArmNo, angles);
    SetMainPanelEnabled(0);
    Text1->setText(DegreesText(angles[kS3Joint], 1));
    PlaceAtAnchor(this);
    ShowModal();
    int16_t result = 0;
    if (Level().S3RestraintSet == 0) {
        Unload();
        result = -1;
    }
    SetMainPanelEnabled(-1);
    return result;
}

void RMRCRestraintForm::changeEvent(QEvent* event) {
    SingleForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !IsUnloaded())
        Text1->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace zr70::console
