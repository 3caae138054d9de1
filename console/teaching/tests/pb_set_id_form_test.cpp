// The point ID, key and comment dialogs on points taught through the real
// library: a point found by its ID becomes the current point (the main
// panel's current-ID label shows it), a key that no teaching data has is
// refused by the arm, not by the dialog, and a comment typed and set reads
// back; over the stand-in the boxes, the byte limit and the failed reads.
#include "console/teaching/pb_set_id_form.hpp"

#include <gtest/gtest.h>

#include "console/core/ansi_text.hpp"
#include "console/teaching/pb_set_cmt_form.hpp"
#include "console/teaching/pb_set_key_form.hpp"
#include "console/teaching/tests/teaching_arm.hpp"
#include "console/testing/standin_library.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;
using testing::click;
using testing::control;
using testing::kTeachArm;
using testing::text_of;
using testing::type_into;

class PointDialogsLive : public testing::TeachingArmTest {};

// Follows an ID from the dialog through the arm to the panel label, then checks that declining the
// question changes nothing.
TEST_F(PointDialogsLive, APointFoundByItsIdBecomesTheCurrentPoint) {
    ScriptedResponder boxes{MsgResult::Ok};
    PBSetIDForm::Instance().ShowSubForm();
    ASSERT_TRUE(testing::shown("PBSetIDForm"));
    EXPECT_EQ(text_of("PBSetIDForm.Label3"), QString::number(key_));
    EXPECT_EQ(text_of("PBSetIDForm.Text1"), QStringLiteral("13"));
    // The leading zero tells text from number: the question quotes "012" as typed, while the point
    // reached has ID 12.
    type_into("PBSetIDForm.Text1", QStringLiteral("012"));
    click("PBSetIDForm.Command1");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              QStringLiteral("Change the current point into ID 012 registered point."));
    EXPECT_TRUE(panel_unlocked());
    // Ticked by hand so that the panel takes up the new current point before its label is read.
    panel_->Tick();
    EXPECT_EQ(panel_->Label17->text().trimmed(), QStringLiteral("12"));
    EXPECT_EQ(current_point().id, 12);

    // Cancel on the question: the current point stays.
    boxes.Answer(MsgResult::Cancel);
    PBSetIDForm::Instance().ShowSubForm();
    type_into("PBSetIDForm.Text1", QStringLiteral("11"));
    click("PBSetIDForm.Command1");
    // Cancel on the question closes the dialog too, unlike a refused input, which leaves it open.
    EXPECT_EQ(PBSetIDForm::Loaded(), nullptr);
    EXPECT_EQ(current_point().id, 12);
}

TEST_F(PointDialogsLive, AKeyWithoutTeachingDataIsTheArmsToRefuse) {
    // No answer is queued, as the key dialog is expected to send without showing a box.
    ScriptedResponder boxes;
    PBSetKeyForm::Instance().ShowSubForm();
    EXPECT_EQ(text_of("PBSetKeyForm.Text1"), QString::number(key_));
    type_into("PBSetKeyForm.Text1", QStringLiteral("7"));
    testing::press("PBSetKeyForm.Text1", Qt::Key_Return);
    testing::press("PBSetKeyForm.Command1(0)", Qt::Key_Return);
    EXPECT_TRUE(boxes.boxes().empty()) << "sent without a question or a box";
    // The dialog closes although the arm refuses the key; the refusal shows up only as an arm
    // error, which the panel then displays.
    EXPECT_EQ(PBSetKeyForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_unlocked());
    EXPECT_NE(arm_error(), 0);
    panel_->Tick();
    EXPECT_TRUE(panel_->Label30->text().startsWith(QString::number(arm_error()))) << "shown on the panel";
    // Clears the arm's error before going on; the key read next must still be the one from before
    // the refused change.
    ASSERT_EQ(zr_rst_ctl(kTeachArm), 0);
    int32_t key = 0;
    ASSERT_EQ(zr_get_key(kTeachArm, &key), 0);
    EXPECT_EQ(key, key_);

    // A number beyond 32 bits is the dialog's to refuse.
    boxes.Answer(MsgResult::Ok);
    PBSetKeyForm::Instance().ShowSubForm();
    // Far above 2147483647, the largest signed 32-bit number, so it cannot be passed on as a key
    // and the dialog has to stop it.
    type_into("PBSetKeyForm.Text1", QStringLiteral("99999999999"));
    click("PBSetKeyForm.Command1(0)");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The trailing blank here and the leading blank in the caption are part of the expected texts.
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Invalid value "));
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral(" Error"));
    EXPECT_TRUE(testing::shown("PBSetKeyForm"));
}

TEST_F(PointDialogsLive, ACommentTypedIsTheCurrentPointsComment) {
    // Stores a known comment first, so that the field can be seen to open with the arm's value.
    ASSERT_EQ(zr_set_cmt(kTeachArm, "B7"), 0);
    ScriptedResponder boxes;
    PBSetCmtForm::Instance().ShowSubForm();
    EXPECT_EQ(PBSetCmtForm::Instance().Caption(), QStringLiteral("Set comment"));
    EXPECT_EQ(text_of("PBSetCmtForm.Label1"), QStringLiteral("Set the comment. (up to 32 bytes)"));
    EXPECT_EQ(text_of("PBSetCmtForm.Text1"), QStringLiteral("B7"));
    type_into("PBSetCmtForm.Text1", QStringLiteral("weld start  "));
    click("PBSetCmtForm.Command1(0)");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(panel_unlocked());
    EXPECT_STREQ(current_point().comment, "weld start") << "trailing blanks removed";
    PBSetCmtForm::Instance().ShowSubForm();
    // An empty text is a valid input: it is sent and clears the stored comment.
    type_into("PBSetCmtForm.Text1", QString());
    click("PBSetCmtForm.Command1(0)");
    EXPECT_STREQ(current_point().comment, "");
}

// ---- Over the stand-in --------------------------------------------------------

class PointDialogsStandIn : public console::testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // Hands back key 3 even along with a failure, so only the result tells the form that the
        // read went wrong.
        lib_.on.get_key = [this](int32_t, int32_t* key) {
            *key = 3;
            return key_result_;
        };
        lib_.on.get_pnt = [this](int32_t, TeachingPoint* p) {
            // On failure the caller's point is left untouched, so whatever it held before the call
            // must not be offered as an ID or comment.
            if (pnt_result_ == 0) *p = point_;
            return pnt_result_;
        };
    }
    testing::StandInLibrary lib_;
    TeachingPoint point_{};
    int32_t key_result_ = 0;
    int32_t pnt_result_ = 0;
};

TEST_F(PointDialogsStandIn, IdBoxesAndADecimalPointPasted) {
    point_.id = 5;
    const struct {
        // Put in with setText, which sends no key events, so texts can get into the field that
        // typing might not produce.
        const char* text;  // set as pasted
        const char* box;
        const char* caption;
        // Negative marks the rows where no call may go out, which leaves 0 free as an expected
        // argument.
        double sent;  // -1: nothing
    } cases[] = {
        {"", "Please input an integer.", "Error", -1},
        {"99999999999", "Invalid value.", "Error", -1},
        {"4.5", "Change the current point into ID 4.5 registered point.", "Confirm", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        lib_.Clear();
        ScriptedResponder boxes{MsgResult::Ok};
        PBSetIDForm::Instance().ShowSubForm();
        control<QLineEdit>("PBSetIDForm.Text1")->setText(QLatin1String(c.text));
        click("PBSetIDForm.Command1");
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QLatin1String(c.box));
        EXPECT_EQ(boxes.boxes()[0].caption, QLatin1String(c.caption));
        if (c.sent < 0) {
            EXPECT_EQ(lib_.Count("zr_chg_pnt"), 0);
            EXPECT_TRUE(testing::shown("PBSetIDForm"));
            // The dialog stays open after a refusal, so it is closed here before the next row
            // opens it.
            click("PBSetIDForm.Command2");
        } else {
            ASSERT_EQ(lib_.Count("zr_chg_pnt"), 1);
            EXPECT_EQ(lib_.CallsOf("zr_chg_pnt")[0].Number(1), 0x7104);
            EXPECT_EQ(lib_.CallsOf("zr_chg_pnt")[0].Number(2), c.sent);
        }
    }
    // Asked also while the operator works by keyboard.
    KeyOperation = 1;
    // Unlike the attribute editor, this dialog must still ask with KeyOperation at 1. The field is
    // left as it opened, with the ID 5 from point_.
    ScriptedResponder boxes{MsgResult::Ok};
    PBSetIDForm::Instance().ShowSubForm();
    click("PBSetIDForm.Command1");
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

// Fails the two reads in turn. The ID dialog needs both the key and the point, so it is tried in
// each stage; the key dialog is tried with the key read failing, the comment dialog with the point
// read failing.
TEST_F(PointDialogsStandIn, FailedReadsOpenNothing) {
    key_result_ = -1002;
    PBSetIDForm::Instance().ShowSubForm();
    PBSetKeyForm::Instance().ShowSubForm();
    EXPECT_EQ(PBSetIDForm::Loaded(), nullptr);
    EXPECT_EQ(PBSetKeyForm::Loaded(), nullptr);
    key_result_ = 0;
    pnt_result_ = -1002;
    PBSetIDForm::Instance().ShowSubForm();
    PBSetCmtForm::Instance().ShowSubForm();
    EXPECT_EQ(PBSetIDForm::Loaded(), nullptr) << "no ID 0 offered from a failed read";
    EXPECT_EQ(PBSetCmtForm::Loaded(), nullptr);
    EXPECT_EQ(lib_.Count("zr_chg_pnt") + lib_.Count("zr_act_pnt") + lib_.Count("zr_set_cmt"), 0);
}

TEST_F(PointDialogsStandIn, CommentByteLimit) {
    // Three bytes, so the terminating zero is copied as well.
    std::memcpy(point_.comment, "AB", 3);
    PBSetCmtForm::Instance().ShowSubForm();
    auto* field = control<QLineEdit>("PBSetCmtForm.Text1");
    EXPECT_EQ(field->text(), QStringLiteral("AB"));
    const QString kanji = QString::fromUtf8("\xE6\xBC\xA2");  // a double-byte character
    // The limit is 32 bytes, with the kanji counted as two although its UTF-8 form has three: 30 +
    // 2 = 32 is taken, 31 + 2 = 33 is not. Selected characters are replaced and so do not count:
    // 32 - 2 + 1 = 31 lets "b" in, while 32 + 1 = 33 without a selection is refused.
    const struct {
        QString text;
        int selected;
        QString typed;
        bool taken;
    } cases[] = {
        {QString(31, QLatin1Char('a')), 0, QStringLiteral("b"), true},
        {QString(31, QLatin1Char('a')), 0, kanji, false},
        {QString(30, QLatin1Char('a')), 0, kanji, true},
        {QString(32, QLatin1Char('a')), 2, QStringLiteral("b"), true},
        {QString(32, QLatin1Char('a')), 0, QStringLiteral("b"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        field->setText(c.text);
        field->setFocus(Qt::OtherFocusReason);
        // The last characters selected, or the cursor at the end.
        field->setSelection(static_cast<int>(c.text.size()) - c.selected, c.selected);
        // The check below looks for the typed character at the end of the text, so the cursor has
        // to stand there.
        if (c.selected == 0) field->setCursorPosition(static_cast<int>(c.text.size()));
        // Only the difference is compared, so beeps from earlier cases do not matter.
        const int before = BeepCount();
        // Built by hand because the kanji has no key code of its own; the character travels in the
        // event's text.
        QKeyEvent key(QEvent::KeyPress, c.typed == kanji ? Qt::Key_unknown : Qt::Key_B, Qt::NoModifier,
                      c.typed);
        QApplication::sendEvent(field, &key);
        // The text before is all "a", so an ending in "b" or the kanji can only come from this key
        // press.
        EXPECT_EQ(field->text().endsWith(c.typed), c.taken);
        EXPECT_EQ(BeepCount() - before, c.taken ? 0 : 1);
    }
    // A pasted text longer than 32 bytes is cut at a character boundary.
    field->setText(QString(31, QLatin1Char('a')) + kanji);
    click("PBSetCmtForm.Command1(0)");
    ASSERT_EQ(lib_.Count("zr_set_cmt"), 1);
    // 31 + 2 = 33 bytes is one too many, and the whole kanji goes: 31 bytes are sent, not 32 with
    // half a character at the end.
    EXPECT_EQ(lib_.CallsOf("zr_set_cmt")[0].Text(1), std::string(31, 'a'));
}

}  // namespace
}  // namespace zr70::console
