// What the digital I/O dialogs send, exactly and in order, where the arm
// shows only the end state: the channel requests of "Output" and the four
// mask requests of Set, over a recording stand-in of the library.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "console/core/globals.hpp"
#include "console/settings/default_dio_form.hpp"
#include "console/settings/dio_form.hpp"
#include "console/testing/console_fixture.hpp"
#include "console/testing/standin_library.hpp"

namespace zr70::console {
namespace {

using testing::StandInLibrary;

class SettingsRequests : public testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ArmNo = 5;
        // Every output reads as set, every other bit as clear.
        lib_.on.get_dio = [](int32_t, int32_t, int32_t port, int32_t channel, int32_t* out) {
            *out = port >= 4 ? 1 << channel : 0;
            return 0;
        };
        lib_.on.get_sts = [](int32_t, ArmStatus* s) {
            s->slot = 1;
            return 0;
        };
        lib_.on.get_msk = [](int32_t, int32_t which, int32_t board, int32_t* out) {
            *out = 0x10 * (2 * which + board + 1);
            return 0;
        };
    }

    // The calls of the routines that switch outputs, as "routine board port channel".
    std::vector<std::string> OutputCalls() const {
        std::vector<std::string> calls;
        for (const auto& c : lib_.calls()) {
            if (c.routine != "zr_set_dio" && c.routine != "zr_rst_dio") continue;
            calls.push_back(c.routine + " " + std::to_string(static_cast<int>(c.Number(1))) + " " +
                            std::to_string(static_cast<int>(c.Number(2))) + " " +
                            std::to_string(static_cast<int>(c.Number(3))));
        }
        return calls;
    }

    StandInLibrary lib_;
};

TEST_F(SettingsRequests, OutputSendsOneRequestPerVisibleChannelInPortOrder) {
    for (int32_t user_io : {1, 0}) {
        SCOPED_TRACE(user_io);
        UserDioPresent = user_io;
        DIOForm::Instance().ShowSubForm(26);
        DIOForm* form = DIOForm::Loaded();
        ASSERT_NE(form, nullptr);
        form->Check2(1)->click();  // off: the operator unticks it
        lib_.Clear();
        form->Command1->click();
        std::vector<std::string> expected;
        const int system_ports = user_io ? 2 : 1;
        for (int b = 0; b < system_ports; ++b)
            for (int i = 0; i < 8; ++i)
                expected.push_back((b == 0 && i == 1 ? "zr_rst_dio 0 " : "zr_set_dio 0 ") +
                                   std::to_string(b) + " " + std::to_string(i));
        for (int p = 0; p < (user_io ? 3 : 0); ++p)
            for (int i = 0; i < 8; ++i)
                expected.push_back("zr_set_dio 1 " + std::to_string(p) + " " + std::to_string(i));
        EXPECT_EQ(OutputCalls(), expected);
        for (const auto& c : lib_.CallsOf("zr_set_dio")) EXPECT_EQ(c.Number(0), 5.0);
        form->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SettingsRequests, MaskSetSendsTheFourMasksInOrderAndTheSlotIsShown) {
    UserDioPresent = 1;
    DefaultDIOForm::Instance().ShowSubForm();
    DefaultDIOForm* form = DefaultDIOForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("1"));
    form->Check2(0)->click();  // the system DO mask 0x30 gains bit 0
    lib_.Clear();
    form->Command1(0)->click();
    const auto calls = lib_.CallsOf("zr_dio_msk");
    ASSERT_EQ(calls.size(), 4u);
    const double expected[4][3] = {{0, 0, 0x10}, {0, 1, 0x20}, {1, 0, 0x31}, {1, 1, 0x40}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(calls[k].Number(0), 5.0) << k;
        EXPECT_EQ(calls[k].Number(1), expected[k][0]) << k;
        EXPECT_EQ(calls[k].Number(2), expected[k][1]) << k;
        EXPECT_EQ(calls[k].Number(3), expected[k][2]) << k;
    }
    EXPECT_EQ(DefaultDIOForm::Loaded(), nullptr);
}

}  // namespace
}  // namespace zr70::console
