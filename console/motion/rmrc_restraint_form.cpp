// The S3 restraint dialog. It sends nothing: Set records the acceptance and
// hides the dialog, and the tip-target dialog reads the field when its own Set
// is confirmed. It locks and unlocks the main panel around its modal showing
// itself and has no unload handler, so its closing leaves the focus alone.
#include "console/motion/rmrc_restraint_form.hpp"

#include <QEvent>

#include "console/core/globals.hpp"
#include "console/motion/joint_axes.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {

RMRCRestraintForm::RMRCRestraintForm() : SingleForm(QStringLiteral("RMRCRestraintForm")) {
    SetCaption(QStringLiteral("Absolute position orientation"));
    SetControlBox(false);
    SetFixedBorder(3720, 2010);
    Label1.Bind(this, QStringLiteral("Label1"), new QLabel(QStringLiteral("Input restricting axis value"), this));
    SetTwipsGeometry(Label1.get(), 240, 120, 3240, 300);
    Label2.Bind(this, QStringLiteral("Label2"), new QLabel(QStringLiteral("S3"), this));
    SetTwipsGeometry(Label2.get(), 240, 600, 600, 300);
    Text1.Bind(this, QStringLiteral("Text1"), new QLineEdit(QStringLiteral("0.0"), this));
    Text1->setAlignment(Qt::AlignRight);
    SetTwipsGeometry(Text1.get(), 840, 555, 1500, 360);
    Label3.Bind(this, QStringLiteral("Label3"), new QLabel(QStringLiteral("[deg]"), this));
    SetTwipsGeometry(Label3.get(), 2460, 600, 720, 300);
    Command1.Bind(this, QStringLiteral("Command1"), new QPushButton(QStringLiteral("Set"), this));
    SetTwipsGeometry(Command1.get(), 360, 1080, 1260, 420);
    Command2.Bind(this, QStringLiteral("Command2"), new QPushButton(QStringLiteral("Cancel"), this));
    SetTwipsGeometry(Command2.get(), 1920, 1080, 1260, 420);

    dialog_.AddField(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2, [this] {
        S3RestraintSet = 0;
        Unload();
    });
    Command1.on().click = [this](int) {
        // The field is not validated here; the tip-target dialog does it.
        S3RestraintSet = 1;
        hide();
    };
}

int16_t RMRCRestraintForm::ShowSubForm(int16_t /*Index*/) {
    SetTopmost(true);
    // Not examined: an angle that was not read shows as 0.
    float angles[kJointCount] = {};
    zr_get_agl(ArmNo, angles);
    SetMainPanelEnabled(0);
    Text1->setText(DegreesText(angles[kS3Joint], 1));
    PlaceAtAnchor(this);
    ShowModal();
    int16_t result = 0;
    if (S3RestraintSet == 0) {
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
