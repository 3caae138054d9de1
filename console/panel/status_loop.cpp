// The main panel's status loop, one function per step.
#include "console/panel/status_loop.hpp"

#include <QLabel>
#include <QPushButton>
#include <array>
#include <cmath>

#include "console/core/ansi_text.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/error_log.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/panel/main_form.hpp"
#include "console/panel/pendant_supervision.hpp"
#include "console/panel/popup_menus.hpp"
#include "console/panel/status_icons.hpp"
#include "core/model/error_codes.hpp"

namespace zr70::console {
namespace {

// ---- Mode buttons -----------------------------------------------------------

enum class Paint : int8_t { Keep, Yellow, Face };
enum class Enable : int8_t { Keep, On, Off, ByPanel };
struct Cell {
    Paint paint;
    Enable enable;
};
using ModeRow = std::array<Cell, 6>;  // Command1(32) to Command1(37)

constexpr Cell YE{Paint::Yellow, Enable::On};
constexpr Cell FE{Paint::Face, Enable::On};
constexpr Cell FD{Paint::Face, Enable::Off};
constexpr Cell Y_{Paint::Yellow, Enable::Keep};
constexpr Cell F_{Paint::Face, Enable::Keep};
constexpr Cell YP{Paint::Yellow, Enable::ByPanel};
constexpr Cell FP{Paint::Face, Enable::ByPanel};

// Brake stop (mode 3), panel enabled, no pendant, after a change; by play mode 0 to 3.
constexpr std::array<ModeRow, 4> kBrakeStopTable = {{
    {YE, FD, FE, FD, FD, FD},
    {FE, FE, YE, YE, FE, FE},
    {FE, FE, YE, FE, YE, FE},
    {FE, FE, YE, FE, FE, YE},
}};
// Other modes, after a change of the play mode.
constexpr std::array<ModeRow, 4> kOtherModesTable = {{
    {Y_, F_, F_, FD, FD, FD},
    {F_, F_, Y_, YP, FP, FP},
    {F_, F_, Y_, FP, YP, FP},
    {F_, F_, Y_, FP, FP, YP},
}};

constexpr int kFirstModeButton = 32;
constexpr int kFileButton = 20;
constexpr int kPendantButton = 33;

// ---- Routines -----------------------------------------------------------------

// "###0.0", "###0.000": false when the value is not a finite number (the
// conversion overflowed).
bool show_number(QLabel* label, double value, int decimals) {
    if (!std::isfinite(value)) return false;
    if (label != nullptr) label->setText(FormatFixed(value, decimals));
    return true;
}

bool show_degrees(QLabel* label, float radians, int decimals) {
    return show_number(label, RadToDeg(radians), decimals);
}

void paint_button(QWidget* button, Paint paint) {
    if (paint == Paint::Yellow) SetBackColor(button, kColorYellow);
    if (paint == Paint::Face) SetBackColor(button, kColorButtonFace);
}

void apply_row(MainForm& panel, const ModeRow& row) {
    for (int k = 0; k < 6; ++k) {
        QPushButton* button = panel.Command1(kFirstModeButton + k);
        const Cell cell = row[static_cast<std::size_t>(k)];
        paint_button(button, cell.paint);
        if (cell.enable == Enable::On) button->setEnabled(true);
        if (cell.enable == Enable::Off) button->setEnabled(false);
        if (cell.enable == Enable::ByPanel) button->setEnabled(MainPanelEnabled == -1);
    }
}

// The I/O fields: label array, index, board and port. The DI row shows bytes 0
// to 2 of the input image (ports 0 to 2), the DO row the same bytes of the
// output image (ports 4 to 6), the image the outputs are written to and the
// I/O dialog shows; the third image (ports 8 and up) is never written.
struct IoField {
    bool output;
    int index;
    int32_t board;
    int32_t port;
};
constexpr int32_t kOutputImagePort = 4;
constexpr std::array<IoField, 10> kIoFields = {{
    {false, 0, 0, 0},
    {false, 1, 0, 1},
    {false, 2, 1, 0},
    {false, 3, 1, 1},
    {false, 4, 1, 2},
    {true, 0, 0, kOutputImagePort + 0},
    {true, 1, 0, kOutputImagePort + 1},
    {true, 2, 1, kOutputImagePort + 0},
    {true, 3, 1, kOutputImagePort + 1},
    {true, 4, 1, kOutputImagePort + 2},
}};

constexpr StatusStep kSteps[] = {
    {"communication icon", &ShowCommunicationIcon},
    {"mode text", &ShowModeText},
    {"mode buttons", &ApplyModeButtons},
    {"redundancy text", &ShowRedundancyText},
    {"current angles", &ShowCurrentAngles},
    {"tip", &ShowTip},
    {"targets", &ShowTargets},
    {"teaching information", &ShowTeachingInformation},
    {"digital I/O", &ShowDigitalIo},
    {"error", &ShowError},
    {"servo driver words", &ShowServoDriverWords},
    {"error log", &LogNewError},
    {"F7 caption", &KeepTeachingKeyCaption},
    {"servo states", &ShowServoStates},
    {"point comment", &ShowPointComment},
    {"six axes", &KeepSixAxisButtons},
    {"dialog anchor", &UpdateAnchor},
};

}  // namespace

std::span<const StatusStep> StatusTickSteps() {
    return kSteps;
}

void RunStatusTick(MainForm& panel) {
    TickValues tick;
    for (const StatusStep& step : kSteps) {
        if (!step.run(panel, tick)) return;
    }
}

// Kept pictures, never read from disk here: a missing file never fails a tick.
bool ShowCommunicationIcon(MainForm& panel, TickValues& tick) {
    Zr().get_com(ArmNo, &tick.com);
    const int32_t c = tick.com;
    if (c == 0) {
        panel.Picture1->setPixmap(StatusIconPixmap(StatusIcon::Stop));
    } else if (c == 1 || c == 2) {
        const bool on = panel.IconBlinkPhase == 1;
        const StatusIcon icon = c == 1 ? (on ? StatusIcon::ArmOn : StatusIcon::ArmOff)
                                       : (on ? StatusIcon::SimOn : StatusIcon::SimOff);
        panel.Picture1->setPixmap(StatusIconPixmap(icon));
        panel.IconBlinkPhase = on ? 0 : 1;
    }
    return true;
}

bool ShowModeText(MainForm& panel, TickValues& tick) {
    Zr().get_mod(ArmNo, &tick.arm_mode);
    panel.Label13->setText(ModeText(tick.arm_mode));
    return true;
}

bool ApplyModeButtons(MainForm& panel, TickValues& tick) {
    Zr().get_pmd(ArmNo, &tick.play_mode);
    const int32_t m = tick.arm_mode;
    const int32_t p = tick.play_mode;
    const bool known_play_mode = p >= 0 && p <= 3;
    if (m == 3) {
        if (MainPanelEnabled == 0) {
            panel.Command1(kFileButton)->setEnabled(false);
            for (int i = kFirstModeButton; i <= 37; ++i) panel.Command1(i)->setEnabled(false);
        } else {
            panel.Command1(kFileButton)->setEnabled(true);
            if (panel.PendantState == kPendantWaitingLit || panel.PendantState == kPendantWaitingDark) {
                PendantStepA(panel);
            } else if (panel.PendantState == kPendantNone &&
                       (p != panel.PreviousPlayMode || m != panel.PreviousArmMode)) {
                for (int i = 0; i < 12; ++i) panel.Command48(i)->setEnabled(true);
                if (known_play_mode) apply_row(panel, kBrakeStopTable[static_cast<std::size_t>(p)]);
            }
        }
    } else {
        for (int i : {kFileButton, 32, 33, 34}) panel.Command1(i)->setEnabled(false);
        if (p != panel.PreviousPlayMode && known_play_mode)
            apply_row(panel, kOtherModesTable[static_cast<std::size_t>(p)]);
    }
    // The pendant gives the arm back with the play mode -1: the next tick repaints.
    int32_t p_seen = p;
    if (panel.PendantState == kPendantHolding) PendantStepB(panel, p_seen);
    ReapReleasedPendants(panel);
    panel.PreviousPlayMode = p_seen;
    panel.PreviousArmMode = m;
    if (tick.com == 2) panel.Command1(kPendantButton)->setEnabled(false);
    // Continuous playback is offered in play mode only.
    int32_t p_now = 0;
    Zr().get_pmd(ArmNo, &p_now);
    SetPanelMenuItemEnabled(PanelTarget::PlaybackMenu, 3, p_now == 0);
    return true;
}

// A six-axis arm leaves the code as it was.
bool ShowRedundancyText(MainForm& panel, TickValues&) {
    int32_t j = 0;
    Zr().get_jou(ArmNo, &j);
    panel.Label14->setText(RedundancyText(j));
    return true;
}

bool ShowCurrentAngles(MainForm& panel, TickValues&) {
    float angles[7] = {};
    Zr().get_agl(ArmNo, angles);
    for (int i = 0; i < 7; ++i) {
        if (!show_degrees(panel.Label2(i), angles[i], 1)) return false;
    }
    return true;
}

bool ShowTip(MainForm& panel, TickValues&) {
    float xyz[3] = {};
    Zr().get_xyz(ArmNo, xyz);
    for (int i = 0; i < 3; ++i) {
        if (!show_number(panel.Label8(i), xyz[i], 3)) return false;
    }
    float ypr[3] = {};
    Zr().get_ypr(ArmNo, ypr);
    for (int i = 0; i < 3; ++i) {
        if (!show_degrees(panel.Label8(4 + i), ypr[i], 3)) return false;
    }
    float length = 0.0f;
    Zr().get_lgh(ArmNo, &length);
    return show_number(panel.Label8(3), length, 1);
}

// Angles 0-6, the pose 7-18 (row-major, position in column 3), yaw/pitch/roll 19-21.
bool ShowTargets(MainForm& panel, TickValues&) {
    float target[22] = {};
    Zr().get_tar(ArmNo, target);
    for (int i = 0; i < 7; ++i) {
        if (!show_degrees(panel.Label4(i), target[i], 1)) return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!show_number(panel.Label9(i), target[7 + 4 * i + 3], 3)) return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!show_degrees(panel.Label9(3 + i), target[19 + i], 3)) return false;
    }
    return true;
}

bool ShowTeachingInformation(MainForm& panel, TickValues&) {
    int32_t k = 0, d = 0, n = 0;
    Zr().get_key(ArmNo, &k);
    Zr().get_idn(ArmNo, &d);
    Zr().get_num(ArmNo, &n);
    if (k != 0) {
        panel.Label16->setText(QString::number(k));
        panel.Label17->setText(QString::number(d));
        panel.Label18->setText(QString::number(n));
    } else {
        for (QLabel* l : {panel.Label16.get(), panel.Label17.get(), panel.Label18.get()})
            l->setText(QStringLiteral("-"));
    }
    return true;
}

// Eight characters, channel 7 first.
bool ShowDigitalIo(MainForm& panel, TickValues&) {
    for (const IoField& f : kIoFields) {
        QString bits;
        for (int channel = 7; channel >= 0; --channel) {
            int32_t bit = 0;
            Zr().get_dio(ArmNo, f.board, f.port, channel, &bit);
            bits += bit != 0 ? QLatin1Char('*') : QLatin1Char('-');
        }
        (f.output ? panel.Label21(f.index) : panel.Label20(f.index))->setText(bits);
    }
    return true;
}

// A host that has gone (kErrNoAcknowledge, what the library's reads return then)
// leaves the error word as it was: the result stands for it, so that the panel
// says so and the log gets it once.
bool ShowError(MainForm& panel, TickValues& tick) {
    const int32_t read = Zr().get_err(ArmNo, &tick.error);
    if (read == kErrNoAcknowledge) tick.error = read;
    const int32_t e = tick.error;
    tick.error_text = ErrorText(e);
    panel.Label30->setText(tick.error_text);
    if (e < -2000) {
        SetForeColor(panel.Label30.get(), kColorRed);
        for (int i = 0; i < 7; ++i) {
            if (e == kErrAxisLimitFirst - i) SetForeColor(panel.Label2(i), kColorRed);
        }
    } else if (e < -1000) {
        SetForeColor(panel.Label30.get(), kColorBlue);
        for (int i = 0; i < 7; ++i) {
            if (e == kErrSafetyAngleFirst - i) SetForeColor(panel.Label2(i), kColorBlue);
        }
    } else {
        for (int i = 0; i < 7; ++i) SetForeColor(panel.Label2(i), kColorBlack);
    }
    return true;
}

// The servo driver status words in the axis names' tool tips.
bool ShowServoDriverWords(MainForm& panel, TickValues& tick) {
    Zr().sav_sts(ArmNo, tick.servo_words);
    for (int i = 0; i < 7; ++i) {
        panel.Label5(i)->setToolTip(QStringLiteral("0x") + HexWord(tick.servo_words[7]) +
                                    QStringLiteral(":master servo driver status") + QStringLiteral("  0x") +
                                    HexWord(tick.servo_words[i]) + QStringLiteral(":servo driver status"));
    }
    return true;
}

// A new error goes to the day's log once; a failing log ends the tick before
// the error is taken as seen, so the next tick tries again.
bool LogNewError(MainForm& panel, TickValues& tick) {
    const int32_t e = tick.error;
    if (e != 0 && e != panel.PreviousErrorCode) {
        if (AppendErrorLogLine(StartFolder, ErrorLogText(e, tick.error_text, tick.servo_words)) != kLogOk)
            return false;
    }
    panel.PreviousErrorCode = e;
    return true;
}

bool KeepTeachingKeyCaption(MainForm& panel, TickValues&) {
    if (panel.Command48(6)->text() != TeachingKeyCaption) panel.Command48(6)->setText(TeachingKeyCaption);
    return true;
}

// S3 only on a seven-axis arm.
bool ShowServoStates(MainForm& panel, TickValues&) {
    int32_t s = 0;
    Zr().get_sav(ArmNo, &s);
    for (int i = 0; i < 7; ++i) {
        if (i == 2 && AxisCount != 7) continue;
        const bool on = (s & (1 << i)) != 0;
        panel.Label31(i)->setText(on ? QStringLiteral("Servo ON") : QStringLiteral("Servo OFF"));
        SetBackColor(panel.Label31(i), on ? kColorLightGreen : kColorButtonFace);
    }
    return true;
}

bool ShowPointComment(MainForm& panel, TickValues&) {
    TeachingPoint point{};
    Zr().mon_pnt(ArmNo, &point);
    panel.Label28->setText(FromAnsi(point.comment, sizeof point.comment));
    return true;
}

bool KeepSixAxisButtons(MainForm& panel, TickValues&) {
    if (AxisCount == 6) {
        panel.Command1(13)->setEnabled(false);
        panel.Command1(6)->setEnabled(false);
    }
    return true;
}

bool UpdateAnchor(MainForm& panel, TickValues&) {
    UpdateDialogAnchor(&panel, panel.Frame1.get());
    return true;
}

}  // namespace zr70::console
