// The interference-area management dialogs against the real library, host
// and core: valid/invalid for one area and for all, delete, a comment of
// single- and double-byte characters byte for byte, and the information of
// every definition state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>
#include <cstring>

#include "console/areas/cube_cmt_form.hpp"
#include "console/areas/cube_del_form.hpp"
#include "console/areas/cube_effect_form.hpp"
#include "console/areas/cube_info_form.hpp"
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
using testing::kLiveArm;
using testing::requests;

constexpr const char* kRangeText = "Designate a positive integer less then or equal to 23";

QWidget* focus() {
    QApplication::processEvents();
    return QApplication::focusWidget();
}

// Types text one character at a time, as key presses carrying their text (the
// way a Japanese character arrives from an input method).
void type_text(QWidget* box, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

void type_into(QLineEdit* box, const QString& text) {
    box->setFocus();
    SelectAllText(box);
    QTest::keyClicks(box, text);
}

::CubeInfo area(int32_t n) {
    ::CubeInfo info{};
    EXPECT_EQ(zr_inf_cub(kLiveArm, n, &info), 0);
    return info;
}

class CubeManagement : public testing::LiveArmTest<7> {
  protected:
    void define_by_numbers(int32_t n) {
        const float max[3] = {100, 200, 300}, min[3] = {-10, -20.5f, 0};
        ASSERT_EQ(zr_set_cub(kLiveArm, n, max, min), 0);
    }
};

TEST_F(CubeManagement, ValidInvalidForOneAreaAndInvalidForAll) {
    for (int32_t n : {2, 3}) {
        define_by_numbers(n);
        ASSERT_EQ(zr_ena_cub(kLiveArm, n, 1), 0);
    }
    // From the panel: "Interfered area", "Interfere function valid/invalid".
    {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("InterfereMenu(1)"));
        panel_->Command1(27)->click();
    }
    CubeEffectForm* form = CubeEffectForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("CUBE Valid/Invalid"));
    EXPECT_EQ(MainPanelEnabled, 0);
    EXPECT_TRUE(form->Option1(0)->isChecked());
    EXPECT_FALSE(form->Option2(0)->isEnabled());
    EXPECT_FALSE(form->Option2(1)->isEnabled());
    EXPECT_FALSE(form->Command1(0)->isEnabled());
    EXPECT_NE(focus(), form->Text1.get()) << "no focus set at opening";

    ScriptedResponder responder;
    // 24 refused right after the opening: Set and both options stay disabled.
    form->Command2->setFocus();
    form->Text1->setText(QStringLiteral("24"));
    form->Command2->click();
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QLatin1String(kRangeText));
    EXPECT_EQ(responder.boxes()[0].buttons, MsgButtons::Ok);
    EXPECT_FALSE(form->Command1(0)->isEnabled());
    EXPECT_FALSE(form->Option2(0)->isEnabled());
    EXPECT_EQ(focus(), form->Command2.get());

    // Area 2 is valid: shown so, then made invalid.
    type_into(form->Text1.get(), QStringLiteral("2"));
    form->Command2->click();
    EXPECT_TRUE(form->Option2(0)->isChecked());
    form->Option2(1)->click();
    form->Command1(0)->click();
    EXPECT_EQ(CubeEffectForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_EQ(area(2).valid, 0);
    EXPECT_EQ(area(3).valid, 1);
    EXPECT_EQ(area(2).state, 1) << "the definition is kept";

    // "ALL": Valid cannot be chosen; if it is anyway, Set refuses.
    CubeEffectForm::Instance().ShowSubForm();
    form = CubeEffectForm::Loaded();
    form->Option1(1)->click();
    EXPECT_FALSE(form->Text1->isEnabled());
    EXPECT_FALSE(form->Option2(0)->isEnabled());
    EXPECT_TRUE(form->Option2(1)->isChecked());
    EXPECT_FALSE(form->Command1(0)->isEnabled()) << "not before Set No.";
    form->Command2->click();
    EXPECT_TRUE(form->Command1(0)->isEnabled());
    form->Option2(0)->setChecked(true);
    const int32_t sent = requests();
    form->Command1(0)->click();
    ASSERT_EQ(responder.boxes().size(), 2u);
    EXPECT_EQ(responder.boxes()[1].text, QStringLiteral("Invalid settings"));
    EXPECT_EQ(responder.boxes()[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(responder.boxes()[1].icon, MsgIcon::Critical);
    EXPECT_EQ(requests(), sent);
    ASSERT_EQ(CubeEffectForm::Loaded(), form);
    form->Option2(1)->setChecked(true);
    form->Command1(0)->click();
    EXPECT_EQ(CubeEffectForm::Loaded(), nullptr);
    EXPECT_EQ(area(3).valid, 0);
    EXPECT_EQ(CubeEffectForm::Level().CubeNo, -1);
}

// Enable first, teach the corners later: an area with no definition yet is made valid from the
// dialog without an error, and stays valid while its corners are taught.
TEST_F(CubeManagement, AnAreaIsMadeValidBeforeItsCornersAreTaught) {
    ASSERT_EQ(zr_del_cub(kLiveArm, 5), 0);
    ScriptedResponder responder;
    CubeEffectForm::Instance().ShowSubForm();
    CubeEffectForm* form = CubeEffectForm::Loaded();
    ASSERT_NE(form, nullptr);
    type_into(form->Text1.get(), QStringLiteral("5"));
    form->Command2->click();
    EXPECT_TRUE(form->Option2(1)->isChecked()) << "a free area is invalid";
    form->Option2(0)->click();
    form->Command1(0)->click();
    EXPECT_EQ(CubeEffectForm::Loaded(), nullptr);
    EXPECT_TRUE(responder.boxes().empty());
    EXPECT_EQ(arm_error(), 0);
    panel_->Tick();
    EXPECT_FALSE(panel_->Label30->text().startsWith(QStringLiteral("-1200")))
        << panel_->Label30->text().toStdString();
    EXPECT_EQ(area(5).valid, 1);
    EXPECT_EQ(area(5).state, 0);

    ASSERT_EQ(zr_get_cub(kLiveArm, 5, 2), 0);  // upper corner at the tip
    EXPECT_EQ(area(5).valid, 1);
    // The lower corner at the same tip completes a box of zero size around it, which takes part
    // in the cycle's test from then on: the arm stops with -2100, maybe before the teach's
    // completion is read.
    const int32_t taught = zr_get_cub(kLiveArm, 5, 1);
    EXPECT_TRUE(taught == 0 || taught == -2100) << taught;
    // The stop the area makes runs its own completion when the arm reaches brake stop (state 3);
    // a reset sent while that stop is under way can be answered by it, with -2100. An operator
    // resets a stopped arm, so the test waits for the stop first.
    EXPECT_TRUE(zr70::testing::eventually([] {
        int32_t state = -1;
        zr_get_mod(kLiveArm, &state);  // gives the pending error, and the state
        return arm_error() == -2100 && state == 3;
    }));
    ASSERT_EQ(zr_rst_ctl(kLiveArm), 0);
    EXPECT_EQ(area(5).state, 6);
    EXPECT_EQ(area(5).valid, 1);
}

TEST_F(CubeManagement, NumberTakenByTheOptionIsCheckedBeforeSet) {
    ASSERT_EQ(zr_ena_cub(kLiveArm, -1, 0), 0);
    define_by_numbers(0);
    ASSERT_EQ(zr_ena_cub(kLiveArm, 0, 1), 0);
    ScriptedResponder responder;
    CubeEffectForm::Instance().ShowSubForm();
    CubeEffectForm* form = CubeEffectForm::Loaded();
    form->Option1(1)->click();
    // "No." with an empty field takes area 0 unchecked and shows its validity.
    form->Option1(0)->click();
    EXPECT_TRUE(form->Text1->isEnabled());
    EXPECT_TRUE(form->Command1(0)->isEnabled());
    EXPECT_TRUE(form->Option2(0)->isChecked());
    EXPECT_EQ(CubeEffectForm::Level().CubeNo, 0);

    // 30, and a pasted -1: the option's read is refused and shows "Invalid";
    // Set shows the number box, puts the focus in the field and sends nothing.
    for (const char* text : {"30", "-1"}) {
        SCOPED_TRACE(text);
        form->Option1(1)->click();
        form->Text1->setText(QLatin1String(text));
        form->Option1(0)->click();
        EXPECT_TRUE(form->Option2(1)->isChecked());
        // The refusal is the arm's error, which the panel shows.
        EXPECT_EQ(arm_error(), -1200);
        panel_->Tick();
        EXPECT_TRUE(panel_->Label30->text().startsWith(QStringLiteral("-1200")));
        ASSERT_EQ(zr_rst_ctl(kLiveArm), 0);
        const std::size_t before = responder.boxes().size();
        const int32_t sent = requests();
        form->Command1(0)->click();
        ASSERT_EQ(responder.boxes().size(), before + 1);
        EXPECT_EQ(responder.boxes().back().text, QLatin1String(kRangeText));
        EXPECT_EQ(focus(), form->Text1.get());
        EXPECT_EQ(requests(), sent);
        ASSERT_EQ(CubeEffectForm::Loaded(), form);
    }
    EXPECT_EQ(area(0).valid, 1) << "no area was made invalid";
}

TEST_F(CubeManagement, DeleteFreesTheAreaWithoutAQuestion) {
    define_by_numbers(0);
    define_by_numbers(6);
    ASSERT_EQ(zr_ena_cub(kLiveArm, 0, 1), 0);
    ASSERT_EQ(zr_cub_cmt(kLiveArm, 0, "zone"), 0);
    ScriptedResponder responder;
    CubeDelForm::Instance().ShowSubForm();
    CubeDelForm* form = CubeDelForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("CUBE delete"));
    EXPECT_EQ(form->Text1->text(), QStringLiteral("0"));
    EXPECT_EQ(focus(), form->Text1.get());
    EXPECT_EQ(form->Label2->text(), QStringLiteral("__"));
    // A refused number keeps the dialog open with the focus in the field.
    form->Text1->setText(QStringLiteral("24"));
    form->Command1(0)->setFocus();
    form->Command1(0)->click();
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QLatin1String(kRangeText));
    EXPECT_EQ(focus(), form->Text1.get());
    ASSERT_EQ(CubeDelForm::Loaded(), form);
    // Up goes to Set; Set deletes the typed area.
    type_into(form->Text1.get(), QStringLiteral("0"));
    QTest::keyClick(form->Text1.get(), Qt::Key_Up);
    EXPECT_EQ(focus(), form->Command1(0));
    QTest::keyClick(form->Command1(0), Qt::Key_Return);
    EXPECT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(CubeDelForm::Loaded(), nullptr);
    const ::CubeInfo freed = area(0);
    const ::CubeInfo zero{};
    EXPECT_EQ(std::memcmp(&freed, &zero, sizeof freed), 0)
        << "valid word, state, corners and comment cleared";
    EXPECT_EQ(area(6).state, 1);
}

TEST_F(CubeManagement, CommentOfSingleAndDoubleByteCharactersReadsBackByteForByte) {
    define_by_numbers(4);
    // 32 CP932 bytes: ASCII, half-width katakana (one byte each) and kanji and
    // full-width katakana (two bytes each).
    const QString comment = QStringLiteral("AB ｱｲ 干渉領域テスト区画一二三四");
    const unsigned char expected[32] = {0x41, 0x42, 0x20, 0xb1, 0xb2, 0x20, 0x8a, 0xb1, 0x8f, 0xc2, 0x97,
                                        0xcc, 0x88, 0xe6, 0x83, 0x65, 0x83, 0x58, 0x83, 0x67, 0x8b, 0xe6,
                                        0x89, 0xe6, 0x88, 0xea, 0x93, 0xf1, 0x8e, 0x4f, 0x8e, 0x6c};
    {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("InterfereMenu(3)"));
        panel_->Command1(27)->click();
    }
    CubeCmtForm* form = CubeCmtForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Set CUBE comment"));
    EXPECT_EQ(focus(), form->Text2.get());
    EXPECT_FALSE(form->Text1->isEnabled());
    EXPECT_TRUE(form->Text1->text().isEmpty());
    EXPECT_FALSE(form->Command1(0)->isEnabled());

    ScriptedResponder responder;
    QTest::keyClicks(form->Text2.get(), QStringLiteral("4"));
    QTest::keyClick(form->Text2.get(), Qt::Key_Down);
    ASSERT_EQ(focus(), form->Command2.get());
    form->Command2->click();
    EXPECT_TRUE(form->Text1->text().isEmpty()) << "never set: an empty comment";
    ASSERT_EQ(focus(), form->Text1.get());
    type_text(form->Text1.get(), comment);
    EXPECT_EQ(form->Text1->text(), comment);
    // Full: one byte more is refused.
    type_text(form->Text1.get(), QStringLiteral("x"));
    EXPECT_EQ(form->Text1->text(), comment);
    QTest::keyClick(form->Text1.get(), Qt::Key_Return);
    ASSERT_EQ(focus(), form->Command1(0));
    form->Command1(0)->click();
    EXPECT_TRUE(responder.boxes().empty());
    EXPECT_EQ(CubeCmtForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
    const ::CubeInfo stored = area(4);
    EXPECT_EQ(std::memcmp(stored.comment, expected, 32), 0);
    EXPECT_EQ(stored.state, 1);

    // Read back into the field, then emptied: the comment is cleared.
    CubeCmtForm::Instance().ShowSubForm();
    form = CubeCmtForm::Loaded();
    form->Text2->setText(QStringLiteral("4"));
    form->Command2->click();
    EXPECT_EQ(form->Text1->text(), comment);
    form->Text1->clear();
    form->Command1(0)->click();
    EXPECT_EQ(area(4).comment[0], '\0');
}

TEST_F(CubeManagement, ARefusedCommentNumberIsNeverTheAreaWritten) {
    define_by_numbers(3);
    ASSERT_EQ(zr_cub_cmt(kLiveArm, 3, "three"), 0);
    ScriptedResponder responder;
    CubeCmtForm::Instance().ShowSubForm();
    CubeCmtForm* form = CubeCmtForm::Loaded();
    form->Text2->setText(QStringLiteral("3"));
    form->Command2->click();
    ASSERT_EQ(form->Text1->text(), QStringLiteral("three"));
    // A refused number, answered either way: back in the number field, area 3 kept.
    for (MsgResult answer : {MsgResult::Ok, MsgResult::Cancel}) {
        responder.Answer(answer);
        form->Text2->setText(QStringLiteral("0.5"));  // pasted
        form->Command2->click();
        EXPECT_EQ(responder.boxes().back().text, QLatin1String(kRangeText));
        EXPECT_EQ(responder.boxes().back().buttons, MsgButtons::OkCancel);
        EXPECT_EQ(focus(), form->Text2.get());
    }
    EXPECT_EQ(CubeCmtForm::Level().CubeNo, 3);
    form->Text1->setText(QStringLiteral("renamed"));
    form->Command1(0)->click();
    EXPECT_STREQ(area(3).comment, "renamed");
    EXPECT_EQ(area(0).comment[0], '\0');
}

// One row per definition state, each shown in a fresh opening, so that
// "unchanged" is what the opening left: an empty message, no kind selected.
TEST_F(CubeManagement, InformationShowsEachDefinitionStateAsItsRowSays) {
    bend();
    const float max[3] = {100, 200, 300}, min[3] = {-10, -20.5f, 0};
    ASSERT_EQ(zr_set_cub(kLiveArm, 1, max, min), 0);
    ASSERT_EQ(zr_get_cub(kLiveArm, 2, 2), 0);  // first corner only
    ASSERT_EQ(zr_get_cub(kLiveArm, 3, 1), 0);  // second corner only
    ASSERT_EQ(zr_get_cub(kLiveArm, 4, 1), 0);
    ASSERT_EQ(zr_get_cub(kLiveArm, 4, 2), 0);
    ASSERT_EQ(zr_get_cub(kLiveArm, 5, 3), 0);    // centre only
    ASSERT_EQ(zr_cub_len(kLiveArm, 6, max), 0);  // sides only
    ASSERT_EQ(zr_get_cub(kLiveArm, 7, 3), 0);
    ASSERT_EQ(zr_cub_len(kLiveArm, 7, max), 0);
    ASSERT_EQ(zr_ena_cub(kLiveArm, 1, 1), 0);
    ASSERT_EQ(zr_cub_cmt(kLiveArm, 1, "by numbers"), 0);

    const struct {
        int32_t n;
        int32_t state;
        const char* message;
        const char* frame;
        const char* first_row;
        const char* second_row;
        int kind;  // the selected Option2, -1 none
    } rows[] = {
        {1, 1, "", "Max/Min", "Max", "Min", 0},
        {2, 2, "Min. value not set", "Max/Min", "Max", "Min", -1},
        {3, 4, "Max. value not set", "Max/Min", "Max", "Min", -1},
        {4, 6, "", "Max/Min", "Max", "Min", 1},
        {5, 8, "Length of sides not designated", "Length of sides/Center point", "Length of sides",
         "Center point", -1},
        {6, 16, "Center point not set", "Length of sides/Center point", "Length of sides", "Center point",
         -1},
        {7, 24, "", "Length of sides/Center point", "Length of sides", "Center point", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        const ::CubeInfo held = area(row.n);
        ASSERT_EQ(held.state, row.state);
        CubeInfoForm::Instance().ShowSubForm();
        CubeInfoForm* form = CubeInfoForm::Loaded();
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->Frame3->isEnabled());
        EXPECT_FALSE(form->Label3(0)->isEnabled());
        type_into(form->Text1.get(), QString::number(row.n));
        QTest::keyClick(form->Text1.get(), Qt::Key_Return);
        ASSERT_EQ(focus(), form->Command1.get());
        form->Command1->click();
        EXPECT_EQ(form->Label10->text(), QLatin1String(row.message));
        EXPECT_EQ(form->Frame3->title(), QLatin1String(row.frame));
        EXPECT_EQ(form->Label2->text(), QLatin1String(row.first_row));
        EXPECT_EQ(form->Label4->text(), QLatin1String(row.second_row));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(form->Option2(k)->isChecked(), k == row.kind) << k;
            EXPECT_EQ(form->Label3(k)->text(), QString::number(held.first_corner[k], 'f', 3));
            EXPECT_EQ(form->Label5(k)->text(), QString::number(held.second_corner[k], 'f', 3));
        }
        EXPECT_TRUE(form->Option1(row.n == 1 ? 0 : 1)->isChecked());
        EXPECT_EQ(form->Label7->text(), QLatin1String(row.n == 1 ? "by numbers" : ""));
        EXPECT_TRUE(form->Frame3->isEnabled());
        EXPECT_TRUE(form->Label3(0)->isEnabled());
        form->Command2->click();
        EXPECT_EQ(CubeInfoForm::Loaded(), nullptr);
    }
    EXPECT_EQ(area(1).first_corner[1], 200.0f);
    // The first row of the first area: -10.000, -20.500, 0.000 below.
    CubeInfoForm::Instance().ShowSubForm();
    CubeInfoForm* form = CubeInfoForm::Loaded();
    form->Text1->setText(QStringLiteral("1"));
    form->Command1->click();
    EXPECT_EQ(form->Label5(0)->text(), QStringLiteral("-10.000"));
    EXPECT_EQ(form->Label5(1)->text(), QStringLiteral("-20.500"));
    EXPECT_EQ(form->Label5(2)->text(), QStringLiteral("0.000"));
    form->Unload();
}

TEST_F(CubeManagement, InformationOfAFreeAreaAndMessagesLeftFromTheAreaBefore) {
    ASSERT_EQ(zr_get_cub(kLiveArm, 2, 2), 0);
    const float max[3] = {1, 2, 3}, min[3] = {0, 0, 0};
    ASSERT_EQ(zr_set_cub(kLiveArm, 1, max, min), 0);
    ScriptedResponder responder;
    {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("InterfereMenu(4)"));
        panel_->Command1(27)->click();
    }
    CubeInfoForm* form = CubeInfoForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("CUBE information"));
    EXPECT_EQ(focus(), form->Text1.get());
    EXPECT_TRUE(form->Label10->text().isEmpty());
    EXPECT_TRUE(form->Label7->isEnabled()) << "the opening leaves the comment label enabled";
    QTest::keyClick(form->Text1.get(), Qt::Key_Up);
    EXPECT_EQ(focus(), form->Command2.get());

    // Incomplete, then complete: the earlier message stays.
    form->Text1->setText(QStringLiteral("2"));
    form->Command1->click();
    EXPECT_EQ(form->Label10->text(), QStringLiteral("Min. value not set"));
    form->Text1->setText(QStringLiteral("1"));
    form->Command1->click();
    EXPECT_EQ(form->Label10->text(), QStringLiteral("Min. value not set"));
    EXPECT_TRUE(form->Option2(0)->isChecked());
    // Free: the message, and the information greyed (the comment label too).
    form->Text1->setText(QStringLiteral("9"));
    form->Command1->click();
    EXPECT_EQ(form->Label10->text(), QStringLiteral("CUBE information for designated No. doesn't exist."));
    EXPECT_FALSE(form->Frame1->isEnabled());
    EXPECT_FALSE(form->Option2(0)->isEnabled());
    EXPECT_FALSE(form->Label5(2)->isEnabled());
    EXPECT_FALSE(form->Label7->isEnabled());
    EXPECT_EQ(form->Label3(0)->text(), QStringLiteral("1.000")) << "the labels keep what they showed";
    // A refused number: the box with OK, the focus back in the field.
    form->Text1->setText(QStringLiteral(""));
    form->Command1->click();
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QLatin1String(kRangeText));
    EXPECT_EQ(responder.boxes()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(focus(), form->Text1.get());
    QTest::keyClick(form->Text1.get(), Qt::Key_Escape);
    EXPECT_EQ(CubeInfoForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
}

}  // namespace
}  // namespace zr70::console
