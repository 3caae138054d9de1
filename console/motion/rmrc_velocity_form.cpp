// The single tip jog panel RMRCVelocityForm and its key engine.
#include "console/motion/rmrc_velocity_form.hpp"

#include <QTimer>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/value_dialog.hpp"
#include "console/motion/jog_protocol.hpp"

namespace zr70::console {
namespace {

// The variants by Index, as the SpeedRMRC menu passes it.
struct Variant {
    // Not a position in the table: the values are 0, 1, 3 and 4, because 2 and 5 belong to the
    // six-component panel. Rows are therefore found by search.
    int16_t index;
    const char* title;     // Label1
    const char* minus[3];  // Command1(0), (1), (2)
    const char* plus[3];   // Command1(5), (6), (7)
    const char* unit;      // Label4
    const char* question;  // start confirmation
    int32_t mode_code;     // zr_mod_vel
    bool orientation;
};
// The titles have to stay distinct, since orientation_title finds the kind of motion again from
// the title alone.
constexpr Variant kVariants[] = {
    {0,
     "Set Base coordinate position direction",
     {"-X", "-Y", "-Z"},
     {"+X", "+Y", "+Z"},
     "[mm/sec]",
     "Start setting Base coordinate position direction",
     ZR_VEL_BASE_POSITION,
     false},
    {1,
     "Set Base coordinate orientation direction",
     {"-YAW", "-PITCH", "-ROLL"},
     {"+YAW", "+PITCH", "+ROLL"},
     "[deg/sec]",
     "Start setting Base coordinate orientation direction",
     ZR_VEL_BASE_ORIENTATION,
     true},
    {3,
     "Set Tip coordinate position direction",
     {"-x", "-y", "-z"},
     {"+x", "+y", "+z"},
     "[mm/sec]",
     "Start Tip coordinate position direction",
     ZR_VEL_TIP_POSITION,
     false},
    {4,
     "Set Tip coordinate orientation direction",
     {"-yaw", "-pitch", "-roll"},
     {"+yaw", "+pitch", "+roll"},
     "[deg/sec]",
     "Start setting Tip coordinate orientation direction",
     ZR_VEL_TIP_ORIENTATION,
     true},
};

const Variant* variant_of_index(int16_t index) {
    for (const Variant& v : kVariants)
        if (v.index == index) return &v;
    return nullptr;
}

// The engine tells orientation from position by the title.
bool orientation_title(const QString& title) {
    // Matches the text that ShowSubForm put into Label1. A title that differs from its table row
    // counts as position, and its speed would then go out without the conversion to radians.
    for (const Variant& v : kVariants)
        if (v.orientation && title == QLatin1String(v.title)) return true;
    return false;
}

using namespace design;
constexpr FormDesign kDesign{"Set position orientation direction", 4050, 3900, kNoColor, 0, kFixedBorder};
constexpr auto kControls = KeypadPanelControls("Set Tip coordinate position direction", "[mm/sec]",
                                               {"-x", "-y", "-z", "UP", "DN", "+x", "+y", "+z"});
// The held direction a mouse press on an element sets (0: none).
constexpr int16_t kHeldOfElement[8] = {-1, -2, -3, 0, 0, 1, 2, 3};
// UP and DN set no hold and work by click alone; releasing them leaves a held direction as it is.
constexpr int kUpButton = 3;
constexpr int kDownButton = 4;

// The key code of a held direction (the tick's second order).
int16_t key_of_held(int16_t held) {
    // The codes pair up per axis: held -2 gives kKeypad4, which the engine turns into order[1] =
    // -s. No hold gives 0, the code of the zero order.
    switch (held) {
        case 1:
            return kKeypad9;
        case -1:
            return kKeypad7;
        case 2:
            return kKeypad6;
        case -2:
            return kKeypad4;
        case 3:
            return kKeypad3;
        case -3:
            return kKeypad1;
        default:
            return 0;
    }
}

// Orders failing below this code (motion, hardware, mode and socket errors) close the panel.
constexpr int32_t kOrderFailure = -2000;
constexpr int kTimerIntervalMs = 100;

}  // namespace

// The timer is created stopped; ShowSubForm starts it once the arm is in the jog mode.
RMRCVelocityForm::RMRCVelocityForm() : SingleForm(QStringLiteral("RMRCVelocityForm")) {
    BuildForm(*this, kDesign, kControls);
    RegisterJogGlobals();
    Timer1 = AddTimer(this, QStringLiteral("Timer1"), kTimerIntervalMs, false, [this] { Tick(); });

    Command1.on().click = [](int i) { RmrcVelocityKey(KeypadKeyOf(i)); };
    Command1.on().mouse_down = [](int i, int16_t, int16_t, float, float) {
        if (i >= 0 && i < 8 && kHeldOfElement[i] != 0) RmrcHoldDirection = kHeldOfElement[i];
    };
    Command1.on().mouse_up = [](int i, int16_t, int16_t, float, float) {
        if (i >= 0 && i < 8 && i != kUpButton && i != kDownButton) RmrcHoldDirection = 0;
    };
    // Exit suspends the arm, then sets the exiting flag before unloading. With the flag set the
    // engine returns 0 even for a failed order, so a failure during the exit does not start the
    // closing in Tick as well.
    Command2.on().click = [this](int) {
        Zr().sus_arm(ArmNo, 1);
        RmrcJogExiting = -1;
        Unload();
    };

    guard_ = BindKeypadPanelKeys(this, Command1, Command2, LabelNumLock.get(), RmrcVelocityKey,
                                 [this] { Release(); });
}

// Opens in a fixed order: choose the variant, ask, read the speeds, switch the mode, then show and
// start ticking. Each failure unloads the panel before the timer starts, so Tick sends no order
// for a variant that was refused or a mode that was not reached.
void RMRCVelocityForm::ShowSubForm(int16_t Index) {
    Timer1->stop();
    // Takes back the -1 of an earlier Exit, which would otherwise hide every order failure from
    // Tick.
    RmrcJogExiting = 0;
    SetTopmost(true);
    const Variant* v = variant_of_index(Index);
    if (v == nullptr) {
        Unload();
        return;
    }
    Label1->setText(QString::fromLatin1(v->title));
    for (int k = 0; k < 3; ++k) {
        Command1(k)->setText(QString::fromLatin1(v->minus[k]));
        Command1(5 + k)->setText(QString::fromLatin1(v->plus[k]));
    }
    Label4->setText(QString::fromLatin1(v->unit));
    if (!Confirm(QString::fromLatin1(v->question))) {
        // After a refusal the focus returns to the main-panel button numbered ReturnButton; if the
        // lookup finds none, the focus is left alone.
        if (QWidget* button =
                FindControlAs<QWidget>(QStringLiteral("MainForm.Command1(%1)").arg(ReturnButton)))
            button->setFocus(Qt::OtherFocusReason);
        Unload();
        return;
    }
    ArmParameters parameters{};
    int32_t speed_mode = -1;
    if (!ReadJogOpening(parameters, speed_mode)) {
        Unload();
        return;
    }
    const int element = v->orientation ? kTipOrientationElement : kTipPositionElement;
    // Starts at half the maximum for this kind of motion and the current speed mode: a maximum of
    // 200 gives 100.
    Label3->setText(SpeedText(SpeedMaximum(parameters, speed_mode, element) / 2.0f));
    Zr().mod_vel(ArmNo, v->mode_code, 0);
    // The arm's mode decides whether the panel opens; the result of mod_vel is not looked at.
    if (!CheckJogMode(kArmModeRmrc, true)) {
        Unload();
        return;
    }
    JogModeCode = v->mode_code;
    JogAxisMask = 0;
    PlaceAtAnchor(this);
    show();
    raise();
    activateWindow();
    Command2->setFocus(Qt::OtherFocusReason);
    // Has to come before the timer starts: a direction left over from earlier use would move the
    // arm at the first tick without a press.
    RmrcHoldDirection = 0;
    Timer1->start();
    SetMainPanelEnabled(0);
}

// The zero order goes first, and the held direction follows only if it did not fail. With no hold
// the second order is zeros too. A failure of either one stops the timer, suspends the arm and
// closes the panel.
void RMRCVelocityForm::Tick() {
    int16_t r = RmrcVelocityKey(0);
    if (r == 0) r = RmrcVelocityKey(key_of_held(RmrcHoldDirection));
    if (r == -1) {
        Timer1->stop();
        Zr().sus_arm(ArmNo, 1);
        Unload();
    }
}

// Sends the zero order at once instead of leaving it to the next tick, up to 100 ms later. Without
// a hold it does nothing.
void RMRCVelocityForm::Release() {
    if (RmrcHoldDirection == 0) return;
    RmrcHoldDirection = 0;
    RmrcVelocityKey(0);
}

void RMRCVelocityForm::OnUnload() {
    Timer1->stop();
    JogModeCode = 0;
    JogAxisMask = 0;
    StandardClosing();
}

// Keys 7/9, 4/6 and 1/3 drive order elements 0, 1 and 2, minus and plus; the other four elements
// stay 0. The shown speed is read again at each call, so a speed step takes effect with the next
// order.
int16_t RmrcVelocityKey(int16_t KeyCode) {
    RMRCVelocityForm* panel = RMRCVelocityForm::Loaded();
    if (panel == nullptr) return 0;
    if (KeyCode == kVkF3 || KeyCode == kVkEscape) {
        JogExit(*panel);
        return 0;
    }
    const bool orientation = orientation_title(panel->Label1->text());
    const int element = orientation ? kTipOrientationElement : kTipPositionElement;
    ArmParameters parameters{};
    int32_t speed_mode = -1;
    Zr().get_prm(ArmNo, &parameters);
    Zr().get_pmd(ArmNo, &speed_mode);
    float s = ShownSpeed(panel->Label3.get());
    // The panel shows degrees per second but the order takes radians: 90 becomes about 1.571. The
    // speed steps below work on the label and stay in degrees.
    if (orientation) s = DegToRad(s);
    float order[7] = {};
    switch (KeyCode) {
        case kKeypad7:
            order[0] = -s;
            break;
        case kKeypad9:
            order[0] = s;
            break;
        case kKeypad4:
            order[1] = -s;
            break;
        case kKeypad6:
            order[1] = s;
            break;
        case kKeypad1:
            order[2] = -s;
            break;
        case kKeypad3:
            order[2] = s;
            break;
        // Leaves the order all zeros and still sends it; this is how the tick and Release stop the
        // motion.
        case 0:
            break;
        case kKeypad8:
            StepShownSpeed(panel->Label3.get(), SpeedMaximum(parameters, speed_mode, element), true);
            return 0;
        case kKeypad2:
            StepShownSpeed(panel->Label3.get(), SpeedMaximum(parameters, speed_mode, element), false);
            return 0;
        // Other keys return before odr_vel, so they neither move nor stop the arm.
        default:
            return 0;
    }
    const int32_t result = Zr().odr_vel(ArmNo, order);
    // The limit itself does not count as a failure: -2000 returns 0, -2001 returns -1.
    return result < kOrderFailure && RmrcJogExiting == 0 ? int16_t{-1} : int16_t{0};
}

}  // namespace zr70::console
