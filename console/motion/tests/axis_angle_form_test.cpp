// The move-to-angle dialogs against the real library, host and core: a typed
// angle reaches the arm and the main panel, targets beyond the joint limits
// and their tolerance, the servo and pending-error refusals, the six-axis S3
// row, and the redundancy move of S3.
#include "console/motion/axis_angle_form.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "console/motion/all_axis_angle_form.hpp"
#include "console/motion/s3_restraint_form.hpp"
#include "console/motion/tests/live_arm.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;
using testing::angles;
using testing::completions;
using testing::kLiveArm;
using testing::kRadPerDeg;
using testing::requests;
using testing::type_into;

using SevenAxisArm = testing::LiveArmTest<7>;
using SixAxisArm = testing::LiveArmTest<6>;

// Six decimals give steps of 0.000001 degree, about 0.00000002 rad, so that the smallest offset of
// the limit cases (0.00005 rad, about 0.003 degree) survives the trip through the text field. The
// dialog's own three decimals would round by up to a sixth of that offset.
QString degrees_text(double radians) {
    return QString::number(radians / kRadPerDeg, 'f', 6);
}

// Index 1 is S2, the second joint, which shows 20 degrees after bend(). The test follows one move
// through the dialog: opening locks the panel, Return in the field goes on to Set, Return on Set
// asks, and Ok sends the move and closes the dialog while the arm is still to finish.
TEST_F(SevenAxisArm, OneAxisMoveReachesTheTypedAngleAndThePanelShowsIt) {
    bend();
    AxisAngleForm::Instance().ShowSubForm(1);
    QApplication::processEvents();
    AxisAngleForm* form = AxisAngleForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Caption(), QStringLiteral("Each axis motion"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("S2"));
    EXPECT_EQ(form->Text1->text(), QStringLiteral("20.000"));
    EXPECT_EQ(QApplication::focusWidget(), form->Text1.get());
    EXPECT_EQ(MainPanelEnabled, 0);

    // The responder has to exist before Set is pressed, since it gives the answer to the box that
    // the press raises.
    ScriptedResponder responder{MsgResult::Ok};
    QTest::keyClicks(form->Text1.get(), QStringLiteral("30"));  // replaces the selected angle
    // Return in the field sends nothing; it only takes the focus to Set, and the second Return
    // further down starts the move.
    QTest::keyClick(form->Text1.get(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->Command1.get());
    // The angles and the completion count are taken before the order goes out. A count read after
    // it could already include this move, and wait_motion would then wait for one that never
    // comes.
    const std::array<float, 7> before = angles();
    const int32_t count = completions();
    QTest::keyClick(form->Command1.get(), Qt::Key_Return);
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Arm is starting to move."));
    EXPECT_EQ(responder.boxes()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(responder.boxes()[0].icon, MsgIcon::Question);
    EXPECT_EQ(AxisAngleForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_EQ(panel_->focusWidget(), panel_->Command1(1));

    wait_motion(count);
    const std::array<float, 7> after = angles();
    EXPECT_NEAR(after[1] / kRadPerDeg, 30.0, 0.01);
    for (int i : {0, 3, 5}) EXPECT_NEAR(after[i], before[i], 0.0002) << "joint " << i;
    // The panel shows one decimal, so 30.0 appears for any angle within 0.05 degree; the closer
    // test is the one on the angle itself.
    EXPECT_EQ(panel_->Label2(1)->text(), QStringLiteral("30.0"));
}

// The cases bracket the tolerance of the limit test: 0.00005 rad beyond a limit is still accepted
// and 0.0002 rad is refused. Each case is to end with nothing sent and the arm where it was,
// because even the accepted targets are cancelled at the confirmation.
TEST_F(SevenAxisArm, TargetsBeyondTheLimitsAndTheirToleranceAreRefused) {
    servo_on(127);
    const struct {
        int axis;
        bool upper;
        double beyond_rad;
        bool accepted;
    } cases[] = {
        {1, true, 0.0002, false}, {1, false, 0.0002, false}, {6, true, 0.00005, true},
        {6, true, 0.0, true},     {3, false, 0.0, true},     {3, false, 0.00005, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + (c.upper ? " above " : " below ") +
                     std::to_string(c.beyond_rad));
        // The upper limits stand at f[0] to f[6] and the lower ones at f[7] to f[13], both in
        // radians. Axis 1 reads f[1] above and f[8] below; axis 3 below reads f[10].
        const double limit = parameters_.prm.f[c.upper ? c.axis : 7 + c.axis];
        // The offset points outward on both sides: it is added to an upper limit and taken from a
        // lower one.
        const double target = c.upper ? limit + c.beyond_rad : limit - c.beyond_rad;
        AxisAngleForm::Instance().ShowSubForm(static_cast<int16_t>(c.axis));
        QApplication::processEvents();
        AxisAngleForm* form = AxisAngleForm::Loaded();
        ASSERT_NE(form, nullptr);
        type_into(form->Text1.get(), degrees_text(target));
        const QString typed = form->Text1->text();
        const int32_t sent = requests();
        const int32_t count = completions();
        const std::array<float, 7> before = angles();
        // An accepted target comes to the confirmation, which is refused here.
        ScriptedResponder responder{c.accepted ? MsgResult::Cancel : MsgResult::Ok};
        form->Command1->click();
        // Either way exactly one box comes up: the confirmation for an accepted target, the error
        // for a refused one. The caption tells them apart.
        ASSERT_EQ(responder.boxes().size(), 1u);
        if (c.accepted) {
            EXPECT_EQ(responder.boxes()[0].caption, QStringLiteral("Confirm"));
            EXPECT_EQ(AxisAngleForm::Loaded(), nullptr) << "closed by either answer";
        } else {
            EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Exceeding target angle"));
            EXPECT_EQ(responder.boxes()[0].caption, QStringLiteral("Error"));
            EXPECT_EQ(responder.boxes()[0].icon, MsgIcon::Critical);
            // This has to stop the test on failure, since the lines after it use form, which would
            // point to a closed dialog.
            ASSERT_EQ(AxisAngleForm::Loaded(), form) << "stays open for another try";
            EXPECT_EQ(form->Text1->text(), typed);
            // A refused dialog is still open and has to be cancelled, so that the next case opens
            // a fresh one; an accepted one has closed by itself.
            form->Command2->click();
        }
        EXPECT_EQ(requests(), sent) << "nothing sent";
        EXPECT_EQ(completions(), count);
        // The count is read again after a pause, as a move sent by mistake would complete only
        // later.
        testing::settle(50);
        EXPECT_EQ(completions(), count);
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(angles()[i], before[i], 0.0002) << "joint " << i;
        // processEvents does not deliver Qt's deferred deletions when called outside an event
        // loop, so they are sent by hand here. A dialog waiting for deletion is then gone before
        // the next case.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Two refusals that differ in what the operator sees: a servo that is off gives an error box
// naming the axis, a pending error gives no box at all. Both leave the dialog unloaded.
TEST_F(SevenAxisArm, OneAxisDialogNeedsItsServoAndNoPendingError) {
    servo_on(1);  // S1 alone
    int32_t servo = 0;
    ASSERT_EQ(zr_get_sav(kLiveArm, &servo), 0);
    // Bit 1 of the servo word is S2 (bit 0 is S1), so this makes sure the refusal below has its
    // cause.
    ASSERT_EQ(servo & 2, 0);
    {
        ScriptedResponder responder;
        bool shown = true;
        // The callback looks at the dialog at the moment the box is raised, which a check after
        // the call could not do. The flag starts as true, so it turns false only if the callback
        // really ran and found no visible dialog.
        responder.OnBox([&](const forms::MessageBoxRequest&) {
            shown = AxisAngleForm::Loaded() != nullptr && AxisAngleForm::Loaded()->isVisible();
        });
        const int32_t sent = requests();
        AxisAngleForm::Instance().ShowSubForm(1);
        QApplication::processEvents();
        ASSERT_EQ(responder.boxes().size(), 1u);
        EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Please activate S2 axis into Servo ON."));
        EXPECT_EQ(responder.boxes()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(responder.boxes()[0].icon, MsgIcon::Critical);
        EXPECT_FALSE(shown) << "the dialog never shows";
        EXPECT_EQ(AxisAngleForm::Loaded(), nullptr);
        EXPECT_EQ(MainPanelEnabled, -1);
        EXPECT_EQ(panel_->focusWidget(), panel_->Command1(1));
        EXPECT_EQ(requests(), sent);
    }
    // S1 opens; with a pending error nothing opens, without a message.
    AxisAngleForm::Instance().ShowSubForm(0);
    QApplication::processEvents();
    ASSERT_NE(AxisAngleForm::Loaded(), nullptr);
    AxisAngleForm::Loaded()->Command2->click();
    // This call is made for its failure: it returns -1080 and leaves the error pending that the
    // next openings meet.
    ASSERT_EQ(zr_set_inc(kLiveArm, 5.0f), -1080);
    {
        ScriptedResponder responder;
        AxisAngleForm::Instance().ShowSubForm(0);
        QApplication::processEvents();
        EXPECT_EQ(AxisAngleForm::Loaded(), nullptr);
        S3RestraintForm::Instance().ShowSubForm(0);
        QApplication::processEvents();
        EXPECT_EQ(S3RestraintForm::Loaded(), nullptr);
        EXPECT_TRUE(responder.boxes().empty());
    }
    // Clearing the error is enough for S1 to open again; its servo is not switched on a second
    // time.
    ASSERT_EQ(zr_rst_ctl(kLiveArm), 0);
    AxisAngleForm::Instance().ShowSubForm(0);
    QApplication::processEvents();
    EXPECT_NE(AxisAngleForm::Loaded(), nullptr) << "opens once the error is cleared";
}

// Row 2 (S3) is disabled on a six-axis arm, so Down goes from row 1 to row 3 and Up goes back the
// same way. The servo mask 123 is 127 without 4, the bit of S3.
TEST_F(SixAxisArm, AllAxisDialogSkipsTheDisabledS3RowAndReachesTheTypedAngles) {
    servo_on(123);
    AllAxisAngleForm::Instance().ShowSubForm(7);
    QApplication::processEvents();
    AllAxisAngleForm* form = AllAxisAngleForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->Text1(2)->isEnabled());
    EXPECT_FALSE(form->Label2(2)->isEnabled());
    EXPECT_FALSE(form->Label3(2)->isEnabled());
    EXPECT_EQ(form->Text1(2)->text(), QStringLiteral("0.000"));
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(0));

    // The 0 at index 2 is never typed. It is there for the last loop, which expects S3 to remain
    // at 0 while the others reach their angles.
    const double typed[7] = {10, 25, 0, 60, -15, 35, 20};
    for (int i = 0; i < 7; ++i) {
        if (i == 2) continue;
        QLineEdit* box = form->Text1(i);
        // The focus is checked before typing, so each pass proves that the key of the pass before
        // led to this row. After the last row it leads to Set.
        ASSERT_EQ(QApplication::focusWidget(), box) << "row " << i;
        QTest::keyClicks(box, QString::number(typed[i]));
        QTest::keyClick(box, Qt::Key_Down);
    }
    ASSERT_EQ(QApplication::focusWidget(), form->Command1.get());
    // Up from E1 skips S3 too.
    form->Text1(3)->setFocus();
    QTest::keyClick(form->Text1(3), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(1));

    ScriptedResponder responder{MsgResult::Ok};
    const int32_t count = completions();
    form->Command1->click();
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Arm is starting to move."));
    EXPECT_EQ(AllAxisAngleForm::Loaded(), nullptr);
    wait_motion(count);
    const std::array<float, 7> after = angles();
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(after[i] / kRadPerDeg, typed[i], 0.01) << "joint " << i;
}

// The same entry as with Down, but by Tab, with Shift+Tab for the way back and Return on Set in
// place of a click. Row 2 is passed over here too.
TEST_F(SixAxisArm, AllAxisDialogTakesItsRowsByTabAndSendsByEnterOnSet) {
    servo_on(123);
    AllAxisAngleForm::Instance().ShowSubForm(7);
    QApplication::processEvents();
    AllAxisAngleForm* form = AllAxisAngleForm::Loaded();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), form->Text1(0));

    // Tab moves on as Down does, past the disabled S3 row; the typing
    // replaces each row's value, and no Tab is taken as a character.
    const double typed[7] = {-12, 30, 0, 45, 10, -20, 15};
    for (int i = 0; i < 7; ++i) {
        if (i == 2) continue;
        QLineEdit* box = form->Text1(i);
        ASSERT_EQ(QApplication::focusWidget(), box) << "row " << i;
        QTest::keyClicks(box, QString::number(typed[i]));
        QTest::keyClick(box, Qt::Key_Tab);
        // Read after the Tab, this shows both that the typing replaced the old value and that the
        // key left no character behind.
        EXPECT_EQ(box->text(), QString::number(typed[i])) << "row " << i;
    }
    ASSERT_EQ(QApplication::focusWidget(), form->Command1.get());
    // Shift+Tab goes back to the last row and Tab returns to Set.
    QTest::keyClick(form->Command1.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(6));
    QTest::keyClick(form->Text1(6), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Command1.get());

    ScriptedResponder responder{MsgResult::Ok};
    const int32_t count = completions();
    QTest::keyClick(form->Command1.get(), Qt::Key_Return);
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(AllAxisAngleForm::Loaded(), nullptr);
    wait_motion(count);
    const std::array<float, 7> after = angles();
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(after[i] / kRadPerDeg, typed[i], 0.01) << "joint " << i;
}

// Mask 123 lacks only bit 2, so one servo that is off, S3, is enough to refuse the dialog on a
// seven-axis arm.
TEST_F(SevenAxisArm, AllAxisDialogNeedsEveryServoOfTheArm) {
    servo_on(123);  // the six axes of a six-axis arm are not enough here
    ScriptedResponder responder;
    AllAxisAngleForm::Instance().ShowSubForm(7);
    QApplication::processEvents();
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Please activate all axes into Servo ON."));
    EXPECT_EQ(AllAxisAngleForm::Loaded(), nullptr);
}

// Set reads the rows as numbers and tests the limits, and either failure keeps the dialog open
// with nothing sent. The two blocks take one failure each on the same open dialog.
TEST_F(SevenAxisArm, AllAxisDialogStopsAtTheFirstBadRowAndAtALimit) {
    servo_on(127);
    AllAxisAngleForm::Instance().ShowSubForm(7);
    QApplication::processEvents();
    AllAxisAngleForm* form = AllAxisAngleForm::Loaded();
    ASSERT_NE(form, nullptr);
    const int32_t sent = requests();
    {
        ScriptedResponder responder;
        // Rows 4 and 5 are both unreadable, yet one box is expected and the focus goes to row 4:
        // the reading ends at the first bad row.
        form->Text1(4)->setText(QStringLiteral("1-2"));
        form->Text1(5)->setText(QString());
        form->Command1->click();
        ASSERT_EQ(responder.boxes().size(), 1u);
        EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Please input a number."));
        EXPECT_EQ(QApplication::focusWidget(), form->Text1(4));
    }
    {
        ScriptedResponder responder;
        form->Text1(4)->setText(QStringLiteral("0"));
        // Row 4 is readable again, so the limit test is reached. The target lies 0.01 rad (about
        // 0.57 degree) above the upper limit of joint 5, far more than the tolerance.
        form->Text1(5)->setText(degrees_text(parameters_.prm.f[5] + 0.01));
        form->Command1->click();
        ASSERT_EQ(responder.boxes().size(), 1u);
        EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Exceeding target angle"));
        EXPECT_EQ(AllAxisAngleForm::Loaded(), form);
    }
    EXPECT_EQ(requests(), sent);
}

// The typed 15 degrees go through S3RestraintForm::Set, which turns them into about 0.2618 rad and
// calls mov_jou once the box is answered with Ok. Joint index 2 is S3, at 0 before the move.
TEST_F(SevenAxisArm, RedundantAxisDialogMovesS3AloneWithoutALimitTest) {
    bend();
    S3RestraintForm::Instance().ShowSubForm(0);
    QApplication::processEvents();
    S3RestraintForm* form = S3RestraintForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("S3 axis angle control"));
    EXPECT_EQ(form->Text1->text(), QStringLiteral("0.000"));
    ScriptedResponder responder{MsgResult::Ok};
    QTest::keyClicks(form->Text1.get(), QStringLiteral("15"));
    // Down from the only field leads to Set, where the Return below raises the confirmation.
    QTest::keyClick(form->Text1.get(), Qt::Key_Down);
    const int32_t count = completions();
    QTest::keyClick(form->Command1.get(), Qt::Key_Return);
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Redundant axis (elbow) will move."));
    // Set unloads the dialog right after the order is given, so it is gone before the arm arrives.
    EXPECT_EQ(S3RestraintForm::Loaded(), nullptr);
    wait_motion(count);
    EXPECT_NEAR(angles()[2] / kRadPerDeg, 15.0, 0.05);
}

}  // namespace
}  // namespace zr70::console
