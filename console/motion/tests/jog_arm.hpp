// Test support for the jog panels against the real library, host and core: a
// scope and working folder of the test's own, a seven-axis arm started in
// simulation, servoed on and bent out of the straight posture (where rate
// control cannot start), the core's cycle count, and bounded waits that keep
// the console's events running and count cycles, never wall-clock time.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/testing/console_fixture.hpp"
#include "core/model/parameters.hpp"
#include "qtclient/message_box.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console::testing {

// A posture away from the straight arm, where rate control can start.
inline constexpr std::array<float, 7> kBentPosture = {0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f};

// The core's cycles since its start (2 ms each), from its elapsed-time word.
inline int32_t Cycles(int32_t arm) {
    int32_t elapsed_ms = 0;
    PoseMatrix pose{};
    zr_get_cnp(arm, &elapsed_ms, &pose);
    return elapsed_ms / 2;
}

// Runs the console's events until pred holds or the core has run max_cycles
// more cycles. The iteration cap only guards against a core that stopped
// counting; it is no deadline of the behaviour under test.
template <class Pred>
bool RunUntil(int32_t arm, Pred pred, int32_t max_cycles) {
    const int32_t start = Cycles(arm);
    for (int guard = 0; guard < 200000; ++guard) {
        QApplication::processEvents();
        if (pred()) return true;
        if (Cycles(arm) - start >= max_cycles) return pred();
        QThread::usleep(500);
    }
    return pred();
}

// Runs the console's events for n cycles of the core.
inline void RunCycles(int32_t arm, int32_t n) {
    RunUntil(
        arm, [] { return false; }, n);
}

// Runs the console's events until timer has fired n more times (the panel's
// orders of those ticks have gone out), or the core has run max_cycles.
inline bool RunTicks(int32_t arm, QTimer* timer, int n, int32_t max_cycles = 2500) {
    int fired = 0;
    const QMetaObject::Connection c = QObject::connect(timer, &QTimer::timeout, [&fired] { ++fired; });
    const bool done = RunUntil(
        arm, [&] { return fired >= n; }, max_cycles);
    QObject::disconnect(c);
    return done;
}

inline std::array<float, 7> Angles(int32_t arm) {
    std::array<float, 7> a{};
    zr_get_agl(arm, a.data());
    return a;
}

inline std::array<float, 3> Tip(int32_t arm) {
    std::array<float, 3> p{};
    zr_get_xyz(arm, p.data());
    return p;
}

inline int32_t ArmMode(int32_t arm) {
    int32_t mode = -1;
    zr_get_mod(arm, &mode);
    return mode;
}

// A started seven-axis (or six-axis) arm for one test: its host ends with the test.
class JogArm : public ConsoleTest {
  protected:
    static constexpr int32_t kArm = 5;

    void SetUp() override { ConsoleTest::SetUp(); }

    void StartArm(int axis_count = 7) {
        if (axis_count == 7) {
            Prm prm{};
            default_params(prm, 7);
            uint8_t file[kParamFileSize];
            encode_parameter_file(prm, file);
            std::ofstream(parameter_file_name(kArm), std::ios::binary)
                .write(reinterpret_cast<const char*>(file), sizeof file);
        }
        SetArmRoutines(LibraryRoutines());
        ArmNo = kArm;
        AxisCount = axis_count;
        JogModeCode = 0;
        JogAxisMask = 0;
        OffsetKind = 1;
        ReturnButton = 0;
        ASSERT_EQ(zr_opn_arm(kArm), 0);
        ASSERT_EQ(zr_sta_sim(kArm), 0);
        // Servo on at the present angles, then to the bent posture.
        std::array<float, 7> here = Angles(kArm);
        ASSERT_EQ(zr_exe_axs(kArm, 127, here.data(), 0), 0);
        std::array<float, 7> bent = kBentPosture;
        if (axis_count == 6) bent[2] = 0.0f;
        ASSERT_EQ(zr_exe_axs(kArm, 127, bent.data(), 0), 0);
        ASSERT_EQ(zr_get_prm(kArm, &parameters_), 0);
        int32_t servo = 0;
        ASSERT_EQ(zr_get_sav(kArm, &servo), 0);
        ASSERT_EQ(servo, axis_count == 7 ? 127 : 123);
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<Form*>(w)) form->Unload();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        zr_ext_sim(kArm);
        zr_cls_arm(kArm);
        ConsoleTest::TearDown();
    }

    zr70::testing::HostScope scope_{"zjog"};
    ::ArmParameters parameters_{};
};

inline double Distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

}  // namespace zr70::console::testing
