// Test support for the settings dialogs against the real library, host and
// core: the live panel of the panel tests, with the helpers the settings
// tests share (typing into fields, the arm's parameter words, the request
// counter, a pending error, the deferred deletion of unloaded forms).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <array>
#include <cstdint>
#include <ostream>

#include "console/panel/tests/live_panel.hpp"
#include "qtclient/message_box.hpp"
#include "zrlib/zrlib.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace zr70::console::testing {

inline constexpr int32_t kRequestCountOffset = 5032;  // the library's request counter in the arm's block

class LiveSettings : public LivePanel {
  protected:
    // Typing replaces the whole text: the fields select it on focus.
    static void TypeInto(QLineEdit* box, const QString& text) {
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(box, text);
        }
    }
    // Runs an opening and the events it leaves (the window's activation and focus).
    template <class Open>
    static void Opened(Open open) {
        open();
        QApplication::processEvents();
    }
    // The forms unloaded so far are gone.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    ::ArmParameters Parameters() const {
        ::ArmParameters p{};
        zr_get_prm(ArmNo, &p);
        return p;
    }
    // Every request of any channel moves it.
    int32_t Requests() const { return zr_ret_lng(ArmNo, kRequestCountOffset); }
    // An error left pending on the arm: an override the controller refuses.
    void MakeErrorPending() const { ASSERT_EQ(zr_set_inc(ArmNo, 5.0f), -1080); }
    QWidget* FocusOnPanel() const { return panel_->focusWidget(); }

    // An each-axis move of every joint to degrees, waited for until the arm
    // has settled in the state after a move (23), where it takes teaching
    // and playback commands.
    void MoveJoints(const std::array<double, 7>& degrees) {
        float targets[7];
        for (int i = 0; i < 7; ++i) targets[i] = static_cast<float>(degrees[i] * 3.14159265358979 / 180.0);
        ASSERT_EQ(zr_exe_axs(ArmNo, 127, targets, 0), 0);
        ASSERT_TRUE(Eventually([&] { return ArmMode() == kSettledAfterMove; })) << "state " << ArmMode();
    }
    static constexpr int32_t kSettledAfterMove = 23;
};

}  // namespace zr70::console::testing
