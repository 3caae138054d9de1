// The main panel's 38 buttons Command1(0..37): the all-servo gate, where their
// pop-ups appear, their Click, MouseDown and KeyDown events, and the actions
// of the buttons that open a menu, send a command or change the play mode.
#pragma once

#include <QPoint>
#include <cstdint>

#include "console/panel/panel_wiring.hpp"

namespace zr70::console {

class MainForm;

// Binds the events of MainForm.Command1 and holds every button without a
// wiring row disabled.
void WirePanelButtons(MainForm& panel);

// The events of Command1(Index).
void Command1_Click(int16_t Index);
void Command1_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
void Command1_KeyDown(int16_t Index, int16_t KeyCode, int16_t Shift);

// ReturnButton := Index; true when the button may act: all servos are on
// (127 with seven axes, 123 with six) or the button is not gated; else the
// servo box is shown.
bool AllServoGate(int16_t Index);
// True when zr_get_sav reports every axis of the arm in servo ON.
bool AllServosOn();
// True when the arm mode allows the offset panel (13, 14, 18 to 22, 24 to 27, 31).
bool OffsetModeAllowed(int32_t arm_mode);

// Where a pop-up opened by Click appears: below the middle of the button
// (global pixels).
QPoint BelowButton(int16_t Index);

// The tip position offset panel: an EdgeMenu item opens it on its kind; F10
// ("Offset") reopens it on the kind used last once every axis is in servo ON
// and the arm mode allows offsets.
void OffsetItem(const WiringRow& row, const PanelEvent& event);
void OffsetKey(const WiringRow& row, const PanelEvent& event);

// Actions of button rows.
void MenuButton(const WiringRow& row, const PanelEvent& event);
void ServoButton(const WiringRow& row, const PanelEvent& event);
void AxisSelectButton(const WiringRow& row, const PanelEvent& event);
void ModeButton(const WiringRow& row, const PanelEvent& event);
void AddButton(const WiringRow& row, const PanelEvent& event);
void OffsetButton(const WiringRow& row, const PanelEvent& event);
void PlayModeButton(const WiringRow& row, const PanelEvent& event);

}  // namespace zr70::console
