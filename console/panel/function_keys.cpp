// Function keys and the console's end.
#include "console/panel/function_keys.hpp"

#include <QCursor>
#include <QPushButton>
#include <QTimer>

#include "console/core/arm_routines.hpp"
#include "console/core/error_log.hpp"
#include "console/core/forms.hpp"
#include "console/core/globals.hpp"
#include "console/core/program.hpp"
#include "console/motion/jog_protocol.hpp"
#include "console/panel/main_form.hpp"
#include "console/panel/popup_menus.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;

// Key codes run from 112 to 123, and the code less 112 is the index of Command48: F7 is 118 and
// gives 6.
constexpr int16_t kFirstKeyCode = 112;  // F1
constexpr int16_t kKeyCount = 12;
constexpr int16_t kTeachingKey = 6;  // F7: the Add menu
constexpr int32_t kRedundantRotation = 839;
constexpr int32_t kActualMachine = 1;
constexpr int32_t kSimulation = 2;

// A row without a question counts as not confirmed, so an action that starts with this check does
// nothing unless its wiring row has one.
bool confirmed(const WiringRow& row) {
    return row.question != nullptr &&
           forms::ShowMessageBox(QString::fromUtf8(row.question), QStringLiteral("Confirm"),
                                 MsgIcon::Question, MsgButtons::OkCancel) == MsgResult::Ok;
}

// Gives 0 if the call stores nothing; the log then gets neither of the two mode lines.
int32_t running_mode() {
    int32_t c = 0;
    Zr().get_com(ArmNo, &c);
    return c;
}

}  // namespace

void WireFunctionKeys(MainForm& panel) {
    ControlHandlers& on = panel.Command48.on();
    on.click = [](int index) { Command48_Click(static_cast<int16_t>(index)); };
    on.key_down = [](int index, int16_t& code, int16_t shift) {
        Command48_KeyDown(static_cast<int16_t>(index), code, shift);
    };
    for (int16_t i = 0; i < kKeyCount; ++i) {
        if (!IsWired(PanelTarget::Command48, i)) HoldDisabled(panel.Command48(i));
    }
    // The jog and offset panels pass their buttons' key-downs to the keys.
    SetFunctionKeyRoutine(&DoFunctionKey);
}

void DoFunctionKey(int16_t KeyCode) {
    if (KeyCode < kFirstKeyCode || KeyCode >= kFirstKeyCode + kKeyCount) return;
    PanelEvent event;
    event.index = static_cast<int16_t>(KeyCode - kFirstKeyCode);
    // The menu position is taken from the mouse pointer for key presses too, not from the button.
    event.popup_at = QCursor::pos();
    RunWiring(PanelTarget::Command48, event);
}

void Command48_Click(int16_t Index) {
    // The index is turned into a key code so that clicks and keys share one route: index 6 becomes
    // 118, and DoFunctionKey makes it 6 again.
    DoFunctionKey(static_cast<int16_t>(kFirstKeyCode + Index));
}

void Command48_KeyDown(int16_t /*Index*/, int16_t KeyCode, int16_t /*Shift*/) {
    // Both flags are raised before the command runs, and only on this route; a mouse click leaves
    // them as they are.
    KeyOperation = 1;
    AddKeyOperation = 1;
    DoFunctionKey(KeyCode);
}

void SendWithoutQuestion(const WiringRow& row, const PanelEvent& /*event*/) {
    if (row.command != nullptr) row.command(ArmNo);
}

void JogPausedMenuKey(const WiringRow& /*row*/, const PanelEvent& event) {
    // An open jog panel's motion is stopped while the menu is up, and its
    // velocity mode selected again afterwards.
    if (JogModeCode != 0) {
        // Zero velocities go out before the arm is suspended.
        const float zeros[7] = {};
        Zr().odr_vel(ArmNo, zeros);
        Zr().sus_arm(ArmNo, 1);
    }
    PopUpPanelMenu(event.index == kTeachingKey ? PanelTarget::AddMenu : PanelTarget::ModeMenu,
                   event.popup_at);
    // JogModeCode is read again because a command chosen in the menu may have changed it; at 0 no
    // velocity mode is selected.
    if (JogModeCode != 0) {
        // Mode 839 is resumed through mod_jou without an axis mask; the other modes go back
        // through mod_vel with the mask in JogAxisMask.
        if (JogModeCode == kRedundantRotation) {
            Zr().mod_jou(ArmNo, kRedundantRotation);
        } else {
            Zr().mod_vel(ArmNo, JogModeCode, JogAxisMask);
        }
    }
}

void ServoAllKey(const WiringRow& row, const PanelEvent& /*event*/) {
    if (!confirmed(row)) return;
    ServoOnAtPresentAngles(127);
}

void CommunicationRestartKey(const WiringRow& row, const PanelEvent& /*event*/) {
    if (!confirmed(row)) return;
    ErrorLogWriter log;
    log.Open(StartFolder);
    if (SimulationStarted == 1) {
        Zr().sta_sim(ArmNo);
    } else {
        Zr().sta_arm(ArmNo);
    }
    // Read after the start, so the log names the mode that has come up. ShutDownKey reads it
    // before the end, while there is still a mode to name.
    const int32_t c = running_mode();
    if (c == kActualMachine) log.WriteLine(QStringLiteral("Start actual machine mode"));
    if (c == kSimulation) log.WriteLine(QStringLiteral("Start simulation mode"));
    log.Close();
}

void ShutDownKey(const WiringRow& row, const PanelEvent& /*event*/) {
    if (!confirmed(row)) return;
    MainForm* panel = MainForm::Loaded();
    // No status tick may reach the arm once its control is ending.
    if (panel != nullptr && panel->Timer1 != nullptr) panel->Timer1->stop();
    ErrorLogWriter log;
    log.Open(StartFolder);
    const int32_t c = running_mode();
    if (SimulationStarted == 1) {
        Zr().ext_sim(ArmNo);
    } else {
        Zr().ext_arm(ArmNo);
    }
    if (c == kActualMachine) log.WriteLine(QStringLiteral("Finish actual machine mode"));
    if (c == kSimulation) log.WriteLine(QStringLiteral("Finish simulation mode"));
    log.Close();
    // The order matters: the calls for this arm come first, and ter_sys follows when no other
    // library call is left in this routine.
    Zr().rst_ctl(ArmNo);
    Zr().cls_arm(ArmNo);
    Zr().ter_sys();
    // The simulator host stays: a console started later attaches to it again.
    if (panel != nullptr) panel->Unload();
}

bool MainForm_QueryUnload(int16_t UnloadMode) {
    // The program's own unload, such as the one from ShutDownKey, passes without a question; only
    // mode 0 goes on to the checks.
    if (UnloadMode != 0) return false;
    MainForm* panel = MainForm::Loaded();
    // A dialog or the pendant holds the panel: the close box does nothing.
    if (panel != nullptr && panel->Command1(0) != nullptr && !panel->Command1(0)->isEnabled()) return true;
    if (forms::ShowMessageBox(QStringLiteral("Hide the operation screen, robot operation continues."),
                              QStringLiteral("Confirm"), MsgIcon::Question,
                              MsgButtons::OkCancel) != MsgResult::Ok)
        return true;
    // Reached only after OK. Control is reset, but unlike ShutDownKey nothing here ends or closes
    // the arm.
    Zr().rst_ctl(ArmNo);
    return false;
}

void MainForm_Unload(const QWidget& panel) {
    RemoveMsgBoxHook();
    const QString application = QStringLiteral("TAVO");
    const QString section = QStringLiteral("WindowsPosition");
    // The position is stored in twips under the names that MainForm::ShowSubForm reads at the next
    // start; change both places together.
    SaveSetting(application, section, QStringLiteral("Left"), QString::number(LeftTwips(&panel)));
    SaveSetting(application, section, QStringLiteral("Top"), QString::number(TopTwips(&panel)));
    // Comes last, after the hook is removed and the position is stored.
    EndProgram();
}

}  // namespace zr70::console
