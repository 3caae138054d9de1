// The six-component tip jog panel RMRCAllVelocityForm and its press and release engines.
#include "console/motion/rmrc_all_velocity_form.hpp"

#include <QTimer>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/value_dialog.hpp"
#include "console/motion/jog_protocol.hpp"

namespace zr70::console {
namespace {

constexpr int kComponents = 6;  // x, y, z, yaw, pitch, roll

struct Variant {
    // The Index that ShowSubForm is called with; 2 and 5 are the values it accepts.
    int16_t index;
    const char* caption;
    const char* plus[kComponents];   // Command1(0) to (5)
    const char* minus[kComponents];  // Command1(10) to (15)
    const char* question;
    int32_t mode_code;
};
constexpr Variant kVariants[] = {
    {2,
     "Set Base coordinate position/orientation direction",
     {"+X", "+Y", "+Z", "+YAW", "+PITCH", "+ROLL"},
     {"-X", "-Y", "-Z", "-YAW", "-PITCH", "-ROLL"},
     "Start setting Base coordinate position/orientation direction",
     ZR_VEL_BASE_POSE},
    {5,
     "Set Tip coordinate position/orientation direction",
     {"+x", "+y", "+z", "+yaw", "+pitch", "+roll"},
     {"-x", "-y", "-z", "-yaw", "-pitch", "-roll"},
     "Start setting Tip coordinate position/orientation direction",
     ZR_VEL_TIP_POSE},
};

// Held keys of each component: + (buttons 0 to 5), - (buttons 10 to 15).
constexpr int16_t kPlusKeys[kComponents] = {49, 50, 51, 52, 53, 54};   // 1 to 6
constexpr int16_t kMinusKeys[kComponents] = {90, 88, 67, 86, 66, 78};  // Z X C V B N
// The minus button of component c is element 10 + c, so that of yaw is 13.
constexpr int kMinusRow = 10;

// Speed keys and their buttons.
struct SpeedKey {
    int element;
    int16_t key_code;
    // 0 is position and 1 orientation; it also serves as the index of the speed label in Label3.
    int16_t quantity;
    int16_t direction;
};
constexpr SpeedKey kSpeedKeys[] = {
    {6, 81, 0, 1},   // Q, "UP" under "+X": position speed up
    {8, 65, 0, -1},  // A, "DOWN" under "+X"
    {7, 89, 1, 1},   // Y, "UP" under "+Roll": orientation speed up
    {9, 72, 1, -1},  // H, "DOWN" under "+Roll"
};

// Only results below this value end the jog; -2000 itself does not.
constexpr int32_t kOrderFailure = -2000;
constexpr int kTimerIntervalMs = 100;

// Lets the mouse use the key engines: button 12 gives 67 (C), button 7 gives 89 (Y). An unknown
// button gives 0, which matches no key.
int16_t ButtonKeyCode(int index) {
    if (index >= 0 && index < kComponents) return kPlusKeys[index];
    if (index >= kMinusRow && index < kMinusRow + kComponents) return kMinusKeys[index - kMinusRow];
    for (const SpeedKey& k : kSpeedKeys)
        if (k.element == index) return k.key_code;
    return 0;
}

const Variant* variant_of_index(int16_t index) {
    for (const Variant& v : kVariants)
        if (v.index == index) return &v;
    return nullptr;
}

using namespace design;
constexpr FormDesign kDesign{"Position orientation velocity control", 5610, 3015, kNoColor, 0, kFixedBorder};
// Columns are 855 apart with buttons 735 wide; column 5 starts at 4515 and ends at 5250, inside
// the form's 5610.
constexpr Row Cell(int16_t element, int column, int32_t top, const char* caption) {
    return Button("Command1", element, 240 + column * 855, top, 735, 495, caption);
}
constexpr ControlDesign kControls[] = {
    Cell(0, 0, 240, "+X"),
    Cell(1, 1, 240, "+Y"),
    Cell(2, 2, 240, "+Z"),
    Cell(3, 3, 240, "+Yaw"),
    Cell(4, 4, 240, "+Pitch"),
    Cell(5, 5, 240, "+Roll"),
    Cell(6, 0, 795, "UP"),
    Cell(8, 0, 1350, "DOWN"),
    Cell(7, 5, 795, "UP"),
    Cell(9, 5, 1350, "DOWN"),
    Cell(10, 0, 1905, "-X"),
    Cell(11, 1, 1905, "-Y"),
    Cell(12, 2, 1905, "-Z"),
    Cell(13, 3, 1905, "-Yaw"),
    Cell(14, 4, 1905, "-Pitch"),
    Cell(15, 5, 1905, "-Roll"),
    Label("Label2", 0, 1095, 810, 1200, 255, "Velocity"),
    Label("Label3", 0, 1095, 1080, 1200, 375, "100.0", kBordered | kAlignRight),
    Label("Label1", 0, 1095, 1500, 1200, 255, "[mm/sec]"),
    Label("Label2", 1, 3150, 810, 1200, 255, "Velocity"),
    Label("Label3", 1, 3150, 1080, 1200, 375, "100.0", kBordered | kAlignRight),
    Label("Label1", 1, 3150, 1500, 1200, 255, "[deg/sec]"),
    Button("Command3", -1, 4140, 2535, 1215, 435, "Exit", kCancel),
};

}  // namespace

RMRCAllVelocityForm::RMRCAllVelocityForm() : SingleForm(QStringLiteral("RMRCAllVelocityForm")) {
    BuildForm(*this, kDesign, kControls);
    RegisterJogGlobals();
    // Code 0 is no key, so each tick only repeats the velocity order for the components held at
    // that moment.
    Timer1 =
        AddTimer(this, QStringLiteral("Timer1"), kTimerIntervalMs, false, [] { RmrcAllVelocityKeyDown(0); });

    // The buttons act on press and release only; they have no click.
    Command1.on().mouse_down = [](int i, int16_t, int16_t, float, float) {
        RmrcAllVelocityKeyDown(ButtonKeyCode(i));
    };
    Command1.on().mouse_up = [](int i, int16_t, int16_t, float, float) {
        RmrcAllVelocityKeyUp(ButtonKeyCode(i));
    };
    const auto key_down = [](int, int16_t& key, int16_t) {
        const int16_t code = key;
        RmrcAllVelocityKeyDown(code);
        PassFunctionKey(code);
    };
    const auto key_up = [](int, int16_t& key, int16_t) { RmrcAllVelocityKeyUp(key); };
    Command1.on().key_down = key_down;
    Command3.on().key_down = key_down;
    Command1.on().key_up = key_up;
    Command3.on().key_up = key_up;
    Command3.on().click = [this](int) {
        Zr().sus_arm(ArmNo, 1);
        // Makes the press engine skip its own stop and unload if an order fails while the panel is
        // already closing.
        RmrcAllJogExiting = -1;
        Unload();
    };

    guard_ = new HeldDirectionGuard(this, [this] { Release(); });
    for (const auto& [i, button] : Command1.elements()) guard_->Watch(button);
    guard_->Watch(Command3.get());
}

// Settles the variant, the operator's consent and the opening values before it changes the
// controller's velocity mode, and starts the timer only after that mode is confirmed. Each failure
// on the way unloads the panel.
void RMRCAllVelocityForm::ShowSubForm(int16_t Index) {
    // No tick may send an order while the question is open or the mode is changing.
    Timer1->stop();
    // Cleared here because Exit leaves it at -1, and with that value a failed order would no
    // longer close the panel.
    RmrcAllJogExiting = 0;
    SetTopmost(true);
    const Variant* v = variant_of_index(Index);
    if (v == nullptr) {
        Unload();
        return;
    }
    SetCaption(QString::fromLatin1(v->caption));
    for (int c = 0; c < kComponents; ++c) {
        Command1(c)->setText(QString::fromLatin1(v->plus[c]));
        Command1(kMinusRow + c)->setText(QString::fromLatin1(v->minus[c]));
    }
    if (!Confirm(QString::fromLatin1(v->question))) {
        Unload();
        return;
    }
    ArmParameters parameters{};
    int32_t speed_mode = -1;
    if (!ReadJogOpening(parameters, speed_mode)) {
        Unload();
        return;
    }
    // Each speed starts at half its maximum: a maximum of 200 shows 100.
    Label3(0)->setText(SpeedText(SpeedMaximum(parameters, speed_mode, kTipPositionElement) / 2.0f));
    Label3(1)->setText(SpeedText(SpeedMaximum(parameters, speed_mode, kTipOrientationElement) / 2.0f));
    Zr().mod_vel(ArmNo, v->mode_code, 0);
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
    // Exit has the same key handlers as the direction buttons, so the keys work at once.
    Command3->setFocus(Qt::OtherFocusReason);
    Timer1->start();
    SetMainPanelEnabled(0);
}

void RMRCAllVelocityForm::Release() {
    bool held = false;
    for (int16_t& h : RmrcAllHeld) {
        // The old flag has to be noted before it is cleared, since it decides whether a stop order
        // is needed.
        held = held || h != 0;
        h = 0;
    }
    // Sends the zero velocity at once instead of leaving it to the next tick.
    if (held) RmrcAllVelocityKeyDown(0);
}

void RMRCAllVelocityForm::OnUnload() {
    // Stopped before the shared jog state is cleared, so that no tick works with half of it.
    Timer1->stop();
    for (int16_t& h : RmrcAllHeld) h = 0;
    JogModeCode = 0;
    JogAxisMask = 0;
    StandardClosing();
}

// Serves key presses, mouse presses and timer ticks. A direction key only sets its held flag; the
// order is then built anew from all the flags, so several components can move together.
void RmrcAllVelocityKeyDown(int16_t KeyCode) {
    RMRCAllVelocityForm* panel = RMRCAllVelocityForm::Loaded();
    if (panel == nullptr) return;
    for (int c = 0; c < kComponents; ++c) {
        // The flag has one sign per component, so pressing the opposite key replaces the direction
        // instead of cancelling it.
        if (KeyCode == kPlusKeys[c]) RmrcAllHeld[c] = 1;
        if (KeyCode == kMinusKeys[c]) RmrcAllHeld[c] = -1;
    }
    // Done before the labels are read, so that the order below already uses the new speed.
    for (const SpeedKey& k : kSpeedKeys)
        if (KeyCode == k.key_code) RmrcAllSpeedStep(k.quantity, k.direction);
    const float p = ShownSpeed(panel->Label3(0));
    // The label shows degrees per second while the order takes radians: 90 becomes about 1.571.
    const float o = DegToRad(ShownSpeed(panel->Label3(1)));
    float order[7] = {};
    for (int c = 0; c < kComponents; ++c) {
        const float s = c < 3 ? p : o;
        // With 100 and 90 shown, +X and -roll held give order[0] = 100 and order[5] = -1.571.
        // Components not held stay 0, as does the seventh element.
        order[c] = RmrcAllHeld[c] > 0 ? s : (RmrcAllHeld[c] < 0 ? -s : 0.0f);
    }
    if (Zr().odr_vel(ArmNo, order) < kOrderFailure && RmrcAllJogExiting == 0) {
        Zr().sus_arm(ArmNo, 1);
        panel->Unload();
    }
}

// Clears the flag without sending an order; the timer's next tick, due within about 100 ms, sends
// the component as 0. Esc leaves the panel on release, not on press.
void RmrcAllVelocityKeyUp(int16_t KeyCode) {
    RMRCAllVelocityForm* panel = RMRCAllVelocityForm::Loaded();
    if (panel == nullptr) return;
    if (KeyCode == kVkEscape) {
        JogExit(*panel);
        return;
    }
    for (int c = 0; c < kComponents; ++c)
        if (KeyCode == kPlusKeys[c] || KeyCode == kMinusKeys[c]) RmrcAllHeld[c] = 0;
}

void RmrcAllSpeedStep(int16_t Quantity, int16_t Direction) {
    RMRCAllVelocityForm* panel = RMRCAllVelocityForm::Loaded();
    // Quantity indexes Label3, so values other than 0 and 1 are turned away first.
    if (panel == nullptr || Quantity < 0 || Quantity > 1) return;
    const int element = Quantity == 0 ? kTipPositionElement : kTipOrientationElement;
    // The maximum is read anew for each step. Any Direction other than 1 counts as down.
    StepShownSpeed(panel->Label3(Quantity), ReadSpeedMaximum(element), Direction == 1);
}

}  // namespace zr70::console
