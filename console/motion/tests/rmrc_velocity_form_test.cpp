// The tip jog panels against the real library, host and core of a seven-axis
// arm: the single-quantity panel's variants, a held +X that moves the tip
// along base X alone, and the six-component panel moving along the sum of two
// held components.
#include "console/motion/rmrc_velocity_form.hpp"

#include <gtest/gtest.h>

#include <QTest>

#include "console/core/input_routines.hpp"
#include "console/motion/jog_protocol.hpp"
#include "console/motion/rmrc_all_velocity_form.hpp"
#include "console/motion/tests/jog_arm.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;
using testing::ArmMode;
using testing::Distance;
using testing::RunCycles;
using testing::RunUntil;
using testing::Tip;

// Adds nothing to JogArm but a suite name for the tests below; each of them calls StartArm itself
// before it opens a panel.
class TipJog : public testing::JogArm {};

TEST_F(TipJog, EachSingleQuantityVariantAsksItsQuestionAndShowsHalfItsMaximum) {
    StartArm();
    struct Variant {
        int16_t index;
        const char* question;
        const char* title;
        const char* plus_x;
        const char* unit;
        float maximum;
        int32_t mode_code;
    };
    // Words 30 and 31 are elements 7 and 8 of the group that starts at word 23, the one for speed
    // mode 0. The position limit is shown as stored, the orientation limit is converted to
    // degrees.
    const float position = parameters_.prm.f[30];
    const float orientation = RadToDeg(parameters_.prm.f[31]);
    // Index 2 is absent because it belongs to the six-component panel, so the mode codes run on
    // from 512 to 515 while the indexes skip a number.
    const Variant variants[] = {
        {0, "Start setting Base coordinate position direction", "Set Base coordinate position direction",
         "+X", "[mm/sec]", position, 512},
        {1, "Start setting Base coordinate orientation direction",
         "Set Base coordinate orientation direction", "+YAW", "[deg/sec]", orientation, 513},
        {3, "Start Tip coordinate position direction", "Set Tip coordinate position direction", "+x",
         "[mm/sec]", position, 514},
        {4, "Start setting Tip coordinate orientation direction", "Set Tip coordinate orientation direction",
         "+yaw", "[deg/sec]", orientation, 515},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.index);
        // One answer for each opening; the count below then shows that exactly one question was
        // asked.
        ScriptedResponder boxes{MsgResult::Ok};
        RMRCVelocityForm::Instance().ShowSubForm(v.index);
        RMRCVelocityForm* panel = RMRCVelocityForm::Loaded();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, v.question);
        EXPECT_EQ(panel->Label1->text(), v.title);
        EXPECT_EQ(panel->Command1(5)->text(), v.plus_x);
        EXPECT_EQ(panel->Label4->text(), v.unit);
        // The opening speed is half the maximum with two decimals: a limit of 250 would show as
        // 125.00.
        EXPECT_EQ(panel->Label3->text(), FormatFixed(v.maximum / 2.0f, 2));
        EXPECT_EQ(ArmMode(kArm), kArmModeRmrc);
        EXPECT_EQ(JogModeCode, v.mode_code);
        EXPECT_EQ(JogAxisMask, 0);
        QTest::mouseClick(panel->Command2.get(), Qt::LeftButton);
        EXPECT_EQ(RMRCVelocityForm::Loaded(), nullptr);
        EXPECT_EQ(JogModeCode, 0);
        // The arm leaves rate control some time after the panel has closed. Without this wait the
        // next variant's mode check could pass on the mode left over from this one.
        ASSERT_TRUE(RunUntil(
            kArm, [&] { return ArmMode(kArm) != kArmModeRmrc; }, 500));
    }
    // Cancel: nothing switched, the panel gone.
    ScriptedResponder boxes{MsgResult::Cancel};
    RMRCVelocityForm::Instance().ShowSubForm(0);
    EXPECT_EQ(RMRCVelocityForm::Loaded(), nullptr);
    // Lets the core run on before the check, so that a mode switch that takes effect late would
    // still be noticed.
    RunCycles(kArm, 25);
    EXPECT_NE(ArmMode(kArm), kArmModeRmrc) << "no mode switched";
    EXPECT_EQ(JogModeCode, 0);
    // An Index of another panel asks nothing.
    RMRCVelocityForm::Instance().ShowSubForm(2);
    // The one box is the cancelled question from the opening before; index 2 has added none.
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(RMRCVelocityForm::Loaded(), nullptr);
}

TEST_F(TipJog, HoldingPlusXMovesTheTipAlongBaseXAlone) {
    StartArm();
    ScriptedResponder boxes{MsgResult::Ok};
    RMRCVelocityForm::Instance().ShowSubForm(0);
    RMRCVelocityForm* panel = RMRCVelocityForm::Loaded();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    const auto start = Tip(kArm);
    // A press without a release, so the direction stays held while the arm runs.
    QTest::mousePress(panel->Command1(5), Qt::LeftButton);
    EXPECT_EQ(RmrcHoldDirection, 1);
    // Ends once the tip is more than 20 mm along X, far enough for a sideways drift to show
    // against the 0.5 mm allowed on Y and Z.
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return Tip(kArm)[0] > start[0] + 20.0f; }, 2000));
    const auto moved = Tip(kArm);
    EXPECT_NEAR(moved[1], start[1], 0.5);
    EXPECT_NEAR(moved[2], start[2], 0.5);
    QTest::mouseRelease(panel->Command1(5), Qt::LeftButton);
    EXPECT_EQ(RmrcHoldDirection, 0);
    // The release clears the held direction at once, but the arm follows the orders that the
    // panel's timer sends. Two ticks pass the stop on and the 20 cycles after them let the tip
    // come to rest; only then is the resting position taken.
    EXPECT_TRUE(testing::RunTicks(kArm, panel->Timer1, 2));
    RunCycles(kArm, 20);
    const auto stopped = Tip(kArm);
    RunCycles(kArm, 50);
    EXPECT_LT(Distance(Tip(kArm), stopped), 0.05) << "the tip holds still";
    // Checked again at rest, so that slowing down may not pull the tip off the line either.
    EXPECT_NEAR(stopped[1], start[1], 0.5);
    EXPECT_NEAR(stopped[2], start[2], 0.5);
}

TEST_F(TipJog, SixComponentPanelMovesAlongTheSumOfTheHeldComponents) {
    StartArm();
    ScriptedResponder boxes{MsgResult::Ok};
    RMRCAllVelocityForm::Instance().ShowSubForm(2);
    RMRCAllVelocityForm* panel = RMRCAllVelocityForm::Loaded();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Start setting Base coordinate position/orientation direction");
    EXPECT_EQ(panel->Caption(), "Set Base coordinate position/orientation direction");
    EXPECT_EQ(panel->Command1(3)->text(), "+YAW");
    // This panel has two speeds, Label3(0) for position and Label3(1) for orientation, and each
    // opens at half of its own maximum.
    EXPECT_EQ(panel->Label3(0)->text(), FormatFixed(parameters_.prm.f[30] / 2.0f, 2));
    EXPECT_EQ(panel->Label3(1)->text(), FormatFixed(RadToDeg(parameters_.prm.f[31]) / 2.0f, 2));
    EXPECT_EQ(JogModeCode, 517);
    EXPECT_EQ(ArmMode(kArm), kArmModeRmrc);

    QWidget* focus = panel->Command3.get();
    const auto start = Tip(kArm);
    // Both keys go down without a release in between, so the two components are held together.
    QTest::keyPress(focus, Qt::Key_1);  // +X
    QTest::keyPress(focus, Qt::Key_2);  // +Y
    EXPECT_EQ(RmrcAllHeld[0], 1);
    EXPECT_EQ(RmrcAllHeld[1], 1);
    // The two orders reach the arm some cycles apart: once both components move, the tip
    // goes on at equal speeds, along the diagonal of base X and Y.
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return Tip(kArm)[0] > start[0] + 10.0f && Tip(kArm)[1] > start[1] + 10.0f; }, 2000));
    // The component ordered first has a lead that never closes, so equal travel is measured from
    // here and not from start. With X at 12 and Y at 10 now, 27 and 25 later are 15 mm each.
    const auto steady = Tip(kArm);
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return Tip(kArm)[0] > steady[0] + 15.0f; }, 2000));
    const auto moved = Tip(kArm);
    EXPECT_NEAR(moved[0] - steady[0], moved[1] - steady[1], 0.5);
    // Z is not ordered at all and has no lead, so it is compared with the very start.
    EXPECT_NEAR(moved[2], start[2], 0.5);
    QTest::keyRelease(focus, Qt::Key_1);
    QTest::keyRelease(focus, Qt::Key_2);
    EXPECT_EQ(RmrcAllHeld[0], 0);
    EXPECT_EQ(RmrcAllHeld[1], 0);

    // Q steps the position speed within its maximum.
    for (int k = 0; k < 7; ++k) QTest::keyClick(focus, Qt::Key_Q);
    // From half the maximum, five steps of a tenth reach it; the last two of the seven must leave
    // it unchanged.
    EXPECT_EQ(panel->Label3(0)->text(), FormatFixed(parameters_.prm.f[30], 2));
    // Esc closes the panel and must also clear the jog mode code, as Command2 does on the
    // single-quantity panel.
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(RMRCAllVelocityForm::Loaded(), nullptr);
    EXPECT_EQ(JogModeCode, 0);
}

}  // namespace
}  // namespace zr70::console
