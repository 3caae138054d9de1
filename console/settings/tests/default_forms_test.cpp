// The default posture, default velocity and tool offset dialogs against the
// live arm: what they show of the parameters, what typed values reach the
// parameter words (and only those), the parse boxes, the six-axis S3 row, and
// a home posture set here as the one Home moves the arm to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>

#include "console/settings/default_angle_form.hpp"
#include "console/settings/default_pos_velocity_form.hpp"
#include "console/settings/default_tool_offset_form.hpp"
#include "console/settings/tests/live_settings.hpp"

namespace zr70::console {
namespace {

using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

constexpr double kRadPerDeg = 3.141592 / 180.0;  // the console's pi

class DefaultForms : public testing::LiveSettings {};

TEST_F(DefaultForms, ToolOffsetTypedThroughReachesItsWordsAndNoOthers) {
    const ::ArmParameters before = Parameters();
    Opened([&] { DefaultToolOffsetForm::Instance().ShowSubForm(9); });
    DefaultToolOffsetForm* form = DefaultToolOffsetForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Caption(), QStringLiteral("Set tool offset"));
    EXPECT_EQ(form->Label2(3)->text(), QStringLiteral("Work surface offset"));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(form->Text1(k)->text(), FormatFixed(before.prm.f[152 + k], 3)) << k;
    EXPECT_EQ(form->Text1(3)->text(), FormatFixed(before.prm.f[158], 3));
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(0));
    EXPECT_EQ(MainPanelEnabled, 0);

    // Typed as an operator does: each field's text replaced, Enter to the next, Enter on Set.
    const char* typed[4] = {"12.5", "3", "-4", "7"};
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(QApplication::focusWidget(), form->Text1(k)) << k;
        QTest::keyClicks(form->Text1(k), QLatin1String(typed[k]));
        EXPECT_EQ(form->Text1(k)->text(), QLatin1String(typed[k])) << "the shown value is replaced";
        QTest::keyClick(form->Text1(k), Qt::Key_Return);
    }
    ASSERT_EQ(QApplication::focusWidget(), form->Command1.get());
    ScriptedResponder boxes{MsgResult::Ok};
    QTest::keyClick(form->Command1.get(), Qt::Key_Return);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Set tool offset values"));
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Question);
    EXPECT_EQ(DefaultToolOffsetForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);

    const ::ArmParameters after = Parameters();
    EXPECT_EQ(after.prm.f[152], 12.5f);
    EXPECT_EQ(after.prm.f[153], 3.0f);
    EXPECT_EQ(after.prm.f[154], -4.0f);
    EXPECT_EQ(after.prm.f[158], 7.0f);
    // The words between are the library's to set (0), the others untouched.
    for (int k = 155; k <= 157; ++k) EXPECT_EQ(after.prm.f[k], 0.0f) << k;
    for (int k = 0; k < 180; ++k) {
        if (k >= 152 && k <= 158) continue;
        EXPECT_EQ(after.prm.i[k], before.prm.i[k]) << "prm[" << k << "]";
    }
}

TEST_F(DefaultForms, ToolOffsetRefusesAnEmptyFieldAndEscClosesWithoutAQuestion) {
    const ::ArmParameters before = Parameters();
    Opened([&] { DefaultToolOffsetForm::Instance().ShowSubForm(9); });
    DefaultToolOffsetForm* form = DefaultToolOffsetForm::Loaded();
    ASSERT_NE(form, nullptr);
    TypeInto(form->Text1(0), QStringLiteral("0.5"));
    TypeInto(form->Text1(2), QString());
    const int32_t sent = Requests();
    {
        ScriptedResponder boxes{MsgResult::Ok};
        form->Command1->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Please input a number."));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
    }
    ASSERT_EQ(DefaultToolOffsetForm::Loaded(), form) << "stays open";
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(2));
    EXPECT_EQ(Requests(), sent) << "nothing sent";

    // Esc typed in a field: closed, no question, nothing sent.
    ScriptedResponder boxes;
    QTest::keyClick(form->Text1(1), Qt::Key_Escape);
    Flush();
    EXPECT_EQ(DefaultToolOffsetForm::Loaded(), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(Requests(), sent);
    EXPECT_EQ(Parameters().prm.f[152], before.prm.f[152]);
    EXPECT_EQ(MainPanelEnabled, -1);
}

// The four joint variants: what each shows and where the typed degrees go.
struct AngleVariant {
    int16_t index;
    const char* caption;
    const char* instruction;
    const char* unit;
    int first_prm;
};
constexpr AngleVariant kAngleVariants[] = {
    {3, "Set Home position", "Set Home position angle", "[deg]", 131},
    {4, "Set Escape position", "Set Escape position angle", "[deg]", 145},
    {5, "Set Safety position", "Set Safety position angle", "[deg]", 138},
    {6, "Set each axis velocity", "Set each axis default velocity", "[deg/s]", 23},
};

TEST_F(DefaultForms, EachJointVariantShowsItsWordsInDegreesAndSetsThemInRadians) {
    for (const AngleVariant& v : kAngleVariants) {
        SCOPED_TRACE(v.caption);
        const ::ArmParameters before = Parameters();
        Opened([&] { DefaultAngleForm::Instance().ShowSubForm(v.index); });
        DefaultAngleForm* form = DefaultAngleForm::Loaded();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), QLatin1String(v.caption));
        EXPECT_EQ(form->Label1->text(), QLatin1String(v.instruction));
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(form->Label3(k)->text(), QLatin1String(v.unit)) << k;
            const double shown = before.prm.f[v.first_prm + k] / kRadPerDeg;
            EXPECT_NEAR(form->Text1(k)->text().toDouble(), shown, 0.0006) << k;
            EXPECT_EQ(form->Text1(k)->text().section(QLatin1Char('.'), 1).size(), 3) << "three decimals";
        }
        // Postures within every joint's limits; velocities positive.
        const double posture[7] = {5.5, -12, 20, 33.25, -40, 15, 7};
        const double speeds[7] = {5.5, 12, 20, 33.25, 40, 15, 7};
        const double* degrees = v.index == 6 ? speeds : posture;
        for (int k = 0; k < 7; ++k) TypeInto(form->Text1(k), QString::number(degrees[k]));
        ScriptedResponder boxes{MsgResult::Ok};
        form->Command1->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QLatin1String(v.instruction));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
        EXPECT_EQ(DefaultAngleForm::Loaded(), nullptr);

        const ::ArmParameters after = Parameters();
        for (int k = 0; k < 7; ++k) {
            EXPECT_FLOAT_EQ(after.prm.f[v.first_prm + k], DegToRad(static_cast<float>(degrees[k]))) << k;
        }
        // The other default records stay as they were.
        for (const AngleVariant& other : kAngleVariants) {
            if (other.index == v.index) continue;
            for (int k = 0; k < 7; ++k)
                EXPECT_EQ(after.prm.i[other.first_prm + k], before.prm.i[other.first_prm + k])
                    << other.caption;
        }
        Flush();
    }
}

TEST_F(DefaultForms, JointVariantRefusesWithItsOwnTextAndCancelSendsNothing) {
    Opened([&] { DefaultAngleForm::Instance().ShowSubForm(3); });
    DefaultAngleForm* form = DefaultAngleForm::Loaded();
    ASSERT_NE(form, nullptr);
    const int32_t sent = Requests();
    const struct {
        int row;
        const char* text;
        const char* box;
        const char* caption;
    } refused[] = {
        {0, "", "Please designate a number", "Error"},
        {3, "1-2", "Please designate a number", "Error"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        TypeInto(form->Text1(r.row), QLatin1String(r.text));
        ScriptedResponder boxes{MsgResult::Ok};
        form->Command1->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QLatin1String(r.box));
        EXPECT_EQ(boxes.boxes()[0].caption, QLatin1String(r.caption));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
        ASSERT_EQ(DefaultAngleForm::Loaded(), form);
        EXPECT_EQ(QApplication::focusWidget(), form->Text1(r.row));
        TypeInto(form->Text1(r.row), QStringLiteral("1"));
    }
    // Refusing the question closes the dialog; nothing is sent.
    ScriptedResponder boxes{MsgResult::Cancel};
    form->Command1->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(DefaultAngleForm::Loaded(), nullptr);
    EXPECT_EQ(Requests(), sent);
}

TEST_F(DefaultForms, AHomePostureSetHereIsWhereHomeMovesTheArm) {
    ServoAllOn();
    Opened([&] { DefaultAngleForm::Instance().ShowSubForm(3); });
    DefaultAngleForm* form = DefaultAngleForm::Loaded();
    ASSERT_NE(form, nullptr);
    const double degrees[7] = {10, 25, -5, 60, 0, 30, -15};
    for (int k = 0; k < 7; ++k) TypeInto(form->Text1(k), QString::number(degrees[k]));
    {
        ScriptedResponder boxes{MsgResult::Ok};
        form->Command1->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
    }
    ASSERT_EQ(zr_exe_hom(ArmNo, 0), 0);
    float angles[7] = {};
    ASSERT_EQ(zr_get_agl(ArmNo, angles), 0);
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(angles[k] / kRadPerDeg, degrees[k], 0.02) << k;
}

TEST_F(DefaultForms, SixAxisArmSkipsTheGreyedS3RowAndSendsItAsZero) {
    StopArm();
    StartArm(kArm, 6);
    Opened([&] { DefaultAngleForm::Instance().ShowSubForm(4); });
    DefaultAngleForm* form = DefaultAngleForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->Text1(2)->isEnabled());
    EXPECT_FALSE(form->Label2(2)->isEnabled());
    EXPECT_FALSE(form->Label3(2)->isEnabled());
    QTest::keyClick(form->Text1(1), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(3)) << "Down from S2 lands on E1";
    QTest::keyClick(form->Text1(3), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), form->Text1(1)) << "Up from E1 lands on S2";

    form->Text1(2)->setText(QStringLiteral("45"));  // the disabled row as a stale value would leave it
    ScriptedResponder boxes{MsgResult::Ok};
    form->Command1->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(Parameters().prm.f[145 + 2], 0.0f) << "the escape posture's S3";
}

struct TipVariant {
    int16_t index;
    const char* caption;
    const char* instruction;
    const char* unit;
    int prm_word;
    bool degrees;
    const char* question;
};
constexpr TipVariant kTipVariants[] = {
    {7, "Set Tip position velocity", "Input Tip position default velocity", "[mm/s]", 30, false,
     "Set the Tip position velocity"},
    {8, "Set Tip orientation velocity", "Input Tip orientation default velocity", "[deg/s]", 31, true,
     "Set the Tip orientation default velocity"},
};

TEST_F(DefaultForms, EachTipVariantShowsItsWordAndSetsTheTypedVelocity) {
    for (const TipVariant& v : kTipVariants) {
        SCOPED_TRACE(v.caption);
        const ::ArmParameters before = Parameters();
        Opened([&] { DefaultPosVelocityForm::Instance().ShowSubForm(v.index); });
        DefaultPosVelocityForm* form = DefaultPosVelocityForm::Loaded();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), QLatin1String(v.caption));
        EXPECT_EQ(form->Label1->text(), QLatin1String(v.instruction));
        EXPECT_EQ(form->Label3(0)->text(), QLatin1String(v.unit));
        const float word = before.prm.f[v.prm_word];
        EXPECT_EQ(form->Text1(0)->text(), FormatFixed(v.degrees ? RadToDeg(word) : word, 3));
        EXPECT_EQ(QApplication::focusWidget(), form->Text1(0));

        // An empty field has the standard box here.
        TypeInto(form->Text1(0), QString());
        {
            ScriptedResponder boxes{MsgResult::Ok};
            form->Command1->click();
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Please input a number."));
        }
        TypeInto(form->Text1(0), QStringLiteral("1.5"));
        QTest::keyClick(form->Text1(0), Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), form->Command1.get());
        ScriptedResponder boxes{MsgResult::Ok};
        QTest::keyClick(form->Command1.get(), Qt::Key_Return);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QLatin1String(v.question));
        EXPECT_EQ(DefaultPosVelocityForm::Loaded(), nullptr);
        const ::ArmParameters after = Parameters();
        EXPECT_FLOAT_EQ(after.prm.f[v.prm_word], v.degrees ? DegToRad(1.5f) : 1.5f);
        for (const TipVariant& other : kTipVariants) {
            if (other.index == v.index) continue;
            EXPECT_EQ(after.prm.i[other.prm_word], before.prm.i[other.prm_word]);
        }
        Flush();
    }
}

TEST_F(DefaultForms, WithAnErrorPendingTheyNeverShowAndThePanelButtonHasTheFocus) {
    ReturnButton = 29;
    MakeErrorPending();
    ScriptedResponder boxes;
    for (int16_t index : {int16_t(3), int16_t(6)}) {
        Opened([&] { DefaultAngleForm::Instance().ShowSubForm(index); });
        EXPECT_EQ(DefaultAngleForm::Loaded(), nullptr) << index;
    }
    Opened([&] { DefaultPosVelocityForm::Instance().ShowSubForm(7); });
    EXPECT_EQ(DefaultPosVelocityForm::Loaded(), nullptr);
    Opened([&] { DefaultToolOffsetForm::Instance().ShowSubForm(9); });
    EXPECT_EQ(DefaultToolOffsetForm::Loaded(), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_EQ(FocusOnPanel(), panel_->Command1(29));

    ASSERT_EQ(zr_rst_ctl(ArmNo), 0);
    Opened([&] { DefaultToolOffsetForm::Instance().ShowSubForm(9); });
    EXPECT_NE(DefaultToolOffsetForm::Loaded(), nullptr) << "opens once the error is cleared";
}

}  // namespace
}  // namespace zr70::console
