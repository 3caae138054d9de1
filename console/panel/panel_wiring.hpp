// The main panel's wiring: one table from each panel button, function key and
// pop-up menu item to what it does. A control without a row does nothing and
// is shown disabled; each dialog added to the console adds its rows here.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <span>

class QWidget;

namespace zr70::console {

// The controls that take rows: the panel's buttons, the function-key bar and
// the item arrays of the pop-up menus (submenus included).
enum class PanelTarget : int8_t {
    Command1,
    Command48,
    ServoMenu,
    AxisMenu,
    SpeedAxisMenu,
    JouMoveMenu,
    ABSmenu,
    SpeedRMRCmenu,
    JouMenu,
    CurrentMenu,
    PlaybackMenu,
    PBModeMenu,
    ModeMenu,
    ModeSubMenu,
    EdgeMenu,
    AxisConvertMenu,
    FileMenu,
    CurrentMoveMenu,
    AddMenu,
    DelMenu,
    InterfereMenu,
    InterfereSubMenu,
    ArrowMenu,
    DefaultMenu,
    RobotFileMenu,
};

// The control array's designer name: "Command1", "ServoMenu", ...
const char* TargetName(PanelTarget target);

// How a row is reached: a button's Click or MouseDown, a function key, a menu item.
struct PanelEvent {
    int16_t index = 0;
    bool by_mouse = false;  // a panel button's MouseDown (else its Click)
    QPoint popup_at;        // where a pop-up opened by the row appears, global pixels
};

struct WiringRow;
using PanelAction = void (*)(const WiringRow& row, const PanelEvent& event);
// A command sent after the row's question; its result is not examined.
using PanelCommand = int32_t (*)(int32_t arm);

struct WiringRow {
    PanelTarget target;
    int16_t first;  // the indices first to last share the row
    int16_t last;
    PanelAction action;
    const char* question = nullptr;  // for rows that confirm and send
    PanelCommand command = nullptr;
};

// Every row, in the panel's order.
std::span<const WiringRow> PanelWiring();
// The row of a control, or nullptr when it has none.
const WiringRow* FindWiring(PanelTarget target, int16_t index);
inline bool IsWired(PanelTarget target, int16_t index) {
    return FindWiring(target, index) != nullptr;
}
// Runs the control's row; false when it has none.
bool RunWiring(PanelTarget target, const PanelEvent& event);

// The action of rows that open a dialog with the control's index:
// Form::ShowSubForm(Index) on the dialog's single instance.
template <class Form>
void OpenDialog(const WiringRow& /*row*/, const PanelEvent& event) {
    Form::Instance().ShowSubForm(event.index);
}

// The same for a dialog whose ShowSubForm takes no Index.
template <class Form>
void OpenDialogWithoutIndex(const WiringRow& /*row*/, const PanelEvent& /*event*/) {
    Form::Instance().ShowSubForm();
}

// The same with a fixed Index of the dialog's own (a variant that is not the item's index).
template <class Form, int16_t kIndex>
void OpenDialogVariant(const WiringRow& /*row*/, const PanelEvent& /*event*/) {
    int16_t index = kIndex;
    Form::Instance().ShowSubForm(index);
}

// Keeps widget disabled whatever enables it later (the panel lock, the
// status loop): for a panel button or function key without a row.
void HoldDisabled(QWidget* widget);

// The action of rows that ask their question (OK and Cancel, "Confirm") and
// send their command after OK.
void ConfirmAndSend(const WiringRow& row, const PanelEvent& event);

}  // namespace zr70::console
