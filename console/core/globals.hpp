// The console's globals (one session record for the program, used by the
// user-interface thread alone, never locked), the dialog anchor, the main-panel
// lock, the dialog protocol's opening and closing steps, and the hook that
// places message boxes and standard dialogs at the anchor.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>

class QWidget;

namespace zr70::console {

class Form;

// The console's session: the globals of one run of the program in one record,
// so that Reset() puts them all back to their values before start-up.
struct ConsoleSession {
    int32_t ArmNo = 0;              // the arm served, 0 to 15
    int32_t AxisCount = 7;          // 6 or 7; 7 until the start-up's status read says otherwise
    int32_t UserDioPresent = 0;     // 1 with the extended (user) digital I/O board
    int32_t SimulationStarted = 0;  // 1 when control was started as a simulation
    QString StartFolder;            // current directory at start-up; base of "ErrLog" and the icons
    QString TeachingKeyCaption;     // caption the status loop keeps on F7
    int32_t ReturnButton = 0;       // MainForm.Command1 index last used
    int16_t KeyOperation = 0;       // 1: the last main-panel action came by keyboard
    int16_t AddKeyOperation = 0;    // 1: the Add menu skips its confirmation
    int16_t AddMenuResult = 0;      // 1 Add succeeded, 0 failed or cancelled, 2 key-add item ran
    int16_t MainPanelEnabled = 0;   // -1 panel enabled, 0 held by a dialog or the pendant
    int32_t SubFormLeft = 0;        // dialog anchor, twips
    int32_t SubFormTop = 0;
    int32_t SubFormLeftPixels = 0;  // dialog anchor, screen pixels
    int32_t SubFormTopPixels = 0;
    int32_t MsgBoxHookHandle = 0;  // 1 while the message-box hook is installed
    int16_t OffsetKind = 0;        // offset kind bit last used by the offset panel
    int32_t JogModeCode = 0;       // velocity mode of the open jog panel, 0 when none
    int32_t JogAxisMask = 0;       // axis mask sent with JogModeCode
    int32_t DirectTeachState = 0;  // direct teaching: 0 idle, 1 Start(S1), 2 Start(S3), 3 stopped

    // Every global back to its value before start-up (the message-box hook
    // removed first).
    void Reset();
};

// The program's one session.
inline ConsoleSession TheSession;

// The globals by the names the forms use: each is its field of TheSession.
inline int32_t& ArmNo = TheSession.ArmNo;
inline int32_t& AxisCount = TheSession.AxisCount;
inline int32_t& UserDioPresent = TheSession.UserDioPresent;
inline int32_t& SimulationStarted = TheSession.SimulationStarted;
inline QString& StartFolder = TheSession.StartFolder;
inline QString& TeachingKeyCaption = TheSession.TeachingKeyCaption;
inline int32_t& ReturnButton = TheSession.ReturnButton;
inline int16_t& KeyOperation = TheSession.KeyOperation;
inline int16_t& AddKeyOperation = TheSession.AddKeyOperation;
inline int16_t& AddMenuResult = TheSession.AddMenuResult;
inline int16_t& MainPanelEnabled = TheSession.MainPanelEnabled;
inline int32_t& SubFormLeft = TheSession.SubFormLeft;
inline int32_t& SubFormTop = TheSession.SubFormTop;
inline int32_t& SubFormLeftPixels = TheSession.SubFormLeftPixels;
inline int32_t& SubFormTopPixels = TheSession.SubFormTopPixels;
inline int32_t& MsgBoxHookHandle = TheSession.MsgBoxHookHandle;
inline int16_t& OffsetKind = TheSession.OffsetKind;
inline int32_t& JogModeCode = TheSession.JogModeCode;
inline int32_t& JogAxisMask = TheSession.JogAxisMask;
inline int32_t& DirectTeachState = TheSession.DirectTeachState;

// The start-up's settings of the globals: StartFolder := the current
// directory, TeachingKeyCaption := "Teaching", OffsetKind := 1, JogModeCode
// and JogAxisMask := 0.
void InitStartupGlobals();

// The dialog anchor of a main panel at (left, top) whose button frame is
// frame_width x frame_height, all in twips: its centre, halves to even.
QPoint DialogAnchor(int32_t left, int32_t top, int32_t frame_width, int32_t frame_height);
// SubFormLeft/SubFormTop from the main panel and its button frame.
void UpdateDialogAnchor(const QWidget* main_form, const QWidget* frame);

// Locks (0) or unlocks (-1) the main panel: MainForm.Command1(0) to (34) and
// the "Exit" key Command48(11) take the state; on a six-axis arm Command1(6)
// and Command1(13) stay disabled. MainPanelEnabled is set to 0 before the
// buttons change when locking, to -1 after them when unlocking. Buttons 35 to
// 37 and F1 to F11 are not touched. Works on the loaded MainForm by its
// control names; without one only MainPanelEnabled changes.
void SetMainPanelEnabled(int16_t Enabled);

// Puts a dialog's top-left corner at the dialog anchor (clamped to the screen).
void PlaceAtAnchor(QWidget* form);
// The end of every dialog's opening, once its reads and fields are done: place
// at the anchor, show modeless, give the focus to first_field (none when null),
// lock the main panel.
void ShowDialogAtAnchor(Form& form, QWidget* first_field);
// The standard closing of a dialog's unload: unlock the main panel and give
// the focus to MainForm.Command1(ReturnButton).
void StandardClosing();

// The message-box hook: while installed, every message box and standard
// dialog of the console opens with its top-left corner at the dialog anchor,
// and is moved back there whenever it is activated again. InstallMsgBoxHook
// returns 0, or -1 when the platform refuses. MsgBoxHookProc computes the
// anchor in pixels into SubFormLeftPixels/SubFormTopPixels and returns it.
int32_t InstallMsgBoxHook(QWidget* form);
QPoint MsgBoxHookProc();
int32_t RemoveMsgBoxHook();

// The per-user settings store: application, section and key, values as text
// (QSettings INI files under the user's configuration folder, one file per
// application). GetSetting gives default_value when the key is missing.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& default_value = QString());
void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value);
// A setting read as a decimal whole number (C locale); default_value when the
// key is missing or is not one.
int32_t GetSettingNumber(const QString& application, const QString& section, const QString& key,
                         int32_t default_value);
// The folder that holds the settings files (tests point it at their own).
void SetSettingsFolder(const QString& folder);

}  // namespace zr70::console
