// The jog panels' shared protocol without an arm: the speed-limit group of each
// speed mode, the speed step and its bounds, the opening reads that close a
// panel, and the mode check that waits a bounded while for a late mode.
#include "console/motion/jog_protocol.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <string>
#include <vector>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/testing/console_fixture.hpp"
#include "console/testing/standin_library.hpp"

namespace zr70::console {
namespace {

// Each of the four handlers set here reads its fields at the moment of the call, so a test changes
// what the library answers by assigning a field, without installing a handler again.
class JogProtocol : public testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // Each word gets a value of its own, so a read from a wrong index shows up: f[23] is 0.24,
        // f[57] is 0.58.
        for (int k = 0; k < 180; ++k) parameters_.prm.f[k] = 0.01f * static_cast<float>(k + 1);
        lib_.on.get_prm = [this](int32_t, ::ArmParameters* p) {
            *p = parameters_;
            return prm_result_;
        };
        lib_.on.get_pmd = [this](int32_t, int32_t* m) {
            *m = speed_mode_;
            return pmd_result_;
        };
        lib_.on.set_tim = [this](int32_t, int32_t) { return tim_result_; };
        // get_mod: the expected mode from read number mode_from_read_ on (1-based).
        lib_.on.get_mod = [this](int32_t, int32_t* m) {
            *m = lib_.Count("zr_get_mod") >= mode_from_read_ ? 9 : 3;
            // The mode is stored even when the result is a failure. The count includes the read in
            // progress: with mode_from_read_ at 6, five reads give 3 and the sixth gives 9.
            return mod_result_;
        };
    }
    // Lists the names in call order, so one comparison checks the order, the number of calls and
    // where they stopped.
    std::vector<std::string> Routines() const {
        std::vector<std::string> names;
        for (const testing::RecordedCall& c : lib_.calls()) names.push_back(c.routine);
        return names;
    }

    testing::StandInLibrary lib_;
    ::ArmParameters parameters_{};
    int32_t speed_mode_ = 0;
    int32_t tim_result_ = 0, prm_result_ = 0, pmd_result_ = 0, mod_result_ = 0;
    int32_t mode_from_read_ = 1;
};

TEST_F(JogProtocol, EachSpeedModeTakesItsGroupInTheShownUnit) {
    struct Case {
        int32_t speed_mode;
        int first_word;
    };
    // Groups are nine words long and do not follow the order of the modes: mode 3 covers words 41
    // to 49, mode 2 words 50 to 58 and mode 1 words 59 to 67.
    const Case cases[] = {{0, 23}, {1, 59}, {2, 50}, {3, 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed_mode);
        EXPECT_EQ(SpeedGroupStart(c.speed_mode), c.first_word);
        for (int e = 0; e < 9; ++e) {
            // For mode 0, element 0 is f[23] = 0.24 rad/s, expected as about 13.75 deg/s.
            const float word = parameters_.prm.f[c.first_word + e];
            // Joints and orientation in deg/s, the tip position in mm/s as it stands.
            const float expected = e == kTipPositionElement ? word : word * 180.0 / 3.141592f;
            EXPECT_FLOAT_EQ(SpeedMaximum(parameters_, c.speed_mode, e), expected) << "element " << e;
        }
    }
    // A mode without a group gives the start -1, which must not be used as an index; the maximum
    // is then 0.
    for (int32_t outside : {-1, 4, 99}) {
        EXPECT_EQ(SpeedGroupStart(outside), -1);
        EXPECT_EQ(SpeedMaximum(parameters_, outside, 0), 0.0f);
    }
    // Here the mode and the parameters come from the library instead of arguments. Mode 2 starts
    // at word 50 and the tip position is element 7, hence word 57.
    speed_mode_ = 2;
    EXPECT_FLOAT_EQ(ReadSpeedMaximum(kTipPositionElement), parameters_.prm.f[57]);
}

TEST_F(JogProtocol, SpeedStepMovesByATenthAndStaysWithinZeroAndTheMaximum) {
    QLabel label;
    struct Step {
        bool up;
        const char* shown;
    };
    // A maximum of 50 deg/s: half of it at opening, then the steps.
    label.setText(SpeedText(50.0f / 2.0f));
    EXPECT_EQ(label.text(), "25.00");
    // The label's text is the only record of the speed between steps. A tenth of 50 is 5, so five
    // steps lead from 25 to 50, the sixth is held there, and the way down starts from 50.
    const Step steps[] = {{true, "30.00"}, {true, "35.00"}, {true, "40.00"}, {true, "45.00"},
                          {true, "50.00"}, {true, "50.00"}, {false, "45.00"}};
    for (const Step& s : steps) {
        StepShownSpeed(&label, 50.0f, s.up);
        EXPECT_EQ(label.text(), s.shown);
    }
    label.setText("3.00");
    // 3 - 5 would be -2; the step stops at zero instead.
    StepShownSpeed(&label, 50.0f, false);
    EXPECT_EQ(label.text(), "0.00");
    StepShownSpeed(&label, 50.0f, false);
    EXPECT_EQ(label.text(), "0.00");
    // A speed above a maximum that a new speed mode lowered comes back within it either way.
    label.setText("80.00");
    // 80 - 5 is 75, still above the maximum, so even a step down lands on 50.
    StepShownSpeed(&label, 50.0f, false);
    EXPECT_EQ(label.text(), "50.00");
    // Numbers are written with "." whatever the user's locale.
    label.setText("1234.5");
    // A tenth of 2000 is 200. The result has four digits before the point, where a locale's group
    // separator would show.
    StepShownSpeed(&label, 2000.0f, true);
    EXPECT_EQ(label.text(), "1434.50");
}

TEST_F(JogProtocol, OpeningReadsCloseOnTheFailuresThePanelExamines) {
    struct Case {
        const char* name;
        int32_t tim, prm, pmd;
        JogReadChecks checks;
        bool opens;
        std::vector<std::string> calls;
    };
    const JogReadChecks all{};
    const JogReadChecks pmd_unchecked{.checking_time = true, .parameters = true, .speed_mode = false};
    const std::vector<std::string> three = {"zr_set_tim", "zr_get_prm", "zr_get_pmd"};
    // The call lists show where the opening stops: a failed step that is examined keeps the later
    // ones from being sent. The speed mode is read last, so its failure leaves the list at three
    // calls and changes only whether the panel opens.
    const Case cases[] = {
        {"all good", 0, 0, 0, all, true, three},
        {"checking time fails", -1002, 0, 0, all, false, {"zr_set_tim"}},
        {"parameters fail", 0, -4, 0, all, false, {"zr_set_tim", "zr_get_prm"}},
        {"speed mode fails", 0, 0, -4, all, false, three},
        {"speed mode not examined", 0, 0, -4, pmd_unchecked, true, three},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded calls of the previous case would otherwise stand in front of this one's
        // list.
        lib_.Clear();
        tim_result_ = c.tim;
        prm_result_ = c.prm;
        pmd_result_ = c.pmd;
        ArmParameters p{};
        int32_t mode = -1;
        EXPECT_EQ(ReadJogOpening(p, mode, c.checks), c.opens);
        EXPECT_EQ(Routines(), c.calls);
    }
}

TEST_F(JogProtocol, ModeCheckTakesTheSixthReadAndWaitsABoundedWhileForALateMode) {
    struct Case {
        const char* name;
        int32_t mode_from_read;
        int32_t result;
        bool examine;
        bool opens;
        int32_t reads;
    };
    // Six reads are made even when the mode is there at once. After them the check goes on only
    // while the mode is missing, so a mode that comes at read 9 costs three extra reads. An
    // examined read failure closes after the six, without the extra wait.
    const Case cases[] = {
        {"there at once", 1, 0, true, true, 6},
        {"there at the sixth read", 6, 0, true, true, 6},
        {"a few cycles late", 9, 0, true, true, 9},
        {"never", 1000, 0, true, false, kModeCheckReads + kModeSettleReads},
        {"read fails, examined", 1, -1002, true, false, 6},
        {"read fails, not examined", 1, -1002, false, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The get_mod handler decides by the number of recorded calls, so a count left from the
        // last case would make the mode appear too early.
        lib_.Clear();
        mode_from_read_ = c.mode_from_read;
        mod_result_ = c.result;
        EXPECT_EQ(CheckJogMode(9, c.examine), c.opens);
        EXPECT_EQ(lib_.Count("zr_get_mod"), c.reads);
    }
}

}  // namespace
}  // namespace zr70::console
