// The all-axis restraint dialog: like the S3 one, with one field per joint.
#include "console/motion/rmrc_all_restraint_form.hpp"

#include <QEvent>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/motion/joint_axes.hpp"

namespace zr70::console {
namespace {

using namespace design;

constexpr FormDesign kDesign{"Set restricting axis value", 3720, 4260, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 3240, 300, "Input restricting axis value"),
    Label("Label2", 0, 240, 585, 600, 300, "S1"),
    TextBox("Text1", 0, 840, 540, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 0, 2460, 585, 720, 300, "[deg]"),
    Label("Label2", 1, 240, 1005, 600, 300, "S2"),
    TextBox("Text1", 1, 840, 960, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 1, 2460, 1005, 720, 300, "[deg]"),
    Label("Label2", 2, 240, 1425, 600, 300, "S3"),
    TextBox("Text1", 2, 840, 1380, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 2, 2460, 1425, 720, 300, "[deg]"),
    Label("Label2", 3, 240, 1845, 600, 300, "E1"),
    TextBox("Text1", 3, 840, 1800, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 3, 2460, 1845, 720, 300, "[deg]"),
    Label("Label2", 4, 240, 2265, 600, 300, "E2"),
    TextBox("Text1", 4, 840, 2220, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 4, 2460, 2265, 720, 300, "[deg]"),
    Label("Label2", 5, 240, 2685, 600, 300, "W1"),
    TextBox("Text1", 5, 840, 2640, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 5, 2460, 2685, 720, 300, "[deg]"),
    Label("Label2", 6, 240, 3105, 600, 300, "W2"),
    TextBox("Text1", 6, 840, 3060, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 6, 2460, 3105, 720, 300, "[deg]"),
    Button("Command1", -1, 360, 3600, 1260, 420, "Set"),
    Button("Command2", -1, 1920, 3600, 1260, 420, "Cancel", kCancel),
};

}  // namespace

RMRCAllRestraintForm::RMRCAllRestraintForm() : SingleForm(QStringLiteral("RMRCAllRestraintForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2, [this] {
        Level().AllRestraintSet = 0;
        Unload();
    });
    Command1.on().click = [this](int) {
        Level().AllRestraintSet = 1;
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
    SetMainPanelEnabled(-1);
    return result;
}

void RMRCAllRestraintForm::changeEvent(QEvent* event) {
    SingleForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !IsUnloaded())
        Text1(0)->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace zr70::console
