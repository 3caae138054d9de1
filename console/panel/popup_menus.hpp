// The main panel's 21 hidden pop-up menus (with their two submenus): their
// items, how they are shown at a button or the mouse pointer, and the actions
// of the items that send a command or work on files.
#pragma once

#include <QPoint>
#include <cstdint>

#include "console/panel/panel_wiring.hpp"

class QAction;
class QMenu;
class QWidget;

namespace zr70::console {

// Builds the menus as children of the main panel: menu "MainForm.ServoSelect"
// with the items "MainForm.ServoMenu(0)" to "(7)", and so on. An item without
// a wiring row is disabled, a submenu entry without an enabled item too.
void BuildPopupMenus(QWidget* main_form);

// The menu that shows the items of target (for a submenu's items, the submenu).
QMenu* PopupMenuOf(PanelTarget items);
// An item of a menu; nullptr when the menu has no such index.
QAction* PanelMenuItem(PanelTarget items, int16_t index);
// Enables an item as far as its wiring allows (an item without a row stays disabled).
void SetPanelMenuItemEnabled(PanelTarget items, int16_t index, bool enabled);

// Shows the pop-up of target's items at global (pixels); returns when the
// operator has chosen (the item's action has run) or dismissed it.
void PopUpPanelMenu(PanelTarget items, QPoint global);

// Actions of menu items (rows of the wiring table).
void ServoOnItem(const WiringRow& row, const PanelEvent& event);
void RedundantResetItem(const WiringRow& row, const PanelEvent& event);
void AddPointItem(const WiringRow& row, const PanelEvent& event);
void AddKeyItem(const WiringRow& row, const PanelEvent& event);
void DeleteItem(const WiringRow& row, const PanelEvent& event);
void ProjectNameItem(const WiringRow& row, const PanelEvent& event);
void FileItem(const WiringRow& row, const PanelEvent& event);
void RobotFileItem(const WiringRow& row, const PanelEvent& event);

// The common dialog control's set-up (a form-level value of the main panel).
struct CommonDialogSetup;
CommonDialogSetup& CommonDialog1();

// Servo ON of the axes in mask at their present angles (zr_exe_axs, by
// default with nowait 1). The angles are read first; when that read fails
// nothing is sent, a box says so and the result is false.
bool ServoOnAtPresentAngles(int32_t mask, int32_t nowait = 1);

}  // namespace zr70::console
