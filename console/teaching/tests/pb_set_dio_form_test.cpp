// The point DO dialog on a point taught through the real library: the user
// ports ticked and set read back in the point's DO word with its fourth byte
// unchanged; the question only while the operator works by mouse; Cancel
// sends nothing.
#include "console/teaching/pb_set_dio_form.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>

#include "console/teaching/tests/teaching_arm.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;
using testing::click;
using testing::control;
using testing::kTeachArm;

QCheckBox* box(const char* row, int bit) {
    return control<QCheckBox>(
        QStringLiteral("PBSetDIOForm.%1(%2)").arg(QLatin1String(row)).arg(bit).toLatin1().constData());
}

class PBSetDIOFormLive : public testing::TeachingArmTest {
  protected:
    void write_do_word(uint32_t word) {
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
            static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
        ASSERT_EQ(zr_chg_dio(kTeachArm, bytes), 0);
    }
};

TEST_F(PBSetDIOFormLive, UserPortsAreSetAndTheFourthByteIsKept) {
    write_do_word(0x5A000081);
    ScriptedResponder boxes{MsgResult::Ok};
    PBSetDIOForm::Instance().ShowSubForm();
    ASSERT_TRUE(testing::shown("PBSetDIOForm"));
    EXPECT_TRUE(panel_locked());
    // 0x81 on PORT1: the columns headed "1" and "8".
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(box("Check3", bit)->isChecked(), bit == 0 || bit == 7) << bit;
        EXPECT_FALSE(box("Check4", bit)->isChecked());
        EXPECT_FALSE(box("Check1", bit)->isEnabled());
        EXPECT_FALSE(box("Check2", bit)->isEnabled());
    }
    EXPECT_GT(box("Check3", 0)->x(), box("Check3", 7)->x()) << "bit 0 rightmost";
    box("Check3", 7)->click();  // PORT1 0x01
    box("Check4", 7)->click();  // PORT2 0x80
    box("Check5", 3)->click();  // PORT3 0x08
    click("PBSetDIOForm.Command1");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Set Teaching point DO data"));
    EXPECT_EQ(PBSetDIOForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_unlocked());
    EXPECT_EQ(static_cast<uint32_t>(current_point().do_bits), 0x5A088001u);
}

TEST_F(PBSetDIOFormLive, ByKeyboardWithoutQuestionAndCancelSendsNothing) {
    ScriptedResponder boxes;
    PBSetDIOForm::Instance().ShowSubForm();
    box("Check5", 0)->click();
    click("PBSetDIOForm.Command2");  // Cancel
    EXPECT_EQ(current_point().do_bits, 0);
    KeyOperation = 1;
    PBSetDIOForm::Instance().ShowSubForm();
    box("Check5", 0)->click();
    click("PBSetDIOForm.Command1");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(current_point().do_bits, 0x00010000);
    EXPECT_TRUE(panel_unlocked());
}

}  // namespace
}  // namespace zr70::console
