// The all-axis restraint dialog: like the S3 one, with one field per joint.
#include "console/motion/rmrc_all_restraint_form.hpp"

#include <QEvent>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/motion/joint_axes.hpp"
#include "console/motion/joint_grid.hpp"

namespace zr70::console {
namespace {

using namespace design;

constexpr FormDesign kDesign{"Set restricting axis value", 3720, 4260, kNoColor, 0, kFixedBorder};
// One instruction, 21 grid controls and two buttons make 24. The last field starts at 540 + 6 *
// 420 = 3060 and ends at 3420, above the buttons at 3600.
constexpr auto kControls =
    JointGridControls(Label("Label1", -1, 240, 120, 3240, 300, "Input restricting axis value"),
                      {Button("Command1", -1, 360, 3600, 1260, 420, "Set"),
                       Button("Command2", -1, 1920, 3600, 1260, 420, "Cancel", kCancel)});

}  // namespace

RMRCAllRestraintForm::RMRCAllRestraintForm() : SingleForm(QStringLiteral("RMRCAllRestraintForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2, [this] {
        // Written before the dialog closes, because ShowSubForm reads it as soon as ShowModal
        // returns.
        Level().AllRestraintSet = 0;
        Unload();
    });
    Command1.on().click = [this](int) {
        Level().AllRestraintSet = 1;
        // Hidden rather than unloaded, so that the caller can still read the typed angles from
        // Text1.
        hide();
    };
}

int16_t RMRCAllRestraintForm::ShowSubForm(int16_t /*Index*/) {
    SetTopmost(true);
    float angles[kJointCount] = {};
    Zr().get_agl(ArmNo, angles);
    SetMainPanelEnabled(0);
    for (int k = 0; k < kJointCount; ++k) Text1(k)->setText(DegreesText(angles[k], 1));
    PlaceAtAnchor(this);
    ShowModal();
    int16_t result = 0;
    if (Level().AllRestraintSet == 0) {
        Unload();
        result = -1;
    }
    // Reached after Set and after Cancel alike, so the main panel is enabled again either way.
    SetMainPanelEnabled(-1);
    return result;
}

void RMRCAllRestraintForm::changeEvent(QEvent* event) {
    SingleForm::changeEvent(event);
    // The event also comes when the window loses activation, hence the isActiveWindow test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !IsUnloaded())
        Text1(0)->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace zr70::console
