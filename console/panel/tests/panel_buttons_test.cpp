// The main panel's buttons against the real library, host and core: the
// all-servo gate, servo ON through the servo menu, the posture moves with
// their confirmations, the play-mode buttons and their colours, the offset
// button's mode check, and where the pop-ups appear.
#include "console/panel/panel_buttons.hpp"

#include <QMenu>
#include <QTest>
#include <cmath>

#include "console/panel/popup_menus.hpp"
#include "console/panel/tests/live_panel.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

class PanelButtons : public testing::LivePanel {
  protected:
    bool AnglesNear(const float (&target)[7], float tolerance) {
        float angles[7] = {};
        zr_get_agl(ArmNo, angles);
        for (int i = 0; i < 7; ++i) {
            if (std::fabs(angles[i] - target[i]) > tolerance) return false;
        }
        return true;
    }
};

TEST_F(PanelButtons, HomeWaitsForServoOnThenThePosturesAreReached) {
    // Servos off: the gate's box, and nothing reaches the arm.
    {
        ScriptedResponder boxes;
        const int32_t done = DoneCount();
        panel_->Command1(2)->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Please activate all axes into Servo ON."));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
        Tick(3);
        EXPECT_EQ(DoneCount(), done);
        EXPECT_EQ(ReturnButton, 2);
    }

    // Servo "ALL": every axis on, and the panel's servo labels say so.
    {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("ServoMenu(7)"));
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command1(0)->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Activate all axes into Servo ON"));
        EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::OkCancel);
        ASSERT_TRUE(Eventually([&] { return ServoBits() == 127; }));
        Tick();
        for (int i = 0; i < 7; ++i) EXPECT_EQ(panel_->Label31(i)->text(), QStringLiteral("Servo ON")) << i;
    }

    // Escape, cancelled: nothing sent. Then Escape and Home with OK.
    {
        ScriptedResponder boxes{MsgResult::Cancel};
        const int32_t done = DoneCount();
        panel_->Command1(3)->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Move to Escape position"));
        Tick(3);
        EXPECT_EQ(DoneCount(), done);
    }
    const float deg = 3.14159265f / 180.0f;
    const float escape[7] = {0, 45 * deg, 0, 90 * deg, 0, 45 * deg, 0};
    const float home[7] = {};
    {
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command1(3)->click();
        ASSERT_TRUE(Eventually([&] { return AnglesNear(escape, 0.001f); }));
        // The move has ended when the arm is back in its servo lock.
        ASSERT_TRUE(Eventually([&] { return ArmMode() != 8; }));
    }
    {
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command1(2)->click();
        EXPECT_EQ(boxes.boxes().at(0).text, QStringLiteral("Move to Home position"));
        ASSERT_TRUE(Eventually([&] { return AnglesNear(home, 0.001f); }));
        ASSERT_TRUE(Eventually([&] { return ArmMode() != 8; }));
    }
    Tick();
    EXPECT_NEAR(panel_->Label2(3)->text().toDouble(), 0.0, 0.051);
}

TEST_F(PanelButtons, PlayModeButtonsSetTheSpeedModeAndTheirColours) {
    auto play_mode = [&] {
        int32_t p = -1;
        zr_get_pmd(ArmNo, &p);
        return p;
    };
    ASSERT_EQ(play_mode(), 0);
    {
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command1(34)->click();
        EXPECT_EQ(boxes.boxes().at(0).text, QStringLiteral("Set to Teaching mode"));
        ASSERT_TRUE(Eventually([&] { return play_mode() == 1; }));
    }
    Tick();
    EXPECT_EQ(BackColor(panel_->Command1(34)), kColorYellow);
    EXPECT_EQ(BackColor(panel_->Command1(35)), kColorYellow);
    EXPECT_EQ(BackColor(panel_->Command1(32)), kColorButtonFace);

    // Mid, then "Teaching mode" again keeps Mid.
    {
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command1(36)->click();
        EXPECT_EQ(boxes.boxes().at(0).text, QStringLiteral("Designating Teaching mode velocity as Mid"));
        ASSERT_TRUE(Eventually([&] { return play_mode() == 2; }));
    }
    {
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command1(34)->click();
        Tick();
        EXPECT_EQ(play_mode(), 2);
    }
    // A cancelled question sends nothing; play mode after OK.
    {
        ScriptedResponder boxes{MsgResult::Cancel};
        panel_->Command1(32)->click();
        Tick();
        EXPECT_EQ(play_mode(), 2);
    }
    {
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command1(32)->click();
        EXPECT_EQ(boxes.boxes().at(0).text, QStringLiteral("Set to Play mode"));
        ASSERT_TRUE(Eventually([&] { return play_mode() == 0; }));
    }
    Tick();
    EXPECT_EQ(BackColor(panel_->Command1(32)), kColorYellow);
    EXPECT_EQ(BackColor(panel_->Command1(34)), kColorButtonFace);
}

TEST_F(PanelButtons, PopUpsOpenBelowTheButtonOrAtThePointer) {
    ScriptedMenuChooser menus;
    menus.Dismiss();
    menus.Dismiss();
    panel_->Command1(20)->click();
    QPushButton* b = panel_->Command1(20);
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].menu, QStringLiteral("MainForm.FileSelect"));
    EXPECT_EQ(menus.shown()[0].global, b->mapToGlobal(QPoint(b->width() / 2, b->height())));

    // MouseDown opens it at the pointer, and the release clicks nothing more.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 7));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(10, 7));
    ASSERT_EQ(menus.shown().size(), 2u);
    EXPECT_EQ(menus.shown()[1].global, b->mapToGlobal(QPoint(10, 7)));
    EXPECT_EQ(menus.unscripted(), 0);

    // A right button opens nothing; button 31 opens by Click only.
    QTest::mousePress(b, Qt::RightButton, {}, QPoint(10, 7));
    QTest::mouseRelease(b, Qt::RightButton, {}, QPoint(10, 7));
    QTest::mousePress(panel_->Command1(31), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(menus.shown().size(), 2u);
    QTest::mouseRelease(panel_->Command1(31), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(menus.shown().size(), 3u);
    EXPECT_EQ(menus.shown()[2].menu, QStringLiteral("MainForm.RobotFileSelect"));
}

TEST_F(PanelButtons, OffsetButtonChecksTheArmMode) {
    ServoAllOn();
    ASSERT_TRUE(Eventually([&] { return ArmMode() != 3; }));
    ASSERT_FALSE(OffsetModeAllowed(ArmMode()));
    ScriptedMenuChooser menus;
    {
        ScriptedResponder boxes;
        panel_->Command1(18)->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Operation not available under current mode"));
    }
    {
        ScriptedResponder boxes;
        QTest::mousePress(panel_->Command1(18), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(panel_->Command1(18), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Operation not available under current mode."));
    }
    EXPECT_TRUE(menus.shown().empty());
    // The mode list of the offset panel.
    for (int32_t m = 0; m <= 34; ++m) {
        const bool listed = m == 13 || m == 14 || (m >= 18 && m <= 22) || (m >= 24 && m <= 27) || m == 31;
        EXPECT_EQ(OffsetModeAllowed(m), listed) << m;
    }
}

}  // namespace
}  // namespace zr70::console
