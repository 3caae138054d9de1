// What the motion dialogs send, exactly, where the arm shows too little of it:
// the routine, the mask, the unconverted or converted single-precision values,
// the no-wait flag and the untouched entries, over a recording stand-in of the
// library; and a parameter read that fails at Set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <array>
#include <cstring>
#include <vector>

#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/motion/all_axis_angle_form.hpp"
#include "console/motion/axis_angle_form.hpp"
#include "console/motion/rmrc_anomaly_form.hpp"
#include "console/motion/rmrc_noa_form.hpp"
#include "console/motion/rmrc_noap_form.hpp"
#include "console/motion/rmrc_p_form.hpp"
#include "console/motion/rmrc_restraint_form.hpp"
#include "console/motion/s3_restraint_form.hpp"
#include "console/testing/console_fixture.hpp"
#include "console/testing/modal_harness.hpp"
#include "console/testing/standin_library.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;
using testing::ModalHarness;
using testing::StandInLibrary;

// A stand-in arm: every axis servo-on, the limits of the parameter file's
// defaults widened, a pose of its own, and the last motion request kept.
class DialogRequests : public testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ArmNo = 4;
        AxisCount = 7;
        for (int k = 0; k < 7; ++k) {
            // Elements 0 to 6 hold the upper limits and 7 to 13 the lower ones, in radians. The
            // largest angle sent through the two joint dialogs is 60 degrees, about 1.05, so no
            // limit refuses it.
            parameters_.prm.f[k] = 3.0f;
            parameters_.prm.f[7 + k] = -3.0f;
        }
        // Every element gets a different value, so a swapped index shows: the position cells 3, 7
        // and 11 hold 3.5, 7.5 and 11.5. Halves are exact in single precision, which lets the
        // tests compare with plain equality.
        for (int k = 0; k < 12; ++k) pose_.m[k] = 0.5f + static_cast<float>(k);
        // The handlers read the fixture's members when they are called, so a test can change
        // angles_, pose_, joint_mode_ or prm_result_ between opening a dialog and pressing Set,
        // and the next read returns the new value.
        lib_.on.get_agl = [this](int32_t, float* a) {
            std::memcpy(a, angles_.data(), sizeof(float) * 7);
            return 0;
        };
        lib_.on.get_sav = testing::Writes(127);
        // The block is filled in even when prm_result_ reports a failure, so the return code alone
        // tells the caller that the read failed.
        lib_.on.get_prm = [this](int32_t, ArmParameters* p) {
            *p = parameters_;
            return prm_result_;
        };
        lib_.on.get_jou = [this](int32_t, int32_t* mode) {
            *mode = joint_mode_;
            return 0;
        };
        lib_.on.get_noa = [this](int32_t, PoseMatrix* p) {
            *p = pose_;
            return 0;
        };
        // The seven values are copied during the call because the array belongs to the caller. A
        // later move overwrites them together with sent_.
        lib_.on.exe_axs = [this](int32_t arm, int32_t mask, float* a, int32_t nowait) {
            sent_ = {"zr_exe_axs", arm, mask, nowait};
            std::memcpy(values_.data(), a, sizeof(float) * 7);
            return 0;
        };
        lib_.on.mov_mat = [this](int32_t arm, int32_t kind, const PoseMatrix* p, float* axes,
                                 int32_t nowait) {
            sent_ = {"zr_mov_mat", arm, kind, nowait};
            matrix_ = *p;
            std::memcpy(values_.data(), axes, sizeof(float) * 7);
            return 0;
        };
    }

    // The initial values match no real request: a null routine fails EXPECT_STREQ, and -1 is
    // neither a wait nor a no-wait flag. A move that never reached the library therefore cannot
    // pass.
    struct Sent {
        const char* routine = nullptr;
        int32_t arm = -1;
        int32_t word = 0;  // mask or kind
        int32_t nowait = -1;
    };

    StandInLibrary lib_;
    ArmParameters parameters_{};
    int32_t prm_result_ = 0;
    int32_t joint_mode_ = ZR_JOU_TIP_RESTRICT;
    std::array<float, 7> angles_ = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    PoseMatrix pose_{};
    Sent sent_;
    std::array<float, 7> values_{};
    PoseMatrix matrix_{};
};

TEST_F(DialogRequests, MoveToAngleSendsOneAxisAloneOrAllAxesWithTheNoWaitFlag) {
    // One Ok for each of the three moves confirmed below: the single axis, all axes and the
    // redundancy.
    ScriptedResponder responder{MsgResult::Ok, MsgResult::Ok, MsgResult::Ok};
    AxisAngleForm::Instance().ShowSubForm(6);
    AxisAngleForm::Loaded()->Text1->setText(QStringLiteral("-45.5"));
    AxisAngleForm::Loaded()->Command1->click();
    EXPECT_STREQ(sent_.routine, "zr_exe_axs");
    EXPECT_EQ(sent_.arm, 4);
    EXPECT_EQ(sent_.word, 64) << "the mask of W2 alone";
    EXPECT_EQ(sent_.nowait, 1);
    // The arm reports 0.1 to 0.6 for these axes, so zeros show that its present angles were not
    // copied into the request.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(values_[k], 0.0f) << "never the other axes' angles, " << k;
    EXPECT_EQ(values_[6], DegToRad(-45.5f));

    // Six axes: the S3 row is sent as the 0 it shows, with the mask 127.
    AxisCount = 6;
    // Bit k stands for axis k, so six axes without S3 (bit 2) give 127 - 4 = 123.
    lib_.on.get_sav = testing::Writes(123);
    // This has to precede the opening: the loop below skips field 2, which would otherwise show
    // the arm's 0.3 rad.
    angles_[2] = 0.0f;
    AllAxisAngleForm::Instance().ShowSubForm(7);
    AllAxisAngleForm* all = AllAxisAngleForm::Loaded();
    ASSERT_NE(all, nullptr);
    for (int i = 0; i < 7; ++i)
        if (i != 2) all->Text1(i)->setText(QString::number(10 * i));
    all->Command1->click();
    EXPECT_EQ(sent_.word, 127);
    EXPECT_EQ(sent_.nowait, 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(values_[i], i == 2 ? 0.0f : DegToRad(static_cast<float>(10 * i))) << i;

    // The servo word must be exactly the arm's: 127 does not do for six axes.
    lib_.on.get_sav = testing::Writes(127);
    {
        // This inner responder lists no answers and records the refusal by itself, apart from the
        // boxes of the moves above.
        ScriptedResponder refused;
        AllAxisAngleForm::Instance().ShowSubForm(7);
        ASSERT_EQ(refused.boxes().size(), 1u);
        EXPECT_EQ(refused.boxes()[0].text, QStringLiteral("Please activate all axes into Servo ON."));
        EXPECT_EQ(AllAxisAngleForm::Loaded(), nullptr);
    }
    AxisCount = 7;

    // The redundancy move makes no limit test of its own.
    int32_t jou_calls = 0;
    // The checks inside the handler run only if the move is sent, which is why the calls are
    // counted as well. 400 degrees is about 6.98 rad, far outside the limits of 3 set up above.
    lib_.on.mov_jou = [&](int32_t, float angle, int32_t nowait) {
        ++jou_calls;
        EXPECT_EQ(angle, DegToRad(400.0f));
        EXPECT_EQ(nowait, 1);
        return 0;
    };
    S3RestraintForm::Instance().ShowSubForm(0);
    S3RestraintForm::Loaded()->Text1->setText(QStringLiteral("400"));
    S3RestraintForm::Loaded()->Command1->click();
    EXPECT_EQ(jou_calls, 1);
    // One read belongs to the single-axis Set and one to the all-axis Set; the refused opening and
    // the redundancy move add none.
    EXPECT_EQ(lib_.Count("zr_get_prm"), 2) << "read afresh on every Set of the two joint dialogs";
}

TEST_F(DialogRequests, AFailedParameterReadAtSetShowsNothingAndKeepsTheDialogOpen) {
    AxisAngleForm::Instance().ShowSubForm(1);
    // The failure starts only after the dialog is open, so it can affect nothing but the read made
    // by Set.
    prm_result_ = -1002;
    ScriptedResponder responder;
    // Text that is no number would bring up a box if it were parsed, so an empty list of boxes
    // tells the order of the two steps.
    AxisAngleForm::Loaded()->Text1->setText(QStringLiteral("abc"));
    AxisAngleForm::Loaded()->Command1->click();
    EXPECT_TRUE(responder.boxes().empty()) << "the read comes before the parse";
    EXPECT_NE(AxisAngleForm::Loaded(), nullptr);
    EXPECT_EQ(lib_.Count("zr_exe_axs"), 0);
}

TEST_F(DialogRequests, RelativeTipMovesPickTheRoutineByTheCaptionAndConvertTurns) {
    const struct {
        int16_t index;
        const char* routine;
        bool degrees;
    } cases[] = {{7, "zr_mov_XYZ", false},
                 {8, "zr_mov_YPR", true},
                 {9, "zr_mov_XYZ0", false},
                 {10, "zr_mov_YPR0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        // Clearing comes before the opening, so the total of one call below covers both the
        // opening and the Set.
        lib_.Clear();
        ScriptedResponder responder{MsgResult::Ok};
        RMRCAnomalyForm::Instance().ShowSubForm(c.index);
        RMRCAnomalyForm* form = RMRCAnomalyForm::Loaded();
        ASSERT_NE(form, nullptr);
        const char* typed[3] = {"90", "-2.5", "0"};
        for (int i = 0; i < 3; ++i) form->Text1(i)->setText(QLatin1String(typed[i]));
        form->Command1->click();
        const std::vector<testing::RecordedCall> calls = lib_.CallsOf(c.routine);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(lib_.calls().size(), 1u) << "nothing read, one routine sent";
        const float expected[3] = {90.0f, -2.5f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            const float v = c.degrees ? DegToRad(expected[i]) : expected[i];
            EXPECT_EQ(static_cast<float>(calls[0].Number(1 + i)), v) << i;
        }
        EXPECT_EQ(calls[0].Number(4), 1.0) << "no-wait";
    }
    // Pins the shortened single-precision pi, with the arithmetic done in double and narrowed
    // last. A full-precision pi would give a different float here, and the exact comparisons in
    // these tests would no longer hold.
    EXPECT_EQ(DegToRad(90.0f), static_cast<float>(90.0 * 3.141592f / 180.0));
    // Three zeros still ask and send a zero deviation.
    lib_.Clear();
    ScriptedResponder responder{MsgResult::Ok};
    RMRCAnomalyForm::Instance().ShowSubForm(9);
    // No field is filled in, so the zeros sent are the ones the dialog opens with.
    RMRCAnomalyForm::Loaded()->Command1->click();
    EXPECT_EQ(responder.boxes().size(), 1u);
    ASSERT_EQ(lib_.Count("zr_mov_XYZ0"), 1);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(lib_.CallsOf("zr_mov_XYZ0")[0].Number(i), 0.0);
}

TEST_F(DialogRequests, TipTargetsSendTheirKindCellsAndRestraintAngles) {
    // Mode 842 with the S3 dialog accepted at 30 degrees: restraint 2 only.
    joint_mode_ = ZR_JOU_S3_RESTRICT;
    ModalHarness run;
    // The steps are queued before the opening because the restraint dialog is modal: the harness
    // carries them out while ShowSubForm is still waiting for it.
    run.Type("RMRCRestraintForm.Text1", QStringLiteral("30")).Click("RMRCRestraintForm.Command1");
    EXPECT_TRUE(run.Run([] { RMRCPForm::Instance().ShowSubForm(0); }));
    RMRCPForm* p = RMRCPForm::Loaded();
    ASSERT_NE(p, nullptr);
    // The matrix is 3 by 4, stored by rows, with the position in the last column: field i shows
    // element 4i + 3, so field 2 shows element 11.
    EXPECT_EQ(p->Text1(0)->text(), QStringLiteral("3.500"));
    EXPECT_EQ(p->Text1(2)->text(), QStringLiteral("11.500"));
    p->Text1(1)->setText(QStringLiteral("-250.25"));
    {
        ScriptedResponder responder{MsgResult::Ok};
        p->Command1->click();
    }
    EXPECT_STREQ(sent_.routine, "zr_mov_mat");
    EXPECT_EQ(sent_.word, ZR_MAT_BASE);
    EXPECT_EQ(sent_.nowait, 1);
    // The pose read from the arm has no zero element, so the zeros expected outside the position
    // cells show that its orientation is not passed on.
    for (int k = 0; k < 12; ++k) {
        const float expected = k == 3 ? 3.5f : k == 7 ? -250.25f : k == 11 ? 11.5f : 0.0f;
        EXPECT_EQ(matrix_.m[k], expected) << "element " << k;
    }
    for (int k = 0; k < 7; ++k) EXPECT_EQ(values_[k], k == 2 ? 0.5235987f : 0.0f) << "restraint " << k;

    // The orientation dialog sends the position read at the Set.
    joint_mode_ = ZR_JOU_TIP_RESTRICT;
    // In this mode no restraint is asked for, so the dialog opens without the harness.
    RMRCNOAForm::Instance().ShowSubForm(1);
    RMRCNOAForm* noa = RMRCNOAForm::Loaded();
    ASSERT_NE(noa, nullptr);
    // The nine fields skip the position column, so field f is element f + f / 3 in whole numbers:
    // 3 gives 4, and 8 gives 10.
    EXPECT_EQ(noa->Text1(3)->text(), QStringLiteral("4.500000")) << "field 3 is row 1, column n";
    noa->Text1(8)->setText(QStringLiteral("0.25"));
    // The position at the opening was 3.5, 7.5 and 11.5; finding these new values in the request
    // proves a second read.
    pose_.m[3] = 100.0f;
    pose_.m[7] = 200.0f;
    pose_.m[11] = 300.0f;
    {
        ScriptedResponder responder{MsgResult::Ok};
        noa->Command1->click();
    }
    EXPECT_EQ(sent_.word, ZR_MAT_TIP);
    EXPECT_EQ(matrix_.m[3], 100.0f);
    EXPECT_EQ(matrix_.m[7], 200.0f);
    EXPECT_EQ(matrix_.m[11], 300.0f);
    EXPECT_EQ(matrix_.m[10], 0.25f) << "field 8 is row 2, column a";
    EXPECT_EQ(matrix_.m[0], 0.5f);
    // values_[2] still held 0.5235987 from the previous move, so the zeros come from this request.
    for (float v : values_) EXPECT_EQ(v, 0.0f) << "no restraint in mode 841";

    // The whole pose, unconverted, element k from field k.
    RMRCNOAPForm::Instance().ShowSubForm(2);
    RMRCNOAPForm* noap = RMRCNOAPForm::Loaded();
    ASSERT_NE(noap, nullptr);
    // The typed values run from -0.5 to -11.5 while the arm's pose is positive throughout, so an
    // element taken from the pose instead of its field would fail.
    for (int k = 0; k < 12; ++k) noap->Text1(k)->setText(QString::number(-k - 0.5));
    {
        ScriptedResponder responder{MsgResult::Ok};
        noap->Command1->click();
    }
    EXPECT_EQ(sent_.word, ZR_MAT_ABSOLUTE);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(matrix_.m[k], static_cast<float>(-k - 0.5)) << k;
}

}  // namespace
}  // namespace zr70::console
