// The teaching-point attribute editor on points taught through the real
// library: every variant as a table (caption, prompt, unit, field kind, the
// question, the value read back through zr_get_pnt), the same without a
// question while the operator works by keyboard, and over the stand-in the
// accuracy range, the arc point that has no accuracy and a failed ID read.
#include "console/teaching/pb_set_form.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "console/teaching/tests/teaching_arm.hpp"
#include "console/testing/standin_library.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;
using testing::click;
using testing::kTeachArm;
using testing::text_of;
using testing::type_into;

// One row of the table that run() walks through: which point to stand on, which variant to open,
// the texts expected on the form, and how to prove that the value reached the arm. Adding a row
// covers a further variant in both the mouse and the keyboard pass.
struct Variant {
    int16_t index;
    int32_t point_id;  // the point made current first
    const char* caption;
    const char* prompt;
    const char* unit;
    // Differs from kept where the key filter drops a character: "1.50" is typed for the waiting
    // time, "150" stays in the field, and 150 is what must be stored.
    const char* typed;  // what the operator types
    const char* kept;   // what the field's key filter lets stand
    const char* question;
    // The key is passed separately because run() reads it with zr_get_key, while the other values
    // come from the point itself.
    std::function<bool(const TeachingPoint&, int32_t key)> read_back;
};

// Index 1 appears twice because its caption and unit depend on the current point: ID 11 gives the
// axis accuracy, ID 12 the RMRC accuracy. Both are stored in tenths in one word, so 2.5 is read
// back as 25 from the low 16 bits and 1.5 as 15 from the high 16 bits. The order of rows matters:
// once the ID row has turned 13 into 21, no later row can look up 13, and the key row relies on
// finding 21.
const Variant kVariants[] = {
    {1, 11, "Set each axis accuracy", "Input accuracy. (0-25.5)", "[deg]", "2.5", "2.5", "Set the accuracy.",
     [](const TeachingPoint& p, int32_t) { return (p.accuracy & 0xFFFF) == 25; }},
    {1, 12, "Set RMRC accuracy", "Input accuracy.(0-25.5)", "[mm]", "1.5", "1.5", "Set the accuracy",
     [](const TeachingPoint& p, int32_t) { return ((p.accuracy >> 16) & 0xFFFF) == 15; }},
    {2, 13, "Set Tip position velocity", "Input Tip position velocity", "[mm/s]", "123.5", "123.5",
     "Set the Tip position velocity",
     [](const TeachingPoint& p, int32_t) { return p.tip_velocity == 123.5f; }},
    {3, 13, "Set Tip orientation velocity", "Input Tip orientation velocity", "[deg/s]", "45", "45",
     "Set Tip orientation velocity",
     [](const TeachingPoint& p, int32_t) { return p.second_speed == DegToRad(45.0f); }},
    // Integer fields drop the decimal point as it is typed.
    {7, 13, "Set JUMP No.", "Input JUMP No.", "__", "3.", "3", "Set the JUMP No.",
     [](const TeachingPoint& p, int32_t) { return p.jump_number == 3; }},
    {10, 13, "Set waiting time", "Input waiting time", "[*10mSec]", "1.50", "150", "Set the waiting time",
     [](const TeachingPoint& p, int32_t) { return p.waiting_time == 150; }},
    // Last but one and last: the ID and the key that the rows before find the point by.
    {0, 13, "Set data ID No.", "Set data ID", "__", "21", "21", "Set the data ID No.",
     [](const TeachingPoint& p, int32_t) { return p.id == 21; }},
    {14, 21, "Set Teaching data key No.", "Input key No.", "__", "5", "5", "Set the Teaching data key No.",
     [](const TeachingPoint&, int32_t key) { return key == 5; }},
};

class PBSetFormLive : public testing::TeachingArmTest {
  protected:
    // Opens the variant, types, sets and answers OK where a question comes.
    void run(const Variant& v, int16_t key_operation) {
        SCOPED_TRACE(v.caption);
        // Set before the form opens, since this flag decides whether a question is expected: 0 for
        // the mouse, 1 for the keyboard.
        KeyOperation = key_operation;
        go_to_id(v.point_id);
        // A new responder for each row, so the count of boxes below covers this row alone. In the
        // keyboard pass the queued OK must stay unused.
        ScriptedResponder boxes{MsgResult::Ok};
        PBSetForm::Instance().ShowSubForm(v.index);
        // A failed ASSERT leaves only run(), so the loop in the calling test still goes on to the
        // next row.
        ASSERT_TRUE(testing::shown("PBSetForm"));
        EXPECT_TRUE(panel_locked());
        EXPECT_EQ(PBSetForm::Instance().Caption(), QLatin1String(v.caption));
        EXPECT_EQ(text_of("PBSetForm.Label1"), QLatin1String(v.prompt));
        EXPECT_EQ(text_of("PBSetForm.Label2"), QLatin1String(v.unit));
        type_into("PBSetForm.Text1", QLatin1String(v.typed));
        EXPECT_EQ(text_of("PBSetForm.Text1"), QLatin1String(v.kept));
        // Enter on the field goes to Set, Enter there sends.
        testing::press("PBSetForm.Text1", Qt::Key_Return);
        testing::press("PBSetForm.Command1", Qt::Key_Return);
        if (key_operation == 0) {
            // Must stop here if no box came, because the next lines index the first one.
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, QLatin1String(v.question));
            EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
            EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Question);
        } else {
            EXPECT_TRUE(boxes.boxes().empty()) << "no question while working by keyboard";
        }
        EXPECT_EQ(PBSetForm::Loaded(), nullptr);
        EXPECT_TRUE(panel_unlocked());
        EXPECT_TRUE(focus_back_on_panel());
        int32_t key = 0;
        ASSERT_EQ(zr_get_key(kTeachArm, &key), 0);
        // Reads the current point again after the send, so the check sees what the library stored
        // and not what the form held.
        EXPECT_TRUE(v.read_back(current_point(), key));
    }
};

TEST_F(PBSetFormLive, EveryVariantSendsItsValueAfterTheQuestion) {
    for (const Variant& v : kVariants) run(v, 0);
}

// Needs points in their first state: a pass over the table leaves ID 13 renamed to 21, so this
// cannot be a second loop inside the test before.
TEST_F(PBSetFormLive, WorkingByKeyboardSendsWithoutTheQuestion) {
    for (const Variant& v : kVariants) run(v, 1);
}

TEST_F(PBSetFormLive, OpeningShowsTheStoredValues) {
    // The waiting time goes in through the array argument, the two values after it through the
    // float argument with a null array.
    const int32_t dwell[3] = {150, 0, 0};
    ASSERT_EQ(zr_set_pnt(kTeachArm, 0x7301, dwell, 0.0f), 0);
    // The library holds this angle in radians: 0.5235988 rad is 30 degrees, which the form must
    // show as "30.000".
    ASSERT_EQ(zr_set_pnt(kTeachArm, 0x7303, nullptr, 0.5235988f), 0);
    ASSERT_EQ(zr_set_pnt(kTeachArm, 0x7304, nullptr, 25.5f), 0);
    const struct {
        int16_t index;
        // 13 and 200.000 are not written by this test, so they come from the point as the fixture
        // taught it.
        const char* shown;
    } cases[] = {{0, "13"}, {1, "25.5"}, {3, "30.000"}, {10, "150"}, {2, "200.000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        PBSetForm::Instance().ShowSubForm(c.index);
        EXPECT_EQ(text_of("PBSetForm.Text1"), QLatin1String(c.shown));
        click("PBSetForm.Command2");  // Cancel
        EXPECT_TRUE(panel_unlocked());
    }
    EXPECT_EQ(current_point().waiting_time, 150) << "Cancel sent nothing";
}

// ---- Over the stand-in: what the real arm cannot show ---------------------------------

class PBSetFormStandIn : public console::testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The handlers capture the fixture, so a test can change point_ or idn_result_ at any time
        // and the next read returns the new value.
        lib_.on.get_pnt = [this](int32_t, TeachingPoint* p) {
            *p = point_;
            return 0;
        };
        // Fills in 7 even when the result is a failure, so a form that ignored the result would
        // open showing 7 and be caught.
        lib_.on.get_idn = [this](int32_t, int32_t* id) {
            *id = 7;
            return idn_result_;
        };
    }
    testing::StandInLibrary lib_;
    TeachingPoint point_{};
    int32_t idn_result_ = 0;
};

TEST_F(PBSetFormStandIn, AccuracyTakesZeroTo25Point5AndRefusesTheRest) {
    point_.interpolation = 21;
    // 255 tenths, the upper limit of 25.5.
    point_.accuracy = 0xFF;
    const struct {
        const char* typed;
        bool sent;
        float value;
    } cases[] = {{"25.5", true, 25.5f}, {"0", true, 0.0f},  {"25.6", false, 0.0f},
                 {"-0.1", false, 0.0f}, {"-", false, 0.0f}, {"", false, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Drops the calls recorded by the case before, so the counts of zr_set_pnt start from
        // zero.
        lib_.Clear();
        ScriptedResponder boxes{MsgResult::Ok};
        PBSetForm::Instance().ShowSubForm(1);
        if (std::string(c.typed) == "25.5") {
            EXPECT_EQ(text_of("PBSetForm.Text1"), QStringLiteral("25.5"));
        }
        type_into("PBSetForm.Text1", QLatin1String(c.typed));
        click("PBSetForm.Command1");
        // One box comes either way, the question for a value in range or the error for a refused
        // one, so the count alone does not tell them apart.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        if (c.sent) {
            ASSERT_EQ(lib_.Count("zr_set_pnt"), 1);
            EXPECT_EQ(lib_.CallsOf("zr_set_pnt")[0].Number(1), 0x7304);
            // Arguments count from 0 with the arm first, so 1 is the attribute code and 3 the
            // float value.
            EXPECT_FLOAT_EQ(static_cast<float>(lib_.CallsOf("zr_set_pnt")[0].Number(3)), c.value);
        } else {
            EXPECT_EQ(boxes.boxes()[0].text,
                      QStringLiteral("Designate a positive value less then or equal to 25.5"));
            EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Error"));
            EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
            EXPECT_EQ(lib_.Count("zr_set_pnt"), 0);
            // A refusal leaves the dialog open for another try; Cancel closes it so that the next
            // case opens it anew.
            EXPECT_TRUE(testing::shown("PBSetForm"));
            click("PBSetForm.Command2");
        }
    }
}

TEST_F(PBSetFormStandIn, AnArcPointHasNoAccuracyAndTheDialogNeverShows) {
    for (int32_t interpolation : {17, 16}) {
        point_.interpolation = interpolation;
        // A marker value set beforehand: if the form locked the panel and unlocked it again, the
        // marker would be overwritten and the last check would fail.
        MainPanelEnabled = -1;
        ScriptedResponder boxes{MsgResult::Ok};
        PBSetForm::Instance().ShowSubForm(1);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Cannot modified under current attribution"));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
        EXPECT_EQ(PBSetForm::Loaded(), nullptr);
        EXPECT_EQ(MainPanelEnabled, -1) << "never locked";
    }
}

TEST_F(PBSetFormStandIn, AFailedIdReadIsNotShownAsTheId) {
    idn_result_ = -1002;
    PBSetForm::Instance().ShowSubForm(0);
    EXPECT_EQ(PBSetForm::Loaded(), nullptr);
    // The same call with a good read must open the form, which shows that the failed result alone
    // kept it closed before.
    idn_result_ = 0;
    PBSetForm::Instance().ShowSubForm(0);
    EXPECT_EQ(text_of("PBSetForm.Text1"), QStringLiteral("7"));
}

// Indexes 7 and 15 get the same input, 0, but only 15 refuses it.
TEST_F(PBSetFormStandIn, JumpNumberZeroIsRefusedOnlyForTheEditor) {
    ScriptedResponder boxes{MsgResult::Ok, MsgResult::Ok};
    PBSetForm::Instance().ShowSubForm(7);
    type_into("PBSetForm.Text1", QStringLiteral("0"));
    click("PBSetForm.Command1");
    ASSERT_EQ(lib_.Count("zr_set_pnt"), 1) << "\"Set JUMP No.\" sends 0";
    EXPECT_EQ(lib_.CallsOf("zr_set_pnt")[0].Number(1), 0x7306);
    // Forgets the question from the first dialog, so the single box counted below is the refusal.
    boxes.Clear();
    PBSetForm::Instance().ShowSubForm(15);
    type_into("PBSetForm.Text1", QStringLiteral("0"));
    click("PBSetForm.Command1");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Input a number other than 0"));
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
    // The library calls were not cleared in between, so a count still at 1 means the second dialog
    // sent nothing.
    EXPECT_EQ(lib_.Count("zr_set_pnt"), 1);
    EXPECT_TRUE(testing::shown("PBSetForm"));
}

}  // namespace
}  // namespace zr70::console
