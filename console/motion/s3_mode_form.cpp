// The redundant-axis jog panel S3ModeForm and its key engine.
#include "console/motion/s3_mode_form.hpp"

#include <QTimer>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/value_dialog.hpp"
#include "console/motion/jog_protocol.hpp"

namespace zr70::console {
namespace {

// Runs a jog panel for the redundant axis in two variants: rotation at a shown speed, or parameter
// changes by direction only. ShowSubForm picks the variant, asks for confirmation, switches the
// arm's mode and shows the panel. Mouse presses set S3HoldDirection, and the timer turns it into
// key codes for S3ModeKey, which also serves clicks and the keyboard. S3ModeKey tells the variants
// apart by the title in Label1, so the title has to be set before its orders are meant to follow
// the variant.
struct Variant {
    int16_t index;
    const char* question;
    const char* title;
    const char* minus;  // Command1(1)
    const char* plus;   // Command1(6)
    const char* up;     // Command1(3)
    const char* down;   // Command1(4)
    int32_t joint_mode;
    int32_t expected_mode;
    bool shows_speed;
};
// The second variant has blank UP and DN captions because S3ModeKey ignores those keys there.
constexpr Variant kVariants[] = {
    {1, "Start setting Redundant axis rotation direction", "Set Redundant axis rotation direction", "-", "+",
     "UP", "DN", ZR_JOU_S3_ROTATION, kArmModeS3Rotation, true},
    {2, "Start Redundant axis parameter modifying mode", "Redundant axis parameter modifying mode", "left",
     "right", " ", " ", ZR_JOU_PARAMETER, kArmModeS3Parameter, false},
};
// Has to equal the title of the second row above, letter for letter. If they differed, S3ModeKey
// would take the parameter panel for the rotation panel and send velocity orders.
constexpr const char* kParameterTitle = "Redundant axis parameter modifying mode";

using namespace design;
constexpr FormDesign kDesign{"Redundant axis", 4050, 3900, kNoColor, 0, kFixedBorder};
constexpr auto kControls =
    KeypadPanelControls("Redundant axis velocity mode", "[deg/sec]", {"", "-", "", "UP", "DN", "", "+", ""});
// Minus and plus are the only buttons that set or clear a hold. Elements 0, 2, 5 and 7 have empty
// captions and no function.
constexpr int kMinusButton = 1;
constexpr int kPlusButton = 6;
constexpr int kUpButton = 3;
constexpr int kDownButton = 4;
constexpr int kTimerIntervalMs = 100;

const Variant* variant_of_index(int16_t index) {
    for (const Variant& v : kVariants)
        if (v.index == index) return &v;
    return nullptr;
}

void focus_return_button() {
    if (QWidget* button = FindControlAs<QWidget>(QStringLiteral("MainForm.Command1(%1)").arg(ReturnButton)))
        button->setFocus(Qt::OtherFocusReason);
}

// The redundant axis's maximum: the play group's S3 speed, whatever the speed mode.
float s3_maximum(const ArmParameters& parameters) {
    // The parameter is in radians per second, while the label and its steps use degrees.
    return RadToDeg(parameters.prm.f[kS3PlaySpeedWord]);
}

}  // namespace

S3ModeForm::S3ModeForm() : SingleForm(QStringLiteral("S3ModeForm")) {
    BuildForm(*this, kDesign, kControls);
    RegisterJogGlobals();
    // Enabled in the design: it ticks from the panel's creation, also while
    // the start confirmation is asked.
    Timer1 = AddTimer(this, QStringLiteral("Timer1"), kTimerIntervalMs, true, [] {
        // One order per tick: zeros without a hold, otherwise the held direction. S3ModeKey
        // returns no result, so a failed order does not close this panel.
        if (S3HoldDirection == 0) {
            S3ModeKey(0);
        } else {
            S3ModeKey(S3HoldDirection > 0 ? kKeypad6 : kKeypad4);
        }
    });

    Command1.on().click = [](int i) {
        // Filters out the four unused buttons, whose key codes would otherwise reach the engine.
        if (i == kMinusButton || i == kPlusButton || i == kUpButton || i == kDownButton)
            S3ModeKey(KeypadKeyOf(i));
    };
    Command1.on().mouse_down = [](int i, int16_t, int16_t, float, float) {
        if (i == kMinusButton) S3HoldDirection = -1;
        if (i == kPlusButton) S3HoldDirection = 1;
    };
    Command1.on().mouse_up = [](int i, int16_t, int16_t, float, float) {
        if (i == kMinusButton || i == kPlusButton) S3HoldDirection = 0;
    };
    Command2.on().click = [this](int) { JogExit(*this); };

    guard_ =
        BindKeypadPanelKeys(this, Command1, Command2, LabelNumLock.get(), S3ModeKey, [this] { Release(); });
}

// A refused question, an unknown Index or a wrong arm mode ends in Unload before the panel is
// shown. The captions are set before the mode switch, so S3ModeKey already knows the variant when
// the arm changes mode.
void S3ModeForm::ShowSubForm(int16_t Index) {
    SetTopmost(true);
    const Variant* v = variant_of_index(Index);
    if (v == nullptr) {
        Unload();
        return;
    }
    if (!Confirm(QString::fromLatin1(v->question))) {
        focus_return_button();
        Unload();
        return;
    }
    Label1->setText(QString::fromLatin1(v->title));
    Command1(kMinusButton)->setText(QString::fromLatin1(v->minus));
    Command1(kPlusButton)->setText(QString::fromLatin1(v->plus));
    Command1(kUpButton)->setText(QString::fromLatin1(v->up));
    Command1(kDownButton)->setText(QString::fromLatin1(v->down));
    if (v->shows_speed) {
        ArmParameters parameters{};
        Zr().get_prm(ArmNo, &parameters);
        // Starts at half the maximum: 60 degrees per second gives 30.
        Label3->setText(SpeedText(s3_maximum(parameters) / 2.0f));
    } else {
        // The parameter variant sends only a direction, so the speed and its labels have no
        // meaning there.
        Label2->hide();
        Label3->hide();
        Label4->hide();
    }
    Zr().set_tim(ArmNo, kJogCheckingTime);
    Zr().mod_jou(ArmNo, v->joint_mode);
    // The arm has to report the mode listed for the variant; the result of mod_jou is not looked
    // at.
    if (!CheckJogMode(v->expected_mode, false)) {
        Unload();
        return;
    }
    // Only the rotation variant records its mode here; OnUnload clears both values for either one.
    if (v->shows_speed) {
        JogModeCode = v->joint_mode;
        JogAxisMask = 0;
    }
    PlaceAtAnchor(this);
    show();
    raise();
    activateWindow();
    Command2->setFocus(Qt::OtherFocusReason);
    // The timer is already running, so a hold left set here would send a motion order at the next
    // tick.
    S3HoldDirection = 0;
    SetMainPanelEnabled(0);
}

// Clears the hold before sending zeros, so the following ticks send zeros as well. Without a hold
// nothing is sent.
void S3ModeForm::Release() {
    if (S3HoldDirection == 0) return;
    S3HoldDirection = 0;
    S3ModeKey(0);
}

// Stops the ticks first, so that no further order comes from the timer during the closing.
void S3ModeForm::OnUnload() {
    Timer1->stop();
    JogModeCode = 0;
    JogAxisMask = 0;
    StandardClosing();
}

void S3ModeKey(int16_t KeyCode) {
    S3ModeForm* panel = S3ModeForm::Loaded();
    if (panel == nullptr) return;
    if (KeyCode == kVkF3 || KeyCode == kVkEscape) {
        JogExit(*panel);
        return;
    }
    // Any other title counts as rotation.
    const bool parameter_form = panel->Label1->text() == QLatin1String(kParameterTitle);
    ArmParameters parameters{};
    Zr().get_prm(ArmNo, &parameters);
    const float s = ShownSpeed(panel->Label3.get());
    if (parameter_form) {
        // Sends -1, 1 or 0 as the direction; the shown speed plays no part. Other keys, the speed
        // keys among them, do nothing here.
        if (KeyCode == kKeypad4) Zr().odr_jou(ArmNo, -1);
        if (KeyCode == kKeypad6) Zr().odr_jou(ArmNo, 1);
        if (KeyCode == 0) Zr().odr_jou(ArmNo, 0);
        return;
    }
    float order[7] = {};
    switch (KeyCode) {
        case kKeypad4:
            // Only element 0 carries the speed, in radians: 30 shown gives about -0.524 for minus.
            order[0] = -DegToRad(s);
            Zr().odr_vel(ArmNo, order);
            break;
        case kKeypad6:
            order[0] = DegToRad(s);
            Zr().odr_vel(ArmNo, order);
            break;
        case 0:
            // The order is still all zeros here, which stops the rotation.
            Zr().odr_vel(ArmNo, order);
            break;
        case kKeypad8:
            // Changes only the label; the next direction order reads the new speed from it.
            StepShownSpeed(panel->Label3.get(), s3_maximum(parameters), true);
            break;
        case kKeypad2:
            StepShownSpeed(panel->Label3.get(), s3_maximum(parameters), false);
            break;
        default:
            break;
    }
}

}  // namespace zr70::console
