// The real-time velocity dialog against the live arm: the ratio it shows, the
// one range box for every refused text, the key filter, and an override set
// here that stretches an arm move over about twice the controller's cycles.
#include "console/settings/realtime_form.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "console/settings/tests/live_settings.hpp"

namespace zr70::console {
namespace {

using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

// Reads the ratio and the tick count directly from the arm and measures moves in controller ticks.
// Elapsed time on the test's own clock would vary with the load of the machine.
class Realtime : public testing::LiveSettings {
  protected:
    float Ratio() const {
        float r = 0.0f;
        zr_get_inc(ArmNo, &r);
        return r;
    }
    // The controller's tick count: its elapsed-time word is two ms a tick.
    int64_t Ticks() const {
        int32_t elapsed_ms = 0;
        // The call returns the pose along with the time; here it is just a place to put it.
        PoseMatrix pose{};
        zr_get_cnp(ArmNo, &elapsed_ms, &pose);
        // For example, 100 ms elapsed are 50 ticks.
        return elapsed_ms / 2;
    }
    // The cycles an each-axis move of every joint to degrees takes, waited for.
    int64_t MoveCycles(const std::array<double, 7>& degrees) {
        float targets[7];
        // The poses in the tests are written in degrees, while the move takes radians.
        for (int i = 0; i < 7; ++i) targets[i] = DegToRad(static_cast<float>(degrees[i]));
        const int64_t start = Ticks();
        // 127 has its seven lowest bits set, one for each of the seven targets. EXPECT is used
        // because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(zr_exe_axs(ArmNo, 127, targets, 0), 0);
        // Read as soon as the call returns, so the wait that follows is not counted in the move.
        const int64_t cycles = Ticks() - start;
        // The arm must have settled before the caller starts the next move from this pose.
        EXPECT_TRUE(Eventually([&] { return ArmMode() == kSettledAfterMove; }));
        return cycles;
    }
};

TEST_F(Realtime, ShowsTheRatioAndRefusesEveryTextOutsideTheRangeWithOneBox) {
    ASSERT_EQ(zr_set_inc(ArmNo, 0.5f), 0);
    Opened([] { RealtimeForm::Instance().ShowSubForm(); });
    RealtimeForm* form = RealtimeForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Caption(), QStringLiteral("Set real-time velocity"));
    EXPECT_EQ(form->Text1->text(), QStringLiteral("0.500"));
    EXPECT_EQ(QApplication::focusWidget(), form->Text1.get());
    EXPECT_EQ(MainPanelEnabled, 0);

    // "-" is not a key of an unsigned field.
    QTest::keyClick(form->Text1.get(), Qt::Key_End);
    QTest::keyClick(form->Text1.get(), Qt::Key_Minus);
    EXPECT_EQ(form->Text1->text(), QStringLiteral("0.500"));

    const int32_t sent = Requests();
    // Values just outside both ends, zero, and three texts that are not numbers.
    for (const char* text : {"0.009", "1.001", "0", "", "0.5.5", "."}) {
        SCOPED_TRACE(text);
        TypeInto(form->Text1.get(), QLatin1String(text));
        ScriptedResponder boxes{MsgResult::Ok};
        form->Command1(0)->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Input a number from 0.01 to 1"));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
        ASSERT_EQ(RealtimeForm::Loaded(), form) << "stays open";
        EXPECT_EQ(QApplication::focusWidget(), form->Text1.get());
    }
    EXPECT_EQ(Requests(), sent) << "nothing sent";
    EXPECT_EQ(Ratio(), 0.5f);

    // Both ends are sent, without a question, and the arm takes them.
    for (const char* text : {"1", "0.01"}) {
        SCOPED_TRACE(text);
        // In the first round the dialog is still open from the refused texts; in the second, Set
        // has closed it and it is opened anew.
        Opened([] { RealtimeForm::Instance().ShowSubForm(); });
        form = RealtimeForm::Loaded();
        ASSERT_NE(form, nullptr);
        TypeInto(form->Text1.get(), QLatin1String(text));
        const int32_t before_set = Requests();
        ScriptedResponder boxes;
        // Return in the text box moves on to Set without sending; it takes a second Return, on the
        // button, to send.
        QTest::keyClick(form->Text1.get(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), form->Command1(0));
        QTest::keyClick(form->Command1(0), Qt::Key_Return);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(RealtimeForm::Loaded(), nullptr);
        // Checks that something was sent, without fixing how many requests a Set takes.
        EXPECT_GT(Requests(), before_set) << "sent";
        // The first character tells the two texts apart: "1" or "0.01".
        EXPECT_EQ(Ratio(), text[0] == '1' ? 1.0f : 0.01f);
        Flush();
    }
}

TEST_F(Realtime, HalfTheRatioStretchesAMoveOverAboutTwiceTheCycles) {
    ServoAllOn();
    ASSERT_EQ(zr_set_inc(ArmNo, 1.0f), 0);
    const std::array<double, 7> bent = {20, 30, 0, 60, 0, 30, 0};
    const std::array<double, 7> other = {-20, 10, 0, 90, 0, 0, 0};
    // Not measured: it brings the arm to the first pose. The two measured moves then run between
    // the same poses, there and back, and cover the same joint angles.
    MoveCycles(bent);
    const int64_t full = MoveCycles(other);
    // With very few ticks, a difference of one or two would upset the quotient below.
    ASSERT_GT(full, 50) << "a move long enough to measure";

    Opened([] { RealtimeForm::Instance().ShowSubForm(); });
    RealtimeForm* form = RealtimeForm::Loaded();
    ASSERT_NE(form, nullptr);
    TypeInto(form->Text1.get(), QStringLiteral("0.5"));
    form->Command1(0)->click();
    EXPECT_EQ(Ratio(), 0.5f);

    const int64_t half = MoveCycles(bent);
    const double ratio = static_cast<double>(half) / static_cast<double>(full);
    // Half the speed should take about twice the ticks, with some room either side. If the full
    // move took 400, anything between 680 and 920 would pass.
    EXPECT_GT(ratio, 1.7) << full << " then " << half << " cycles";
    EXPECT_LT(ratio, 2.3) << full << " then " << half << " cycles";
}

TEST_F(Realtime, WithAnErrorPendingItNeverShowsAndCancelSendsNothing) {
    // Set by hand, as the dialog is opened here without its button; the focus checks below expect
    // this button.
    ReturnButton = 25;
    MakeErrorPending();
    {
        ScriptedResponder boxes;
        Opened([] { RealtimeForm::Instance().ShowSubForm(); });
        EXPECT_EQ(RealtimeForm::Loaded(), nullptr);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(MainPanelEnabled, -1);
        EXPECT_EQ(FocusOnPanel(), panel_->Command1(25));
    }
    // Clears the pending error, without which the dialog would not open for the second half.
    ASSERT_EQ(zr_rst_ctl(ArmNo), 0);
    Opened([] { RealtimeForm::Instance().ShowSubForm(); });
    RealtimeForm* form = RealtimeForm::Loaded();
    ASSERT_NE(form, nullptr);
    TypeInto(form->Text1.get(), QStringLiteral("0.3"));
    // Counted with "0.3" already typed, so a dialog that sent it on Esc would be noticed.
    const int32_t sent = Requests();
    QTest::keyClick(form->Text1.get(), Qt::Key_Escape);
    Flush();
    EXPECT_EQ(RealtimeForm::Loaded(), nullptr);
    EXPECT_EQ(Requests(), sent);
    EXPECT_EQ(FocusOnPanel(), panel_->Command1(25));
}

}  // namespace
}  // namespace zr70::console
