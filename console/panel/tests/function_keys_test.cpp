// The function keys against the real library, host and core: F7 after a key
// press on a panel button adds a point without asking, F8 during a jog mode
// pauses it and selects it again, and Esc on the panel shuts the console down
// while the simulator host goes on.
#include "console/panel/function_keys.hpp"

#include <QMenu>
#include <QTest>

#include "console/panel/folder_chooser.hpp"
#include "console/panel/tests/live_panel.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;

class FunctionKeys : public testing::LivePanel {};

TEST_F(FunctionKeys, F7AfterAKeyOnAPanelButtonAddsAPointWithoutAQuestion) {
    ServoAllOn();
    Tick();
    ASSERT_EQ(PointCount(), 0);
    ScriptedMenuChooser menus;
    menus.Pick(QStringLiteral("AddMenu(0)"));
    ScriptedResponder boxes;
    QTest::keyClick(panel_->Command1(17), Qt::Key_F7);
    EXPECT_EQ(KeyOperation, 1);
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].menu, QStringLiteral("MainForm.AddSelect"));
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_TRUE(Eventually([&] { return PointCount() == 1; }));
    EXPECT_EQ(panel_->Command48(6)->text(), QStringLiteral("Teaching"));
    Tick();
    EXPECT_EQ(panel_->Label18->text(), QStringLiteral("1"));
    EXPECT_EQ(panel_->Command48(6)->text(), QStringLiteral("Teach"));

    // By the mouse the Add menu asks again.
    ScriptedMenuChooser again;
    again.Pick(QStringLiteral("AddMenu(1)"));
    again.Dismiss();
    ScriptedResponder asked{MsgResult::Cancel};
    panel_->Command1(22)->click();
    EXPECT_EQ(KeyOperation, 0);
    ASSERT_EQ(asked.boxes().size(), 1u);
    EXPECT_EQ(asked.boxes()[0].text, QStringLiteral("Inserting each axis data as PTP each axis data"));
    Tick();
    EXPECT_EQ(PointCount(), 1);
}

TEST_F(FunctionKeys, F8DuringAJogModePausesItAndSelectsItAgain) {
    ServoAllOn();
    // The mode a jog panel sends when it opens, recorded as it records it.
    ASSERT_EQ(zr_mod_vel(ArmNo, 516, 127), 0);
    ASSERT_TRUE(Eventually([&] { return ArmMode() == 9; }));
    JogModeCode = 516;
    JogAxisMask = 127;
    ScriptedMenuChooser menus;
    int32_t mode_at_menu = -1;
    menus.OnShow([&](QMenu*) {
        Eventually([&] { return ArmMode() != 9; });
        mode_at_menu = ArmMode();
    });
    menus.Dismiss();
    QTest::keyClick(panel_->Command1(0), Qt::Key_F8);
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].menu, QStringLiteral("MainForm.ModeSelect"));
    EXPECT_NE(mode_at_menu, 9);
    EXPECT_TRUE(Eventually([&] { return ArmMode() == 9; }));
}

TEST_F(FunctionKeys, EscOnThePanelEndsControlAndTheConsoleButNotTheHost) {
    ASSERT_EQ(zr70::testing::hosts_in_scope(scope_->scope()).size(), 1u);
    {
        ScriptedResponder boxes{MsgResult::Cancel};
        QTest::keyClick(panel_->Command1(5), Qt::Key_Escape);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Terminating robot control"));
        EXPECT_EQ(MainForm::Loaded(), panel_);
    }
    int32_t running = 0;
    zr_get_com(ArmNo, &running);
    ASSERT_EQ(running, 2);
    ScriptedResponder boxes{MsgResult::Ok};
    QTest::keyClick(panel_->Command1(5), Qt::Key_Escape);
    EXPECT_EQ(ends(), 1);
    EXPECT_EQ(MainForm::Loaded(), nullptr);
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Finish simulation mode")));
    // The host still serves the arm: a client attaches again and finds control ended.
    const std::vector<pid_t> hosts = zr70::testing::hosts_in_scope(scope_->scope());
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_TRUE(zr70::testing::process_running(hosts[0]));
    ASSERT_EQ(zr_opn_arm(ArmNo), 0);
    zr_get_com(ArmNo, &running);
    EXPECT_EQ(running, 0);
}

TEST_F(FunctionKeys, EscDoesNothingWhileADialogHoldsThePanel) {
    ScriptedMenuChooser menus;
    menus.Pick(QStringLiteral("FileMenu(0)"));
    panel_->Command1(20)->click();
    ASSERT_NE(frmOpenFolder::Loaded(), nullptr);
    ScriptedResponder boxes;
    QTest::keyClick(panel_->Command48(3), Qt::Key_Escape);
    panel_->close();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(MainForm::Loaded(), panel_);
    EXPECT_EQ(ends(), 0);
}

}  // namespace
}  // namespace zr70::console
