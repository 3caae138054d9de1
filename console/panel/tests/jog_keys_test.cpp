// The jog and offset panels reached from the main panel against the live
// arm: a jog panel opened from its menu item, F7 pressed on it pausing the
// jog around the Teaching menu and restoring it, and F10 opening the offset
// panel from a tip jog.
#include <QMenu>
#include <QTest>
#include <array>
#include <cmath>

#include "console/motion/axis_velocity_form.hpp"
#include "console/motion/jog_protocol.hpp"
#include "console/motion/pb_position_offset_form.hpp"
#include "console/motion/rmrc_velocity_form.hpp"
#include "console/panel/popup_menus.hpp"
#include "console/panel/tests/live_panel.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;

class JogKeys : public testing::LivePanel {
  protected:
    // Every axis in servo ON and the servo-on move ended: the arm holds
    // still in each-axis servo lock, where a jog mode may be asked.
    void ServoOnAndSettled() {
        ServoAllOn();
        ASSERT_TRUE(Eventually([&] { return ArmMode() == kEachAxisServoLock; }));
    }
    static constexpr int32_t kEachAxisServoLock = 23;

    float S1() const {
        float a[7] = {};
        zr_get_agl(ArmNo, a);
        return a[0];
    }
};

TEST_F(JogKeys, F7OnAJogPanelPausesTheJogAroundTheMenuAndRestoresIt) {
    ServoOnAndSettled();
    // "Rotational direction of axis", item S1, OK: the one-joint panel.
    ScriptedMenuChooser menus;
    menus.Pick(QStringLiteral("SpeedAxisMenu(0)"));
    ScriptedResponder boxes{MsgResult::Ok};
    panel_->Command1(5)->click();
    AxisVelocityForm* jog = AxisVelocityForm::Loaded();
    ASSERT_NE(jog, nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Start setting the rotational direction of axes."));
    EXPECT_EQ(ReturnButton, 5);
    EXPECT_FALSE(panel_->Command1(0)->isEnabled()) << "the panel is locked";
    EXPECT_EQ(ArmMode(), kArmModeEachAxisVelocity);
    EXPECT_EQ(JogModeCode, 516);
    EXPECT_EQ(JogAxisMask, 1);

    // F7 on the jog panel: the Teaching menu comes up on a paused arm.
    int32_t mode_under_menu = -1;
    menus.OnShow([&](QMenu*) {
        Eventually([&] { return ArmMode() != kArmModeEachAxisVelocity; });
        mode_under_menu = ArmMode();
    });
    menus.Dismiss();
    QTest::keyClick(jog->Command2.get(), Qt::Key_F7);
    ASSERT_EQ(menus.shown().size(), 2u);
    EXPECT_EQ(menus.shown()[1].menu, QStringLiteral("MainForm.AddSelect"));
    EXPECT_NE(mode_under_menu, kArmModeEachAxisVelocity) << "paused while the menu is up";
    // After the menu: the jog mode again, the panel as it was.
    EXPECT_TRUE(Eventually([&] { return ArmMode() == kArmModeEachAxisVelocity; }));
    EXPECT_EQ(JogModeCode, 516);
    EXPECT_EQ(JogAxisMask, 1);
    ASSERT_EQ(AxisVelocityForm::Loaded(), jog);
    const float before = S1();
    QTest::mousePress(jog->Command1(6), Qt::LeftButton);
    EXPECT_TRUE(Eventually([&] { return S1() > before + 0.01f; })) << "the jog goes on";
    QTest::mouseRelease(jog->Command1(6), Qt::LeftButton);

    QTest::mouseClick(jog->Command2.get(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AxisVelocityForm::Loaded(), nullptr);
    EXPECT_EQ(JogModeCode, 0);
    EXPECT_TRUE(panel_->Command1(0)->isEnabled());
}

TEST_F(JogKeys, F10OnATipJogOpensTheOffsetPanelOnTheKindUsedLast) {
    ServoOnAndSettled();
    std::array<float, 7> bent = {0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f};
    ASSERT_EQ(zr_exe_axs(ArmNo, 127, bent.data(), 0), 0);
    ScriptedMenuChooser menus;
    menus.Pick(QStringLiteral("SpeedRMRCmenu(3)"));
    ScriptedResponder boxes{MsgResult::Ok};
    panel_->Command1(12)->click();
    RMRCVelocityForm* jog = RMRCVelocityForm::Loaded();
    ASSERT_NE(jog, nullptr);
    EXPECT_EQ(JogModeCode, 514);
    ASSERT_TRUE(Eventually([&] { return ArmMode() == kArmModeRmrc; }));

    QTest::keyClick(jog->Command2.get(), Qt::Key_F10);
    PBPositionOffsetForm* offsets = PBPositionOffsetForm::Loaded();
    ASSERT_NE(offsets, nullptr);
    EXPECT_EQ(OffsetKind, 1);
    EXPECT_EQ(offsets->Label1->text(), QStringLiteral("Tip coordinate absolute position offset"));
    EXPECT_TRUE(offsets->isVisible());
    QTest::keyClick(offsets->Command9.get(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(PBPositionOffsetForm::Loaded(), nullptr);
    EXPECT_NE(RMRCVelocityForm::Loaded(), nullptr) << "the jog panel stays";
}

}  // namespace
}  // namespace zr70::console
