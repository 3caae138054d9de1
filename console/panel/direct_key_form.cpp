// The direct-teaching dialog and its engine: the switch-over to direct
// teaching before the dialog shows, the keys and buttons that start, stop and
// end it, and its 100 ms timer.
#include "console/panel/direct_key_form.hpp"

#include <QKeyEvent>
#include <QTimer>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/value_dialog.hpp"
#include "console/panel/function_keys.hpp"
#include "console/panel/popup_menus.hpp"

namespace zr70::console {
namespace {

constexpr const char* kKeyboardCaption = "Direct Teaching (Keyboard)";
constexpr const char* kServoQuestion = "Servo ON";
constexpr const char* kRefusedText = "canot Direct Teaching";

constexpr int32_t kServoLockMode = 10;  // the arm's state once direct-teaching mode is on
constexpr int32_t kCheckingTime10ms = 100;
constexpr int32_t kMaskAllAxes = 127;
constexpr int32_t kMaskStartS1 = 126;
constexpr int32_t kMaskStartS3 = 123;

constexpr int16_t kStartS3Button = 0;
constexpr int16_t kStartS1Button = 7;
constexpr int16_t kStopButton = 8;

// The state texts of Label1 (fourteen blanks when idle).
constexpr const char* kTextS1 = "Direct Teaching(S1) .....";
constexpr const char* kTextSixAxes = "Direct Teaching .....";
constexpr const char* kTextS3 = "Direct Teaching(S3) .....";
constexpr const char* kTextStopped = "All Axis Control";
constexpr const char* kTextIdle = "              ";
static_assert(std::char_traits<char>::length(kTextIdle) == 14);
constexpr const char* kNumLockNotice = "NumLock is off: the numeric keypad gives no digits.";

using namespace design;

// No title-bar box, fixed border.
constexpr FormDesign kDesign{kKeyboardCaption, 4320, 1800, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 120, 120, 4080, 360, kTextIdle, kAlignCenter | kBordered).Back(kColorLightGreen),
    Button("Command1", 7, 120, 600, 1320, 495, "Start(S1)"),
    Button("Command1", 0, 1500, 600, 1320, 495, "Start(S3)"),
    Button("Command1", 8, 2880, 600, 1320, 495, "Stop"),
    Button("Command2", -1, 2880, 1200, 1320, 495, "Exit", kCancel),
    Label("LabelNumLock", -1, 120, 1200, 2640, 495, kNumLockNotice, kHidden | kWordWrap).Fore(kColorRed),
};

// The keypad's keys without NumLock: their navigation keys instead of digits.
bool keypad_without_digit(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Insert:
        case Qt::Key_End:
        case Qt::Key_Down:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_Clear:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            return true;
        default:
            return false;
    }
}

// Tells the operator when the keypad gives no digits (NumLock off), so that
// keypad 8, 1 and 9 are not pressed in vain; a keypad digit hides the notice.
class NumLockWatch : public QObject {
  public:
    NumLockWatch(QLabel* notice, QObject* parent) : QObject(parent), notice_(notice) {}
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || notice_ == nullptr) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (!key->modifiers().testFlag(Qt::KeypadModifier)) return false;
        if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) notice_->setVisible(false);
        if (keypad_without_digit(key->key())) notice_->setVisible(true);
        return false;
    }

  private:
    QPointer<QLabel> notice_;
};

}  // namespace

QString DirectTeachText(int32_t state, int32_t axis_count) {
    switch (state) {
        case kDirectS1:
            return QLatin1String(axis_count == 6 ? kTextSixAxes : kTextS1);
        case kDirectS3:
            return QLatin1String(kTextS3);
        case kDirectStopped:
            return QLatin1String(kTextStopped);
        default:
            return QLatin1String(kTextIdle);
    }
}

DirectKeyForm::DirectKeyForm() : SingleForm(QStringLiteral("DirectKeyForm")) {
    BuildForm(*this, kDesign, kControls);
    SetCancelButton(Command2.get());
    Command1.on().click = [](int index) { DirectTeachKey(static_cast<int16_t>(97 + index)); };
    Command1.on().key_down = [this](int, int16_t& code, int16_t) { KeyDown(code); };
    Command2.on().key_down = [this](int, int16_t& code, int16_t) { KeyDown(code); };
    Command2.on().click = [this](int) { Exit(); };
    Timer1 = AddTimer(this, QStringLiteral("Timer1"), 100, false, [] { DirectTeachTick(); });
    // After the bindings, so that the watch sees each key first.
    auto* watch = new NumLockWatch(LabelNumLock.get(), this);
    for (int i : {kStartS1Button, kStartS3Button, kStopButton}) Command1(i)->installEventFilter(watch);
    Command2->installEventFilter(watch);
}

void DirectKeyForm::ShowSubForm(int16_t Index) {
    if (AxisCount == 6) {
        Command1(kStartS1Button)->setText(QStringLiteral("Start"));
        Command1(kStartS3Button)->setVisible(false);
    }
    SetTopmost(true);
    if (StartDirectTeach() < 0) {
        // Declined, or the servo start could not be sent: nothing was sent,
        // so there is nothing to stop.
        DirectTeachState = kDirectIdle;
        Timer1->stop();
        Unload();
        return;
    }
    int32_t mode = 0;
    Zr().get_mod(ArmNo, &mode);
    if (mode != kServoLockMode) {
        // Direct-teaching mode was asked for: it is switched off again and the
        // arm stopped before the box waits for the operator, so that the arm
        // is never left free with nobody at the dialog.
        Zr().mod_dir(ArmNo, 0);
        Zr().stp_arm(ArmNo, 1);
        DirectTeachState = kDirectIdle;
        Timer1->stop();
        ShowErrorBox(QLatin1String(kRefusedText));
        Unload();
        return;
    }
    if (Index == 1) SetCaption(QLatin1String(kKeyboardCaption));
    ShowDialogAtAnchor(*this, Command2.get());
    Timer1->start();
}

void DirectKeyForm::KeyDown(int16_t KeyCode) {
    KeyOperation = 1;
    AddKeyOperation = 1;
    QPointer<DirectKeyForm> alive(this);
    DoFunctionKey(KeyCode);
    if (alive) DirectTeachKey(KeyCode);
}

void DirectKeyForm::Exit() {
    Zr().stp_arm(ArmNo, 1);
    Timer1->stop();
    DirectTeachState = kDirectIdle;
    Unload();
}

void DirectKeyForm::OnUnload() {
    StandardClosing();
}

void DirectTeachKey(int16_t KeyCode) {
    switch (KeyCode) {
        case kKeyStartS1:
            if (DirectTeachState != kDirectS1) {
                Zr().wet_ded(ArmNo, kMaskStartS1);
                DirectTeachState = kDirectS1;
            }
            break;
        case kKeyStartS3:
            if (DirectTeachState != kDirectS3) {
                Zr().wet_ded(ArmNo, kMaskStartS3);
                DirectTeachState = kDirectS3;
            }
            break;
        case kKeyStop:
            if (DirectTeachState != kDirectStopped) {
                Zr().mod_dir(ArmNo, 0);
                DirectTeachState = kDirectStopped;
            }
            break;
        default:  // 98 to 103 and every other code
            break;
    }
}

int32_t StartDirectTeach() {
    if (!Confirm(QLatin1String(kServoQuestion))) return -1;
    // All axes on at their present angles, waiting for completion.
    if (!ServoOnAtPresentAngles(kMaskAllAxes, 0)) return -1;
    Zr().set_tim(ArmNo, kCheckingTime10ms);
    Zr().mod_dir(ArmNo, 1);
    return 0;
}

void DirectTeachTick() {
    DirectKeyForm* form = DirectKeyForm::Loaded();
    if (form != nullptr) form->Label1->setText(DirectTeachText(DirectTeachState, AxisCount));
    if (DirectTeachState == kDirectS1 || DirectTeachState == kDirectS3) Zr().chk_cnt(ArmNo);
}

}  // namespace zr70::console
