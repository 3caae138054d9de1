// The modal harness: steps run inside the modal form's loop and inside the
// loop of a form it opens, boxes are answered as scripted, and each way a
// script can go wrong fails the test (a control that never shows, a box that
// never comes, a box nobody answers, steps left when the form closed, a form
// left open) without hanging it.
#include "console/testing/modal_harness.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "console/core/forms.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/program.hpp"
#include "console/testing/console_fixture.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using testing::ModalHarness;
using namespace design;

// Kept apart from the form object, so the tests can still read them after the form has unloaded
// itself.
struct AskLevel {
    int32_t Value = 0;
    int32_t InnerShown = 0;
};

constexpr FormDesign kAskDesign{"Ask", 4000, 1800, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kAskControls[] = {
    TextBox("Text1", -1, 240, 240, 1500, 360),
    Button("Command1", -1, 240, 900, 1200, 435, "Set"),
    Button("Command2", -1, 1560, 900, 1200, 435, "More"),
    Button("Command3", -1, 2880, 900, 1000, 435, "Cancel", kCancel),
};

// A modal form that asks a whole number: 0 is refused with a box, anything
// else is kept after a confirmation; "More" opens a second modal form.
class AskForm : public SingleForm<AskForm, AskLevel> {
  public:
    // The name given here is the first half of the control names in the scripts, as in
    // "AskForm.Text1".
    AskForm() : SingleForm(QStringLiteral("AskForm")) {
        BuildForm(*this, kAskDesign, kAskControls);
        Command1.on().click = [this](int) { Set(); };
        // Counted before ShowModal, which returns only when the inner form has closed; the click
        // handler stays on the stack until then.
        Command2.on().click = [](int) {
            ++Level().InnerShown;
            InnerForm().ShowModal();
        };
        Command3.on().click = [this](int) { Unload(); };
    }
    // Only declared here, because InnerAskForm is defined further down and its Instance can't be
    // called yet.
    static Form& InnerForm();
    Control<QLineEdit> Text1{this, "Text1"};
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};
    Control<QPushButton> Command3{this, "Command3"};

  private:
    // Asks one box per call. Text "0" parses but is refused, and the form stays open; "12" goes on
    // to the confirmation, where any answer but Ok returns with the form and its text untouched.
    void Set() {
        int16_t status = 0;
        const int32_t v = ParseIntegerText(Text1->text(), status);
        if (status != kParseValid || v == 0) {
            forms::ShowMessageBox(QStringLiteral("Invalid value "), QStringLiteral("Error"),
                                  MsgIcon::Critical, MsgButtons::Ok);
            return;
        }
        if (forms::ShowMessageBox(QStringLiteral("Set the value"), QStringLiteral("Confirm"),
                                  MsgIcon::Question, MsgButtons::OkCancel) != MsgResult::Ok)
            return;
        // Reached only after Ok, so a changed Value means that the operator confirmed it.
        Level().Value = v;
        Unload();
    }
};

constexpr ControlDesign kInnerControls[] = {
    TextBox("Text1", -1, 240, 240, 1500, 360),
    Button("Command1", -1, 240, 900, 1200, 435, "Close"),
};

class InnerAskForm : public SingleForm<InnerAskForm> {
  public:
    // The form's name differs from its class name, so scripts address its controls as
    // "InnerForm.Text1" and not "InnerAskForm.Text1".
    InnerAskForm() : SingleForm(QStringLiteral("InnerForm")) {
        BuildForm(*this, kAskDesign, kInnerControls);
        Command1.on().click = [this](int) { Unload(); };
    }
    Control<QLineEdit> Text1{this, "Text1"};
    Control<QPushButton> Command1{this, "Command1"};
};

Form& AskForm::InnerForm() {
    return InnerAskForm::Instance();
}

using ModalHarnessTest = testing::ConsoleTest;

TEST_F(ModalHarnessTest, StepsRunInsideTheLoopAndBoxesAreAnsweredAsScripted) {
    ModalHarness run;
    // Each Answer stands right after the step that asks its box. Type selects the old text first,
    // so "12" replaces the refused "0". The first confirmation is cancelled, which keeps the form
    // open for the second click.
    run.Type(QStringLiteral("AskForm.Text1"), QStringLiteral("0"))
        .Click(QStringLiteral("AskForm.Command1"))
        .Answer(MsgResult::Ok)
        .Do(QStringLiteral("the refused value stays"),
            [] { EXPECT_TRUE(AskForm::Loaded() && AskForm::Loaded()->IsModalShowing()); })
        .Type(QStringLiteral("AskForm.Text1"), QStringLiteral("12"))
        .Press(QStringLiteral("AskForm.Command1"), Qt::Key_Return)
        .Answer(MsgResult::Cancel)
        .Click(QStringLiteral("AskForm.Command1"))
        .Answer(MsgResult::Ok);
    EXPECT_TRUE(run.Run([] { AskForm::Instance().ShowModal(); }));
    EXPECT_EQ(AskForm::Level().Value, 12);
    EXPECT_EQ(AskForm::Loaded(), nullptr);
    // One refusal and two confirmations make three boxes. This is an ASSERT because the lines
    // below index the list.
    ASSERT_EQ(run.boxes().size(), 3u);
    EXPECT_EQ(run.boxes()[0].text, QStringLiteral("Invalid value "));
    EXPECT_EQ(run.boxes()[1].text, QStringLiteral("Set the value"));
    EXPECT_EQ(run.boxes()[2].caption, QStringLiteral("Confirm"));
}

TEST_F(ModalHarnessTest, StepsAfterOneThatOpensAModalFormRunInItsLoop) {
    ModalHarness run;
    // The click on Command2 doesn't return until the inner form closes, so the next three steps
    // can run only from the inner loop. The last step is back in the outer form, where Escape in
    // the text box triggers Command3, the cancel button, and unloads it.
    run.Click(QStringLiteral("AskForm.Command2"))
        .Do(QStringLiteral("inside the inner loop"),
            [] {
                // Inside a lambda, ASSERT leaves only the lambda; that is enough to keep the next
                // line from dereferencing null.
                ASSERT_NE(InnerAskForm::Loaded(), nullptr);
                EXPECT_TRUE(InnerAskForm::Loaded()->IsModalShowing());
                // The outer form is still modal underneath, since its own ShowModal has not
                // returned.
                EXPECT_TRUE(AskForm::Loaded()->IsModalShowing());
            })
        .Type(QStringLiteral("InnerForm.Text1"), QStringLiteral("x"))
        .Click(QStringLiteral("InnerForm.Command1"))
        .Press(QStringLiteral("AskForm.Text1"), Qt::Key_Escape);  // the cancel button
    EXPECT_TRUE(run.Run([] { AskForm::Instance().ShowModal(); }));
    EXPECT_EQ(AskForm::Level().InnerShown, 1);
    EXPECT_EQ(AskForm::Loaded(), nullptr);
    EXPECT_EQ(InnerAskForm::Loaded(), nullptr);
}

TEST_F(ModalHarnessTest, AnswersBeforeTheFirstStepAreForBoxesTheOpeningAsks) {
    ModalHarness run;
    // The Answer comes before any step, so it is ready when the opening asks its box, before a
    // form or its loop exists. Command3 then closes the form without asking anything.
    run.Answer(MsgResult::Yes).Click(QStringLiteral("AskForm.Command3"));
    bool asked = false;
    EXPECT_TRUE(run.Run([&] {
        // This box is asked outside any form's loop; asked becomes true only if the scripted Yes
        // is what the call returns.
        asked = forms::ShowMessageBox(QStringLiteral("Open it?"), QStringLiteral("Confirm"),
                                      MsgIcon::Question, MsgButtons::YesNo) == MsgResult::Yes;
        AskForm::Instance().ShowModal();
    }));
    EXPECT_TRUE(asked);
    ASSERT_EQ(run.boxes().size(), 1u);
    EXPECT_EQ(run.boxes()[0].text, QStringLiteral("Open it?"));
}

// Every case opens the same form with a script that breaks one rule, and expects Run to report it
// and return.
TEST_F(ModalHarnessTest, EachWayAScriptGoesWrongFailsTheTestAndReturns) {
    struct Case {
        const char* what;
        std::function<void(ModalHarness&)> script;
        // A part of the expected failure message, not the whole of it.
        const char* failure;
    };
    const Case cases[] = {
        {"a control that never shows",
         [](ModalHarness& run) { run.Click(QStringLiteral("AskForm.Command9")); },
         "its control did not show"},
        {"a box that never comes",
         [](ModalHarness& run) {
             // Typing asks no box, so the Answer that follows has nothing to answer. The value is
             // never submitted, and Command3 would close the form without a box too.
             run.Type(QStringLiteral("AskForm.Text1"), QStringLiteral("5"))
                 .Answer(MsgResult::Ok)
                 .Click(QStringLiteral("AskForm.Command3"));
         },
         "no box was asked"},
        {"a box nobody answers",
         [](ModalHarness& run) {
             // The "0" makes Command1 ask the refusal box, but the step after it is a click and
             // not an Answer.
             run.Type(QStringLiteral("AskForm.Text1"), QStringLiteral("0"))
                 .Click(QStringLiteral("AskForm.Command1"))
                 .Click(QStringLiteral("AskForm.Command3"));
         },
         "a box that no step answers"},
        {"steps left when the form closed",
         [](ModalHarness& run) {
             // Command3 unloads the form, so the Type step is still queued when the modal loop
             // ends.
             run.Click(QStringLiteral("AskForm.Command3"))
                 .Type(QStringLiteral("AskForm.Text1"), QStringLiteral("1"));
         },
         "the form closed before it"},
        {"a form left open",
         [](ModalHarness& run) { run.Type(QStringLiteral("AskForm.Text1"), QStringLiteral("1")); },
         "stayed open after the last step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalHarness run;
        c.script(run);
        // Catches the failure that Run reports, so this test passes because of it. The macro wants
        // exactly one non-fatal failure containing the text: a script that caused two, or none,
        // would fail here.
        EXPECT_NONFATAL_FAILURE(run.Run([] { AskForm::Instance().ShowModal(); }), c.failure);
        ASSERT_FALSE(run.failures().empty());
        // Puts the form and its level values back to the design state, so a case that ended with
        // the form open or text typed can't affect the next one.
        ResetConsole();
    }
}

}  // namespace
}  // namespace zr70::console
