// The console's message-box hook: boxes and standard dialogs at the dialog
// anchor, in pixels from the anchor's twips (halves to even).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include "console/core/globals.hpp"
#include "console/core/program.hpp"
#include "console/testing/console_fixture.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using MsgBoxHook = testing::ConsoleTest;

TEST_F(MsgBoxHook, PlacesBoxesAtTheAnchorInPixelsAndIsRemovedWithItsHandle) {
    SubFormLeft = 2175;  // 145 pixels
    SubFormTop = 3983;   // 265.53 -> 266 pixels
    ASSERT_EQ(InstallMsgBoxHook(nullptr), 0);
    EXPECT_NE(MsgBoxHookHandle, 0);
    EXPECT_TRUE(forms::DialogAnchorHookInstalled());

    QMessageBox box(QMessageBox::Critical, QStringLiteral(" Error"), QStringLiteral("-20 zr_opn_arm Error"));
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(box.frameGeometry().topLeft(), QPoint(145, 266));
    EXPECT_EQ(SubFormLeftPixels, 145);
    EXPECT_EQ(SubFormTopPixels, 266);
    // The anchor is read again at each activation.
    box.move(10, 10);
    SubFormLeft = 3000;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&box, &activate);
    EXPECT_EQ(box.frameGeometry().topLeft(), QPoint(200, 266));
    box.hide();

    EXPECT_EQ(RemoveMsgBoxHook(), 0);
    EXPECT_EQ(MsgBoxHookHandle, 0);
    EXPECT_FALSE(forms::DialogAnchorHookInstalled());
    EXPECT_EQ(RemoveMsgBoxHook(), 0);  // a second removal does nothing
}

TEST_F(MsgBoxHook, TheConsolesResetRemovesTheHook) {
    ASSERT_EQ(InstallMsgBoxHook(nullptr), 0);
    ResetConsole();
    EXPECT_EQ(MsgBoxHookHandle, 0);
    EXPECT_FALSE(forms::DialogAnchorHookInstalled());
}

}  // namespace
}  // namespace zr70::console
