// What the jog and offset panels send where the real arm cannot show it: the
// tip panels' reaction to failing orders (a tick's, a click's, after Exit),
// the orders of a tick, the exact offset records of the key engines, the
// guard letting go on deactivation and hiding, and the six-axis all-joint
// panel. A stand-in library answers and records.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <array>
#include <vector>

#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/motion/all_axis_velocity_form.hpp"
#include "console/motion/axis_velocity_form.hpp"
#include "console/motion/jog_protocol.hpp"
#include "console/motion/pb_position_offset_form.hpp"
#include "console/motion/rmrc_all_velocity_form.hpp"
#include "console/motion/rmrc_velocity_form.hpp"
#include "console/motion/s3_mode_form.hpp"
#include "console/testing/console_fixture.hpp"
#include "console/testing/standin_library.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;
using Order = std::array<float, 7>;

class JogOrders : public testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ArmNo = 2;
        AxisCount = 7;
        for (int k = 0; k < 180; ++k) parameters_.prm.f[k] = 1.0f;
        parameters_.prm.f[30] = 200.0f;  // play tip position speed, mm/s
        lib_.on.get_prm = [this](int32_t, ::ArmParameters* p) {
            *p = parameters_;
            return 0;
        };
        lib_.on.get_pmd = testing::Writes(0);
        lib_.on.get_sav = testing::Writes(servo_);
        lib_.on.get_mod = [this](int32_t, int32_t* m) {
            *m = mode_;
            return 0;
        };
        lib_.on.odr_vel = [this](int32_t, const float* v) {
            Order o{};
            for (int i = 0; i < 7; ++i) o[i] = v[i];
            orders_.push_back(o);
            return order_result_;
        };
        lib_.on.get_sns = [this](int32_t, ::OffsetSet* o) {
            *o = reported_;
            return 0;
        };
        lib_.on.odr_xyz = [this](int32_t, const ::OffsetSet* o) {
            sent_.push_back(*o);
            return 0;
        };
        lib_.on.odr_jou = [this](int32_t, int32_t direction) {
            directions_.push_back(direction);
            return 0;
        };
    }
    // One tick of a panel's timer, delivered by hand.
    static void tick(QTimer* timer) { ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout")); }

    testing::StandInLibrary lib_;
    ::ArmParameters parameters_{};
    int32_t servo_ = 127;
    int32_t mode_ = kArmModeRmrc;
    int32_t order_result_ = 0;
    std::vector<Order> orders_;
    ::OffsetSet reported_{};
    std::vector<::OffsetSet> sent_;
    std::vector<int32_t> directions_;
};

TEST_F(JogOrders, TheSingleTipPanelClosesOnAFailingTickOrderOnly) {
    ScriptedResponder boxes{MsgResult::Ok};
    RMRCVelocityForm::Instance().ShowSubForm(0);
    RMRCVelocityForm* panel = RMRCVelocityForm::Loaded();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Label3->text(), "100.00");
    // A tick: zeros, then the held direction's order.
    RmrcHoldDirection = -2;
    orders_.clear();
    panel->Tick();
    ASSERT_EQ(orders_.size(), 2u);
    EXPECT_EQ(orders_[0], (Order{}));
    EXPECT_EQ(orders_[1], (Order{0.0f, -100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    RmrcHoldDirection = 0;

    // A click whose order fails below -2000 leaves the panel open.
    order_result_ = -2051;
    QTest::mouseClick(panel->Command1(5), Qt::LeftButton);
    EXPECT_EQ(RMRCVelocityForm::Loaded(), panel);
    EXPECT_EQ(lib_.Count("zr_sus_arm"), 0);
    // An order failing at -2000 or above (a command error) is not acted on.
    order_result_ = -1010;
    panel->Tick();
    EXPECT_EQ(RMRCVelocityForm::Loaded(), panel);
    // A tick's failing order pauses the arm and closes the panel.
    order_result_ = -2051;
    panel->Tick();
    EXPECT_EQ(RMRCVelocityForm::Loaded(), nullptr);
    ASSERT_EQ(lib_.Count("zr_sus_arm"), 1);
    EXPECT_EQ(lib_.CallsOf("zr_sus_arm")[0].Number(1), 1) << "without waiting";
    EXPECT_EQ(JogModeCode, 0);
}

TEST_F(JogOrders, TheSixComponentPanelClosesOnAnyFailingOrderUnlessExiting) {
    ScriptedResponder boxes{MsgResult::Ok};
    RMRCAllVelocityForm::Instance().ShowSubForm(5);
    RMRCAllVelocityForm* panel = RMRCAllVelocityForm::Loaded();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Caption(), "Set Tip coordinate position/orientation direction");
    EXPECT_EQ(JogModeCode, 518);
    // "1" and "4" held: +x and +yaw in one order.
    orders_.clear();
    QTest::keyPress(panel->Command3.get(), Qt::Key_1);
    QTest::keyPress(panel->Command3.get(), Qt::Key_4);
    ASSERT_EQ(orders_.size(), 2u);
    const float yaw = DegToRad(RadToDeg(1.0f) / 2.0f);
    EXPECT_EQ(orders_[1],
              (Order{100.0f, 0.0f, 0.0f, DegToRad(ShownSpeed(panel->Label3(1))), 0.0f, 0.0f, 0.0f}));
    EXPECT_NEAR(orders_[1][3], yaw, 1e-4);
    // Releasing sends nothing.
    QTest::keyRelease(panel->Command3.get(), Qt::Key_4);
    EXPECT_EQ(orders_.size(), 2u);
    EXPECT_EQ(RmrcAllHeld[3], 0);
    // A key press whose order fails closes the panel after a pause.
    order_result_ = -3001;
    QTest::keyPress(panel->Command3.get(), Qt::Key_Q);
    EXPECT_EQ(RMRCAllVelocityForm::Loaded(), nullptr);
    EXPECT_EQ(lib_.Count("zr_sus_arm"), 1);
    for (int16_t h : RmrcAllHeld) EXPECT_EQ(h, 0);
    // After Exit the flag is set: a new opening clears it and reacts again.
    order_result_ = 0;
    RMRCAllVelocityForm::Instance().ShowSubForm(2);
    QTest::mouseClick(RMRCAllVelocityForm::Loaded()->Command3.get(), Qt::LeftButton);
    EXPECT_EQ(RmrcAllJogExiting, -1);
    RMRCAllVelocityForm::Instance().ShowSubForm(2);
    EXPECT_EQ(RmrcAllJogExiting, 0);
    order_result_ = -2051;
    RmrcAllVelocityKeyDown(0);
    EXPECT_EQ(RMRCAllVelocityForm::Loaded(), nullptr);
}

TEST_F(JogOrders, OffsetKeysSendTheirKindsRecordAndReleasesOnlyResetAbsoluteKinds) {
    reported_.kind = 4;  // base absolute set by an earlier opening
    reported_.vectors[2][0] = 0.5f;
    reported_.vectors[1][1] = 7.0f;                      // a tip relative remainder
    PBPositionOffsetForm::Instance().ShowSubForm(1, 0);  // base relative
    PBPositionOffsetForm* panel = PBPositionOffsetForm::Loaded();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(OffsetKind, 8);
    QWidget* focus = panel->Command9.get();
    for (int k = 0; k < 3; ++k) QTest::keyClick(focus, Qt::Key_8, Qt::KeypadModifier);
    EXPECT_EQ(panel->Label8->text(), "3.0");
    EXPECT_TRUE(sent_.empty()) << "the step keys send nothing";

    QTest::keyPress(focus, Qt::Key_9, Qt::KeypadModifier);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].kind, 4 | 8) << "the bits read back plus the panel's own";
    EXPECT_EQ(sent_[0].vectors[3][0], 3.0f);
    EXPECT_EQ(sent_[0].vectors[1][1], 0.0f) << "every other relative component 0";
    EXPECT_EQ(sent_[0].vectors[2][0], 0.5f) << "absolute vectors as read back";
    QTest::keyRelease(focus, Qt::Key_9, Qt::KeypadModifier);
    EXPECT_EQ(sent_.size(), 1u) << "a relative kind's release sends nothing";

    // An absolute kind: the release sends the whole vector 0.
    PBPositionOffsetForm::Instance().ShowSubForm(0, 0);  // base absolute, the step kept
    EXPECT_EQ(panel->Label8->text(), "3.0");
    QTest::keyPress(focus, Qt::Key_1, Qt::KeypadModifier);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1].vectors[2][2], -3.0f);
    EXPECT_EQ(sent_[1].vectors[2][0], 0.5f);
    QTest::keyRelease(focus, Qt::Key_1, Qt::KeypadModifier);
    ASSERT_EQ(sent_.size(), 3u);
    for (float c : sent_[2].vectors[2]) EXPECT_EQ(c, 0.0f);
    // Keypad 5, letters and main-keyboard digits do nothing.
    for (Qt::Key key : {Qt::Key_5, Qt::Key_A}) QTest::keyClick(focus, key, Qt::KeypadModifier);
    QTest::keyClick(focus, Qt::Key_9);
    EXPECT_EQ(sent_.size(), 3u);
    // A step below 0 stays at 0: the minus buttons never move the plus way.
    for (int k = 0; k < 5; ++k) QTest::mouseClick(panel->Command5.get(), Qt::LeftButton);
    EXPECT_EQ(panel->Label8->text(), "0.0");
}

TEST_F(JogOrders, TheRedundantPanelTicksFromItsCreationAndItsParameterFormSendsOnlyDirections) {
    // Rotation: the timer runs while the start question is up, sending zeros
    // built from the design speed; nothing is switched before the answer.
    mode_ = kArmModeS3Rotation;
    ScriptedResponder boxes{MsgResult::Ok};
    bool ticked_during_question = false;
    boxes.OnBox([&](const forms::MessageBoxRequest&) {
        S3ModeForm* opening = S3ModeForm::Loaded();
        ASSERT_NE(opening, nullptr);
        EXPECT_TRUE(opening->Timer1->isActive());
        orders_.clear();
        tick(opening->Timer1);
        ASSERT_EQ(orders_.size(), 1u);
        EXPECT_EQ(orders_[0], (Order{}));
        EXPECT_EQ(lib_.Count("zr_mod_jou"), 0);
        ticked_during_question = true;
    });
    S3ModeForm::Instance().ShowSubForm(1);
    EXPECT_TRUE(ticked_during_question);
    S3ModeForm* panel = S3ModeForm::Loaded();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(lib_.CallsOf("zr_mod_jou").size(), 1u);
    EXPECT_EQ(lib_.CallsOf("zr_mod_jou")[0].Number(1), 839);
    // "+" held: S3's velocity goes out in element 0, the others 0.
    QTest::mousePress(panel->Command1(6), Qt::LeftButton);
    orders_.clear();
    tick(panel->Timer1);
    ASSERT_EQ(orders_.size(), 1u);
    EXPECT_EQ(orders_[0], (Order{DegToRad(ShownSpeed(panel->Label3.get())), 0, 0, 0, 0, 0, 0}));
    EXPECT_GT(orders_[0][0], 0.0f);
    QTest::mouseRelease(panel->Command1(6), Qt::LeftButton);
    QTest::mouseClick(panel->Command2.get(), Qt::LeftButton);
    EXPECT_EQ(S3ModeForm::Loaded(), nullptr);
    EXPECT_TRUE(directions_.empty()) << "the rotation form sends no direction orders";

    // Parameter modifying: a direction order at every tick, 1 while "right"
    // is held and 0 after its release; the blank speed buttons do nothing.
    mode_ = kArmModeS3Parameter;
    boxes.OnBox({});
    S3ModeForm::Instance().ShowSubForm(2);
    panel = S3ModeForm::Loaded();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(lib_.CallsOf("zr_mod_jou").back().Number(1), 837);
    EXPECT_EQ(JogModeCode, 0);
    orders_.clear();
    directions_.clear();
    QTest::mousePress(panel->Command1(6), Qt::LeftButton);
    tick(panel->Timer1);
    tick(panel->Timer1);
    QTest::mouseRelease(panel->Command1(6), Qt::LeftButton);  // its click sends one more 1
    tick(panel->Timer1);
    EXPECT_EQ(directions_, (std::vector<int32_t>{1, 1, 1, 0}));
    for (int e : {3, 4}) QTest::mouseClick(panel->Command1(e), Qt::LeftButton);
    EXPECT_EQ(directions_.size(), 4u);
    EXPECT_TRUE(orders_.empty()) << "no velocity orders in the parameter form";
    QTest::keyClick(panel->Command2.get(), Qt::Key_Escape);
    EXPECT_EQ(S3ModeForm::Loaded(), nullptr);
}

TEST_F(JogOrders, AHeldDirectionEndsWhenThePanelIsDeactivatedOrHidden) {
    mode_ = kArmModeEachAxisVelocity;
    ScriptedResponder boxes{MsgResult::Ok};
    AxisVelocityForm::Instance().ShowSubForm(4);
    AxisVelocityForm* panel = AxisVelocityForm::Loaded();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(JogAxisMask, 16);
    QTest::mousePress(panel->Command1(1), Qt::LeftButton);
    EXPECT_EQ(AxisHoldDirection, -1);
    orders_.clear();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(panel, &deactivate);
    EXPECT_EQ(AxisHoldDirection, 0);
    ASSERT_EQ(orders_.size(), 1u) << "zeros at once";
    EXPECT_EQ(orders_[0], (Order{}));

    QTest::mousePress(panel->Command1(6), Qt::LeftButton);
    EXPECT_EQ(AxisHoldDirection, 1);
    panel->hide();
    EXPECT_EQ(AxisHoldDirection, 0);
    EXPECT_EQ(orders_.size(), 2u);
    // Nothing held: losing the window sends nothing more.
    QApplication::sendEvent(panel, &deactivate);
    EXPECT_EQ(orders_.size(), 2u);
}

TEST_F(JogOrders, SixAxisAllJointPanelNeedsExactly123AndDisablesTheS3Column) {
    AxisCount = 6;
    mode_ = kArmModeEachAxisVelocity;
    servo_ = 127;
    lib_.on.get_sav = testing::Writes(servo_);
    {
        ScriptedResponder boxes{MsgResult::Ok};
        AllAxisVelocityForm::Instance().ShowSubForm(7);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Please activate all axes into Servo ON.");
        EXPECT_EQ(AllAxisVelocityForm::Loaded(), nullptr);
    }
    lib_.on.get_sav = testing::Writes(123);
    ScriptedResponder boxes{MsgResult::Ok};
    AllAxisVelocityForm::Instance().ShowSubForm(7);
    AllAxisVelocityForm* panel = AllAxisVelocityForm::Loaded();
    ASSERT_NE(panel, nullptr);
    for (int e : {2, 9, 16, 23}) EXPECT_FALSE(panel->Command1(e)->isEnabled()) << e;
    EXPECT_FALSE(panel->Label3(2)->isEnabled());
    EXPECT_TRUE(panel->Command1(3)->isEnabled());
    // The keys still act on S3: its element of the order.
    orders_.clear();
    QTest::keyPress(panel->Command3.get(), Qt::Key_C);
    ASSERT_EQ(orders_.size(), 1u);
    EXPECT_LT(orders_[0][2], 0.0f);
    ASSERT_EQ(lib_.CallsOf("zr_mod_vel").size(), 1u);
    EXPECT_EQ(lib_.CallsOf("zr_mod_vel")[0].Number(2), 127) << "the library drops S3 on six axes";
}

}  // namespace
}  // namespace zr70::console
