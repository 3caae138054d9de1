// The redundant-axis panel against the real library, host and core of a
// seven-axis arm: the rotation turns S3 while the tip stays put, its speed
// steps stay within the maximum; the parameter modifying form.
#include "console/motion/s3_mode_form.hpp"

#include <gtest/gtest.h>

#include <QTest>

#include "console/core/input_routines.hpp"
#include "console/motion/jog_protocol.hpp"
#include "console/motion/tests/jog_arm.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;
using testing::Angles;
using testing::ArmMode;
using testing::Distance;
using testing::RunUntil;
using testing::Tip;

// The subclass adds nothing of its own; it gives these tests their own suite name, while StartArm
// and parameters_ come from testing::JogArm.
class RedundantJog : public testing::JogArm {};

TEST_F(RedundantJog, RotationTurnsS3WhileTheTipStaysPut) {
    StartArm();
    // The one scripted Ok answers the start question, which appears inside ShowSubForm, so the
    // responder has to exist before that call.
    ScriptedResponder boxes{MsgResult::Ok};
    S3ModeForm::Instance().ShowSubForm(1);
    S3ModeForm* panel = S3ModeForm::Loaded();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Start setting Redundant axis rotation direction");
    EXPECT_EQ(panel->Label1->text(), "Set Redundant axis rotation direction");
    // The limit is stored in radians and shown in degrees. The panel opens at half of it, which
    // leaves room for the speed steps in both directions.
    const float maximum = RadToDeg(parameters_.prm.f[25]);
    EXPECT_EQ(panel->Label3->text(), FormatFixed(maximum / 2.0f, 2));
    EXPECT_EQ(ArmMode(kArm), kArmModeS3Rotation);
    EXPECT_EQ(JogModeCode, 839);
    EXPECT_EQ(JogAxisMask, 0);

    const auto tip = Tip(kArm);
    // Joint indices count from zero, so element 2 is S3.
    const float s3 = Angles(kArm)[2];
    // Press and release are sent separately because the rotation lasts only while the button is
    // held; a click would clear S3HoldDirection before the arm had run.
    QTest::mousePress(panel->Command1(6), Qt::LeftButton);
    EXPECT_EQ(S3HoldDirection, 1);
    // The absolute difference accepts a turn either way: this checks that S3 moves, not the sign
    // of its direction.
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return std::fabs(Angles(kArm)[2] - s3) > 0.05f; }, 2000));
    EXPECT_LT(Distance(Tip(kArm), tip), 0.5) << "the tip stays where it was";
    QTest::mouseRelease(panel->Command1(6), Qt::LeftButton);
    EXPECT_EQ(S3HoldDirection, 0);

    // The speed steps stay within 0 and the play speed of S3.
    for (int k = 0; k < 8; ++k) QTest::mouseClick(panel->Command1(3), Qt::LeftButton);
    // The label started at half the maximum, so eight clicks have to cover the other half, and
    // surplus clicks must leave it at the limit.
    EXPECT_EQ(panel->Label3->text(), FormatFixed(maximum, 2));
    for (int k = 0; k < 12; ++k) QTest::mouseClick(panel->Command1(4), Qt::LeftButton);
    EXPECT_EQ(panel->Label3->text(), "0.00");

    QTest::keyClick(panel->Command2.get(), Qt::Key_Escape);
    EXPECT_EQ(S3ModeForm::Loaded(), nullptr);
    EXPECT_EQ(JogModeCode, 0);
    EXPECT_EQ(MainPanelEnabled, -1);
}

TEST_F(RedundantJog, ParameterModifyingHidesTheSpeedAndLeavesTheJogCodeAlone) {
    StartArm();
    ScriptedResponder boxes{MsgResult::Ok};
    S3ModeForm::Instance().ShowSubForm(2);
    S3ModeForm* panel = S3ModeForm::Loaded();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Start Redundant axis parameter modifying mode");
    EXPECT_EQ(panel->Label1->text(), "Redundant axis parameter modifying mode");
    EXPECT_EQ(panel->Command1(1)->text(), "left");
    EXPECT_EQ(panel->Command1(6)->text(), "right");
    EXPECT_EQ(panel->Command1(3)->text(), " ");
    // The speed label still exists in this form, so its visibility is tested and not its absence.
    EXPECT_FALSE(panel->Label3->isVisible());
    EXPECT_EQ(ArmMode(kArm), kArmModeS3Parameter);
    EXPECT_EQ(JogModeCode, 0);
    QTest::mouseClick(panel->Command2.get(), Qt::LeftButton);
    EXPECT_EQ(S3ModeForm::Loaded(), nullptr);
    // The panel is gone at once, but the arm leaves the mode only after further cycles, hence the
    // bounded wait.
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return ArmMode(kArm) != kArmModeS3Parameter; }, 500))
        << "paused";

    // Cancel at the question: nothing switched.
    ScriptedResponder refuse{MsgResult::Cancel};
    S3ModeForm::Instance().ShowSubForm(1);
    EXPECT_EQ(S3ModeForm::Loaded(), nullptr);
    // The cycles give a wrongly sent mode switch time to show up; checked at once, the mode could
    // look unchanged merely because the core had not run.
    testing::RunCycles(kArm, 25);
    EXPECT_NE(ArmMode(kArm), kArmModeS3Rotation) << "no mode switched";
}

}  // namespace
}  // namespace zr70::console
