// The common dialog control's filters in Qt's form, and the scripted stand-ins
// of pop-up menus and file dialogs: a disabled or missing item is never chosen.
#include "console/core/common_dialogs.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "console/core/popup_menu.hpp"

namespace zr70::console {
namespace {

TEST(CommonDialogFilter, PairsOfDescriptionAndPatternBecomeQtNameFilters) {
    const struct {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"Teaching data file (*.csv)|*.csv|", "Teaching data file (*.csv)"},
        {"Text|*.txt|All files|*.*", "Text (*.txt);;All files (*.*)"},
        {"Models|*.rob;*.tol|", "Models (*.rob *.tol)"},
        {"", ""},
    };
    // The cases cover a closing bar that adds no pair, a pattern already present in the
    // description that is not repeated, and semicolons that become blanks.
    for (const auto& c : cases)
        EXPECT_EQ(QtNameFilters(QString::fromUtf8(c.filter)), QString::fromUtf8(c.qt)) << c.filter;
}

TEST(ScriptedMenuChooser, ChoosesOnlyWhatTheOperatorCouldChoose) {
    QMenu menu;
    menu.setObjectName(QStringLiteral("Form.ListSelect"));
    int triggered = 0;
    auto add = [&](const char* name, bool enabled) {
        QAction* a = menu.addAction(QString::fromUtf8(name));
        // The form prefix is needed because FindMenuItem looks for a dot before the item name.
        a->setObjectName(QStringLiteral("Form.") + QString::fromUtf8(name));
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, [&] { ++triggered; });
        return a;
    };
    add("ListMenu(0)", true);
    add("ListMenu(1)", false);
    QMenu sub(QStringLiteral("more"));
    QAction* inner = sub.addAction(QStringLiteral("inner"));
    inner->setObjectName(QStringLiteral("Form.SubMenu(0)"));
    QObject::connect(inner, &QAction::triggered, [&] { ++triggered; });
    // Only the submenu's entry is disabled; the inner item itself stays enabled, so refusing it
    // shows that the chooser also checks the entry leading to it.
    menu.addMenu(&sub)->setEnabled(false);

    ScriptedMenuChooser chooser;
    chooser.Pick(QStringLiteral("ListMenu(1)"));
    chooser.Pick(QStringLiteral("ListMenu(7)"));
    chooser.Pick(QStringLiteral("SubMenu(0)"));
    chooser.Pick(QStringLiteral("ListMenu(0)"));
    // Five showings meet four picks: the disabled, the missing and the unreachable item are
    // refused, the fourth pick triggers, and the fifth showing finds the script empty.
    for (int i = 0; i < 5; ++i) ShowPopupMenu(&menu, QPoint(3, 4));
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(chooser.refused(), QStringList({"ListMenu(1)", "ListMenu(7)", "SubMenu(0)"}));
    EXPECT_EQ(chooser.unscripted(), 1);
    ASSERT_EQ(chooser.shown().size(), 5u);
    EXPECT_EQ(chooser.shown()[0].menu, QStringLiteral("Form.ListSelect"));
    EXPECT_EQ(chooser.shown()[0].global, QPoint(3, 4));
}

TEST(ScriptedCommonDialogs, AnswersInOrderAndCancelsWhatWasNotScripted) {
    ScriptedCommonDialogs dialogs;
    dialogs.ChooseFile(QStringLiteral("/tmp/a.csv"));
    dialogs.CancelFile();
    dialogs.Type(QStringLiteral("name"));
    EXPECT_EQ(ShowFileDialog({FileDialogMode::Save, QStringLiteral("T"), QString()}),
              QStringLiteral("/tmp/a.csv"));
    // The first of these two calls uses up the scripted cancel and the second finds no answer
    // left; both return no value, so only the unscripted count tells them apart.
    EXPECT_FALSE(ShowFileDialog({}).has_value());
    EXPECT_FALSE(ShowFileDialog({}).has_value());
    EXPECT_EQ(ShowInputBox(QStringLiteral("p"), QStringLiteral("c")), QStringLiteral("name"));
    EXPECT_EQ(ShowInputBox(QStringLiteral("p"), QStringLiteral("c")), QString());
    // One file dialog and one input box ran past their scripts.
    EXPECT_EQ(dialogs.unscripted(), 2);
    // Cancelled and unscripted calls are recorded as well as the answered one.
    ASSERT_EQ(dialogs.file_requests().size(), 3u);
    EXPECT_EQ(dialogs.file_requests()[0].title, QStringLiteral("T"));
    EXPECT_EQ(dialogs.input_requests().at(0).prompt, QStringLiteral("p"));
}

}  // namespace
}  // namespace zr70::console
