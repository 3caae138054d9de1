// Pendant supervision against the real library, host and core, with the
// tests' own pendant program: the settings it is handed, the panel locked
// while it holds the arm and given back once it has ended and released it,
// the time-out on a clock the test advances, the missing program's box, and
// (over the stand-in) the external teach switch that keeps the panel locked.
#include "console/panel/pendant_supervision.hpp"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>

#include "console/panel/panel_buttons.hpp"
#include "console/panel/tests/live_panel.hpp"
#include "console/testing/standin_library.hpp"

namespace zr70::console {
namespace {

using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

constexpr int kPendantButton = 33;

class PendantSupervision : public testing::LivePanel {
  protected:
    void SetUp() override {
        LivePanel::SetUp();
        ASSERT_TRUE(programs_.isValid() && control_.isValid());
        ASSERT_TRUE(QFile::link(QStringLiteral(ZR70_TEST_PENDANT), programs_.filePath("pendant")));
        SetProgramFolder(programs_.path());
        SetPendantClock([this] { return now_ms_; });
        qputenv("ZR70_TEST_PENDANT_DIR", control_.path().toLocal8Bit());
        // The settings file of the console, as the pendant finds it.
        const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ZR70"),
                                 QStringLiteral("Tavo"));
        qputenv("ZR70_TEST_PENDANT_SETTINGS", settings.fileName().toLocal8Bit());
    }

    void TearDown() override {
        // A pendant that a failed test left running is ended here.
        Step("end");
        if (MainForm* panel = MainForm::Loaded()) {
            if (panel->PendantProcess) panel->PendantProcess->terminate(kPendantGraceMs);
            for (auto& p : panel->ReleasedPendants) p->terminate(kPendantGraceMs);
        }
        SetPendantClock({});
        SetProgramFolder(QString());
        qunsetenv("ZR70_TEST_PENDANT_MODE");
        LivePanel::TearDown();
    }

    // Starts the pendant in mode as the "Pendant" button does, with OK.
    // The arm is in teaching mode (Low) first: the pendant's lock is refused in play mode.
    void StartWith(const char* mode) {
        ASSERT_EQ(zr_ply_mod(kArm, 1), 0);
        qputenv("ZR70_TEST_PENDANT_MODE", mode);
        ScriptedResponder boxes{MsgResult::Ok};
        Command1_Click(kPendantButton);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Activating the Pendant"));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Question);
        ASSERT_EQ(panel_->PendantState, kPendantWaitingLit);
        ASSERT_NE(panel_->PendantProcess, nullptr);
    }

    void Step(const char* name) {
        QFile file(control_.filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
    }
    bool Reported(const char* name) const { return QFile::exists(control_.filePath(QLatin1String(name))); }
    QByteArray Report(const char* name) const {
        QFile file(control_.filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Ticks until the state is reached (bounded); the ticks it took, or -1.
    int TicksUntilState(int32_t state, int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            if (panel_->PendantState == state) return i;
            Tick();
            QCoreApplication::processEvents();
            usleep(10000);
        }
        return panel_->PendantState == state ? limit : -1;
    }

    bool PanelLocked() const {
        return MainPanelEnabled == 0 && !panel_->Command1(0)->isEnabled() &&
               !panel_->Command48(11)->isEnabled();
    }

    QTemporaryDir programs_;
    QTemporaryDir control_;
    int64_t now_ms_ = 5'000'000;
};

TEST_F(PendantSupervision, ThePanelIsLockedWhileThePendantHoldsTheArmAndGivenBackAfterItsEnd) {
    // In simulation the status loop never offers the button.
    Tick(2);
    EXPECT_FALSE(panel_->Command1(kPendantButton)->isEnabled());
    int32_t speed = 0;
    zr_get_sim(kArm, &speed);

    StartWith("hold");
    // What the pendant was handed, read by the pendant itself; no arguments.
    ASSERT_TRUE(Eventually([&] { return Reported("settings"); }));
    EXPECT_EQ(Report("settings"), QByteArray("3 7 ") + QByteArray::number(speed) + " 1");

    // Waiting: the button blinks with a period of two ticks.
    Tick();
    EXPECT_EQ(panel_->PendantState, kPendantWaitingDark);
    EXPECT_EQ(BackColor(panel_->Command1(kPendantButton)), kColorYellow);

    ASSERT_TRUE(Eventually([&] { return Reported("locked"); }));
    EXPECT_EQ(Report("locked"), QByteArray("0 1"));  // zr_set_lok's result and the lock read back
    ASSERT_GE(TicksUntilState(kPendantHolding, 4), 0);
    EXPECT_TRUE(PanelLocked());
    EXPECT_TRUE(panel_->Command48(10)->isEnabled());  // F11 stays usable
    for (int i = 0; i <= 9; ++i) EXPECT_FALSE(panel_->Command48(i)->isEnabled()) << i;

    // The lock released while the program still runs: still the pendant's.
    Step("release");
    ASSERT_TRUE(Eventually([&] { return Reported("released"); }));
    Tick(3);
    EXPECT_EQ(panel_->PendantState, kPendantHolding);
    EXPECT_TRUE(PanelLocked());

    // Ended and released: the panel is the operator's again, and the next
    // tick repaints the mode buttons whatever the play mode.
    Step("end");
    ASSERT_GE(TicksUntilState(kPendantNone), 0);
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_TRUE(panel_->Command1(0)->isEnabled());
    EXPECT_TRUE(panel_->Command48(11)->isEnabled());
    EXPECT_EQ(panel_->PendantProcess, nullptr);
    EXPECT_EQ(panel_->PreviousPlayMode, -1);
    Tick();
    for (int i = 0; i < 12; ++i) {
        // (a key that has no command yet stays disabled)
        if (IsWired(PanelTarget::Command48, static_cast<int16_t>(i))) {
            EXPECT_TRUE(panel_->Command48(i)->isEnabled()) << i;
        }
    }
}

TEST_F(PendantSupervision, APendantThatEndsStillHoldingTheLockKeepsThePanelLocked) {
    StartWith("keep");
    ASSERT_TRUE(Eventually([&] { return Reported("locked"); }));
    ASSERT_GE(TicksUntilState(kPendantHolding, 4), 0);
    Step("end");
    ASSERT_TRUE(
        Eventually([&] { return panel_->PendantProcess == nullptr || !panel_->PendantProcess->running(); }));
    Tick(3);
    EXPECT_EQ(panel_->PendantState, kPendantHolding);
    EXPECT_TRUE(PanelLocked());
    // Once the lock is released the panel is given back.
    ASSERT_EQ(zr_set_lok(kArm, 0), 0);
    ASSERT_GE(TicksUntilState(kPendantNone), 0);
    EXPECT_EQ(MainPanelEnabled, -1);
}

TEST_F(PendantSupervision, APendantThatNeverTakesTheArmIsEndedAfterSixtySeconds) {
    // Any start time: the time-out counts on the monotonic clock alone.
    for (int64_t start_ms : {int64_t{39'570'000}, int64_t{37'830'000}}) {
        SCOPED_TRACE(start_ms);
        now_ms_ = start_ms;
        StartWith("idle");
        ASSERT_TRUE(Eventually([&] { return Reported("started"); }));
        QFile::remove(control_.filePath("started"));
        const pid_t pid = panel_->PendantProcess->pid();

        // Pressing "Pendant" while one waits does nothing, and asks nothing.
        {
            ScriptedResponder boxes{MsgResult::Ok};
            Command1_Click(kPendantButton);
            EXPECT_TRUE(boxes.boxes().empty());
        }
        now_ms_ = start_ms + kPendantTimeoutMs - 1;
        Tick(6);
        EXPECT_NE(panel_->PendantState, kPendantNone);
        EXPECT_TRUE(panel_->PendantProcess->running());

        now_ms_ = start_ms + kPendantTimeoutMs;
        Tick(2);  // one of the two is a step that looks at the lock
        EXPECT_EQ(panel_->PendantState, kPendantNone);
        EXPECT_EQ(panel_->PendantProcess, nullptr);
        EXPECT_EQ(MainPanelEnabled, -1);
        // Ended and reaped: the pid is no child of ours any more.
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    }
}

TEST_F(PendantSupervision, APendantThatIgnoresSigtermIsKilled) {
    StartWith("stubborn");
    ASSERT_TRUE(Eventually([&] { return Reported("started"); }));
    now_ms_ += kPendantTimeoutMs;
    Tick(2);
    EXPECT_EQ(panel_->PendantState, kPendantNone);
    EXPECT_EQ(panel_->PendantProcess, nullptr);
}

TEST_F(PendantSupervision, AWaitingPendantIsNeitherTimedOutNorWatchedOutsideBrakeStop) {
    StartWith("idle");
    testing::StandInLibrary lib;
    lib.SetDefaultResult(0);
    lib.on.get_mod = testing::Writes(8);
    now_ms_ += 10 * kPendantTimeoutMs;
    Tick(4);
    EXPECT_EQ(panel_->PendantState, kPendantWaitingLit);
    EXPECT_TRUE(panel_->PendantProcess->running());
}

// A pendant that ends before it has taken the arm gives it back at the next
// step that looks: the play mode is sent again, Teaching mode is lit and the
// panel is the operator's.
TEST_F(PendantSupervision, APendantThatEndsBeforeTakingTheArmGivesItBack) {
    StartWith("idle");
    ASSERT_TRUE(Eventually([&] { return Reported("started"); }));
    ASSERT_EQ(::kill(panel_->PendantProcess->pid(), SIGTERM), 0);
    ASSERT_TRUE(Eventually([&] { return !panel_->PendantProcess->running(); }));
    testing::StandInLibrary lib;
    lib.SetDefaultResult(0);
    lib.on.get_mod = testing::Writes(3);
    lib.on.get_pmd = testing::Writes(2);
    lib.on.get_lok = testing::Writes(0);
    Tick();  // lights the button
    EXPECT_EQ(panel_->PendantState, kPendantWaitingDark);
    EXPECT_EQ(lib.Count("zr_ply_mod"), 0);
    Tick();  // looks at the lock and the program
    EXPECT_EQ(panel_->PendantState, kPendantNone);
    EXPECT_EQ(panel_->PendantProcess, nullptr);
    ASSERT_EQ(lib.Count("zr_ply_mod"), 1);
    EXPECT_EQ(lib.CallsOf("zr_ply_mod")[0].Number(1), 2);
    EXPECT_EQ(BackColor(panel_->Command1(32)), kColorButtonFace);
    EXPECT_EQ(BackColor(panel_->Command1(kPendantButton)), kColorButtonFace);
    EXPECT_EQ(BackColor(panel_->Command1(34)), kColorYellow);
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_TRUE(panel_->Command1(0)->isEnabled());
}

TEST_F(PendantSupervision, AMissingProgramGivesItsBox) {
    QTemporaryDir empty;
    SetProgramFolder(empty.path());
    ScriptedResponder boxes{MsgResult::Ok, MsgResult::Ok};
    Command1_Click(kPendantButton);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("Pendant executive file not exists"));
    EXPECT_EQ(boxes.boxes()[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.boxes()[1].icon, MsgIcon::Critical);
    EXPECT_EQ(panel_->PendantState, kPendantNone);
    EXPECT_EQ(MainPanelEnabled, -1);
}

TEST_F(PendantSupervision, TheExternalTeachSwitchKeepsThePanelLockedAfterThePendantEnded) {
    StartWith("keep");
    ASSERT_TRUE(Eventually([&] { return Reported("locked"); }));
    ASSERT_GE(TicksUntilState(kPendantHolding, 4), 0);
    Step("end");
    ASSERT_TRUE(Eventually([&] { return !panel_->PendantProcess->running(); }));
    ASSERT_EQ(zr_set_lok(kArm, 0), 0);
    {
        // The simulated arm has no teach switch: the stand-in reports it on.
        testing::StandInLibrary lib;
        lib.SetDefaultResult(0);
        lib.on.get_mod = testing::Writes(3);
        lib.on.get_smd = testing::Writes(1);
        Tick(3);
        EXPECT_EQ(panel_->PendantState, kPendantHolding);
        EXPECT_TRUE(PanelLocked());
        EXPECT_EQ(lib.Count("zr_ply_mod"), 0);
        // Switch off: the play mode the arm has is sent again.
        lib.on.get_smd = testing::Writes(0);
        lib.on.get_pmd = testing::Writes(2);
        Tick();
        EXPECT_EQ(panel_->PendantState, kPendantNone);
        ASSERT_EQ(lib.Count("zr_ply_mod"), 1);
        EXPECT_EQ(lib.CallsOf("zr_ply_mod")[0].Number(1), 2);
    }
    EXPECT_EQ(MainPanelEnabled, -1);
}

}  // namespace
}  // namespace zr70::console
