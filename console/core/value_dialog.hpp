// The common path of the console's value dialogs: the standard opening and
// closing, text fields with the key filter of their kind, select-all on focus
// and field navigation, the parse-failure, error and confirmation boxes,
// Cancel/Esc, caption dispatch, chained closing and the shown numbers. A dialog
// holds one ValueDialog and states only its own data, texts and deviations.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/core/forms.hpp"
#include "console/core/input_routines.hpp"

namespace zr70::console {

// ---- Boxes ------------------------------------------------------------------

// Texts of the two parse-failure boxes of a field: status -1 and status -2.
struct ParseBoxTexts {
    const char* not_number;
    const char* not_number_caption;
    const char* unreadable;
    const char* unreadable_caption;
};
// The trailing blank of "Invalid value " and the leading one of " Error" are
// part of the texts.
inline constexpr ParseBoxTexts kRealFieldBoxes = {"Please input a number.", "Error", "Invalid value ",
                                                  " Error"};
inline constexpr ParseBoxTexts kIntegerFieldBoxes = {"Please input an integer.", "Error", "Invalid value ",
                                                     " Error"};

// The box of parse status -1 or -2 (critical icon, OK only); other statuses show nothing.
void ShowParseFailureBox(int16_t status, const ParseBoxTexts& texts);
// An input error box: critical icon, OK only.
void ShowErrorBox(const QString& text, const QString& caption = QStringLiteral("Error"));
// The confirmation box before a command: question icon, OK and Cancel,
// captioned "Confirm". True when the operator answered OK.
bool Confirm(const QString& question);

// ---- Shown numbers ------------------------------------------------------------

// The text a field or label shows for a number: fixed decimals in the C
// locale, or "----" for a value that has no such text (an infinity or NaN,
// as a corrupted or unread record can give).
inline constexpr const char* kNoNumberText = "----";
QString FormatShown(double value, int decimals);
// An angle in radians shown in degrees (the console's RadToDeg).
QString DegreesText(float angle_rad, int decimals);

// ---- Caption dispatch -----------------------------------------------------------

// The row of a variant table whose caption equals the form's caption (the
// captions are fixed texts, so the pattern match is an exact comparison), or
// nullptr when none does.
template <class Row, std::size_t N>
const Row* VariantOfCaption(const Row (&rows)[N], const QString& caption) {
    for (const Row& row : rows)
        if (caption == QLatin1String(row.caption)) return &row;
    return nullptr;
}

// The row of a variant table whose index is the one the dialog was opened
// with, or nullptr when none is.
template <class Row, std::size_t N>
const Row* VariantOfIndex(const Row (&rows)[N], int16_t index) {
    for (const Row& row : rows)
        if (row.index == index) return &row;
    return nullptr;
}

// ---- The dialog ---------------------------------------------------------------

// The common handlers and steps of one dialog form. The form registers its
// text fields in navigation order (a row of fields is an array's elements in
// index order), its Set and Cancel buttons, and calls Closing() from its unload.
class ValueDialog {
  public:
    explicit ValueDialog(Form& form) : form_(&form) {}

    // Registers text fields: select-all on focus (unless select_all is false),
    // the key filter of kind (limit_bytes for FieldKind::Text) and the
    // navigation keys. Fields are appended to the navigation order.
    void AddField(Control<QLineEdit>& box, FieldKind kind, int32_t limit_bytes = 0, bool select_all = true);
    void AddFields(ControlArray<QLineEdit>& boxes, FieldKind kind, int32_t limit_bytes = 0,
                   bool select_all = true);

    // The Set button, where navigation ends, and the Cancel button: Esc
    // anywhere in the form clicks it, and its click unloads the form (or runs
    // on_cancel when given).
    void SetButtons(Control<QPushButton>& set, Control<QPushButton>& cancel,
                    std::function<void()> on_cancel = {});
    // The same for a form whose two buttons are one array: element 0 is Set
    // (its click runs on_set), element 1 Cancel.
    void SetButtons(ControlArray<QPushButton>& buttons, std::function<void()> on_set,
                    std::function<void()> on_cancel = {});

    // Field navigation from the field at position (its place in the
    // navigation order): Down or Enter to the next enabled field, Up to the
    // previous one, past either end to Set; disabled fields (the S3 row of a
    // six-axis arm) are skipped. The key is consumed (set to 0). Other keys
    // are left alone. False when the key is not a navigation key.
    bool Navigate(int position, int16_t& key_code);
    // Where navigation from position goes: the position of a field, or -1 for Set.
    int NavigationTarget(int position, int16_t key_code) const;

    // The standard opening: topmost, read_and_fill (reads through the library
    // and fills the fields; false when a read failed), place at the dialog
    // anchor, show modeless, focus the first field, before_lock (a dialog's
    // own step there), lock the main panel. A failed read unloads the form
    // with no message (its closing runs) and Open returns false.
    bool Open(const std::function<bool()>& read_and_fill, const std::function<void()>& before_lock = {});
    // The opening's last steps alone: anchor, show modeless, focus the first
    // field, before_lock, lock.
    void ShowAtAnchor(const std::function<void()>& before_lock = {});

    // The form's unload: the standard closing, unless the form handed over
    // to another dialog (then the main panel stays locked for it).
    void Closing(int16_t chaining_flag);
    // Chained closing: marks the hand-over in the form-level flag and unloads.
    void HandOver(int16_t& chaining_flag);

    // Parses a real field: true with its value; on status -1 or -2 the box of
    // texts, the focus back on the field, false.
    bool ParseReal(QLineEdit* box, float& value, const ParseBoxTexts& texts = kRealFieldBoxes);
    // Parses an integer field: its status; -1 and -2 show the box and focus
    // the field, 0 and 1 are left to the caller.
    int16_t ParseInteger(QLineEdit* box, int32_t& value, const ParseBoxTexts& texts = kIntegerFieldBoxes);

    // The field at position in the navigation order (nullptr when gone).
    QLineEdit* Field(int position) const;
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    QPushButton* SetButton() const { return set_; }
    Form& form() const { return *form_; }

  private:
    void Focus(QWidget* widget) const;

    Form* form_;
    std::vector<QPointer<QLineEdit>> fields_;
    QPointer<QPushButton> set_;
};

// A text field's text as the library takes it: CP932, cut to limit_bytes at a
// character boundary, never inside a double-byte character.
std::string FieldAnsiText(const QLineEdit* box, std::size_t limit_bytes);

}  // namespace zr70::console
