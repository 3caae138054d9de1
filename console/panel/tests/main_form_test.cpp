// The main panel's status loop over the recording stand-in library: mode and redundancy texts,
// the mode buttons by arm mode and play mode, numbers and I/O fields, error
// colours and the error logged once, icons that are kept and never fail a
// tick, a failing step that ends the tick, and a picture of the panel.
#include "console/panel/main_form.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/core/error_log.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/panel/panel_wiring.hpp"
#include "console/panel/sim_magnify_form.hpp"
#include "console/panel/status_icons.hpp"
#include "console/panel/status_loop.hpp"
#include "console/testing/console_fixture.hpp"
#include "console/testing/day_log.hpp"
#include "console/testing/modal_harness.hpp"
#include "console/testing/standin_library.hpp"

namespace zr70::console {
namespace {

// What the stand-in library reports.
struct FakeArm {
    int32_t com = 2;
    int32_t mod = 3;
    int32_t pmd = 0;
    int32_t jou = 840;
    bool six_axis = false;
    float agl[7] = {};
    float xyz[3] = {};
    float ypr[3] = {};
    float lgh = 0.0f;
    float tar[22] = {};
    int32_t key = 0, idn = 0, num = 0;
    uint8_t dio[2][12] = {};
    int32_t err = 0;
    int32_t servo_words[8] = {};
    int32_t sav = 0;
    char comment[32] = {};
};

// The status routines of the stand-in answer from arm.
void answer_from(testing::StandInLibrary& lib, FakeArm& arm) {
    FakeArm* a = &arm;
    lib.on.get_com = [a](int32_t, int32_t* v) { return *v = a->com, 0; };
    lib.on.get_mod = [a](int32_t, int32_t* v) { return *v = a->mod, 0; };
    lib.on.get_pmd = [a](int32_t, int32_t* v) { return *v = a->pmd, 0; };
    lib.on.get_jou = [a](int32_t, int32_t* v) {
        if (a->six_axis) return 0;  // the library leaves the output as it was
        return *v = a->jou, 0;
    };
    lib.on.get_agl = [a](int32_t, float* v) { return std::memcpy(v, a->agl, sizeof a->agl), 0; };
    lib.on.get_xyz = [a](int32_t, float* v) { return std::memcpy(v, a->xyz, sizeof a->xyz), 0; };
    lib.on.get_ypr = [a](int32_t, float* v) { return std::memcpy(v, a->ypr, sizeof a->ypr), 0; };
    lib.on.get_lgh = [a](int32_t, float* v) { return *v = a->lgh, 0; };
    lib.on.get_tar = [a](int32_t, float* v) { return std::memcpy(v, a->tar, sizeof a->tar), 0; };
    lib.on.get_key = [a](int32_t, int32_t* v) { return *v = a->key, 0; };
    lib.on.get_idn = [a](int32_t, int32_t* v) { return *v = a->idn, 0; };
    lib.on.get_num = [a](int32_t, int32_t* v) { return *v = a->num, 0; };
    lib.on.get_dio = [a](int32_t, int32_t board, int32_t port, int32_t channel, int32_t* v) {
        *v = a->dio[board][port] & (1 << channel);  // masked in place, not shifted down
        return 0;
    };
    lib.on.get_err = [a](int32_t, int32_t* v) { return *v = a->err; };
    lib.on.sav_sts = [a](int32_t, int32_t* v) {
        return std::memcpy(v, a->servo_words, sizeof a->servo_words), 0;
    };
    lib.on.get_sav = [a](int32_t, int32_t* v) { return *v = a->sav, 0; };
    lib.on.mon_pnt = [a](int32_t, TeachingPoint* p) {
        return std::memcpy(p->comment, a->comment, sizeof a->comment), 0;
    };
    // The error texts are the library's own.
    lib.on.err_mes = [](int32_t code, char* text) { return zr_err_mes(code, text); };
}

class MainPanelTick : public testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ArmNo = 0;
        AxisCount = 7;
        MainPanelEnabled = -1;
        TeachingKeyCaption = QStringLiteral("Teaching");
        ForgetStatusIcons();
        answer_from(lib_, fake);
        panel_ = &MainForm::Instance();
        panel_->Timer1->stop();  // the test runs the ticks
    }
    void TearDown() override {
        ConsoleTest::TearDown();
        ForgetStatusIcons();
    }
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i) panel_->Tick();
    }

    FakeArm fake;
    testing::StandInLibrary lib_;
    MainForm* panel_ = nullptr;
};

TEST_F(MainPanelTick, ModeTextsArePaddedAsDesigned) {
    const QString blanks68(68, QLatin1Char(' '));
    const struct {
        int32_t mode;
        QString text;
    } cases[] = {
        {0, blanks68},
        {16, blanks68},
        {35, blanks68},
        {-1, blanks68},
        {1, QString(43, QLatin1Char(' ')) + QStringLiteral("(1)")},
        {2, QString(43, QLatin1Char(' ')) + QStringLiteral("(2)")},
        {3, QStringLiteral("Brake stop status") + QString(26, QLatin1Char(' ')) + QStringLiteral("(3)")},
        {10, QStringLiteral("Servo lock status") + QString(25, QLatin1Char(' ')) + QStringLiteral("(10)")},
        {11, QStringLiteral("Simplified self weight compensated status (11)")},
        {30, QStringLiteral("Coordinates conversion position interpolation status (30)")},
        {31, QStringLiteral("Redundant axis S3 interpolation control status(31)")},
        {32, QStringLiteral("Each axis real-time control status  (32)")},
        {33, QStringLiteral("Move between Teaching data (RMRC control)(33)")},
        {34, QStringLiteral("Move between Teaching data (Each axis control)(34)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        fake.mod = c.mode;
        Tick();
        EXPECT_EQ(panel_->Label13->text(), c.text);
    }
    // Modes 1 to 29 (16 aside) share one column: 46 characters, the number in
    // brackets at the right end.
    for (int32_t mode = 1; mode <= 29; ++mode) {
        if (mode == 16) continue;
        const QString text = ModeText(mode);
        EXPECT_EQ(text.size(), 46) << mode;
        EXPECT_TRUE(text.endsWith(QStringLiteral("(%1)").arg(mode))) << mode;
    }
}

TEST_F(MainPanelTick, RedundancyTextsAndTheSixAxisArmKeepsBlanks) {
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {840, "(All axis control)"},
        {841, "(Tip position/orientation restricting control)"},
        {842, "(S3 axis restricting control)"},
        {843, "(S3 axis interpolation control)"},
        {844, "(S3 axis fixed control)"},
        {839, "                "},
        {0, "                "},
    };
    for (const auto& c : cases) {
        fake.jou = c.code;
        Tick();
        EXPECT_EQ(panel_->Label14->text(), QLatin1String(c.text)) << c.code;
    }
    fake.six_axis = true;
    fake.jou = 840;
    Tick();
    EXPECT_EQ(panel_->Label14->text(), QString(16, QLatin1Char(' ')));
}

TEST_F(MainPanelTick, AnglesTipTargetsAndTeachingInformation) {
    fake.agl[0] = 1.0f;
    fake.agl[6] = -0.5f;
    fake.xyz[0] = 12.3456f;
    fake.xyz[2] = -700.0f;
    fake.ypr[1] = DegToRad(90.0f);
    fake.lgh = 512.25f;
    fake.tar[0] = DegToRad(45.0f);
    // Target pose row-major: the position is column 3 of each row (elements 10, 14, 18).
    for (int i = 7; i < 19; ++i) fake.tar[i] = 99.0f;
    fake.tar[10] = 100.0f;
    fake.tar[14] = -200.5f;
    fake.tar[18] = 300.25f;
    fake.tar[21] = DegToRad(-30.0f);
    Tick();
    EXPECT_EQ(panel_->Label2(0)->text(), FormatFixed(RadToDeg(1.0f), 1));
    EXPECT_EQ(panel_->Label2(0)->text(), QStringLiteral("57.3"));
    EXPECT_EQ(panel_->Label2(6)->text(), QStringLiteral("-28.6"));
    EXPECT_EQ(panel_->Label8(0)->text(), QStringLiteral("12.346"));
    EXPECT_EQ(panel_->Label8(2)->text(), QStringLiteral("-700.000"));
    EXPECT_EQ(panel_->Label8(3)->text(), QStringLiteral("512.2"));  // 512.25 as a float, halves to even
    EXPECT_EQ(panel_->Label8(5)->text(), QStringLiteral("90.000"));
    EXPECT_EQ(panel_->Label4(0)->text(), QStringLiteral("45.0"));
    EXPECT_EQ(panel_->Label9(0)->text(), QStringLiteral("100.000"));
    EXPECT_EQ(panel_->Label9(1)->text(), QStringLiteral("-200.500"));
    EXPECT_EQ(panel_->Label9(2)->text(), QStringLiteral("300.250"));
    EXPECT_EQ(panel_->Label9(5)->text(), QStringLiteral("-30.000"));

    for (QLabel* l : {panel_->Label16.get(), panel_->Label17.get(), panel_->Label18.get()})
        EXPECT_EQ(l->text(), QStringLiteral("-"));
    fake.key = 3;
    fake.idn = 1200;
    fake.num = 0;
    Tick();
    EXPECT_EQ(panel_->Label16->text(), QStringLiteral("3"));
    EXPECT_EQ(panel_->Label17->text(), QStringLiteral("1200"));
    EXPECT_EQ(panel_->Label18->text(), QStringLiteral("0"));
}

TEST_F(MainPanelTick, DigitalIoShowsChannelSevenFirstInEightyReads) {
    fake.dio[0][0] = 0x81;  // system DI port 0: channels 7 and 0
    fake.dio[0][1] = 0x02;  // system DI port 1: channel 1
    fake.dio[1][2] = 0xF0;  // extended DI port 2
    fake.dio[0][5] = 0x40;  // system DO: output image byte 1 (port 5)
    fake.dio[1][6] = 0x01;  // extended DO: output image byte 2 (port 6)
    fake.dio[1][7] = 0xFF;  // output image byte 3, which no field shows
    fake.dio[0][8] = 0xFF;  // the third image, which nothing writes
    fake.dio[1][9] = 0xFF;
    Tick();
    EXPECT_EQ(lib_.Count("zr_get_dio"), 80);
    EXPECT_EQ(panel_->Label20(0)->text(), QStringLiteral("*------*"));
    EXPECT_EQ(panel_->Label20(1)->text(), QStringLiteral("------*-"));
    EXPECT_EQ(panel_->Label20(2)->text(), QStringLiteral("--------"));
    EXPECT_EQ(panel_->Label20(4)->text(), QStringLiteral("****----"));
    EXPECT_EQ(panel_->Label21(0)->text(), QStringLiteral("--------"));
    EXPECT_EQ(panel_->Label21(1)->text(), QStringLiteral("-*------"));
    EXPECT_EQ(panel_->Label21(3)->text(), QStringLiteral("--------"));
    EXPECT_EQ(panel_->Label21(4)->text(), QStringLiteral("-------*"));
}

TEST_F(MainPanelTick, ErrorColoursFollowTheCodeAndAnAngleStaysColouredUntilCleared) {
    fake.err = -2022;
    Tick();
    EXPECT_EQ(ForeColor(panel_->Label30.get()), kColorRed);
    EXPECT_EQ(ForeColor(panel_->Label2(2)), kColorRed);
    EXPECT_EQ(panel_->Label30->text(), ErrorText(-2022));
    EXPECT_TRUE(panel_->Label30->text().startsWith(QStringLiteral("-2022")));

    fake.err = -1021;
    Tick();
    EXPECT_EQ(ForeColor(panel_->Label30.get()), kColorBlue);
    EXPECT_EQ(ForeColor(panel_->Label2(1)), kColorBlue);
    EXPECT_EQ(ForeColor(panel_->Label2(2)), kColorRed);

    fake.err = 0;
    Tick();
    EXPECT_EQ(ForeColor(panel_->Label30.get()), kColorBlue);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(ForeColor(panel_->Label2(i)), kColorBlack) << i;
    EXPECT_EQ(panel_->Label30->text(), ErrorText(0));

    // -2001 and -1001 are the first codes of their colours; -1000 is not coloured.
    const struct {
        int32_t code;
        uint32_t colour;
    } bounds[] = {{-2001, kColorRed}, {-2000, kColorBlue}, {-1001, kColorBlue}};
    for (const auto& b : bounds) {
        fake.err = b.code;
        Tick();
        EXPECT_EQ(ForeColor(panel_->Label30.get()), b.colour) << b.code;
    }
    SetForeColor(panel_->Label30.get(), kColorBlack);
    fake.err = -1000;
    Tick();
    EXPECT_EQ(ForeColor(panel_->Label30.get()), kColorBlack);
}

TEST_F(MainPanelTick, AnErrorIsLoggedOnceWhileItStaysAndAgainAfterAClear) {
    fake.err = -1002;
    Tick(600);  // a minute of ticks
    QStringList lines = testing::DayLogLines(StartFolder);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ")).match(lines[0]).hasMatch());
    EXPECT_EQ(lines[0].mid(9), ErrorText(-1002));

    fake.err = 0;
    Tick();
    fake.err = -1002;
    Tick(3);
    EXPECT_EQ(testing::DayLogLines(StartFolder).size(), 2);

    // A servo driver error carries the master word and the axis's word.
    fake.servo_words[2] = 0x1A;
    fake.servo_words[7] = -1;
    fake.err = -3073;
    Tick(2);
    lines = testing::DayLogLines(StartFolder);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(
        lines[2].mid(9),
        ErrorText(-3073) + QStringLiteral(" 0xFFFFFFFFmaster servo driver status  0x1Aservo driver status"));
    EXPECT_EQ(panel_->Label5(2)->toolTip(),
              QStringLiteral("0xFFFFFFFF:master servo driver status  0x1A:servo driver status"));
}

TEST_F(MainPanelTick, AHostThatHasGoneIsShownAndLoggedOnce) {
    fake.agl[1] = 0.5f;
    Tick();
    // The library's reads keep the last published values and return -4; the
    // error word is left as it was.
    lib_.on.get_err = [](int32_t, int32_t*) { return -4; };
    Tick(3);
    EXPECT_EQ(panel_->Label30->text(), ErrorText(-4));
    EXPECT_EQ(panel_->Label2(1)->text(), QStringLiteral("28.6"));
    const QStringList lines = testing::DayLogLines(StartFolder);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].mid(9), ErrorText(-4));
}

TEST_F(MainPanelTick, ALogThatCannotBeWrittenEndsTheTickAndIsTriedAgain) {
    // A file where the log folder belongs: the folder cannot be made.
    QFile blocker(QDir(start_folder()).filePath(QStringLiteral("ErrLog")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fake.sav = 1;
    fake.err = -2100;
    Tick();
    EXPECT_EQ(panel_->Label31(0)->text(), QStringLiteral("Servo OFF"));  // after the log: not reached
    EXPECT_EQ(panel_->PreviousErrorCode, 0);
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    Tick();
    EXPECT_EQ(panel_->Label31(0)->text(), QStringLiteral("Servo ON"));
    EXPECT_EQ(testing::DayLogLines(StartFolder).size(), 1);
}

TEST_F(MainPanelTick, AFailingStepEndsTheTickAndLeavesTheFieldsAfterIt) {
    Tick();
    fake.agl[0] = 0.5f;
    fake.agl[3] = 1e38f;  // overflows in degrees
    fake.agl[4] = 0.5f;
    fake.err = -2100;
    Tick();
    EXPECT_EQ(panel_->Label2(0)->text(), QStringLiteral("28.6"));
    EXPECT_EQ(panel_->Label2(4)->text(), QStringLiteral("0.0"));
    EXPECT_EQ(panel_->Label30->text(), ErrorText(0));
    // The next tick starts again at the first step.
    fake.agl[3] = 0.0f;
    Tick();
    EXPECT_EQ(panel_->Label2(4)->text(), QStringLiteral("28.6"));
    EXPECT_EQ(panel_->Label30->text(), ErrorText(-2100));

    // The same overflow in the targets ends the tick after the current angles.
    fake.tar[0] = 1e38f;
    fake.err = -1021;
    fake.agl[4] = 1.0f;
    Tick();
    EXPECT_EQ(panel_->Label2(4)->text(), QStringLiteral("57.3"));
    EXPECT_EQ(panel_->Label30->text(), ErrorText(-2100));
}

// Paint and enable state of Command1(32) to Command1(37) as "YE FD ...".
QString mode_buttons(MainForm& panel) {
    QStringList cells;
    for (int i = 32; i <= 37; ++i) {
        QPushButton* b = panel.Command1(i);
        const uint32_t back = BackColor(b);
        const QString paint = back == kColorYellow       ? QStringLiteral("Y")
                              : back == kColorButtonFace ? QStringLiteral("F")
                                                         : QStringLiteral("?");
        cells << paint + (b->isEnabled() ? QStringLiteral("E") : QStringLiteral("D"));
    }
    return cells.join(QLatin1Char(' '));
}

// A table row as the panel shows it: the Pendant button (33) stays disabled
// while its start has no action wired.
QString shown_row(const char* buttons) {
    QString row = QLatin1String(buttons);
    if (!IsWired(PanelTarget::Command1, 33)) row[4] = QLatin1Char('D');
    return row;
}

TEST_F(MainPanelTick, ModeButtonsInBrakeStopFollowThePlayMode) {
    fake.com = 1;  // not a simulation: the Pendant button is the table's
    const struct {
        int32_t p;
        const char* buttons;
    } rows[] = {
        {0, "YE FD FE FD FD FD"}, {1, "FE FE YE YE FE FE"}, {2, "FE FE YE FE YE FE"},
        {3, "FE FE YE FE FE YE"}, {0, "YE FD FE FD FD FD"},
    };
    for (const auto& row : rows) {
        fake.pmd = row.p;
        Tick();
        EXPECT_EQ(mode_buttons(*panel_), shown_row(row.buttons)) << row.p;
        EXPECT_TRUE(panel_->Command1(20)->isEnabled());
    }
    // In simulation the Pendant button stays disabled.
    fake.com = 2;
    fake.pmd = 1;
    Tick();
    EXPECT_FALSE(panel_->Command1(33)->isEnabled());
    // With the panel held by a dialog: 20 and 32 to 37 disabled.
    MainPanelEnabled = 0;
    Tick();
    EXPECT_FALSE(panel_->Command1(20)->isEnabled());
    for (int i = 32; i <= 37; ++i) EXPECT_FALSE(panel_->Command1(i)->isEnabled()) << i;
}

TEST_F(MainPanelTick, ModeButtonsInOtherModes) {
    fake.com = 1;
    fake.mod = 13;
    fake.pmd = 0;
    Tick();
    // The first tick in another mode with play mode 0 leaves the design's colours.
    EXPECT_EQ(mode_buttons(*panel_), QStringLiteral("YD FD FD FE FE FE"));
    const struct {
        int32_t p;
        int16_t panel;
        const char* buttons;
    } rows[] = {
        {2, -1, "FD FD YD FE YE FE"},
        {3, 0, "FD FD YD FD FD YD"},
        {1, -1, "FD FD YD YE FE FE"},
        {0, -1, "YD FD FD FD FD FD"},
    };
    for (const auto& row : rows) {
        fake.pmd = row.p;
        MainPanelEnabled = row.panel;
        Tick();
        EXPECT_EQ(mode_buttons(*panel_), QLatin1String(row.buttons)) << row.p;
        EXPECT_FALSE(panel_->Command1(20)->isEnabled());
    }
    // A play mode that did not change leaves 35 to 37 as they are.
    panel_->Command1(35)->setEnabled(true);
    Tick();
    EXPECT_TRUE(panel_->Command1(35)->isEnabled());
}

TEST_F(MainPanelTick, ServoLabelsAndTheSixAxisArm) {
    fake.sav = 0x7F & ~0x08;
    Tick();
    for (int i = 0; i < 7; ++i) {
        const bool on = i != 3;
        EXPECT_EQ(panel_->Label31(i)->text(), on ? QStringLiteral("Servo ON") : QStringLiteral("Servo OFF"))
            << i;
        EXPECT_EQ(BackColor(panel_->Label31(i)), on ? kColorLightGreen : kColorButtonFace) << i;
    }
    AxisCount = 6;
    panel_->Label31(2)->setText(QString());
    fake.sav = 0;
    panel_->Command1(6)->setEnabled(true);
    panel_->Command1(13)->setEnabled(true);
    Tick();
    EXPECT_EQ(panel_->Label31(2)->text(), QString());
    EXPECT_EQ(panel_->Label31(0)->text(), QStringLiteral("Servo OFF"));
    EXPECT_FALSE(panel_->Command1(6)->isEnabled());
    EXPECT_FALSE(panel_->Command1(13)->isEnabled());
}

// The panel opens for a six-axis arm without the extended I/O board: its S3
// fields and buttons 6 and 13 are off and stay off through the panel's lock
// and unlock; the extended I/O fields are off.
TEST_F(MainPanelTick, TheOpeningOfASixAxisPanelWithoutExtendedIo) {
    AxisCount = 6;
    UserDioPresent = 0;
    lib_.on.get_prj = [](int32_t, char* name) { return std::strcpy(name, "cell A"), 0; };
    panel_->ShowSubForm();
    EXPECT_EQ(panel_->Label32->text(), QStringLiteral("6 axes"));
    EXPECT_EQ(panel_->Label35->text(), QStringLiteral("cell A"));
    EXPECT_EQ(panel_->Label31(2)->text(), QString());
    for (QWidget* w : {static_cast<QWidget*>(panel_->Label31(2)), static_cast<QWidget*>(panel_->Label5(2)),
                       static_cast<QWidget*>(panel_->Label2(2)), static_cast<QWidget*>(panel_->Label4(2)),
                       static_cast<QWidget*>(panel_->Label24(1))})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(panel_->Label20(i)->isEnabled()) << i;
        EXPECT_FALSE(panel_->Label21(i)->isEnabled()) << i;
    }
    EXPECT_TRUE(panel_->Label20(0)->isEnabled());
    EXPECT_TRUE(panel_->Label21(0)->isEnabled());
    EXPECT_EQ(MainPanelEnabled, -1);
    for (int16_t enabled : {int16_t{0}, int16_t{-1}}) {
        SetMainPanelEnabled(enabled);
        EXPECT_FALSE(panel_->Command1(6)->isEnabled()) << enabled;
        EXPECT_FALSE(panel_->Command1(13)->isEnabled()) << enabled;
        EXPECT_EQ(panel_->Command1(5)->isEnabled(), enabled == -1) << enabled;
    }
}

TEST_F(MainPanelTick, CommentF7CaptionAndTheDialogAnchor) {
    std::memcpy(fake.comment, "pick up part", 13);
    TeachingKeyCaption = QStringLiteral("Teach");
    MoveTwips(panel_, 1500, 1500);
    Tick();
    EXPECT_EQ(panel_->Label28->text(), QStringLiteral("pick up part"));
    EXPECT_EQ(panel_->Command48(6)->text(), QStringLiteral("Teach"));
    const QPoint anchor = DialogAnchor(LeftTwips(panel_), TopTwips(panel_), WidthTwips(panel_->Frame1.get()),
                                       HeightTwips(panel_->Frame1.get()));
    EXPECT_EQ(SubFormLeft, anchor.x());
    EXPECT_EQ(SubFormTop, anchor.y());
    // A comment of all 32 bytes has no NUL and is shown whole.
    std::memset(fake.comment, 'c', sizeof fake.comment);
    Tick();
    EXPECT_EQ(panel_->Label28->text(), QString(32, QLatin1Char('c')));
}

TEST_F(MainPanelTick, IconsBlinkAreKeptAndAMissingFileNeverFailsATick) {
    fake.com = 2;
    std::memcpy(fake.comment, "end", 4);
    Tick();
    const qint64 first = panel_->Picture1->pixmap().cacheKey();
    EXPECT_EQ(first, StatusIconPixmap(StatusIcon::SimOff).cacheKey());
    Tick();
    EXPECT_EQ(panel_->Picture1->pixmap().cacheKey(), StatusIconPixmap(StatusIcon::SimOn).cacheKey());
    EXPECT_EQ(panel_->Label28->text(), QStringLiteral("end"));  // the tick ran to its end without files
    const int32_t loads = StatusIconLoadCount();
    fake.com = 1;
    Tick(4);
    fake.com = 0;
    Tick(4);
    fake.com = 2;
    Tick(4);
    EXPECT_EQ(StatusIconLoadCount(), loads + 3);  // armoff, armon, stop: once each
    fake.com = 7;                                 // any other value leaves the picture
    const qint64 before = panel_->Picture1->pixmap().cacheKey();
    Tick();
    EXPECT_EQ(panel_->Picture1->pixmap().cacheKey(), before);
}

TEST_F(MainPanelTick, AnIconFileInTheStartFolderReplacesTheBuiltInOne) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    ASSERT_TRUE(image.save(QDir(start_folder()).filePath(QStringLiteral("stop.ico")), "ICO"));
    ForgetStatusIcons();
    fake.com = 0;
    Tick();
    const QImage shown = panel_->Picture1->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(16, 16));
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(10, 200, 30));
    // An unreadable file falls back to the built-in picture.
    QFile broken(QDir(start_folder()).filePath(QStringLiteral("simoff.ico")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an icon");
    broken.close();
    fake.com = 2;
    Tick();
    EXPECT_EQ(panel_->Picture1->pixmap().size(), QSize(32, 32));
}

// The panel as an operator sees it, written beside the build's programs'
// folder (build/tavo_main_panel.png) to be looked at.
TEST_F(MainPanelTick, PictureOfThePanel) {
    ArmNo = 1;
    fake.com = 2;
    fake.mod = 30;  // the longest mode text
    fake.pmd = 1;
    fake.jou = 841;
    const float degrees[7] = {10.5f, -45.0f, 0.0f, 90.0f, -120.25f, 30.0f, 179.9f};
    for (int i = 0; i < 7; ++i) fake.agl[i] = fake.tar[i] = DegToRad(degrees[i]);
    fake.xyz[0] = 412.345f, fake.xyz[1] = -1234.5f, fake.xyz[2] = 987.654f;
    fake.ypr[0] = DegToRad(-179.5f), fake.ypr[1] = DegToRad(45.0f), fake.ypr[2] = DegToRad(12.0f);
    fake.lgh = 1024.5f;
    fake.tar[10] = -1234.567f, fake.tar[14] = 2345.678f, fake.tar[18] = -3456.789f;
    fake.key = 12, fake.idn = 3456, fake.num = 789;
    fake.dio[0][0] = 0xA5, fake.dio[1][2] = 0x0F, fake.dio[0][9] = 0x80;
    fake.sav = 0x6F;
    fake.err = -2022;
    std::memcpy(fake.comment, "Approach the fixture slowly 0123", 32);
    panel_->ShowSubForm();
    Tick(2);
    QApplication::processEvents();
    const QPixmap picture = panel_->grab();
    EXPECT_EQ(panel_->Caption(), QStringLiteral("TAVO[ARM1]"));
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../tavo_main_panel.png");
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    // Every text of the panel fits its label.
    for (QLabel* label : panel_->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->wordWrap() || label == panel_->Picture1.get()) continue;
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_LE(needed, label->contentsRect().width())
            << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    RemoveMsgBoxHook();
}

// One tick's calls, as the stand-in recorded them: the routines in the
// steps' order (the play mode read again for the playback menu), each for
// ArmNo, 80 reads of the digital I/O.
TEST_F(MainPanelTick, OneTickCallsTheStatusRoutinesInTheStepsOrderForTheArm) {
    ArmNo = 5;
    lib_.Clear();
    Tick();
    QStringList routines;
    for (const testing::RecordedCall& call : lib_.calls()) {
        EXPECT_EQ(call.Number(0), call.routine == "zr_err_mes" ? 0 : 5) << call.routine;
        if (call.routine == "zr_get_dio" || call.routine == "zr_err_mes") continue;
        routines << QString::fromStdString(call.routine);
    }
    EXPECT_EQ(routines.join(QLatin1Char(' ')),
              QStringLiteral(
                  "zr_get_com zr_get_mod zr_get_pmd zr_get_pmd zr_get_jou zr_get_agl zr_get_xyz zr_get_ypr "
                  "zr_get_lgh zr_get_tar zr_get_key zr_get_idn zr_get_num zr_get_err zr_sav_sts "
                  "zr_get_sav zr_mon_pnt"));
    EXPECT_EQ(lib_.Count("zr_get_dio"), 80);
    EXPECT_EQ(lib_.Count("zr_err_mes"), 1);
    // The steps' table holds the seventeen steps, the anchor last.
    ASSERT_EQ(StatusTickSteps().size(), 17u);
    EXPECT_STREQ(StatusTickSteps().back().name, "dialog anchor");
}

// The panel's timer keeps running the status loop while a modal form is open.
TEST_F(MainPanelTick, TheStatusLoopRunsInsideAModalForm) {
    panel_->show();
    panel_->Timer1->start();
    lib_.on.get_sim = testing::Writes(1);
    fake.mod = 13;
    testing::ModalHarness run;
    int32_t ticks_before = 0;
    run.Do(QStringLiteral("note the ticks so far"), [&] { ticks_before = lib_.Count("zr_get_com"); })
        .Do(
            QStringLiteral("two ticks inside the modal loop"), [] {},
            [&] { return lib_.Count("zr_get_com") >= ticks_before + 2; })
        .Type(QStringLiteral("SimMagnifyForm.Text1"), QStringLiteral("5"))
        .Click(QStringLiteral("SimMagnifyForm.Command1"));
    EXPECT_TRUE(run.Run([] { SimMagnifyForm::Instance().ShowSubForm(0); }));
    EXPECT_EQ(panel_->Label13->text(), ModeText(13));
    ASSERT_EQ(lib_.Count("zr_set_sim"), 1);
    EXPECT_EQ(lib_.CallsOf("zr_set_sim")[0].Number(1), 5);
    EXPECT_EQ(ends(), 0);
}

// The magnification dialog refuses what is not a whole number from 1 to 50
// with one message and keeps its box; the typed keys are only digits; Esc
// leaves it without a value, which ends the program.
TEST_F(MainPanelTick, TheMagnificationIsAWholeNumberFromOneToFifty) {
    lib_.on.get_sim = testing::Writes(1);
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"0", false}, {"51", false}, {"", false}, {"1.5", false}, {"1", true}, {"50", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        lib_.Clear();
        testing::ModalHarness run;
        run.Do(
               QStringLiteral("set the text"),
               [&] { SimMagnifyForm::Loaded()->Text1->setText(QString::fromUtf8(c.text)); },
               [] { return SimMagnifyForm::Loaded() != nullptr && SimMagnifyForm::Loaded()->isVisible(); })
            .Click(QStringLiteral("SimMagnifyForm.Command1"));
        if (!c.accepted) {
            run.Answer(forms::MsgResult::Ok)
                .Do(QStringLiteral("the box stays"), [] { EXPECT_NE(SimMagnifyForm::Loaded(), nullptr); })
                .Type(QStringLiteral("SimMagnifyForm.Text1"), QStringLiteral("7"))
                .Click(QStringLiteral("SimMagnifyForm.Command1"));
        }
        EXPECT_TRUE(run.Run([] { SimMagnifyForm::Instance().ShowSubForm(0); }));
        if (!c.accepted) {
            ASSERT_EQ(run.boxes().size(), 1u);
            EXPECT_EQ(run.boxes()[0].text,
                      QStringLiteral("Designate a positive value less then or equal to 50"));
            EXPECT_EQ(run.boxes()[0].caption, QStringLiteral("Error"));
            EXPECT_EQ(run.boxes()[0].icon, forms::MsgIcon::Critical);
        } else {
            EXPECT_TRUE(run.boxes().empty());
        }
        ASSERT_EQ(lib_.Count("zr_set_sim"), 1);
        EXPECT_EQ(lib_.CallsOf("zr_set_sim")[0].Number(1), c.accepted ? std::atoi(c.text) : 7);
        EXPECT_EQ(ends(), 0);
        SimMagnifyForm::Level().SetFlag = 0;
    }

    // Only digits reach the box; Esc leaves without a value and ends the program.
    lib_.Clear();
    testing::ModalHarness esc;
    esc.Type(QStringLiteral("SimMagnifyForm.Text1"), QStringLiteral("-2a.5"))
        .Do(QStringLiteral("only the digits were taken"),
            [] { EXPECT_EQ(SimMagnifyForm::Loaded()->Text1->text(), QStringLiteral("25")); })
        .Press(QStringLiteral("SimMagnifyForm.Text1"), Qt::Key_Escape);
    EXPECT_TRUE(esc.Run([] { SimMagnifyForm::Instance().ShowSubForm(0); }));
    EXPECT_EQ(lib_.Count("zr_set_sim"), 0);
    EXPECT_EQ(ends(), 1);
}

}  // namespace
}  // namespace zr70::console
