// The comment search and JUMP deletion dialogs on points taught through the
// real library: a point found by its comment becomes the current point (the
// main panel's current-ID label shows it), a JUMP record deleted is gone;
// over the stand-in the key box's parse, Esc and the close box, and the
// positive-integer boxes of the deletion.
#include "console/teaching/pb_jump_cmt_form.hpp"

#include <gtest/gtest.h>

#include "console/teaching/pb_del_jump_form.hpp"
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

class SearchAndDeleteLive : public testing::TeachingArmTest {};

// Runs the search twice against the real library: first from a different point, where Set has to
// move the arm's current point, then from the found point itself, where Set must leave it in
// place.
TEST_F(SearchAndDeleteLive, APointFoundByItsCommentBecomesTheCurrentPoint) {
    go_to_id(11);
    ASSERT_EQ(zr_set_cmt(kTeachArm, "A1"), 0);
    // Moving off point 11 matters: otherwise the closing checks for ID 11 would hold even if the
    // search did nothing.
    go_to_id(13);
    ScriptedResponder boxes;
    PBJumpCmtForm::Instance().ShowSubForm();
    ASSERT_TRUE(testing::shown("PBJumpCmtForm"));
    EXPECT_EQ(PBJumpCmtForm::Instance().Caption(), QStringLiteral("Move current point"));
    EXPECT_EQ(text_of("PBJumpCmtForm.Text2"), QString::number(key_));
    EXPECT_EQ(text_of("PBJumpCmtForm.Text1"), QString()) << "the current point has no comment";
    EXPECT_EQ(PBJumpCmtForm::Instance().focusWidget(), control<QWidget>("PBJumpCmtForm.Text2"));
    testing::press("PBJumpCmtForm.Text2", Qt::Key_Return);
    type_into("PBJumpCmtForm.Text1", QStringLiteral("A1"));
    click("PBJumpCmtForm.Command1(0)");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(panel_unlocked());
    // The label is read only after a tick driven by hand. The current_point() check that follows
    // asks for the point separately, so a stale label and a failed move can be told apart.
    panel_->Tick();
    EXPECT_EQ(panel_->Label17->text().trimmed(), QStringLiteral("11"));
    EXPECT_EQ(current_point().id, 11);

    // Opened on that point, Set at once sends its own key and comment.
    PBJumpCmtForm::Instance().ShowSubForm();
    EXPECT_EQ(text_of("PBJumpCmtForm.Text1"), QStringLiteral("A1"));
    click("PBJumpCmtForm.Command1(0)");
    EXPECT_EQ(current_point().id, 11);
    EXPECT_EQ(arm_error(), 0);
}

// Stores a record for point 12, tries the deletion once with the number left empty and once with
// 4, then reads the record again.
TEST_F(SearchAndDeleteLive, AJumpRecordDeletedIsGone) {
    give_jump_number(12, 4);
    JumpRecord record{};
    record.number = 4;
    record.conditions[0].flags = 0x01010101;
    ASSERT_EQ(zr_set_jmp(kTeachArm, key_, 12, &record), 0);
    // Reading the record back proves it was stored, so that the -1254 at the end can only come
    // from the deletion.
    ASSERT_EQ(zr_get_jmp(kTeachArm, key_, 12, &record), 0);
    ASSERT_EQ(record.number, 4);

    // One answer is scripted, for the refusal of the empty number. The deletion itself must ask
    // nothing, which the box count staying at 1 confirms.
    ScriptedResponder boxes{MsgResult::Ok};
    PBDelJumpForm::Instance().ShowSubForm();
    EXPECT_EQ(text_of("PBDelJumpForm.Text1(0)"), QString::number(key_));
    EXPECT_EQ(text_of("PBDelJumpForm.Text1(1)"), QString());
    click("PBDelJumpForm.Command1(0)");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Designate a Positive Integer."));
    EXPECT_EQ(PBDelJumpForm::Instance().focusWidget(), control<QWidget>("PBDelJumpForm.Text1(1)"));
    type_into("PBDelJumpForm.Text1(1)", QStringLiteral("4"));
    click("PBDelJumpForm.Command1(0)");
    EXPECT_EQ(boxes.boxes().size(), 1u) << "no question";
    EXPECT_EQ(PBDelJumpForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_unlocked());
    // The read still returns 0 when the point has no record; the absence shows in record.number as
    // -1254. Checking the return value alone would not reveal the deletion.
    ASSERT_EQ(zr_get_jmp(kTeachArm, key_, 12, &record), 0);
    EXPECT_EQ(record.number, -1254) << "the point keeps its number, the record is gone";
}

// ---- Over the stand-in --------------------------------------------------------

class SearchAndDeleteStandIn : public console::testing::ConsoleTest {
  protected:
    // Gives the dialogs a fixed active key, 3, and a current point whose comment is "A1", so the
    // tests need no taught points. Everything else in the point is zero.
    void SetUp() override {
        ConsoleTest::SetUp();
        lib_.on.get_key = testing::Writes(3);
        lib_.on.get_pnt = [](int32_t, TeachingPoint* p) {
            *p = TeachingPoint{};
            // Five bytes are A, 1, two blanks and the NUL. The blanks are there so that the tests
            // can see them removed, both in the box shown and in the text sent.
            std::memcpy(p->comment, "A1  ", 5);
            return 0;
        };
    }
    testing::StandInLibrary lib_;
};

// Three outcomes of the parse: "12" is sent as 12, "1.5" is sent as key 0 without a box, and "x"
// is refused with a box and sends nothing. For "x" the sent_key is not looked at.
TEST_F(SearchAndDeleteStandIn, TheKeyBoxTakesAnyCharacterAndSetParsesIt) {
    const struct {
        const char* key;
        const char* box;  // nullptr: sent
        double sent_key;
    } cases[] = {{"1.5", nullptr, 0}, {"x", "Please input an integer.", 0}, {"12", nullptr, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Forgets the calls of the case before, so the counts below belong to this case alone. The
        // comment expected after it shows that the handlers set in SetUp stay in force.
        lib_.Clear();
        ScriptedResponder boxes{MsgResult::Ok};
        PBJumpCmtForm::Instance().ShowSubForm();
        EXPECT_EQ(text_of("PBJumpCmtForm.Text1"), QStringLiteral("A1"));
        type_into("PBJumpCmtForm.Text2", QLatin1String(c.key));
        EXPECT_EQ(text_of("PBJumpCmtForm.Text2"), QLatin1String(c.key)) << "no key filter";
        click("PBJumpCmtForm.Command1(0)");
        if (c.box != nullptr) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, QLatin1String(c.box));
            EXPECT_EQ(lib_.Count("zr_jmp_cmt"), 0);
            // A refused key leaves the dialog open, so Cancel closes it before the next case opens
            // it again.
            click("PBJumpCmtForm.Command1(1)");
            continue;
        }
        ASSERT_EQ(lib_.Count("zr_jmp_cmt"), 1);
        // Argument 0 is the arm, 1 the key and 2 the comment. The comment is compared without its
        // padding blanks.
        EXPECT_EQ(lib_.CallsOf("zr_jmp_cmt")[0].Number(1), c.sent_key);
        EXPECT_EQ(lib_.CallsOf("zr_jmp_cmt")[0].Text(2), "A1");
    }
}

TEST_F(SearchAndDeleteStandIn, EscDoesNothingInTheSearchButItsCloseBoxCloses) {
    // Starting from -1, the enabled state, makes the 0 after opening attributable to the dialog,
    // and the -1 after closing to its release of the panel.
    MainPanelEnabled = -1;
    PBJumpCmtForm::Instance().ShowSubForm();
    EXPECT_EQ(MainPanelEnabled, 0);
    testing::press("PBJumpCmtForm.Text1", Qt::Key_Escape);
    ASSERT_TRUE(testing::shown("PBJumpCmtForm"));
    EXPECT_TRUE(PBJumpCmtForm::Instance().WindowStyle() & kControlBox);
    PBJumpCmtForm::Instance().close();
    // Lets events posted by close() run before the form is expected to be gone.
    QApplication::processEvents();
    EXPECT_EQ(PBJumpCmtForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_EQ(lib_.Count("zr_jmp_cmt"), 0);
}

// The focus column also decides the expected outcome: a name means one refusal box, the focus on
// that field and nothing sent, while null means key 3 and number 4 are sent without a box.
TEST_F(SearchAndDeleteStandIn, DeletionWantsPositiveWholeNumbers) {
    const struct {
        const char* key;
        const char* number;  // typed, or set as pasted where the filter drops it
        const char* focus;   // nullptr: sent
    } cases[] = {
        {"0", "4", "PBDelJumpForm.Text1(0)"},
        {"3", "0", "PBDelJumpForm.Text1(1)"},
        {"3", "-3", "PBDelJumpForm.Text1(1)"},
        {"3", "1.5", "PBDelJumpForm.Text1(1)"},
        {"3", "", "PBDelJumpForm.Text1(1)"},
        {"-", "4", "PBDelJumpForm.Text1(0)"},
        {"3", "4", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " " << c.number);
        lib_.Clear();
        ScriptedResponder boxes{MsgResult::Ok};
        PBDelJumpForm::Instance().ShowSubForm();
        type_into("PBDelJumpForm.Text1(0)", QLatin1String(c.key));
        // setText raises no key events, so "-3" and "1.5" get past the key filter and reach the
        // check made by Set.
        control<QLineEdit>("PBDelJumpForm.Text1(1)")->setText(QLatin1String(c.number));
        click("PBDelJumpForm.Command1(0)");
        if (c.focus == nullptr) {
            EXPECT_TRUE(boxes.boxes().empty());
            ASSERT_EQ(lib_.Count("zr_del_jmp"), 1);
            EXPECT_EQ(lib_.CallsOf("zr_del_jmp")[0].Number(1), 3);
            EXPECT_EQ(lib_.CallsOf("zr_del_jmp")[0].Number(2), 4);
            continue;
        }
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Designate a Positive Integer."));
        EXPECT_EQ(PBDelJumpForm::Instance().focusWidget(), control<QWidget>(c.focus));
        EXPECT_EQ(lib_.Count("zr_del_jmp"), 0);
        // Esc closes this dialog, unlike the search dialog, and so each refused case ends with the
        // form unloaded, ready for the next one.
        testing::press("PBDelJumpForm.Text1(0)", Qt::Key_Escape);
        EXPECT_EQ(PBDelJumpForm::Loaded(), nullptr);
    }
    // Right moves on like Down; Up from the key goes to Set.
    PBDelJumpForm::Instance().ShowSubForm();
    testing::press("PBDelJumpForm.Text1(0)", Qt::Key_Right);
    EXPECT_EQ(PBDelJumpForm::Instance().focusWidget(), control<QWidget>("PBDelJumpForm.Text1(1)"));
    testing::press("PBDelJumpForm.Text1(1)", Qt::Key_Up);
    // Only the final focus is checked here. The key box is the first field, so Up from it wraps
    // round to Set; the stop reached by the press before is not examined.
    testing::press("PBDelJumpForm.Text1(0)", Qt::Key_Up);
    EXPECT_EQ(PBDelJumpForm::Instance().focusWidget(), control<QWidget>("PBDelJumpForm.Command1(0)"));
}

}  // namespace
}  // namespace zr70::console
