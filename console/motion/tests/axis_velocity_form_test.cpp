// The joint jog panels against the real library, host and core of a
// seven-axis arm: the one-joint panel's opening, hold, release, speed steps
// and exit; its refusals; the all-joint panel's keys, focus loss and
// auto-repeat; the NumLock notice.
#include "console/motion/axis_velocity_form.hpp"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "console/core/input_routines.hpp"
#include "console/motion/all_axis_velocity_form.hpp"
#include "console/motion/jog_protocol.hpp"
#include "console/motion/tests/jog_arm.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;
using testing::Angles;
using testing::ArmMode;
using testing::RunCycles;
using testing::RunTicks;
using testing::RunUntil;

class AxisJog : public testing::JogArm {
  protected:
    // Lets the panel's next two ticks send their orders and the arm come to
    // rest, then tells whether joint j stood still over the next 50 cycles.
    bool StandsStill(QTimer* timer, int j) {
        EXPECT_TRUE(RunTicks(kArm, timer, 2));
        RunCycles(kArm, 20);
        const float before = Angles(kArm)[static_cast<size_t>(j)];
        RunCycles(kArm, 50);
        // Within the encoder's resolution: a held joint may show one count either way.
        const float after = Angles(kArm)[static_cast<size_t>(j)];
        const bool still = std::fabs(after - before) <= 1.5f * parameters_.rad_per_count;
        if (!still) ADD_FAILURE() << "joint " << j << " moved by " << (after - before);
        return still;
    }
};

TEST_F(AxisJog, OneJointPanelOpensHoldsStepsAndExitPausesTheArm) {
    StartArm();
    ScriptedResponder boxes{MsgResult::Ok};
    AxisVelocityForm::Instance().ShowSubForm(0);
    AxisVelocityForm* panel = AxisVelocityForm::Loaded();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Start setting the rotational direction of axes.");
    EXPECT_EQ(boxes.boxes()[0].caption, "Confirm");
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::OkCancel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Label1->text(), "Designate the rotational direction of S1 axis");
    // The play speed mode: half of S1's play speed in deg/s.
    const float maximum = RadToDeg(parameters_.prm.f[23]);
    EXPECT_EQ(panel->Label3->text(), FormatFixed(maximum / 2.0f, 2));
    EXPECT_EQ(ArmMode(kArm), kArmModeEachAxisVelocity);
    EXPECT_EQ(JogModeCode, 516);
    EXPECT_EQ(JogAxisMask, 1);
    EXPECT_EQ(MainPanelEnabled, 0);
    EXPECT_TRUE(panel->Command2->hasFocus());

    // Holding "+" turns S1 up and nothing else.
    const auto start = Angles(kArm);
    QTest::mousePress(panel->Command1(6), Qt::LeftButton);
    EXPECT_EQ(AxisHoldDirection, 1);
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return Angles(kArm)[0] > start[0] + 0.02f; }, 1500));
    const auto moved = Angles(kArm);
    for (int j = 1; j < 7; ++j) EXPECT_NEAR(moved[j], start[j], 1e-4) << "joint " << j;
    // Released, even with the pointer outside the button: S1 holds still.
    QTest::mouseRelease(panel->Command1(6), Qt::LeftButton, {}, QPoint(-40, -40));
    EXPECT_EQ(AxisHoldDirection, 0);
    EXPECT_TRUE(StandsStill(panel->Timer1, 0));

    // The speed steps: a tenth of the maximum, never above it nor below 0.
    for (int k = 0; k < 8; ++k) QTest::mouseClick(panel->Command1(3), Qt::LeftButton);
    EXPECT_EQ(panel->Label3->text(), FormatFixed(maximum, 2));
    QTest::keyClick(panel->Command2.get(), Qt::Key_2, Qt::KeypadModifier);
    EXPECT_NEAR(ShownSpeed(panel->Label3.get()), maximum * 0.9f, 0.006f);
    for (int k = 0; k < 12; ++k) QTest::mouseClick(panel->Command1(4), Qt::LeftButton);
    EXPECT_EQ(panel->Label3->text(), "0.00");

    QTest::mouseClick(panel->Command2.get(), Qt::LeftButton);
    EXPECT_EQ(AxisVelocityForm::Loaded(), nullptr);
    EXPECT_EQ(JogModeCode, 0);
    EXPECT_EQ(JogAxisMask, 0);
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_TRUE(RunUntil(
        kArm, [&] { return ArmMode(kArm) != kArmModeEachAxisVelocity; }, 500))
        << "the pause takes the arm out of the jog mode";
    RunCycles(kArm, 20);
    const float paused = Angles(kArm)[0];
    RunCycles(kArm, 50);
    EXPECT_NEAR(Angles(kArm)[0], paused, 1.5f * parameters_.rad_per_count);
}

TEST_F(AxisJog, AKeyPressSendsOneOrderAndEscExits) {
    StartArm();
    ScriptedResponder boxes{MsgResult::Ok};
    AxisVelocityForm::Instance().ShowSubForm(1);
    AxisVelocityForm* panel = AxisVelocityForm::Loaded();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    EXPECT_EQ(JogAxisMask, 2);
    const float s2 = Angles(kArm)[1];
    QTest::keyClick(panel->Command2.get(), Qt::Key_4, Qt::KeypadModifier);
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return Angles(kArm)[1] < s2 - 1e-4f; }, 500))
        << "keypad 4 turns S2 down";
    EXPECT_TRUE(StandsStill(panel->Timer1, 1)) << "the next tick sends zeros";
    QTest::keyClick(panel->Command2.get(), Qt::Key_Escape);
    EXPECT_EQ(AxisVelocityForm::Loaded(), nullptr);
    EXPECT_TRUE(RunUntil(
        kArm, [&] { return ArmMode(kArm) != kArmModeEachAxisVelocity; }, 500));
}

TEST_F(AxisJog, PanelsThatMayNotOpenAskNothingMoreAndLeaveTheArmAlone) {
    // Before any servo is on.
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    SetArmRoutines(LibraryRoutines());
    ArmNo = kArm;
    AxisCount = 7;
    ASSERT_EQ(zr_sta_sim(kArm), 0);
    {
        ScriptedResponder boxes;
        AxisVelocityForm::Instance().ShowSubForm(3);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Please activate E1 axis into Servo ON.");
        EXPECT_EQ(boxes.boxes()[0].caption, "Error");
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
        AllAxisVelocityForm::Instance().ShowSubForm(7);
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[1].text, "Please activate all axes into Servo ON.");
    }
    // S1 alone servoed on: its panel asks, and Cancel sends nothing.
    auto here = Angles(kArm);
    ASSERT_EQ(zr_exe_axs(kArm, 1, here.data(), 0), 0);
    const int32_t mode = ArmMode(kArm);
    {
        ScriptedResponder boxes{MsgResult::Cancel};
        AxisVelocityForm::Instance().ShowSubForm(0);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "Confirm");
        EXPECT_EQ(AxisVelocityForm::Loaded(), nullptr);
        EXPECT_EQ(JogModeCode, 0);
        EXPECT_NE(ArmMode(kArm), kArmModeEachAxisVelocity);
        EXPECT_EQ(ArmMode(kArm), mode);
    }
    // A pending error: the servo read returns it, nothing is shown.
    // Rate control cannot start from the straight arm: an error to be pending.
    zr_mod_vel(kArm, 512, 0);
    int32_t error = 0;
    ASSERT_NE(zr_get_err(kArm, &error), 0);
    {
        ScriptedResponder boxes{MsgResult::Ok};
        AxisVelocityForm::Instance().ShowSubForm(0);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(AxisVelocityForm::Loaded(), nullptr);
    }
    zr_rst_ctl(kArm);
}

TEST_F(AxisJog, AllJointKeysHoldUntilReleasedAndFocusLossLetsGoOfEveryJoint) {
    StartArm();
    ScriptedResponder boxes{MsgResult::Ok};
    AllAxisVelocityForm::Instance().ShowSubForm(7);
    AllAxisVelocityForm* panel = AllAxisVelocityForm::Loaded();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Start setting the rotational direction of axes.");
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ(panel->Label3(j)->text(), FormatFixed(RadToDeg(parameters_.prm.f[23 + j]) / 2.0f, 2));
    EXPECT_EQ(JogModeCode, 516);
    EXPECT_EQ(JogAxisMask, 127);
    QWidget* focus = panel->Command3.get();
    ASSERT_TRUE(focus->hasFocus());

    // "1" holds S1 up until it goes up; the keyboard's auto-repeat does not let go.
    const auto start = Angles(kArm);
    QTest::keyPress(focus, Qt::Key_1);
    EXPECT_EQ(AllAxisHeld[0], 1);
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return Angles(kArm)[0] > start[0] + 0.01f; }, 1500));
    QKeyEvent repeat_up(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), true);
    QKeyEvent repeat_down(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), true);
    QApplication::sendEvent(focus, &repeat_up);
    EXPECT_EQ(AllAxisHeld[0], 1) << "an auto-repeat release is no release";
    QApplication::sendEvent(focus, &repeat_down);
    const float s1 = Angles(kArm)[0];
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return Angles(kArm)[0] > s1 + 0.01f; }, 1500))
        << "still turning";
    QTest::keyRelease(focus, Qt::Key_1);
    EXPECT_EQ(AllAxisHeld[0], 0);
    EXPECT_TRUE(StandsStill(panel->Timer1, 0)) << "the next tick sends the order without S1";

    // Two joints held, then the focus goes to another window: both stop.
    QTest::keyPress(focus, Qt::Key_1);
    QTest::keyPress(focus, Qt::Key_X);  // S2 down
    EXPECT_EQ(AllAxisHeld[0], 1);
    EXPECT_EQ(AllAxisHeld[1], -1);
    const auto held = Angles(kArm);
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return Angles(kArm)[0] > held[0] + 0.01f && Angles(kArm)[1] < held[1] - 0.01f; }, 1500));
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(AllAxisHeld[0], 0);
    EXPECT_EQ(AllAxisHeld[1], 0);
    RunCycles(kArm, 20);
    const auto released = Angles(kArm);
    RunCycles(kArm, 50);
    const float count = 1.5f * parameters_.rad_per_count;
    EXPECT_NEAR(Angles(kArm)[0], released[0], count) << "stopped at once, not at the next 500 ms tick";
    EXPECT_NEAR(Angles(kArm)[1], released[1], count);

    // A speed key steps its joint and sends the order at once.
    panel->activateWindow();
    focus->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(focus, Qt::Key_A);  // S1 down
    EXPECT_NEAR(ShownSpeed(panel->Label3(0)), RadToDeg(parameters_.prm.f[23]) * 0.4f, 0.006f);

    // Esc goes up on the Exit button: the jog exit.
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(AllAxisVelocityForm::Loaded(), nullptr);
    EXPECT_EQ(JogModeCode, 0);
    EXPECT_EQ(MainPanelEnabled, -1);
}

TEST_F(AxisJog, KeypadWithoutNumLockIsToldToTheOperator) {
    StartArm();
    ScriptedResponder boxes{MsgResult::Ok};
    AxisVelocityForm::Instance().ShowSubForm(0);
    AxisVelocityForm* panel = AxisVelocityForm::Loaded();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    EXPECT_FALSE(panel->LabelNumLock->isVisible());
    // Keypad 8 with NumLock off comes as Up of the keypad.
    QTest::keyClick(panel->Command2.get(), Qt::Key_Up, Qt::KeypadModifier);
    EXPECT_TRUE(panel->LabelNumLock->isVisible());
    EXPECT_EQ(panel->LabelNumLock->text(), kNumLockNotice);
    const QString shown = panel->Label3->text();
    QTest::keyClick(panel->Command2.get(), Qt::Key_8, Qt::KeypadModifier);
    EXPECT_FALSE(panel->LabelNumLock->isVisible());
    EXPECT_NE(panel->Label3->text(), shown) << "with NumLock on keypad 8 steps the speed";
}

}  // namespace
}  // namespace zr70::console
