// The pendant's supervision. The console hands the pendant the arm through the
// settings store, starts "pendant" from its own folder as a child process it
// keeps, watches the arm's teach lock and the external teach switch, and ends
// a pendant that never takes the arm.
#include "console/panel/pendant_supervision.hpp"

#include <QCoreApplication>
#include <QPushButton>
#include <chrono>
#include <memory>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/panel/main_form.hpp"
#include "platform/child_process.hpp"
#include "platform/errors.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;

constexpr const char* kActivateQuestion = "Activating the Pendant";
constexpr const char* kMissingProgramText = "Pendant executive file not exists";

// These are indices into Command1 and must agree with rows 32 to 37 of kWiring. Mid and High have
// no constant of their own; they are kLowButton + 1 and kLowButton + 2.
constexpr int kPlayButton = 32;
constexpr int kPendantButton = 33;
constexpr int kTeachingButton = 34;
constexpr int kLowButton = 35;
constexpr int kCommKey = 10;  // F11
constexpr int kExitKey = 11;  // F12

std::function<int64_t()>& clock_override() {
    static std::function<int64_t()> clock;
    return clock;
}

QString& folder_override() {
    static QString folder;
    return folder;
}

void paint(MainForm& panel, int index, uint32_t color) {
    SetBackColor(panel.Command1(index), color);
}

// The settings the pendant reads, as decimal text.
void write_pendant_settings() {
    const QString app = QStringLiteral("Tavo");
    const QString section = QStringLiteral("Parameter");
    SaveSetting(app, section, QStringLiteral("Armno"), QString::number(ArmNo));
    SaveSetting(app, section, QStringLiteral("Axisnum"), QString::number(AxisCount));
    int32_t com = 0;
    Zr().get_com(ArmNo, &com);
    int32_t speed = 0;
    // The speed is asked for only when com is 2. In the other cases 0 is written, so that a speed
    // stored for an earlier run does not remain.
    if (com == 2) Zr().get_sim(ArmNo, &speed);
    SaveSetting(app, section, QStringLiteral("Simspeed"), QString::number(com == 2 ? speed : 0));
}

// The pendant has ended and given the arm back: the play mode it left is
// sent again and the panel is the operator's once more.
void take_arm_back(MainForm& panel) {
    // Destroys the process object. Both steps call this function only after pendant_ended has
    // held, so no running pendant is dropped here.
    panel.PendantProcess.reset();
    int32_t p = 0;
    Zr().get_pmd(ArmNo, &p);
    Zr().ply_mod(ArmNo, p);
    paint(panel, kPlayButton, kColorButtonFace);
    paint(panel, kPendantButton, kColorButtonFace);
    paint(panel, kTeachingButton, kColorYellow);
    SetMainPanelEnabled(-1);
    panel.PendantState = kPendantNone;
}

// A missing process object counts as ended, so the steps can give the panel back even when there
// is no process left to ask.
bool pendant_ended(MainForm& panel) {
    return panel.PendantProcess == nullptr || panel.PendantProcess->has_ended();
}

}  // namespace

int64_t PendantClockMs() {
    if (clock_override()) return clock_override()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetPendantClock(std::function<int64_t()> clock) {
    clock_override() = std::move(clock);
}

QString ProgramFolder() {
    if (!folder_override().isEmpty()) return folder_override();
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder) {
    folder_override() = folder;
}

QString PendantProgramPath() {
    return ProgramFolder() + QLatin1Char('/') + QLatin1String(kPendantProgramName);
}

void StartPendant() {
    MainForm* panel = MainForm::Loaded();
    if (panel == nullptr || panel->PendantState != kPendantNone) return;
    if (forms::ShowMessageBox(QLatin1String(kActivateQuestion), QStringLiteral("Confirm"), MsgIcon::Question,
                              MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    panel->PendantStartTime = PendantClockMs();
    panel->PendantState = kPendantWaitingLit;
    // Written before the program is started, so that the pendant finds this arm's values from its
    // first moment.
    write_pendant_settings();

    // A pendant let go of earlier and still running keeps its own object
    // until it ends.
    if (panel->PendantProcess != nullptr && panel->PendantProcess->running())
        panel->ReleasedPendants.push_back(std::move(panel->PendantProcess));
    auto process = std::make_unique<platform::ChildProcess>();
    const QByteArray program = PendantProgramPath().toLocal8Bit();
    if (process->start(program.toStdString(), {}) != platform::kOk) {
        panel->PendantProcess.reset();
        forms::ShowMessageBox(QLatin1String(kMissingProgramText), QStringLiteral("Error"), MsgIcon::Critical,
                              MsgButtons::Ok);
        panel->PendantState = kPendantNone;
        return;
    }
    // The panel takes over the new object only after a successful start.
    panel->PendantProcess = std::move(process);
}

void PendantButton(const WiringRow& /*row*/, const PanelEvent& /*event*/) {
    StartPendant();
}

// Two calls make one blink of the Pendant button: the first lights it, the second darkens it and
// looks at the lock. The lock, the time-out and the end of the process are therefore examined in
// every second call.
void PendantStepA(MainForm& panel) {
    if (panel.PendantState == kPendantWaitingLit) {
        paint(panel, kPlayButton, kColorButtonFace);
        paint(panel, kPendantButton, kColorYellow);
        paint(panel, kTeachingButton, kColorButtonFace);
        panel.PendantState = kPendantWaitingDark;
        return;
    }
    if (panel.PendantState != kPendantWaitingDark) return;
    for (int i : {kPlayButton, kPendantButton, kTeachingButton}) paint(panel, i, kColorButtonFace);
    panel.PendantState = kPendantWaitingLit;
    int32_t lock = 0;
    Zr().get_lok(ArmNo, &lock);
    if (lock == 1) {
        paint(panel, kPendantButton, kColorYellow);
        SetMainPanelEnabled(0);
        panel.PendantState = kPendantHolding;
    } else if (PendantClockMs() - panel.PendantStartTime >= kPendantTimeoutMs) {
        // The lock is tested first, so a pendant that takes the arm at the last moment is kept.
        // With a start time of 5000 the time-out is met from 65000 on, at the next dark step.
        paint(panel, kPendantButton, kColorButtonFace);
        panel.PendantState = kPendantNone;
        if (panel.PendantProcess != nullptr) panel.PendantProcess->terminate(kPendantGraceMs);
    }
    // This comes last so that the kPendantNone set by take_arm_back replaces the state chosen
    // above. It also catches a pendant that ended on its own before the time-out.
    if (pendant_ended(panel)) take_arm_back(panel);
}

void PendantStepB(MainForm& panel, int32_t& play_mode) {
    const int32_t p = play_mode;
    // The colours are painted only when the mode has changed, and mode 0 leaves them as they are.
    if (p != panel.PreviousPlayMode && p != 0) {
        paint(panel, kPendantButton, kColorYellow);
        for (int i = kPlayButton; i <= kLowButton + 2; ++i) {
            if (i == kPendantButton) continue;
            // Modes 1 to 3 light Low, Mid and High: mode 2 gives 35 + 2 - 1 = 36, the Mid button.
            // Another mode that gets here lights none of them.
            const bool speed_of_p = p >= 1 && p <= 3 && i == kLowButton + p - 1;
            paint(panel, i, speed_of_p ? kColorYellow : kColorButtonFace);
        }
    }
    // Repeated in each call, so it overrides whatever enabled the keys in between: F11 stays
    // usable while the pendant holds the arm, and F12 stays off.
    for (int i = 0; i < 12; ++i) panel.Command48(i)->setEnabled(i == kCommKey);
    static_assert(kExitKey == 11);

    const bool ended = pendant_ended(panel);
    int32_t teach_switch = 0;
    int32_t lock = 0;
    Zr().get_smd(ArmNo, &teach_switch);
    Zr().get_lok(ArmNo, &lock);
    // All three conditions are needed. If the program has ended but the teach switch or the lock
    // is not yet 0, the panel stays locked and the next tick looks again.
    if (ended && teach_switch == 0 && lock == 0) {
        take_arm_back(panel);
        play_mode = -1;
    }
}

void ReapReleasedPendants(MainForm& panel) {
    auto& released = panel.ReleasedPendants;
    for (auto it = released.begin(); it != released.end();) {
        if ((*it)->has_ended()) {
            // erase destroys the process object and returns the next position, so the iterator
            // must not be advanced in this branch.
            it = released.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace zr70::console
