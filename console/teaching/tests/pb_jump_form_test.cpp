// The JUMP condition editor: the chain on a point without a JUMP No. through
// PBSetForm to an editor of empty conditions, one condition edited, switched
// and set, read back through the real library with the panel locked from the
// first dialog to the last; and over the stand-in the packed words, a parse
// failure that stores nothing, and conditions on the system inputs kept,
// their input boxes disabled, also when opened from the panel's item.
#include "console/teaching/pb_jump_form.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include "console/core/popup_menu.hpp"
#include "console/teaching/pb_set_form.hpp"
#include "console/teaching/tests/teaching_arm.hpp"
#include "console/testing/standin_library.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;
using testing::checked;
using testing::click;
using testing::kTeachArm;
using testing::text_of;
using testing::type_into;

// Selects an option button or ticks a check box as the operator's click does.
void choose(const char* path) {
    auto* button = testing::control<QAbstractButton>(path);
    if (button == nullptr) return;
    if (qobject_cast<QRadioButton*>(button) != nullptr && button->isChecked()) return;
    button->click();
    QApplication::processEvents();
}

// Condition 2 as the operator edits it: valid, "DI conditional WAIT" on the
// falling edge of user DI port 1 channel 8, time-out 250, jump to ID 13 of key 1.
void edit_condition_two() {
    choose("PBJumpForm.Option1(0)");
    choose("PBJumpForm.Option2(3)");
    choose("PBJumpForm.Option3(3)");
    choose("PBJumpForm.Check3(7)");
    type_into("PBJumpForm.Text1", QStringLiteral("250"));
    type_into("PBJumpForm.Text3", QStringLiteral("1"));
    type_into("PBJumpForm.Text4", QStringLiteral("13"));
}

class PBJumpFormLive : public testing::TeachingArmTest {};

TEST_F(PBJumpFormLive, APointWithoutJumpNumberGetsOneAndItsFirstRecord) {
    // Another point's record with conditions of its own, read last: the reply
    // to the new JUMP No. carries its condition words along.
    give_jump_number(13, 9);
    JumpRecord other{};
    other.number = 9;
    for (JumpCondition& c : other.conditions) {
        c.flags = 0x01010101;
        c.input_mask = 0x0F;
        c.timeout_10ms = 77;
    }
    ASSERT_EQ(zr_set_jmp(kTeachArm, key_, 13, &other), 0);
    JumpRecord read{};
    ASSERT_EQ(zr_get_jmp(kTeachArm, key_, 13, &read), 0);
    ASSERT_EQ(read.conditions[3].timeout_10ms, 77);
    go_to_id(11);

    ScriptedResponder boxes;
    bool locked_at_every_later_box = true;
    boxes.OnBox([&](const forms::MessageBoxRequest&) {
        if (boxes.boxes().size() > 1 && !panel_locked()) locked_at_every_later_box = false;
    });
    boxes.Answer(MsgResult::Ok);  // JUMP No. not set: set it
    PBJumpForm::Instance().ShowSubForm();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("JUMP condition No. is not set.  Do you want to set?"));
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Question);
    EXPECT_EQ(PBJumpForm::Loaded(), nullptr);
    ASSERT_TRUE(testing::shown("PBSetForm"));
    EXPECT_EQ(PBSetForm::Instance().Caption(), QStringLiteral("JUMP No."));
    EXPECT_TRUE(panel_locked());

    boxes.Answer(MsgResult::Ok);  // "Input a number other than 0"
    type_into("PBSetForm.Text1", QStringLiteral("0"));
    click("PBSetForm.Command1");
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("Input a number other than 0"));
    EXPECT_TRUE(testing::shown("PBSetForm"));
    EXPECT_EQ(current_point().jump_number, 0);

    boxes.Answer(MsgResult::Ok);  // "Set the JUMP No."
    boxes.Answer(MsgResult::Ok);  // no record for the number yet: make it
    type_into("PBSetForm.Text1", QStringLiteral("4"));
    click("PBSetForm.Command1");
    ASSERT_EQ(boxes.boxes().size(), 4u);
    EXPECT_EQ(boxes.boxes()[2].text, QStringLiteral("Set the JUMP No."));
    EXPECT_EQ(boxes.boxes()[3].text,
              QStringLiteral("JUMP information for the designated No. is not set.  Do you want to set?"));
    EXPECT_EQ(PBSetForm::Loaded(), nullptr);
    ASSERT_TRUE(testing::shown("PBJumpForm"));
    EXPECT_TRUE(panel_locked());
    EXPECT_EQ(text_of("PBJumpForm.Label2(0)"), QStringLiteral("4"));
    EXPECT_EQ(text_of("PBJumpForm.Label2(1)"), QString::number(key_));
    EXPECT_EQ(text_of("PBJumpForm.Label2(2)"), QStringLiteral("11"));
    // Empty conditions, not those of the reply before.
    EXPECT_TRUE(checked("PBJumpForm.Option1(1)"));
    EXPECT_EQ(text_of("PBJumpForm.Text1"), QStringLiteral("0"));
    EXPECT_FALSE(checked("PBJumpForm.Check3(0)"));

    choose("PBJumpForm.Option5(1)");  // to "Condition 2", nothing edited yet: no question
    ASSERT_EQ(boxes.boxes().size(), 4u);
    edit_condition_two();
    boxes.Answer(MsgResult::Ok);
    choose("PBJumpForm.Option5(4)");
    ASSERT_EQ(boxes.boxes().size(), 5u);
    EXPECT_EQ(boxes.boxes()[4].text, QStringLiteral("Modification of Condition 2 will take effect.  OK?"));
    EXPECT_EQ(text_of("PBJumpForm.Text4"), QStringLiteral("0")) << "condition 5 shown";
    EXPECT_TRUE(panel_locked());
    click("PBJumpForm.Command1(0)");  // Set, no question
    EXPECT_EQ(boxes.boxes().size(), 5u);
    EXPECT_TRUE(locked_at_every_later_box);
    EXPECT_EQ(PBJumpForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_unlocked());
    EXPECT_TRUE(focus_back_on_panel());

    // After that hand-over PBSetForm opened from the menu closes as any dialog does.
    PBSetForm::Instance().ShowSubForm(7);
    EXPECT_TRUE(panel_locked());
    click("PBSetForm.Command2");
    EXPECT_TRUE(panel_unlocked());
    EXPECT_TRUE(focus_back_on_panel());

    EXPECT_EQ(current_point().jump_number, 4);
    JumpRecord stored{};
    ASSERT_EQ(zr_get_jmp(kTeachArm, key_, 11, &stored), 0);
    EXPECT_EQ(stored.number, 4);
    // Valid, DI conditional WAIT, falling edge, user inputs: the bytes 1, 4, 8, 1.
    EXPECT_EQ(stored.conditions[1].flags, 0x01040801);
    EXPECT_EQ(stored.conditions[1].input_mask, 0x80) << "port 1 channel 8";
    EXPECT_EQ(stored.conditions[1].timeout_10ms, 250);
    EXPECT_EQ(stored.conditions[1].target_key, 1);
    EXPECT_EQ(stored.conditions[1].target_id, 13);
    // Set stores the condition shown (condition 5, as loaded: invalid); the
    // others stay empty.
    EXPECT_EQ(stored.conditions[4].flags, 0x00010101);
    for (int k : {0, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(k);
        if (k != 4) {
            EXPECT_EQ(stored.conditions[k].flags, 0);
        }
        EXPECT_EQ(stored.conditions[k].input_mask, 0);
        EXPECT_EQ(stored.conditions[k].timeout_10ms, 0);
    }
}

// Opened from the panel's item on a point whose condition 1 is on the system
// inputs: its input boxes show the mask but take no tick, and Set keeps its
// target and mask; condition 2, on the user inputs, is edited as usual.
TEST_F(PBJumpFormLive, AConditionOnTheSystemInputsShowsItsBoxesDisabledAndKeepsThem) {
    give_jump_number(12, 5);
    JumpRecord record{};
    record.number = 5;
    record.conditions[0] = {0x01020100, 0, 0x0F, 30, key_, 13, 0};  // system inputs 1 to 4
    record.conditions[1] = {0x01020101, 0, 0x30, 0, key_, 11, 0};   // user inputs 5 and 6
    ASSERT_EQ(zr_set_jmp(kTeachArm, key_, 12, &record), 0);

    ScriptedResponder boxes;  // every box is counted; OK where one is asked
    ScriptedMenuChooser menus;
    menus.Pick(QStringLiteral("ModeSubMenu(8)"));  // "Set JUMP information"
    panel_->Command1(17)->click();
    QApplication::processEvents();
    ASSERT_TRUE(testing::shown("PBJumpForm"));
    auto box = [](int bit) {
        return testing::control<QCheckBox>(
            QStringLiteral("PBJumpForm.Check3(%1)").arg(bit).toLatin1().constData());
    };
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_FALSE(box(bit)->isEnabled()) << bit;
        EXPECT_EQ(box(bit)->isChecked(), bit < 4) << "the mask is shown " << bit;
    }
    EXPECT_FALSE(testing::control<QWidget>("PBJumpForm.Check5(7)")->isEnabled());
    QTest::mouseClick(box(5), Qt::LeftButton);
    EXPECT_FALSE(box(5)->isChecked()) << "a disabled box takes no tick";

    // Condition 2 is on the user inputs: its boxes take ticks.
    choose("PBJumpForm.Option5(1)");
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_TRUE(box(bit)->isEnabled()) << bit;
        EXPECT_EQ(box(bit)->isChecked(), bit == 4 || bit == 5) << bit;
    }
    QTest::mouseClick(box(0), Qt::LeftButton);
    EXPECT_TRUE(box(0)->isChecked());
    EXPECT_TRUE(boxes.boxes().empty()) << "condition 1 was left unedited";
    choose("PBJumpForm.Option5(0)");  // back to condition 1, keeping the edit (OK)
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Modification of Condition 2 will take effect.  OK?"));
    for (int bit = 0; bit < 8; ++bit) EXPECT_FALSE(box(bit)->isEnabled()) << bit;
    type_into("PBJumpForm.Text1", QStringLiteral("45"));
    click("PBJumpForm.Command1(0)");  // Set
    EXPECT_EQ(PBJumpForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_unlocked());

    JumpRecord stored{};
    ASSERT_EQ(zr_get_jmp(kTeachArm, key_, 12, &stored), 0);
    EXPECT_EQ(stored.conditions[0].flags, 0x01020100) << "still on the system inputs";
    EXPECT_EQ(stored.conditions[0].input_mask, 0x0F);
    EXPECT_EQ(stored.conditions[0].timeout_10ms, 45);
    EXPECT_EQ(stored.conditions[1].flags, 0x01020101);
    EXPECT_EQ(stored.conditions[1].input_mask, 0x31);
}

TEST_F(PBJumpFormLive, CancelOnEitherQuestionOpensNothing) {
    go_to_id(11);
    ScriptedResponder boxes{MsgResult::Cancel};
    PBJumpForm::Instance().ShowSubForm();
    EXPECT_EQ(PBJumpForm::Loaded(), nullptr);
    EXPECT_EQ(PBSetForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_unlocked());
    give_jump_number(11, 4);
    boxes.Answer(MsgResult::Cancel);
    PBJumpForm::Instance().ShowSubForm();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text,
              QStringLiteral("JUMP information for the designated No. is not set.  Do you want to set?"));
    EXPECT_EQ(PBJumpForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_unlocked());
    JumpRecord record{};
    ASSERT_EQ(zr_get_jmp(kTeachArm, key_, 11, &record), 0);
    EXPECT_EQ(record.number, -1254) << "nothing stored";
}

// ---- Over the stand-in --------------------------------------------------------

class PBJumpFormStandIn : public console::testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        point_.id = 21;
        point_.jump_number = 6;
        record_.number = 6;
        // Condition 1 on the system inputs, condition 2 on the user inputs.
        record_.conditions[0] = {0x01020100, 55, 0x0F, 30, 2, 8, 66};
        record_.conditions[1] = {0x00010401, 0, 0x00800000, 0, 3, 9, 0};
        lib_.on.get_key = testing::Writes(2);
        lib_.on.get_pnt = [this](int32_t, TeachingPoint* p) {
            *p = point_;
            return 0;
        };
        lib_.on.get_jmp = [this](int32_t, int32_t, int32_t, JumpRecord* r) {
            *r = record_;
            return 0;
        };
        lib_.on.set_jmp = [this](int32_t, int32_t key, int32_t id, const JumpRecord* r) {
            sent_ = *r;
            sent_key_ = key;
            sent_id_ = id;
            return 0;
        };
    }
    testing::StandInLibrary lib_;
    TeachingPoint point_{};
    JumpRecord record_{};
    JumpRecord sent_{};
    int32_t sent_key_ = 0, sent_id_ = 0;
};

TEST_F(PBJumpFormStandIn, OpeningShowsConditionOneAndSwitchingShowsTheOthers) {
    PBJumpForm::Instance().ShowSubForm();
    ASSERT_TRUE(testing::shown("PBJumpForm"));
    EXPECT_EQ(PBJumpForm::Instance().focusWidget(), testing::control<QWidget>("PBJumpForm.Command1(0)"));
    EXPECT_TRUE(checked("PBJumpForm.Option1(0)"));
    EXPECT_TRUE(checked("PBJumpForm.Option2(1)")) << "command 2";
    EXPECT_TRUE(checked("PBJumpForm.Option3(0)")) << "DI condition 1";
    EXPECT_TRUE(checked("PBJumpForm.Option4(1)"));
    // At opening the mask is shown whatever the target.
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(checked(QStringLiteral("PBJumpForm.Check3(%1)").arg(bit).toLatin1().constData()), bit < 4);
    EXPECT_FALSE(testing::control<QWidget>("PBJumpForm.Check1(0)")->isEnabled());
    EXPECT_FALSE(testing::control<QWidget>("PBJumpForm.Option4(0)")->isEnabled());
    EXPECT_EQ(text_of("PBJumpForm.Text1"), QStringLiteral("30"));
    choose("PBJumpForm.Option5(1)");
    EXPECT_TRUE(checked("PBJumpForm.Option1(1)"));
    EXPECT_TRUE(checked("PBJumpForm.Option3(2)")) << "rising edge";
    EXPECT_TRUE(checked("PBJumpForm.Check5(7)"));
    EXPECT_EQ(text_of("PBJumpForm.Text4"), QStringLiteral("9"));
    // Back to condition 1, a condition on the system inputs: every box clear.
    choose("PBJumpForm.Option5(0)");
    EXPECT_FALSE(checked("PBJumpForm.Check3(0)"));
    EXPECT_TRUE(checked("PBJumpForm.Option4(1)"));
    EXPECT_TRUE(lib_.calls().size() == 3u) << "nothing sent by switching";
}

TEST_F(PBJumpFormStandIn, AConditionOnTheSystemInputsKeepsItsTargetAndMask) {
    PBJumpForm::Instance().ShowSubForm();
    choose("PBJumpForm.Option1(1)");  // condition 1 made invalid
    click("PBJumpForm.Command1(0)");
    ASSERT_EQ(lib_.Count("zr_set_jmp"), 1);
    EXPECT_EQ(sent_key_, 2);
    EXPECT_EQ(sent_id_, 21);
    EXPECT_EQ(sent_.number, 6);
    EXPECT_EQ(sent_.conditions[0].flags, 0x00020100) << "target byte 0 kept";
    EXPECT_EQ(sent_.conditions[0].input_mask, 0x0F);
    EXPECT_EQ(sent_.conditions[0].unused1, 55) << "word 1 carried";
    EXPECT_EQ(sent_.conditions[0].unused6, 66) << "word 6 carried";
    EXPECT_EQ(sent_.conditions[1].flags, record_.conditions[1].flags) << "condition 2 as read";
}

TEST_F(PBJumpFormStandIn, AFailedParseHalfWayStoresNothingOfTheCondition) {
    PBJumpForm::Instance().ShowSubForm();
    ScriptedResponder boxes{MsgResult::Ok, MsgResult::Ok};
    choose("PBJumpForm.Option5(1)");
    choose("PBJumpForm.Option1(0)");  // condition 2 made valid
    choose("PBJumpForm.Check4(0)");   // a mask bit more
    type_into("PBJumpForm.Text1", QStringLiteral("40"));
    type_into("PBJumpForm.Text4", QString());  // the JUMP-to ID emptied
    choose("PBJumpForm.Option5(4)");
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Modification of Condition 2 will take effect.  OK?"));
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("Please input an integer."));
    EXPECT_EQ(PBJumpForm::Instance().focusWidget(), testing::control<QWidget>("PBJumpForm.Text4"));
    EXPECT_TRUE(checked("PBJumpForm.Option5(4)")) << "the clicked button stays selected";
    EXPECT_EQ(text_of("PBJumpForm.Text1"), QStringLiteral("40")) << "condition 2 still shown";
    // Cancel: nothing of the failed storing reaches the arm either way; a Set
    // after a valid ID stores condition 2 whole.
    type_into("PBJumpForm.Text4", QStringLiteral("12"));
    click("PBJumpForm.Command1(0)");
    ASSERT_EQ(lib_.Count("zr_set_jmp"), 1);
    EXPECT_EQ(sent_.conditions[1].flags, 0x01010401);
    EXPECT_EQ(sent_.conditions[1].input_mask, 0x00800100);
    EXPECT_EQ(sent_.conditions[1].timeout_10ms, 40);
    EXPECT_EQ(sent_.conditions[1].target_id, 12);
}

TEST_F(PBJumpFormStandIn, APartStoredConditionNeverReachesTheRecord) {
    PBJumpForm::Instance().ShowSubForm();
    ScriptedResponder boxes{MsgResult::Ok, MsgResult::Ok};
    choose("PBJumpForm.Option5(1)");
    choose("PBJumpForm.Option1(0)");
    type_into("PBJumpForm.Text3", QString());  // the JUMP-to key emptied
    choose("PBJumpForm.Option5(4)");
    ASSERT_EQ(boxes.boxes().size(), 2u);
    click("PBJumpForm.Command1(1)");  // Cancel
    EXPECT_EQ(lib_.Count("zr_set_jmp"), 0);
    // Opened again: the record is read anew, and condition 2 is as it was.
    PBJumpForm::Instance().ShowSubForm();
    click("PBJumpForm.Command1(0)");
    ASSERT_EQ(lib_.Count("zr_set_jmp"), 1);
    EXPECT_EQ(sent_.conditions[1].flags, record_.conditions[1].flags);
}

TEST_F(PBJumpFormStandIn, PackedWordsAndMasks) {
    EXPECT_EQ(PackJumpWord(1, 4, 8, 1), 0x01040801);
    EXPECT_EQ(PackJumpWord(0, 1, 1, 1), 0x00010101);
    PBJumpForm::Instance().ShowSubForm();
    choose("PBJumpForm.Option5(2)");  // an empty condition
    for (int bit = 0; bit < 8; ++bit) {
        ASSERT_FALSE(checked(QStringLiteral("PBJumpForm.Check5(%1)").arg(bit).toLatin1().constData()));
    }
    choose("PBJumpForm.Check5(7)");
    choose("PBJumpForm.Option2(2)");
    click("PBJumpForm.Command1(0)");
    ASSERT_EQ(lib_.Count("zr_set_jmp"), 1);
    EXPECT_EQ(sent_.conditions[2].input_mask, 8388608) << "2 to the 23rd";
    // An unused condition takes the user inputs, the one target offered.
    EXPECT_EQ(sent_.conditions[2].flags, PackJumpWord(0, 3, 1, 1));
}

TEST_F(PBJumpFormStandIn, EscCancelsAndAFailedReadOpensNothing) {
    PBJumpForm::Instance().ShowSubForm();
    testing::press("PBJumpForm.Text1", Qt::Key_Escape);
    EXPECT_EQ(PBJumpForm::Loaded(), nullptr);
    EXPECT_EQ(lib_.Count("zr_set_jmp"), 0);
    lib_.on.get_jmp = [](int32_t, int32_t, int32_t, JumpRecord*) { return -1253; };
    PBJumpForm::Instance().ShowSubForm();
    EXPECT_EQ(PBJumpForm::Loaded(), nullptr);
}

}  // namespace
}  // namespace zr70::console
