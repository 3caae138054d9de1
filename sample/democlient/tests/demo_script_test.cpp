// The demonstration script against a stand-in library: the boxes in order
// with their texts, the arguments each step sends, the steps' own results,
// the stops at a failed open or start, the bounded completion poll and the
// binding of the routines at their first call.
#include "sample/democlient/demo_script.hpp"

#include <gtest/gtest.h>

#include <QStringList>

#include "qtclient/message_box.hpp"
#include "sample/democlient/tests/fake_arm.hpp"

namespace zr70::demo {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::ScriptedResponder;
using testing::fake;

struct RecordingDisplay : DemoDisplay {
    std::vector<std::array<float, 7>> angles;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 12>> poses;
    void ShowJointAngles(const std::array<float, 7>& a) override { angles.push_back(a); }
    void ShowTipPosition(const std::array<float, 3>& p) override { positions.push_back(p); }
    void ShowTipPose(const std::array<float, 12>& p) override { poses.push_back(p); }
};

// The boxes of a run whose steps all succeed and whose no-wait move completes
// after two polls, in the order they come.
const QStringList kFullRun = {
    "zr_exe_axs : OK!", "zr_get_agl : OK!", "zr_get_xyz : OK!", "zr_mov_XYZ : OK!", "zr_mov_XYZ0 : OK!",
    "zr_get_noa : OK!", "zr_mov_mat : OK!", "zr_mov_XYZ : OK!", "task being run",   "task being run",
    "zr_exe_axs : OK!", "zr_exe_hom : OK!", "zr_exe_saf : OK!", "zr_exe_esc : OK!", "zr_exe_hom : OK!",
};

class DemoScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::reset_fake();
        testing::lookups().clear();
    }

    ScriptEnd Run() { return script.Run(); }

    QStringList texts() const {
        QStringList out;
        for (const forms::MessageBoxRequest& box : responder.boxes()) out << box.text;
        return out;
    }

    RecordingDisplay display;
    RoutineBinding binding{testing::ResolveFake};
    DemoScript script{binding, display};
    ScriptedResponder responder;
};

TEST_F(DemoScriptTest, RunShowsEachStepInOrderWithOkBoxesUnderTheProgramTitle) {
    EXPECT_EQ(Run(), ScriptEnd::Completed);
    EXPECT_EQ(texts(), kFullRun);
    for (const forms::MessageBoxRequest& box : responder.boxes()) {
        EXPECT_EQ(box.caption, QStringLiteral("democlient"));
        EXPECT_EQ(box.icon, MsgIcon::None);
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
    }
    // Step 1 and step 12 call without a box; every routine works on arm 0.
    const std::vector<std::string> names = fake().names();
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"zr_ini_sys", "zr_opn_arm", "zr_sta_sim"}));
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"zr_ext_arm", "zr_cls_arm", "zr_ter_sys"}));
    for (const testing::FakeCall& call : fake().calls) {
        if (call.name != "zr_ini_sys" && call.name != "zr_ter_sys") {
            EXPECT_EQ(call.ints.at(0), 0) << call.name;
        }
    }
}

TEST_F(DemoScriptTest, StepsSendTheScriptValuesAndThePositionsReadBeforeThem) {
    const std::array<float, 7> start_angles = fake().angles;
    const std::array<float, 3> start_xyz = fake().xyz;
    ASSERT_EQ(Run(), ScriptEnd::Completed);

    // Step 2: the first joint vector, mask 42, waiting.
    const testing::FakeCall* first = fake().nth("zr_exe_axs", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ints, (std::vector<int32_t>{0, 42, 0}));
    EXPECT_EQ(first->floats, std::vector<float>(kFirstJointVector.begin(), kFirstJointVector.end()));

    // Step 5: to Y 150 and Z 700 from the position of step 4.
    const testing::FakeCall* to_yz = fake().nth("zr_mov_XYZ", 0);
    ASSERT_NE(to_yz, nullptr);
    EXPECT_EQ(to_yz->ints, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(to_yz->floats, (std::vector<float>{0.0f, 150.0f - start_xyz[1], 700.0f - start_xyz[2]}));

    // Step 6: along the tip's z by 701.5 - X, X read after step 5's move
    // (which the stand-in drifts by 2 mm).
    const testing::FakeCall* to_x = fake().nth("zr_mov_XYZ0", 0);
    ASSERT_NE(to_x, nullptr);
    EXPECT_EQ(to_x->floats, (std::vector<float>{0.0f, 0.0f, 701.5f - (start_xyz[0] + 2.0f)}));

    // Step 8: kind 22144, the pose matrix, E1 restrained at 90 degrees.
    const testing::FakeCall* matrix = fake().nth("zr_mov_mat", 0);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->ints, (std::vector<int32_t>{0, 22144, 0}));
    const std::vector<float> pose_and_axes = {0, 0,   1, 701.5f, 0, 1,         0, -150, -1, 0,
                                              0, 400, 0, 0,      0, 1.570796f, 0, 0,    0};
    EXPECT_EQ(matrix->floats, pose_and_axes);

    // Step 9: 100 mm back along X.
    const testing::FakeCall* back = fake().nth("zr_mov_XYZ", 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->floats, (std::vector<float>{-100.0f, 0.0f, 0.0f}));

    // Step 10: the angles read at step 3 with S1 at -60 degrees and S3, E2,
    // W2 at 0, mask 85, without waiting.
    const testing::FakeCall* second = fake().nth("zr_exe_axs", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ints, (std::vector<int32_t>{0, 85, 1}));
    const std::vector<float> expected = {-1.0471973f, kFirstJointVector[1], 0.0f, kFirstJointVector[3],
                                         0.0f,        kFirstJointVector[5], 0.0f};
    EXPECT_EQ(second->floats, expected);

    // Step 11: the postures, each waiting.
    for (const char* name : {"zr_exe_hom", "zr_exe_saf", "zr_exe_esc"}) {
        const testing::FakeCall* call = fake().nth(name, 0);
        ASSERT_NE(call, nullptr) << name;
        EXPECT_EQ(call->ints, (std::vector<int32_t>{0, 0})) << name;
    }
    EXPECT_NE(fake().nth("zr_exe_hom", 1), nullptr);

    // What the window was given: the angles of step 3 first, the pose of step 7.
    ASSERT_FALSE(display.angles.empty());
    EXPECT_EQ(display.angles.front()[1], kFirstJointVector[1]);
    EXPECT_EQ(display.angles.front()[0], start_angles[0]);
    ASSERT_EQ(display.poses.size(), 1u);
    EXPECT_EQ(display.poses.front(), fake().pose);
    ASSERT_GE(display.positions.size(), 3u);
    EXPECT_EQ(display.positions[1][1], 150.0f);
    EXPECT_EQ(display.positions[2][0], 701.5f);
}

// A failing routine reports its result in its own box and the script goes on.
TEST_F(DemoScriptTest, AFailedStepReportsErrWithItsResultAndTheScriptGoesOn) {
    struct Case {
        const char* routine;
        int nth_call;
        int32_t result;
        int box;  // index in the full run
    };
    const Case cases[] = {
        {"zr_exe_axs", 0, -1002, 0}, {"zr_get_agl", 0, -3000, 1},  {"zr_get_xyz", 0, -3000, 2},
        {"zr_mov_XYZ", 0, -2051, 3}, {"zr_mov_XYZ0", 0, -1050, 4}, {"zr_get_noa", 0, -3000, 5},
        {"zr_mov_mat", 0, -33, 6},   {"zr_mov_XYZ", 1, -1018, 7},  {"zr_exe_hom", 0, -1002, 11},
        {"zr_exe_saf", 0, 3, 12},    {"zr_exe_esc", 0, -1011, 13}, {"zr_exe_hom", 1, -4, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.routine) + " call " + std::to_string(c.nth_call));
        testing::reset_fake();
        responder.Clear();
        std::vector<int32_t> results(static_cast<size_t>(c.nth_call) + 1, 0);
        results.back() = c.result;
        fake().results[c.routine] = results;

        EXPECT_EQ(Run(), ScriptEnd::Completed);
        QStringList expected = kFullRun;
        expected[c.box] = QString::fromLatin1(c.routine) + " : Err! (" + QString::number(c.result) + ")";
        EXPECT_EQ(texts(), expected);
        EXPECT_EQ(fake().names().back(), "zr_ter_sys");
    }
}

TEST_F(DemoScriptTest, AFailedOpenStopsTheScriptAtOnce) {
    fake().results["zr_opn_arm"] = {-90};
    EXPECT_EQ(Run(), ScriptEnd::OpenFailed);
    EXPECT_EQ(texts(), QStringList{"zr_opn_arm : Err! (-90)"});
    EXPECT_EQ(fake().names(), (std::vector<std::string>{"zr_ini_sys", "zr_opn_arm"}));
}

TEST_F(DemoScriptTest, AFailedStartStopsTheScriptAndClosesTheArm) {
    fake().results["zr_sta_sim"] = {-4};
    EXPECT_EQ(Run(), ScriptEnd::StartFailed);
    EXPECT_EQ(texts(), QStringList{"zr_sta_sim : Err! (-4)"});
    EXPECT_EQ(fake().names(), (std::vector<std::string>{"zr_ini_sys", "zr_opn_arm", "zr_sta_sim",
                                                        "zr_cls_arm", "zr_ter_sys"}));
}

// The boxes of step 10 alone: from the second "zr_exe_axs" box (or its
// error) up to the first posture box.
QStringList step10(const QStringList& all) {
    const int from = all.indexOf("zr_mov_mat : OK!") + 2;
    const int to = all.indexOf("zr_exe_hom : OK!");
    return all.mid(from, to - from);
}

TEST_F(DemoScriptTest, CompletionPollEndsByTheCounterItsErrorOrTheMoveResult) {
    struct Case {
        const char* what;
        int polls_until_done;
        std::vector<int32_t> axs_results;  // zr_exe_axs calls
        std::vector<int32_t> cnt_results;  // zr_get_cnt calls: the start count, then the polls
        QStringList boxes;
    };
    const Case cases[] = {
        {"completes before the first poll", 0, {}, {}, {"zr_exe_axs : OK!"}},
        {"completes on the third poll", 2, {}, {}, {"task being run", "task being run", "zr_exe_axs : OK!"}},
        {"the move's own result", 2, {0, -1046}, {}, {"zr_exe_axs : Err! (-1046)"}},
        {"an error on the second poll", 5, {}, {0, 0, -2017}, {"task being run", "zr_exe_axs : Error!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::reset_fake();
        responder.Clear();
        fake().polls_until_done = c.polls_until_done;
        if (!c.axs_results.empty()) fake().results["zr_exe_axs"] = c.axs_results;
        if (!c.cnt_results.empty()) fake().results["zr_get_cnt"] = c.cnt_results;

        EXPECT_EQ(Run(), ScriptEnd::Completed);
        EXPECT_EQ(step10(texts()), c.boxes);
        EXPECT_EQ(texts().back(), "zr_exe_hom : OK!");
    }
}

TEST_F(DemoScriptTest, CompletionPollGivesUpWithTheErrorAfterItsTimeLimit) {
    fake().polls_until_done = -1;  // the completion never comes
    int64_t now_ms = 0;
    script.SetClock([&] { return now_ms += 1000; });  // one second per look at the clock

    EXPECT_EQ(Run(), ScriptEnd::Completed);
    const QStringList boxes = step10(texts());
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.back(), "zr_exe_axs : Error!");
    EXPECT_EQ(boxes.count("task being run"), kCompletionLimitMs / 1000);
    // The script goes on with the postures and ends control.
    EXPECT_EQ(texts().back(), "zr_exe_hom : OK!");
    EXPECT_EQ(fake().names().back(), "zr_ter_sys");
}

TEST_F(DemoScriptTest, PollShowsTheArmBeforeEachTaskBox) {
    fake().polls_until_done = 1;
    int angles_at_box = -1;
    int positions_at_box = -1;
    responder.OnBox([&](const forms::MessageBoxRequest& box) {
        if (box.text == "task being run") {
            angles_at_box = static_cast<int>(display.angles.size());
            positions_at_box = static_cast<int>(display.positions.size());
        }
    });
    ASSERT_EQ(Run(), ScriptEnd::Completed);
    // Step 3 showed the angles once and steps 4 to 6 the position three times;
    // the poll refreshed both before its box.
    EXPECT_EQ(angles_at_box, 2);
    EXPECT_EQ(positions_at_box, 4);
}

TEST_F(DemoScriptTest, AMissingRoutineEndsTheScriptWithTheToolkitError) {
    fake().missing = {"zr_mov_mat"};
    EXPECT_EQ(Run(), ScriptEnd::RoutineMissing);
    const QStringList boxes = texts();
    ASSERT_EQ(boxes.size(), 7);
    EXPECT_EQ(boxes.mid(0, 6), kFullRun.mid(0, 6));
    EXPECT_EQ(boxes[6], "Can't find entry point zr_mov_mat");
    EXPECT_EQ(responder.boxes().back().icon, MsgIcon::Critical);
    EXPECT_EQ(responder.boxes().back().caption, "democlient");
    EXPECT_EQ(fake().names().back(), "zr_get_noa");
}

TEST_F(DemoScriptTest, WithoutTheLibraryTheFirstCallEndsTheScript) {
    fake().missing = {kRoutineNames.begin(), kRoutineNames.end()};
    fake().missing_text = "File not found: libzrlib.so;";
    EXPECT_EQ(Run(), ScriptEnd::RoutineMissing);
    EXPECT_EQ(texts(), QStringList{"File not found: libzrlib.so; zr_ini_sys"});
    EXPECT_TRUE(fake().calls.empty());
}

TEST_F(DemoScriptTest, EveryStartRunsFromTheFirstStepAndBindsEachRoutineOnce) {
    ASSERT_EQ(Run(), ScriptEnd::Completed);
    testing::reset_fake();
    responder.Clear();
    ASSERT_EQ(Run(), ScriptEnd::Completed);

    EXPECT_EQ(texts(), kFullRun);
    EXPECT_EQ(fake().names().front(), "zr_ini_sys");
    // The second run sends the first joint vector again, not what the first run left.
    const testing::FakeCall* first = fake().nth("zr_exe_axs", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->floats, std::vector<float>(kFirstJointVector.begin(), kFirstJointVector.end()));
    const testing::FakeCall* matrix = fake().nth("zr_mov_mat", 0);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->floats.at(15), 1.570796f);
    for (const char* name : kRoutineNames) EXPECT_EQ(testing::lookups()[name], 1) << name;
}

TEST(StepReport, OkForZeroElseTheResultInDecimal) {
    EXPECT_EQ(StepReport("zr_exe_hom", 0), "zr_exe_hom : OK!");
    EXPECT_EQ(StepReport("zr_mov_mat", -2051), "zr_mov_mat : Err! (-2051)");
    EXPECT_EQ(StepReport("zr_exe_saf", 12), "zr_exe_saf : Err! (12)");
    EXPECT_EQ(StepReport("zr_mov_mat", INT32_MIN), "zr_mov_mat : Err! (-2147483648)");
}

}  // namespace
}  // namespace zr70::demo
