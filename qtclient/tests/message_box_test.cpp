// The replaceable message box, its scripted responder, the platform's box
// (its texts, its answer, and its place above the window that asks it), and
// the hook that moves standard dialog windows to an anchor.
#include "qtclient/message_box.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "qtclient/testing_window_manager.hpp"
#include "qtclient/window_hints.hpp"

namespace zr70::forms {
namespace {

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
    EXPECT_EQ(
        ShowMessageBox(QStringLiteral("q"), QStringLiteral("c"), MsgIcon::Exclamation, MsgButtons::YesNo),
        MsgResult::Yes);
    EXPECT_EQ(responder.unscripted(), 2);

    ASSERT_EQ(responder.boxes().size(), 4u);
    const MessageBoxRequest& third = responder.boxes()[2];
    EXPECT_EQ(third.text, QStringLiteral("Invalid value "));  // blanks kept exactly
    EXPECT_EQ(third.caption, QStringLiteral(" Error"));
    EXPECT_EQ(third.icon, MsgIcon::Critical);
    EXPECT_EQ(third.buttons, MsgButtons::Ok);
    EXPECT_EQ(responder.boxes()[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(responder.boxes()[3].icon, MsgIcon::Exclamation);
}

TEST(ScriptedResponder, NestedRespondersRestoreTheOuterOne) {
    ScriptedResponder outer{MsgResult::No};
    {
        ScriptedResponder inner{MsgResult::Retry};
        EXPECT_EQ(ShowMessageBox(QStringLiteral("inner"), QString(), MsgIcon::None, MsgButtons::RetryCancel),
                  MsgResult::Retry);
        EXPECT_EQ(inner.boxes().size(), 1u);
    }
    EXPECT_EQ(ShowMessageBox(QStringLiteral("outer"), QString(), MsgIcon::Question, MsgButtons::YesNo),
              MsgResult::No);
    ASSERT_EQ(outer.boxes().size(), 1u);
    EXPECT_EQ(outer.boxes()[0].text, QStringLiteral("outer"));
}

TEST(MessageBox, ResultsKeepThePlatformsValues) {
    EXPECT_EQ(static_cast<int32_t>(MsgResult::Ok), 1);
    EXPECT_EQ(static_cast<int32_t>(MsgResult::Cancel), 2);
    EXPECT_EQ(static_cast<int32_t>(MsgResult::Yes), 6);
    EXPECT_EQ(static_cast<int32_t>(MsgResult::No), 7);
    EXPECT_EQ(ResultsOf(MsgButtons::YesNoCancel),
              (std::vector<MsgResult>{MsgResult::Yes, MsgResult::No, MsgResult::Cancel}));
}

// The visible platform box, or nullptr.
QMessageBox* shown_box() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    }
    return nullptr;
}

TEST(MessageBox, ThePlatformBoxShowsTheTextsAndReturnsTheButtonPressed) {
    // Answer the real box from inside its own modal loop.
    QTimer::singleShot(0, [] {
        QMessageBox* box = shown_box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Start Arm control"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        ASSERT_NE(box->button(QMessageBox::Cancel), nullptr);
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Start Arm control"), QStringLiteral("Confirm"),
                             MsgIcon::Question, MsgButtons::OkCancel),
              MsgResult::Cancel);
}

TEST(MessageBox, ABoxAskedByATopmostWindowStaysAboveIt) {
    // A topmost window that asks a box, as the arm choice asks "Start Arm control".
    QWidget topmost(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    topmost.setWindowTitle(QStringLiteral("Select arm"));
    topmost.resize(266, 184);
    topmost.show();
    QApplication::processEvents();
    EXPECT_EQ(BoxOwner(), &topmost);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = shown_box();
        ASSERT_NE(box, nullptr);
        seen = true;
        // Owned by the window (a window manager stacks it above its owner)
        // and topmost itself.
        EXPECT_EQ(box->parentWidget(), &topmost);
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(box->isWindow());
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Start Arm control"), QStringLiteral("Confirm"),
                             MsgIcon::Question, MsgButtons::OkCancel),
              MsgResult::Ok);
    EXPECT_TRUE(seen);
    topmost.hide();

    // Without a topmost window the box is an ordinary one.
    QWidget plain;
    plain.show();
    QApplication::processEvents();
    QTimer::singleShot(0, [&] {
        QMessageBox* box = shown_box();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessageBox(QStringLiteral("x"), QString(), MsgIcon::None, MsgButtons::Ok);
}

TEST(MessageBox, AnOwnerUnloadedWhileItsBoxIsOpenEndsTheBox) {
    auto* owner = new QWidget(nullptr, Qt::Window);
    owner->show();
    QApplication::processEvents();
    QTimer::singleShot(0, [owner] { delete owner; });
    // Closed with its owner: the answer of a box closed by its window.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("q"), QString(), MsgIcon::Question, MsgButtons::YesNo),
              MsgResult::No);
}

TEST(AnchorHook, PlacesStandardDialogsAtTheAnchorWhenShownAndActivated) {
    QPoint anchor(145, 266);
    ASSERT_EQ(InstallDialogAnchorHook([&] { return anchor; }), 0);
    EXPECT_TRUE(DialogAnchorHookInstalled());

    QMessageBox box(QMessageBox::Critical, QStringLiteral(" Error"), QStringLiteral("-20 zr_opn_arm Error"));
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(box.frameGeometry().topLeft(), QPoint(145, 266));
    const QSize size = box.size();
    // Moved away, it comes back when it is activated again, its size kept.
    box.move(10, 10);
    anchor = QPoint(200, 266);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&box, &activate);
    EXPECT_EQ(box.frameGeometry().topLeft(), QPoint(200, 266));
    EXPECT_EQ(box.size(), size);
    box.hide();

    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    QApplication::processEvents();
    EXPECT_EQ(files.frameGeometry().topLeft(), ClampToScreen(QPoint(200, 266), files.frameGeometry().size()));
    files.hide();

    // Other windows are left where they are.
    QWidget plain;
    plain.move(30, 40);
    plain.show();
    QApplication::processEvents();
    EXPECT_EQ(plain.frameGeometry().topLeft(), QPoint(30, 40));

    RemoveDialogAnchorHook();
    EXPECT_FALSE(DialogAnchorHookInstalled());
    QMessageBox after;
    after.move(5, 6);
    after.show();
    QApplication::processEvents();
    EXPECT_EQ(after.frameGeometry().topLeft(), QPoint(5, 6));
}

TEST(AnchorHook, KeepsBoxesOnTheVisibleScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(ClampToScreen(QPoint(area.right() + 500, -40), QSize(100, 50)),
              QPoint(area.right() + 1 - 100, area.top()));
    EXPECT_EQ(ClampToScreen(QPoint(10, 20), QSize(100, 50)), QPoint(10, 20));
    // Larger than the screen: the top-left corner stays on it.
    EXPECT_EQ(ClampToScreen(QPoint(50, 50), QSize(area.width() * 2, area.height() * 2)), area.topLeft());
}

TEST(AnchorHook, ReportsStandardDialogsAsTheDialogClass) {
    QMessageBox box;
    QFileDialog files;
    QWidget plain;
    EXPECT_EQ(GetWindowClassName(&box), QStringLiteral("#32770"));
    EXPECT_EQ(GetWindowClassName(&files), QStringLiteral("#32770"));
    EXPECT_EQ(GetWindowClassName(&plain), QStringLiteral("QWidget"));
    EXPECT_EQ(GetWindowClassName(nullptr), QString());
}

// Under X11 with a window manager (openbox on a virtual X server of the
// test's own): the box that a topmost window asks is stacked above it by the
// window manager itself.
TEST(MessageBox, UnderAWindowManagerTheBoxIsStackedAboveTheTopmostWindow) {
    ZR70_UNDER_WINDOW_MANAGER();
    QWidget topmost(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    topmost.setWindowTitle(QStringLiteral("Select arm"));
    topmost.resize(266, 184);
    topmost.show();
    // The window manager works in a process of its own: polled by a bounded
    // count of event-loop passes of 5 ms.
    const auto pass = [] {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    const auto stacked = [](QWidget* window) {
        const std::vector<uint32_t> order = StackingOrder();
        return std::find(order.begin(), order.end(), NativeWindowId(window)) != order.end();
    };
    for (int n = 0; n < 2000 && !stacked(&topmost); ++n) pass();
    ASSERT_TRUE(stacked(&topmost)) << "the window manager never stacked the window";
    std::vector<uint32_t> seen;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = shown_box();
        ASSERT_NE(box, nullptr);
        // Polled until the window manager has placed the box.
        const uint32_t box_id = NativeWindowId(box);
        for (int n = 0; n < 2000; ++n) {
            seen = StackingOrder();
            if (std::find(seen.begin(), seen.end(), box_id) != seen.end()) break;
            pass();
        }
        seen.push_back(box_id);  // the box's id last, to be found below
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessageBox(QStringLiteral("Start Arm control"), QStringLiteral("Confirm"), MsgIcon::Question,
                   MsgButtons::OkCancel);
    ASSERT_GE(seen.size(), 2u);
    const uint32_t box_id = seen.back();
    seen.pop_back();
    const auto box_at = std::find(seen.begin(), seen.end(), box_id);
    const auto form_at = std::find(seen.begin(), seen.end(), NativeWindowId(&topmost));
    ASSERT_NE(box_at, seen.end());
    ASSERT_NE(form_at, seen.end());
    EXPECT_GT(box_at - seen.begin(), form_at - seen.begin());  // bottom first: the box above
}

TEST(WindowHints, StateEveryFunctionAndDecoration) {
    struct Case {
        bool control_box, minimise, maximise, fixed;
        uint32_t functions, decorations;
    };
    constexpr uint32_t kTitled = kMwmDecorBorder | kMwmDecorTitle;
    const Case cases[] = {
        // No control box: moved only, a title without any button, whatever else is asked.
        {false, false, false, true, kMwmFuncMove, kTitled},
        {false, true, true, true, kMwmFuncMove, kTitled},
        // A control box: the menu and close.
        {true, false, false, true, kMwmFuncMove | kMwmFuncClose, kTitled | kMwmDecorMenu},
        // A sizable window with both buttons.
        {true, true, true, false,
         kMwmFuncMove | kMwmFuncResize | kMwmFuncClose | kMwmFuncMinimize | kMwmFuncMaximize,
         kTitled | kMwmDecorResizeHandle | kMwmDecorMenu | kMwmDecorMinimize | kMwmDecorMaximize},
        // A fixed border is never maximised.
        {true, true, true, true, kMwmFuncMove | kMwmFuncClose | kMwmFuncMinimize,
         kTitled | kMwmDecorMenu | kMwmDecorMinimize},
    };
    for (const Case& c : cases) {
        const MotifHints h = MotifHintsFor(c.control_box, c.minimise, c.maximise, c.fixed);
        EXPECT_EQ(h.flags, kMwmHintsFunctions | kMwmHintsDecorations);
        EXPECT_EQ(h.functions, c.functions) << c.control_box << c.minimise << c.maximise << c.fixed;
        EXPECT_EQ(h.decorations, c.decorations) << c.control_box << c.minimise << c.maximise << c.fixed;
    }
}

}  // namespace
}  // namespace zr70::forms
