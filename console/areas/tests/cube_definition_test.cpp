// The interference-area definition dialogs against the real library, host and
// core: corners typed and a tip move stopped by the valid box, corners and a
// centre taught while the main panel stays usable, the area number's check,
// the overwrite question, the value fields' boxes, and Set and Cancel of the
// teaching dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <array>

#include "console/areas/cube_effect_form.hpp"
#include "console/areas/cube_info_form.hpp"
#include "console/areas/cube_length_form.hpp"
#include "console/areas/cube_set_form.hpp"
#include "console/areas/cube_teach_form.hpp"
#include "console/core/popup_menu.hpp"
#include "console/motion/tests/live_arm.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;
using testing::arm_error;
using testing::completions;
using testing::kLiveArm;
using testing::requests;

using SevenAxisArm = testing::LiveArmTest<7>;

// Selects the old text first, so that the typed keys replace it. The keys go through the field's
// own key handling, which a plain setText would bypass.
void type_into(QLineEdit* box, const QString& text) {
    box->setFocus();
    SelectAllText(box);
    QTest::keyClicks(box, text);
}

// The focus where the operator sees it, once the shown dialog is active.
QWidget* focus() {
    QApplication::processEvents();
    return QApplication::focusWidget();
}

// Reads the tip straight from the library, so that what a form shows is compared with a source
// outside the form.
std::array<float, 3> tip() {
    std::array<float, 3> xyz{};
    zr_get_xyz(kLiveArm, xyz.data());
    return xyz;
}

::CubeInfo area(int32_t n) {
    ::CubeInfo info{};
    EXPECT_EQ(zr_inf_cub(kLiveArm, n, &info), 0);
    return info;
}

QString mm(double value) {
    return QString::number(value, 'f', 3);
}

// A tip coordinate as a form shows it: its own read of the tip, which the servo's
// last microns of creep at rest can set apart from the test's read.
constexpr double kTipReadsApartMm = 0.01;
::testing::AssertionResult shows_mm(const QString& text, float value) {
    // Formats the parsed number again and compares the texts: "12.5" becomes "12.500" and is
    // refused, as is a text that is no number, since it parses as 0 and becomes "0.000".
    if (text != mm(text.toDouble()))
        return ::testing::AssertionFailure() << "not in mm with 3 decimals: " << text.toStdString();
    if (std::fabs(text.toDouble() - value) > kTipReadsApartMm)
        return ::testing::AssertionFailure() << text.toStdString() << " is not " << value;
    return ::testing::AssertionSuccess();
}

// Polls (bounded) until the motion started after count has ended or the arm
// has an error.
bool motion_ends(int32_t count) {
    // An arm error also counts as an end, so a true result does not mean that the target was
    // reached; the caller checks arm_error() itself. The limit on polls keeps a motion that never
    // ends from hanging the test.
    for (int poll = 0; poll < testing::kMotionPolls; ++poll) {
        if (completions() != count || arm_error() != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(testing::kPollMs));
    }
    return false;
}

class CubeDefinition : public SevenAxisArm {
  protected:
    // A base-coordinate tip move of dx mm, to its end or its error.
    void move_x(float dx) {
        // The count is taken before the move is sent. Taken afterwards, it could already include a
        // short move that has ended, and the wait would then run out.
        const int32_t count = completions();
        ASSERT_EQ(zr_mov_XYZ(kLiveArm, dx, 0.0f, 0.0f, 1), 0);
        // An ASSERT in this helper leaves only the helper, not the test that called it, so the
        // tests check the arm error or the tip position after each move.
        ASSERT_TRUE(motion_ends(count));
        ASSERT_TRUE(testing::settle(100));
        // The panel is ticked by hand once the arm is at rest, before a test reads the error text
        // from its label.
        panel_->Tick();
    }
};

// Runs one box through its whole use: typed into the dialog, crossed freely while invalid, made
// valid in the second dialog, then met by the same move again. Since the move and the box are the
// same both times, only the valid flag can explain the stop.
TEST_F(CubeDefinition, TypedCornersMakeABoxThatStopsATipMoveOnceValid) {
    bend();
    const std::array<float, 3> p = tip();
    // A box ahead of the tip in x, which a move of 120 mm in x passes through.
    const double max[3] = {p[0] + 90.0, p[1] + 50.0, p[2] + 50.0};
    const double min[3] = {p[0] + 40.0, p[1] - 50.0, p[2] - 50.0};

    // Opened from the panel: "Interfered area", "Set Interfered area", "Designate CUBE".
    {
        ScriptedMenuChooser menus;
        // The choice must be scripted before the click, because the click itself opens the menu.
        // The block ends the script's life before the rest of the test.
        menus.Pick(QStringLiteral("InterfereSubMenu(0)"));
        panel_->Command1(27)->click();
    }
    CubeSetForm* form = CubeSetForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Set CUBE"));
    // 0 is the locked panel and -1 the usable one; the -1 is checked again after Set has closed
    // the dialog.
    EXPECT_EQ(MainPanelEnabled, 0);
    EXPECT_EQ(focus(), form->Text3.get());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form->Text1(i)->text(), QStringLiteral("0.000"));
        EXPECT_FALSE(form->Text1(i)->isEnabled());
        EXPECT_FALSE(form->Text2(i)->isEnabled());
    }
    EXPECT_FALSE(form->Command1(0)->isEnabled());

    ScriptedResponder responder;
    type_into(form->Text3.get(), QStringLiteral("5"));
    // Return in the number field only moves the focus to "Set No." and does not press it, hence
    // the separate click below.
    QTest::keyClick(form->Text3.get(), Qt::Key_Return);
    ASSERT_EQ(focus(), form->Command2.get());
    form->Command2->click();
    EXPECT_TRUE(responder.boxes().empty()) << "a free area is not questioned";
    ASSERT_EQ(focus(), form->Text1(0));
    // The operator's way through the fields: Max x, y, z, then Min x, y, z.
    for (int i = 0; i < 6; ++i) {
        QLineEdit* box = i < 3 ? form->Text1(i) : form->Text2(i - 3);
        ASSERT_EQ(focus(), box) << i;
        // Nothing is selected here, unlike in type_into. Each field still holds "0.000", so the
        // corners come out right only if the field has its text selected when the focus arrives;
        // otherwise the digits would be added to the old text.
        QTest::keyClicks(box, mm(i < 3 ? max[i] : min[i - 3]));
        // Down from Max z leads to Min x and Down from Min z to Set, so six rounds of this loop
        // end on the Set button.
        QTest::keyClick(box, Qt::Key_Down);
    }
    ASSERT_EQ(focus(), form->Command1(0));
    QTest::keyClick(form->Command1(0), Qt::Key_Return);
    EXPECT_TRUE(responder.boxes().empty()) << "sent without a question";
    EXPECT_EQ(CubeSetForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_EQ(panel_->focusWidget(), panel_->Command1(27));

    // Read back from the controller, since the dialog is gone by now. The tolerance of 0.001
    // allows for the rounding to three decimals in the typed text and for the conversion to float.
    const ::CubeInfo defined = area(5);
    EXPECT_EQ(defined.state, 1);
    EXPECT_EQ(defined.valid, 0) << "a definition does not make the area valid";
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(defined.first_corner[i], max[i], 0.001) << i;
        EXPECT_NEAR(defined.second_corner[i], min[i], 0.001) << i;
    }

    // Invalid, the box lets the tip through, there and back.
    move_x(120.0f);
    EXPECT_EQ(arm_error(), 0);
    EXPECT_NEAR(tip()[0], p[0] + 120.0f, 1.0);
    // The way back returns the tip to its start, so that the later move of 120 mm meets the box at
    // the same distance. The check after it is an ASSERT because the rest of the test needs an arm
    // without an error.
    move_x(-120.0f);
    ASSERT_EQ(arm_error(), 0);

    // Made valid with CubeEffectForm: "Set No." shows it invalid, "Valid" and Set.
    CubeEffectForm::Instance().ShowSubForm();
    CubeEffectForm* effect = CubeEffectForm::Loaded();
    ASSERT_NE(effect, nullptr);
    type_into(effect->Text1.get(), QStringLiteral("5"));
    effect->Command2->click();
    // Option2(1) is the invalid choice and Option2(0) the valid one. "Set No." has to load the
    // area's present flag, which the definition left at 0.
    EXPECT_TRUE(effect->Option2(1)->isChecked());
    EXPECT_TRUE(effect->Command1(0)->isEnabled());
    effect->Option2(0)->click();
    effect->Command1(0)->click();
    EXPECT_EQ(CubeEffectForm::Loaded(), nullptr);
    EXPECT_EQ(area(5).valid, 1);
    EXPECT_TRUE(responder.boxes().empty());

    move_x(120.0f);
    EXPECT_EQ(arm_error(), -2100);
    EXPECT_TRUE(panel_->Label30->text().startsWith(QStringLiteral("-2100")))
        << panel_->Label30->text().toStdString();
    // A completed move would end at 120 mm, and the box ends at 90 mm. The limit of 100 mm
    // therefore shows that the tip did not get past the box, with some room for the stopping
    // distance.
    EXPECT_LT(tip()[0], p[0] + 100.0f) << "stopped on entering the box";
}

// Teaches both corners of area 7 with a real move between them and follows the focus from step to
// step. It opens the form directly and not through the menu.
TEST_F(CubeDefinition, TeachingTakesTwoTipPositionsWhileThePanelStaysUsable) {
    bend();
    // The button that gets the focus back on closing. It is set by hand because no panel button
    // was clicked to open the dialog.
    ReturnButton = 27;
    CubeTeachForm::Instance().ShowSubForm();
    CubeTeachForm* form = CubeTeachForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("CUBE teach"));
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_TRUE(panel_->Command1(2)->isEnabled());
    EXPECT_EQ(focus(), form->Text1.get());
    EXPECT_FALSE(form->Command1(0)->isEnabled());
    EXPECT_FALSE(form->Command1(1)->isEnabled());
    EXPECT_FALSE(form->Command3(0)->isEnabled());

    ScriptedResponder responder{MsgResult::Ok};
    QTest::keyClicks(form->Text1.get(), QStringLiteral("7"));
    form->Command2->click();
    EXPECT_EQ(focus(), form->Command1(0));

    // Read before the click, while the arm rests: the dialog and the controller each take their
    // own position later, so the comparisons below need a tolerance.
    const std::array<float, 3> first = tip();
    form->Command1(0)->click();
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Set current value as Max"));
    EXPECT_EQ(responder.boxes()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(responder.boxes()[0].icon, MsgIcon::Question);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(shows_mm(form->Label2(i)->text(), first[i])) << i;
    EXPECT_EQ(focus(), form->Command1(1));
    // The state is 2 with only Max taught and becomes 6 once Min has been taught too.
    EXPECT_EQ(area(7).state, 2);

    // The arm moves between the corners, here through the library.
    const int32_t count = completions();
    // y rises while x and z fall, so the position taught as Max has the smaller y. The checks
    // below thus also show that the corners are reported in the order taught, without sorting the
    // coordinates.
    ASSERT_EQ(zr_mov_XYZ(kLiveArm, -60.0f, 40.0f, -30.0f, 1), 0);
    wait_motion(count);
    const std::array<float, 3> second = tip();
    // Makes sure that the arm really moved. Without this, the second corner's checks could pass on
    // the first position.
    ASSERT_GT(std::fabs(second[0] - first[0]), 50.0f);

    form->Command1(1)->click();
    ASSERT_EQ(responder.boxes().size(), 2u);
    EXPECT_EQ(responder.boxes()[1].text, QStringLiteral("Set current value as Min"));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(shows_mm(form->Label3(i)->text(), second[i])) << i;
    EXPECT_EQ(focus(), form->Command3(0));

    const ::CubeInfo taught = area(7);
    EXPECT_EQ(taught.state, 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(taught.first_corner[i], first[i], 0.05) << i;
        EXPECT_NEAR(taught.second_corner[i], second[i], 0.05) << i;
    }
    // Set after a teaching step closes without a question.
    form->Command3(0)->click();
    EXPECT_EQ(responder.boxes().size(), 2u);
    EXPECT_EQ(CubeTeachForm::Loaded(), nullptr);
    EXPECT_EQ(panel_->focusWidget(), panel_->Command1(27));
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_EQ(area(7).state, 6);
}

// Defines area 9 in the two halves of this dialog, lengths first and then the centre, and reads
// the result twice: from the controller and as the information dialog shows it.
TEST_F(CubeDefinition, ACentreAndSideLengthsGiveTheirLayoutAndTheInformationShowsIt) {
    bend();
    CubeLengthForm::Instance().ShowSubForm();
    CubeLengthForm* form = CubeLengthForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("CUBE length of side & teaching center point"));
    EXPECT_EQ(MainPanelEnabled, -1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(form->Text2(i)->isEnabled());

    ScriptedResponder responder{MsgResult::Ok};
    type_into(form->Text1.get(), QStringLiteral("9"));
    form->Command1->click();
    ASSERT_EQ(focus(), form->Text2(0));
    const char* sides[3] = {"100", "200", "300"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(focus(), form->Text2(i));
        QTest::keyClicks(form->Text2(i), QLatin1String(sides[i]));
        // Return leads from x to y to z and then to the button that sends the lengths, as the
        // focus checks in the loop and after it require.
        QTest::keyClick(form->Text2(i), Qt::Key_Return);
    }
    ASSERT_EQ(focus(), form->Command3.get());
    form->Command3->click();
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Set the length of sides."));
    EXPECT_EQ(focus(), form->Command2.get());
    // 16 stands here with only the lengths sent; the state becomes 24 once the centre has been
    // taught as well.
    EXPECT_EQ(area(9).state, 16);

    const std::array<float, 3> centre = tip();
    form->Command2->click();
    ASSERT_EQ(responder.boxes().size(), 2u);
    EXPECT_EQ(responder.boxes()[1].text, QStringLiteral("Set current value as the center point"));
    for (int i = 0; i < 3; ++i) {
        // The default text of a single: no fixed decimals.
        const QString text = form->Label4(i)->text();
        // Rebuilds the text with up to seven significant digits and no trailing zeros: 412.5 has
        // to appear as "412.5" and not as "412.500", unlike the labels of the Max and Min dialog.
        EXPECT_EQ(text, QString::number(static_cast<double>(text.toFloat()), 'g', 7)) << i;
        EXPECT_NEAR(text.toDouble(), centre[i], kTipReadsApartMm) << i;
    }
    EXPECT_EQ(focus(), form->Command4(0));

    const ::CubeInfo defined = area(9);
    EXPECT_EQ(defined.state, 24);
    // Compared exactly, because 100, 200 and 300 have exact float values and are not measured. The
    // centre below comes from the arm and gets a tolerance.
    EXPECT_EQ(defined.first_corner[0], 100.0f);
    EXPECT_EQ(defined.first_corner[1], 200.0f);
    EXPECT_EQ(defined.first_corner[2], 300.0f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(defined.second_corner[i], centre[i], 0.05) << i;
    form->Command4(0)->click();
    EXPECT_EQ(CubeLengthForm::Loaded(), nullptr);

    CubeInfoForm::Instance().ShowSubForm();
    CubeInfoForm* info = CubeInfoForm::Loaded();
    ASSERT_NE(info, nullptr);
    type_into(info->Text1.get(), QStringLiteral("9"));
    info->Command1->click();
    EXPECT_EQ(info->Frame3->title(), QStringLiteral("Length of sides/Center point"));
    EXPECT_EQ(info->Label2->text(), QStringLiteral("Length of sides"));
    EXPECT_EQ(info->Label4->text(), QStringLiteral("Center point"));
    EXPECT_EQ(info->Label3(0)->text(), QStringLiteral("100.000"));
    EXPECT_EQ(info->Label3(1)->text(), QStringLiteral("200.000"));
    EXPECT_EQ(info->Label3(2)->text(), QStringLiteral("300.000"));
    // The expected text is made from the stored centre and not from a new read of the tip, so it
    // can be compared exactly, without an allowance for creep.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(info->Label5(i)->text(), mm(defined.second_corner[i]));
    EXPECT_TRUE(info->Option2(2)->isChecked());
    EXPECT_TRUE(info->Option1(1)->isChecked()) << "defined, not yet valid";
}

// The area-number step of the three dialogs: the refused numbers and the box
// of each dialog; a refused number sends nothing and never becomes the area.
TEST_F(CubeDefinition, RefusedAreaNumbersShowTheRangeBoxAndAreNeverActedOn) {
    // What differs between the three dialogs. The controls are functions and not pointers, because
    // a form exists only after open has run; each call looks the loaded form up again. kept reads
    // the shared values of the form's class and buttons is the set of buttons in its refusal box.
    struct Dialog {
        const char* name;
        std::function<void()> open;
        std::function<QLineEdit*()> number;
        std::function<QPushButton*()> set_no;
        std::function<QWidget*()> value_control;
        std::function<int32_t()> kept;
        MsgButtons buttons;
    };
    const Dialog dialogs[] = {
        {"CubeSetForm", [] { CubeSetForm::Instance().ShowSubForm(); },
         [] { return CubeSetForm::Loaded()->Text3.get(); },
         [] { return CubeSetForm::Loaded()->Command2.get(); }, [] { return CubeSetForm::Loaded()->Text1(0); },
         [] { return CubeSetForm::Level().CubeNo; }, MsgButtons::Ok},
        {"CubeTeachForm", [] { CubeTeachForm::Instance().ShowSubForm(); },
         [] { return CubeTeachForm::Loaded()->Text1.get(); },
         [] { return CubeTeachForm::Loaded()->Command2.get(); },
         [] { return CubeTeachForm::Loaded()->Command1(0); }, [] { return CubeTeachForm::Level().CubeNo; },
         MsgButtons::Ok},
        {"CubeLengthForm", [] { CubeLengthForm::Instance().ShowSubForm(); },
         [] { return CubeLengthForm::Loaded()->Text1.get(); },
         [] { return CubeLengthForm::Loaded()->Command1.get(); },
         [] { return CubeLengthForm::Loaded()->Text2(0); }, [] { return CubeLengthForm::Level().CubeNo; },
         MsgButtons::OkCancel},
    };
    // An empty text, the first number above the range, one below it, a fraction, and a number too
    // large for 32 bits, which must be refused and not wrapped into the range.
    const char* refused[] = {"", "24", "-1", "3.5", "99999999999"};
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        d.open();
        // A first accepted number (area 4, free), then the refusals.
        d.number()->setText(QStringLiteral("4"));
        // The accepted 4 gives the refusals something to disturb: a kept number and enabled
        // controls, both of which must survive every refused text.
        d.set_no()->click();
        ASSERT_TRUE(d.value_control()->isEnabled());
        for (const char* text : refused) {
            SCOPED_TRACE(text);
            for (MsgResult answer : {MsgResult::Ok, MsgResult::Cancel}) {
                // A box with only an OK button cannot be answered with Cancel, so that round is
                // run for CubeLengthForm alone.
                if (d.buttons == MsgButtons::Ok && answer == MsgResult::Cancel) continue;
                // A new responder for each round starts with an empty list of boxes, so the size
                // of 1 below belongs to this click.
                ScriptedResponder responder{answer};
                d.number()->setText(QLatin1String(text));  // pasted: the key filter does not see it
                // The counter is read directly before the click, so that any request the click
                // sends would show as a difference.
                const int32_t sent = requests();
                d.set_no()->click();
                ASSERT_EQ(responder.boxes().size(), 1u);
                EXPECT_EQ(responder.boxes()[0].text,
                          QStringLiteral("Designate a positive integer less then or equal to 23"));
                EXPECT_EQ(responder.boxes()[0].caption, QStringLiteral("Error"));
                EXPECT_EQ(responder.boxes()[0].icon, MsgIcon::Critical);
                EXPECT_EQ(responder.boxes()[0].buttons, d.buttons);
                EXPECT_EQ(focus(), d.number());
                EXPECT_EQ(requests(), sent) << "nothing sent";
                EXPECT_EQ(d.kept(), 4) << "the refused number is not the dialog's area";
                EXPECT_TRUE(d.value_control()->isEnabled()) << "what an earlier Set No. enabled stays";
            }
        }
        Form* form = FindForm(QLatin1String(d.name));
        ASSERT_NE(form, nullptr);
        form->Unload();
    }
}

// Area 3 is defined through the library, then each dialog is given its number. Declining must
// leave the area untouched and Set disabled; accepting is tried with the last dialog.
TEST_F(CubeDefinition, ADefinedAreaIsOverwrittenOnlyAfterTheQuestion) {
    const float max[3] = {10, 20, 30}, min[3] = {0, 0, 0};
    ASSERT_EQ(zr_set_cub(kLiveArm, 3, max, min), 0);
    // The teaching dialog words its question with one more "the" than the other two. The texts are
    // compared in full, so each case carries its own.
    const struct {
        const char* name;
        const char* question;
    } cases[] = {
        {"CubeSetForm", "CUBE information for designated No. already exists.  Are you OK to overwrite?"},
        {"CubeTeachForm",
         "CUBE information for the designated No. already exists.  Are you OK to overwrite?"},
        {"CubeLengthForm", "CUBE information for designated No. already exists.  Are you OK to overwrite?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        if (name == QLatin1String("CubeSetForm")) CubeSetForm::Instance().ShowSubForm();
        if (name == QLatin1String("CubeTeachForm")) CubeTeachForm::Instance().ShowSubForm();
        if (name == QLatin1String("CubeLengthForm")) CubeLengthForm::Instance().ShowSubForm();
        // The same control names have different jobs in the three forms: Command1 is "Set No." in
        // CubeLengthForm but the Set and Cancel pair in CubeSetForm. The names are therefore
        // chosen by form before the lookup.
        auto* number =
            FindControlAs<QLineEdit>(name + (name == QLatin1String("CubeSetForm") ? ".Text3" : ".Text1"));
        auto* set_no = FindControlAs<QPushButton>(
            name + (name == QLatin1String("CubeLengthForm") ? ".Command1" : ".Command2"));
        auto* set =
            FindControlAs<QPushButton>(name + (name == QLatin1String("CubeSetForm")     ? ".Command1(0)"
                                               : name == QLatin1String("CubeTeachForm") ? ".Command3(0)"
                                                                                        : ".Command4(0)"));
        ASSERT_TRUE(number && set_no && set);
        number->setText(QStringLiteral("3"));
        {
            ScriptedResponder responder{MsgResult::Cancel};
            set_no->click();
            ASSERT_EQ(responder.boxes().size(), 1u);
            EXPECT_EQ(responder.boxes()[0].text, QLatin1String(c.question));
            EXPECT_EQ(responder.boxes()[0].caption, QStringLiteral("Confirm"));
            EXPECT_EQ(responder.boxes()[0].icon, MsgIcon::Question);
            EXPECT_FALSE(set->isEnabled());
            EXPECT_EQ(area(3).state, 1) << "untouched";
        }
        // CubeLengthForm has to stay the last case. Accepting the question deletes area 3, and a
        // dialog tried after that would find it free and ask nothing.
        if (name == QLatin1String("CubeLengthForm")) {
            ScriptedResponder responder{MsgResult::Ok};
            set_no->click();
            EXPECT_TRUE(set->isEnabled());
            EXPECT_EQ(area(3).state, 0) << "deleted for the new definition";
        }
        FindForm(name)->Unload();
    }
}

// Sends bad values from both dialogs that take typed numbers. Each case expects one box, the focus
// on the first bad field and no request to the controller.
TEST_F(CubeDefinition, ValueFieldsAreCheckedBeforeAnythingIsSent) {
    CubeSetForm::Instance().ShowSubForm();
    CubeSetForm* set = CubeSetForm::Loaded();
    ASSERT_NE(set, nullptr);
    set->Text3->setText(QStringLiteral("2"));
    set->Command2->click();
    // Up from Max x lands on Min x, Up from Min x on Set.
    set->Text1(0)->setFocus();
    // Up from the first field of a row does not go back but jumps to the other row or to Set, so
    // it needs a check apart from the way down in the first test.
    QTest::keyClick(set->Text1(0), Qt::Key_Up);
    EXPECT_EQ(focus(), set->Text2(0));
    QTest::keyClick(set->Text2(0), Qt::Key_Up);
    EXPECT_EQ(focus(), set->Command1(0));
    // field is the one expected to be reported. In the second case both Max y and Min x are bad;
    // the corners are parsed in pairs, Max x, Min x, Max y and so on, so Min x, number 3, is
    // reported first.
    const struct {
        const char* max[3];
        const char* min[3];
        const char* text;
        int field;  // 0..2 Max, 3..5 Min
    } cases[] = {
        {{"1.2.3", "0", "0"}, {"0", "0", "0"}, "Please input a number.", 0},
        {{"1", "", "0"}, {"-", "0", "0"}, "Please input a number.", 3},  // Min x is parsed before Max y
        {{"1", "", "0"}, {"2", "0", "0"}, "Please input a number.", 1},
        {{"1", "2", "3"}, {"4", "5", "1e"}, "Please input a number.", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // All six fields are written anew for each case, so no bad text from the case before can
        // be the one reported.
        for (int i = 0; i < 3; ++i) {
            set->Text1(i)->setText(QLatin1String(c.max[i]));
            set->Text2(i)->setText(QLatin1String(c.min[i]));
        }
        ScriptedResponder responder;
        const int32_t sent = requests();
        set->Command1(0)->click();
        ASSERT_EQ(responder.boxes().size(), 1u);
        EXPECT_EQ(responder.boxes()[0].text, QLatin1String(c.text));
        EXPECT_EQ(responder.boxes()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(focus(), c.field < 3 ? set->Text1(c.field) : set->Text2(c.field - 3));
        EXPECT_EQ(requests(), sent);
        // An ASSERT, because the next case uses the same pointer: a dialog that closed itself
        // would leave it dangling.
        ASSERT_EQ(CubeSetForm::Loaded(), set);
    }
    set->Unload();

    CubeLengthForm::Instance().ShowSubForm();
    CubeLengthForm* length = CubeLengthForm::Loaded();
    ASSERT_NE(length, nullptr);
    length->Text1->setText(QStringLiteral("2"));
    length->Command1->click();
    // Texts that are no number and negative lengths get different boxes. The space after "Invalid
    // value" and the one before "Error" belong to the expected texts, since the comparison is
    // exact.
    const struct {
        const char* sides[3];
        const char* text;
        const char* caption;
        int field;
    } side_cases[] = {
        {{"", "1", "1"}, "Please set a number.", "Error", 0},
        {{"1", "1.1.", "1"}, "Please set a number.", "Error", 1},
        {{"1", "-5", "1"}, "Invalid value ", " Error", 1},  // a negative side length
        {{"1", "2", "-0.5"}, "Invalid value ", " Error", 2},
    };
    for (const auto& c : side_cases) {
        SCOPED_TRACE(c.field);
        for (int i = 0; i < 3; ++i) length->Text2(i)->setText(QLatin1String(c.sides[i]));
        ScriptedResponder responder;
        const int32_t sent = requests();
        length->Command3->click();
        ASSERT_EQ(responder.boxes().size(), 1u);
        EXPECT_EQ(responder.boxes()[0].text, QLatin1String(c.text));
        EXPECT_EQ(responder.boxes()[0].caption, QLatin1String(c.caption));
        EXPECT_EQ(responder.boxes()[0].icon, MsgIcon::Critical);
        // The focus must go to the field at fault, also where it is not the first: the fields
        // before it in these cases hold good numbers.
        EXPECT_EQ(focus(), length->Text2(c.field));
        EXPECT_EQ(requests(), sent);
    }
    // Area 2 was accepted by both dialogs but never defined, so its state must still be 0 after
    // all the refused values.
    EXPECT_EQ(area(2).state, 0);
    length->Unload();
}

// Follows Set and Cancel through the states of area 11: nothing taught, one corner taught,
// deleted. The second part shows that a number left over from an earlier use is not enough for
// Cancel to act on an area.
TEST_F(CubeDefinition, TeachingSetAndCancelAskWhatTheAreaHolds) {
    bend();
    // One responder serves the whole first part, so its list grows: the exit question is box 1,
    // the Max confirmation box 2, and the delete question boxes 3 and 4, first declined and then
    // accepted.
    ScriptedResponder responder;
    CubeTeachForm::Instance().ShowSubForm();
    CubeTeachForm* form = CubeTeachForm::Loaded();
    form->Text1->setText(QStringLiteral("11"));
    form->Command2->click();
    // Set before any teaching: asked, Cancel keeps the dialog.
    responder.Answer(MsgResult::Cancel);
    form->Command3(0)->click();
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Setting has not completed. Are you OK to exit?"));
    EXPECT_EQ(responder.boxes()[0].icon, MsgIcon::Question);
    ASSERT_EQ(CubeTeachForm::Loaded(), form);
    responder.Answer(MsgResult::Ok);
    form->Command1(0)->click();  // Max taught
    EXPECT_EQ(area(11).state, 2);
    // Esc after a teaching step: the delete question; Cancel keeps the area and the dialog.
    responder.Answer(MsgResult::Cancel);
    // Sent to the text field and not to the button: Esc has to reach Cancel from wherever the
    // focus is in the dialog.
    QTest::keyClick(form->Text1.get(), Qt::Key_Escape);
    ASSERT_EQ(responder.boxes().size(), 3u);
    EXPECT_EQ(responder.boxes()[2].text, QStringLiteral("Are you OK to delete current settings?"));
    ASSERT_EQ(CubeTeachForm::Loaded(), form);
    EXPECT_EQ(area(11).state, 2);
    responder.Answer(MsgResult::Ok);
    form->Command3(1)->click();
    EXPECT_EQ(responder.boxes().size(), 4u);
    EXPECT_EQ(CubeTeachForm::Loaded(), nullptr);
    EXPECT_EQ(area(11).state, 0) << "deleted";
    EXPECT_EQ(responder.unscripted(), 0);

    // A number kept from the earlier use is not acted on: the area defined
    // meanwhile is neither questioned nor deleted by Cancel before "Set No.".
    const float max[3] = {1, 2, 3}, min[3] = {0, 0, 0};
    // Defined through the library while no dialog is open, so the teaching dialog has no part in
    // this definition.
    ASSERT_EQ(zr_set_cub(kLiveArm, 11, max, min), 0);
    // The kept number outlives the closed dialog. The rounds below rely on this: without it,
    // Cancel would have no old number to act on and they would prove nothing.
    ASSERT_EQ(CubeTeachForm::Level().CubeNo, 11);
    for (int which = 0; which < 2; ++which) {
        // Scripted to agree: if a delete question did appear, it would be accepted, and both the
        // list of boxes and the area's state would show it.
        ScriptedResponder none{MsgResult::Ok};
        if (which == 0) {
            CubeTeachForm::Instance().ShowSubForm();
            QTest::keyClick(CubeTeachForm::Loaded()->Text1.get(), Qt::Key_Escape);
            EXPECT_EQ(CubeTeachForm::Loaded(), nullptr);
        } else {
            // This dialog has not been used with area 11, so the leftover number is put there by
            // hand to give it the same starting point as the teaching dialog.
            CubeLengthForm::Level().CubeNo = 11;
            CubeLengthForm::Instance().ShowSubForm();
            QTest::keyClick(CubeLengthForm::Loaded()->Text1.get(), Qt::Key_Escape);
            EXPECT_EQ(CubeLengthForm::Loaded(), nullptr);
        }
        EXPECT_TRUE(none.boxes().empty());
        EXPECT_EQ(area(11).state, 1);
    }
}

// The length dialog leaves the panel usable, so its menu item can be chosen while it is open. The
// second opening must reuse the loaded form and disable its controls without losing the number.
TEST_F(CubeDefinition, OpeningAgainWhileOpenDisablesTheValueControlsAndKeepsTheNumber) {
    ReturnButton = 27;
    CubeLengthForm::Instance().ShowSubForm();
    CubeLengthForm* form = CubeLengthForm::Loaded();
    ASSERT_NE(form, nullptr);
    form->Text1->setText(QStringLiteral("12"));
    form->Command1->click();
    ASSERT_TRUE(form->Command2->isEnabled());
    // The panel stays usable: its menu item is chosen again.
    {
        ScriptedMenuChooser menus;
        // Item 2 is the length dialog, the one already open; item 0, used in the first test, opens
        // the typed corners.
        menus.Pick(QStringLiteral("InterfereSubMenu(2)"));
        panel_->Command1(27)->click();
        EXPECT_TRUE(menus.refused().isEmpty());
    }
    // The same pointer shows that no second form was made, so the checks below look at the dialog
    // that held the number 12.
    ASSERT_EQ(CubeLengthForm::Loaded(), form);
    EXPECT_FALSE(form->Command2->isEnabled());
    EXPECT_FALSE(form->Text2(0)->isEnabled());
    EXPECT_EQ(form->Text1->text(), QStringLiteral("12"));
    EXPECT_EQ(CubeLengthForm::Level().CubeNo, 12);
    form->Command4(1)->click();  // nothing defined: closes without a question
    EXPECT_EQ(CubeLengthForm::Loaded(), nullptr);
    EXPECT_EQ(panel_->focusWidget(), panel_->Command1(27));
    EXPECT_EQ(MainPanelEnabled, -1);
}

// Lets the area change behind the open dialog: it is free when the number is accepted and defined
// by numbers when teaching is tried. The controller refuses the teaching step, and the definition
// must come through unchanged.
TEST_F(CubeDefinition, TeachingIntoAnAreaDefinedByNumbersChangesNothing) {
    bend();
    CubeTeachForm::Instance().ShowSubForm();
    CubeTeachForm* form = CubeTeachForm::Loaded();
    ASSERT_NE(form, nullptr);
    form->Text1->setText(QStringLiteral("13"));
    form->Command2->click();  // free: the teaching buttons are enabled
    const float max[3] = {1, 2, 3}, min[3] = {0, 0, 0};
    ASSERT_EQ(zr_set_cub(kLiveArm, 13, max, min), 0);
    {
        ScriptedResponder declined{MsgResult::Cancel};
        form->Command2->click();  // defined now: the overwrite is declined
        ASSERT_EQ(declined.boxes().size(), 1u);
    }
    // Declining the question leaves the buttons as the first "Set No." set them, which is what
    // lets the test go on to a teaching step here.
    ASSERT_TRUE(form->Command1(0)->isEnabled());
    ScriptedResponder responder{MsgResult::Ok};
    form->Command1(0)->click();
    // Gives the error time to show before it is read, since it is taken from the arm's state and
    // not from the result of the click.
    testing::settle(10);
    EXPECT_EQ(arm_error(), -1202);
    // Resets the error that this test caused on purpose, before the area is read back.
    EXPECT_EQ(zr_rst_ctl(kLiveArm), 0);
    const ::CubeInfo kept = area(13);
    EXPECT_EQ(kept.state, 1);
    // The typed Max z is 3. A taught corner would have put the arm's tip position here instead.
    EXPECT_EQ(kept.first_corner[2], 3.0f);
    form->Unload();
}

}  // namespace
}  // namespace zr70::console
