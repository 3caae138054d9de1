// Pop-up menus of the console's forms: one function that shows every pop-up
// menu and lets the operator choose (the chosen item's handler runs before it
// returns), replaceable by a scripted chooser in tests, as the message boxes are.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace zr70::console {

// Shows menu with its top-left corner at global (screen pixels) and returns
// when the operator has chosen an item (whose triggered handlers have run by
// then) or dismissed the menu.
void ShowPopupMenu(QMenu* menu, QPoint global);

// The function behind ShowPopupMenu; an empty handler restores the platform's
// menu (QMenu::exec). Returns the handler installed before.
using PopupMenuHandler = std::function<void(QMenu* menu, QPoint global)>;
PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler);

// The item of a shown menu (or of one of its submenus) whose object name ends
// with item_name, such as "AddMenu(0)"; nullptr when it has none.
QAction* FindMenuItem(QMenu* menu, const QString& item_name);

// Chooses items from a script while it lives and records every menu shown.
// Pick("AddMenu(0)") triggers that item of the next menu, if the menu (or a
// submenu of it) holds it visible and enabled; Dismiss() closes the next menu
// without a choice. A menu shown when the script has run out is dismissed and
// counted as unscripted; an item that is missing or disabled triggers nothing
// and is recorded in refused().
class ScriptedMenuChooser {
  public:
    ScriptedMenuChooser();
    ~ScriptedMenuChooser();
    ScriptedMenuChooser(const ScriptedMenuChooser&) = delete;
    ScriptedMenuChooser& operator=(const ScriptedMenuChooser&) = delete;

    void Pick(const QString& item_name) { script_.push_back(item_name); }
    void Dismiss() { script_.push_back(QString()); }

    struct Shown {
        QString menu;  // the menu's object name, "MainForm.AddSelect"
        QPoint global;
    };
    const std::vector<Shown>& shown() const { return shown_; }
    const QStringList& refused() const { return refused_; }
    int unscripted() const { return unscripted_; }
    // The state of the items while a menu was shown, for tests that look at
    // enabled and disabled items: called with the menu before the pick.
    void OnShow(std::function<void(QMenu*)> hook) { on_show_ = std::move(hook); }

  private:
    void Show(QMenu* menu, QPoint global);

    std::deque<QString> script_;
    std::vector<Shown> shown_;
    QStringList refused_;
    int unscripted_ = 0;
    std::function<void(QMenu*)> on_show_;
    PopupMenuHandler previous_;
};

}  // namespace zr70::console
