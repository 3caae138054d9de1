// The velocity pattern dialogs on a point taught through the real library:
// a ramp with user times handed over to PBAccelForm and read back, "Constant"
// sent at once, Cancel in PBAccelForm changing nothing; and over the stand-in
// the preselections, the time boxes and the keys of the kinds.
#include "console/teaching/pb_set_pattern_form.hpp"

#include <gtest/gtest.h>

#include <QRadioButton>

#include "console/teaching/pb_accel_form.hpp"
#include "console/teaching/tests/teaching_arm.hpp"
#include "console/testing/standin_library.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;
using testing::checked;
using testing::click;
using testing::control;
using testing::kTeachArm;
using testing::text_of;
using testing::type_into;

// A path that finds no control fails the test inside control(), so EXPECT_FALSE(enabled(...))
// cannot pass by a mistyped path.
bool enabled(const char* path) {
    auto* widget = control<QWidget>(path);
    return widget != nullptr && widget->isEnabled();
}

class VelocityPatternLive : public testing::TeachingArmTest {};

TEST_F(VelocityPatternLive, ARampWithUserTimesReadsBack) {
    // One answer is scripted, for the one question that Set in PBAccelForm asks.
    ScriptedResponder boxes{MsgResult::Ok};
    PBSetPatternForm::Instance().ShowSubForm();
    ASSERT_TRUE(testing::shown("PBSetPatternForm"));
    EXPECT_EQ(text_of("PBSetPatternForm.Label1"), QStringLiteral("Set velocity pattern"));
    // The option's index is the profile number: Option1(3) comes back as profile 3 below.
    control<QAbstractButton>("PBSetPatternForm.Option1(3)")->click();
    click("PBSetPatternForm.Command1(0)");
    // Loaded() is asked because it can answer nullptr; Instance() returns a reference and cannot
    // tell that the form is gone.
    EXPECT_EQ(PBSetPatternForm::Loaded(), nullptr);
    ASSERT_TRUE(testing::shown("PBAccelForm"));
    EXPECT_TRUE(panel_locked()) << "handed over, still locked";
    EXPECT_EQ(text_of("PBAccelForm.Label2(0)"), QStringLiteral("Set start up/shutdown time"));
    // The option comes before the typing: while Option1(0) is chosen both time boxes are disabled,
    // and a disabled line edit takes no keys.
    control<QAbstractButton>("PBAccelForm.Option1(1)")->click();
    type_into("PBAccelForm.Text1(0)", QStringLiteral("5"));
    type_into("PBAccelForm.Text1(1)", QStringLiteral("7"));
    click("PBAccelForm.Command1(0)");
    // An ASSERT, since the next line reads boxes()[0] and must not do so on an empty list.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Set Teaching point velocity pattern."));
    EXPECT_EQ(PBAccelForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_unlocked());
    EXPECT_TRUE(focus_back_on_panel());
    // Read from the library again, so the values have made the whole way through the dialog and
    // the arm's data.
    const TeachingPoint p = current_point();
    EXPECT_EQ(p.profile, 3);
    EXPECT_EQ(p.startup_time, 5);
    EXPECT_EQ(p.shutdown_time, 7);

    // Opened again: the pattern and its times are shown, "User settings" chosen.
    PBSetPatternForm::Instance().ShowSubForm();
    EXPECT_TRUE(checked("PBSetPatternForm.Option1(3)"));
    // Set without touching the options hands the preselected pattern over, here 3 with its times 5
    // and 7.
    click("PBSetPatternForm.Command1(0)");
    EXPECT_TRUE(checked("PBAccelForm.Option1(1)"));
    EXPECT_EQ(text_of("PBAccelForm.Text1(0)"), QStringLiteral("5"));
    EXPECT_EQ(text_of("PBAccelForm.Text1(1)"), QStringLiteral("7"));
    click("PBAccelForm.Command1(1)");  // Cancel
    EXPECT_TRUE(panel_unlocked());
    EXPECT_EQ(current_point().startup_time, 5);
}

TEST_F(VelocityPatternLive, ConstantIsSentAtOnceAndCancelledRampsChangeNothing) {
    ScriptedResponder boxes;
    PBSetPatternForm::Instance().ShowSubForm();
    control<QAbstractButton>("PBSetPatternForm.Option1(1)")->click();
    click("PBSetPatternForm.Command1(0)");
    ASSERT_TRUE(testing::shown("PBAccelForm"));
    testing::press("PBAccelForm.Option1(0)", Qt::Key_Escape);
    EXPECT_EQ(PBAccelForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_unlocked());
    // The 3 is what the library gives a point to which no pattern was sent; SetUp teaches the
    // points anew for each test. Had the cancelled choice been sent, a 1 would stand here.
    EXPECT_EQ(current_point().profile, 3) << "Acceleration chosen, then cancelled";

    PBSetPatternForm::Instance().ShowSubForm();
    control<QAbstractButton>("PBSetPatternForm.Option1(0)")->click();
    click("PBSetPatternForm.Command1(0)");
    EXPECT_TRUE(boxes.boxes().empty()) << "no question for Constant";
    EXPECT_TRUE(panel_unlocked());
    const TeachingPoint p = current_point();
    // The profile was 3 before, so the 0 shows that Constant really was sent although no box came
    // up.
    EXPECT_EQ(p.profile, 0);
}

// ---- Over the stand-in --------------------------------------------------------

class VelocityPatternStandIn : public console::testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The hook copies point_ at each call, so a test may change point_ between two openings
        // and the next one shows the new values.
        lib_.on.get_pnt = [this](int32_t, TeachingPoint* p) {
            *p = point_;
            return 0;
        };
    }
    // The three integers of the one zr_set_pnt sent.
    std::array<double, 3> sent() const {
        // Needs record_values() before the Set, otherwise the values stay 0. Without a call the
        // failure is recorded and zeros are returned, so the test runs on.
        const auto calls = lib_.CallsOf("zr_set_pnt");
        EXPECT_EQ(calls.size(), 1u);
        if (calls.empty()) return {};
        return {sent_values_[0], sent_values_[1], sent_values_[2]};
    }
    void record_values() {
        lib_.on.set_pnt = [this](int32_t, int32_t kind, const int32_t* v, float) {
            EXPECT_EQ(kind, 0x7302);
            // The order is pattern, start-up time, shutdown time: {2, 0, 1} is pattern 2 with a
            // shutdown time of 1 and no start-up time.
            for (int i = 0; i < 3; ++i) sent_values_[i] = v[i];
            return 0;
        };
    }
    testing::StandInLibrary lib_;
    TeachingPoint point_{};
    double sent_values_[3] = {};
};

// Pattern 2 has only a shutdown time. That is 0 here, so the start-up time of 9 does not count as
// a user setting: PBAccelForm opens on Option1(0), and {2, 0, 0} is sent without the 9.
TEST_F(VelocityPatternStandIn, DecelerationWithoutItsTimeOpensOnDefault) {
    record_values();
    point_.profile = 2;
    point_.startup_time = 9;
    ScriptedResponder boxes{MsgResult::Ok};
    PBSetPatternForm::Instance().ShowSubForm();
    EXPECT_TRUE(checked("PBSetPatternForm.Option1(2)"));
    EXPECT_EQ(PBSetPatternForm::Instance().focusWidget(), control<QWidget>("PBSetPatternForm.Option1(2)"));
    click("PBSetPatternForm.Command1(0)");
    EXPECT_TRUE(checked("PBAccelForm.Option1(0)"));
    EXPECT_FALSE(enabled("PBAccelForm.Text1(0)"));
    EXPECT_FALSE(enabled("PBAccelForm.Text1(1)"));
    EXPECT_EQ(text_of("PBAccelForm.Label2(0)"), QStringLiteral("Set shutdown time"));
    click("PBAccelForm.Command1(0)");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // Texts are compared exactly, and they differ by pattern: this one has no full stop, the one
    // for pattern 3 has.
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Set Teaching point velocity pattern"));
    EXPECT_EQ(sent(), (std::array<double, 3>{2, 0, 0}));
}

// The form is opened twice on purpose. A hand-over keeps the panel locked when the form closes, so
// a flag surviving from the first opening would leave the panel locked after the second.
TEST_F(VelocityPatternStandIn, APatternWithoutOptionClosesWithTheStandardClosingAfterAHandOver) {
    ScriptedResponder boxes;
    PBSetPatternForm::Instance().ShowSubForm();
    control<QAbstractButton>("PBSetPatternForm.Option1(1)")->click();
    click("PBSetPatternForm.Command1(0)");  // the hand-over sets the form's flag
    click("PBAccelForm.Command1(1)");
    // -1 is unlocked and 0 locked. The second half means nothing unless the panel is unlocked
    // here.
    ASSERT_EQ(MainPanelEnabled, -1);
    // A profile no option shows: Set sends nothing and must still unlock.
    point_.profile = 4;
    PBSetPatternForm::Instance().ShowSubForm();
    // The path is built for each index; the temporary behind constData() lives until the end of
    // the full expression, so checked() may read it.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(checked(QStringLiteral("PBSetPatternForm.Option1(%1)").arg(i).toLatin1().constData()));
    EXPECT_EQ(MainPanelEnabled, 0);
    click("PBSetPatternForm.Command1(0)");
    EXPECT_EQ(PBSetPatternForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_EQ(lib_.Count("zr_set_pnt"), 0);
}

TEST_F(VelocityPatternStandIn, UserTimesMustBePositiveWholeNumbers) {
    // The kind decides which times count: 1 the start-up time, 2 the shutdown time, 3 both. A time
    // that does not count may be empty and is sent as 0. With key_operation 0 a question precedes
    // the sending, with 1 it does not, but a bad time brings its box either way. The values of the
    // refused rows are not compared.
    const struct {
        int16_t kind;
        int16_t key_operation;
        const char* start_up;
        const char* shutdown;
        const char* box;    // nullptr: sent
        const char* focus;  // the field the box sends the operator to
        std::array<double, 3> values;
    } cases[] = {
        {1, 0, "50", "", nullptr, nullptr, {1, 50, 0}},
        {2, 1, "", "1", nullptr, nullptr, {2, 0, 1}},
        {3, 0, "20", "0", "Designate a Positive Integer.", "PBAccelForm.Text1(1)", {}},
        {3, 0, "", "5", "Designate a Positive Integer.", "PBAccelForm.Text1(0)", {}},
        {2, 0, "", "-", "Designate a Positive Integer", "PBAccelForm.Text1(1)", {}},
        {2, 1, "", "0", "Designate a Positive Integer.", "PBAccelForm.Text1(1)", {}},
    };
    // Both times are set so that each kind opens on Option1(1) with its boxes ready for typing;
    // with zeros it would open on the default.
    point_.startup_time = 3;
    point_.shutdown_time = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.start_up << "/" << c.shutdown);
        // Calls counted in the row before would break the checks for exactly one call or none.
        lib_.Clear();
        record_values();
        KeyOperation = c.key_operation;
        // A new responder for each row starts the box count at 0; its Ok answers the question or
        // the complaint, whichever comes.
        ScriptedResponder boxes{MsgResult::Ok};
        int16_t kind = c.kind;
        PBAccelForm::Instance().ShowSubForm(kind);
        ASSERT_TRUE(checked("PBAccelForm.Option1(1)"));
        // An empty entry still matters: type_into deletes the shown 3, so the row {3, 0, "", "5"}
        // is refused at the start-up box.
        type_into("PBAccelForm.Text1(0)", QLatin1String(c.start_up));
        type_into("PBAccelForm.Text1(1)", QLatin1String(c.shutdown));
        click("PBAccelForm.Command1(0)");
        // Set has closed the form in a sent row, so only refused rows go on to the Cancel below.
        if (c.box == nullptr) {
            EXPECT_EQ(sent(), c.values);
            EXPECT_EQ(boxes.boxes().size(), c.key_operation == 0 ? 1u : 0u);
            continue;
        }
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QLatin1String(c.box));
        EXPECT_EQ(PBAccelForm::Instance().focusWidget(), control<QWidget>(c.focus));
        EXPECT_EQ(lib_.Count("zr_set_pnt"), 0);
        click("PBAccelForm.Command1(1)");
    }
}

// With one time in use, Return, Right and Up all lead from its box to Command1(0). With both, Down
// and Up move between the boxes, and Return in the second goes on to the button.
TEST_F(VelocityPatternStandIn, TimeFieldsMoveOnByTheKindsFields) {
    const struct {
        int16_t kind;
        const char* from;
        Qt::Key key;
        const char* to;
    } cases[] = {
        {1, "PBAccelForm.Text1(0)", Qt::Key_Return, "PBAccelForm.Command1(0)"},
        {1, "PBAccelForm.Text1(0)", Qt::Key_Up, "PBAccelForm.Command1(0)"},
        {2, "PBAccelForm.Text1(1)", Qt::Key_Right, "PBAccelForm.Command1(0)"},
        {2, "PBAccelForm.Text1(1)", Qt::Key_Up, "PBAccelForm.Command1(0)"},
        {3, "PBAccelForm.Text1(0)", Qt::Key_Down, "PBAccelForm.Text1(1)"},
        {3, "PBAccelForm.Text1(1)", Qt::Key_Up, "PBAccelForm.Text1(0)"},
        {3, "PBAccelForm.Text1(1)", Qt::Key_Return, "PBAccelForm.Command1(0)"},
    };
    // Times other than 0 open the form on the user settings; a disabled box could not take the
    // focus the key starts from.
    point_.startup_time = 3;
    point_.shutdown_time = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.from << " " << c.key);
        int16_t kind = c.kind;
        PBAccelForm::Instance().ShowSubForm(kind);
        control<QWidget>(c.from)->setFocus(Qt::OtherFocusReason);
        testing::press(c.from, c.key);
        // The form's own focusWidget() is compared, which holds even when the window is not the
        // active one.
        EXPECT_EQ(PBAccelForm::Instance().focusWidget(), control<QWidget>(c.to));
        click("PBAccelForm.Command1(1)");
    }
}

}  // namespace
}  // namespace zr70::console
