// The main panel: its design (twips, colours, captions), its opening after
// start-up and the status loop of Timer1.
#include "console/core/main_form.hpp"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QCloseEvent>
#include <QTimer>
#include <array>
#include <cmath>

#include "console/core/ansi_text.hpp"
#include "console/core/error_log.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/message_box.hpp"
#include "console/core/status_icons.hpp"
#include "console/core/zrlib_status.hpp"
#include "console/panel/function_keys.hpp"
#include "console/panel/panel_buttons.hpp"
#include "console/panel/popup_menus.hpp"

namespace zr70::console {
namespace {

// ---- Texts ------------------------------------------------------------------

constexpr const char* kNoModeText = "                                                                    ";
// Blanks are hard to count by eye, so the build checks the width of the empty mode text.
static_assert(std::char_traits<char>::length(kNoModeText) == 68);
constexpr const char* kNoRedundancyText = "                ";
static_assert(std::char_traits<char>::length(kNoRedundancyText) == 16);

// Label13 by arm mode 0 to 34; the inner blanks are part of the texts.
constexpr std::array<const char*, 35> kModeTexts = {
    kNoModeText,                                                  // 0
    "                                           (1)",             // 1
    "                                           (2)",             // 2
    "Brake stop status                          (3)",             // 3
    "Not available                              (4)",             // 4
    "Not available                              (5)",             // 5
    "Not available                              (6)",             // 6
    "Not available                              (7)",             // 7
    "Each axis angle control status             (8)",             // 8
    "Each axis angle velocity status            (9)",             // 9
    "Servo lock status                         (10)",             // 10
    "Simplified self weight compensated status (11)",             // 11
    "Self weight compensated status            (12)",             // 12
    "RMRC control status                       (13)",             // 13
    "RMRC Redundant axis interpolation status  (14)",             // 14
    "Each axis control servo lock status       (15)",             // 15
    kNoModeText,                                                  // 16
    "Playback axis correction                  (17)",             // 17
    "Playback circle interpolation status      (18)",             // 18
    "Playback linear interpolation status      (19)",             // 19
    "Playback arc interpolation status         (20)",             // 20
    "RMRC control servo lock status            (21)",             // 21
    "Waiting Playback start status             (22)",             // 22
    "Each axis control servo lock status       (23)",             // 23
    "RMRC control servo lock status            (24)",             // 24
    "Waiting Playback start status             (25)",             // 25
    "Playback tip correction                   (26)",             // 26
    "Redundant axis control status             (27)",             // 27
    "RMRC Real-time control status             (28)",             // 28
    "Playback each axis interpolation status   (29)",             // 29
    "Coordinates conversion position interpolation status (30)",  // 30
    "Redundant axis S3 interpolation control status(31)",         // 31
    "Each axis real-time control status  (32)",                   // 32
    "Move between Teaching data (RMRC control)(33)",              // 33
    "Move between Teaching data (Each axis control)(34)",         // 34
};

// One redundancy code and the text shown for it in Label14. RedundancyText compares the codes one
// by one, so they need not be consecutive or sorted.
struct RedundancyEntry {
    int32_t code;
    const char* text;
};
constexpr std::array<RedundancyEntry, 5> kRedundancyTexts = {{
    {840, "(All axis control)"},
    {841, "(Tip position/orientation restricting control)"},
    {842, "(S3 axis restricting control)"},
    {843, "(S3 axis interpolation control)"},
    {844, "(S3 axis fixed control)"},
}};

// Command1(0..37) captions.
constexpr std::array<const char*, 38> kButtonCaptions = {
    "Each axis servo ON",
    "Each axis motion",
    "Home position motion",
    "Escape position motion",
    "Safety Position Motion",
    "Rotational direction of axis",
    "Motion of redundant axis (elbow)",
    "Base position deviation",
    "Base orientation deviation",
    "Tip position deviation",
    "Tip orientation deviation",
    "absolute position/orientation",
    "Position/orientation\ndirection",
    "Redundant axis control mode",
    "Move current point",
    "Playback operation",
    "PB attribution",
    "Teaching point attribution",
    "Tip position offset",
    "Coordinate conversion matrix",
    "Teaching point data file",
    "Change current point",
    "Teaching point  Add",
    "Teaching point  Delete",
    "Teaching point  Replace",
    "Real time velocity",
    "Digital I/O (DIO)",
    "Interfered area",
    "Arm Mounting direction",
    "Modify defaults",
    "Direct Teaching",
    "TRAXEL",
    "Play mode",
    "Pendant",
    "Teaching\nmode",
    "Low",
    "Mid",
    "High",
};

// The function-key bar: caption and left edge (twips).
struct KeyButton {
    // The caption the key starts with. That of index 6 is replaced at run time by
    // TeachingKeyCaption in the tick.
    const char* caption;
    // Keys are 735 twips wide and step by 740 within a group of four; between groups the step is
    // 1020, as from 2340 to 3360, which leaves a visible gap.
    int32_t left;
};
// The array size is fixed at 12 and a shorter list would still compile, leaving null captions at
// the end. Keep the rows in the order of the Command48 indexes.
constexpr std::array<KeyButton, 12> kKeyButtons = {{
    {"Brake", 120},
    {"Error clear", 860},
    {"Pause", 1600},
    {"Restart", 2340},
    {"Log Start", 3360},
    {"Log End ", 4100},
    {"Teaching", 4840},
    {"PTP", 5580},
    {"Servo", 6600},
    {"Offset", 7340},
    {"Comm", 8080},
    {"Exit", 8820},
}};

// The order is that of the angle arrays and of the servo bits in the tick: index 2 is S3, the axis
// a six-axis arm lacks.
constexpr std::array<const char*, 7> kAxisCaptions = {"S1[deg]", "S2[deg]", "S3[deg]", "E1[deg]",
                                                      "E2[deg]", "W1[deg]", "W2[deg]"};
// Length sits at index 3, between position and orientation. That is why the tick writes yaw, pitch
// and roll to Label8(4) to Label8(6).
constexpr std::array<const char*, 7> kTipCaptions = {"X[mm]",    "Y[mm]",      "Z[mm]",    "Length[mm]",
                                                     "Yaw[deg]", "Pitch[deg]", "Roll[deg]"};
// Left edges for the tip columns, 1200 twips apart except for 1320 before Length. The labels are
// placed 120 twips further left than these values.
constexpr std::array<int32_t, 7> kTipColumns = {1200, 2400, 3600, 4920, 6120, 7320, 8520};
// DI/DO labels (4) to (0) from left to right.
constexpr std::array<int32_t, 5> kIoColumns = {8760, 7800, 6840, 5880, 4920};  // by index 0 to 4

// ---- Mode buttons -----------------------------------------------------------

enum class Paint : int8_t { Keep, Yellow, Face };
// Keep leaves the button's state alone. ByPanel is not a fixed state: it is worked out from
// MainPanelEnabled at the moment the row is applied.
enum class Enable : int8_t { Keep, On, Off, ByPanel };
// What a mode row does to one button. Colour and enabled state are independent, so a cell may
// repaint a button without touching whether it can be pressed.
struct Cell {
    Paint paint;
    Enable enable;
};
using ModeRow = std::array<Cell, 6>;  // Command1(32) to Command1(37)

// In the cell names the first letter is the paint (Y yellow, F button face) and the second the
// enabled state (E on, D off, _ kept, P by panel). They keep each table row on one line, in button
// order.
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

// Cell k of a ModeRow belongs to Command1(32 + k), so the tables depend on the six mode buttons
// staying consecutive.
constexpr int kFirstModeButton = 32;
constexpr int kFileButton = 20;
constexpr int kPendantButton = 33;

// ---- Routines -----------------------------------------------------------------

StatusRoutines& current_routines() {
    // Built on first use, so the tick has the library's routines even when SetStatusRoutines was
    // never called. Returning a reference lets SetStatusRoutines overwrite this one table in
    // place.
    static StatusRoutines routines = LibraryStatusRoutines();
    return routines;
}

// ---- Design helpers -----------------------------------------------------------

// A command button whose caption wraps at blanks to the button's width, as the
// panel's narrow buttons need; text() stays the caption.
class WrappingButton : public QPushButton {
  public:
    WrappingButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

  protected:
    // Splits the drawing in two: the style draws the button without its caption, then the caption
    // is drawn on top with word wrap.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        // The caption is copied out first and then cleared in the option; otherwise drawControl
        // would draw it as well, on one line under the wrapped text.
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        // The style no longer draws the text, so the greyed look of a disabled button has to be
        // chosen here through the palette group.
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // Besides wrapping at blanks, drawText honours the line breaks written into captions such
        // as "Teaching\nmode".
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, caption);
    }
};

constexpr int32_t kRowHeight = 255;

// The parent owns the label and deletes it. Callers may therefore drop the returned pointer, as
// BuildControls does for captions that stay fixed.
QLabel* add_label(QWidget* parent, const QString& text, int32_t left, int32_t top, int32_t width,
                  int32_t height = kRowHeight, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(align);
    SetTwipsGeometry(label, left, top, width, height);
    return label;
}

void make_bordered(QLabel* label) {
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
}

// Paint::Keep matches neither test, so the button keeps its colour.
void paint_button(QWidget* button, Paint paint) {
    if (paint == Paint::Yellow) SetBackColor(button, kColorYellow);
    if (paint == Paint::Face) SetBackColor(button, kColorButtonFace);
}

// "###0.0", "###0.000": false when the value is not a finite number (the
// tick's conversion overflowed).
bool show_number(QLabel* label, double value, int decimals) {
    // The test comes before the label is touched: on failure the old text stays, and the caller
    // ends the tick. A null label is skipped but still counts as success.
    if (!std::isfinite(value)) return false;
    if (label != nullptr) label->setText(FormatFixed(value, decimals));
    return true;
}

bool show_degrees(QLabel* label, float radians, int decimals) {
    // A finite but huge angle can overflow in RadToDeg, and show_number then reports the failure.
    // An ordinary one, 1.5708 rad with one decimal, shows as "90.0".
    return show_number(label, RadToDeg(radians), decimals);
}

}  // namespace

// Fills the table with the library's own entry points. The tick uses each of these slots and tests
// it for null just before the step that needs it.
StatusRoutines LibraryStatusRoutines() {
    StatusRoutines r;
    r.get_com = &zr_get_com;
    r.get_mod = &zr_get_mod;
    r.get_pmd = &zr_get_pmd;
    r.get_jou = &zr_get_jou;
    r.get_agl = &zr_get_agl;
    r.get_xyz = &zr_get_xyz;
    r.get_ypr = &zr_get_ypr;
    r.get_lgh = &zr_get_lgh;
    r.get_tar = &zr_get_tar;
    r.get_key = &zr_get_key;
    r.get_idn = &zr_get_idn;
    r.get_num = &zr_get_num;
    r.get_dio = &zr_get_dio;
    r.get_err = &zr_get_err;
    r.sav_sts = &zr_sav_sts;
    r.get_sav = &zr_get_sav;
    r.mon_pnt = &zr_mon_pnt;
    return r;
}

// Replaces the whole table, not single slots. A slot left null makes each tick stop at the step
// that needs it, so the fields of later steps are no longer refreshed.
void SetStatusRoutines(const StatusRoutines& routines) {
    current_routines() = routines;
}

// Returns the live table rather than a copy, so a later SetStatusRoutines shows through a
// reference already held.
const StatusRoutines& CurrentStatusRoutines() {
    return current_routines();
}

QString ModeText(int32_t mode) {
    // The range test guards the array access. Modes such as -1 or 35 show the same blanks as modes
    // 0 and 16.
    if (mode < 0 || mode >= static_cast<int32_t>(kModeTexts.size())) return QLatin1String(kNoModeText);
    return QLatin1String(kModeTexts[static_cast<std::size_t>(mode)]);
}

QString RedundancyText(int32_t joint_mode) {
    // A code that is not in the table, including the 0 the tick starts from, falls through to the
    // blank text.
    for (const RedundancyEntry& e : kRedundancyTexts) {
        if (e.code == joint_mode) return QLatin1String(e.text);
    }
    return QLatin1String(kNoRedundancyText);
}

// The order matters: the controls are created before the form is handed to the menu and wiring
// routines, and Timer1 comes last because its tick uses both the controls and a popup menu item.
MainForm::MainForm() : SingleForm(QStringLiteral("MainForm")) {
    BuildControls();
    BuildPopupMenus(this);
    WirePanelButtons(*this);
    WireFunctionKeys(*this);
    // Runs from the moment the form is loaded.
    Timer1 = AddTimer(this, QStringLiteral("Timer1"), 100, true, [this] { Tick(); });
}

// Creates the controls as direct children of the form, with positions in twips measured from the
// form. Labels and buttons that are used again are bound to members or control arrays; fixed
// captions are simply left to their parent.
void MainForm::BuildControls() {
    SetCaption(QStringLiteral("TAVO"));
    SetFixedBorder(9825, 9210);
    // CustomizeWindowHint makes the title bar follow the single button hints, so the close button
    // stays and minimise and maximise go. Changing the flags hides a window already on screen, so
    // this belongs here, before show().
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    SetBackColor(this, kColorPanelBack);
    // Set on the form, this font reaches the child widgets by inheritance. The banner, the mode
    // texts and a few others start from a copy and set their own size.
    QFont panel_font = font();
    panel_font.setPixelSize(11);
    setFont(panel_font);

    // Banner, icon and the mode row.
    Label11.Bind(this, QStringLiteral("Label11"),
                 add_label(this, QStringLiteral("ZR70"), 120, 0, 8895, 330, Qt::AlignCenter));
    SetForeColor(Label11.get(), kColorWhite);
    SetBackColor(Label11.get(), kColorBlue);
    QFont banner_font = panel_font;
    banner_font.setPixelSize(14);
    banner_font.setBold(true);
    banner_font.setItalic(true);
    Label11->setFont(banner_font);
    // Picture1 is a label that starts empty; step 1 of the tick gives it its pixmap.
    Picture1.Bind(this, QStringLiteral("Picture1"),
                  add_label(this, QString(), 9120, 0, 480, 480, Qt::AlignCenter));

    QFont mode_font = panel_font;
    mode_font.setPixelSize(10);
    Label13.Bind(this, QStringLiteral("Label13"),
                 add_label(this, QLatin1String(kNoModeText), 120, 360, 4425, 285));
    SetForeColor(Label13.get(), kColorRed);
    SetBackColor(Label13.get(), kColorWhite);
    Label13->setFont(mode_font);
    Label14.Bind(this, QStringLiteral("Label14"),
                 add_label(this, QLatin1String(kNoRedundancyText), 4590, 360, 3420, 285));
    SetForeColor(Label14.get(), kColorBlue);
    SetBackColor(Label14.get(), kColorWhite);
    Label14->setFont(mode_font);
    Label32.Bind(this, QStringLiteral("Label32"), add_label(this, QString(), 8040, 360, 600, 285));
    Label33.Bind(this, QStringLiteral("Label33"),
                 add_label(this, QString(), 8640, 360, 450, 285, Qt::AlignRight | Qt::AlignVCenter));

    // The button grid.
    Frame1.Bind(this, QStringLiteral("Frame1"), new QFrame(this));
    Frame1->setFrameShape(QFrame::Box);
    SetTwipsGeometry(Frame1.get(), 120, 570, 9585, 3915);
    Command1.Init(this, QStringLiteral("Command1"));
    constexpr std::array<int32_t, 5> columns = {360, 2180, 4000, 5820, 7640};
    constexpr std::array<int32_t, 7> rows = {840, 1340, 1840, 2340, 2840, 3340, 3840};
    for (int i = 0; i < 38; ++i) {
        auto* button = Command1.Add(i, new WrappingButton(QLatin1String(kButtonCaptions[i]), this));
        int32_t left = 0, top = 0, width = 1815;
        // Buttons 0 to 32 fill the grid downwards, seven to a column. Index 9 gives 9 / 7 = 1 and
        // 9 % 7 = 2, so left 2180 and top 1840; index 32 lands in the last column at top 2840.
        if (i < 33) {
            left = columns[static_cast<std::size_t>(i / 7)];
            top = rows[static_cast<std::size_t>(i % 7)];
        }
        // Buttons 33 and 34 share one grid cell under button 32: 7640 + 900 leaves a gap of 10
        // twips to 8550, and 8550 + 905 = 9455 meets the right edge of the full-width buttons.
        if (i == 33) {
            left = 7640, top = 3340, width = 900;
        } else if (i == 34) {
            left = 8550, top = 3340, width = 905;
        } else if (i >= 35) {
            // Three buttons share the bottom cell of the last column, at 7640, 8245 and 8850, each
            // 600 wide with 5 twips between them.
            left = 7640 + 605 * (i - 35), top = 3840, width = 600;
        }
        SetTwipsGeometry(button, left, top, width, 495);
        if (i <= 15 || i == 18) SetBackColor(button, kColorGridButton);
        // Yellow marks the active mode button. This start colour agrees with the rows for play
        // mode 0, where button 32 is the yellow one.
        if (i == kFirstModeButton) SetBackColor(button, kColorYellow);
    }

    // Servo states, axis names, current and target angles.
    Label31.Init(this, QStringLiteral("Label31"));
    Label5.Init(this, QStringLiteral("Label5"));
    Label2.Init(this, QStringLiteral("Label2"));
    Label4.Init(this, QStringLiteral("Label4"));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    add_label(this, QStringLiteral("Current"), 120, 5280, 1000);
    add_label(this, QStringLiteral("Target"), 120, 5520, 1000);
    // Seven columns are built whatever the arm; ShowSubForm greys the S3 column when AxisCount is
    // 6. The servo label starts 120 twips further left than the numbers but is as much wider, so
    // both end at 2160 + 1200 * i.
    for (int i = 0; i < 7; ++i) {
        auto* servo = Label31.Add(i, add_label(this, QStringLiteral("Servo OFF"), 1080 + 1200 * i, 4680, 1080,
                                               285, Qt::AlignCenter));
        make_bordered(servo);
        SetBackColor(servo, kColorButtonFace);
        Label5.Add(i, add_label(this, QLatin1String(kAxisCaptions[static_cast<std::size_t>(i)]),
                                1200 + 1200 * i, 5040, 960, kRowHeight, right));
        Label2.Add(i, add_label(this, QStringLiteral("0.0"), 1200 + 1200 * i, 5280, 960, kRowHeight, right));
        Label4.Add(i, add_label(this, QStringLiteral("0.0"), 1200 + 1200 * i, 5520, 960, kRowHeight, right));
    }

    // Tip: captions, current and target.
    Label10.Init(this, QStringLiteral("Label10"));
    Label8.Init(this, QStringLiteral("Label8"));
    Label9.Init(this, QStringLiteral("Label9"));
    add_label(this, QStringLiteral("Current"), 120, 6120, 1000);
    add_label(this, QStringLiteral("Target"), 120, 6360, 1000);
    for (int i = 0; i < 7; ++i) {
        const int32_t x = kTipColumns[static_cast<std::size_t>(i)];
        Label10.Add(i, add_label(this, QLatin1String(kTipCaptions[static_cast<std::size_t>(i)]), x - 120,
                                 5880, 1080, kRowHeight, right));
        // The start texts have the decimals the tick will use: one for Length at index 3, three
        // for the others.
        Label8.Add(i, add_label(this, i == 3 ? QStringLiteral("0.0") : QStringLiteral("0.000"), x - 120, 6120,
                                1080, kRowHeight, right));
    }
    for (int i = 0; i < 6; ++i) {
        // There is no target for Length, so Label9 has six entries and skips that column: index 3
        // takes column 4 and stands under Yaw.
        const int32_t x = kTipColumns[static_cast<std::size_t>(i < 3 ? i : i + 1)];
        Label9.Add(i, add_label(this, QStringLiteral("0.000"), x - 120, 6360, 1080, kRowHeight, right));
    }

    // Teaching information and digital I/O.
    add_label(this, QStringLiteral("Teaching information"), 120, 6600, 2400);
    add_label(this, QStringLiteral("Active key"), 240, 6840, 1320);
    Label16.Bind(this, QStringLiteral("Label16"), add_label(this, QStringLiteral("-"), 1560, 6840, 600));
    add_label(this, QStringLiteral("Current ID"), 2280, 6840, 1200);
    Label17.Bind(this, QStringLiteral("Label17"), add_label(this, QStringLiteral("-"), 3480, 6840, 720));
    add_label(this, QStringLiteral("Numbers of active data"), 240, 7080, 2400);
    Label18.Bind(this, QStringLiteral("Label18"), add_label(this, QStringLiteral("-"), 2640, 7080, 720));
    Label24.Init(this, QStringLiteral("Label24"));
    Label24.Add(0, add_label(this, QStringLiteral("System"), 7800, 6600, 1860, kRowHeight, Qt::AlignCenter));
    Label24.Add(1, add_label(this, QStringLiteral("Extend"), 4920, 6600, 2820, kRowHeight, Qt::AlignCenter));
    add_label(this, QStringLiteral("DI"), 4440, 6840, 420);
    add_label(this, QStringLiteral("DO"), 4440, 7080, 420);
    Label20.Init(this, QStringLiteral("Label20"));
    Label21.Init(this, QStringLiteral("Label21"));
    // A fixed-pitch font gives "*" and "-" the same width, so a channel keeps its place in the row
    // when its state changes.
    QFont io_font(QStringLiteral("DejaVu Sans Mono"));
    io_font.setPixelSize(11);
    for (int i = 0; i < 5; ++i) {
        const int32_t x = kIoColumns[static_cast<std::size_t>(i)];
        Label20
            .Add(i, add_label(this, QStringLiteral("--------"), x, 6840, 900, kRowHeight, Qt::AlignCenter))
            ->setFont(io_font);
        Label21
            .Add(i, add_label(this, QStringLiteral("--------"), x, 7080, 900, kRowHeight, Qt::AlignCenter))
            ->setFont(io_font);
    }

    // Comment, project and error rows.
    QLabel* comment_caption = add_label(this, QStringLiteral("Current point comment"), 120, 7380, 1440, 420);
    comment_caption->setWordWrap(true);
    QFont caption_font = panel_font;
    caption_font.setPixelSize(10);
    comment_caption->setFont(caption_font);
    Label28.Bind(this, QStringLiteral("Label28"), add_label(this, QString(), 1560, 7440, 8055, 300));
    add_label(this, QStringLiteral("Project name"), 120, 7800, 1440, 300);
    Label35.Bind(this, QStringLiteral("Label35"), add_label(this, QString(), 1560, 7800, 8055, 300));
    add_label(this, QStringLiteral("Error"), 120, 8160, 1440, 300);
    Label30.Bind(this, QStringLiteral("Label30"), add_label(this, QString(), 1560, 8160, 8055, 300));
    for (QLabel* field : {Label28.get(), Label35.get(), Label30.get()}) {
        make_bordered(field);
        SetBackColor(field, kColorWhite);
    }
    SetForeColor(Label30.get(), kColorBlack);

    // The function-key bar; "Exit" is the form's cancel button.
    Command48.Init(this, QStringLiteral("Command48"));
    for (int i = 0; i < 12; ++i) {
        const KeyButton& key = kKeyButtons[static_cast<std::size_t>(i)];
        auto* button = Command48.Add(i, new WrappingButton(QLatin1String(key.caption), this));
        SetTwipsGeometry(button, key.left, 8520, 735, 495);
        SetBackColor(button, kColorLightGreen);
    }
    // This needs Command48(11), so it has to follow the loop that creates the keys.
    SetCancelButton(Command48(11));
    // Puts the frame at the bottom of the stacking order, so that it neither covers the widgets in
    // its area nor takes their mouse clicks.
    Frame1->lower();
}

// Adapts the panel to the arm and shows it. ArmNo, AxisCount and UserDioPresent must hold their
// final values before the call, since the caption, the library queries and the greyed controls
// depend on them.
void MainForm::ShowSubForm() {
    raise();
    SetCaption(QStringLiteral("TAVO[ARM%1]").arg(ArmNo));
    float version = 0.0f;
    CallRoutine(&zr_get_ver, ArmNo, &version);

    // This text stands when the file below cannot be opened or is empty.
    QString version_line = QStringLiteral("Ver.3.00");
    // The path is relative to the current directory of the process, not to the folder of the
    // program.
    QFile version_file(QDir::current().filePath(QStringLiteral("../VERSION")));
    // An empty file has no first line to read: the default stays.
    if (version_file.open(QIODevice::ReadOnly) && !version_file.atEnd()) {
        // At most 4096 bytes are read. The loop then strips the line end one character at a time,
        // so a line ending in CR LF loses both.
        QByteArray line = version_file.readLine(4096);
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        version_line = FromAnsi(line.constData(), static_cast<std::size_t>(line.size()));
    }
    Label11->setText(QStringLiteral("ZR70 ") + version_line + QStringLiteral(" (for QVK-C4602:Ver.") +
                     FormatFixed(version, 2) + QStringLiteral(")"));

    // Index 2 is S3, and buttons 6 and 13 are the two redundant-axis functions. The controls are
    // only switched off here, with no branch that switches them on again. A count other than 6 or
    // 7 leaves Label32 empty.
    if (AxisCount == 6) {
        Label31(2)->setText(QString());
        Label31(2)->setEnabled(false);
        Command1(13)->setEnabled(false);
        Command1(6)->setEnabled(false);
        Label5(2)->setEnabled(false);
        Label2(2)->setEnabled(false);
        Label4(2)->setEnabled(false);
        Label32->setText(QStringLiteral("6 axes"));
    } else if (AxisCount == 7) {
        Label32->setText(QStringLiteral("7 axes"));
    }
    // Without the user's I/O, fields 1 to 4 and the "Extend" heading are greyed, and index 0 stays
    // as it is. The tick still writes the texts of greyed fields.
    if (UserDioPresent == 0) {
        for (int i = 1; i <= 4; ++i) {
            Label20(i)->setEnabled(false);
            Label21(i)->setEnabled(false);
        }
        Label24(1)->setEnabled(false);
    }

    // The library stores a NUL behind the 128 bytes of the name.
    char project[kProjectNameBuffer] = {};
    CallRoutine(&zr_get_prj, ArmNo, project);
    Label35->setText(FromAnsi(project, kProjectNameBytes));

    // -1 stands for enabled and 0 for disabled. ApplyModeButtons tests for exactly these two
    // values, so storing 1 here would make the ByPanel cells switch their buttons off.
    MainPanelEnabled = -1;
    const int32_t left = GetSettingNumber(QStringLiteral("TAVO"), QStringLiteral("WindowsPosition"),
                                          QStringLiteral("Left"), 0);
    const int32_t top =
        GetSettingNumber(QStringLiteral("TAVO"), QStringLiteral("WindowsPosition"), QStringLiteral("Top"), 0);
    MoveTwips(this, left, top);
    // Runs after MoveTwips, because pos() must already hold the stored position when it is
    // clamped.
    move(forms::ClampToScreen(pos(), frameGeometry().size()));
    InstallMsgBoxHook(this);
    show();
}

void MainForm::OnUnload() {
    MainForm_Unload(*this);
}

void MainForm::closeEvent(QCloseEvent* event) {
    // A nonzero answer refuses the closing: the event is ignored and the window stays open.
    // Otherwise the base class goes on with the close.
    if (MainForm_QueryUnload(0)) {
        event->ignore();
        return;
    }
    Form::closeEvent(event);
}

// Called by Timer1. The result of TickSteps is dropped, so a tick that ends early shows no
// message, and the next one starts again at step 1.
void MainForm::Tick() {
    // A failing step ends the tick; the fields after it keep their contents.
    TickSteps();
}

// Sets the mode buttons for arm mode m and play mode p. The tables are applied only on a change,
// found by comparing with PreviousPlayMode and PreviousArmMode, so the caller must update those
// two after this call.
void MainForm::ApplyModeButtons(int32_t m, int32_t p) {
    auto apply = [this](const ModeRow& row) {
        for (int k = 0; k < 6; ++k) {
            QPushButton* button = Command1(kFirstModeButton + k);
            const Cell cell = row[static_cast<std::size_t>(k)];
            paint_button(button, cell.paint);
            if (cell.enable == Enable::On) button->setEnabled(true);
            if (cell.enable == Enable::Off) button->setEnabled(false);
            // Read when the row is applied; a later change of MainPanelEnabled does not by itself
            // alter the button.
            if (cell.enable == Enable::ByPanel) button->setEnabled(MainPanelEnabled == -1);
        }
    };
    // Guards the table index. With a play mode outside 0 to 3 no row is applied and the colours
    // stay, but the plain enabling and disabling below still takes place.
    const bool known_play_mode = p >= 0 && p <= 3;
    if (m == 3) {
        // In brake stop with the panel disabled, the file button and all six mode buttons are
        // switched off on every tick, whether or not a mode has changed.
        if (MainPanelEnabled == 0) {
            Command1(kFileButton)->setEnabled(false);
            for (int i = kFirstModeButton; i <= 37; ++i) Command1(i)->setEnabled(false);
        } else {
            Command1(kFileButton)->setEnabled(true);
            // Between changes the function keys and mode buttons keep whatever state other code
            // gave them. When play mode goes from 0 to 2, for example, row 2 enables all six and
            // paints buttons 34 and 36 yellow.
            if (PendantState == 0 && (p != PreviousPlayMode || m != PreviousArmMode)) {
                for (int i = 0; i < 12; ++i) Command48(i)->setEnabled(true);
                if (known_play_mode) apply(kBrakeStopTable[static_cast<std::size_t>(p)]);
            }
        }
    } else {
        // These four stay off outside brake stop. That is why the first three cells of the table
        // rows used below only repaint, with their enabled state kept. A change of arm mode alone
        // applies no row.
        for (int i : {kFileButton, 32, 33, 34}) Command1(i)->setEnabled(false);
        if (p != PreviousPlayMode && known_play_mode) apply(kOtherModesTable[static_cast<std::size_t>(p)]);
    }
}

// Runs one refresh of the panel. Each step checks its routines, reads into zeroed locals and
// writes its fields; the first failure returns false, and later fields keep their old contents.
// Steps share results: c from step 1 is used in step 3, and the error code, its text and the
// status words from steps 10 and 11 go into the log in step 12.
bool MainForm::TickSteps() {
    const StatusRoutines& r = CurrentStatusRoutines();

    // 1. Communication icon (kept pictures, never read from disk here).
    if (r.get_com == nullptr) return false;
    // Starting from 0 means that a call which stores nothing shows the stop icon. A value other
    // than 0, 1 or 2 leaves the last picture in place.
    int32_t c = 0;
    r.get_com(ArmNo, &c);
    if (c == 0) {
        Picture1->setPixmap(StatusIconPixmap(StatusIcon::Stop));
    } else if (c == 1 || c == 2) {
        // One picture per tick: phase 1 shows the "on" picture and sets the phase to 0, and the
        // next tick shows "off" and sets it back to 1. States 1 and 2 share the phase.
        const bool on = IconBlinkPhase == 1;
        const StatusIcon icon = c == 1 ? (on ? StatusIcon::ArmOn : StatusIcon::ArmOff)
                                       : (on ? StatusIcon::SimOn : StatusIcon::SimOff);
        Picture1->setPixmap(StatusIconPixmap(icon));
        IconBlinkPhase = on ? 0 : 1;
    }

    // 2. Mode text.
    if (r.get_mod == nullptr) return false;
    int32_t m = 0;
    r.get_mod(ArmNo, &m);
    Label13->setText(ModeText(m));

    // 3. Mode buttons.
    if (r.get_pmd == nullptr) return false;
    int32_t p = 0;
    r.get_pmd(ArmNo, &p);
    // Must come before the two assignments below: once the previous values equal p and m, no
    // change could be detected.
    ApplyModeButtons(m, p);
    PreviousPlayMode = p;
    PreviousArmMode = m;
    // Has to follow ApplyModeButtons, which may just have enabled this button, as the brake stop
    // rows for play modes 1 to 3 do.
    if (c == 2) Command1(kPendantButton)->setEnabled(false);
    // The play mode is read afresh for the menu item. PreviousPlayMode keeps the first reading, so
    // a change between the two reads is still noticed by the next tick.
    r.get_pmd(ArmNo, &p);
    SetPanelMenuItemEnabled(PanelTarget::PlaybackMenu, 3, p == 0);

    // 4. Redundancy text; a six-axis arm leaves the code as it was.
    if (r.get_jou == nullptr) return false;
    // Because the variable starts at 0, a call that leaves it alone gives the blank text in
    // Label14.
    int32_t j = 0;
    r.get_jou(ArmNo, &j);
    Label14->setText(RedundancyText(j));

    // 5. Current angles.
    if (r.get_agl == nullptr) return false;
    float angles[7] = {};
    r.get_agl(ArmNo, angles);
    for (int i = 0; i < 7; ++i) {
        // Labels before the failing one already show the new angles; the failing one and those
        // after it keep the old.
        if (!show_degrees(Label2(i), angles[i], 1)) return false;
    }

    // 6. Tip.
    if (r.get_xyz == nullptr || r.get_ypr == nullptr || r.get_lgh == nullptr) return false;
    float xyz[3] = {};
    r.get_xyz(ArmNo, xyz);
    for (int i = 0; i < 3; ++i) {
        if (!show_number(Label8(i), xyz[i], 3)) return false;
    }
    float ypr[3] = {};
    r.get_ypr(ArmNo, ypr);
    for (int i = 0; i < 3; ++i) {
        // Offset 4 steps over Label8(3), which holds the length written below.
        if (!show_degrees(Label8(4 + i), ypr[i], 3)) return false;
    }
    float length = 0.0f;
    r.get_lgh(ArmNo, &length);
    if (!show_number(Label8(3), length, 1)) return false;

    // 7. Targets: angles 0-6, the pose 7-18 (row-major, position in column 3), yaw/pitch/roll 19-21.
    if (r.get_tar == nullptr) return false;
    float target[22] = {};
    r.get_tar(ArmNo, target);
    for (int i = 0; i < 7; ++i) {
        if (!show_degrees(Label4(i), target[i], 1)) return false;
    }
    for (int i = 0; i < 3; ++i) {
        // The pose has rows of four, so column 3 of row i is element 7 + 4 * i + 3: elements 10,
        // 14 and 18 for X, Y and Z.
        if (!show_number(Label9(i), target[7 + 4 * i + 3], 3)) return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!show_degrees(Label9(3 + i), target[19 + i], 3)) return false;
    }

    // 8. Teaching information.
    if (r.get_key == nullptr || r.get_idn == nullptr || r.get_num == nullptr) return false;
    int32_t k = 0, d = 0, n = 0;
    r.get_key(ArmNo, &k);
    r.get_idn(ArmNo, &d);
    r.get_num(ArmNo, &n);
    // Key 0 means that no key is active; the ID and the count are then shown as "-" whatever the
    // calls returned.
    if (k != 0) {
        Label16->setText(QString::number(k));
        Label17->setText(QString::number(d));
        Label18->setText(QString::number(n));
    } else {
        for (QLabel* l : {Label16.get(), Label17.get(), Label18.get()}) l->setText(QStringLiteral("-"));
    }

    // 9. Digital I/O: eight characters, channel 7 first.
    if (r.get_dio == nullptr) return false;
    struct IoField {
        QLabel* label;
        int32_t board;
        int32_t port;
    };
    // Each DO field uses the board of the DI field with the same index, and its port plus 8.
    // Indexes 0 and 1 are on board 0, 2 to 4 on board 1.
    const IoField io_fields[10] = {
        {Label20(0), 0, 0}, {Label20(1), 0, 1}, {Label20(2), 1, 0}, {Label20(3), 1, 1}, {Label20(4), 1, 2},
        {Label21(0), 0, 8}, {Label21(1), 0, 9}, {Label21(2), 1, 8}, {Label21(3), 1, 9}, {Label21(4), 1, 10},
    };
    for (const IoField& f : io_fields) {
        QString bits;
        // Counting down puts channel 7 leftmost: with only channels 3 and 0 set, the text is
        // "----*--*". Ten fields of eight channels make 80 calls per tick.
        for (int channel = 7; channel >= 0; --channel) {
            int32_t bit = 0;
            r.get_dio(ArmNo, f.board, f.port, channel, &bit);
            bits += bit != 0 ? QLatin1Char('*') : QLatin1Char('-');
        }
        f.label->setText(bits);
    }

    // 10. Error text and colours.
    if (r.get_err == nullptr) return false;
    int32_t e = 0;
    r.get_err(ArmNo, &e);
    const QString error_text = ErrorText(e);
    Label30->setText(error_text);
    // The lower range must be tested first, since its codes are also below -1000. Here the error
    // text turns red, and codes -2020 to -2026 also mark one axis: -2022 gives i = 2, the S3
    // angle.
    if (e < -2000) {
        SetForeColor(Label30.get(), kColorRed);
        for (int i = 0; i < 7; ++i) {
            if (e == -2020 - i) SetForeColor(Label2(i), kColorRed);
        }
    } else if (e < -1000) {
        SetForeColor(Label30.get(), kColorBlue);
        for (int i = 0; i < 7; ++i) {
            // Same scheme in blue for -1020 to -1026: -1025 gives i = 5 and marks W1.
            if (e == -1020 - i) SetForeColor(Label2(i), kColorBlue);
        }
    } else {
        // A marked angle goes back to black only here, so it stays coloured until a code of -1000
        // or above is read.
        for (int i = 0; i < 7; ++i) SetForeColor(Label2(i), kColorBlack);
    }

    // 11. Servo driver status words in the axis names' tool tips.
    if (r.sav_sts == nullptr) return false;
    // Words 0 to 6 belong to the axes in label order, word 7 to the master driver. The array
    // outlives this step because the log line below uses it too.
    int32_t words[8] = {};
    r.sav_sts(ArmNo, words);
    for (int i = 0; i < 7; ++i) {
        Label5(i)->setToolTip(QStringLiteral("0x") + HexWord(words[7]) +
                              QStringLiteral(":master servo driver status") + QStringLiteral("  0x") +
                              HexWord(words[i]) + QStringLiteral(":servo driver status"));
    }

    // 12. A new error goes to the day's log once; a failing log ends the tick
    // before the error is taken as seen, so the next tick tries again.
    if (e != 0 && e != PreviousErrorCode) {
        // Leaving here also skips steps 13 to 17 for this tick.
        if (AppendErrorLogLine(StartFolder, ErrorLogText(e, error_text, words)) != kLogOk) return false;
    }
    // Stores 0 as well, so an error that clears and then returns with the same code counts as new
    // and is logged again.
    PreviousErrorCode = e;

    // 13. F7 caption.
    if (Command48(6)->text() != TeachingKeyCaption) Command48(6)->setText(TeachingKeyCaption);

    // 14. Servo labels (S3 only on a seven-axis arm).
    if (r.get_sav == nullptr) return false;
    int32_t s = 0;
    r.get_sav(ArmNo, &s);
    for (int i = 0; i < 7; ++i) {
        // Skipping index 2 keeps the empty text that ShowSubForm gave the S3 label on a six-axis
        // arm.
        if (i == 2 && AxisCount != 7) continue;
        // Bit i stands for axis i: s = 5 has bits 0 and 2 set, so S1 and S3 show "Servo ON" and
        // the others "Servo OFF".
        const bool on = (s & (1 << i)) != 0;
        Label31(i)->setText(on ? QStringLiteral("Servo ON") : QStringLiteral("Servo OFF"));
        SetBackColor(Label31(i), on ? kColorLightGreen : kColorButtonFace);
    }

    // 15. Comment of the point being played.
    if (r.mon_pnt == nullptr) return false;
    // Zeroed first, so that a call which stores nothing leaves no stray bytes in the comment.
    TeachingPoint point{};
    r.mon_pnt(ArmNo, &point);
    Label28->setText(FromAnsi(point.comment, sizeof point.comment));

    // 16. Six axes.
    if (AxisCount == 6) {
        // ShowSubForm switched these two off once. Repeating it at the end of the tick overrides
        // anything that enabled them in the meantime.
        Command1(13)->setEnabled(false);
        Command1(6)->setEnabled(false);
    }

    // 17. Dialog anchor.
    UpdateDialogAnchor(this, Frame1.get());
    // Reached only when all the steps have run; a tick that ended early has not updated the dialog
    // anchor either.
    return true;
}

}  // namespace zr70::console
