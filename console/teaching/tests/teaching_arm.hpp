// Test support for the teaching dialogs against the real library, simulator
// host and core: each test in a scope and a working folder of its own, a
// six-axis arm in simulation with three taught points (EACH, LINE, EACH with
// the data IDs 11, 12, 13) in the active key, the main panel loaded with its
// status loop run by the test, and the operator's typing and clicking.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "console/core/forms.hpp"
#include "console/core/globals.hpp"
#include "console/panel/main_form.hpp"
#include "console/panel/panel_wiring.hpp"
#include "console/testing/console_fixture.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console::testing {

inline constexpr int32_t kTeachArm = 4;
inline constexpr int32_t kEachPointKind = 0x710A;
inline constexpr int32_t kLinePointKind = 0x7101;
inline constexpr int32_t kIdKind = 0x7304;
inline constexpr int32_t kPointOfId = 0x7104;
inline constexpr int32_t kJumpNumberKind = 0x7306;
inline constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;

struct TaughtPoint {
    std::array<double, 7> deg;
    int32_t kind;
    int32_t id;
};

// S3 stays 0: the arm has six axes.
inline const std::array<TaughtPoint, 3> kTaughtPoints = {{
    {{0, 10, 0, 20, 0, 10, 0}, kEachPointKind, 11},
    {{8, 16, 0, 26, 0, 4, 6}, kLinePointKind, 12},
    {{16, 10, 0, 32, 6, 10, 12}, kEachPointKind, 13},
}};

inline std::array<float, 7> radians(const std::array<double, 7>& deg) {
    std::array<float, 7> rad{};
    for (int i = 0; i < 7; ++i) rad[i] = static_cast<float>(deg[i] * kRadPerDeg);
    return rad;
}

// The index of the taught point the arm stands at, -1 between points.
inline int point_at(const std::array<float, 7>& angles) {
    for (std::size_t k = 0; k < kTaughtPoints.size(); ++k) {
        const std::array<float, 7> at = radians(kTaughtPoints[k].deg);
        bool near = true;
        for (int i = 0; i < 7 && near; ++i) near = std::abs(angles[i] - at[i]) < 0.001f;
        if (near) return static_cast<int>(k);
    }
    return -1;
}

class TeachingArmTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        static int serial = 0;
        scope_ = std::make_unique<zr70::testing::HostScope>("cte" + std::to_string(serial++) + "x");
        ASSERT_EQ(zr_opn_arm(kTeachArm), 0);
        ASSERT_EQ(zr_sta_sim(kTeachArm), 0);
        for (const TaughtPoint& p : kTaughtPoints) {
            std::array<float, 7> target = radians(p.deg);
            ASSERT_EQ(zr_exe_axs(kTeachArm, 127, target.data(), 0), 0);
            ASSERT_EQ(zr_add_pnt(kTeachArm, p.kind), 0);
            ASSERT_EQ(zr_set_idn(kTeachArm, kIdKind, p.id), 0);
        }
        ASSERT_EQ(zr_get_key(kTeachArm, &key_), 0);
        ArmNo = kTeachArm;
        AxisCount = 6;
        ReturnButton = 17;
        KeyOperation = 0;
        panel_ = &MainForm::Instance();
        panel_->Timer1->stop();  // the test runs the status loop
        panel_->show();
        SetMainPanelEnabled(-1);
        QApplication::processEvents();
    }
    void TearDown() override {
        ConsoleTest::TearDown();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        zr_ext_sim(kTeachArm);
        zr_cls_arm(kTeachArm);
        scope_.reset();
    }

    static TeachingPoint current_point() {
        TeachingPoint point{};
        EXPECT_EQ(zr_get_pnt(kTeachArm, &point), 0);
        return point;
    }
    static void go_to_id(int32_t id) { ASSERT_EQ(zr_chg_pnt(kTeachArm, kPointOfId, id), 0); }
    // The point of data ID id becomes the current point and gets the JUMP No. number.
    static void give_jump_number(int32_t id, int32_t number) {
        go_to_id(id);
        const int32_t words[3] = {number, 0, 0};
        ASSERT_EQ(zr_set_pnt(kTeachArm, kJumpNumberKind, words, 0.0f), 0);
    }
    static int32_t arm_error() {
        int32_t error = 0;
        zr_get_err(kTeachArm, &error);
        return error;
    }

    bool panel_locked() const {
        for (int i = 0; i <= 34; ++i)
            if (panel_->Command1(i)->isEnabled()) return false;
        return MainPanelEnabled == 0;
    }
    // Every button the lock takes that has something to do (and is not one
    // of the six-axis arm's two) is enabled again.
    bool panel_unlocked() const {
        for (int16_t i = 0; i <= 34; ++i) {
            if (i == 6 || i == 13 || !IsWired(PanelTarget::Command1, i)) continue;
            if (!panel_->Command1(i)->isEnabled()) return false;
        }
        return MainPanelEnabled == -1;
    }
    // The main panel's button ReturnButton has the focus again.
    bool focus_back_on_panel() const { return panel_->focusWidget() == panel_->Command1(ReturnButton); }

    std::unique_ptr<zr70::testing::HostScope> scope_;
    MainForm* panel_ = nullptr;
    int32_t key_ = 0;
};

// ---- The operator's hands -------------------------------------------------------

template <class W>
W* control(const char* path) {
    W* widget = FindControlAs<W>(QString::fromLatin1(path));
    EXPECT_NE(widget, nullptr) << path;
    return widget;
}

// Replaces the text of a field as the operator does: focus, select all,
// Backspace, then type key by key.
inline void type_into(const char* path, const QString& text) {
    auto* box = control<QLineEdit>(path);
    if (box == nullptr) return;
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

inline void click(const char* path) {
    if (auto* button = control<QAbstractButton>(path)) button->click();
    QApplication::processEvents();
}

inline void press(const char* path, Qt::Key key) {
    if (auto* widget = control<QWidget>(path)) QTest::keyClick(widget, key);
    QApplication::processEvents();
}

// True when the option button or check box is selected.
inline bool checked(const char* path) {
    auto* button = control<QAbstractButton>(path);
    return button != nullptr && button->isChecked();
}

inline QString text_of(const char* path) {
    if (auto* box = FindControlAs<QLineEdit>(QString::fromLatin1(path))) return box->text();
    if (auto* label = FindControlAs<QLabel>(QString::fromLatin1(path))) return label->text();
    ADD_FAILURE() << path << " is no text field or label";
    return {};
}

inline bool shown(const char* form) {
    Form* f = FindForm(QString::fromLatin1(form));
    return f != nullptr && f->isVisible();
}

}  // namespace zr70::console::testing
