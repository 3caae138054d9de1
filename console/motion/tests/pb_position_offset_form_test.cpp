// The tip position offset panel against the real library, host and core of a
// seven-axis arm under rate control: a held tip-absolute direction and its
// release as the controller reports them, a click that leaves nothing set,
// relative steps that add up, the step's bounds and the F10 reopening.
#include "console/motion/pb_position_offset_form.hpp"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "console/core/input_routines.hpp"
#include "console/motion/jog_protocol.hpp"
#include "console/motion/rmrc_velocity_form.hpp"
#include "console/motion/tests/jog_arm.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;
using testing::Distance;
using testing::RunCycles;
using testing::RunUntil;
using testing::Tip;

::OffsetSet offsets_of(int32_t arm) {
    ::OffsetSet o{};
    zr_get_sns(arm, &o);
    return o;
}

class OffsetPanel : public testing::JogArm {
  protected:
    // The arm under rate control, kept there by the single tip jog panel's
    // stream of zero orders, as when F10 opens the panel from it.
    void StartUnderRateControl() {
        StartArm();
        ScriptedResponder boxes{MsgResult::Ok};
        RMRCVelocityForm::Instance().ShowSubForm(0);
        ASSERT_NE(RMRCVelocityForm::Loaded(), nullptr);
    }
    PBPositionOffsetForm* Open(int16_t index, int16_t fkey) {
        PBPositionOffsetForm::Instance().ShowSubForm(index, fkey);
        PBPositionOffsetForm* panel = PBPositionOffsetForm::Loaded();
        if (panel != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(panel));
        }
        return panel;
    }
};

TEST_F(OffsetPanel, HeldTipAbsoluteDirectionHoldsTheStepAndItsReleaseReturnsToZero) {
    StartUnderRateControl();
    PBPositionOffsetForm* panel = Open(2, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(OffsetKind, 1);
    EXPECT_EQ(panel->Label1->text(), "Tip coordinate absolute position offset");
    EXPECT_EQ(panel->Label8->text(), "0.0");
    EXPECT_EQ(MainPanelEnabled, 0);
    QWidget* focus = panel->Command9.get();
    ASSERT_TRUE(focus->hasFocus());
    QTest::keyClick(focus, Qt::Key_8, Qt::KeypadModifier);
    QTest::keyClick(focus, Qt::Key_8, Qt::KeypadModifier);
    EXPECT_EQ(panel->Label8->text(), "2.0");

    // +X of the tip frame: the controller keeps it in base coordinates, 2 mm
    // along the tool's x axis (the pose's first column).
    PoseMatrix pose{};
    ASSERT_EQ(zr_get_noa(kArm, &pose), 0);
    const float n[3] = {pose.m[0], pose.m[4], pose.m[8]};
    const auto start = Tip(kArm);
    QTest::keyPress(focus, Qt::Key_9, Qt::KeypadModifier);
    auto held_is_two_along_n = [&] {
        const ::OffsetSet o = offsets_of(kArm);
        bool near = (o.kind & 1) != 0;
        for (int i = 0; i < 3; ++i) near = near && std::fabs(o.vectors[0][i] - 2.0f * n[i]) < 1e-3f;
        return near;
    };
    EXPECT_TRUE(held_is_two_along_n());
    // The keyboard's auto-repeat: presses again, releases that are no release.
    for (int k = 0; k < 3; ++k) {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_9, Qt::KeypadModifier, QStringLiteral("9"), true);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_9, Qt::KeypadModifier, QStringLiteral("9"), true);
        QApplication::sendEvent(focus, &up);
        QApplication::sendEvent(focus, &down);
        EXPECT_TRUE(held_is_two_along_n()) << "repeat " << k;
    }
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return Distance(Tip(kArm), start) > 1.9; }, 500))
        << "the tip follows";
    const QString shown = FormatFixed(2.0f * n[0], 1);
    EXPECT_TRUE(RunUntil(
        kArm, [&] { return panel->Label4(0)->text() == shown; }, 250))
        << "the 200 ms display shows the held offset";
    QTest::keyRelease(focus, Qt::Key_9, Qt::KeypadModifier);
    const ::OffsetSet released = offsets_of(kArm);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(released.vectors[0][i], 0.0f);
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return Distance(Tip(kArm), start) < 0.1; }, 500))
        << "and comes back";

    // A mouse click on a direction button is a press and its release.
    QTest::mouseClick(panel->Command8.get(), Qt::LeftButton);
    const ::OffsetSet clicked = offsets_of(kArm);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(clicked.vectors[0][i], 0.0f);

    // Focus lost while a direction is held: it is let go.
    QTest::keyPress(focus, Qt::Key_7, Qt::KeypadModifier);
    EXPECT_GT(std::fabs(offsets_of(kArm).vectors[0][0]) + std::fabs(offsets_of(kArm).vectors[0][2]), 1.0f);
    RMRCVelocityForm::Loaded()->activateWindow();
    RMRCVelocityForm::Loaded()->Command2->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    const ::OffsetSet let_go = offsets_of(kArm);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(let_go.vectors[0][i], 0.0f);
}

TEST_F(OffsetPanel, RelativeStepsAddUpAndTheStepStaysAtZeroOrAbove) {
    StartUnderRateControl();
    PBPositionOffsetForm* panel = Open(1, 0);  // base relative
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(OffsetKind, 8);
    EXPECT_EQ(panel->Label1->text(), "Base coordinate relative position offset");
    QWidget* focus = panel->Command9.get();
    // DOWN at 0.0 keeps 0.0; a zero step moves nothing.
    QTest::mouseClick(panel->Command5.get(), Qt::LeftButton);
    EXPECT_EQ(panel->Label8->text(), "0.0");
    QTest::mouseClick(panel->Command4.get(), Qt::LeftButton);
    QTest::mouseClick(panel->Command4.get(), Qt::LeftButton);
    EXPECT_EQ(panel->Label8->text(), "2.0");
    focus->setFocus(Qt::OtherFocusReason);
    const auto start = Tip(kArm);
    for (int k = 0; k < 3; ++k) {
        QTest::keyClick(focus, Qt::Key_9, Qt::KeypadModifier);
        RunCycles(kArm, 10);
    }
    ASSERT_TRUE(RunUntil(
        kArm, [&] { return Tip(kArm)[0] > start[0] + 5.9f; }, 500));
    RunCycles(kArm, 50);
    const auto moved = Tip(kArm);
    EXPECT_NEAR(moved[0] - start[0], 6.0, 0.2) << "three relative steps of 2 mm along base X";
    EXPECT_NEAR(moved[1], start[1], 0.2);
    EXPECT_NEAR(moved[2], start[2], 0.2);

    // F10 reopens the loaded panel on the last kind and keeps the step.
    panel = Open(OffsetKind, 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Label1->text(), "Base coordinate relative position offset");
    EXPECT_EQ(panel->Label8->text(), "2.0");
    QTest::keyClick(panel->Command9.get(), Qt::Key_Escape);
    EXPECT_EQ(PBPositionOffsetForm::Loaded(), nullptr);
    EXPECT_EQ(OffsetKind, 8) << "the kind outlives the panel";
}

}  // namespace
}  // namespace zr70::console
