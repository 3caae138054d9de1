// The playback start dialogs: on three points taught through the real
// library, the JUMP switch hands over to the repeat count, and a count of 2
// plays the points twice (the arm's angles pass them in order) with the main
// panel locked until the count dialog closes; over the stand-in the switch's
// variants, the count's questions and refusals, and a failed read.
#include "console/teaching/pb_jump_effect_form.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "console/teaching/pb_playback_form.hpp"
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

class PlaybackStartLive : public testing::TeachingArmTest {};

TEST_F(PlaybackStartLive, ACountOfTwoPlaysThePointsTwice) {
    // The arm at the first point, waiting for playback.
    ASSERT_EQ(zr_chg_pnt(kTeachArm, 0x7100, 0), 0);
    ASSERT_EQ(zr_axs_pnt(kTeachArm, 0), 0);
    ASSERT_EQ(zr_ena_jmp(kTeachArm, 1), 0);
    ScriptedResponder boxes{MsgResult::Ok};
    int16_t index = 3;
    PBJumpEffectForm::Instance().ShowSubForm(index);
    EXPECT_TRUE(checked("PBJumpEffectForm.Option1"));
    control<QAbstractButton>("PBJumpEffectForm.Option2")->click();  // JUMP conditions ignored
    click("PBJumpEffectForm.Command1(0)");
    EXPECT_EQ(PBJumpEffectForm::Loaded(), nullptr);
    ASSERT_TRUE(testing::shown("PBPlaybackForm"));
    EXPECT_TRUE(panel_locked());
    int32_t on = -1;
    ASSERT_EQ(zr_get_ena(kTeachArm, &on), 0);
    EXPECT_EQ(on, 0) << "sent before the count is asked";
    EXPECT_EQ(text_of("PBPlaybackForm.Text1"), QStringLiteral("1"));
    EXPECT_TRUE(checked("PBPlaybackForm.Option1(0)"));
    type_into("PBPlaybackForm.Text1", QStringLiteral("2"));
    int32_t before = 0;
    ASSERT_EQ(zr_get_cnt(kTeachArm, &before), 0);
    click("PBPlaybackForm.Command1");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("To be Playbacked by 2times."));
    EXPECT_EQ(PBPlaybackForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_unlocked());
    EXPECT_TRUE(focus_back_on_panel());

    // The points the arm comes to, in order, until the playback completes
    // (bounded by a count of polls, a guard against a hang).
    std::vector<int> visits;
    int32_t count = before;
    for (int poll = 0; poll < 60000 && count == before; ++poll) {
        std::array<float, 7> angles{};
        zr_get_agl(kTeachArm, angles.data());
        const int k = testing::point_at(angles);
        if (k >= 0 && (visits.empty() || visits.back() != k)) visits.push_back(k);
        zr_get_cnt(kTeachArm, &count);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(count, before) << "the playback never completed";
    EXPECT_EQ(arm_error(), 0);
    // Two passes, each wrapping back to the head, where the count is used up.
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

// ---- Over the stand-in --------------------------------------------------------

class PlaybackStartStandIn : public console::testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        lib_.on.get_ena = [this](int32_t, int32_t* on) {
            *on = ena_;
            return ena_result_;
        };
    }
    void open_effect(int16_t index) {
        int16_t i = index;
        PBJumpEffectForm::Instance().ShowSubForm(i);
    }
    testing::StandInLibrary lib_;
    int32_t ena_ = 1;
    int32_t ena_result_ = 0;
};

TEST_F(PlaybackStartStandIn, TheSwitchByIndex) {
    // Index 0 on invalid conditions: "Invalid" chosen and focused; Set sends it and closes.
    ena_ = 0;
    MainPanelEnabled = -1;
    open_effect(0);
    EXPECT_TRUE(checked("PBJumpEffectForm.Option2"));
    EXPECT_EQ(PBJumpEffectForm::Instance().focusWidget(), control<QWidget>("PBJumpEffectForm.Option2"));
    EXPECT_EQ(MainPanelEnabled, 0);
    click("PBJumpEffectForm.Command1(0)");
    ASSERT_EQ(lib_.Count("zr_ena_jmp"), 1);
    EXPECT_EQ(lib_.CallsOf("zr_ena_jmp")[0].Number(1), 0);
    EXPECT_EQ(lib_.Count("zr_ply_pnt"), 0);
    EXPECT_EQ(MainPanelEnabled, -1);

    // Index 2: the question; Cancel plays nothing, OK plays forward once.
    ena_ = 1;
    for (MsgResult answer : {MsgResult::Cancel, MsgResult::Ok}) {
        lib_.Clear();
        ScriptedResponder boxes{answer};
        open_effect(2);
        EXPECT_TRUE(checked("PBJumpEffectForm.Option1"));
        testing::press("PBJumpEffectForm.Option1", Qt::Key_Right);  // to Set
        testing::press("PBJumpEffectForm.Command1(0)", Qt::Key_Return);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("This will playback forward."));
        EXPECT_EQ(lib_.CallsOf("zr_ena_jmp")[0].Number(1), 1);
        EXPECT_EQ(lib_.Count("zr_ply_pnt"), answer == MsgResult::Ok ? 1 : 0);
        if (answer == MsgResult::Ok) {
            EXPECT_EQ(lib_.CallsOf("zr_ply_pnt")[0].Number(1), 2);
            EXPECT_EQ(lib_.CallsOf("zr_ply_pnt")[0].Number(2), 0);
            EXPECT_EQ(lib_.CallsOf("zr_ply_pnt")[0].Number(3), 1) << "returns at the acknowledgement";
        }
        EXPECT_EQ(PBJumpEffectForm::Loaded(), nullptr);
        EXPECT_EQ(MainPanelEnabled, -1);
    }

    // Index 3, then Cancel in the count dialog: unlocked, nothing played.
    lib_.Clear();
    open_effect(3);
    click("PBJumpEffectForm.Command1(0)");
    EXPECT_EQ(MainPanelEnabled, 0);
    testing::press("PBPlaybackForm.Option1(0)", Qt::Key_Escape);
    EXPECT_EQ(PBPlaybackForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_EQ(lib_.Count("zr_ply_pnt"), 0);
    EXPECT_EQ(lib_.Count("zr_ena_jmp"), 1) << "not undone";
}

TEST_F(PlaybackStartStandIn, AFailedReadGivesThePanelBackEvenBeforeACount) {
    ReturnButton = 15;
    open_effect(3);
    click("PBJumpEffectForm.Command1(0)");  // a hand-over before
    click("PBPlaybackForm.Command2");
    ena_result_ = -1002;
    open_effect(3);
    EXPECT_EQ(PBJumpEffectForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
}

TEST_F(PlaybackStartStandIn, TheCountsQuestionsAndRefusals) {
    const struct {
        bool unlimited;
        const char* count;  // set as pasted where the filter would drop it
        const char* box;
        const char* caption;
        double sent;  // 99: nothing
    } cases[] = {
        {false, "12", "To be Playbacked by 12times.", "Confirm", 12},
        {true, "5", "To be Playbacked", "Confirm", -1},
        {false, "", "Designate a positive integer", "Error", 99},
        {false, "99999999999", "Invalid value ", " Error", 99},
        {false, "0", "Designate a positive integer", "Error", 99},
        {false, "-2", "Designate a positive integer", "Error", 99},
        {false, "1.5", "Designate a positive integer", "Error", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        lib_.Clear();
        ScriptedResponder boxes{MsgResult::Ok};
        PBPlaybackForm::Instance().ShowSubForm();
        if (c.unlimited) {
            control<QAbstractButton>("PBPlaybackForm.Option1(1)")->click();
            EXPECT_FALSE(control<QWidget>("PBPlaybackForm.Text1")->isEnabled());
            EXPECT_FALSE(control<QWidget>("PBPlaybackForm.Label1")->isEnabled());
        }
        control<QLineEdit>("PBPlaybackForm.Text1")->setText(QLatin1String(c.count));
        click("PBPlaybackForm.Command1");
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QLatin1String(c.box));
        EXPECT_EQ(boxes.boxes()[0].caption, QLatin1String(c.caption));
        if (c.sent == 99) {
            EXPECT_EQ(lib_.Count("zr_ply_pnt"), 0);
            EXPECT_EQ(PBPlaybackForm::Instance().focusWidget(), control<QWidget>("PBPlaybackForm.Text1"));
            click("PBPlaybackForm.Command2");
            continue;
        }
        ASSERT_EQ(lib_.Count("zr_ply_pnt"), 1);
        EXPECT_EQ(lib_.CallsOf("zr_ply_pnt")[0].Number(2), c.sent);
        EXPECT_EQ(PBPlaybackForm::Loaded(), nullptr);
    }
    // Cancel on the question keeps the dialog open; "limited" again enables the count.
    ScriptedResponder boxes{MsgResult::Cancel};
    PBPlaybackForm::Instance().ShowSubForm();
    control<QAbstractButton>("PBPlaybackForm.Option1(1)")->click();
    click("PBPlaybackForm.Command1");
    EXPECT_TRUE(testing::shown("PBPlaybackForm"));
    control<QAbstractButton>("PBPlaybackForm.Option1(0)")->click();
    EXPECT_TRUE(control<QWidget>("PBPlaybackForm.Text1")->isEnabled());
    EXPECT_EQ(text_of("PBPlaybackForm.Text1"), QStringLiteral("1"));
    EXPECT_EQ(lib_.Count("zr_ply_pnt"), 0);
}

}  // namespace
}  // namespace zr70::console
