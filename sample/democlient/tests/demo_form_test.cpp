// The demonstration window: its controls with their captions and initial
// texts, the fields that the script fills after its steps, "start" running
// the script and "end" closing the window without a library call.
#include "sample/democlient/demo_form.hpp"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qtclient/message_box.hpp"
#include "sample/democlient/tests/fake_arm.hpp"

namespace zr70::demo {
namespace {

using testing::fake;

// Drives Form1 over the fake arm, with a ScriptedResponder answering the message boxes, so a click
// or RunScript returns only after the whole script has ended. This helper flattens the 22 fields
// into one list: 0 to 6 are the angles, 7 to 9 the position, 10 to 21 the pose. The tests index
// snapshots by these offsets. The fake's state is shared between tests, so those that run the
// script or inspect its calls reset it first.
std::vector<QString> field_texts(const Form1& form) {
    std::vector<QString> out;
    for (int i = 0; i < 7; ++i) out.push_back(form.Text1(i)->text());
    for (int i = 0; i < 3; ++i) out.push_back(form.Text2(i)->text());
    for (int i = 0; i < 12; ++i) out.push_back(form.Text3(i)->text());
    return out;
}

TEST(DemoForm, ControlsCarryTheirCaptionsAndInitialTexts) {
    Form1 form(testing::ResolveFake);
    EXPECT_EQ(form.windowTitle(), "Arm demo");
    EXPECT_EQ(form.Frame1()->title(), "Each aixs");
    EXPECT_EQ(form.Frame2()->title(), "Tip position");
    EXPECT_EQ(form.Frame3()->title(), "Tip position/orientation");
    EXPECT_EQ(form.Command1()->text(), "start");
    EXPECT_EQ(form.Command2()->text(), "end");
    const char* const axes[7] = {"S1", "S2", "S3", "E1", "E2", "W1", "W2"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(form.Label7(i)->text(), axes[i]);
        EXPECT_EQ(form.Text1(i)->text(), "###.#");
        EXPECT_EQ(form.Label3(i)->text(), "[deg]");
    }
    const char* const xyz[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form.Label5(i)->text(), xyz[i]);
        EXPECT_EQ(form.Text2(i)->text(), "####.#");
        EXPECT_EQ(form.Label4(i)->text(), "[mm]");
        // Label6 holds two groups: 0 to 3 head the pose columns, 4 to 6 name its rows.
        EXPECT_EQ(form.Label6(4 + i)->text(), xyz[i]);
    }
    const char* const columns[4] = {"N", "O", "A", "P"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(form.Label6(c)->text(), columns[c]);
    // The pose fields run column by column, so the last three are column P, in the wider position
    // format.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(form.Text3(i)->text(), i < 9 ? "##.#" : "####.#") << i;
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(form.Text1(i)->alignment() & Qt::AlignRight);
}

TEST(DemoForm, StartFillsTheFieldsAfterTheirSteps) {
    testing::reset_fake();
    Form1 form(testing::ResolveFake);
    std::map<QString, std::vector<QString>> at_box;  // the fields when a box is first shown
    forms::ScriptedResponder responder;
    // try_emplace keeps the first snapshot for each text. Steps 2 and 10 share "zr_exe_axs : OK!",
    // as steps 5 and 9 share "zr_mov_XYZ : OK!"; overwriting would lose the earlier state.
    responder.OnBox(
        [&](const forms::MessageBoxRequest& box) { at_box.try_emplace(box.text, field_texts(form)); });

    form.Command1()->click();
    // Thirteen step reports plus two "task being run" boxes from the completion poll.
    ASSERT_EQ(responder.boxes().size(), 15u);

    // Step 2 shows nothing yet.
    const std::vector<QString>& after_move = at_box.at("zr_exe_axs : OK!");
    EXPECT_EQ(after_move[0], "###.#");
    EXPECT_EQ(after_move[7], "####.#");

    // Step 3: the angles in degrees; S1 (not in mask 42) as it was: 0.1 rad.
    const std::vector<QString> angles = {"5.7", "15.0", "17.2", "30.0", "28.6", "45.0", "40.1"};
    const std::vector<QString>& after_agl = at_box.at("zr_get_agl : OK!");
    // Mask 42 is 2 + 8 + 32, bits 1, 3 and 5, so only S2, E1 and W1 take the commanded 15, 30 and
    // 45 degrees.
    EXPECT_EQ(std::vector<QString>(after_agl.begin(), after_agl.begin() + 7), angles);
    EXPECT_EQ(after_agl[7], "####.#");

    // Step 4: the position; steps 5 and 6 the new one.
    const std::vector<QString>& after_xyz = at_box.at("zr_get_xyz : OK!");
    EXPECT_EQ(std::vector<QString>(after_xyz.begin() + 7, after_xyz.begin() + 10),
              (std::vector<QString>{"600.0", "-40.0", "900.0"}));
    EXPECT_EQ(after_xyz[10], "##.#");
    // The deviations sent are 150 - (-40) = 190 in Y and 700 - 900 = -200 in Z. X was sent 0, and
    // its change from 600.0 to 602.0 is the fake's own drift.
    const std::vector<QString>& after_move_yz = at_box.at("zr_mov_XYZ : OK!");
    EXPECT_EQ(std::vector<QString>(after_move_yz.begin() + 7, after_move_yz.begin() + 10),
              (std::vector<QString>{"602.0", "150.0", "700.0"}));
    const std::vector<QString>& after_move_x = at_box.at("zr_mov_XYZ0 : OK!");
    // Step 6 works from the refreshed X: 701.5 - 602.0 = 99.5 along the tip's z axis.
    EXPECT_EQ(after_move_x[7], "701.5");

    // Step 7: element (row r, column c) in Text3(3c + r).
    const std::vector<QString> pose = {"0.1", "0.5", "0.9",  "0.2",  "0.6",  "-0.1",
                                       "0.3", "0.7", "-0.2", "10.4", "20.8", "30.3"};
    const std::vector<QString>& after_noa = at_box.at("zr_get_noa : OK!");
    // For example, row 0 of column P is Text3(9), entry 19 of the snapshot: 10.4.
    EXPECT_EQ(std::vector<QString>(after_noa.begin() + 10, after_noa.end()), pose);
    // Step 8 moves the arm but does not read the pose again, so the fields still show step 7's
    // values.
    EXPECT_EQ(
        std::vector<QString>(at_box.at("zr_mov_mat : OK!").begin() + 10, at_box.at("zr_mov_mat : OK!").end()),
        pose);
}

TEST(DemoForm, EndClosesTheWindowWithoutCallingTheLibrary) {
    testing::reset_fake();
    Form1 form(testing::ResolveFake);
    form.show();
    ASSERT_TRUE(form.isVisible());
    form.Command2()->click();
    EXPECT_FALSE(form.isVisible());
    // Holds for constructing and showing the form too, since the fake was reset before both.
    EXPECT_TRUE(fake().calls.empty());
}

TEST(DemoForm, AStartWhileTheScriptRunsIsRefused) {
    testing::reset_fake();
    Form1 form(testing::ResolveFake);
    forms::ScriptedResponder responder;
    // Starts as a value other than Busy, so the check below fails if the nested call never
    // happens.
    ScriptEnd inner = ScriptEnd::Completed;
    bool tried = false;
    responder.OnBox([&](const forms::MessageBoxRequest&) {
        // Only the first box tries a nested start; at that point the outer run is still waiting
        // inside the box.
        if (!tried) {
            tried = true;
            inner = form.RunScript();
        }
    });
    EXPECT_EQ(form.RunScript(), ScriptEnd::Completed);
    EXPECT_EQ(inner, ScriptEnd::Busy);
    // The same count as an undisturbed run: the refused start added no box and did not cut the
    // outer run short.
    EXPECT_EQ(responder.boxes().size(), 15u);
}

}  // namespace
}  // namespace zr70::demo
