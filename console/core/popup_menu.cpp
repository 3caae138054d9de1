// The pop-up menu function and its scripted chooser.
#include "console/core/popup_menu.hpp"

#include <QAction>
#include <QMenu>

namespace zr70::console {
namespace {

// Sends each pop-up menu through one replaceable handler, kept in a function-local static so that
// it is constructed on first use. ShowPopupMenu calls that handler or, while it is empty, Qt's own
// blocking menu. ScriptedMenuChooser installs itself as the handler for its lifetime and triggers
// the item named by the next script entry instead of waiting for an operator.
PopupMenuHandler& current_handler() {
    static PopupMenuHandler handler;
    return handler;
}

}  // namespace

void ShowPopupMenu(QMenu* menu, QPoint global) {
    if (menu == nullptr) return;
    if (const PopupMenuHandler& handler = current_handler()) {
        handler(menu, global);
        return;
    }
    menu->exec(global);
}

PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler) {
    PopupMenuHandler previous = std::move(current_handler());
    current_handler() = std::move(handler);
    return previous;
}

QAction* FindMenuItem(QMenu* menu, const QString& item_name) {
    if (menu == nullptr) return nullptr;
    for (QAction* action : menu->actions()) {
        // The added dot makes the whole last name part match: "Menu(0)" finds "Form.Menu(0)" but
        // not "Form.SubMenu(0)".
        if (action->objectName().endsWith(QLatin1Char('.') + item_name)) return action;
        if (QMenu* sub = action->menu()) {
            if (QAction* found = FindMenuItem(sub, item_name)) return found;
        }
    }
    return nullptr;
}

ScriptedMenuChooser::ScriptedMenuChooser() {
    // The handler captures this, so the chooser must stay at one address. Nested choosers must end
    // in reverse order, because each puts back the handler it found.
    previous_ = SetPopupMenuHandler([this](QMenu* menu, QPoint global) { Show(menu, global); });
}

ScriptedMenuChooser::~ScriptedMenuChooser() {
    SetPopupMenuHandler(std::move(previous_));
}

void ScriptedMenuChooser::Show(QMenu* menu, QPoint global) {
    shown_.push_back({menu->objectName(), global});
    if (on_show_) on_show_(menu);
    if (script_.empty()) {
        ++unscripted_;
        return;
    }
    const QString pick = script_.front();
    script_.pop_front();
    // An empty entry is what Dismiss() queued: the menu is already recorded, and nothing is
    // triggered or refused.
    if (pick.isEmpty()) return;
    QAction* item = FindMenuItem(menu, pick);
    // An item counts only where the operator could choose it: visible and
    // enabled, and inside a submenu entry that is enabled too.
    bool reachable = item != nullptr && item->isVisible() && item->isEnabled() && item->menu() == nullptr;
    if (reachable) {
        for (QAction* entry : menu->actions()) {
            if (QMenu* sub = entry->menu(); sub != nullptr && sub->actions().contains(item))
                reachable = entry->isEnabled() && entry->isVisible();
        }
    }
    if (!reachable) {
        refused_.push_back(pick);
        return;
    }
    item->trigger();
}

}  // namespace zr70::console
