// The main panel: its design table, its opening after start-up and its timer.
#include "console/panel/main_form.hpp"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <array>

#include "console/core/ansi_text.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/panel/function_keys.hpp"
#include "console/panel/panel_buttons.hpp"
#include "console/panel/popup_menus.hpp"
#include "console/panel/status_loop.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

// ---- Texts ------------------------------------------------------------------

constexpr const char* kNoModeText = "                                                                    ";
// The blanks cannot be counted by eye, so an edit that changes their number stops the build here.
// The text is Label13's starting content and also stands for modes 0 and 16 and for mode numbers
// outside the table.
static_assert(std::char_traits<char>::length(kNoModeText) == 68);
constexpr const char* kNoRedundancyText = "                ";
// The same guard for the shorter blank text, which is Label14's starting content and the answer of
// RedundancyText for a code it does not know.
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

// Code and text are kept as pairs because the codes start at 840. The mode texts above need no
// code, since their place in the array is the mode number.
struct RedundancyEntry {
    int32_t code;
    // Points to a string literal, which lives as long as the program, so nothing has to be freed.
    const char* text;
};
// The length is part of the type: a sixth row needs the 5 raised as well, or the build fails. The
// order of the rows does not matter, because RedundancyText searches by code.
constexpr std::array<RedundancyEntry, 5> kRedundancyTexts = {{
    {840, "(All axis control)"},
    {841, "(Tip position/orientation restricting control)"},
    {842, "(S3 axis restricting control)"},
    {843, "(S3 axis interpolation control)"},
    {844, "(S3 axis fixed control)"},
}};

using namespace design;

// The panel's controls, as designed (twips).
constexpr ControlDesign kMainFormControls[] = {
    // Banner, icon and the mode row.
    Label("Label11", -1, 120, 0, 8895, 330, "ZR70", kAlignCenter | kBold | kItalic)
        .Colors(kColorWhite, kColorBlue)
        .Font(14),
    Picture("Picture1", -1, 9120, 0, 480, 480),
    Label("Label13", -1, 120, 360, 4425, 285, kNoModeText).Colors(kColorRed, kColorWhite).Font(10),
    Label("Label14", -1, 4590, 360, 3420, 285, kNoRedundancyText).Colors(kColorBlue, kColorWhite).Font(10),
    Label("Label32", -1, 8040, 360, 600, 285, ""),
    Label("Label33", -1, 8640, 360, 450, 285, "", kAlignRight),
    // The button grid: five columns of seven, the mode buttons at the right end.
    BoxFrame("Frame1", -1, 120, 570, 9585, 3915, kLowered),
    Button("Command1", 0, 360, 840, 1815, 495, "Each axis servo ON").Back(kColorGridButton),
    Button("Command1", 1, 360, 1340, 1815, 495, "Each axis motion").Back(kColorGridButton),
    Button("Command1", 2, 360, 1840, 1815, 495, "Home position motion").Back(kColorGridButton),
    Button("Command1", 3, 360, 2340, 1815, 495, "Escape position motion").Back(kColorGridButton),
    Button("Command1", 4, 360, 2840, 1815, 495, "Safety Position Motion").Back(kColorGridButton),
    Button("Command1", 5, 360, 3340, 1815, 495, "Rotational direction of axis").Back(kColorGridButton),
    Button("Command1", 6, 360, 3840, 1815, 495, "Motion of redundant axis (elbow)").Back(kColorGridButton),
    Button("Command1", 7, 2180, 840, 1815, 495, "Base position deviation").Back(kColorGridButton),
    Button("Command1", 8, 2180, 1340, 1815, 495, "Base orientation deviation").Back(kColorGridButton),
    Button("Command1", 9, 2180, 1840, 1815, 495, "Tip position deviation").Back(kColorGridButton),
    Button("Command1", 10, 2180, 2340, 1815, 495, "Tip orientation deviation").Back(kColorGridButton),
    Button("Command1", 11, 2180, 2840, 1815, 495, "absolute position/orientation").Back(kColorGridButton),
    Button("Command1", 12, 2180, 3340, 1815, 495, "Position/orientation\ndirection").Back(kColorGridButton),
    Button("Command1", 13, 2180, 3840, 1815, 495, "Redundant axis control mode").Back(kColorGridButton),
    Button("Command1", 14, 4000, 840, 1815, 495, "Move current point").Back(kColorGridButton),
    Button("Command1", 15, 4000, 1340, 1815, 495, "Playback operation").Back(kColorGridButton),
    Button("Command1", 16, 4000, 1840, 1815, 495, "PB attribution"),
    Button("Command1", 17, 4000, 2340, 1815, 495, "Teaching point attribution"),
    Button("Command1", 18, 4000, 2840, 1815, 495, "Tip position offset").Back(kColorGridButton),
    Button("Command1", 19, 4000, 3340, 1815, 495, "Coordinate conversion matrix"),
    Button("Command1", 20, 4000, 3840, 1815, 495, "Teaching point data file"),
    Button("Command1", 21, 5820, 840, 1815, 495, "Change current point"),
    Button("Command1", 22, 5820, 1340, 1815, 495, "Teaching point  Add"),
    Button("Command1", 23, 5820, 1840, 1815, 495, "Teaching point  Delete"),
    Button("Command1", 24, 5820, 2340, 1815, 495, "Teaching point  Replace"),
    Button("Command1", 25, 5820, 2840, 1815, 495, "Real time velocity"),
    Button("Command1", 26, 5820, 3340, 1815, 495, "Digital I/O (DIO)"),
    Button("Command1", 27, 5820, 3840, 1815, 495, "Interfered area"),
    Button("Command1", 28, 7640, 840, 1815, 495, "Arm Mounting direction"),
    Button("Command1", 29, 7640, 1340, 1815, 495, "Modify defaults"),
    Button("Command1", 30, 7640, 1840, 1815, 495, "Direct Teaching"),
    Button("Command1", 31, 7640, 2340, 1815, 495, "TRAXEL"),
    Button("Command1", 32, 7640, 2840, 1815, 495, "Play mode").Back(kColorYellow),
    Button("Command1", 33, 7640, 3340, 900, 495, "Pendant"),
    Button("Command1", 34, 8550, 3340, 905, 495, "Teaching\nmode"),
    Button("Command1", 35, 7640, 3840, 600, 495, "Low"),
    Button("Command1", 36, 8245, 3840, 600, 495, "Mid"),
    Button("Command1", 37, 8850, 3840, 600, 495, "High"),
    // Servo states, axis names, current and target angles.
    Caption(120, 5280, 1000, 255, "Current"),
    Caption(120, 5520, 1000, 255, "Target"),
    Label("Label31", 0, 1080, 4680, 1080, 285, "Servo OFF", kAlignCenter | kBordered).Back(kColorButtonFace),
    Label("Label31", 1, 2280, 4680, 1080, 285, "Servo OFF", kAlignCenter | kBordered).Back(kColorButtonFace),
    Label("Label31", 2, 3480, 4680, 1080, 285, "Servo OFF", kAlignCenter | kBordered).Back(kColorButtonFace),
    Label("Label31", 3, 4680, 4680, 1080, 285, "Servo OFF", kAlignCenter | kBordered).Back(kColorButtonFace),
    Label("Label31", 4, 5880, 4680, 1080, 285, "Servo OFF", kAlignCenter | kBordered).Back(kColorButtonFace),
    Label("Label31", 5, 7080, 4680, 1080, 285, "Servo OFF", kAlignCenter | kBordered).Back(kColorButtonFace),
    Label("Label31", 6, 8280, 4680, 1080, 285, "Servo OFF", kAlignCenter | kBordered).Back(kColorButtonFace),
    Label("Label5", 0, 1200, 5040, 960, 255, "S1[deg]", kAlignRight),
    Label("Label5", 1, 2400, 5040, 960, 255, "S2[deg]", kAlignRight),
    Label("Label5", 2, 3600, 5040, 960, 255, "S3[deg]", kAlignRight),
    Label("Label5", 3, 4800, 5040, 960, 255, "E1[deg]", kAlignRight),
    Label("Label5", 4, 6000, 5040, 960, 255, "E2[deg]", kAlignRight),
    Label("Label5", 5, 7200, 5040, 960, 255, "W1[deg]", kAlignRight),
    Label("Label5", 6, 8400, 5040, 960, 255, "W2[deg]", kAlignRight),
    Label("Label2", 0, 1200, 5280, 960, 255, "0.0", kAlignRight),
    Label("Label2", 1, 2400, 5280, 960, 255, "0.0", kAlignRight),
    Label("Label2", 2, 3600, 5280, 960, 255, "0.0", kAlignRight),
    Label("Label2", 3, 4800, 5280, 960, 255, "0.0", kAlignRight),
    Label("Label2", 4, 6000, 5280, 960, 255, "0.0", kAlignRight),
    Label("Label2", 5, 7200, 5280, 960, 255, "0.0", kAlignRight),
    Label("Label2", 6, 8400, 5280, 960, 255, "0.0", kAlignRight),
    Label("Label4", 0, 1200, 5520, 960, 255, "0.0", kAlignRight),
    Label("Label4", 1, 2400, 5520, 960, 255, "0.0", kAlignRight),
    Label("Label4", 2, 3600, 5520, 960, 255, "0.0", kAlignRight),
    Label("Label4", 3, 4800, 5520, 960, 255, "0.0", kAlignRight),
    Label("Label4", 4, 6000, 5520, 960, 255, "0.0", kAlignRight),
    Label("Label4", 5, 7200, 5520, 960, 255, "0.0", kAlignRight),
    Label("Label4", 6, 8400, 5520, 960, 255, "0.0", kAlignRight),
    // Tip: captions, current and target.
    Caption(120, 6120, 1000, 255, "Current"),
    Caption(120, 6360, 1000, 255, "Target"),
    Label("Label10", 0, 1080, 5880, 1080, 255, "X[mm]", kAlignRight),
    Label("Label10", 1, 2280, 5880, 1080, 255, "Y[mm]", kAlignRight),
    Label("Label10", 2, 3480, 5880, 1080, 255, "Z[mm]", kAlignRight),
    Label("Label10", 3, 4800, 5880, 1080, 255, "Length[mm]", kAlignRight),
    Label("Label10", 4, 6000, 5880, 1080, 255, "Yaw[deg]", kAlignRight),
    Label("Label10", 5, 7200, 5880, 1080, 255, "Pitch[deg]", kAlignRight),
    Label("Label10", 6, 8400, 5880, 1080, 255, "Roll[deg]", kAlignRight),
    Label("Label8", 0, 1080, 6120, 1080, 255, "0.000", kAlignRight),
    Label("Label8", 1, 2280, 6120, 1080, 255, "0.000", kAlignRight),
    Label("Label8", 2, 3480, 6120, 1080, 255, "0.000", kAlignRight),
    Label("Label8", 3, 4800, 6120, 1080, 255, "0.0", kAlignRight),
    Label("Label8", 4, 6000, 6120, 1080, 255, "0.000", kAlignRight),
    Label("Label8", 5, 7200, 6120, 1080, 255, "0.000", kAlignRight),
    Label("Label8", 6, 8400, 6120, 1080, 255, "0.000", kAlignRight),
    Label("Label9", 0, 1080, 6360, 1080, 255, "0.000", kAlignRight),
    Label("Label9", 1, 2280, 6360, 1080, 255, "0.000", kAlignRight),
    Label("Label9", 2, 3480, 6360, 1080, 255, "0.000", kAlignRight),
    Label("Label9", 3, 6000, 6360, 1080, 255, "0.000", kAlignRight),
    Label("Label9", 4, 7200, 6360, 1080, 255, "0.000", kAlignRight),
    Label("Label9", 5, 8400, 6360, 1080, 255, "0.000", kAlignRight),
    // Teaching information and digital I/O (bytes (4) to (0) from left to right).
    Caption(120, 6600, 2400, 255, "Teaching information"),
    Caption(240, 6840, 1320, 255, "Active key"),
    Label("Label16", -1, 1560, 6840, 600, 255, "-"),
    Caption(2280, 6840, 1200, 255, "Current ID"),
    Label("Label17", -1, 3480, 6840, 720, 255, "-"),
    Caption(240, 7080, 2400, 255, "Numbers of active data"),
    Label("Label18", -1, 2640, 7080, 720, 255, "-"),
    Label("Label24", 0, 7800, 6600, 1860, 255, "System", kAlignCenter),
    Label("Label24", 1, 4920, 6600, 2820, 255, "Extend", kAlignCenter),
    Caption(4440, 6840, 420, 255, "DI"),
    Caption(4440, 7080, 420, 255, "DO"),
    Label("Label20", 0, 8760, 6840, 900, 255, "--------", kAlignCenter | kFixedPitch).Font(11),
    Label("Label20", 1, 7800, 6840, 900, 255, "--------", kAlignCenter | kFixedPitch).Font(11),
    Label("Label20", 2, 6840, 6840, 900, 255, "--------", kAlignCenter | kFixedPitch).Font(11),
    Label("Label20", 3, 5880, 6840, 900, 255, "--------", kAlignCenter | kFixedPitch).Font(11),
    Label("Label20", 4, 4920, 6840, 900, 255, "--------", kAlignCenter | kFixedPitch).Font(11),
    Label("Label21", 0, 8760, 7080, 900, 255, "--------", kAlignCenter | kFixedPitch).Font(11),
    Label("Label21", 1, 7800, 7080, 900, 255, "--------", kAlignCenter | kFixedPitch).Font(11),
    Label("Label21", 2, 6840, 7080, 900, 255, "--------", kAlignCenter | kFixedPitch).Font(11),
    Label("Label21", 3, 5880, 7080, 900, 255, "--------", kAlignCenter | kFixedPitch).Font(11),
    Label("Label21", 4, 4920, 7080, 900, 255, "--------", kAlignCenter | kFixedPitch).Font(11),
    // Comment, project and error rows.
    Caption(120, 7380, 1440, 420, "Current point comment", kWordWrap).Font(10),
    Label("Label28", -1, 1560, 7440, 8055, 300, "", kBordered).Back(kColorWhite),
    Caption(120, 7800, 1440, 300, "Project name"),
    Label("Label35", -1, 1560, 7800, 8055, 300, "", kBordered).Back(kColorWhite),
    Caption(120, 8160, 1440, 300, "Error"),
    Label("Label30", -1, 1560, 8160, 8055, 300, "", kBordered).Colors(kColorBlack, kColorWhite),
    // The function-key bar; "Exit" is the form's cancel button.
    Button("Command48", 0, 120, 8520, 735, 495, "Brake").Back(kColorLightGreen),
    Button("Command48", 1, 860, 8520, 735, 495, "Error clear").Back(kColorLightGreen),
    Button("Command48", 2, 1600, 8520, 735, 495, "Pause").Back(kColorLightGreen),
    Button("Command48", 3, 2340, 8520, 735, 495, "Restart").Back(kColorLightGreen),
    Button("Command48", 4, 3360, 8520, 735, 495, "Log Start").Back(kColorLightGreen),
    Button("Command48", 5, 4100, 8520, 735, 495, "Log End ").Back(kColorLightGreen),
    Button("Command48", 6, 4840, 8520, 735, 495, "Teaching").Back(kColorLightGreen),
    Button("Command48", 7, 5580, 8520, 735, 495, "PTP").Back(kColorLightGreen),
    Button("Command48", 8, 6600, 8520, 735, 495, "Servo").Back(kColorLightGreen),
    Button("Command48", 9, 7340, 8520, 735, 495, "Offset").Back(kColorLightGreen),
    Button("Command48", 10, 8080, 8520, 735, 495, "Comm").Back(kColorLightGreen),
    Button("Command48", 11, 8820, 8520, 735, 495, "Exit", kCancel).Back(kColorLightGreen),

};

}  // namespace

// Caption "TAVO", fixed border, no minimise or maximise buttons, grey.
const FormDesign kMainFormDesign{"TAVO", 9825, 9210, kColorPanelBack, 11, kControlBox | kFixedBorder};

// The mode is the index into kModeTexts: 13 gives "RMRC control status" with its number, while 16,
// -1 and 35 all give blanks. The array must therefore keep one entry for each number from 0 to 34.
// A dropped entry would still compile, but would move the later texts one mode down and leave a
// null pointer at the end.
QString ModeText(int32_t mode) {
    // The size is cast to a signed type so that both comparisons are made on signed numbers. The
    // check has to come before the access below, as operator[] of std::array does no range check
    // of its own.
    if (mode < 0 || mode >= static_cast<int32_t>(kModeTexts.size())) return QLatin1String(kNoModeText);
    return QLatin1String(kModeTexts[static_cast<std::size_t>(mode)]);
}

QString RedundancyText(int32_t joint_mode) {
    // A plain search from the first row: 842 gives "(S3 axis restricting control)". Codes without
    // a row, such as 839, fall through to the blank text, which clears what Label14 showed before.
    for (const RedundancyEntry& e : kRedundancyTexts) {
        if (e.code == joint_mode) return QLatin1String(e.text);
    }
    return QLatin1String(kNoRedundancyText);
}

MainForm::MainForm() : SingleForm(QStringLiteral("MainForm")) {
    // Has to run first, since the wiring below needs the controls to exist. In the table an index
    // of -1 marks a single control, and 0 upwards an element of a control array. Grid buttons 0 to
    // 32 fill columns of seven, 1820 twips apart with rows 500 apart: Command1(13) is column 1,
    // row 6, so left is 360 + 1820 = 2180 and top is 840 + 6 * 500 = 3840.
    BuildForm(*this, kMainFormDesign, kMainFormControls);
    BuildPopupMenus(this);
    WirePanelButtons(*this);
    // Keys without a wiring row are held disabled from here on. The timer follows as the last
    // step, so that its first tick finds the controls built and wired.
    WireFunctionKeys(*this);
    // The status loop runs from the moment the panel is loaded.
    Timer1 = AddTimer(this, QStringLiteral("Timer1"), 100, true, [this] { Tick(); });
}

// Fills in what the design table cannot know: arm number, versions, axis count, digital I/O,
// project name and window position. show() comes at the end, so the operator does not see the
// design's placeholder texts first. ArmNo, AxisCount and UserDioPresent must hold their final
// values before this is called.
void MainForm::ShowSubForm() {
    raise();
    SetCaption(QStringLiteral("TAVO[ARM%1]").arg(ArmNo));
    // Starts at zero, so the banner shows 0.00 if the library stores no version.
    float version = 0.0f;
    Zr().get_ver(ArmNo, &version);

    // This default stands whenever the version file cannot be opened or is empty; the panel opens
    // without any message in that case.
    QString version_line = QStringLiteral("Ver.3.00");
    // The path starts from the working directory, not from the folder of the program. Started in
    // "/opt/console/bin", the panel reads "/opt/console/VERSION"; started elsewhere, it looks
    // elsewhere.
    QFile version_file(QDir::current().filePath(QStringLiteral("../VERSION")));
    // An empty file has no first line to read: the default stays.
    if (version_file.open(QIODevice::ReadOnly) && !version_file.atEnd()) {
        // Only the first line counts, and the limit of 4096 bytes keeps a file without line ends
        // from being read whole. readLine keeps the line end, so the loop below strips it:
        // "Ver.3.10\r\n" loses two characters and a bare "\n" just one.
        QByteArray line = version_file.readLine(4096);
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        // The bytes go through the same ANSI conversion as the project name, with the length given
        // explicitly, so the text does not depend on a closing NUL.
        version_line = FromAnsi(line.constData(), static_cast<std::size_t>(line.size()));
    }
    // Two versions stand side by side: first the line from the file or the default, then the
    // number from get_ver with two decimals, so 1.2 appears as 1.20.
    Label11->setText(QStringLiteral("ZR70 ") + version_line + QStringLiteral(" (for QVK-C4602:Ver.") +
                     FormatFixed(version, 2) + QStringLiteral(")"));

    // A six-axis arm has no S3, the axis at index 2. Its column stays in place but is disabled, so
    // the other axes keep their indexes and W2 is still 6. The two buttons for the redundant axis,
    // 6 and 13, go with it. For a count other than 6 or 7, Label32 stays empty and nothing is
    // disabled.
    if (AxisCount == 6) {
        // The text is cleared as well, because the design gives this label "Servo OFF", which
        // would name a state for an axis that is not there.
        Label31(2)->setText(QString());
        Label31(2)->setEnabled(false);
        Command1(13)->setEnabled(false);
        Command1(6)->setEnabled(false);
        Label5(2)->setEnabled(false);
        Label2(2)->setEnabled(false);
        Label4(2)->setEnabled(false);
        Label32->setText(QStringLiteral("6 axes"));
    } else if (AxisCount == 7) {
        // With seven axes the design already fits, so only the label is set. Nothing in this
        // method enables the S3 controls again once they have been disabled.
        Label32->setText(QStringLiteral("7 axes"));
    }
    if (UserDioPresent == 0) {
        // The loop starts at 1 because byte 0 is the one under the "System" heading and stays in
        // use. Bytes 1 to 4, with their heading "Extend" in Label24(1), are greyed in both the DI
        // and the DO row.
        for (int i = 1; i <= 4; ++i) {
            Label20(i)->setEnabled(false);
            Label21(i)->setEnabled(false);
        }
        Label24(1)->setEnabled(false);
    }

    // The library stores a NUL behind the 128 bytes of the name.
    char project[kProjectNameBuffer] = {};
    // The buffer starts zeroed, so an empty name is shown if the library stores nothing.
    // frmOpenFolder::ClosingSteps repeats these two steps to bring Label35 up to date after a load
    // or a save.
    Zr().get_prj(ArmNo, project);
    Label35->setText(FromAnsi(project, kProjectNameBytes));

    // -1 means unlocked, the value frmOpenFolder passes to SetMainPanelEnabled when it closes; 0
    // is the locked state it sets while it is open.
    MainPanelEnabled = -1;
    // These are the names and the unit, twips, that MainForm_Unload writes. Without a stored value
    // both numbers are 0, which puts the window at the top left corner.
    const int32_t left = GetSettingNumber(QStringLiteral("TAVO"), QStringLiteral("WindowsPosition"),
                                          QStringLiteral("Left"), 0);
    const int32_t top =
        GetSettingNumber(QStringLiteral("TAVO"), QStringLiteral("WindowsPosition"), QStringLiteral("Top"), 0);
    // The stored twips are applied first, then the resulting pixel position is clamped. The order
    // is needed because the clamp works on pos(), and a position stored with another screen layout
    // could lie outside the present one.
    MoveTwips(this, left, top);
    move(forms::ClampToScreen(pos(), frameGeometry().size()));
    // Paired with RemoveMsgBoxHook, which MainForm_Unload calls before anything else.
    InstallMsgBoxHook(this);
    show();
}

// Both ways out meet here, the confirmed close box and the unload from ShutDownKey.
// MainForm_Unload ends the program, so work that must still happen belongs before that call.
void MainForm::OnUnload() {
    MainForm_Unload(*this);
}

void MainForm::closeEvent(QCloseEvent* event) {
    // The operator's close box asks first; the program's own unload does not.
    if (MainForm_QueryUnload(0)) {
        // Ignoring the event keeps the window open, and the return keeps Form::closeEvent from
        // running. This happens when Command1(0) is disabled, which means that a dialog or the
        // pendant holds the panel, and when the operator does not answer OK.
        event->ignore();
        return;
    }
    // Reached only after the operator's OK, when MainForm_QueryUnload has already reset the
    // control of the arm.
    Form::closeEvent(event);
}

// Runs on every beat of Timer1, which starts in the constructor, so a tick can come before
// ShowSubForm has filled in the panel. ShutDownKey stops the timer before it ends the arm's
// control, and a new periodic call to the arm should hang on this timer to be stopped with it.
void MainForm::Tick() {
    RunStatusTick(*this);
}

}  // namespace zr70::console
