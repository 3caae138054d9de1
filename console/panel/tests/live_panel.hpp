// Test support for the main panel against the real library, host and core:
// each test in its own scope, start folder and settings, with a simulation
// started on its arm and the panel shown; the panel's timer is stopped and
// the test runs the ticks. Menus, boxes and file dialogs are answered by
// scripted stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "console/core/common_dialogs.hpp"
#include "console/core/error_log.hpp"
#include "console/core/globals.hpp"
#include "console/core/popup_menu.hpp"
#include "console/core/program.hpp"
#include "console/panel/main_form.hpp"
#include "console/testing/console_fixture.hpp"
#include "console/testing/day_log.hpp"
#include "core/model/parameters.hpp"
#include "qtclient/message_box.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console::testing {

inline constexpr int32_t kDoneCountOffset = 4936;  // the completion counter in the arm's block

class LivePanel : public ConsoleTest {
  protected:
    static constexpr int32_t kArm = 3;

    void SetUp() override {
        ConsoleTest::SetUp();
        StartArm(kArm, 7);
    }

    // A host for arm with a parameter file of axes axes, control started in
    // simulation, the console's globals for it, and the panel shown.
    void StartArm(int32_t arm, int axes) {
        scope_ = std::make_unique<zr70::testing::HostScope>("panel");
        run_dir_ = QString::fromStdString((scope_->folder() / "run").string());
        QDir().mkpath(run_dir_);
        QDir::setCurrent(run_dir_);
        WriteParameters(arm, axes);
        OpenArm(arm, axes);
        panel_ = &MainForm::Instance();
        panel_->Timer1->stop();
        panel_->ShowSubForm();
        Tick();
    }

    void WriteParameters(int32_t arm, int axes) {
        zr70::Prm prm;
        zr70::default_params(prm, axes);
        ASSERT_EQ(zr70::save_parameter_file(zr70::parameter_file_name(arm).c_str(), prm), 0);
    }

    // The library serves one arm per process: the arm opened last.
    void OpenArm(int32_t arm, int axes) {
        ASSERT_EQ(zr_opn_arm(arm), 0);
        ASSERT_EQ(zr_sta_sim(arm), 0);
        InitStartupGlobals();
        StartFolder = run_dir_;
        ArmNo = arm;
        AxisCount = axes;
        SimulationStarted = 1;
        KeyOperation = 0;
        AddKeyOperation = 0;
        AddMenuResult = 0;
        ReturnButton = 0;
        // Control starts in brake stop once the core has run its start.
        ASSERT_TRUE(Eventually([&] { return ArmMode() == 3; }));
    }

    void TearDown() override {
        StopArm();
        ConsoleTest::TearDown();
        // A box that no step of the test expected would have waited for an operator.
        for (const forms::MessageBoxRequest& box : unexpected_.boxes())
            ADD_FAILURE() << "unexpected box: " << box.text.toStdString();
        for (const ScriptedMenuChooser::Shown& menu : unexpected_menus_.shown())
            ADD_FAILURE() << "unexpected menu: " << menu.menu.toStdString();
        EXPECT_EQ(unexpected_dialogs_.unscripted(), 0) << "unexpected file dialog or input box";
    }

    // Ends the simulation, closes the arm and ends the scope's hosts; the
    // panel and every other form are discarded.
    void StopArm() {
        if (!scope_) return;
        const int32_t arm = ArmNo;
        ResetConsole();
        zr_ext_sim(arm);
        zr_cls_arm(arm);
        QDir::setCurrent(QString::fromStdString(scope_->folder().string()));
        scope_.reset();  // ends the hosts of the scope by their pids
    }

    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i) MainForm::Instance().Tick();
    }

    // Bounded wait for the arm's state; events are processed meanwhile.
    template <class Pred>
    bool Eventually(Pred pred) {
        return zr70::testing::eventually([&] {
            QCoreApplication::processEvents();
            return pred();
        });
    }

    int32_t DoneCount() const { return zr_ret_lng(ArmNo, kDoneCountOffset); }
    int32_t ServoBits() const {
        int32_t s = 0;
        zr_get_sav(ArmNo, &s);
        return s;
    }
    int32_t ArmMode() const {
        int32_t m = 0;
        zr_get_mod(ArmNo, &m);
        return m;
    }
    int32_t PointCount() const {
        int32_t n = 0;
        zr_get_num(ArmNo, &n);
        return n;
    }

    // Every axis in servo ON through the panel: button 0, item "ALL", OK.
    void ServoAllOn() {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("ServoMenu(7)"));
        forms::ScriptedResponder boxes{forms::MsgResult::Ok};
        const int32_t done = DoneCount();
        panel_->Command1(0)->click();
        const int32_t all = AxisCount == 7 ? 127 : 123;
        ASSERT_TRUE(Eventually([&] { return ServoBits() == all; }));
        // The panel sends servo ON without waiting: its completion must have come
        // before the test's next waited request, or that request would take it
        // for its own.
        ASSERT_TRUE(Eventually([&] { return DoneCount() != done; }));
    }

    // The lines of the day's error log, without their times.
    QStringList LogTexts() const {
        QStringList texts;
        for (const QString& l : DayLogLines(StartFolder)) {
            if (l.size() > 9) texts.push_back(l.mid(9));
        }
        return texts;
    }

    // Answers the boxes that no responder of the test takes, so that a test
    // fails instead of waiting; each test's own responders come first.
    forms::ScriptedResponder unexpected_;
    ScriptedMenuChooser unexpected_menus_;
    ScriptedCommonDialogs unexpected_dialogs_;
    std::unique_ptr<zr70::testing::HostScope> scope_;
    QString run_dir_;
    MainForm* panel_ = nullptr;
};

}  // namespace zr70::console::testing
