// The coordinate conversion matrix dialogs against the live arm: what they
// show of the two matrices, what Set sends (the offset keeps the rest of both
// matrices), the parse boxes, refused questions, failed reads, and a shifted
// frame pair set here that moves a played-back point by the shift.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <array>

#include "console/settings/pb_matrix_offset_form.hpp"
#include "console/settings/pb_shift_matrix_form.hpp"
#include "console/settings/tests/live_settings.hpp"

namespace zr70::console {
namespace {

using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

// A rotation about z by 90 degrees with a position: row by row n, o, a, p.
constexpr PoseMatrix kTurned = {{0, -1, 0, 100, 1, 0, 0, -50, 0, 0, 1, 25}};
// Identity rotation with the position (5, 0, -2), held in elements 3, 7 and 11. It differs from
// kTurned in rotation and position, so a mix-up of the two matrices shows up in the comparisons.
constexpr PoseMatrix kShiftedSecond = {{1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, -2}};

// Reads both matrices back through the library, so a test compares what the arm holds and not what
// a dialog displays.
class MatrixForms : public testing::LiveSettings {
  protected:
    std::pair<PoseMatrix, PoseMatrix> Matrices() const {
        PoseMatrix first{};
        PoseMatrix second{};
        zr_get_mat(ArmNo, &first, &second);
        return {first, second};
    }
};

TEST_F(MatrixForms, OffsetShowsThePositionColumnAndKeepsTheRestOfBothMatrices) {
    ASSERT_EQ(zr_set_mat(ArmNo, &kTurned, &kShiftedSecond), 0);
    Opened([] { PBMatrixOffsetForm::Instance().ShowSubForm(0); });
    PBMatrixOffsetForm* form = PBMatrixOffsetForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Coordinates conversion matrix"));
    // The three fields are elements 3, 7 and 11 of the first matrix, printed with three decimals.
    EXPECT_EQ(form->Text1(0)->text(), QStringLiteral("100.000"));
    EXPECT_EQ(form->Text1(1)->text(), QStringLiteral("-50.000"));
    EXPECT_EQ(form->Text1(2)->text(), QStringLiteral("25.000"));
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(0));

    const char* typed[3] = {"12.5", "-3", "0.25"};
    for (int i = 0; i < 3; ++i) {
        // Nothing is selected here first: the field selects its text on focus, so the keys replace
        // "100.000" instead of adding to it. Return then moves the focus on, which the next round
        // relies on.
        QTest::keyClicks(form->Text1(i), QLatin1String(typed[i]));
        QTest::keyClick(form->Text1(i), Qt::Key_Return);
    }
    // Return in the last field has to land on the button, since the next key press goes there.
    ASSERT_EQ(QApplication::focusWidget(), form->Command1.get());
    ScriptedResponder boxes{MsgResult::Ok};
    QTest::keyClick(form->Command1.get(), Qt::Key_Return);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Send conversion matrix"));
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(PBMatrixOffsetForm::Loaded(), nullptr);

    const auto [first, second] = Matrices();
    const float expected_position[3] = {12.5f, -3.0f, 0.25f};
    // Elements are stored row by row, so k % 4 == 3 picks the position and k / 4 its row: k = 7
    // expects -3, while k = 6 expects kTurned's own 0. Exact comparison works because 12.5, -3 and
    // 0.25 have exact float values.
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(first.m[k], k % 4 == 3 ? expected_position[k / 4] : kTurned.m[k]) << "first " << k;
        EXPECT_EQ(second.m[k], kShiftedSecond.m[k]) << "second " << k;
    }
}

TEST_F(MatrixForms, OffsetRefusesABadFieldAndItsQuestionSendsNothing) {
    Opened([] { PBMatrixOffsetForm::Instance().ShowSubForm(0); });
    PBMatrixOffsetForm* form = PBMatrixOffsetForm::Loaded();
    ASSERT_NE(form, nullptr);
    // Counted after the opening, so that requests made while the dialog opens don't count as sent
    // by it.
    const int32_t sent = Requests();
    // Both characters can be typed, so the text is refused only when the button parses it.
    TypeInto(form->Text1(1), QStringLiteral("2-"));
    {
        ScriptedResponder boxes{MsgResult::Ok};
        form->Command1->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Please input a number."));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
    }
    // The refusal leaves the dialog open with the focus on the field to correct.
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(1));
    TypeInto(form->Text1(1), QStringLiteral("2"));
    {
        ScriptedResponder boxes{MsgResult::Cancel};
        form->Command1->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
    }
    // Cancelling the question closes the dialog too, unlike a refused field.
    EXPECT_EQ(PBMatrixOffsetForm::Loaded(), nullptr);
    EXPECT_EQ(Requests(), sent);
}

TEST_F(MatrixForms, ShiftShowsBothMatricesCellByCellAndSendsThemAsTyped) {
    ASSERT_EQ(zr_set_mat(ArmNo, &kTurned, &kShiftedSecond), 0);
    Opened([] { PBShiftMatrixForm::Instance().ShowSubForm(1); });
    PBShiftMatrixForm* form = PBShiftMatrixForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Coordinate conversion matrix"));
    EXPECT_EQ(form->Label2(0)->text(), QStringLiteral("Input work data coordinate matrix"));
    EXPECT_EQ(form->Label2(1)->text(), QStringLiteral("Input teaching data coordinate matrix"));
    // Cells 0 to 11 are the first matrix and 12 to 23 the second, each row by row. Rotation cells
    // show six decimals and position cells three: cell 23 is element 11 of the second matrix,
    // -2.000.
    EXPECT_EQ(form->Text1(1)->text(), QStringLiteral("-1.000000"));
    EXPECT_EQ(form->Text1(3)->text(), QStringLiteral("100.000"));
    EXPECT_EQ(form->Text1(12)->text(), QStringLiteral("1.000000"));
    EXPECT_EQ(form->Text1(23)->text(), QStringLiteral("-2.000"));
    // Along each line, from the work data matrix into the teaching data matrix, and on to Set.
    form->Text1(11)->setFocus();
    QTest::keyClick(form->Text1(11), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(12));
    QTest::keyClick(form->Text1(12), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(11));
    form->Text1(23)->setFocus();
    QTest::keyClick(form->Text1(23), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->Command1.get());

    // Two failing cells: the lower-indexed one is reported and focused.
    const int32_t sent = Requests();
    TypeInto(form->Text1(20), QStringLiteral("x1"));  // the filter drops the letter
    // Each character passes the filter, but the whole is no number. TypeInto selects the old text
    // first, so the 1 left by the line above is replaced.
    TypeInto(form->Text1(20), QStringLiteral("1.2.3"));
    TypeInto(form->Text1(7), QStringLiteral(""));
    {
        ScriptedResponder boxes{MsgResult::Ok};
        form->Command1->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Please input a number."));
    }
    // Cell 20 was spoiled first, so this focus shows that the check goes by index and not by order
    // of editing.
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(7));
    EXPECT_EQ(Requests(), sent);

    // Not orthonormal, and sent so.
    PoseMatrix first{};
    PoseMatrix second{};
    // Fills all 24 cells, which also replaces the bad texts in cells 7 and 20 (12 + 8). For k = 3
    // the cells get 1.5 and -3.
    for (int k = 0; k < 12; ++k) {
        first.m[k] = static_cast<float>(k) * 0.5f;
        second.m[k] = static_cast<float>(-k);
        TypeInto(form->Text1(k), QString::number(first.m[k]));
        TypeInto(form->Text1(12 + k), QString::number(second.m[k]));
    }
    ScriptedResponder boxes{MsgResult::Ok};
    form->Command1->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Send the conversion matrix"));
    EXPECT_EQ(PBShiftMatrixForm::Loaded(), nullptr);
    EXPECT_GT(Requests(), sent);
}

TEST_F(MatrixForms, WithAnErrorPendingNeitherShows) {
    // The panel button that must get the focus back when an opening is abandoned.
    ReturnButton = 19;
    MakeErrorPending();
    ScriptedResponder boxes;
    Opened([] { PBMatrixOffsetForm::Instance().ShowSubForm(0); });
    EXPECT_EQ(PBMatrixOffsetForm::Loaded(), nullptr);
    Opened([] { PBShiftMatrixForm::Instance().ShowSubForm(1); });
    EXPECT_EQ(PBShiftMatrixForm::Loaded(), nullptr) << "unread cells are never shown as zeros";
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(FocusOnPanel(), panel_->Command1(19));
    // -1 means the panel takes input again; an open dialog would have left it at 0.
    EXPECT_EQ(MainPanelEnabled, -1);
}

TEST_F(MatrixForms, AShiftedFramePairSetHereMovesAPlayedBackPointByTheShift) {
    ServoAllOn();
    // Reads the position at the moment of the call, so it must be called only once the arm stands
    // still.
    auto tip = [&] {
        std::array<float, 3> p{};
        zr_get_xyz(ArmNo, p.data());
        return p;
    };
    // Two taught pose points on a line.
    MoveJoints({0, 20, 0, 70, 0, 40, 0});
    // MoveJoints returns only after the arm has settled, so the taught point and the tip read next
    // describe the same pose.
    ASSERT_EQ(zr_add_pnt(ArmNo, 0x710C), 0);
    const std::array<float, 3> first_point = tip();
    MoveJoints({10, 30, 0, 60, 0, 40, 0});
    ASSERT_EQ(zr_add_pnt(ArmNo, 0x710C), 0);
    const std::array<float, 3> last_point = tip();

    // Work data frame at (25, -10, 5), teaching data frame at (5, 0, 0): a shift of (20, -10, 5).
    Opened([] { PBShiftMatrixForm::Instance().ShowSubForm(1); });
    PBShiftMatrixForm* form = PBShiftMatrixForm::Loaded();
    ASSERT_NE(form, nullptr);
    // Cells 3, 7 and 11 are the work frame's position and cell 15 (12 + 3) is x of the teaching
    // frame. The other cells stay as read. The shift is the plain difference of the positions, 25
    // - 5 = 20 in x, as long as both rotations are equal.
    TypeInto(form->Text1(3), QStringLiteral("25"));
    TypeInto(form->Text1(7), QStringLiteral("-10"));
    TypeInto(form->Text1(11), QStringLiteral("5"));
    TypeInto(form->Text1(15), QStringLiteral("5"));
    {
        ScriptedResponder boxes{MsgResult::Ok};
        form->Command1->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
    }
    const float shift[3] = {20, -10, 5};

    // To the first point under rate control, then once through the points.
    ASSERT_EQ(zr_chg_pnt(ArmNo, 0x7100, 0), 0);
    ASSERT_EQ(zr_mov_pnt(ArmNo, 0), 0);
    // Read with no wait in between, so the test counts on the move call returning only when the
    // arm has arrived.
    const std::array<float, 3> approached = tip();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(approached[k], first_point[k] + shift[k], 0.1) << "first " << k;
    ASSERT_EQ(zr_ply_pnt(ArmNo, 2, 0, 0), 0);
    const std::array<float, 3> played = tip();
    // Checking the last point as well shows that the shift holds through the playback and not just
    // for the approach.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(played[k], last_point[k] + shift[k], 0.1) << "last " << k;
}

}  // namespace
}  // namespace zr70::console
