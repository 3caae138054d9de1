// The one-joint jog panel AxisVelocityForm and its key engine.
#include "console/motion/axis_velocity_form.hpp"

#include <QTimer>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/value_dialog.hpp"
#include "console/motion/jog_protocol.hpp"

namespace zr70::console {
namespace {

// Turns mouse holds, clicks and key codes into velocity orders for one joint, all through
// AxisVelocityKey. A mouse press on "-" or "+" just records a direction in AxisHoldDirection;
// Timer1 then repeats the matching order, or a zero order while nothing is held. ShowSubForm must
// get the arm into velocity mode and confirm it before the timer starts. The engine reads the
// joint back from Label1 and the speed from Label3, so both labels are state as well as display.
struct JointTexts {
    const char* title;      // Label1, also how the engine finds its joint
    const char* servo_box;  // the servo box when the joint is not servoed on
};
constexpr JointTexts kJoints[] = {
    {"Designate the rotational direction of S1 axis", "Please activate S1 axis into Servo ON."},
    {"Designate the rotational direction of S2 axis", "Please activate S2 axis into Servo ON."},
    {"Designate the rotational direction of S3 axis", "Please activate S3 axis into Servo ON."},
    {"Designate the rotational direction of E1 axis", "Please activate E1 axis into Servo ON."},
    {"Designate the rotational direction of E2 axis", "Please activate E2 axis into Servo ON."},
    {"Designate the rotational direction of W1 axis", "Please activate W1 axis into Servo ON."},
    {"Designate the rotational direction of W2 axis", "Please activate W2 axis into Servo ON."},
};
constexpr int kJointCount = 7;

constexpr const char* kStartQuestion = "Start setting the rotational direction of axes.";

using namespace design;
constexpr FormDesign kDesign{"Set rotational direction of axis", 4050, 3900, kNoColor, 0, kFixedBorder};
constexpr auto kControls =
    KeypadPanelControls("Axis S1 velocity control", "[deg/sec]", {"", "-", "", "UP", "DN", "", "+", ""});
// These are Command1 elements, not key codes: kKeypadGrid maps 1 to keypad 4 and 6 to keypad 6,
// the codes the timer sends for the same directions.
constexpr int kMinusButton = 1;
constexpr int kPlusButton = 6;

constexpr int kTimerIntervalMs = 100;

int joint_of_title(const QString& title) {
    for (int j = 0; j < kJointCount; ++j)
        if (title == QLatin1String(kJoints[j].title)) return j;
    // A title outside the table, such as the design title before ShowSubForm sets one, counts as
    // S1.
    return 0;
}

}  // namespace

AxisVelocityForm::AxisVelocityForm() : SingleForm(QStringLiteral("AxisVelocityForm")) {
    BuildForm(*this, kDesign, kControls);
    RegisterJogGlobals();
    Timer1 = AddTimer(this, QStringLiteral("Timer1"), kTimerIntervalMs, false, [] {
        // With no mouse hold a tick orders zero velocity, so an order from a keypad key or a click
        // is replaced within about 100 ms unless the key repeats.
        if (AxisHoldDirection == 0) {
            AxisVelocityKey(0);
        } else {
            AxisVelocityKey(AxisHoldDirection > 0 ? kKeypad6 : kKeypad4);
        }
    });

    // A click on element 3 sends 104 and steps the speed up, one on element 4 sends 98 and steps
    // it down. The corner elements 0, 2, 5 and 7 give codes that the engine ignores.
    Command1.on().click = [](int i) { AxisVelocityKey(KeypadKeyOf(i)); };
    Command1.on().mouse_down = [](int i, int16_t, int16_t, float, float) {
        if (i == kMinusButton) AxisHoldDirection = -1;
        if (i == kPlusButton) AxisHoldDirection = 1;
    };
    Command1.on().mouse_up = [](int i, int16_t, int16_t, float, float) {
        if (i == kMinusButton || i == kPlusButton) AxisHoldDirection = 0;
    };
    Command2.on().click = [this](int) { JogExit(*this); };

    guard_ = BindKeypadPanelKeys(this, Command1, Command2, LabelNumLock.get(), AxisVelocityKey,
                                 [this] { Release(); });
}

void AxisVelocityForm::ShowSubForm(int16_t Index) {
    // If the panel is already running, its ticks must not send orders while the boxes below wait
    // for an answer.
    Timer1->stop();
    SetTopmost(true);
    if (Index < 0 || Index >= kJointCount) {
        Unload();
        return;
    }
    // Bit n stands for joint n, so Index 3 (E1) gives 8.
    const int32_t joint_bit = 1 << Index;
    int32_t servo_bits = 0;
    if (Zr().get_sav(ArmNo, &servo_bits) != 0) {
        Unload();
        return;
    }
    if ((servo_bits & joint_bit) == 0) {
        ShowErrorBox(QString::fromLatin1(kJoints[Index].servo_box));
        Unload();
        return;
    }
    Label1->setText(QString::fromLatin1(kJoints[Index].title));
    if (!Confirm(QString::fromLatin1(kStartQuestion))) {
        Unload();
        return;
    }
    ArmParameters parameters{};
    int32_t speed_mode = -1;
    if (!ReadJogOpening(parameters, speed_mode)) {
        Unload();
        return;
    }
    // The panel opens at half the maximum: a limit of 1.5708 rad/s is 90 deg/s and shows 45.00.
    Label3->setText(SpeedText(SpeedMaximum(parameters, speed_mode, Index) / 2.0f));
    Zr().mod_vel(ArmNo, kEachAxisVelocityMode, joint_bit);
    // The command code 516 and the reported mode 9 name the same state in two numberings, so the
    // check must use the second one.
    if (!CheckJogMode(kArmModeEachAxisVelocity, true)) {
        Unload();
        return;
    }
    JogModeCode = kEachAxisVelocityMode;
    JogAxisMask = joint_bit;
    PlaceAtAnchor(this);
    show();
    raise();
    activateWindow();
    Command2->setFocus(Qt::OtherFocusReason);
    // Cleared before the timer starts, so a direction left from an earlier showing cannot become
    // the first order.
    AxisHoldDirection = 0;
    Timer1->start();
    SetMainPanelEnabled(0);
}

void AxisVelocityForm::Release() {
    if (AxisHoldDirection == 0) return;
    // The direction is cleared before the zero order goes out; otherwise the next tick would order
    // the turn again.
    AxisHoldDirection = 0;
    AxisVelocityKey(0);
}

void AxisVelocityForm::OnUnload() {
    // Stopping the timer first keeps a tick from sending an order after the pause that JogExit has
    // made.
    Timer1->stop();
    JogModeCode = 0;
    JogAxisMask = 0;
    StandardClosing();
}

void AxisVelocityKey(int16_t KeyCode) {
    AxisVelocityForm* panel = AxisVelocityForm::Loaded();
    if (panel == nullptr) return;
    if (KeyCode == kVkF3 || KeyCode == kVkEscape) {
        JogExit(*panel);
        return;
    }
    const int joint = joint_of_title(panel->Label1->text());
    // All elements start at zero, so an order turns the chosen joint alone, and key code 0 sends
    // the array unchanged as a stop.
    float order[7] = {};
    ArmParameters parameters{};
    // If the speed mode stays -1, SpeedMaximum gives 0 and a speed step brings the label to 0.00.
    int32_t speed_mode = -1;
    Zr().get_prm(ArmNo, &parameters);
    Zr().get_pmd(ArmNo, &speed_mode);
    switch (KeyCode) {
        case kKeypad4:
            order[joint] = -DegToRad(ShownSpeed(panel->Label3.get()));
            Zr().odr_vel(ArmNo, order);
            break;
        case kKeypad6:
            order[joint] = DegToRad(ShownSpeed(panel->Label3.get()));
            Zr().odr_vel(ArmNo, order);
            break;
        case kKeypad8:
            StepShownSpeed(panel->Label3.get(), SpeedMaximum(parameters, speed_mode, joint), true);
            break;
        case kKeypad2:
            StepShownSpeed(panel->Label3.get(), SpeedMaximum(parameters, speed_mode, joint), false);
            break;
        case 0:
            Zr().odr_vel(ArmNo, order);
            break;
        default:
            break;
    }
}

}  // namespace zr70::console
