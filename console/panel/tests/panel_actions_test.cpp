// The panel's actions over the recording stand-in, for what the live arm
// cannot show: the exact command and arguments behind each question, the
// Add menu's chaining to the attribute menu, servo ON refused after a failed
// angle read, saves and loads judged by their own outcome, the jog pause
// around F7 and F8, and the order of the shut-down.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <cstring>

#include "console/core/common_dialogs.hpp"
#include "console/core/error_log.hpp"
#include "console/core/globals.hpp"
#include "console/core/load_sign_form.hpp"
#include "console/core/popup_menu.hpp"
#include "console/core/program.hpp"
#include "console/panel/function_keys.hpp"
#include "console/panel/main_form.hpp"
#include "console/panel/panel_buttons.hpp"
#include "console/panel/panel_wiring.hpp"
#include "console/panel/popup_menus.hpp"
#include "console/settings/pb_set_prjname_form.hpp"
#include "console/testing/console_fixture.hpp"
#include "console/testing/day_log.hpp"
#include "console/testing/standin_library.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

// Each test clicks the real panel's buttons while lib_ stands in for the arm library, then
// compares Sent() and the recorded message boxes with literal texts. Scripted menus, answers and
// file names have to be set up before the click, because the handlers use them while the click is
// still running.
class PanelActions : public testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ArmNo = 2;
        AxisCount = 7;
        SimulationStarted = 1;
        TeachingKeyCaption = QStringLiteral("Teaching");
        // One bit per axis: seven axes give 1+2+4+8+16+32+64 = 127, so every servo counts as on
        // unless a test replaces this reply.
        lib_.on.get_sav = testing::Writes(127);
        lib_.on.get_mod = testing::Writes(3);
        // The error is both written to the output argument and returned. pending_ is read at each
        // call, so a test can change it later without installing a new handler.
        lib_.on.get_err = [this](int32_t, int32_t* e) { return *e = pending_; };
        panel_ = &MainForm::Instance();
        // With the timer stopped, no tick can add calls of its own to the record between a click
        // and its check.
        panel_->Timer1->stop();
        MainPanelEnabled = -1;
        lib_.Clear();
    }
    // The calls other than the reads the actions make along the way.
    QStringList Sent() const {
        // Renders each remaining call as text without the arm number. For example, a zr_exe_axs
        // call with arm 2, mask 127, an angle array and 1 becomes "zr_exe_axs(127,1)". Order is
        // kept, so comparing the lists also checks the sequence.
        QStringList sent;
        for (const testing::RecordedCall& c : lib_.calls()) {
            const std::string& r = c.routine;
            // A read added to an action has to be added here too, or it will turn up in the
            // expected lists of the tests that compare Sent().
            if (r == "zr_get_sav" || r == "zr_get_mod" || r == "zr_get_err" || r == "zr_get_agl" ||
                r == "zr_get_com" || r == "zr_get_pmd")
                continue;
            QStringList args;
            // Argument 0 is the arm number, so the list starts at 1. The first test checks the arm
            // number separately.
            for (std::size_t i = 1; i < c.args.size(); ++i) {
                // Arrays are left out because an address says nothing useful in a text comparison.
                // Tests that care about the contents copy them in a handler, as is done for the
                // servo angles and the jog velocities.
                if (c.args[i].pointer) continue;
                // An argument counts as text only if its text is not empty, so an empty string
                // would be printed as its number field.
                args << (c.args[i].text.empty() ? QString::number(c.args[i].number)
                                                : QString::fromStdString(c.args[i].text));
            }
            sent << QString::fromStdString(r) + QLatin1Char('(') + args.join(QLatin1Char(',')) +
                        QLatin1Char(')');
        }
        return sent;
    }
    // Runs a menu item as the operator does: its button, then the item.
    void Choose(int16_t button, const QString& item) {
        // The chooser lives only for this one click and holds a single pick. A test where a second
        // menu follows the first needs its own chooser, as the Add menu test does.
        ScriptedMenuChooser menus;
        menus.Pick(item);
        panel_->Command1(button)->click();
        // Catches an item the menu would not accept, which might otherwise look like an action
        // that sent nothing.
        EXPECT_TRUE(menus.refused().isEmpty()) << item.toStdString();
    }

    testing::StandInLibrary lib_;
    // Not owned here. The pointer is stale once the panel has been closed or the program has
    // ended, so fetch it again through Instance() before further use.
    MainForm* panel_ = nullptr;
    // The error the arm reports as already pending, 0 for none. Save tests set it to tell an old
    // error carried through a routine from a new one.
    int32_t pending_ = 0;
};

// Every row runs twice, first with Cancel and then with Ok, and the box must be identical both
// times. Only the Ok run may leave a command in Sent().
TEST_F(PanelActions, EachQuestionSendsItsCommandOnlyAfterOk) {
    const struct {
        int16_t button;
        const char* item;  // nullptr: the button itself
        const char* question;
        const char* sent;
    } cases[] = {
        {2, nullptr, "Move to Home position", "zr_exe_hom(1)"},
        {3, nullptr, "Move to Escape position", "zr_exe_esc(1)"},
        {4, nullptr, "Move to Safety position", "zr_exe_saf(1)"},
        {24, nullptr, "Replace current point data with each axis value", "zr_rpl_pnt()"},
        {35, nullptr, "Designating Teaching mode velocity as Low", "zr_ply_mod(1)"},
        {37, nullptr, "Designating Teaching mode velocity as High", "zr_ply_mod(3)"},
        {13, "JouMenu(0)", "Set to Tip position/orientation restricting control", "zr_mod_jou(841)"},
        {13, "JouMenu(1)", "Set to all axis control", "zr_mod_jou(840)"},
        {13, "JouMenu(2)", "Set to S3 axis restricting control", "zr_mod_jou(842)"},
        {13, "JouMenu(3)", "Set to S3 axis interpolation control", "zr_mod_jou(843)"},
        {13, "JouMenu(4)", "Set to S3 axis fixed control", "zr_mod_jou(844)"},
        {14, "CurrentMenu(0)", "Moving to current point with each axis control", "zr_axs_pnt(1)"},
        {14, "CurrentMenu(1)", "Moving to current point with RMRC control", "zr_mov_pnt(1)"},
        {15, "PlaybackMenu(0)", "Move to the next Teaching point.", "zr_ply_pnt(0,0,1)"},
        {15, "PlaybackMenu(1)", "Back to the previous Teaching point", "zr_ply_pnt(1,0,1)"},
        {21, "CurrentMoveMenu(0)", "Change the current point to the top of Teaching point",
         "zr_chg_pnt(28928,0)"},
        {21, "CurrentMoveMenu(1)", "Change the current point to the next point", "zr_chg_pnt(28929,0)"},
        {21, "CurrentMoveMenu(2)", "Change the current point to the previous point", "zr_chg_pnt(28930,0)"},
        {21, "CurrentMoveMenu(3)", "Change the current point to the last point", "zr_chg_pnt(28931,0)"},
        {23, "DelMenu(0)", "Delete current point data", "zr_del_pnt(29952)"},
        {28, "ArrowMenu(0)", "Designating arm direction as floor mounted", "zr_drt_ded(1)"},
        {28, "ArrowMenu(1)", "Designating arm direction as suspending from ceiling", "zr_drt_ded(-1)"},
        {29, "DefaultMenu(0)", "Set current value as Home position", "zr_def_hom()"},
        {29, "DefaultMenu(1)", "Set current value as Escape position", "zr_def_esc()"},
        {29, "DefaultMenu(2)", "Set current value as Safety position", "zr_def_saf()"},
        {0, "ServoMenu(0)", "Activate S1 axis into Servo ON", "zr_exe_axs(1,1)"},
        {0, "ServoMenu(6)", "Activate W2 axis into Servo ON", "zr_exe_axs(64,1)"},
        {0, "ServoMenu(7)", "Activate all axes into Servo ON", "zr_exe_axs(127,1)"},
    };
    // The servo rows show how the mask is formed: item 6 sends 1 << 6 = 64 for one axis, while
    // item 7 sends 127 for all seven.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        for (MsgResult answer : {MsgResult::Cancel, MsgResult::Ok}) {
            // Cleared for each answer, so a command sent in one run cannot be counted in the next.
            lib_.Clear();
            ScriptedResponder boxes{answer};
            if (c.item != nullptr) {
                Choose(c.button, QString::fromUtf8(c.item));
            } else {
                panel_->Command1(c.button)->click();
            }
            // An ASSERT rather than an EXPECT, because the following lines index the first box and
            // must not run without one.
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8(c.question));
            EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
            EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Question);
            EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::OkCancel);
            EXPECT_EQ(Sent(),
                      answer == MsgResult::Ok ? QStringList{QString::fromUtf8(c.sent)} : QStringList{});
            // Looks at the raw record, so the reads that Sent() hides must address arm 2 as well,
            // even in the Cancel run.
            for (const testing::RecordedCall& call : lib_.calls())
                EXPECT_EQ(call.Number(0), 2) << call.routine;
        }
    }
    // The redundant-axis reset asks Yes or No.
    for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        // Kept out of the table because that loop is fixed to Cancel and Ok answers and expects
        // OkCancel buttons.
        lib_.Clear();
        ScriptedResponder boxes{answer};
        Choose(6, QStringLiteral("JouMoveMenu(3)"));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Reset Redundant axis parameter"));
        EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(Sent(),
                  answer == MsgResult::Yes ? QStringList{QStringLiteral("zr_mod_jou(838)")} : QStringList{});
    }
    // F1 to F6 send without a question.
    const char* keys[] = {"zr_stp_arm(1)", "zr_rst_ctl()",      "zr_sus_arm(1)",
                          "zr_rsm_arm(1)", "zr_sta_log(10,30)", "zr_end_log()"};
    for (int16_t i = 0; i < 6; ++i) {
        lib_.Clear();
        // No answer is scripted since no box is expected. The responder is there to record one if
        // it appears.
        ScriptedResponder boxes;
        panel_->Command48(i)->click();
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(Sent(), QStringList{QString::fromUtf8(keys[i])}) << i;
    }
    // F10 ("Offset") wants every servo on and a mode of rate control (the
    // arm is in mode 3 here): the box, and no offset panel.
    lib_.Clear();
    {
        ScriptedResponder boxes;
        // 121 is the virtual key code of F10: F1 is 112, and 112 + 9 = 121. The later test uses
        // 118 and 119 for F7 and F8 in the same way.
        DoFunctionKey(121);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
                  QStringLiteral("Operation Not Available until RMRC Servo Lock is Activated"));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
    }
    EXPECT_EQ(Sent(), QStringList{});
    // Only bit 0 is set now, so one servo of seven is on. The mode is still 3, yet the box changes
    // to the servo message, which shows that the servo check comes before the mode check.
    lib_.on.get_sav = testing::Writes(1);
    {
        ScriptedResponder boxes;
        DoFunctionKey(121);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Please activate all axes into Servo ON."));
    }
    EXPECT_EQ(Sent(), QStringList{});
}

// Servo ON passes the current angles along with the mask, so a failed read must stop it. Both ways
// in are covered: the servo menu's all-axes item and the button Command48(8).
TEST_F(PanelActions, ServoOnIsNotSentFromAnglesThatWereNotRead) {
    // Returns an error and leaves the array untouched, so there are no valid angles to send.
    lib_.on.get_agl = [](int32_t, float*) { return -5; };
    {
        ScriptedResponder boxes{MsgResult::Ok};
        Choose(0, QStringLiteral("ServoMenu(7)"));
        // The first box is the usual question, answered Ok. The second reports the failed read.
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[1].text,
                  QStringLiteral("The axis angles cannot be read. Servo ON is not sent."));
        EXPECT_EQ(boxes.boxes()[1].icon, MsgIcon::Critical);
        EXPECT_EQ(boxes.boxes()[1].caption, QStringLiteral("Error"));
    }
    {
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command48(8)->click();
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("This will activate all axes into Servo ON."));
        EXPECT_EQ(boxes.boxes()[1].text,
                  QStringLiteral("The axis angles cannot be read. Servo ON is not sent."));
    }
    // Nothing has cleared the record in this test, so the count covers both attempts above.
    EXPECT_EQ(lib_.Count("zr_exe_axs"), 0);
    // A pending arm error still comes with the angles read: servo ON is sent at them.
    lib_.on.get_agl = [](int32_t, float* a) {
        // Gives every axis its own value, 0.0 up to 0.6, so that a shifted or shortened array
        // would be noticed.
        for (int i = 0; i < 7; ++i) a[i] = 0.1f * static_cast<float>(i);
        return -1002;
    };
    float sent[7] = {};
    lib_.on.exe_axs = [&](int32_t, int32_t, float* a, int32_t) {
        // The comma operator makes the copy and then returns 0. The angles are copied during the
        // call because the test looks at them only after the click has returned.
        return std::memcpy(sent, a, sizeof sent), 0;
    };
    ScriptedResponder boxes{MsgResult::Ok};
    panel_->Command48(8)->click();
    ASSERT_EQ(lib_.Count("zr_exe_axs"), 1);
    EXPECT_EQ(lib_.CallsOf("zr_exe_axs")[0].Number(1), 127);
    // The last axis holds 0.1 * 6 = 0.6. Finding it here shows that the angles read despite -1002
    // reached the seventh element of the array that was sent.
    EXPECT_FLOAT_EQ(sent[6], 0.6f);
}

// A successful add opens a second menu from within the same click, so one chooser has to script
// both: a pick for the Add menu, then a dismissal for the attribute menu.
TEST_F(PanelActions, AnAddedPointOffersItsAttributesAtTheSamePlace) {
    ScriptedMenuChooser menus;
    menus.Pick(QStringLiteral("AddMenu(0)"));
    menus.Dismiss();  // the attribute menu
    {
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command1(22)->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Loading each axis data as PTP each axis data"));
    }
    EXPECT_EQ(Sent(), QStringList{QStringLiteral("zr_add_pnt(28938)")});
    ASSERT_EQ(menus.shown().size(), 2u);
    EXPECT_EQ(menus.shown()[1].menu, QStringLiteral("MainForm.ModeSelect"));
    // The chained menu must open at the position of the first one rather than at a newly worked
    // out place.
    EXPECT_EQ(menus.shown()[1].global, menus.shown()[0].global);
    EXPECT_EQ(TeachingKeyCaption, QStringLiteral("Teach"));
    // Opened through the button's click, the result is 0 at the end even though the point was
    // added. The mouse case at the end of this test finishes with 1 instead.
    EXPECT_EQ(AddMenuResult, 0);

    // Cancelled, failed, or the key item: no attribute menu.
    const struct {
        const char* item;
        MsgResult answer;
        int32_t result;
        int16_t add_result;
    } others[] = {
        {"AddMenu(2)", MsgResult::Cancel, 0, 0},
        {"AddMenu(10)", MsgResult::Ok, -1002, 0},
        {"AddMenu(19)", MsgResult::Ok, 0, 2},
    };
    for (const auto& o : others) {
        // A fresh chooser per row takes over from the outer one, so its shown() list counts only
        // this row's menus. A size of 1 means that just the Add menu opened.
        ScriptedMenuChooser more;
        more.Pick(QString::fromUtf8(o.item));
        lib_.on.add_pnt = [&](int32_t, int32_t) { return o.result; };
        ScriptedResponder boxes{o.answer};
        panel_->Command1(22)->click();
        EXPECT_EQ(more.shown().size(), 1u) << o.item;
        EXPECT_EQ(AddMenuResult, o.add_result) << o.item;
    }
    EXPECT_EQ(lib_.CallsOf("zr_act_pnt").at(0).Number(1), 0);

    // Opened by the mouse the chained menu leaves the result as the Add item set it.
    ScriptedMenuChooser by_mouse;
    by_mouse.Pick(QStringLiteral("AddMenu(1)"));
    by_mouse.Dismiss();
    // Replaces the handler from the loop, which refers to that loop's row variable, and makes the
    // add succeed so that the attribute menu follows.
    lib_.on.add_pnt = [](int32_t, int32_t) { return 0; };
    ScriptedResponder boxes{MsgResult::Ok};
    Command1_MouseDown(22, kLeftButton, 0, 30, 30);
    EXPECT_EQ(by_mouse.shown().size(), 2u);
    EXPECT_EQ(AddMenuResult, 1);
}

// A routine's result alone does not decide a save: a negative value may be the error that was
// pending beforehand. The cases therefore combine the result, the pending error and whether the
// file was written.
TEST_F(PanelActions, SavesAndLoadsReportTheirOwnOutcome) {
    ScriptedCommonDialogs files;
    const QString file = QDir(start_folder()).filePath(QStringLiteral("key.csv"));
    // Runs one save with the given routine behaviour and returns the text of the first box, or an
    // empty string if none came up. The file name is queued anew on each call because each save
    // opens the dialog again.
    auto save = [&](auto&& handler) {
        lib_.on.sav_pnt = handler;
        files.ChooseFile(file);
        ScriptedResponder boxes;
        Choose(20, QStringLiteral("FileMenu(2)"));
        return boxes.boxes().empty() ? QString() : boxes.boxes()[0].text;
    };
    auto write_file = [&](int32_t result) {
        // result is captured by value because the returned handler outlives this call's parameter.
        // The reference captures would leave it dangling.
        return [&, result](int32_t, const char* path) {
            QFile out(QString::fromUtf8(path));
            out.open(QIODevice::WriteOnly);
            out.write("1,0,,0,0,0,0,0,0,0\n");
            return result;
        };
    };
    // The pending error carried through a save that wrote its file is not a failure.
    pending_ = -1043;
    // This save leaves key.csv on disk, and the next one uses the same path without writing it.
    // That one must still fail, so a file that merely exists from earlier cannot count as written.
    EXPECT_EQ(save(write_file(-1043)), QStringLiteral("Save completed."));
    // The same result without a file written, or a new error, is.
    EXPECT_EQ(save([](int32_t, const char*) { return -1043; }), QStringLiteral("Save failure"));
    // The file is written here, but -1046 differs from the pending -1043, so it is a new error and
    // outweighs the file.
    EXPECT_EQ(save(write_file(-1046)), QStringLiteral("Save failure"));
    pending_ = 0;
    // A result of 0 is accepted as it stands: this handler writes nothing and the save still
    // counts as completed.
    EXPECT_EQ(save([](int32_t, const char*) { return 0; }), QStringLiteral("Save completed."));
    EXPECT_EQ(lib_.CallsOf("zr_sav_pnt").back().Text(1), file.toStdString());

    // Loads: one box per outcome, and none for a positive result (a servo
    // alarm), which the status loop shows as the arm's error.
    const struct {
        int32_t result;
        const char* text;  // null: no box
    } loads[] = {
        {0, "Load completed."},  {-1, "The specified file does not exist."},
        {-2, "Load failure"},    {-8, "A specified degree of Teaching data is out of range."},
        {-1002, "Load failure"}, {3, nullptr},
        {16, nullptr},
    };
    for (const auto& l : loads) {
        // The row's result is returned only for key 0. Another key gives -99, which no row lists,
        // so a load sent with the wrong key cannot pass as a completed one.
        lib_.on.lod_pnt = [&](int32_t, int32_t key, const char*) { return key == 0 ? l.result : -99; };
        files.ChooseFile(file);
        // The record is not cleared between rows, so the check compares against the count before
        // the click.
        const int loads_before = lib_.Count("zr_lod_pnt");
        ScriptedResponder boxes;
        Choose(20, QStringLiteral("FileMenu(3)"));
        EXPECT_EQ(lib_.Count("zr_lod_pnt"), loads_before + 1) << l.result;
        EXPECT_EQ(LoadSignForm::Loaded(), nullptr) << l.result;
        if (l.text == nullptr) {
            EXPECT_TRUE(boxes.boxes().empty()) << l.result;
            // There is no box to index for a positive result, so the remaining checks are skipped.
            continue;
        }
        ASSERT_EQ(boxes.boxes().size(), 1u) << l.result;
        EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8(l.text)) << l.result;
        EXPECT_EQ(boxes.boxes()[0].icon, l.result == 0 ? MsgIcon::None : MsgIcon::Critical);
    }
    // The load with the JUMP section says the same without the full stop.
    lib_.on.lod_ptj = [](int32_t, const char*) { return -1; };
    files.ChooseFile(file);
    ScriptedResponder boxes;
    Choose(20, QStringLiteral("FileMenu(5)"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("The specified file does not exist"));
    EXPECT_EQ(lib_.CallsOf("zr_lod_ptj").back().Text(1), file.toStdString());
}

// The model-file items: a file (for the loads), a Yes or No question, then
// the routine's result as a success or failure box; a cancelled file dialog
// or No sends nothing.
TEST_F(PanelActions, ModelFilesAskYesOrNoAndReportTheRoutinesResult) {
    ScriptedCommonDialogs files;
    const QString file = QDir(start_folder()).filePath(QStringLiteral("arm.rob"));
    // Shared by reference with the three handlers below, so setting it before a click decides what
    // whichever routine is called returns.
    int32_t result = 0;
    lib_.on.lod_rob = [&](int32_t, const char*) { return result; };
    lib_.on.lod_tol = [&](int32_t, const char*) { return result; };
    // Takes only the arm number. That is why the save row has asks_file false and no path is
    // checked for it.
    lib_.on.sav_rob = [&](int32_t) { return result; };
    const struct {
        const char* item;
        bool asks_file;
        const char* question;
        const char* routine;
        const char* success;
        const char* failure;
    } cases[] = {
        {"RobotFileMenu(1)", true, "Load ROBOT Model File", "zr_lod_rob", "Load ROBOT Model File complete",
         "cannot Load ROBOT Model File"},
        {"RobotFileMenu(2)", true, "Load TOOL Model File", "zr_lod_tol", "Load TOOL Model File complete",
         "cannot Load TOOL Model File"},
        {"RobotFileMenu(3)", false, "Save ROBOT Model File", "zr_sav_rob", "Save ROBOT Model File complete",
         "cannot Save ROBOT Model File"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        if (c.asks_file) {
            lib_.Clear();
            // A cancelled dialog must end the action before the question, so neither a box nor a
            // call may appear.
            files.CancelFile();
            ScriptedResponder none;
            Choose(31, QString::fromUtf8(c.item));
            EXPECT_TRUE(none.boxes().empty());
            EXPECT_EQ(lib_.Count(c.routine), 0);
        }
        for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
            for (int32_t r : {0, -1}) {
                // With No the routine is never reached and its result cannot matter. Each item
                // thus runs three times: No, Yes with 0, and Yes with -1.
                if (answer == MsgResult::No && r != 0) continue;
                lib_.Clear();
                result = r;
                if (c.asks_file) files.ChooseFile(file);
                // The second answer is for the result box that follows a Yes. After a No it stays
                // unused.
                ScriptedResponder boxes{answer, MsgResult::Ok};
                Choose(31, QString::fromUtf8(c.item));
                ASSERT_GE(boxes.boxes().size(), 1u);
                EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8(c.question));
                EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
                EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::YesNo);
                if (answer == MsgResult::No) {
                    EXPECT_EQ(boxes.boxes().size(), 1u);
                    EXPECT_EQ(lib_.Count(c.routine), 0);
                    continue;
                }
                ASSERT_EQ(lib_.Count(c.routine), 1);
                if (c.asks_file) {
                    EXPECT_EQ(lib_.CallsOf(c.routine)[0].Text(1), file.toStdString());
                }
                ASSERT_EQ(boxes.boxes().size(), 2u);
                EXPECT_EQ(boxes.boxes()[1].text, QString::fromUtf8(r == 0 ? c.success : c.failure));
                EXPECT_EQ(boxes.boxes()[1].caption,
                          r == 0 ? QStringLiteral("Confirm") : QStringLiteral("Error"));
                EXPECT_EQ(boxes.boxes()[1].icon, r == 0 ? MsgIcon::None : MsgIcon::Critical);
            }
        }
    }
}

// The typed name is sent before the save, so a failed save has to take it back by sending an empty
// name. Unlike the point loads, a positive result such as 4 is reported as a failure here.
TEST_F(PanelActions, TheProjectNameStaysAfterASaveWhoseFilesWereWritten) {
    const QString folder = start_folder();
    lib_.on.get_prj = [](int32_t, char* name) { return std::strcpy(name, "shown"), 0; };
    const struct {
        bool writes;
        int32_t result;
        const char* box;
        bool cleared;
    } cases[] = {
        {true, 0, "Project save completed", false},
        {true, -1043, "Project save completed", false},  // the pending error carried through
        {false, -1043, "Project save failure", true},
        {false, -1, "Project save failure", true},
        {false, 4, "Project save failure", true},
    };
    pending_ = -1043;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // Removes the file left by the previous row, so that only a write during this save can
        // make -1043 count as completed.
        QFile::remove(QDir(folder).filePath(QStringLiteral("project.csv")));
        lib_.Clear();
        lib_.on.sav_prj = [&](int32_t, const char* dir) {
            if (c.writes) {
                QFile out(QString::fromUtf8(dir) + QStringLiteral("/project.csv"));
                out.open(QIODevice::WriteOnly);
                out.write("3\n");
            }
            return c.result;
        };
        PBSetPrjnameForm::Instance().ShowSubForm(20, folder);
        PBSetPrjnameForm* form = PBSetPrjnameForm::Loaded();
        ASSERT_NE(form, nullptr);
        form->Text1->setText(QStringLiteral("typed"));
        ScriptedResponder boxes;
        form->Command1(0)->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8(c.box));
        QStringList names;
        // Collects the names in the order sent: "typed" alone after a completed save, "typed" and
        // then the empty name after a failed one.
        for (const auto& call : lib_.CallsOf("zr_set_prj")) names << QString::fromStdString(call.Text(1));
        EXPECT_EQ(names, c.cleared ? QStringList({"typed", ""}) : QStringList({"typed"}));
        EXPECT_EQ(lib_.CallsOf("zr_sav_prj").at(0).Text(1), folder.toStdString());
        // The form closes after either outcome, so every row opens a new one.
        EXPECT_EQ(PBSetPrjnameForm::Loaded(), nullptr);
    }
}

// A jog is open when JogModeCode is not 0. Code 516 with mask 4 is selected again through
// zr_mod_vel(516,4), while 839 goes through zr_mod_jou(839) without a mask. With code 0 the menu
// opens and nothing is sent.
TEST_F(PanelActions, F7AndF8PauseTheOpenJogAndSelectItsModeAgain) {
    const struct {
        int32_t code;
        int32_t mask;
        int16_t key;
        const char* menu;
        QStringList sent;
    } cases[] = {
        {516, 4, 118, "MainForm.AddSelect", {"zr_odr_vel()", "zr_sus_arm(1)", "zr_mod_vel(516,4)"}},
        {839, 0, 119, "MainForm.ModeSelect", {"zr_odr_vel()", "zr_sus_arm(1)", "zr_mod_jou(839)"}},
        {0, 0, 118, "MainForm.AddSelect", {}},
    };
    // Starts at 1 so that the zeros expected at the end can only have come from a zr_odr_vel call.
    float velocities[7] = {1, 1, 1, 1, 1, 1, 1};
    lib_.on.odr_vel = [&](int32_t, const float* v) {
        return std::memcpy(velocities, v, sizeof velocities), 0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        JogModeCode = c.code;
        JogAxisMask = c.mask;
        lib_.Clear();
        ScriptedMenuChooser menus;
        QStringList at_menu;
        // Takes a copy of the calls at the moment the menu opens. It must hold just the first two,
        // the velocity order and the suspend. The mode selection may follow only once the menu is
        // gone.
        menus.OnShow([&](QMenu*) { at_menu = Sent(); });
        menus.Dismiss();
        DoFunctionKey(c.key);
        ASSERT_EQ(menus.shown().size(), 1u);
        EXPECT_EQ(menus.shown()[0].menu, QString::fromUtf8(c.menu));
        EXPECT_EQ(Sent(), c.sent);
        // The jog is paused while the menu is up, and selected again after it.
        EXPECT_EQ(at_menu, c.sent.mid(0, c.sent.isEmpty() ? 0 : 2));
    }
    for (float v : velocities) EXPECT_EQ(v, 0.0f);
}

// SimulationStarted decides between zr_ext_sim and zr_ext_arm, whereas the log line depends on the
// reported communication state. The last row shows the difference: with state 0 the same calls go
// out, but nothing is logged.
TEST_F(PanelActions, ShutDownEndsControlThenClosesTheArmAndEndsTheProgram) {
    const struct {
        int32_t com;
        int32_t simulation;
        QStringList sent;
        QStringList logged;
    } cases[] = {
        {2, 1, {"zr_ext_sim()", "zr_rst_ctl()", "zr_cls_arm()", "zr_ter_sys()"}, {"Finish simulation mode"}},
        {1,
         0,
         {"zr_ext_arm()", "zr_rst_ctl()", "zr_cls_arm()", "zr_ter_sys()"},
         {"Finish actual machine mode"}},
        {0, 1, {"zr_ext_sim()", "zr_rst_ctl()", "zr_cls_arm()", "zr_ter_sys()"}, {}},
    };
    // ends() keeps counting across the cases, so the expected value rises by one with each.
    int expected_ends = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.com);
        // A new program run for each case: the program ends only once per run.
        ResetConsole();
        ArmNo = 2;
        StartFolder = start_folder();
        // The cases share one day file, so it is removed to keep an earlier case's line out of
        // this one's list.
        QFile::remove(ErrorLogDayFile(StartFolder, QDate::currentDate()));
        // The previous case closed the panel, so the old pointer cannot be used again.
        panel_ = &MainForm::Instance();
        panel_->Timer1->stop();
        SimulationStarted = c.simulation;
        lib_.on.get_com = testing::Writes(c.com);
        lib_.Clear();
        {
            ScriptedResponder boxes{MsgResult::Cancel};
            panel_->Command48(11)->click();
            EXPECT_EQ(boxes.boxes().at(0).text, QStringLiteral("Terminating robot control"));
            EXPECT_TRUE(Sent().isEmpty());
        }
        bool timer_stopped_first = false;
        // Samples the timer while the arm is being closed, since afterwards the panel is gone. The
        // assignment runs first and the comma then returns 0.
        lib_.on.cls_arm = [&](int32_t) { return timer_stopped_first = !panel_->Timer1->isActive(), 0; };
        // The timer was stopped above. It has to be running here, or finding it stopped in
        // zr_cls_arm would prove nothing.
        panel_->Timer1->start();
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command48(11)->click();
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_TRUE(timer_stopped_first);
        EXPECT_EQ(ends(), ++expected_ends);
        EXPECT_EQ(MainForm::Loaded(), nullptr);
        QStringList logged;
        // The first nine characters of each line are cut off, leaving the message to compare.
        for (const QString& line : testing::DayLogLines(StartFolder))
            if (!line.isEmpty()) logged << line.mid(9);
        EXPECT_EQ(logged, c.logged);
        // The handler refers to timer_stopped_first, which ends with this pass of the loop, so it
        // is removed before that.
        lib_.on.cls_arm = nullptr;
        // No event loop runs between the cases, so objects marked with deleteLater are destroyed
        // here explicitly before the next case builds its panel.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The window's place is kept for the next start.
    EXPECT_TRUE(
        GetSetting(QStringLiteral("TAVO"), QStringLiteral("WindowsPosition"), QStringLiteral("Left")).size() >
        0);
}

// SimulationStarted picks the start routine, and the line is logged only when the communication
// state read afterwards fits: 2 for simulation, 1 for the actual machine. With state 0 the start
// is still sent but not logged.
TEST_F(PanelActions, CommunicationRestartStartsWhatWasStartedAndLogsIt) {
    const struct {
        int32_t simulation;
        int32_t com;
        const char* sent;
        QStringList logged;
    } cases[] = {
        {1, 2, "zr_sta_sim()", {"Start simulation mode"}},
        {0, 1, "zr_sta_arm()", {"Start actual machine mode"}},
        {0, 0, "zr_sta_arm()", {}},
    };
    for (const auto& c : cases) {
        QFile::remove(ErrorLogDayFile(StartFolder, QDate::currentDate()));
        SimulationStarted = c.simulation;
        lib_.on.get_com = testing::Writes(c.com);
        lib_.Clear();
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command48(10)->click();
        EXPECT_EQ(boxes.boxes().at(0).text,
                  QStringLiteral("Restart the communication with the servo driver."));
        EXPECT_EQ(Sent(), QStringList{QString::fromUtf8(c.sent)});
        QStringList logged;
        for (const QString& line : testing::DayLogLines(StartFolder))
            if (!line.isEmpty()) logged << line.mid(9);
        EXPECT_EQ(logged, c.logged) << c.sent;
    }
}

TEST_F(PanelActions, TheCloseBoxAsksAndDoesNothingWhileADialogHoldsThePanel) {
    panel_->show();
    // A dialog holds the panel: no question, the panel stays.
    SetMainPanelEnabled(0);
    {
        ScriptedResponder boxes;
        panel_->close();
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(MainForm::Loaded(), panel_);
    }
    // -1 means enabled and 0 means held, the same values the fixture uses for MainPanelEnabled.
    SetMainPanelEnabled(-1);
    {
        ScriptedResponder boxes{MsgResult::Cancel};
        panel_->close();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
                  QStringLiteral("Hide the operation screen, robot operation continues."));
        EXPECT_EQ(MainForm::Loaded(), panel_);
        EXPECT_EQ(ends(), 0);
    }
    lib_.Clear();
    MoveTwips(panel_, 1500, 900);
    // Read back instead of reusing 1500, since a position in twips may be rounded to whole pixels.
    // It must also be read before the close, which removes the panel.
    const int32_t left = LeftTwips(panel_);
    ScriptedResponder boxes{MsgResult::Ok};
    panel_->close();
    EXPECT_EQ(MainForm::Loaded(), nullptr);
    EXPECT_EQ(ends(), 1);
    // The arm goes on: only its error is cleared.
    EXPECT_EQ(Sent(), QStringList{QStringLiteral("zr_rst_ctl()")});
    // The default of -1 would be returned if no place had been stored, so a missing setting does
    // not match the real position.
    EXPECT_EQ(GetSettingNumber(QStringLiteral("TAVO"), QStringLiteral("WindowsPosition"),
                               QStringLiteral("Left"), -1),
              left);
}

}  // namespace
}  // namespace zr70::console
