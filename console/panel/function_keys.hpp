// The function-key bar Command48(0..11) and DoFunctionKey (F1 to F12), and
// how the console ends: F12's ordered shut-down of the arm's control, the
// close box that only hides the console, and the main panel's unload.
#pragma once

#include <cstdint>

class QWidget;

#include "console/panel/panel_wiring.hpp"

namespace zr70::console {

class MainForm;

// Binds the events of MainForm.Command48 and holds every key without a
// wiring row disabled.
void WireFunctionKeys(MainForm& panel);

// Runs the command of the function key with this key code (112 F1 to 123
// F12); every other code does nothing.
void DoFunctionKey(int16_t KeyCode);

void Command48_Click(int16_t Index);
void Command48_KeyDown(int16_t Index, int16_t KeyCode, int16_t Shift);

// The main panel's QueryUnload: true cancels the unload. UnloadMode 0 is the
// operator's close box, other modes the program's own unload.
bool MainForm_QueryUnload(int16_t UnloadMode);
// The main panel's Unload: the message-box hook removed, the window position
// stored, the program ended.
void MainForm_Unload(const QWidget& panel);

// Actions of function-key rows.
void SendWithoutQuestion(const WiringRow& row, const PanelEvent& event);
void JogPausedMenuKey(const WiringRow& row, const PanelEvent& event);
void ServoAllKey(const WiringRow& row, const PanelEvent& event);
void CommunicationRestartKey(const WiringRow& row, const PanelEvent& event);
void ShutDownKey(const WiringRow& row, const PanelEvent& event);

}  // namespace zr70::console
