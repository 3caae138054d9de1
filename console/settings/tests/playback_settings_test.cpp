// The playback settings dialogs against the live arm: the velocity
// coefficient's display, its one range box and its question; the two DO
// variants as a table (texts, the option the arm's state selects, the
// question and what reaches the arm); a failed read keeps the DO dialog shut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "console/settings/pb_coefficient_form.hpp"
#include "console/settings/pb_do_efficiency_form.hpp"
#include "console/settings/tests/live_settings.hpp"

namespace zr70::console {
namespace {

using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

// Adds a direct read of the arm's velocity coefficient, so that a test can check the value that
// arrived and not the text in the dialog.
class PlaybackSettings : public testing::LiveSettings {
  protected:
    float Coefficient() const {
        // Starts at 0.0, which none of the tests expects, so a read that left it alone could not
        // pass for a good one.
        float v = 0.0f;
        zr_get_pvl(ArmNo, &v);
        return v;
    }
};

TEST_F(PlaybackSettings, CoefficientShownWithThreeDecimalsAndSetAfterItsQuestion) {
    // The value is put on the arm without the dialog, so the text must come from reading it. The
    // last round leaves 0.5 on the arm, and the refused question further down relies on that.
    for (const auto& [value, shown] : {std::pair{1.0f, "1.000"}, std::pair{0.5f, "0.500"}}) {
        ASSERT_EQ(zr_vel_pnt(ArmNo, value), 0);
        Opened([] { PBCoefficientForm::Instance().ShowSubForm(); });
        PBCoefficientForm* form = PBCoefficientForm::Loaded();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), QStringLiteral("PB velocity parameter"));
        EXPECT_EQ(form->Text1->text(), QLatin1String(shown));
        EXPECT_EQ(QApplication::focusWidget(), form->Text1.get());
        form->Command2->click();
        Flush();
    }

    Opened([] { PBCoefficientForm::Instance().ShowSubForm(); });
    PBCoefficientForm* form = PBCoefficientForm::Loaded();
    ASSERT_NE(form, nullptr);
    // The request count before the refused texts. It is compared again after them and after the
    // refused question, to show that neither sent anything.
    const int32_t sent = Requests();
    // "0.009" lies just under the limit of 0.01 and "-1" is negative; the other three are not
    // numbers at all. All five get the same box.
    for (const char* text : {"0.009", "-1", "", ".", "1.2.3"}) {
        SCOPED_TRACE(text);
        TypeInto(form->Text1.get(), QLatin1String(text));
        // A new responder for each text, so the count of one box below belongs to this text alone.
        ScriptedResponder boxes{MsgResult::Ok};
        form->Command1->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Input a number greater or equal to 0.01"));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
        // The same object is still loaded: the dialog stayed open for another try and was not
        // closed and built again.
        ASSERT_EQ(PBCoefficientForm::Loaded(), form);
        EXPECT_EQ(QApplication::focusWidget(), form->Text1.get());
    }
    EXPECT_EQ(Requests(), sent);

    // Refusing the question closes the dialog and sends nothing.
    TypeInto(form->Text1.get(), QStringLiteral("0.25"));
    {
        ScriptedResponder boxes{MsgResult::Cancel};
        QTest::keyClick(form->Text1.get(), Qt::Key_Down);
        QTest::keyClick(form->Command1.get(), Qt::Key_Return);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Set PB velocity coefficient"));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Question);
    }
    EXPECT_EQ(PBCoefficientForm::Loaded(), nullptr);
    EXPECT_EQ(Requests(), sent);
    // Still the 0.5 of the last round of the first loop, not the typed 0.25. The value 0.5 has an
    // exact float form, so plain equality will do.
    EXPECT_EQ(Coefficient(), 0.5f);
    Flush();

    // 0.01 itself passes; OK sends it.
    Opened([] { PBCoefficientForm::Instance().ShowSubForm(); });
    form = PBCoefficientForm::Loaded();
    ASSERT_NE(form, nullptr);
    TypeInto(form->Text1.get(), QStringLiteral("0.01"));
    ScriptedResponder boxes{MsgResult::Ok};
    form->Command1->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Set PB velocity coefficient"));
    // 0.01 has no exact binary form, so this comparison allows for rounding.
    EXPECT_FLOAT_EQ(Coefficient(), 0.01f);
    // -1 stands for an unlocked panel; while a dialog is open the value is 0.
    EXPECT_EQ(MainPanelEnabled, -1);
}

// The two variants: texts, the routine that reads the state and the one the
// dialog sends.
struct DoVariant {
    // The number given to ShowSubForm to choose the variant.
    int16_t index;
    const char* caption;
    // The text of Option1(0); the next field is that of Option1(1). The option's index is
    // therefore the state it stands for, 0 for invalid and 1 for valid.
    const char* invalid;
    const char* valid;
    // The question follows the option chosen in the dialog, not the state the arm is in.
    const char* question_valid;
    const char* question_invalid;
    // Writes the variant's state directly, to prepare a round; the matching read below checks what
    // the dialog sent.
    int32_t (*put)(int32_t arm, int32_t on);
    int32_t (*get)(int32_t arm, int32_t* on);
};
// The texts are compared in full, so the run of blanks in "Valid   when" and the full stops that
// end just the second variant's questions have to stay.
const DoVariant kDoVariants[] = {
    {0, "Select DO inf. of Teaching data", "Turn DO status of Teaching data - Invalid",
     "Turn DO status of Teaching data - Valid", "Make DO information of Teaching data valid",
     "Make DO information of Teaching data invalid", &zr_swt_dio, &zr_get_pdo},
    {1, "Select the DO when arm is stop", "Turn DO stop Invalid when arm is stop",
     "Turn DO stop Valid   when arm is stop", "Make DO stop valid when arm is stop.",
     "Make DO stop while arm is stop invalid.", &zr_set_dlc, &zr_get_dlc},
};

TEST_F(PlaybackSettings, EachDoVariantSelectsTheArmsStateAndSendsTheChosenOne) {
    for (const DoVariant& v : kDoVariants) {
        // Each round chooses the opposite of the state it starts from, so both directions are
        // sent: 1 becomes 0, then 0 becomes 1.
        for (int32_t state : {1, 0}) {
            SCOPED_TRACE(std::string(v.caption) + (state ? " valid" : " invalid"));
            ASSERT_EQ(v.put(ArmNo, state), 0);
            Opened([&] { PBDOEfficiencyForm::Instance().ShowSubForm(v.index); });
            PBDOEfficiencyForm* form = PBDOEfficiencyForm::Loaded();
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->Caption(), QLatin1String(v.caption));
            EXPECT_EQ(form->Label1->text(), QStringLiteral("Select the DO status at playback"));
            EXPECT_EQ(form->Option1(0)->text(), QLatin1String(v.invalid));
            EXPECT_EQ(form->Option1(1)->text(), QLatin1String(v.valid));
            // The state serves as the option's index: with state 1 Option1(1) must be checked and
            // Option1(0) not.
            QRadioButton* selected = form->Option1(state);
            EXPECT_TRUE(selected->isChecked());
            EXPECT_FALSE(form->Option1(1 - state)->isChecked());
            EXPECT_EQ(QApplication::focusWidget(), selected);
            EXPECT_EQ(MainPanelEnabled, 0);

            // The other choice, Set, OK.
            form->Option1(1 - state)->click();
            ScriptedResponder boxes{MsgResult::Ok};
            form->Command1->click();
            ASSERT_EQ(boxes.boxes().size(), 1u);
            // The new choice is the opposite of the state: from state 1 the dialog asks about
            // making it invalid.
            EXPECT_EQ(boxes.boxes()[0].text, QLatin1String(state ? v.question_invalid : v.question_valid));
            EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
            EXPECT_EQ(PBDOEfficiencyForm::Loaded(), nullptr);
            // Neither of the two valid states, so a read that wrote nothing would fail the
            // comparison below.
            int32_t now = -1;
            v.get(ArmNo, &now);
            EXPECT_EQ(now, 1 - state);
            Flush();
        }
    }
    // The other variant's word is left alone: both end where the last round put them.
    int32_t pdo = -1;
    int32_t dlc = -1;
    zr_get_pdo(ArmNo, &pdo);
    zr_get_dlc(ArmNo, &dlc);
    // The last round of each variant starts from 0 and sends 1 - 0 = 1, so both words end at 1.
    EXPECT_EQ(pdo, 1);
    EXPECT_EQ(dlc, 1);
}

TEST_F(PlaybackSettings, DoDialogCancelledSendsNothingAndAFailedReadKeepsItShut) {
    Opened([] { PBDOEfficiencyForm::Instance().ShowSubForm(1); });
    PBDOEfficiencyForm* form = PBDOEfficiencyForm::Loaded();
    ASSERT_NE(form, nullptr);
    form->Option1(1)->click();
    // Taken after the option was clicked and before Set, so the refused question alone lies
    // between the two counts.
    const int32_t sent = Requests();
    {
        ScriptedResponder boxes{MsgResult::Cancel};
        form->Command1->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
    }
    EXPECT_EQ(PBDOEfficiencyForm::Loaded(), nullptr);
    EXPECT_EQ(Requests(), sent);
    Flush();

    Opened([] { PBDOEfficiencyForm::Instance().ShowSubForm(0); });
    ASSERT_NE(PBDOEfficiencyForm::Loaded(), nullptr);
    // Esc goes to the dialog itself and closes it with no question.
    QTest::keyClick(PBDOEfficiencyForm::Loaded(), Qt::Key_Escape);
    Flush();
    EXPECT_EQ(PBDOEfficiencyForm::Loaded(), nullptr);
    // The count is the same although the dialog was opened once more in between: opening it and
    // reading the state do not add to it.
    EXPECT_EQ(Requests(), sent);

    // With an error pending the state read fails: an unread state would show
    // as "Invalid" and Set would send it back.
    ReturnButton = 16;
    // Done before the error is raised, so the arm's true state is valid. A dialog that showed an
    // unread state as "Invalid" would then be plainly wrong.
    ASSERT_EQ(zr_swt_dio(ArmNo, 1), 0);
    MakeErrorPending();
    ScriptedResponder boxes;
    for (int16_t index : {int16_t(0), int16_t(1)}) {
        Opened([&] { PBDOEfficiencyForm::Instance().ShowSubForm(index); });
        EXPECT_EQ(PBDOEfficiencyForm::Loaded(), nullptr) << index;
    }
    EXPECT_TRUE(boxes.boxes().empty());
    // No button was clicked here, so the focus goes to the one set by hand in ReturnButton.
    EXPECT_EQ(FocusOnPanel(), panel_->Command1(16));
    EXPECT_EQ(MainPanelEnabled, -1);
}

}  // namespace
}  // namespace zr70::console
