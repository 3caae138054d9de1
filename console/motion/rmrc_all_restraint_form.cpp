// The all-axis restraint dialog: like the S3 one, with one field per joint.
#include "console/motion/rmrc_all_restraint_form.hpp"

#include <QEvent>

#include "console/core/globals.hpp"
#include "console/motion/joint_axes.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

constexpr int32_t kRowTop = 540;
constexpr int32_t kRowStep = 420;

}  // namespace

RMRCAllRestraintForm::RMRCAllRestraintForm() : SingleForm(QStringLiteral("RMRCAllRestraintForm")) {
    SetCaption(QStringLiteral("Set restricting axis value"));
    SetControlBox(false);
    SetFixedBorder(3720, 4860);
    Label1.Bind(this, QStringLiteral("Label1"), new QLabel(QStringLiteral("Input restricting axis value"), this));
    SetTwipsGeometry(Label1.get(), 240, 120, 3240, 300);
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
    dialog_.SetButtons(Command1, Command2, [this] {
        AllRestraintSet = 0;
        Unload();
    });
    Command1.on().click = [this](int) {
        AllRestraintSet = 1;
        hide();
    };
}

int16_t RMRCAllRestraintForm::ShowSubForm(int16_t /*Index*/) {
    SetTopmost(true);
    float angles[kJointCount] = {};
    zr_get_agl(ArmNo, angles);
    SetMainPanelEnabled(0);
    for (int k = 0; k < kJointCount; ++k) Text1(k)->setText(DegreesText(angles[k], 1));
    PlaceAtAnchor(this);
    ShowModal();
    int16_t result = 0;
    if (AllRestraintSet == 0) {
        Unload();
        result = -1;
    }
    SetMainPanelEnabled(-1);
    return result;
}

void RMRCAllRestraintForm::changeEvent(QEvent* event) {
    SingleForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !IsUnloaded())
        Text1(0)->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace zr70::console
