// The direct-teaching dialog against the live arm (opened from the panel
// after its servo-on, the keypad start, the arm held under the gravity model,
// Stop and Exit; Cancel at the first question leaves the arm as it was) and
// over the stand-in for the exact requests: each key sends once per change of
// state, the timer's checking-time request, the six-axis form, and the
// mended refusals that send nothing or switch direct mode off again.
#include "console/panel/direct_key_form.hpp"

#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "console/panel/tests/live_panel.hpp"
#include "console/testing/standin_library.hpp"

namespace zr70::console {
namespace {

using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

constexpr int kDirectTeachingButton = 30;

// The core's elapsed time in ms (2 ms a cycle), from its diagnostic words.
int32_t core_elapsed_ms(int32_t arm) {
    int32_t elapsed = 0;
    PoseMatrix unused{};
    zr_get_cnp(arm, &elapsed, &unused);
    return elapsed;
}

class DirectTeachingLive : public testing::LivePanel {
  protected:
    // Lets the core run cycles control cycles (bounded), the dialog's timer
    // firing meanwhile.
    bool RunCycles(int32_t cycles) {
        const int32_t from = core_elapsed_ms(kArm);
        return Eventually([&] { return core_elapsed_ms(kArm) - from >= 2 * cycles; });
    }
    std::array<float, 7> Angles() const {
        std::array<float, 7> a{};
        zr_get_agl(kArm, a.data());
        return a;
    }
};

TEST_F(DirectTeachingLive, OpensAfterItsServoOnAndTheArmHoldsUnderTheGravityModel) {
    ASSERT_EQ(ServoBits(), 0);
    ScriptedResponder boxes{MsgResult::Ok};
    panel_->Command1(kDirectTeachingButton)->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Servo ON"));
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Question);

    DirectKeyForm* form = DirectKeyForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Caption(), QStringLiteral("Direct Teaching (Keyboard)"));
    EXPECT_EQ(ServoBits(), 127);
    EXPECT_EQ(ArmMode(), 10);
    int32_t checking = 0;
    zr_get_tim(kArm, &checking);
    EXPECT_EQ(checking, 100);
    EXPECT_EQ(MainPanelEnabled, 0);
    EXPECT_FALSE(panel_->Command1(0)->isEnabled());
    EXPECT_TRUE(form->Timer1->isActive());

    // Keypad 8, pressed on the focused Exit button: Start(S1).
    QTest::keyClick(form->Command2.get(), Qt::Key_8, Qt::KeypadModifier);
    EXPECT_EQ(DirectTeachState, kDirectS1);
    ASSERT_TRUE(Eventually([&] { return ArmMode() == 12; }));
    DirectTeachTick();
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Direct Teaching(S1) ....."));

    // Nobody pushes the arm: the gravity model holds it where it is, and the
    // timer's requests keep the checking-time supervision from stopping it.
    ASSERT_TRUE(RunCycles(50));
    const std::array<float, 7> before = Angles();
    ASSERT_TRUE(RunCycles(750));
    const std::array<float, 7> after = Angles();
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(after[i], before[i], 1e-4) << i;
    EXPECT_EQ(ArmMode(), 12);

    // Stop: back to control of all axes.
    form->Command1(8)->click();
    EXPECT_EQ(DirectTeachState, kDirectStopped);
    ASSERT_TRUE(Eventually([&] { return ArmMode() == 10; }));
    DirectTeachTick();
    EXPECT_EQ(form->Label1->text(), QStringLiteral("All Axis Control"));

    // Exit: the arm stops, the panel is the operator's again.
    form->Command2->click();
    EXPECT_EQ(DirectKeyForm::Loaded(), nullptr);
    EXPECT_EQ(DirectTeachState, kDirectIdle);
    EXPECT_EQ(MainPanelEnabled, -1);
    ASSERT_TRUE(Eventually([&] { return ArmMode() == 3; }));
}

TEST_F(DirectTeachingLive, CancelAtTheServoQuestionLeavesTheArmAsItWas) {
    int32_t checking_before = 0;
    zr_get_tim(kArm, &checking_before);
    const int32_t done_before = DoneCount();
    ScriptedResponder boxes{MsgResult::Cancel};
    panel_->Command1(kDirectTeachingButton)->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(DirectKeyForm::Loaded(), nullptr);
    // No request reached the core: none completed.
    ASSERT_TRUE(RunCycles(50));
    EXPECT_EQ(DoneCount(), done_before);
    EXPECT_EQ(ArmMode(), 3);
    EXPECT_EQ(ServoBits(), 0);
    int32_t checking = 0;
    zr_get_tim(kArm, &checking);
    EXPECT_EQ(checking, checking_before);
    EXPECT_EQ(MainPanelEnabled, -1);
}

// ---- Over the stand-in ----------------------------------------------------------

class DirectTeachingRequests : public testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ArmNo = 2;
        AxisCount = 7;
        lib_.on.get_mod = testing::Writes(10);
    }
    // Opens the dialog with OK at "Servo ON"; the requests so far are dropped.
    DirectKeyForm& Open() {
        ScriptedResponder boxes{MsgResult::Ok};
        DirectKeyForm::Instance().ShowSubForm(1);
        EXPECT_EQ(boxes.boxes().size(), 1u);
        DirectKeyForm* form = DirectKeyForm::Loaded();
        EXPECT_NE(form, nullptr);
        lib_.Clear();
        return *form;
    }
    std::vector<std::string> Routines() const {
        std::vector<std::string> names;
        for (const testing::RecordedCall& c : lib_.calls()) names.push_back(c.routine);
        return names;
    }
    testing::StandInLibrary lib_;
};

TEST_F(DirectTeachingRequests, TheSwitchOverSendsServoOnCheckingTimeAndDirectMode) {
    ScriptedResponder boxes{MsgResult::Ok};
    DirectKeyForm::Instance().ShowSubForm(1);
    const std::vector<std::string> expected = {"zr_get_agl", "zr_exe_axs", "zr_set_tim", "zr_mod_dir",
                                               "zr_get_mod"};
    EXPECT_EQ(Routines(), expected);
    EXPECT_EQ(lib_.CallsOf("zr_exe_axs")[0].Number(1), 127);
    EXPECT_EQ(lib_.CallsOf("zr_exe_axs")[0].Number(3), 0);  // waits for the servo-on
    EXPECT_EQ(lib_.CallsOf("zr_set_tim")[0].Number(1), 100);
    EXPECT_EQ(lib_.CallsOf("zr_mod_dir")[0].Number(1), 1);
}

TEST_F(DirectTeachingRequests, EachKeySendsOncePerChangeOfState) {
    DirectKeyForm& form = Open();
    struct Case {
        int qt_key;
        std::vector<std::string> routines;  // what the key sends
        std::vector<double> argument;       // their second arguments
        int32_t state;
    };
    const Case cases[] = {
        {Qt::Key_8, {"zr_wet_ded"}, {126}, kDirectS1},  // keypad 8: Start(S1)
        {Qt::Key_8, {}, {}, kDirectS1},                 // again: nothing
        {Qt::Key_1, {"zr_wet_ded"}, {123}, kDirectS3},  // keypad 1: Start(S3)
        {Qt::Key_5, {}, {}, kDirectS3},                 // keypad 2 to 7: nothing
        {Qt::Key_9, {"zr_mod_dir"}, {0}, kDirectStopped},
        {Qt::Key_9, {}, {}, kDirectStopped},
        {Qt::Key_F1, {"zr_stp_arm"}, {1}, kDirectStopped},  // the panel's F1, nothing further
        {Qt::Key_1, {"zr_wet_ded"}, {123}, kDirectS3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qt_key);
        lib_.Clear();
        const bool keypad = c.qt_key != Qt::Key_F1;
        QTest::keyClick(form.Command1(7), static_cast<Qt::Key>(c.qt_key),
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(Routines(), c.routines);
        for (std::size_t i = 0; i < c.argument.size() && i < lib_.calls().size(); ++i)
            EXPECT_EQ(lib_.calls()[i].Number(1), c.argument[i]);
        EXPECT_EQ(DirectTeachState, c.state);
        EXPECT_EQ(KeyOperation, 1);
    }
    // The buttons themselves: Start(S1), Start(S3), Stop.
    lib_.Clear();
    form.Command1(7)->click();
    form.Command1(0)->click();
    form.Command1(8)->click();
    const std::vector<std::string> clicked = {"zr_wet_ded", "zr_wet_ded", "zr_mod_dir"};
    EXPECT_EQ(Routines(), clicked);
}

TEST_F(DirectTeachingRequests, AKeypadWithoutNumLockIsToldAndSendsNothing) {
    DirectKeyForm& form = Open();
    EXPECT_FALSE(form.LabelNumLock->isVisible());
    // NumLock off: keypad 8 arrives as Up.
    QTest::keyClick(form.Command2.get(), Qt::Key_Up, Qt::KeypadModifier);
    EXPECT_TRUE(form.LabelNumLock->isVisible());
    EXPECT_EQ(form.LabelNumLock->text(),
              QStringLiteral("NumLock is off: the numeric keypad gives no digits."));
    EXPECT_TRUE(Routines().empty());
    EXPECT_EQ(DirectTeachState, kDirectIdle);
    // NumLock on again: the digit starts and the notice goes.
    QTest::keyClick(form.Command2.get(), Qt::Key_8, Qt::KeypadModifier);
    EXPECT_FALSE(form.LabelNumLock->isVisible());
    EXPECT_EQ(DirectTeachState, kDirectS1);
}

TEST_F(DirectTeachingRequests, TheTimerKeepsTheCheckingTimeOnlyWhileTheArmIsFree) {
    DirectKeyForm& form = Open();
    const struct {
        int32_t state;
        const char* text;
        int checks;
    } cases[] = {
        {kDirectIdle, "              ", 0},
        {kDirectS1, "Direct Teaching(S1) .....", 1},
        {kDirectS3, "Direct Teaching(S3) .....", 1},
        {kDirectStopped, "All Axis Control", 0},
    };
    for (const auto& c : cases) {
        lib_.Clear();
        DirectTeachState = c.state;
        DirectTeachTick();
        EXPECT_EQ(form.Label1->text(), QLatin1String(c.text)) << c.state;
        EXPECT_EQ(lib_.Count("zr_chk_cnt"), c.checks) << c.state;
    }
}

TEST_F(DirectTeachingRequests, ASixAxisArmHasOneStartButton) {
    AxisCount = 6;
    DirectKeyForm& form = Open();
    EXPECT_EQ(form.Command1(7)->text(), QStringLiteral("Start"));
    EXPECT_FALSE(form.Command1(0)->isVisible());
    QTest::keyClick(form.Command2.get(), Qt::Key_8, Qt::KeypadModifier);
    DirectTeachTick();
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Direct Teaching ....."));
    lib_.Clear();
    QTest::keyClick(form.Command2.get(), Qt::Key_1, Qt::KeypadModifier);
    ASSERT_EQ(lib_.Count("zr_wet_ded"), 1);
    EXPECT_EQ(lib_.CallsOf("zr_wet_ded")[0].Number(1), 123);
}

TEST_F(DirectTeachingRequests, CancelAtServoOnAndAFailedAngleReadSendNothing) {
    {
        ScriptedResponder boxes{MsgResult::Cancel};
        DirectKeyForm::Instance().ShowSubForm(1);
        EXPECT_EQ(DirectKeyForm::Loaded(), nullptr);
        EXPECT_TRUE(Routines().empty());
    }
    {
        // The angles cannot be read: no servo-on from unread angles, and
        // nothing after it.
        lib_.on.get_agl = [](int32_t, float*) { return -4; };
        ScriptedResponder boxes{MsgResult::Ok, MsgResult::Ok};
        DirectKeyForm::Instance().ShowSubForm(1);
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[1].icon, MsgIcon::Critical);
        EXPECT_EQ(DirectKeyForm::Loaded(), nullptr);
        const std::vector<std::string> expected = {"zr_get_agl"};
        EXPECT_EQ(Routines(), expected);
    }
    EXPECT_EQ(DirectTeachState, kDirectIdle);
}

TEST_F(DirectTeachingRequests, ARefusedDirectModeIsSwitchedOffBeforeTheBox) {
    lib_.on.get_mod = testing::Writes(3);
    ScriptedResponder boxes{MsgResult::Ok, MsgResult::Ok};
    std::vector<std::string> sent_before_box;
    boxes.OnBox([&](const forms::MessageBoxRequest& box) {
        if (box.text == QStringLiteral("canot Direct Teaching")) sent_before_box = Routines();
    });
    DirectKeyForm::Instance().ShowSubForm(1);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("canot Direct Teaching"));
    EXPECT_EQ(boxes.boxes()[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.boxes()[1].icon, MsgIcon::Critical);
    ASSERT_GE(sent_before_box.size(), 2u);
    EXPECT_EQ(sent_before_box[sent_before_box.size() - 2], "zr_mod_dir");
    EXPECT_EQ(sent_before_box.back(), "zr_stp_arm");
    const std::vector<testing::RecordedCall> dir = lib_.CallsOf("zr_mod_dir");
    ASSERT_EQ(dir.size(), 2u);
    EXPECT_EQ(dir[1].Number(1), 0);
    EXPECT_EQ(DirectKeyForm::Loaded(), nullptr);
    EXPECT_EQ(DirectTeachState, kDirectIdle);
}

}  // namespace
}  // namespace zr70::console
