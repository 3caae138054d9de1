// The absolute tip-target dialogs and their restraint dialogs against the real
// library, host and core: the restraint dialog that the redundancy mode asks,
// its Cancel closing both and sending nothing, a position target reached with
// S3 at the restraint, an orientation and a whole pose typed into the cells,
// the restraint fields' own boxes, and a pose read that fails.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>

#include "console/motion/rmrc_all_restraint_form.hpp"
#include "console/motion/rmrc_noa_form.hpp"
#include "console/motion/rmrc_noap_form.hpp"
#include "console/motion/rmrc_p_form.hpp"
#include "console/motion/rmrc_restraint_form.hpp"
#include "console/motion/tests/live_arm.hpp"
#include "console/testing/modal_harness.hpp"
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
using testing::pose;
using testing::requests;
using testing::type_into;

using SevenAxisArm = testing::LiveArmTest<7>;
using SixAxisArm = testing::LiveArmTest<6>;

using testing::ModalHarness;

// Fixed notation keeps small rotation elements free of exponents: 0.00001 with six decimals gives
// "0.000010", the form in which the cells are filled.
QString shown(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// A prefilled cell: the format's decimals, and the value of a pose read a
// moment apart from the dialog's (the arm holds still within servo noise).
::testing::AssertionResult Prefilled(const QString& text, double value, int decimals) {
    // The digits after the point are counted from the text: "12.345" has size 6 and its point at
    // index 2, so 6 - 2 - 1 = 3 decimals.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0 || text.size() - point - 1 != decimals)
        return ::testing::AssertionFailure()
               << "'" << text.toStdString() << "' has not " << decimals << " decimals";
    // The tolerance is half a unit of the last shown decimal plus 0.01 for servo noise: 0.06 at
    // one decimal, 0.0105 at three.
    if (std::fabs(text.toDouble() - value) > 0.5 * std::pow(10.0, -decimals) + 0.01)
        return ::testing::AssertionFailure() << text.toStdString() << " for " << value;
    return ::testing::AssertionSuccess();
}

// The rotation of p turned by angle_deg about its own approach axis (z).
PoseMatrix turned_about_approach(const PoseMatrix& p, double angle_deg) {
    const double c = std::cos(angle_deg * kRadPerDeg), s = std::sin(angle_deg * kRadPerDeg);
    PoseMatrix q = p;
    // Each row of the matrix holds four values: n, o, the approach axis and the position. Only the
    // first two change; the approach column and the position keep the values copied from p.
    for (int r = 0; r < 3; ++r) {
        const double n = p.m[4 * r], o = p.m[4 * r + 1];
        // Both new values are computed from the n and o saved out of p. At 90 degrees c is 0 and s
        // is 1, so the new n is the old o and the new o is the negated old n.
        q.m[4 * r] = static_cast<float>(c * n + s * o);
        q.m[4 * r + 1] = static_cast<float>(-s * n + c * o);
    }
    return q;
}

TEST_F(SevenAxisArm, PositionTargetAsksTheS3RestraintFirstAndCancelThereClosesBoth) {
    bend();
    // This is one of the three S3 modes for which ask_restraints opens RMRCRestraintForm; the mode
    // must be set before ShowSubForm, which reads it.
    ASSERT_EQ(zr_mod_jou(kLiveArm, ZR_JOU_S3_INTERPOLATE), 0);
    const int32_t sent = requests();
    ModalHarness cancel;
    // The steps are queued beforehand because ShowSubForm does not return while the restraint
    // dialog is waiting; they run from within that wait.
    cancel
        .Do("the restraint dialog is asked first",
            [] {
                RMRCRestraintForm* restraint = RMRCRestraintForm::Loaded();
                EXPECT_TRUE(restraint->isVisible());
                EXPECT_EQ(restraint->Caption(), QStringLiteral("Absolute position orientation"));
                EXPECT_EQ(restraint->Label2->text(), QStringLiteral("S3"));
                EXPECT_EQ(restraint->Text1->text(), QStringLiteral("0.0"));
                EXPECT_EQ(MainPanelEnabled, 0) << "locked before the dialog is shown";
                // The target form may already be loaded, since the question is asked from inside
                // its opening, so being loaded but not visible is accepted.
                EXPECT_FALSE(RMRCPForm::Loaded() != nullptr && RMRCPForm::Loaded()->isVisible());
            })
        .Press("RMRCRestraintForm.Text1", Qt::Key_Escape);
    EXPECT_TRUE(cancel.Run([] { RMRCPForm::Instance().ShowSubForm(0); }));
    EXPECT_TRUE(cancel.boxes().empty());
    EXPECT_EQ(RMRCRestraintForm::Loaded(), nullptr);
    EXPECT_EQ(RMRCPForm::Loaded(), nullptr);
    // ask_restraints clears this flag before it asks, and a cancelled dialog must leave it at 0 so
    // that no later Set reads restraint fields.
    EXPECT_EQ(RMRCRestraintForm::Level().S3RestraintSet, 0);
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_EQ(panel_->focusWidget(), panel_->Command1(1));
    EXPECT_EQ(requests(), sent);

    // Accepted with an empty field: the restraint's box comes at the Set, after
    // the confirmation, and nothing is sent; then a field of the dialog.
    ModalHarness empty;
    // The prefilled 0.0 is emptied and accepted as it is: the text is not parsed until the Set of
    // the target dialog.
    empty.Type("RMRCRestraintForm.Text1", QString())
        .Press("RMRCRestraintForm.Text1", Qt::Key_Backspace)
        .Click("RMRCRestraintForm.Command1");
    EXPECT_TRUE(empty.Run([] { RMRCPForm::Instance().ShowSubForm(0); }));
    QApplication::processEvents();
    RMRCPForm* form = RMRCPForm::Loaded();
    ASSERT_NE(form, nullptr);
    {
        // Two answers are needed: one for the start confirmation, one for the box that reports the
        // empty restraint field.
        ScriptedResponder responder{MsgResult::Ok, MsgResult::Ok};
        form->Command1->click();
        ASSERT_EQ(responder.boxes().size(), 2u);
        EXPECT_EQ(responder.boxes()[0].caption, QStringLiteral("Confirm"));
        EXPECT_EQ(responder.boxes()[1].text, QStringLiteral("Please input a number."));
        EXPECT_EQ(responder.boxes()[1].caption, QStringLiteral("Error"));
        EXPECT_EQ(RMRCPForm::Loaded(), form) << "stays open";
    }
    // The restraint dialog is hidden by now, so its field is corrected directly to get past
    // read_restraints and on to the target dialog's own fields.
    RMRCRestraintForm::Loaded()->Text1->setText(QStringLiteral("5"));
    {
        ScriptedResponder responder{MsgResult::Ok, MsgResult::Ok};
        // Two bad fields are entered on purpose. SetTipTarget returns at the first one that fails,
        // so there is one error box, not two, and the focus goes to index 1.
        form->Text1(1)->setText(QStringLiteral("1..2"));
        form->Text1(2)->setText(QStringLiteral("-"));
        form->Command1->click();
        ASSERT_EQ(responder.boxes().size(), 2u);
        EXPECT_EQ(responder.boxes()[1].text, QStringLiteral("Please input a number."));
        EXPECT_EQ(QApplication::focusWidget(), form->Text1(1)) << "the lower field is reported";
        EXPECT_NE(RMRCRestraintForm::Loaded(), nullptr) << "still loaded for a later Set";
    }
    {
        // Cancel at the confirmation goes through CancelTipTarget, which unloads the kept
        // restraint dialog together with this one, even with bad text still in the fields.
        ScriptedResponder responder{MsgResult::Cancel};
        form->Command1->click();
        EXPECT_EQ(RMRCPForm::Loaded(), nullptr);
        EXPECT_EQ(RMRCRestraintForm::Loaded(), nullptr);
    }
    EXPECT_EQ(requests(), sent);
    EXPECT_EQ(MainPanelEnabled, -1);
}

TEST_F(SevenAxisArm, PositionTargetReachesTheTypedPositionWithS3AtTheRestraint) {
    bend();
    ASSERT_EQ(zr_mod_jou(kLiveArm, ZR_JOU_S3_INTERPOLATE), 0);
    ModalHarness restraint;
    // The focus check carries a condition as its last argument, since the focus is meaningful only
    // once the window is active.
    restraint
        .Do(
            "focused on activation",
            [] { EXPECT_EQ(QApplication::focusWidget(), RMRCRestraintForm::Loaded()->Text1.get()); },
            [] { return RMRCRestraintForm::Loaded()->isActiveWindow(); })
        .Type("RMRCRestraintForm.Text1", QStringLiteral("20"))
        .Press("RMRCRestraintForm.Text1", Qt::Key_Down)
        .Press("RMRCRestraintForm.Command1", Qt::Key_Return);
    // The pose is taken before the dialog opens; the arm stands still meanwhile, so it can be
    // compared with the prefilled cells.
    const PoseMatrix start = pose();
    EXPECT_TRUE(restraint.Run([] { RMRCPForm::Instance().ShowSubForm(0); }));
    QApplication::processEvents();
    RMRCPForm* form = RMRCPForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Caption(), QStringLiteral("Base coordinates"));
    // The value 1 marks the restraint as accepted; both the reading of its field at the Set and
    // the later unloading depend on it.
    EXPECT_EQ(RMRCRestraintForm::Level().S3RestraintSet, 1);
    ASSERT_NE(RMRCRestraintForm::Loaded(), nullptr) << "kept hidden for the Set";
    EXPECT_FALSE(RMRCRestraintForm::Loaded()->isVisible());
    EXPECT_EQ(MainPanelEnabled, 0);
    // Field i shows the position element of row i: fields 0, 1 and 2 map to matrix elements 3, 7
    // and 11.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Prefilled(form->Text1(i)->text(), start.m[4 * i + 3], 3)) << i;

    // Each axis gets a different offset, two positive and one negative, so that swapped fields or
    // a lost sign would miss the target by far more than the 0.5 allowed.
    const double target[3] = {start.m[3] + 30.0, start.m[7] - 20.0, start.m[11] + 15.0};
    for (int i = 0; i < 3; ++i) type_into(form->Text1(i), shown(target[i], 3));
    ScriptedResponder responder{MsgResult::Ok};
    // The completion count is read before the Set, so that a motion which ends quickly is still
    // seen as a new one by wait_motion.
    const int32_t count = completions();
    form->Command1->click();
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Arm is starting to move."));
    // Both dialogs close as part of the Set, so this is checked before the wait for the motion.
    EXPECT_EQ(RMRCPForm::Loaded(), nullptr);
    EXPECT_EQ(RMRCRestraintForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
    wait_motion(count);
    EXPECT_EQ(testing::arm_error(), 0);
    const PoseMatrix end = pose();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(end.m[4 * i + 3], target[i], 0.5) << i;
    // The restraint was typed as 20 degrees and sent in radians, about 0.349; the measured angle
    // is converted back for the comparison.
    EXPECT_NEAR(angles()[2] / kRadPerDeg, 20.0, 0.5);
}

TEST_F(SevenAxisArm, OrientationTargetSendsTheTypedCellsWithThePositionOfTheSet) {
    bend();
    // ask_restraints opens no dialog for this mode, so ShowSubForm returns by itself and needs no
    // ModalHarness.
    ASSERT_EQ(zr_mod_jou(kLiveArm, ZR_JOU_TIP_RESTRICT), 0);
    const PoseMatrix start = pose();
    RMRCNOAForm::Instance().ShowSubForm(1);
    QApplication::processEvents();
    RMRCNOAForm* form = RMRCNOAForm::Loaded();
    ASSERT_NE(form, nullptr) << "no restraint dialog in this mode";
    EXPECT_EQ(RMRCRestraintForm::Loaded(), nullptr);
    EXPECT_EQ(RMRCAllRestraintForm::Loaded(), nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Tip coordinates"));
    // Nine cells map onto a matrix with four columns, skipping the position column: cell 5 (row 1,
    // column 2) shows element 6.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(Prefilled(form->Text1(3 * r + c)->text(), start.m[4 * r + c], 6)) << r << c;
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(0));
    // Return in the last cell moves the focus to the Set button without pressing it; the form is
    // still needed for the steps below.
    QTest::keyClick(form->Text1(8), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->Command1.get());

    // A turned copy of the measured pose remains a proper rotation, which nine freely chosen
    // numbers would not be.
    const PoseMatrix target = turned_about_approach(start, 15.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) type_into(form->Text1(3 * r + c), shown(target.m[4 * r + c], 6));
    ScriptedResponder responder{MsgResult::Ok};
    const int32_t count = completions();
    form->Command1->click();
    EXPECT_EQ(RMRCNOAForm::Loaded(), nullptr);
    wait_motion(count);
    EXPECT_EQ(testing::arm_error(), 0);
    const PoseMatrix end = pose();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(end.m[4 * r + c], target.m[4 * r + c], 0.002) << r << c;
        // The position is never typed here: SetTipTarget reads the pose again and overwrites the
        // nine rotation elements, so the position column sent is the one measured at the Set.
        EXPECT_NEAR(end.m[4 * r + 3], start.m[4 * r + 3], 0.5) << "position kept, row " << r;
    }
}

TEST_F(SevenAxisArm, WholePoseWithAllRestraintsAndTheirOwnBoxes) {
    bend();
    // In this mode ask_restraints opens the dialog with seven fields in place of the single S3
    // field.
    ASSERT_EQ(zr_mod_jou(kLiveArm, ZR_JOU_ALL_AXIS), 0);
    // The angles are captured by reference in the first step, so they have to outlive the Run call
    // below.
    const std::array<float, 7> now = angles();
    const int32_t sent = requests();
    ModalHarness all;
    all.Do(
           "the seven angles, focus on the first",
           [&] {
               RMRCAllRestraintForm* restraint = RMRCAllRestraintForm::Loaded();
               EXPECT_EQ(restraint->Caption(), QStringLiteral("Set restricting axis value"));
               for (int k = 0; k < 7; ++k)
                   EXPECT_TRUE(Prefilled(restraint->Text1(k)->text(), now[k] / kRadPerDeg, 1)) << k;
               EXPECT_EQ(QApplication::focusWidget(), restraint->Text1(0));
           },
           [] { return RMRCAllRestraintForm::Loaded()->isActiveWindow(); })
        .Press("RMRCAllRestraintForm.Text1(6)", Qt::Key_Down)
        .Do("Down from the last field lands on Set",
            [] { EXPECT_EQ(QApplication::focusWidget(), RMRCAllRestraintForm::Loaded()->Command1.get()); })
        .Type("RMRCAllRestraintForm.Text1(3)", QStringLiteral("1-2"))
        .Type("RMRCAllRestraintForm.Text1(5)", QStringLiteral("-."))
        .Click("RMRCAllRestraintForm.Command1");
    // Fields 3 and 5 hold unreadable text at this point, yet the dialog accepts them and the
    // target form opens; the errors surface at the Set.
    EXPECT_TRUE(all.Run([] { RMRCNOAPForm::Instance().ShowSubForm(2); }));
    QApplication::processEvents();
    RMRCNOAPForm* form = RMRCNOAPForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(RMRCAllRestraintForm::Level().AllRestraintSet, 1);
    const PoseMatrix start = pose();
    // Elements 3, 7 and 11 are positions with three decimals; the other nine are rotation elements
    // with six.
    for (int k = 0; k < 12; ++k)
        EXPECT_TRUE(Prefilled(form->Text1(k)->text(), start.m[k], k % 4 == 3 ? 3 : 6)) << k;
    {
        // The restraint fields are read in order and reading stops at the first failure, so only
        // the "1-2" of field 3 is reported, although field 5 is unreadable too.
        ScriptedResponder responder{MsgResult::Ok, MsgResult::Ok};
        form->Command1->click();
        ASSERT_EQ(responder.boxes().size(), 2u);
        EXPECT_EQ(responder.boxes()[1].text, QStringLiteral("Please input number"));
        EXPECT_EQ(responder.boxes()[1].caption, QStringLiteral("Error"));
        EXPECT_EQ(responder.boxes()[1].icon, MsgIcon::Critical);
    }
    // With field 3 readable, the next Set gets as far as the "-." of field 5, which draws the
    // other error text.
    RMRCAllRestraintForm::Loaded()->Text1(3)->setText(QStringLiteral("70"));
    {
        ScriptedResponder responder{MsgResult::Ok, MsgResult::Ok};
        form->Command1->click();
        ASSERT_EQ(responder.boxes().size(), 2u);
        EXPECT_EQ(responder.boxes()[1].text, QStringLiteral("Invalid value "));
        EXPECT_EQ(responder.boxes()[1].caption, QStringLiteral("Error")) << "no leading blank here";
    }
    // A field of the dialog has the common boxes.
    RMRCAllRestraintForm::Loaded()->Text1(5)->setText(QStringLiteral("40"));
    {
        ScriptedResponder responder{MsgResult::Ok, MsgResult::Ok};
        // The restraints now all parse, so the Set reaches the cells of the target form. The same
        // "-." gives the same text there, but a caption with a leading blank, because these cells
        // use the common boxes.
        form->Text1(7)->setText(QStringLiteral("-."));
        form->Command1->click();
        ASSERT_EQ(responder.boxes().size(), 2u);
        EXPECT_EQ(responder.boxes()[1].text, QStringLiteral("Invalid value "));
        EXPECT_EQ(responder.boxes()[1].caption, QStringLiteral(" Error"));
        EXPECT_EQ(QApplication::focusWidget(), form->Text1(7));
    }
    // Three Sets were confirmed and each stopped at a field before the move was sent, so the count
    // has not changed.
    EXPECT_EQ(requests(), sent);

    // The whole pose: 20 mm along base X and 10 degrees about the approach axis.
    PoseMatrix target = turned_about_approach(start, 10.0);
    target.m[3] += 20.0f;
    // Every cell is typed again, which also replaces the "-." left in cell 7 by the failed Set.
    for (int k = 0; k < 12; ++k) type_into(form->Text1(k), shown(target.m[k], k % 4 == 3 ? 3 : 6));
    ScriptedResponder responder{MsgResult::Ok};
    const int32_t count = completions();
    form->Command1->click();
    EXPECT_EQ(RMRCNOAPForm::Loaded(), nullptr);
    EXPECT_EQ(RMRCAllRestraintForm::Loaded(), nullptr);
    wait_motion(count);
    EXPECT_EQ(testing::arm_error(), 0);
    const PoseMatrix end = pose();
    // Positions and rotation elements have different scales, hence 0.5 for elements 3, 7 and 11
    // and 0.002 for the rest.
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(end.m[k], target.m[k], k % 4 == 3 ? 0.5 : 0.002) << k;
}

TEST_F(SevenAxisArm, NoTargetIsBuiltFromAPoseReadThatFailed) {
    bend();
    // A mode without a restraint question makes the pose read the first thing that can stop the
    // opening.
    ASSERT_EQ(zr_mod_jou(kLiveArm, ZR_JOU_TIP_RESTRICT), 0);
    // Opened while an error is pending: the pose read fails, nothing opens.
    ASSERT_EQ(zr_set_inc(kLiveArm, 5.0f), -1080);
    // The count is taken after the provoked error, so that call cannot affect the comparison.
    const int32_t sent = requests();
    {
        // No answers are scripted because the failed opening is silent; the empty box list below
        // confirms it.
        ScriptedResponder responder;
        RMRCPForm::Instance().ShowSubForm(0);
        RMRCNOAForm::Instance().ShowSubForm(1);
        RMRCNOAPForm::Instance().ShowSubForm(2);
        EXPECT_EQ(RMRCPForm::Loaded(), nullptr);
        EXPECT_EQ(RMRCNOAForm::Loaded(), nullptr);
        EXPECT_EQ(RMRCNOAPForm::Loaded(), nullptr);
        EXPECT_TRUE(responder.boxes().empty());
        EXPECT_EQ(MainPanelEnabled, -1);
        EXPECT_EQ(requests(), sent);
    }
    // The pending error is cleared so that the pose read succeeds and the orientation dialog can
    // open.
    ASSERT_EQ(zr_rst_ctl(kLiveArm), 0);
    // The error comes while the orientation dialog is open: its Set reads the
    // position, fails, says why and sends nothing.
    RMRCNOAForm::Instance().ShowSubForm(1);
    QApplication::processEvents();
    RMRCNOAForm* form = RMRCNOAForm::Loaded();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(zr_set_inc(kLiveArm, 5.0f), -1080);
    const int32_t before = requests();
    // The first Ok confirms the start, the second closes the box with the arm's error text.
    ScriptedResponder responder{MsgResult::Ok, MsgResult::Ok};
    form->Command1->click();
    ASSERT_EQ(responder.boxes().size(), 2u);
    // Only the leading code is compared, so the wording after it may change without breaking the
    // test.
    EXPECT_TRUE(responder.boxes()[1].text.startsWith(QStringLiteral("-1080")))
        << responder.boxes()[1].text.toStdString();
    EXPECT_EQ(responder.boxes()[1].caption, QStringLiteral("Error"));
    // Unlike a bad field, which keeps the dialog open for correction, a failed pose read closes it
    // through CancelTipTarget.
    EXPECT_EQ(RMRCNOAForm::Loaded(), nullptr);
    EXPECT_EQ(requests(), before);
    EXPECT_EQ(MainPanelEnabled, -1);
}

TEST_F(SixAxisArm, PositionTargetAsksNoRestraintAndKeepsS3AtZero) {
    bend();
    // With six axes ask_restraints returns before looking at the mode, so the opening needs no
    // harness.
    RMRCPForm::Instance().ShowSubForm(0);
    QApplication::processEvents();
    RMRCPForm* form = RMRCPForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(RMRCRestraintForm::Loaded(), nullptr);
    EXPECT_EQ(RMRCAllRestraintForm::Loaded(), nullptr);
    const PoseMatrix start = pose();
    // Only the third cell is retyped. The other two are sent as prefilled, rounded to three
    // decimals, which is well within the 0.5 allowed below.
    type_into(form->Text1(2), shown(start.m[11] - 25.0, 3));
    ScriptedResponder responder{MsgResult::Ok};
    const int32_t count = completions();
    form->Command1->click();
    wait_motion(count);
    EXPECT_EQ(testing::arm_error(), 0);
    const PoseMatrix end = pose();
    EXPECT_NEAR(end.m[11], start.m[11] - 25.0, 0.5);
    EXPECT_NEAR(end.m[3], start.m[3], 0.5);
    EXPECT_NEAR(end.m[7], start.m[7], 0.5);
    // The comparison is exact: the angle reported for S3 on this arm has to be zero itself, not
    // merely near it.
    EXPECT_EQ(angles()[2], 0.0f);
}

}  // namespace
}  // namespace zr70::console
