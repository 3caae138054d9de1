// The digital I/O monitor and the DIO mask dialog against the live arm: what
// they show of the images and masks, the refresh of the inputs by the
// dialog's own timer, what "Output" and Set write (and what they leave
// alone), the outputs on the main panel's DO row whoever set them, the
// dialogs without user I/O, and a failed opening read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <string>

#include "console/settings/default_dio_form.hpp"
#include "console/settings/dio_form.hpp"
#include "console/settings/tests/live_settings.hpp"

namespace zr70::console {
namespace {

using forms::ScriptedResponder;

constexpr int32_t kInputImageOffset = 4992;  // the two boards' input words in the arm's block

class DioForms : public testing::LiveSettings {
  protected:
    // The board's input word as an I/O driver would publish it, written through the library.
    void PutInputs(int32_t board, int32_t word) const {
        ASSERT_EQ(zr_cpy_lng(ArmNo, kInputImageOffset + 4 * board, reinterpret_cast<intptr_t>(&word), 2), 0);
    }
    bool Bit(int32_t board, int32_t port, int32_t channel) const {
        int32_t bit = 0;
        zr_get_dio(ArmNo, board, port, channel, &bit);
        return bit != 0;
    }
    // The board's output bits, port 0 to 2, one bool per channel.
    std::vector<bool> Outputs(int32_t board) const {
        std::vector<bool> bits;
        for (int p = 0; p < 3; ++p)
            for (int c = 0; c < 8; ++c) bits.push_back(Bit(board, 4 + p, c));
        return bits;
    }
    int32_t Mask(int32_t which, int32_t board) const {
        int32_t mask = 0;
        zr_get_msk(ArmNo, which, board, &mask);
        return mask;
    }
    // Events until the dialog's own timer has fired `ticks` more times (bounded).
    bool RefreshedTimes(DIOForm* form, int ticks) {
        int fired = 0;
        const QMetaObject::Connection c = QObject::connect(form->Timer1, &QTimer::timeout, [&] { ++fired; });
        const bool done = Eventually([&] { return fired >= ticks; });
        QObject::disconnect(c);
        return done;
    }
};

TEST_F(DioForms, MonitorShowsTheImagesAndOutputWritesWhatTheOperatorSees) {
    UserDioPresent = 1;
    ASSERT_EQ(zr_set_dio(ArmNo, 0, 0, 0), 0);
    ASSERT_EQ(zr_set_dio(ArmNo, 1, 1, 4), 0);
    PutInputs(0, 0x0201);
    PutInputs(1, 0x040000);
    Opened([] { DIOForm::Instance().ShowSubForm(26); });
    DIOForm* form = DIOForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Digital input/output"));
    EXPECT_EQ(form->Check1(0)->text(), QStringLiteral("Port1 ch1"));
    EXPECT_EQ(form->Check2(15)->text(), QStringLiteral("Port2 ch8"));
    EXPECT_EQ(form->Check3(23)->text(), QStringLiteral("Port3 ch8"));
    EXPECT_EQ(QApplication::focusWidget(), form->Command1.get());
    EXPECT_EQ(MainPanelEnabled, 0);
    for (int j = 0; j < 16; ++j) {
        EXPECT_EQ(form->Check1(j)->isChecked(), j == 0 || j == 9) << "system DI " << j;
        EXPECT_EQ(form->Check2(j)->isChecked(), j == 0) << "system DO " << j;
    }
    for (int j = 0; j < 24; ++j) {
        EXPECT_EQ(form->Check3(j)->isChecked(), j == 18) << "user DI " << j;
        EXPECT_EQ(form->Check4(j)->isChecked(), j == 12) << "user DO " << j;
    }

    // The operator ticks "Port1 ch3"; meanwhile another client switches "Port1 ch6" on.
    form->Check2(2)->click();
    ASSERT_EQ(zr_set_dio(ArmNo, 0, 0, 5), 0);
    const std::vector<bool> user_before = Outputs(1);
    ScriptedResponder boxes;
    form->Command1->click();
    EXPECT_TRUE(boxes.boxes().empty()) << "no question";
    EXPECT_EQ(DIOForm::Loaded(), form) << "stays open";
    EXPECT_TRUE(Bit(0, 4, 2)) << "the ticked channel";
    EXPECT_TRUE(Bit(0, 4, 0));
    EXPECT_TRUE(Bit(0, 4, 5)) << "an output switched elsewhere is not undone";
    EXPECT_TRUE(form->Check2(5)->isChecked()) << "and now shows";
    for (int c : {1, 3, 4, 6, 7}) EXPECT_FALSE(Bit(0, 4, c)) << c;
    EXPECT_EQ(Outputs(1), user_before) << "the user board as it was";

    // Unticking "Port1 ch3" switches it off again and leaves the rest.
    form->Check2(2)->click();
    form->Command1->click();
    EXPECT_FALSE(Bit(0, 4, 2));
    EXPECT_TRUE(Bit(0, 4, 0));
    EXPECT_TRUE(Bit(0, 4, 5));
}

// The main panel's DO row shows the outputs as they are set: ticked in the
// dialog opened from the panel's button and sent by "Output", or set by
// another program on the arm.
TEST_F(DioForms, AnOutputSetInTheDialogOrByAnotherClientShowsInThePanelsDoRow) {
    UserDioPresent = 1;
    Tick();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(panel_->Label21(i)->text(), QStringLiteral("--------")) << i;

    ScriptedResponder boxes;
    panel_->Command1(26)->click();  // "Digital I/O (DIO)"
    QApplication::processEvents();
    DIOForm* form = DIOForm::Loaded();
    ASSERT_NE(form, nullptr);
    form->Check2(2)->click();   // system "Port1 ch3"
    form->Check2(15)->click();  // system "Port2 ch8"
    form->Check4(17)->click();  // user "Port3 ch2"
    form->Command1->click();    // "Output"
    Tick(2);
    EXPECT_EQ(panel_->Label21(0)->text(), QStringLiteral("-----*--"));
    EXPECT_EQ(panel_->Label21(1)->text(), QStringLiteral("*-------"));
    EXPECT_EQ(panel_->Label21(2)->text(), QStringLiteral("--------"));
    EXPECT_EQ(panel_->Label21(3)->text(), QStringLiteral("--------"));
    EXPECT_EQ(panel_->Label21(4)->text(), QStringLiteral("------*-"));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(panel_->Label20(i)->text(), QStringLiteral("--------")) << i;
    form->Command2->click();
    EXPECT_TRUE(boxes.boxes().empty());

    // Another client sets the user board's whole image: bytes 0x81, 0x00, 0x40, 0xFF.
    const zr70::testing::Captured other =
        zr70::testing::run_capture(ZR70_TEST_OUTPUT_CLIENT, {std::to_string(ArmNo), "1", "0xFF400081"});
    ASSERT_EQ(other.exit_code, 0) << other.output;
    Tick(2);
    EXPECT_EQ(panel_->Label21(2)->text(), QStringLiteral("*------*"));
    EXPECT_EQ(panel_->Label21(3)->text(), QStringLiteral("--------"));
    EXPECT_EQ(panel_->Label21(4)->text(), QStringLiteral("-*------"));
    EXPECT_EQ(panel_->Label21(0)->text(), QStringLiteral("-----*--")) << "the system board as it was";
    EXPECT_EQ(panel_->Label21(1)->text(), QStringLiteral("*-------"));
}

TEST_F(DioForms, MonitorShowsAnInputChangeWithinTwoRefreshes) {
    UserDioPresent = 1;
    PutInputs(0, 0);
    PutInputs(1, 0);
    Opened([] { DIOForm::Instance().ShowSubForm(26); });
    DIOForm* form = DIOForm::Loaded();
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(form->Check1(3)->isChecked());
    PutInputs(0, 0x0008);
    PutInputs(1, 0x000100);
    ASSERT_TRUE(RefreshedTimes(form, 2));
    EXPECT_TRUE(form->Check1(3)->isChecked());
    EXPECT_TRUE(form->Check3(8)->isChecked());

    // A click on an input box lasts until the next refresh; nothing is sent for it.
    const int32_t sent = Requests();
    form->Check1(4)->click();
    EXPECT_TRUE(form->Check1(4)->isChecked());
    ASSERT_TRUE(RefreshedTimes(form, 1));
    EXPECT_FALSE(form->Check1(4)->isChecked());
    EXPECT_EQ(Requests(), sent);
}

TEST_F(DioForms, MonitorWithoutUserIoKeepsToTheSystemsFirstPort) {
    UserDioPresent = 0;
    ASSERT_EQ(zr_set_dio(ArmNo, 0, 1, 3), 0);  // a second-port output the operator cannot see
    PutInputs(0, 0);
    Opened([] { DIOForm::Instance().ShowSubForm(26); });
    DIOForm* form = DIOForm::Loaded();
    ASSERT_NE(form, nullptr);
    for (int j = 0; j < 16; ++j) {
        EXPECT_EQ(form->Check1(j)->isEnabled(), j < 8) << j;
        EXPECT_EQ(form->Check2(j)->isEnabled(), j < 8) << j;
    }
    EXPECT_FALSE(form->Check2(11)->isChecked()) << "not read";
    for (int j = 0; j < 24; ++j) EXPECT_FALSE(form->Check3(j)->isEnabled());
    EXPECT_FALSE(form->Frame3->isEnabled());
    EXPECT_FALSE(form->Frame6->isEnabled());

    // The refresh reads every input, the disabled boxes too.
    PutInputs(0, 0x0100);
    ASSERT_TRUE(RefreshedTimes(form, 2));
    EXPECT_TRUE(form->Check1(8)->isChecked());

    // Output writes the first port alone: one request per channel.
    form->Check2(1)->click();
    const int32_t sent = Requests();
    form->Command1->click();
    EXPECT_EQ(Requests() - sent, 8);
    EXPECT_TRUE(Bit(0, 4, 1));
    EXPECT_TRUE(Bit(0, 5, 3)) << "the unseen port is not cleared";
}

TEST_F(DioForms, WithAnErrorPendingNeitherDialogShows) {
    UserDioPresent = 1;
    ReturnButton = 26;
    MakeErrorPending();
    ScriptedResponder boxes;
    Opened([] { DIOForm::Instance().ShowSubForm(26); });
    EXPECT_EQ(DIOForm::Loaded(), nullptr);
    EXPECT_EQ(FocusOnPanel(), panel_->Command1(26));
    ReturnButton = 29;
    Opened([] { DefaultDIOForm::Instance().ShowSubForm(); });
    EXPECT_EQ(DefaultDIOForm::Loaded(), nullptr);
    EXPECT_EQ(FocusOnPanel(), panel_->Command1(29));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(MainPanelEnabled, -1);
}

TEST_F(DioForms, MaskDialogShowsTheMasksBitByBitAndSendsBackWhatWasNotChanged) {
    UserDioPresent = 1;
    ASSERT_EQ(zr_dio_msk(ArmNo, 0, 0, 0x00FF), 0);
    ASSERT_EQ(zr_dio_msk(ArmNo, 0, 1, -1), 0);
    ASSERT_EQ(zr_dio_msk(ArmNo, 1, 0, 0x8001), 0);
    ASSERT_EQ(zr_dio_msk(ArmNo, 1, 1, 0x00F00F), 0);
    Opened([] { DefaultDIOForm::Instance().ShowSubForm(); });
    DefaultDIOForm* form = DefaultDIOForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Set DIO mask"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("0"));
    // The second system column runs from bit 15 at the top to bit 8; the user DO ports count from 0.
    EXPECT_EQ(form->Check1(15)->text(), QStringLiteral("Port2 ch1"));
    EXPECT_EQ(form->Check1(8)->text(), QStringLiteral("Port2 ch8"));
    EXPECT_LT(form->Check1(15)->y(), form->Check1(8)->y());
    EXPECT_EQ(form->Check3(0)->text(), QStringLiteral("Port1 ch1"));
    EXPECT_EQ(form->Check4(0)->text(), QStringLiteral("Port0 ch1"));
    EXPECT_EQ(form->Check4(23)->text(), QStringLiteral("Port2 ch8"));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(form->Check1(i)->isChecked(), i < 8) << i;
        EXPECT_EQ(form->Check2(i)->isChecked(), i == 0 || i == 15) << i;
    }
    for (int i = 0; i < 24; ++i) {
        EXPECT_FALSE(form->Check3(i)->isChecked()) << "a mask of all ones ticks no box " << i;
        EXPECT_EQ(form->Check4(i)->isChecked(), (0x00F00F >> i & 1) != 0) << i;
    }

    ScriptedResponder boxes;
    form->Command1(0)->click();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(DefaultDIOForm::Loaded(), nullptr);
    EXPECT_EQ(Mask(0, 0), 0x00FF);
    EXPECT_EQ(Mask(0, 1), -1) << "all ones stays all ones";
    EXPECT_EQ(Mask(1, 0), 0x8001);
    EXPECT_EQ(Mask(1, 1), 0x00F00F);
    Flush();

    // Only the top box of the system DI "Port2" column.
    Opened([] { DefaultDIOForm::Instance().ShowSubForm(); });
    form = DefaultDIOForm::Loaded();
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < 8; ++i) form->Check1(i)->click();
    form->Check1(15)->click();
    form->Check3(2)->click();
    form->Command1(0)->click();
    EXPECT_EQ(Mask(0, 0), 0x8000);
    EXPECT_EQ(Mask(0, 1), 0x4) << "a changed mask is the boxes";
    EXPECT_EQ(Mask(1, 0), 0x8001);
    Flush();

    // Cancel sends nothing.
    Opened([] { DefaultDIOForm::Instance().ShowSubForm(); });
    form = DefaultDIOForm::Loaded();
    ASSERT_NE(form, nullptr);
    form->Check2(3)->click();
    const int32_t sent = Requests();
    QTest::keyClick(form, Qt::Key_Escape);
    Flush();
    EXPECT_EQ(DefaultDIOForm::Loaded(), nullptr);
    EXPECT_EQ(Requests(), sent);
    EXPECT_EQ(Mask(1, 0), 0x8001);
}

TEST_F(DioForms, MaskDialogWithoutUserIoKeepsTheUserMasks) {
    UserDioPresent = 0;
    ASSERT_EQ(zr_dio_msk(ArmNo, 0, 0, 0x0F0F), 0);
    ASSERT_EQ(zr_dio_msk(ArmNo, 0, 1, 0x123), 0);
    ASSERT_EQ(zr_dio_msk(ArmNo, 1, 1, 0x456), 0);
    Opened([] { DefaultDIOForm::Instance().ShowSubForm(); });
    DefaultDIOForm* form = DefaultDIOForm::Loaded();
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(form->Check1(i)->isEnabled(), i < 8) << i;
        EXPECT_EQ(form->Check1(i)->isChecked(), (0x0F0F >> i & 1) != 0)
            << "shown as read, disabled too " << i;
    }
    for (int i = 0; i < 24; ++i) {
        EXPECT_FALSE(form->Check3(i)->isEnabled());
        EXPECT_FALSE(form->Check4(i)->isChecked());
    }
    EXPECT_FALSE(form->Frame3->isEnabled());
    EXPECT_FALSE(form->Frame6->isEnabled());

    form->Check1(0)->click();  // off
    const int32_t sent = Requests();
    form->Command1(0)->click();
    EXPECT_EQ(Requests() - sent, 2) << "the two system masks";
    EXPECT_EQ(Mask(0, 0), 0x0F0E) << "the disabled second port sent back as read";
    EXPECT_EQ(Mask(0, 1), 0x123);
    EXPECT_EQ(Mask(1, 1), 0x456);
}

}  // namespace
}  // namespace zr70::console
