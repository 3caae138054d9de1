// The replaceable message box, its scripted responder, and the hook that puts
// standard dialog windows at the dialog anchor.
#include "console/core/message_box.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "console/core/forms.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;
using forms::ShowMessageBox;

// Four boxes meet a script of two answers: the first two calls use it up in order, the last two
// fall back to a default, and all four are recorded.
TEST(ScriptedResponder, RecordsEachBoxAndAnswersFromItsScript) {
    ScriptedResponder responder{MsgResult::Cancel, MsgResult::Yes};
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Start Arm control"), QStringLiteral("Confirm"),
                             MsgIcon::Question, MsgButtons::OkCancel),
              MsgResult::Cancel);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Reset Redundant axis parameter"), QStringLiteral("Confirm"),
                             MsgIcon::Question, MsgButtons::YesNo),
              MsgResult::Yes);
    // Out of script: the first button of the box.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Invalid value "), QStringLiteral(" Error"), MsgIcon::Critical,
                             MsgButtons::Ok),
              MsgResult::Ok);
    // The first button of a YesNo box is Yes, so the fallback follows the button set and is not a
    // fixed Ok.
    EXPECT_EQ(
        ShowMessageBox(QStringLiteral("q"), QStringLiteral("c"), MsgIcon::Exclamation, MsgButtons::YesNo),
        MsgResult::Yes);
    EXPECT_EQ(responder.unscripted(), 2);

    // Fatal on a mismatch, because the indexing below reaches element 3.
    ASSERT_EQ(responder.boxes().size(), 4u);
    const forms::MessageBoxRequest& third = responder.boxes()[2];
    EXPECT_EQ(third.text, QStringLiteral("Invalid value "));  // blanks kept exactly
    EXPECT_EQ(third.caption, QStringLiteral(" Error"));
    EXPECT_EQ(third.icon, MsgIcon::Critical);
    EXPECT_EQ(third.buttons, MsgButtons::Ok);
    EXPECT_EQ(responder.boxes()[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(responder.boxes()[3].icon, MsgIcon::Exclamation);
}

// The inner responder lives only for the inner block, so its destructor has to hand the boxes back
// before the outer call.
TEST(ScriptedResponder, NestedRespondersRestoreTheOuterOne) {
    ScriptedResponder outer{MsgResult::No};
    {
        ScriptedResponder inner{MsgResult::Retry};
        EXPECT_EQ(ShowMessageBox(QStringLiteral("inner"), QString(), MsgIcon::None, MsgButtons::RetryCancel),
                  MsgResult::Retry);
        EXPECT_EQ(inner.boxes().size(), 1u);
    }
    // No is the second button of a YesNo box, so getting it shows that the outer script answered,
    // still unused, and not the first-button fallback.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("outer"), QString(), MsgIcon::Question, MsgButtons::YesNo),
              MsgResult::No);
    // A count of 1 also shows that the inner box was not recorded here.
    ASSERT_EQ(outer.boxes().size(), 1u);
    EXPECT_EQ(outer.boxes()[0].text, QStringLiteral("outer"));
}

// These are the Windows dialog result codes, so the enumerators cannot be renumbered freely.
TEST(MessageBox, ResultsKeepThePlatformsValues) {
    EXPECT_EQ(static_cast<int32_t>(MsgResult::Ok), 1);
    EXPECT_EQ(static_cast<int32_t>(MsgResult::Cancel), 2);
    EXPECT_EQ(static_cast<int32_t>(MsgResult::Yes), 6);
    EXPECT_EQ(static_cast<int32_t>(MsgResult::No), 7);
    EXPECT_EQ(forms::ResultsOf(MsgButtons::YesNoCancel),
              (std::vector<MsgResult>{MsgResult::Yes, MsgResult::No, MsgResult::Cancel}));
}

// No responder is alive here, so the call opens a real QMessageBox and blocks; the answer must be
// queued before it.
TEST(MessageBox, ThePlatformBoxShowsTheTextsAndReturnsTheButtonPressed) {
    // Answer the real box from inside its own modal loop.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                EXPECT_EQ(box->text(), QStringLiteral("Start Arm control"));
                EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));
                EXPECT_EQ(box->icon(), QMessageBox::Question);
                ASSERT_NE(box->button(QMessageBox::Cancel), nullptr);
                // The click closes the box and ends its modal loop, which lets the blocked call
                // below return Cancel.
                box->button(QMessageBox::Cancel)->click();
            }
        }
    });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Start Arm control"), QStringLiteral("Confirm"),
                             MsgIcon::Question, MsgButtons::OkCancel),
              MsgResult::Cancel);
}

TEST(MsgBoxHook, PlacesStandardDialogsAtTheAnchorWhenShownAndActivated) {
    // The anchor counts 15 units to a pixel: 2175 / 15 is exactly 145, while 3983 / 15 must round,
    // as truncating would give 265.
    SubFormLeft = 2175;  // 145 pixels
    SubFormTop = 3983;   // 265.53 -> 266 pixels
    ASSERT_EQ(InstallMsgBoxHook(nullptr), 0);
    EXPECT_NE(MsgBoxHookHandle, 0);

    QMessageBox box(QMessageBox::Critical, QStringLiteral(" Error"), QStringLiteral("-20 zr_opn_arm Error"));
    box.show();
    // Runs the pending show events before the position is read.
    QApplication::processEvents();
    EXPECT_EQ(box.frameGeometry().topLeft(), QPoint(145, 266));
    EXPECT_EQ(SubFormLeftPixels, 145);
    EXPECT_EQ(SubFormTopPixels, 266);
    const QSize size = box.size();

    // Moved away, it comes back when it is activated again, its size kept.
    box.move(10, 10);
    // Changed after the hook is installed, so the hook must read the anchor afresh on activation:
    // 3000 / 15 = 200, with the top still 266.
    SubFormLeft = 3000;
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers synchronously, so the position can be checked at once.
    QApplication::sendEvent(&box, &activate);
    EXPECT_EQ(box.frameGeometry().topLeft(), QPoint(200, 266));
    EXPECT_EQ(box.size(), size);
    box.hide();

    QFileDialog files;
    // Makes Qt draw the dialog as a widget of its own, whose frame can be measured.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    QApplication::processEvents();
    // A file dialog may be too big to fit at the anchor on a small screen, so the expected point
    // is clamped too.
    EXPECT_EQ(files.frameGeometry().topLeft(),
              forms::ClampToScreen(QPoint(200, 266), files.frameGeometry().size()));
    files.hide();

    // Other windows are left where they are.
    QWidget plain;
    plain.move(30, 40);
    plain.show();
    QApplication::processEvents();
    EXPECT_EQ(plain.frameGeometry().topLeft(), QPoint(30, 40));

    EXPECT_EQ(RemoveMsgBoxHook(), 0);
    EXPECT_EQ(MsgBoxHookHandle, 0);
    QMessageBox after;
    after.move(5, 6);
    after.show();
    QApplication::processEvents();
    EXPECT_EQ(after.frameGeometry().topLeft(), QPoint(5, 6));
    // The anchor is global and outlives this test, so it is reset for the tests that follow.
    SubFormLeft = SubFormTop = 0;
}

TEST(MsgBoxHook, KeepsBoxesOnTheVisibleScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is the last column inside the area, hence the + 1: if it is 799, a box 100
    // wide starts at 700 and covers 700 to 799.
    EXPECT_EQ(forms::ClampToScreen(QPoint(area.right() + 500, -40), QSize(100, 50)),
              QPoint(area.right() + 1 - 100, area.top()));
    EXPECT_EQ(forms::ClampToScreen(QPoint(10, 20), QSize(100, 50)), QPoint(10, 20));
    // Larger than the screen: the top-left corner stays on it.
    EXPECT_EQ(forms::ClampToScreen(QPoint(50, 50), QSize(area.width() * 2, area.height() * 2)),
              area.topLeft());
}

TEST(MsgBoxHook, ReportsStandardDialogsAsTheDialogClass) {
    QMessageBox box;
    QFileDialog files;
    QWidget plain;
    // "#32770" is the class name Windows gives its dialog boxes; a plain widget reports its Qt
    // class name, and a null pointer an empty string.
    EXPECT_EQ(forms::GetWindowClassName(&box), QStringLiteral("#32770"));
    EXPECT_EQ(forms::GetWindowClassName(&files), QStringLiteral("#32770"));
    EXPECT_EQ(forms::GetWindowClassName(&plain), QStringLiteral("QWidget"));
    EXPECT_EQ(forms::GetWindowClassName(nullptr), QString());
}

}  // namespace
}  // namespace zr70::console
