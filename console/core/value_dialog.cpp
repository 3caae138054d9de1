// The common path of the console's value dialogs.
#include "console/core/value_dialog.hpp"

#include <cmath>
#include <map>
#include <utility>

#include "console/core/ansi_text.hpp"
#include "console/core/globals.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {

// ---- Boxes ------------------------------------------------------------------

void ShowParseFailureBox(int16_t status, const ParseBoxTexts& texts) {
    if (status == kParseNotNumber) {
        ShowErrorBox(QString::fromLatin1(texts.not_number), QString::fromLatin1(texts.not_number_caption));
    } else if (status == kParseUnreadable) {
        ShowErrorBox(QString::fromLatin1(texts.unreadable), QString::fromLatin1(texts.unreadable_caption));
    }
}

void ShowErrorBox(const QString& text, const QString& caption) {
    forms::ShowMessageBox(text, caption, forms::MsgIcon::Critical, forms::MsgButtons::Ok);
}

bool Confirm(const QString& question) {
    return forms::ShowMessageBox(question, QStringLiteral("Confirm"), forms::MsgIcon::Question,
                                 forms::MsgButtons::OkCancel) == forms::MsgResult::Ok;
}

// ---- Shown numbers ------------------------------------------------------------

QString FormatShown(double value, int decimals) {
    // Infinity and NaN are sorted out before FormatFixed is called, and an empty result from it
    // gets the same placeholder, so a caller never has to handle an empty text.
    if (!std::isfinite(value)) return QString::fromLatin1(kNoNumberText);
    const QString text = FormatFixed(value, decimals);
    return text.isEmpty() ? QString::fromLatin1(kNoNumberText) : text;
}

// For example 1.5708 rad with 3 decimals shows as 90.000; a NaN angle stays NaN through the
// conversion and shows as "----".
QString DegreesText(float angle_rad, int decimals) {
    return FormatShown(RadToDeg(angle_rad), decimals);
}

// ---- The dialog ---------------------------------------------------------------

namespace {

// Shared by AddField and AddFields. The handlers keep the raw dialog pointer, so the ValueDialog
// must stay at its address for as long as the boxes can raise events.
void install_field_handlers(ValueDialog* dialog, ControlHandlers& h, std::map<int, int> position_of_index,
                            FieldKind kind, int32_t limit_bytes, bool select_all) {
    // Translates a control's own index into its place in the navigation order. An unknown index
    // gives -1, for which Field() returns nullptr and NavigationTarget() answers Set.
    const auto position = [position_of_index = std::move(position_of_index)](int index) {
        const auto it = position_of_index.find(index);
        return it == position_of_index.end() ? -1 : it->second;
    };
    if (select_all) {
        h.got_focus = [dialog, position](int index) { SelectAllText(dialog->Field(position(index))); };
    }
    h.key_down = [dialog, position](int index, int16_t& key_code, int16_t) {
        dialog->Navigate(position(index), key_code);
    };
    // The field is looked up again on each key instead of being captured, so a box destroyed
    // meanwhile arrives at the filter as nullptr.
    h.key_press = [dialog, position, kind, limit_bytes](int index, int16_t& key_ascii) {
        FilterFieldKey(kind, key_ascii, dialog->Field(position(index)), limit_bytes);
    };
}

}  // namespace

void ValueDialog::AddField(Control<QLineEdit>& box, FieldKind kind, int32_t limit_bytes, bool select_all) {
    // Must be read before the box is appended: the old count is the new field's position. A single
    // control is entered in the map under index -1.
    const int position = FieldCount();
    fields_.emplace_back(box.get());
    install_field_handlers(this, box.on(), {{-1, position}}, kind, limit_bytes, select_all);
}

void ValueDialog::AddFields(ControlArray<QLineEdit>& boxes, FieldKind kind, int32_t limit_bytes,
                            bool select_all) {
    std::map<int, int> position_of_index;
    for (const auto& [index, widget] : boxes.elements()) {
        // Positions continue after the fields already registered: with two fields present, array
        // elements 0 to 6 take positions 2 to 8. The order of elements() therefore decides the
        // navigation order.
        position_of_index[index] = FieldCount();
        fields_.emplace_back(widget.data());
    }
    install_field_handlers(this, boxes.on(), std::move(position_of_index), kind, limit_bytes, select_all);
}

void ValueDialog::SetButtons(Control<QPushButton>& set, Control<QPushButton>& cancel,
                             std::function<void()> on_cancel) {
    // Only remembered as the end of navigation; the click of this button is left for the form to
    // install.
    set_ = set.get();
    form_->SetCancelButton(cancel.get());
    // The local copy lets the click handler capture the form itself and not this ValueDialog.
    Form* form = form_;
    cancel.on().click = [form, on_cancel = std::move(on_cancel)](int) {
        if (on_cancel) {
            on_cancel();
        } else {
            form->Unload();
        }
    };
}

void ValueDialog::SetButtons(ControlArray<QPushButton>& buttons, std::function<void()> on_set,
                             std::function<void()> on_cancel) {
    set_ = buttons(0);
    form_->SetCancelButton(buttons(1));
    Form* form = form_;
    // One handler serves the whole array, so the index selects the action. Element 0 without an
    // on_set does nothing, and indexes other than 0 and 1 are ignored.
    buttons.on().click = [form, on_set = std::move(on_set), on_cancel = std::move(on_cancel)](int index) {
        if (index == 0 && on_set) on_set();
        if (index != 1) return;
        if (on_cancel) {
            on_cancel();
        } else {
            form->Unload();
        }
    };
}

// Walks from position in the key's direction until it meets a live, enabled field. With fields 0
// to 6 and field 2 disabled, Down from 1 passes over 2 and returns 3; Up from 0 leaves the range
// at once and returns -1.
int ValueDialog::NavigationTarget(int position, int16_t key_code) const {
    int step = 0;
    if (key_code == kVkDown || key_code == kVkReturn) step = 1;
    if (key_code == kVkUp) step = -1;
    // Without the position test, Down from the unknown position -1 would start the walk at field
    // 0.
    if (step == 0 || position < 0) return -1;
    for (int p = position + step; p >= 0 && p < FieldCount(); p += step) {
        const QLineEdit* field = Field(p);
        if (field != nullptr && field->isEnabled()) return p;
    }
    return -1;
}

bool ValueDialog::Navigate(int position, int16_t& key_code) {
    if (key_code != kVkDown && key_code != kVkReturn && key_code != kVkUp) return false;
    const int target = NavigationTarget(position, key_code);
    // The cast gives both branches a common pointer type. If no Set button was registered or it
    // has been destroyed, set_ is null and Focus() does nothing, yet the key is still consumed.
    Focus(target < 0 ? static_cast<QWidget*>(set_.data()) : Field(target));
    // Consumed here, so that Enter does not reach the key filter as a character.
    key_code = 0;
    return true;
}

bool ValueDialog::Open(const std::function<bool()>& read_and_fill, const std::function<void()>& before_lock) {
    // read_and_fill may show message boxes, which process events, so the form can be unloaded or
    // destroyed before it returns. This local guard can still be tested then.
    QPointer<Form> alive(form_);
    form_->SetTopmost(true);
    if (read_and_fill && !read_and_fill()) {
        if (alive) form_->Unload();
        return false;
    }
    // Covers a callback that succeeded although the form was closed meanwhile. The guard is tested
    // first because IsUnloaded() needs a living form.
    if (!alive || form_->IsUnloaded()) return false;
    ShowAtAnchor(before_lock);
    return true;
}

void ValueDialog::ShowAtAnchor(const std::function<void()>& before_lock) {
    PlaceAtAnchor(form_);
    form_->show();
    form_->raise();
    form_->activateWindow();
    // Runs before before_lock, so a dialog's own step there can disable fields or move the focus
    // afterwards. A dialog without fields gets nullptr here, which Focus() ignores.
    Focus(Field(0));
    if (before_lock) before_lock();
    // Comes last, so an Open() that returns false has not locked the main panel.
    SetMainPanelEnabled(0);
}

void ValueDialog::Closing(int16_t chaining_flag) {
    if (chaining_flag == 0) StandardClosing();
}

void ValueDialog::HandOver(int16_t& chaining_flag) {
    // The flag has to be set before Unload(), because the form's unload passes it to Closing(),
    // which would otherwise run the standard closing.
    chaining_flag = 1;
    form_->Unload();
}

// A missing box is parsed like an empty text. The output is overwritten even when parsing fails,
// so callers must use value only after a true result.
bool ValueDialog::ParseReal(QLineEdit* box, float& value, const ParseBoxTexts& texts) {
    int16_t status = kParseValid;
    value = ParseRealText(box != nullptr ? box->text() : QString(), status);
    if (status == kParseValid) return true;
    ShowParseFailureBox(status, texts);
    // The focus is set after the box has been answered, since the modal box takes the focus while
    // it is open.
    Focus(box);
    return false;
}

int16_t ValueDialog::ParseInteger(QLineEdit* box, int32_t& value, const ParseBoxTexts& texts) {
    int16_t status = kParseValid;
    value = ParseIntegerText(box != nullptr ? box->text() : QString(), status);
    // Unlike ParseReal, the remaining statuses are returned without a box or a focus change, so
    // the caller must test the status before using value.
    if (status == kParseNotNumber || status == kParseUnreadable) {
        ShowParseFailureBox(status, texts);
        Focus(box);
    }
    return status;
}

QLineEdit* ValueDialog::Field(int position) const {
    if (position < 0 || position >= FieldCount()) return nullptr;
    // The entry is a QPointer, so it reads as nullptr once the widget has been destroyed, while
    // the positions of the other fields stay the same.
    return fields_[static_cast<std::size_t>(position)].data();
}

void ValueDialog::Focus(QWidget* widget) const {
    // Callers may pass nullptr or arrive here after a box during which the form was unloaded; both
    // cases are ignored.
    if (widget != nullptr && !form_->IsUnloaded()) widget->setFocus(Qt::OtherFocusReason);
}

std::string FieldAnsiText(const QLineEdit* box, std::size_t limit_bytes) {
    return ToAnsiField(box != nullptr ? box->text() : QString(), limit_bytes);
}

}  // namespace zr70::console
