// The jog panels' shared protocol: speed limits and steps, opening reads,
// mode check, exit and the held-direction guard.
#include "console/motion/jog_protocol.hpp"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"

namespace zr70::console {
namespace {

// Speed mode -> parameter word of its group's element 0.
struct SpeedGroup {
    int32_t speed_mode;
    int first_word;
};
constexpr SpeedGroup kSpeedGroups[] = {
    {0, kPrmJointSpeed},  // play: the default velocities
    {1, kPrmTeachLow},    // teaching Low
    {2, kPrmTeachMid},    // teaching Mid
    {3, kPrmTeachHigh},   // teaching High
};

// Keys of the numeric keypad as they come with NumLock off.
bool keypad_without_digit(const QKeyEvent* key) {
    // The modifier tells the numeric keypad's keys from the separate arrow and navigation keys,
    // which share the same key values.
    if (!(key->modifiers() & Qt::KeypadModifier)) return false;
    switch (key->key()) {
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_PageUp:
        case Qt::Key_Left:
        case Qt::Key_Clear:
        case Qt::Key_Right:
        case Qt::Key_End:
        case Qt::Key_Down:
        case Qt::Key_PageDown:
        case Qt::Key_Insert:
        case Qt::Key_Delete:
            return true;
        default:
            return false;
    }
}

bool keypad_digit(const QKeyEvent* key) {
    return (key->modifiers() & Qt::KeypadModifier) && key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
}

}  // namespace

namespace {
FunctionKeyRoutine function_key_routine = nullptr;
}  // namespace

void SetFunctionKeyRoutine(FunctionKeyRoutine routine) {
    function_key_routine = routine;
}

void PassFunctionKey(int16_t KeyCode) {
    if (function_key_routine != nullptr) function_key_routine(KeyCode);
}

void RegisterJogGlobals() {
    // The static initialiser runs once, so however many panels call this, one reset routine is
    // registered. It assigns the whole struct, and the reference names in the header see the new
    // values because they alias its members.
    static const bool registered = [] {
        RegisterFormType([] { TheJogGlobals = JogGlobals{}; });
        return true;
    }();
    (void)registered;
}

int SpeedGroupStart(int32_t speed_mode) {
    for (const SpeedGroup& g : kSpeedGroups)
        if (g.speed_mode == speed_mode) return g.first_word;
    return -1;
}

float SpeedMaximum(const ArmParameters& parameters, int32_t speed_mode, int element) {
    const int start = SpeedGroupStart(speed_mode);
    // Both tests must come before the array access: start is -1 for an unknown mode, and a larger
    // element would read into the words after the group. For teaching Mid and element 1 the word
    // is kPrmTeachMid + 1, and a limit of 1.0472 there returns 60 deg/s.
    if (start < 0 || element < 0 || element >= kPrmSpeedGroup) return 0.0f;
    const float limit = parameters.prm.f[start + element];
    return element == kTipPositionElement ? limit : RadToDeg(limit);
}

float ReadSpeedMaximum(int element) {
    ArmParameters parameters{};
    int32_t speed_mode = -1;
    Zr().get_prm(ArmNo, &parameters);
    Zr().get_pmd(ArmNo, &speed_mode);
    return SpeedMaximum(parameters, speed_mode, element);
}

QString SpeedText(float speed) {
    return FormatFixed(speed, 2);
}

float ShownSpeed(const QLabel* label) {
    int16_t status = 0;
    return label != nullptr ? ParseRealText(label->text(), status) : 0.0f;
}

void StepShownSpeed(QLabel* label, float maximum, bool up) {
    if (label == nullptr) return;
    // The label's text is the stored speed, so each step starts from the value rounded to two
    // decimals.
    float x = ShownSpeed(label);
    x = up ? x + maximum / 10.0f : x - maximum / 10.0f;
    // With a maximum of 90 the step is 9: up from 85 gives 94 and is cut to 90.00, down from 5
    // gives -4 and is raised to 0.00.
    if (x > maximum) x = maximum;
    if (x < 0.0f) x = 0.0f;
    label->setText(SpeedText(x));
}

bool ReadJogOpening(ArmParameters& parameters, int32_t& speed_mode, JogReadChecks checks) {
    // The call stands left of the && so that it is made even when its check is switched off;
    // swapping the operands would skip it.
    if (Zr().set_tim(ArmNo, kJogCheckingTime) != 0 && checks.checking_time) return false;
    if (Zr().get_prm(ArmNo, &parameters) != 0 && checks.parameters) return false;
    if (Zr().get_pmd(ArmNo, &speed_mode) != 0 && checks.speed_mode) return false;
    return true;
}

bool CheckJogMode(int32_t expected_mode, bool examine_result) {
    int32_t mode = 0;
    int32_t result = 0;
    // Each read overwrites the result of the one before, so a failure in the first five does not
    // count.
    for (int i = 0; i < kModeCheckReads; ++i) result = Zr().get_mod(ArmNo, &mode);
    for (int i = 0; i < kModeSettleReads; ++i) {
        if (examine_result && result != 0) return false;
        if (mode == expected_mode) return true;
        // The sleep blocks the calling thread, for about half a second in all if the mode never
        // appears (50 pauses of 10 ms).
        QThread::msleep(kModeSettlePauseMs);
        result = Zr().get_mod(ArmNo, &mode);
    }
    // The loop's last read is judged here, as the loop ends before testing it.
    return mode == expected_mode && (!examine_result || result == 0);
}

void JogExit(Form& panel) {
    Zr().sus_arm(ArmNo, 1);
    panel.Unload();
}

int16_t KeypadKeyOf(int element) {
    for (const KeypadCell& cell : kKeypadGrid)
        if (cell.element == element) return cell.key_code;
    return 0;
}

HeldDirectionGuard::HeldDirectionGuard(Form* panel, std::function<void()> release, QLabel* numlock_notice)
    : QObject(panel), panel_(panel), release_(std::move(release)), numlock_notice_(numlock_notice) {
    if (panel != nullptr) panel->installEventFilter(this);
}

HeldDirectionGuard* BindKeypadPanelKeys(Form* panel, ControlArray<QPushButton>& keypad,
                                        Control<QPushButton>& exit, QLabel* numlock_notice,
                                        std::function<void(int16_t)> key_routine,
                                        std::function<void()> release) {
    const auto key_down = [key_routine = std::move(key_routine)](int, int16_t& key, int16_t) {
        // The key arrives by reference; the copy gives the function-key routine and the panel's
        // engine the same code.
        const int16_t code = key;
        PassFunctionKey(code);
        key_routine(code);
    };
    keypad.on().key_down = key_down;
    exit.on().key_down = key_down;
    auto* guard = new HeldDirectionGuard(panel, std::move(release), numlock_notice);
    // The guard goes on after the handlers are set because Qt runs the most recently installed
    // event filter first.
    for (const auto& [i, button] : keypad.elements()) guard->Watch(button);
    guard->Watch(exit.get());
    return guard;
}

void HeldDirectionGuard::Watch(QWidget* control) {
    if (control != nullptr) control->installEventFilter(this);
}

void HeldDirectionGuard::Release() {
    // An unloading panel has paused the arm already; nothing may follow the pause.
    if (!panel_ || panel_->IsUnloaded() || !release_) return;
    release_();
}

bool HeldDirectionGuard::eventFilter(QObject* watched, QEvent* event) {
    // Once its panel is unloaded and hidden the guard is done: the panel is
    // then only waiting to be destroyed, and its controls' last focus events
    // must not reach a panel that is half gone.
    if (stopped_) return false;
    switch (event->type()) {
        case QEvent::KeyRelease:
            // Returning true swallows the event. Repeated presses are not dropped, so a held key
            // keeps calling the key routine and renews its order.
            if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) return true;
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (numlock_notice_) {
                if (keypad_without_digit(key)) {
                    numlock_notice_->setText(QString::fromLatin1(kNumLockNotice));
                    numlock_notice_->show();
                } else if (keypad_digit(key)) {
                    numlock_notice_->hide();
                }
            }
            break;
        }
        case QEvent::FocusOut: {
            // Focus is judged on the controls; for the panel itself the deactivate and hide events
            // below do this work.
            if (watched == panel_.data()) break;
            const QWidget* now = QApplication::focusWidget();
            // Focus moving from "+" to "Exit" stays in the same window and releases nothing. A
            // null focus widget means that no widget of the application has the focus, so the hold
            // ends.
            if (now == nullptr || now->window() != panel_.data()) Release();
            break;
        }
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            if (watched == panel_.data()) {
                Release();
                // A panel that is hidden but still loaded may be shown again, so the guard stops
                // for good only after an unload.
                if (event->type() == QEvent::Hide && panel_->IsUnloaded()) stopped_ = true;
            }
            break;
        default:
            break;
    }
    // False lets the event go on to the control, so watching does not disturb normal button and
    // key handling.
    return false;
}

}  // namespace zr70::console
