// The console's globals, dialog anchor, main-panel lock, dialog protocol steps,
// message-box hook and settings store.
#include "console/core/globals.hpp"

#include <QAbstractButton>
#include <QDir>
#include <QSettings>
#include <QWidget>

#include "console/core/forms.hpp"
#include "console/core/input_routines.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

constexpr int kLockedButtonCount = 35;  // Command1(0) to Command1(34)
constexpr int kExitKeyIndex = 11;       // Command48(11), "Exit"
constexpr const char* kSettingsOrganization = "ZR70";

QWidget* main_panel_control(const char* array, int index) {
    // Builds the lookup name from its two parts, so "Command1" and 13 give
    // "MainForm.Command1(13)". Callers test the result for null before using it.
    return FindControlAs<QWidget>(QStringLiteral("MainForm.%1(%2)").arg(QLatin1String(array)).arg(index));
}

}  // namespace

void ConsoleSession::Reset() {
    // Must come before the assignment, which zeroes MsgBoxHookHandle: RemoveMsgBoxHook would then
    // see 0 and leave the hook installed.
    RemoveMsgBoxHook();
    *this = ConsoleSession{};
}

void InitStartupGlobals() {
    StartFolder = QDir::currentPath();
    TeachingKeyCaption = QStringLiteral("Teaching");
    OffsetKind = 1;
    JogModeCode = 0;
    JogAxisMask = 0;
}

QPoint DialogAnchor(int32_t left, int32_t top, int32_t frame_width, int32_t frame_height) {
    // Dividing by 2.0 keeps the half for the rounding: left 0 with width 5 gives 2.5 and so 2,
    // left 1 gives 3.5 and so 4.
    return {RoundHalfEven(left + frame_width / 2.0), RoundHalfEven(top + frame_height / 2.0)};
}

void UpdateDialogAnchor(const QWidget* main_form, const QWidget* frame) {
    const QPoint anchor =
        DialogAnchor(LeftTwips(main_form), TopTwips(main_form), WidthTwips(frame), HeightTwips(frame));
    SubFormLeft = anchor.x();
    SubFormTop = anchor.y();
}

void SetMainPanelEnabled(int16_t Enabled) {
    if (Enabled == 0) MainPanelEnabled = 0;
    const bool enabled = Enabled != 0;
    for (int i = 0; i < kLockedButtonCount; ++i) {
        if (QWidget* button = main_panel_control("Command1", i)) button->setEnabled(enabled);
    }
    if (QWidget* exit_key = main_panel_control("Command48", kExitKeyIndex)) exit_key->setEnabled(enabled);
    // Has to follow the loop, which has just given these two buttons the same state as the rest;
    // on unlocking they would otherwise stay enabled.
    if (AxisCount == 6) {
        if (QWidget* b = main_panel_control("Command1", 13)) b->setEnabled(false);
        if (QWidget* b = main_panel_control("Command1", 6)) b->setEnabled(false);
    }
    // Only -1 marks the panel enabled. Another non-zero value would enable the buttons but leave
    // MainPanelEnabled as it was.
    if (Enabled == -1) MainPanelEnabled = -1;
}

void PlaceAtAnchor(QWidget* form) {
    if (form == nullptr) return;
    const QPoint anchor(TwipsToPixels(SubFormLeft), TwipsToPixels(SubFormTop));
    form->move(forms::ClampToScreen(anchor, form->frameGeometry().size()));
}

void ShowDialogAtAnchor(Form& form, QWidget* first_field) {
    PlaceAtAnchor(&form);
    form.show();
    form.raise();
    form.activateWindow();
    if (first_field != nullptr) first_field->setFocus(Qt::OtherFocusReason);
    // The dialog is shown modeless and does not block the main panel by itself, so this lock is
    // what holds those buttons until StandardClosing.
    SetMainPanelEnabled(0);
}

void StandardClosing() {
    // Unlock before setting the focus, since Qt gives no focus to a disabled widget.
    SetMainPanelEnabled(-1);
    if (QWidget* button = main_panel_control("Command1", ReturnButton))
        button->setFocus(Qt::OtherFocusReason);
}

QPoint MsgBoxHookProc() {
    // Converted afresh on each call, so a later UpdateDialogAnchor takes effect without installing
    // the hook again.
    SubFormLeftPixels = TwipsToPixels(SubFormLeft);
    SubFormTopPixels = TwipsToPixels(SubFormTop);
    return {SubFormLeftPixels, SubFormTopPixels};
}

int32_t InstallMsgBoxHook(QWidget* /*form*/) {
    if (forms::InstallDialogAnchorHook(&MsgBoxHookProc) != 0) return -1;
    // Set only after a successful install, because RemoveMsgBoxHook relies on it to decide whether
    // there is a hook to remove.
    MsgBoxHookHandle = 1;
    return 0;
}

int32_t RemoveMsgBoxHook() {
    if (MsgBoxHookHandle != 0) {
        forms::RemoveDialogAnchorHook();
        MsgBoxHookHandle = 0;
    }
    return 0;
}

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& default_value) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kSettingsOrganization),
                       application);
    settings.beginGroup(section);
    const QVariant value = settings.value(key);
    // Validity, not emptiness, decides: a key stored with empty text returns that text, not the
    // default.
    return value.isValid() ? value.toString() : default_value;
}

void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kSettingsOrganization),
                       application);
    settings.beginGroup(section);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
}

int32_t GetSettingNumber(const QString& application, const QString& section, const QString& key,
                         int32_t default_value) {
    const QString text = GetSetting(application, section, key).trimmed();
    int16_t status = 0;
    const int32_t value = ParseIntegerText(text, status);
    // The status decides, not the value, so a stored 0 is returned as 0 and not replaced by the
    // default.
    return status == kParseValid ? value : default_value;
}

void SetSettingsFolder(const QString& folder) {
    // Qt applies the path only to QSettings objects created afterwards. GetSetting and SaveSetting
    // each build their own, so their next call uses the new folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

}  // namespace zr70::console
