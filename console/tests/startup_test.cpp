// The console's start-up against the real library, host and core, each test
// in its own scope, start folder and settings: the confirmation, the arm
// choice, the magnification refused and accepted, the panel's caption, banner
// and labels, the day's log, a second start without the magnification box, a
// failed open that returns to the choice, and errors raised in the core shown
// in their colours and logged once.
#include "console/core/startup.hpp"

#include <gtest/gtest.h>

#include "core/model/parameters.hpp"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "console/core/arm_choice_form.hpp"
#include "console/core/error_log.hpp"
#include "console/core/globals.hpp"
#include "console/core/main_form.hpp"
#include "console/core/message_box.hpp"
#include "console/core/sim_magnify_form.hpp"
#include "console/core/zrlib_status.hpp"
#include "zrlib/tests/host_process.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

constexpr int32_t kArm = 1;
constexpr int32_t kOffDoneCount = 4936;

QStringList log_lines(const QString& start_folder) {
    QFile file(ErrorLogDayFile(start_folder, QDate::currentDate()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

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

// Answers the start-up's forms as an operator: ARM1, Simulation, Select; in
// the magnification box first 51, then 5.
class Operator {
  public:
    Operator() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
        timer_.start();
    }
    int magnification_boxes = 0;
    bool simulation = true;
    int32_t arm_index = kArm;

  private:
    void Step() {
        if (++polls_ > 6000) {  // a guard against a start-up that never ends
            EndProgram();
            return;
        }
        if (ArmChoiceForm* choice = ArmChoiceForm::Loaded(); choice && choice->isVisible() && !selected_) {
            selected_ = true;
            choice->Combo1->setCurrentIndex(arm_index);
            (simulation ? choice->Option2 : choice->Option1)->setChecked(true);
            // Select runs the whole start; posted, so that this poll returns first.
            QTimer::singleShot(0, choice->Command1.get(), [choice] { choice->Command1->click(); });
            return;
        }
        if (SimMagnifyForm* box = SimMagnifyForm::Loaded(); box && box->isVisible()) {
            if (!box_seen_) {
                box_seen_ = true;
                ++magnification_boxes;
                box->Text1->setText(QStringLiteral("51"));
                box->Command1->click();  // refused: the dialog stays
                return;
            }
            box->Text1->setText(QStringLiteral("5"));
            box->Command1->click();
        }
    }

    QTimer timer_;
    int polls_ = 0;
    bool selected_ = false;
    bool box_seen_ = false;
};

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
        SetStatusRoutines(LibraryStatusRoutines());
        SimMagnifyForm::Level().SetFlag = 0;
        ArmChoiceForm::Level().Result = 0;
        AxisCount = 7;
        previous_end_ = SetEndProgramHandler([this] { ++ends_; });
    }
    void TearDown() override {
        if (!scope_) return;
        if (MainForm* panel = MainForm::Loaded()) panel->Unload();
        RemoveMsgBoxHook();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetEndProgramHandler(previous_end_);
        zr_ext_sim(kArm);
        zr_cls_arm(kArm);
        QDir::setCurrent(QString::fromStdString(scope_->folder().string()));
        scope_.reset();  // ends the hosts of the scope by their pids
    }
    // Tests that start control need every routine of the start-up and the loop.
    static const char* Missing() { return MissingConsoleRoutine(); }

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

#define REQUIRE_CONSOLE_ROUTINES()                                                                \
    do {                                                                                          \
        if (const char* missing = Missing()) GTEST_SKIP() << "the arm library lacks " << missing; \
    } while (0)

TEST_F(ConsoleStartup, SimulationStartShowsThePanelAndASecondStartSkipsTheMagnification) {
    REQUIRE_CONSOLE_ROUTINES();
    ScriptedResponder boxes;
    {
        Operator op;
        Main();
        EXPECT_EQ(op.magnification_boxes, 1);
    }
    ASSERT_EQ(ends_, 0);
    ASSERT_GE(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Start Arm control"));
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("Designate a positive value less then or equal to 50"));
    EXPECT_EQ(boxes.boxes()[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.boxes()[1].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes.boxes().size(), 2u);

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

    QStringList lines = log_lines(StartFolder);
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
    boxes.Clear();
    {
        Operator op;
        Main();
        EXPECT_EQ(op.magnification_boxes, 0);
    }
    EXPECT_EQ(boxes.boxes().size(), 1u);
    ASSERT_NE(MainForm::Loaded(), nullptr);
    EXPECT_EQ(MainForm::Loaded()->Label11->text(), QStringLiteral("ZR70 Ver.3.10 (for QVK-C4602:Ver.3.00)"));
    lines = log_lines(StartFolder);
    EXPECT_EQ(count_lines(lines, QStringLiteral("Start simulation mode")), 2);
}

TEST_F(ConsoleStartup, ErrorsRaisedInTheCoreShowInTheirColoursAndAreLoggedOnce) {
    REQUIRE_CONSOLE_ROUTINES();
    ScriptedResponder boxes;
    {
        Operator op;
        Main();
    }
    MainForm* panel = MainForm::Loaded();
    ASSERT_NE(panel, nullptr);
    Tick();
    EXPECT_EQ(panel->Label30->text(), ErrorText(0));

    // A Cartesian move in brake stop is refused by the mode: -1002, blue.
    raw_request(1, 131);
    Tick(20);
    EXPECT_EQ(panel->Label30->text(), ErrorText(-1002));
    EXPECT_EQ(ForeColor(panel->Label30.get()), kColorBlue);
    EXPECT_EQ(count_lines(log_lines(StartFolder), ErrorText(-1002)), 1);

    // A motion without control: -3000, red. The end of control returns the
    // pending error word.
    ASSERT_EQ(zr_ext_sim(kArm), -1002);
    raw_request(1, 60);
    Tick(20);
    EXPECT_EQ(panel->Label30->text(), ErrorText(-3000));
    EXPECT_EQ(ForeColor(panel->Label30.get()), kColorRed);
    const QStringList lines = log_lines(StartFolder);
    EXPECT_EQ(count_lines(lines, ErrorText(-3000)), 1);
    EXPECT_EQ(count_lines(lines, ErrorText(-1002)), 1);
}

TEST_F(ConsoleStartup, CancelOrExitEndsTheProgramBeforeTheArmIsOpened) {
    for (MsgResult answer : {MsgResult::Cancel, MsgResult::Ok}) {
        ScriptedResponder boxes{answer};
        ends_ = 0;
        QTimer::singleShot(0, [answer] {
            ArmChoiceForm* choice = ArmChoiceForm::Loaded();
            ASSERT_NE(choice, nullptr);
            // Cancel of the confirmation, or Exit pressed at once.
            (answer == MsgResult::Cancel ? choice->Command1 : choice->Command2)->click();
        });
        Main();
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
    ScriptedResponder boxes;
    int selects = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ArmChoiceForm* choice = ArmChoiceForm::Loaded();
        if (choice == nullptr || !choice->isVisible()) return;
        if (selects == 0) {
            ++selects;
            QTimer::singleShot(0, [choice] { choice->Command1->click(); });
        } else if (boxes.boxes().size() >= 2) {
            choice->Command2->click();  // back at the choice: leave
        }
    });
    poll.start();
    Main();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_TRUE(boxes.boxes()[1].text.endsWith(QStringLiteral(" zr_opn_arm Error")));
    EXPECT_EQ(boxes.boxes()[1].caption, QStringLiteral(" Error"));
    EXPECT_EQ(MainForm::Loaded(), nullptr);
    const QStringList lines = log_lines(StartFolder);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" zr_opn_arm error")));
}

}  // namespace
}  // namespace zr70::console
