// Test support for the motion dialogs against the real library, simulator host
// and core: each test in a scope and a working folder of its own (the test
// calls the library directly; the dialogs through the console's seam), an arm of
// six or seven axes in simulation with all axes servo-on, the main panel
// loaded with its status loop run by the test, and bounded polls of the arm.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/panel/main_form.hpp"
#include "console/testing/console_fixture.hpp"
#include "core/model/parameters.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console::testing {

inline constexpr int32_t kLiveArm = 3;
inline constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;
inline constexpr int kPollMs = 5;
inline constexpr int kMotionPolls = 6000;  // a guard against a hang, not a deadline

inline int32_t completions(int32_t arm = kLiveArm) {
    int32_t count = 0;
    zr_get_cnt(arm, &count);
    return count;
}

inline std::array<float, 7> angles(int32_t arm = kLiveArm) {
    std::array<float, 7> a{};
    zr_get_agl(arm, a.data());
    return a;
}

// The library's request counter: it moves with every request sent to the arm.
inline int32_t requests(int32_t arm = kLiveArm) {
    return zr_ret_lng(arm, 5032);
}

inline PoseMatrix pose(int32_t arm = kLiveArm) {
    PoseMatrix p{};
    zr_get_noa(arm, &p);
    return p;
}

inline int32_t arm_error(int32_t arm = kLiveArm) {
    int32_t error = 0;
    zr_get_err(arm, &error);
    return error;
}

// Polls (bounded) until the completion counter leaves count; true when it did.
inline bool completes_after(int32_t count, int32_t arm = kLiveArm) {
    for (int poll = 0; poll < kMotionPolls; ++poll) {
        if (completions(arm) != count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return false;
}

// The core's elapsed time in ms (2 ms a cycle), from the diagnostic words.
inline int32_t elapsed_ms(int32_t arm = kLiveArm) {
    int32_t elapsed = 0;
    PoseMatrix unused{};
    zr_get_cnp(arm, &elapsed, &unused);
    return elapsed;
}

// Polls (bounded) until the core has run cycles more control cycles: the
// servo settles on its target.
inline bool settle(int32_t cycles, int32_t arm = kLiveArm) {
    const int32_t from = elapsed_ms(arm);
    for (int poll = 0; poll < kMotionPolls; ++poll) {
        const int32_t now = elapsed_ms(arm);
        if (now < from || now - from >= 2 * cycles) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return false;
}

// Types into a field as the operator does: the field selects all on focus,
// so the typing replaces its text.
inline void type_into(QLineEdit* box, const QString& text) {
    box->setFocus();
    SelectAllText(box);
    QTest::keyClicks(box, text);
}

// A fixture with a live arm of kAxes axes.
template <int kAxes>
class LiveArmTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        static int serial = 0;
        scope_ = std::make_unique<zr70::testing::HostScope>("cmo" + std::to_string(kAxes) +
                                                            std::to_string(serial++) + "x");
        Prm prm{};
        default_params(prm, kAxes);
        ASSERT_EQ(save_parameter_file(parameter_file_name(kLiveArm).c_str(), prm), 0);
        ASSERT_EQ(zr_opn_arm(kLiveArm), 0);
        ASSERT_EQ(zr_sta_sim(kLiveArm), 0);
        ASSERT_EQ(zr_get_prm(kLiveArm, &parameters_), 0);
        ArmNo = kLiveArm;
        AxisCount = kAxes;
        ReturnButton = 1;
        MainPanelEnabled = -1;
        panel_ = &MainForm::Instance();
        panel_->Timer1->stop();  // the test runs the status loop
        panel_->show();
        SetMainPanelEnabled(-1);
        QApplication::processEvents();
    }
    void TearDown() override {
        ConsoleTest::TearDown();
        zr_ext_sim(kLiveArm);
        zr_cls_arm(kLiveArm);
        scope_.reset();
    }

    // Each-axis move of all joints to targets (degrees), waited for; it also
    // puts every axis into servo-on.
    void move_to_degrees(const std::array<double, 7>& degrees) {
        float targets[7];
        for (int i = 0; i < 7; ++i) targets[i] = static_cast<float>(degrees[i] * kRadPerDeg);
        ASSERT_EQ(zr_exe_axs(kLiveArm, 127, targets, 0), 0);
    }
    // A bent posture, away from the stretched home where tip moves are refused.
    void bend() { move_to_degrees({0, 20, 0, 70, 0, 40, 0}); }
    // Servo-on of the axes of mask at the present angles.
    void servo_on(int32_t mask) {
        std::array<float, 7> a = angles();
        ASSERT_EQ(zr_exe_axs(kLiveArm, mask, a.data(), 0), 0);
    }
    // Waits for the arm to end the motion started after count and to settle
    // for 100 cycles, then runs the status loop once.
    void wait_motion(int32_t count) {
        ASSERT_TRUE(completes_after(count)) << "the motion never completed";
        ASSERT_TRUE(settle(100)) << "the core's cycles stand still";
        panel_->Tick();
    }

    std::unique_ptr<zr70::testing::HostScope> scope_;
    ::ArmParameters parameters_{};
    MainForm* panel_ = nullptr;
};

}  // namespace zr70::console::testing
