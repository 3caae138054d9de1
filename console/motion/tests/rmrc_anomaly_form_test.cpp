// The relative tip move dialog against the real library, host and core: its
// four variants as a table (caption, labels, units, fresh zeros), a shift
// along the tool's approach axis and along base Z, a turn of the orientation
// by the typed degrees, and the refusals that send nothing.
#include "console/motion/rmrc_anomaly_form.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>

#include "console/motion/tests/live_arm.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;
using testing::completions;
using testing::kRadPerDeg;
using testing::pose;
using testing::requests;

using TipMoveArm = testing::LiveArmTest<7>;

// Handles the events that showing the dialog has queued, so that focus and texts can be checked at
// once. The result is null when no dialog is loaded.
RMRCAnomalyForm* open_variant(int16_t index) {
    RMRCAnomalyForm::Instance().ShowSubForm(index);
    QApplication::processEvents();
    return RMRCAnomalyForm::Loaded();
}

// The angle in degrees of the rotation that takes the orientation of a to that of b.
double turn_degrees(const PoseMatrix& a, const PoseMatrix& b) {
    // The sum of the products of matching elements is the trace of the relative rotation, 1 + 2
    // cos(angle). The fourth column, the position, is left out.
    double trace = 0.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) trace += a.m[4 * r + c] * b.m[4 * r + c];
    // For a turn of 10 degrees the trace is about 2.970 and the cosine 0.985. Rounding can push
    // the cosine of two equal orientations just above 1, where acos gives NaN, hence the clamp.
    return std::acos(std::clamp((trace - 1.0) / 2.0, -1.0, 1.0)) / kRadPerDeg;
}

TEST_F(TipMoveArm, VariantsSetCaptionLabelsAndUnitsAndStartFromZeros) {
    const struct {
        int16_t index;
        const char* caption;
        const char* title;
        const char* names[3];
        const char* unit;
    } cases[] = {
        {7, "Base position deviation", "Input Base position deviation", {"dX", "dY", "dZ"}, "[mm]"},
        {8,
         "Base orientation deviation",
         "Input Base orientation deviation",
         {"dYAW", "dPITCH", "dROLL"},
         "[deg]"},
        {9, "Tip position deviation", "Input Tip position deviation", {"dx", "dy", "dz"}, "[mm]"},
        {10,
         "Tip orientation deviation",
         "Input Tip orientation deviation",
         {"dyaw", "dpitch", "droll"},
         "[deg]"},
    };
    // Compared again at the end of the test: opening, Esc, Cancel, a refused text and a declined
    // confirmation must together leave the counter where it was. The fixture has stopped the
    // status loop's timer, so its ticks add nothing in between.
    const int32_t sent = requests();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Each variant opens twice: the first opening leaves a typed 12 behind and ends with Esc,
        // the second must show zeros again and ends with Cancel.
        for (int opening = 0; opening < 2; ++opening) {
            RMRCAnomalyForm* form = open_variant(c.index);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->Caption(), QLatin1String(c.caption));
            EXPECT_EQ(form->Label1->text(), QLatin1String(c.title));
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(form->Label2(i)->text(), QLatin1String(c.names[i]));
                EXPECT_EQ(form->Label3(i)->text(), QLatin1String(c.unit));
                EXPECT_EQ(form->Text1(i)->text(), QStringLiteral("0.000")) << "never the previous input";
            }
            EXPECT_EQ(QApplication::focusWidget(), form->Text1(0));
            EXPECT_EQ(MainPanelEnabled, 0);
            QTest::keyClicks(form->Text1(0), QStringLiteral("12"));
            // Esc in a field closes without a confirmation; Cancel too.
            ScriptedResponder responder;
            if (opening == 0) {
                QTest::keyClick(form->Text1(1), Qt::Key_Escape);
            } else {
                QTest::mouseClick(form->Command2.get(), Qt::LeftButton);
            }
            EXPECT_TRUE(responder.boxes().empty());
            EXPECT_EQ(RMRCAnomalyForm::Loaded(), nullptr);
            EXPECT_EQ(MainPanelEnabled, -1);
            // Carries out deletions queued with deleteLater, which processEvents alone does not do
            // here, so that no closed dialog lives on into the next opening.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A bad text after a good one: its box, its focus, nothing sent; Cancel
    // at the confirmation closes and sends nothing either.
    RMRCAnomalyForm* form = open_variant(9);
    // The answers are used in order: Ok for the number message, Cancel for the confirmation.
    ScriptedResponder responder{MsgResult::Ok, MsgResult::Cancel};
    form->Text1(0)->setText(QStringLiteral("5"));
    // The text starts with a valid number, so this also checks that the field is judged as a whole
    // and not by its leading digits.
    form->Text1(1)->setText(QStringLiteral("5-"));
    form->Command1->click();
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Please input a number."));
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(1));
    form->Text1(1)->setText(QStringLiteral("5"));
    form->Command1->click();
    // One more box and no second number message: the corrected field passes, and so does the
    // third, still at its opening 0.000.
    ASSERT_EQ(responder.boxes().size(), 2u);
    EXPECT_EQ(responder.boxes()[1].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(RMRCAnomalyForm::Loaded(), nullptr);
    EXPECT_EQ(requests(), sent);
}

TEST_F(TipMoveArm, PositionDeviationsMoveTheTipAlongTheToolAxisOrBaseZ) {
    bend();
    const struct {
        int16_t index;
        int field;
        bool along_approach;  // the tool's approach axis, else base Z
    } cases[] = {{9, 2, true}, {7, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Read anew for each case, since the second move starts where the first one ended.
        const PoseMatrix start = pose();
        RMRCAnomalyForm* form = open_variant(c.index);
        ASSERT_NE(form, nullptr);
        // Taking the focus selects the field's text, so the typed 10 replaces 0.000 instead of
        // being added to it.
        form->Text1(c.field)->setFocus();
        QTest::keyClicks(form->Text1(c.field), QStringLiteral("10"));
        // Return in the last field only moves the focus to Command1; a second Return there starts
        // the move.
        QTest::keyClick(form->Text1(c.field), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), form->Command1.get());
        ScriptedResponder responder{MsgResult::Ok};
        // Must be read before the start. Taken afterwards, it could already include this move, and
        // wait_motion would poll for a further completion until its bound runs out, at least 30 s.
        const int32_t count = completions();
        QTest::keyClick(form->Command1.get(), Qt::Key_Return);
        ASSERT_EQ(responder.boxes().size(), 1u);
        EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Arm is starting to move."));
        wait_motion(count);
        EXPECT_EQ(testing::arm_error(), 0);
        const PoseMatrix end = pose();
        for (int r = 0; r < 3; ++r) {
            // Column 2 of the starting pose is the approach axis in base coordinates, so each row
            // expects 10 mm times its component: -0.6 gives -6 mm. The base variant expects the
            // whole 10 mm in row 2 and nothing in the others.
            const double expected = c.along_approach ? 10.0 * start.m[4 * r + 2] : (r == 2 ? 10.0 : 0.0);
            EXPECT_NEAR(end.m[4 * r + 3] - start.m[4 * r + 3], expected, 0.1) << "row " << r;
        }
        EXPECT_LT(turn_degrees(start, end), 0.05) << "orientation kept";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TipMoveArm, OrientationDeviationsTurnTheTipByTheTypedDegrees) {
    bend();
    for (int16_t index : {8, 10}) {
        SCOPED_TRACE(index);
        const PoseMatrix start = pose();
        RMRCAnomalyForm* form = open_variant(index);
        ASSERT_NE(form, nullptr);
        // Field 1 is the pitch in both variants. setText replaces the zeros, so no focus or
        // selection is needed.
        form->Text1(1)->setText(QStringLiteral("10"));
        ScriptedResponder responder{MsgResult::Ok};
        const int32_t count = completions();
        form->Command1->click();
        wait_motion(count);
        EXPECT_EQ(testing::arm_error(), 0);
        const PoseMatrix end = pose();
        // The angle between two orientations is the same whether the turn was made about base or
        // tip axes, so one check serves both variants.
        EXPECT_NEAR(turn_degrees(start, end), 10.0, 0.05);
        // The turn must pivot about the tip: the position column may not move with it.
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(end.m[4 * r + 3], start.m[4 * r + 3], 0.1) << "tip kept";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace zr70::console
