// The all-joint jog panel AllAxisVelocityForm and its press and release engines.
#include "console/motion/all_axis_velocity_form.hpp"

#include <QTimer>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/value_dialog.hpp"
#include "console/motion/jog_protocol.hpp"

namespace zr70::console {
namespace {

// Jogs the arm's joints while their keys or buttons are held. A press records a direction in the
// shared AllAxisHeld, and each press or timer tick turns the held directions and shown speeds into
// one velocity order for seven joints. A release only clears the direction, which the next order
// then carries. ShowSubForm starts the timer only after the servo check, the confirmation, the
// opening reads and the mode check, and OnUnload stops it and clears the shared state. The press
// and release engines are free functions that find the loaded panel themselves.
constexpr int kJointCount = 7;
constexpr int kS3 = 2;

// The keys of each joint's column, S1 to W2.
struct JointKeys {
    int16_t plus;   // held +, row 1 button
    int16_t minus;  // held -, row 4 button
    int16_t up;     // speed up, row 2 button
    int16_t down;   // speed down, row 3 button
};
// Each code occurs once and none is 0, so AllAxisVelocityKeyDown(0) matches no key and only sends
// the current order.
constexpr JointKeys kJointKeys[kJointCount] = {
    {49, 90, 81, 65},  // S1: 1 Z Q A
    {50, 88, 87, 83},  // S2: 2 X W S
    {51, 67, 69, 68},  // S3: 3 C E D
    {52, 86, 82, 70},  // E1: 4 V R F
    {53, 66, 84, 71},  // E2: 5 B T G
    {54, 78, 89, 72},  // W1: 6 N Y H
    {55, 77, 85, 74},  // W2: 7 M U J
};

// First element of each row of Command1.
constexpr int kPlusRow = 0;
constexpr int kUpRow = 7;
constexpr int kDownRow = 14;
constexpr int kMinusRow = 21;
constexpr int kButtonCount = 28;

constexpr const char* kStartQuestion = "Start setting the rotational direction of axes.";
constexpr const char* kServoBox = "Please activate all axes into Servo ON.";
constexpr int kTimerIntervalMs = 500;

using namespace design;
constexpr FormDesign kDesign{"Set all axes rotation direction", 6465, 3615, kNoColor, 0, kFixedBorder};
// Command1 element i sits in column i mod 7 (S1 to W2) and row i div 7.
constexpr int32_t kRowTops[4] = {240, 795, 1350, 1905};
// Element 23, for example, is column 2 and row 3, so it lies at left 240 + 2 * 855 = 1950 and top
// 1905.
constexpr Row Cell(int16_t element, const char* caption) {
    return Button("Command1", element, 240 + (element % kJointCount) * 855, kRowTops[element / kJointCount],
                  735, 495, caption);
}
// Uses the same column spacing as Cell, so each speed stands under its joint's buttons. The text
// "100.0" remains if ShowSubForm finds no speed group.
constexpr Row Speed(int16_t joint) {
    return Label("Label3", joint, 240 + joint * 855, 2505, 735, 375, "100.0", kBordered | kAlignRight);
}
constexpr ControlDesign kControls[] = {
    Cell(0, "+S1"),
    Cell(1, "+S2"),
    Cell(2, "+S3"),
    Cell(3, "+E1"),
    Cell(4, "+E2"),
    Cell(5, "+W1"),
    Cell(6, "+W2"),
    Cell(7, "Up"),
    Cell(8, "Up"),
    Cell(9, "Up"),
    Cell(10, "Up"),
    Cell(11, "Up"),
    Cell(12, "Up"),
    Cell(13, "Up"),
    Cell(14, "Down"),
    Cell(15, "Down"),
    Cell(16, "Down"),
    Cell(17, "Down"),
    Cell(18, "Down"),
    Cell(19, "Down"),
    Cell(20, "Down"),
    Cell(21, "-S1"),
    Cell(22, "-S2"),
    Cell(23, "-S3"),
    Cell(24, "-E1"),
    Cell(25, "-E2"),
    Cell(26, "-W1"),
    Cell(27, "-W2"),
    Speed(0),
    Speed(1),
    Speed(2),
    Speed(3),
    Speed(4),
    Speed(5),
    Speed(6),
    Label("Label2", -1, 240, 3000, 900, 300, "Velocity"),
    Label("Label1", 0, 1200, 3000, 1200, 300, "[deg/sec]"),
    Button("Command3", -1, 4980, 2985, 1215, 435, "Exit", kCancel),
};

// The key code that a button of Command1 stands for; 0 outside 0 to 27.
int16_t ButtonKeyCode(int index) {
    if (index < 0 || index >= kButtonCount) return 0;
    const JointKeys& k = kJointKeys[index % kJointCount];
    switch (index / kJointCount) {
        case 0:
            return k.plus;
        case 1:
            return k.up;
        case 2:
            return k.down;
        default:
            return k.minus;
    }
}

}  // namespace

AllAxisVelocityForm::AllAxisVelocityForm() : SingleForm(QStringLiteral("AllAxisVelocityForm")) {
    BuildForm(*this, kDesign, kControls);
    RegisterJogGlobals();
    // Each tick repeats the order from the held directions and the shown speeds, with no key
    // change of its own. The timer is created here but started only at the end of ShowSubForm.
    Timer1 =
        AddTimer(this, QStringLiteral("Timer1"), kTimerIntervalMs, false, [] { AllAxisVelocityKeyDown(0); });

    // The buttons act on press and release only; they have no click.
    Command1.on().mouse_down = [](int i, int16_t, int16_t, float, float) {
        AllAxisVelocityKeyDown(ButtonKeyCode(i));
    };
    Command1.on().mouse_up = [](int i, int16_t, int16_t, float, float) {
        AllAxisVelocityKeyUp(ButtonKeyCode(i));
    };
    // Command1 and Command3 share these handlers, so the keys work whichever of the panel's
    // buttons has the focus.
    const auto key_down = [](int, int16_t& key, int16_t) {
        const int16_t code = key;
        AllAxisVelocityKeyDown(code);
        PassFunctionKey(code);
    };
    const auto key_up = [](int, int16_t& key, int16_t) { AllAxisVelocityKeyUp(key); };
    Command1.on().key_down = key_down;
    Command3.on().key_down = key_down;
    Command1.on().key_up = key_up;
    Command3.on().key_up = key_up;
    Command3.on().click = [this](int) { JogExit(*this); };

    // Release is the guard's callback, and all buttons that can receive a press or key are
    // watched.
    guard_ = new HeldDirectionGuard(this, [this] { Release(); });
    for (const auto& [i, button] : Command1.elements()) guard_->Watch(button);
    guard_->Watch(Command3.get());
}

void AllAxisVelocityForm::ShowSubForm(int16_t /*Index*/) {
    // Keeps ticks from sending velocity orders while the checks and boxes below are running.
    Timer1->stop();
    SetTopmost(true);
    int32_t servo_bits = 0;
    if (Zr().get_sav(ArmNo, &servo_bits) != 0) {
        Unload();
        return;
    }
    // The servo word must equal the mask exactly, so one axis that is off ends the opening.
    const int32_t all_on = AxisCount == 6 ? kSixAxesMask : kAllAxesMask;
    if (servo_bits != all_on) {
        ShowErrorBox(QString::fromLatin1(kServoBox));
        Unload();
        return;
    }
    if (!Confirm(QString::fromLatin1(kStartQuestion))) {
        Unload();
        return;
    }
    ArmParameters parameters{};
    int32_t speed_mode = -1;
    if (!ReadJogOpening(parameters, speed_mode,
                        {.checking_time = true, .parameters = true, .speed_mode = false})) {
        Unload();
        return;
    }
    // A speed mode without a group leaves the labels as they are. Otherwise each joint starts at
    // half its maximum: a maximum of 90 gives 45 to SpeedText.
    if (SpeedGroupStart(speed_mode) >= 0) {
        for (int j = 0; j < kJointCount; ++j)
            Label3(j)->setText(SpeedText(SpeedMaximum(parameters, speed_mode, j) / 2.0f));
    }
    // The result of this call is not used; CheckJogMode decides whether the panel may go on.
    Zr().mod_vel(ArmNo, kEachAxisVelocityMode, kAllAxesMask);
    if (!CheckJogMode(kArmModeEachAxisVelocity, true)) {
        Unload();
        return;
    }
    // Set only once the mode is confirmed; OnUnload puts both back to 0.
    JogModeCode = kEachAxisVelocityMode;
    JogAxisMask = kAllAxesMask;
    PlaceAtAnchor(this);
    show();
    raise();
    activateWindow();
    // The key handlers sit on the buttons, so one of them needs the focus for the jog keys to
    // arrive.
    Command3->setFocus(Qt::OtherFocusReason);
    if (AxisCount == 6) {
        // Disables elements 2, 9, 16 and 23, the S3 column.
        for (int row : {kPlusRow, kUpRow, kDownRow, kMinusRow}) Command1(row + kS3)->setEnabled(false);
        Label3(kS3)->setEnabled(false);
    }
    // Started after the panel is set up, because each tick reads the speeds from its labels.
    Timer1->start();
    SetMainPanelEnabled(0);
}

// Drops all held directions at once. They are cleared before the call, so the order sent is zero
// for every joint; when nothing was held, no extra order goes out.
void AllAxisVelocityForm::Release() {
    bool held = false;
    for (int16_t& h : AllAxisHeld) {
        held = held || h != 0;
        h = 0;
    }
    if (held) AllAxisVelocityKeyDown(0);
}

// Also runs when ShowSubForm gives up early, so each step must be harmless with the timer stopped
// and nothing held.
void AllAxisVelocityForm::OnUnload() {
    Timer1->stop();
    for (int16_t& h : AllAxisHeld) h = 0;
    JogModeCode = 0;
    JogAxisMask = 0;
    StandardClosing();
}

void AllAxisVelocityKeyDown(int16_t KeyCode) {
    AllAxisVelocityForm* panel = AllAxisVelocityForm::Loaded();
    if (panel == nullptr) return;
    for (int j = 0; j < kJointCount; ++j) {
        const JointKeys& k = kJointKeys[j];
        // Plus and minus share one slot per joint, so the later press wins. Different joints keep
        // their own slots and can move together.
        if (KeyCode == k.plus) AllAxisHeld[j] = 1;
        if (KeyCode == k.minus) AllAxisHeld[j] = -1;
        if (KeyCode == k.up) AllAxisSpeedStep(static_cast<int16_t>(j + 1), 1);
        if (KeyCode == k.down) AllAxisSpeedStep(static_cast<int16_t>(j + 1), -1);
    }
    float order[7] = {};
    for (int j = 0; j < kJointCount; ++j) {
        // The label text is the source of the speed, so a step made above already counts in this
        // order. A shown 45.0 with minus held gives about -0.785 rad/s.
        const float s = DegToRad(ShownSpeed(panel->Label3(j)));
        order[j] = AllAxisHeld[j] > 0 ? s : (AllAxisHeld[j] < 0 ? -s : 0.0f);
    }
    Zr().odr_vel(ArmNo, order);
}

void AllAxisVelocityKeyUp(int16_t KeyCode) {
    AllAxisVelocityForm* panel = AllAxisVelocityForm::Loaded();
    if (panel == nullptr) return;
    // Escape acts on release, and nothing after JogExit may use the panel, hence the immediate
    // return.
    if (KeyCode == kVkEscape) {
        JogExit(*panel);
        return;
    }
    // Releasing either direction key clears the joint, even if the other one is still down. No
    // order is sent here; the next press or timer tick sends the new state.
    for (int j = 0; j < kJointCount; ++j)
        if (KeyCode == kJointKeys[j].plus || KeyCode == kJointKeys[j].minus) AllAxisHeld[j] = 0;
}

// Axis counts from 1, while the labels and the maximum count from 0, so axis 3 changes Label3
// element 2. A Direction other than 1 steps down.
void AllAxisSpeedStep(int16_t Axis, int16_t Direction) {
    AllAxisVelocityForm* panel = AllAxisVelocityForm::Loaded();
    if (panel == nullptr || Axis < 1 || Axis > kJointCount) return;
    StepShownSpeed(panel->Label3(Axis - 1), ReadSpeedMaximum(Axis - 1), Direction == 1);
}

}  // namespace zr70::console
