// The console's start-up against the real library, host and core, each test
// in its own scope, start folder and settings: the confirmation, the arm
// choice, the magnification refused and accepted, the panel's caption, banner
// and labels, the day's log, a second start without the magnification box, a
// failed open that returns to the choice, and errors raised in the core shown
// in their colours and logged once.
#include "console/panel/startup.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "console/core/arm_routines.hpp"
#include "console/core/error_log.hpp"
#include "console/core/globals.hpp"
#include "console/core/program.hpp"
#include "console/panel/arm_choice_form.hpp"
#include "console/panel/main_form.hpp"
#include "console/panel/sim_magnify_form.hpp"
#include "console/testing/day_log.hpp"
#include "console/testing/modal_harness.hpp"
#include "core/model/parameters.hpp"
#include "qtclient/message_box.hpp"
#include "zrlib/tests/host_process.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;

constexpr int32_t kArm = 1;
constexpr int32_t kOffDoneCount = 4936;

int count_lines(const QStringList& lines, const QString& text) {
    int n = 0;
    for (const QString& l : lines) n += l.mid(9) == text ? 1 : 0;
    return n;
}

// Sends one request of class and code straight through the block and waits
// for its completion (bounded by a count of polls): a way to make the core
// raise an error of its own.
void raw_request(int32_t cmd_class, int32_t cmd_code) {
    ASSERT_EQ(LockMutex(kArm), 0);
    const int32_t before = zr_ret_lng(kArm, kOffDoneCount);
    int32_t words[2] = {cmd_class, cmd_code};
    ASSERT_EQ(zr_mem_cpy(kArm, 0, reinterpret_cast<intptr_t>(words), sizeof words, 2), 0);
    ASSERT_EQ(zr_req_ctl(kArm, 10), 0);
    EXPECT_TRUE(zr70::testing::eventually([&] { return zr_ret_lng(kArm, kOffDoneCount) != before; }));
    UnlockMutex(kArm);
}

using testing::ModalHarness;

// The operator's start: ARM1 (or arm), Simulation (or the actual machine),
// Select and OK; in a magnification box (when one comes) first 51, refused,
// then 5.
void script_start(ModalHarness& run, bool magnification_box, int32_t arm = kArm, bool simulation = true) {
    run.Do(
           QStringLiteral("choose the arm"),
           [arm, simulation] {
               ArmChoiceForm* choice = ArmChoiceForm::Loaded();
               choice->Combo1->setCurrentIndex(arm);
               (simulation ? choice->Option2 : choice->Option1)->setChecked(true);
           },
           [] { return ArmChoiceForm::Loaded() != nullptr && ArmChoiceForm::Loaded()->isVisible(); })
        .Click(QStringLiteral("ArmChoiceForm.Command1"))
        .Answer(MsgResult::Ok);
    if (!magnification_box) return;
    run.Type(QStringLiteral("SimMagnifyForm.Text1"), QStringLiteral("51"))
        .Click(QStringLiteral("SimMagnifyForm.Command1"))
        .Answer(MsgResult::Ok)
        .Do(QStringLiteral("the refused value leaves the box open"),
            [] { EXPECT_NE(SimMagnifyForm::Loaded(), nullptr); })
        .Type(QStringLiteral("SimMagnifyForm.Text1"), QStringLiteral("5"))
        .Click(QStringLiteral("SimMagnifyForm.Command1"));
}

class ConsoleStartup : public ::testing::Test {
  protected:
    void SetUp() override {
        scope_ = std::make_unique<zr70::testing::HostScope>("tavo");
        // The start folder below the scope's folder, so that "../VERSION" is the test's own.
        run_dir_ = QString::fromStdString((scope_->folder() / "run").string());
        QDir().mkpath(run_dir_);
        QDir::setCurrent(run_dir_);
        // A seven-axis arm: the parameter file the host reads at its start.
        zr70::Prm prm;
        zr70::default_params(prm, 7);
        ASSERT_EQ(zr70::save_parameter_file(zr70::parameter_file_name(kArm).c_str(), prm), 0);
        ASSERT_TRUE(settings_.isValid());
        SetSettingsFolder(settings_.path());
        ResetConsole();
        previous_end_ = SetEndProgramHandler([this] { ++ends_; });
    }
    void TearDown() override {
        if (!scope_) return;
        ResetConsole();
        SetEndProgramHandler(previous_end_);
        zr_ext_sim(kArm);
        zr_cls_arm(kArm);
        QDir::setCurrent(QString::fromStdString(scope_->folder().string()));
        scope_.reset();  // ends the hosts of the scope by their pids
    }
    // One tick of the panel's loop, run by hand (the timer runs too).
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i) MainForm::Instance().Tick();
    }

    std::unique_ptr<zr70::testing::HostScope> scope_;
    QString run_dir_;
    QTemporaryDir settings_;
    int ends_ = 0;
    std::function<void()> previous_end_;
};

TEST_F(ConsoleStartup, SimulationStartShowsThePanelAndASecondStartSkipsTheMagnification) {
    ModalHarness first;
    script_start(first, true);
    EXPECT_TRUE(first.Run([] { Main(); }));
    const std::vector<forms::MessageBoxRequest>& boxes = first.boxes();
    ASSERT_EQ(ends_, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Start Arm control"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(boxes[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(boxes[1].text, QStringLiteral("Designate a positive value less then or equal to 50"));
    EXPECT_EQ(boxes[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes[1].icon, MsgIcon::Critical);

    int32_t magnification = 0;
    zr_get_sim(kArm, &magnification);
    EXPECT_EQ(magnification, 5);
    EXPECT_EQ(ArmNo, kArm);
    EXPECT_EQ(SimulationStarted, 1);
    EXPECT_EQ(QDir::cleanPath(StartFolder), QDir::cleanPath(run_dir_));

    MainForm* panel = MainForm::Loaded();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Caption(), QStringLiteral("TAVO[ARM1]"));
    EXPECT_EQ(panel->Label11->text(), QStringLiteral("ZR70 Ver.3.00 (for QVK-C4602:Ver.3.00)"));
    EXPECT_EQ(panel->Label32->text(), QStringLiteral("7 axes"));
    EXPECT_EQ(panel->Label33->text(), QStringLiteral("5"));
    EXPECT_EQ(panel->Label5(0)->text(), QStringLiteral("S1[deg]"));
    EXPECT_EQ(panel->Label10(3)->text(), QStringLiteral("Length[mm]"));
    EXPECT_EQ(panel->Command1(2)->text(), QStringLiteral("Home position motion"));
    EXPECT_EQ(panel->Command48(11)->text(), QStringLiteral("Exit"));
    EXPECT_EQ(MainPanelEnabled, -1);
    Tick();
    EXPECT_EQ(panel->Label13->text(), QStringLiteral("Brake stop status                          (3)"));
    // Redundancy word 0 of a fresh seven-axis arm reads as 841.
    EXPECT_EQ(panel->Label14->text(), QStringLiteral("(Tip position/orientation restricting control)"));

    QStringList lines = testing::DayLogLines(StartFolder);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d Start simulation mode$"))
                    .match(lines.last())
                    .hasMatch())
        << lines.last().toStdString();

    // A second console of the same arm: control runs, so no magnification box;
    // a version file beside the start folder names the version.
    panel->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RemoveMsgBoxHook();
    zr_cls_arm(kArm);
    QFile version(QString::fromStdString((scope_->folder() / "VERSION").string()));
    ASSERT_TRUE(version.open(QIODevice::WriteOnly));
    version.write("Ver.3.10\r\nsecond line\r\n");
    version.close();
    ModalHarness second;
    script_start(second, false);
    EXPECT_TRUE(second.Run([] { Main(); }));
    EXPECT_EQ(second.boxes().size(), 1u);
    ASSERT_NE(MainForm::Loaded(), nullptr);
    EXPECT_EQ(MainForm::Loaded()->Label11->text(), QStringLiteral("ZR70 Ver.3.10 (for QVK-C4602:Ver.3.00)"));
    lines = testing::DayLogLines(StartFolder);
    EXPECT_EQ(count_lines(lines, QStringLiteral("Start simulation mode")), 2);
}

TEST_F(ConsoleStartup, ErrorsRaisedInTheCoreShowInTheirColoursAndAreLoggedOnce) {
    ModalHarness start;
    script_start(start, true);
    ASSERT_TRUE(start.Run([] { Main(); }));
    MainForm* panel = MainForm::Loaded();
    ASSERT_NE(panel, nullptr);
    Tick();
    EXPECT_EQ(panel->Label30->text(), ErrorText(0));

    // A Cartesian move in brake stop is refused by the mode: -1002, blue.
    raw_request(1, 131);
    Tick(20);
    EXPECT_EQ(panel->Label30->text(), ErrorText(-1002));
    EXPECT_EQ(ForeColor(panel->Label30.get()), kColorBlue);
    EXPECT_EQ(count_lines(testing::DayLogLines(StartFolder), ErrorText(-1002)), 1);

    // A motion without control: -3000, red. The end of control returns the
    // pending error word.
    ASSERT_EQ(zr_ext_sim(kArm), -1002);
    raw_request(1, 60);
    Tick(20);
    EXPECT_EQ(panel->Label30->text(), ErrorText(-3000));
    EXPECT_EQ(ForeColor(panel->Label30.get()), kColorRed);
    const QStringList lines = testing::DayLogLines(StartFolder);
    EXPECT_EQ(count_lines(lines, ErrorText(-3000)), 1);
    EXPECT_EQ(count_lines(lines, ErrorText(-1002)), 1);
}

// The actual machine's start gets no answer from the servo link: its result
// lies below -999, so it is logged without a box and the panel opens anyway.
TEST_F(ConsoleStartup, AFailedActualMachineStartIsLoggedWithoutABoxAndThePanelOpens) {
    ModalHarness run;
    script_start(run, false, kArm, false);
    EXPECT_TRUE(run.Run([] { Main(); }));
    ASSERT_EQ(run.boxes().size(), 1u);
    EXPECT_EQ(run.boxes()[0].text, QStringLiteral("Start Arm control"));
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(SimulationStarted, 0);
    ASSERT_NE(MainForm::Loaded(), nullptr);
    EXPECT_TRUE(MainForm::Loaded()->isVisible());
    const QStringList lines = testing::DayLogLines(StartFolder);
    EXPECT_EQ(count_lines(lines, QStringLiteral("-3091 zr_sta_arm error")), 1)
        << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count_lines(lines, QStringLiteral("Start simulation mode")), 0);
}

TEST_F(ConsoleStartup, CancelOrExitEndsTheProgramBeforeTheArmIsOpened) {
    for (bool cancel : {true, false}) {
        ends_ = 0;
        ModalHarness run;
        if (cancel) {
            run.Click(QStringLiteral("ArmChoiceForm.Command1")).Answer(MsgResult::Cancel);
        } else {
            run.Click(QStringLiteral("ArmChoiceForm.Command2"));  // Exit at once
        }
        EXPECT_TRUE(run.Run([] { Main(); }));
        EXPECT_EQ(ends_, 1);
        EXPECT_EQ(ArmChoiceForm::Level().Result, 0);
        EXPECT_EQ(MainForm::Loaded(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(zr70::testing::hosts_in_scope(scope_->scope()).empty());
}

TEST_F(ConsoleStartup, AFailedOpenReturnsToTheChoiceWithTheErrorShown) {
    // The simulator host of the start folder ends at once: no host serves the arm.
    QFile fake_host(run_dir_ + QStringLiteral("/simhost"));
    ASSERT_TRUE(fake_host.open(QIODevice::WriteOnly));
    fake_host.write("#!/bin/sh\nexit 0\n");
    fake_host.close();
    ASSERT_TRUE(fake_host.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ModalHarness run;
    run.Click(QStringLiteral("ArmChoiceForm.Command1"))
        .Answer(MsgResult::Ok)                             // "Start Arm control"
        .Answer(MsgResult::Ok)                             // the open's error
        .Click(QStringLiteral("ArmChoiceForm.Command2"));  // back at the choice: leave
    EXPECT_TRUE(run.Run([] { Main(); }));
    const std::vector<forms::MessageBoxRequest>& boxes = run.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].text.endsWith(QStringLiteral(" zr_opn_arm Error")));
    EXPECT_EQ(boxes[1].caption, QStringLiteral(" Error"));
    EXPECT_EQ(MainForm::Loaded(), nullptr);
    const QStringList lines = testing::DayLogLines(StartFolder);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" zr_opn_arm error")));
}

}  // namespace
}  // namespace zr70::console
