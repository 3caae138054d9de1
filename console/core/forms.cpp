// The console's forms layer over Qt Widgets.
#include "console/core/forms.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/core/ansi_text.hpp"
#include "qtclient/window_hints.hpp"

namespace zr70::console {

// ---- Units -----------------------------------------------------------------

int32_t RoundHalfEven(double value) {
    // Floor leaves a fraction from 0 up to, but not including, 1 for negative values too, so one
    // comparison serves both signs. 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3 and fraction
    // 0.5 and gives -2.
    const double down = std::floor(value);
    const double fraction = value - down;
    double rounded = down;
    if (fraction > 0.5) {
        rounded = down + 1.0;
    } else if (fraction == 0.5) {
        // fmod takes the sign of its first argument, so an odd negative floor yields -1 rather
        // than 1. Comparing with zero keeps the even test right for both.
        rounded = std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
    }
    // The cast checks no range: the rounded value must fit in 32 bits.
    return static_cast<int32_t>(rounded);
}

int32_t TwipsToPixels(double twips) {
    // The division is done in double because twips is one. 8895 twips give exactly 593 pixels and
    // 100 give 6.67, so 7. A whole number of twips cannot land on a half, so the tie rule matters
    // just for fractional input.
    return RoundHalfEven(twips / kTwipsPerPixel);
}

void SetTwipsGeometry(QWidget* widget, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (widget == nullptr) return;
    // Position and size are rounded separately, not edge by edge. A control at left 100 with width
    // 100 starts at pixel 7 and is 7 wide, ending at 14, while a neighbour designed at left 200
    // starts at 13. Adjoining controls can therefore overlap by a pixel.
    widget->resize(TwipsToPixels(width), TwipsToPixels(height));
    MoveTwips(widget, left, top);
}

void MoveTwips(QWidget* widget, int32_t left, int32_t top) {
    if (widget != nullptr) widget->move(TwipsToPixels(left), TwipsToPixels(top));
}

// QWidget::x() and y() of a window are its outer corner already.
int32_t LeftTwips(const QWidget* widget) {
    return widget ? PixelsToTwips(widget->x()) : 0;
}
int32_t TopTwips(const QWidget* widget) {
    return widget ? PixelsToTwips(widget->y()) : 0;
}
int32_t WidthTwips(const QWidget* widget) {
    if (widget == nullptr) return 0;
    // A window is measured with its frame. A child widget has none, so its plain width is taken.
    return PixelsToTwips(widget->isWindow() ? widget->frameGeometry().width() : widget->width());
}
int32_t HeightTwips(const QWidget* widget) {
    if (widget == nullptr) return 0;
    return PixelsToTwips(widget->isWindow() ? widget->frameGeometry().height() : widget->height());
}

// ---- Colours ----------------------------------------------------------------

namespace {

// These dynamic properties hold the colour word as it was given. The palette alone could not give
// it back, since a system colour is resolved to plain RGB before it goes in.
constexpr const char* kForeColorProperty = "zrForeColor";
constexpr const char* kBackColorProperty = "zrBackColor";

QColor color_of(uint32_t word, QPalette::ColorRole system_role) {
    // The top bit marks a system colour. The index in the low bits is not looked at: the caller's
    // role decides which colour comes back. It is read from the application's palette, so a widget
    // coloured earlier does not get its own old colour again.
    if (word & 0x80000000u) return QApplication::palette().color(system_role);
    // Red is in the lowest byte. 0x0080FFFF splits into red 255, green 255 and blue 128.
    return QColor(static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xFF),
                  static_cast<int>((word >> 16) & 0xFF));
}

}  // namespace

void SetForeColor(QWidget* widget, uint32_t color) {
    if (widget == nullptr) return;
    QPalette palette = widget->palette();
    const QColor c = color_of(color, QPalette::ButtonText);
    // A disabled control keeps the forms' disabled text colour, whatever its own.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Widgets draw their text with different roles: labels use WindowText, push buttons
        // ButtonText and line edits Text. Setting all three lets one call serve each of these
        // kinds.
        palette.setColor(group, QPalette::WindowText, c);
        palette.setColor(group, QPalette::ButtonText, c);
        palette.setColor(group, QPalette::Text, c);
    }
    widget->setPalette(palette);
    widget->setProperty(kForeColorProperty, static_cast<qulonglong>(color));
}

void SetBackColor(QWidget* widget, uint32_t color) {
    if (widget == nullptr) return;
    QPalette palette = widget->palette();
    const QColor c = color_of(color, QPalette::Button);
    // Without a colour group setColor writes all groups, so the background, unlike the text
    // colour, also holds for a disabled control.
    palette.setColor(QPalette::Window, c);
    palette.setColor(QPalette::Button, c);
    palette.setColor(QPalette::Base, c);
    widget->setPalette(palette);
    // A plain child such as a label does not paint its own background by default. Without this the
    // parent would show through and the colour would not be seen.
    widget->setAutoFillBackground(true);
    widget->setProperty(kBackColorProperty, static_cast<qulonglong>(color));
}

uint32_t ForeColor(const QWidget* widget) {
    // A null widget and one whose colour was not set here both end in an invalid variant, and so
    // in the default word.
    const QVariant v = widget ? widget->property(kForeColorProperty) : QVariant();
    return v.isValid() ? static_cast<uint32_t>(v.toULongLong()) : kColorBlack;
}

uint32_t BackColor(const QWidget* widget) {
    const QVariant v = widget ? widget->property(kBackColorProperty) : QVariant();
    return v.isValid() ? static_cast<uint32_t>(v.toULongLong()) : kColorButtonFace;
}

// ---- Keys -------------------------------------------------------------------

namespace {

// The table is read in both directions and the first match counts. Several keys may share a code,
// so for the way back the row order matters: 13 returns Key_Return, not Key_Enter, and 186 returns
// Key_Semicolon, not Key_Colon.
struct KeyCode {
    int qt_key;
    int16_t code;
};

// Keys whose code is the same on and off the keypad, then the keypad's own.
constexpr KeyCode kKeyCodes[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Greater, 190},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    {Qt::Key_ParenRight, 48},
    {Qt::Key_Exclam, 49},
    {Qt::Key_At, 50},
    {Qt::Key_NumberSign, 51},
    {Qt::Key_Dollar, 52},
    {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54},
    {Qt::Key_Ampersand, 55},
    {Qt::Key_ParenLeft, 57},
};

// Keys that differ on the keypad: main-block code, keypad code.
struct KeypadCode {
    int qt_key;
    int16_t main_code;
    int16_t keypad_code;
};
constexpr KeypadCode kKeypadCodes[] = {
    {Qt::Key_Asterisk, 56, 106}, {Qt::Key_Plus, 187, 107},  {Qt::Key_Minus, 189, 109},
    {Qt::Key_Period, 190, 110},  {Qt::Key_Slash, 191, 111},
};

// The count lives for the whole run and nothing sets it back, ResetAllForms included. To learn
// whether an action beeped, compare a reading before it with one after it.
int32_t& beep_count() {
    static int32_t count = 0;
    return count;
}

}  // namespace

int16_t VirtualKeyCode(int qt_key, bool keypad) {
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
        // Key_5 gives 96 + 5 = 101 on the keypad and 48 + 5 = 53 in the main block.
        return static_cast<int16_t>((keypad ? 96 : 48) + (qt_key - Qt::Key_0));
    }
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return static_cast<int16_t>(65 + (qt_key - Qt::Key_A));
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24)
        return static_cast<int16_t>(112 + (qt_key - Qt::Key_F1));
    for (const KeypadCode& k : kKeypadCodes) {
        if (k.qt_key == qt_key) return keypad ? k.keypad_code : k.main_code;
    }
    for (const KeyCode& k : kKeyCodes) {
        if (k.qt_key == qt_key) return k.code;
    }
    // Zero stands for "no key" throughout: the event filter calls no key_down or key_up handler
    // for it, and a handler writes it to drop a key.
    return 0;
}

int QtKeyOfVirtualKey(int16_t code, bool* keypad) {
    // Cleared first, so that each return below leaves the flag defined. The caller may pass null
    // if it does not need it.
    if (keypad) *keypad = false;
    // The digits are tested before the tables, where 48 to 57 also appear as codes of shifted
    // symbols. 56 therefore comes back as Key_8, not as Key_Asterisk.
    if (code >= 48 && code <= 57) return Qt::Key_0 + (code - 48);
    if (code >= 96 && code <= 105) {
        if (keypad) *keypad = true;
        return Qt::Key_0 + (code - 96);
    }
    if (code >= 65 && code <= 90) return Qt::Key_A + (code - 65);
    if (code >= 112 && code <= 135) return Qt::Key_F1 + (code - 112);
    for (const KeypadCode& k : kKeypadCodes) {
        // Either column may match, and the flag tells which one did: 109 gives Key_Minus with
        // keypad true, 189 gives Key_Minus with keypad false. This table goes before the general
        // one, so 187 comes back as Key_Plus rather than Key_Equal. Both keys map forward to 187
        // in the main block.
        if (k.keypad_code == code || k.main_code == code) {
            if (keypad) *keypad = k.keypad_code == code;
            return k.qt_key;
        }
    }
    for (const KeyCode& k : kKeyCodes) {
        if (k.code == code) return k.qt_key;
    }
    return Qt::Key_unknown;
}

int16_t ShiftStateOf(Qt::KeyboardModifiers modifiers) {
    // The masks are separate bits and add up: Shift with Ctrl gives 3, Ctrl with Alt gives 6.
    // Other modifiers, such as the keypad flag, are left out.
    int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= kShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= kCtrlMask;
    if (modifiers & Qt::AltModifier) shift |= kAltMask;
    return shift;
}

void Beep() {
    ++beep_count();
    QApplication::beep();
}

int32_t BeepCount() {
    return beep_count();
}

// ---- Events -----------------------------------------------------------------

namespace {

int16_t mouse_button_code(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kLeftButton;
        case Qt::RightButton:
            return kRightButton;
        case Qt::MiddleButton:
            return kMiddleButton;
        default:
            // For other buttons the callers see 0 and run no mouse_down or mouse_up handler. The
            // control still gets the event.
            return 0;
    }
}

// Tab or Shift+Tab without Ctrl or Alt: the keys that move the focus.
bool is_focus_key(const QKeyEvent* event) {
    // Qt reports Shift+Tab as Key_Backtab, so both keys have to be tested. With Ctrl or Alt held
    // the key counts as an ordinary one and reaches the handlers.
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) return false;
    return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

int16_t key_ascii_of(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) return 0;
    // Converting to UCS-4 joins a surrogate pair into one character before the first is taken.
    // Further characters of the same event are not looked at.
    const char32_t u = text.toUcs4().value(0);
    return AnsiKeyCode(u);
}

// Routes one control's (or one form's) events to its handlers. Key presses
// are delivered to the control by the filter itself, so that a dropped or
// changed key never reaches it and no key travels on to the form.
class ControlEventFilter : public QObject {
  public:
    // The filter is a child of the widget it watches and is destroyed with it. The handlers are
    // shared, so the filter keeps them alive for as long as it exists itself.
    ControlEventFilter(QWidget* widget, Form* form, int index, std::shared_ptr<ControlHandlers> handlers)
        : QObject(widget), form_(form), index_(index), handlers_(std::move(handlers)) {}

    // Returning true keeps Qt from delivering the event to the widget. The press methods do so
    // because they hand the event over themselves, while releases and focus changes return false
    // and reach the widget after the handler has run.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::KeyPress:
                return key_press(widget, static_cast<QKeyEvent*>(event));
            case QEvent::KeyRelease: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (is_focus_key(key)) return false;
                // The code is a local copy that the handler takes by reference. For a release just
                // the value 0 has an effect, which is to drop the event. Any other change is
                // ignored.
                int16_t code = VirtualKeyCode(key->key(), key->modifiers() & Qt::KeypadModifier);
                if (code != 0 && handlers_->key_up) {
                    handlers_->key_up(index_, code, ShiftStateOf(key->modifiers()));
                    if (code == 0) return true;
                }
                return false;
            }
            case QEvent::MouseButtonPress:
            // Qt sends a double click in place of the second press, so treating it as a press
            // makes mouse_down run for both presses.
            case QEvent::MouseButtonDblClick:
                return mouse_press(widget, static_cast<QMouseEvent*>(event));
            case QEvent::MouseButtonRelease:
                return mouse_release(widget, static_cast<QMouseEvent*>(event));
            case QEvent::FocusIn:
                if (handlers_->got_focus) handlers_->got_focus(index_);
                return false;
            case QEvent::FocusOut:
                if (handlers_->lost_focus) handlers_->lost_focus(index_);
                return false;
            default:
                return false;
        }
    }

  private:
    bool key_press(QWidget* widget, QKeyEvent* event) {
        // A handler may destroy the widget, and this filter goes with it. After each handler call
        // the pointer is tested before any member or the widget is used again.
        QPointer<QWidget> alive(widget);
        const int16_t shift = ShiftStateOf(event->modifiers());
        // The cancel button takes Esc from every control of its form.
        if (event->key() == Qt::Key_Escape && form_ && form_->CancelButton()) {
            QAbstractButton* cancel = form_->CancelButton();
            // A disabled or hidden cancel button does not take the key: Esc then goes through the
            // handlers like any other key.
            if (cancel->isEnabled() && cancel->isVisible()) {
                cancel->click();
                return true;
            }
        }
        // Tab and Shift+Tab go on to the toolkit, which moves the focus to the
        // next or previous control in the form's control order; no key
        // handler sees them, so a field's key filter never drops them.
        if (is_focus_key(event)) return false;
        int16_t code = VirtualKeyCode(event->key(), event->modifiers() & Qt::KeypadModifier);
        if (code != 0 && handlers_->key_down) {
            // The handler may write another code. The control still gets the original key event,
            // so a nonzero change matters just for the Enter test below.
            handlers_->key_down(index_, code, shift);
            if (!alive || code == 0) return true;
        }
        // The character is kept twice so that the code below can tell whether the handler replaced
        // it. Keys without text, such as the arrows, give 0 and skip key_press.
        const int16_t typed = key_ascii_of(event);
        int16_t ascii = typed;
        if (ascii != 0 && handlers_->key_press) {
            handlers_->key_press(index_, ascii);
            if (!alive || ascii == 0) return true;
        }
        // Enter on a focused command button clicks it, as Space does.
        if (code == kVkReturn) {
            // Main-block and keypad Enter both carry code 13, so both click. On other controls
            // Enter falls through and is delivered as a normal key.
            if (auto* button = qobject_cast<QPushButton*>(widget)) {
                button->click();
                return true;
            }
        }
        if (ascii != typed) {
            // The handler changed the character: the control gets the new one.
            QKeyEvent changed(QEvent::KeyPress, event->key(), event->modifiers(), TextOfAnsiKeyCode(ascii));
            // The call goes through QObject because QWidget's own event() is protected. It also
            // goes round the installed event filters, so this filter does not see the new event as
            // a second key press.
            static_cast<QObject*>(widget)->event(&changed);
            return true;
        }
        static_cast<QObject*>(widget)->event(event);
        return true;
    }

    bool mouse_press(QWidget* widget, QMouseEvent* event) {
        QPointer<QWidget> alive(widget);
        const int16_t button = mouse_button_code(event->button());
        // Noted before the control and the handler run, because either may take a while or change
        // the button state. mouse_release reads it to decide on a click.
        if (event->button() == Qt::LeftButton) left_pressed_ = true;
        // The control takes the press first (a button goes down), then the
        // handler runs, which may open a pop-up menu that takes the release.
        static_cast<QObject*>(widget)->event(event);
        // The button is sampled on both sides of the handler. Only a change from held to not held
        // means that the release was taken inside it. If Qt did not report the button as held
        // beforehand, nothing is undone below.
        const bool held_before = QGuiApplication::mouseButtons() & event->button();
        if (alive && button != 0 && handlers_->mouse_down) {
            // The position is relative to the widget in pixels, and the handlers expect twips:
            // (10, 4) becomes (150, 60).
            const QPointF p = event->position();
            handlers_->mouse_down(index_, button, ShiftStateOf(event->modifiers()),
                                  static_cast<float>(p.x() * kTwipsPerPixel),
                                  static_cast<float>(p.y() * kTwipsPerPixel));
        }
        // The button went up inside the handler (a pop-up took the release):
        // the control must not stay down, and no MouseUp is made up for a
        // release that it never saw.
        const bool held_after = QGuiApplication::mouseButtons() & event->button();
        if (alive && held_before && !held_after) {
            // setDown lifts the button without emitting clicked, so no Click handler runs.
            if (auto* b = qobject_cast<QAbstractButton*>(widget)) b->setDown(false);
            if (event->button() == Qt::LeftButton) left_pressed_ = false;
        }
        return true;
    }

    bool mouse_release(QWidget* widget, QMouseEvent* event) {
        QPointer<QWidget> alive(widget);
        const int16_t button = mouse_button_code(event->button());
        // The handler runs before the control sees the release. For a button that means mouse_up
        // comes before click, as clicked is emitted when the control handles the release.
        if (button != 0 && handlers_->mouse_up) {
            const QPointF p = event->position();
            handlers_->mouse_up(index_, button, ShiftStateOf(event->modifiers()),
                                static_cast<float>(p.x() * kTwipsPerPixel),
                                static_cast<float>(p.y() * kTwipsPerPixel));
            if (!alive) return true;
        }
        // Read and then cleared before the click handler runs, so events that arrive inside that
        // handler start from a fresh state. A release without a press on the same control is not a
        // click.
        const bool was_pressed = left_pressed_ && event->button() == Qt::LeftButton;
        if (event->button() == Qt::LeftButton) left_pressed_ = false;
        // Controls without a click of their own click on a left release over them.
        if (was_pressed && qobject_cast<QAbstractButton*>(widget) == nullptr &&
            qobject_cast<QComboBox*>(widget) == nullptr &&
            widget->rect().contains(event->position().toPoint()) && handlers_->click) {
            handlers_->click(index_);
        }
        // The release goes on to the control. Buttons need it to come up and emit the clicked or
        // toggled signal that BindControl listens to, which is why they are left out of the click
        // above.
        return false;
    }

    QPointer<Form> form_;
    int index_;
    std::shared_ptr<ControlHandlers> handlers_;
    bool left_pressed_ = false;
};

}  // namespace

QString ControlName(const QString& name, int index) {
    // Index 0 is a real array element and gets its number: "Command1(0)".
    if (index < 0) return name;
    return QStringLiteral("%1(%2)").arg(name).arg(index);
}

void BindControl(Form* form, QWidget* widget, const QString& name, int index,
                 std::shared_ptr<ControlHandlers> handlers) {
    if (widget == nullptr || !handlers) return;
    if (form != nullptr)
        widget->setObjectName(form->form_name() + QLatin1Char('.') + ControlName(name, index));
    // A second call for the same widget would add another filter and another set of connections
    // instead of replacing the first, so a widget should be bound once.
    widget->installEventFilter(new ControlEventFilter(widget, form, index, handlers));
    // The slots look up h->click or h->change when the signal fires, not now. Handlers assigned
    // through on() after binding are therefore used as well.
    ControlHandlers* h = handlers.get();
    // The connections live as long as the widget; the handlers as long as either.
    auto keep = handlers;
    // Radio buttons and check boxes are also QAbstractButtons, so they must be tested before the
    // general button branch. Otherwise they would be connected to clicked and miss changes made by
    // code.
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        QObject::connect(radio, &QRadioButton::toggled, widget, [keep, h, index](bool checked) {
            // Choosing another option emits toggled twice, once for the button switched off and
            // once for the one switched on. Just the latter counts as a click.
            if (checked && h->click) h->click(index);
        });
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        QObject::connect(check, &QCheckBox::toggled, widget, [keep, h, index](bool) {
            if (h->click) h->click(index);
        });
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(button, &QAbstractButton::clicked, widget, [keep, h, index]() {
            if (h->click) h->click(index);
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Qt emits this for changes made by code too: adding the first item to an empty combo box
        // selects it and runs click. A form that fills its list must expect that.
        QObject::connect(combo, &QComboBox::currentIndexChanged, widget, [keep, h, index](int) {
            if (h->click) h->click(index);
        });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // textChanged, unlike textEdited, also fires for setText. A change handler that writes to
        // its own field is called again if the text differs.
        QObject::connect(edit, &QLineEdit::textChanged, widget, [keep, h, index](const QString&) {
            if (h->change) h->change(index);
        });
    }
}

QTimer* AddTimer(Form* form, const QString& name, int interval_ms, bool enabled,
                 std::function<void()> handler) {
    // The form owns the timer and destroys it with itself. With a null form the timer has no
    // parent, and the caller has to delete it.
    auto* timer = new QTimer(form);
    if (form != nullptr) timer->setObjectName(form->form_name() + QLatin1Char('.') + name);
    // Set even for a timer that starts disabled, so that a later plain start() uses this interval.
    timer->setInterval(interval_ms);
    QObject::connect(timer, &QTimer::timeout, timer, [handler = std::move(handler)]() {
        if (handler) handler();
    });
    if (enabled) timer->start();
    return timer;
}

// ---- The forms' font ------------------------------------------------------------

QFont FormsFont(int pixels) {
    QFont font(QString::fromLatin1(kFormsFontFamily));
    font.setStyleHint(QFont::SansSerif);
    // Zero or a negative size falls back to the default, since Qt accepts only positive pixel
    // sizes.
    font.setPixelSize(pixels > 0 ? pixels : kFormsFontPixels);
    return font;
}

// ---- Forms as tables ---------------------------------------------------------

QRect CommandButton::CaptionArea() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style says where the contents of the button go, so the caption keeps clear of the bevel
    // whatever style is in use.
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

void CommandButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The style draws the button without text, and the caption is then drawn separately with word
    // wrap. The option is a copy, so text() of the button does not change.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(CaptionArea(), kCaptionFlags, caption);
}

namespace {

Qt::Alignment alignment_of(uint32_t flags) {
    // Centring is tested first and wins if a row carries both alignment flags.
    if (flags & kAlignCenter) return Qt::AlignCenter;
    if (flags & kAlignRight) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QWidget* make_control(const ControlDesign& row, QWidget* parent) {
    const QString caption = QString::fromUtf8(row.caption ? row.caption : "");
    switch (row.kind) {
        case ControlKind::Label:
        case ControlKind::PictureBox: {
            auto* label = new QLabel(caption, parent);
            label->setAlignment(row.kind == ControlKind::PictureBox ? Qt::AlignCenter
                                                                    : alignment_of(row.flags));
            if (row.flags & kBordered) {
                label->setFrameShape(QFrame::Box);
                label->setLineWidth(1);
            }
            if (row.flags & kWordWrap) label->setWordWrap(true);
            return label;
        }
        case ControlKind::TextBox: {
            auto* edit = new QLineEdit(caption, parent);
            edit->setAlignment(alignment_of(row.flags));
            if (row.flags & kLocked) edit->setReadOnly(true);
            return edit;
        }
        case ControlKind::CommandButton:
            return new CommandButton(caption, parent);
        case ControlKind::OptionButton:
            return new QRadioButton(caption, parent);
        case ControlKind::CheckBox:
            return new QCheckBox(caption, parent);
        case ControlKind::ComboBox:
            return new QComboBox(parent);
        case ControlKind::ListBox:
            return new QListWidget(parent);
        case ControlKind::Frame:
            return new QGroupBox(caption, parent);
        case ControlKind::BoxFrame: {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(QFrame::Box);
            return frame;
        }
    }
    // Reached when the kind is none of the enumerators. The caller goes on to use the pointer, so
    // it must not be null.
    return new QWidget(parent);
}

void apply_font(QWidget* widget, const ControlDesign& row, const QFont& form_font) {
    // With no font request the widget gets no font of its own and goes on inheriting its parent's.
    if (row.font_px == 0 && (row.flags & (kBold | kItalic | kFixedPitch)) == 0) return;
    QFont font = form_font;
    if (row.flags & kFixedPitch) {
        // This is a new font, so the form's size has to be carried over by hand. pixelSize() is -1
        // for a font sized in points, hence the test. The row's own size comes later and wins: an
        // 11-pixel form with a fixed-pitch row of 14 gives the fixed-pitch font at 14.
        font = QFont(QString::fromLatin1(kFixedPitchFontFamily));
        font.setStyleHint(QFont::Monospace);
        if (form_font.pixelSize() > 0) font.setPixelSize(form_font.pixelSize());
    }
    if (row.font_px > 0) font.setPixelSize(row.font_px);
    if (row.flags & kBold) font.setBold(true);
    if (row.flags & kItalic) font.setItalic(true);
    widget->setFont(font);
}

}  // namespace

void RegisterControlHandle(Form* form, ControlHandle* handle) {
    // Handles register while the form's members are constructed, before BuildForm runs. The list
    // does not own them, so each must still exist when BuildForm attaches it.
    if (form != nullptr && handle != nullptr) form->handles_.push_back(handle);
}

QWidget* DesignedControl(Form& form, const QString& name, int index) {
    const QString path = form.form_name() + QLatin1Char('.') + ControlName(name, index);
    // The search is recursive, so controls inside frames are found as well. The path must be put
    // together exactly as BuildForm names the controls.
    return form.findChild<QWidget*>(path);
}

std::map<int, QWidget*> DesignedArray(Form& form, const QString& name) {
    std::map<int, QWidget*> found;
    // The opening bracket belongs to the prefix, so looking for "Command1" does not pick up
    // "Command10(3)".
    const QString prefix = form.form_name() + QLatin1Char('.') + name + QLatin1Char('(');
    for (QWidget* w : form.findChildren<QWidget*>()) {
        const QString n = w->objectName();
        if (!n.startsWith(prefix) || !n.endsWith(QLatin1Char(')'))) continue;
        bool ok = false;
        // What lies between the brackets is the index. For "MainForm.Command1(17)" the prefix has
        // 18 characters and the name 21, so 21 - 18 - 1 = 2 characters are read: "17". Names with
        // something other than a number there are skipped.
        const int index = n.mid(prefix.size(), n.size() - prefix.size() - 1).toInt(&ok);
        if (ok) found[index] = w;
    }
    return found;
}

void DesignMismatch(Form& form, const QString& name, const char* why) {
    std::fprintf(stderr, "%s.%s %s\n", form.form_name().toUtf8().constData(), name.toUtf8().constData(), why);
    std::abort();
}

void BuildForm(Form& form, const FormDesign& look, std::span<const ControlDesign> controls) {
    form.SetCaption(QString::fromUtf8(look.caption ? look.caption : ""));
    // The form's font must be in place before the controls are made, because apply_font derives
    // theirs from it.
    if (look.font_px > 0) form.setFont(FormsFont(look.font_px));
    if (look.back != kNoColor) SetBackColor(&form, look.back);
    form.SetWindowStyle(look.style);
    if (look.style & kFixedBorder) {
        form.SetFixedBorder(look.width, look.height);
    } else {
        form.resize(TwipsToPixels(look.width), TwipsToPixels(look.height));
    }

    // Just frames already built are in here, so a row that names its container must come after
    // that container in the table.
    std::map<QString, QWidget*> containers;
    for (const ControlDesign& row : controls) {
        QWidget* parent = &form;
        if (row.container != nullptr) {
            const auto it = containers.find(QString::fromLatin1(row.container));
            if (it == containers.end())
                DesignMismatch(form, QString::fromLatin1(row.container), "is used before it is designed");
            parent = it->second;
        }
        QWidget* widget = make_control(row, parent);
        const QString name = QString::fromLatin1(row.name ? row.name : "");
        // A control without a name gets no object name, so neither handles nor FindControl can
        // reach it by path.
        if (!name.isEmpty())
            widget->setObjectName(form.form_name() + QLatin1Char('.') + ControlName(name, row.index));
        SetTwipsGeometry(widget, row.left, row.top, row.width, row.height);
        apply_font(widget, row, form.font());
        if (row.fore != kNoColor) SetForeColor(widget, row.fore);
        if (row.back != kNoColor) SetBackColor(widget, row.back);
        if (row.flags & kDisabled) widget->setEnabled(false);
        // Hiding it explicitly matters: children that are not explicitly hidden are shown along
        // with their form.
        if (row.flags & kHidden) widget->setVisible(false);
        // This puts the control below the siblings that exist so far. Those made later are stacked
        // above it anyway.
        if (row.flags & kLowered) widget->lower();
        // If several rows carry the flag the last one wins. A flagged control that is not a button
        // gives a null pointer and so leaves the form without a cancel button.
        if (row.flags & kCancel) form.SetCancelButton(qobject_cast<QAbstractButton*>(widget));
        if (row.kind == ControlKind::Frame || row.kind == ControlKind::BoxFrame) containers[name] = widget;
    }
    // Attached after the whole table is built, so the order of the handles need not follow the
    // order of the rows. A handle that finds no matching control ends the program here.
    for (ControlHandle* handle : form.handles_) handle->Attach(form);
}

// ---- Forms ------------------------------------------------------------------

namespace {

std::vector<void (*)()>& form_types() {
    static std::vector<void (*)()> types;
    return types;
}

ModalLoopObserver& modal_observer() {
    static ModalLoopObserver observer;
    return observer;
}

}  // namespace

void RegisterFormType(void (*reset_level)()) {
    // Duplicates are not filtered out. SingleForm avoids them with its registered_ flag.
    if (reset_level != nullptr) form_types().push_back(reset_level);
}

void ResetAllForms() {
    // Discarded without their unload events: a reset runs no handler (none
    // may ask a box or call the arm), it only forgets.
    std::vector<QPointer<Form>> forms;
    // The forms are gathered before any is discarded, because hiding one may change the list of
    // windows. The QPointers turn null if discarding one form destroys another.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<Form*>(w)) forms.emplace_back(form);
    }
    for (const QPointer<Form>& form : forms) {
        if (form) form->Discard();
    }
    // Carries out the pending deletions now instead of waiting for the event loop, so the forms
    // are destroyed before their form-level values are reset. The null receiver covers other
    // objects waiting for deletion as well.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (void (*reset)() : form_types()) reset();
}

ModalLoopObserver SetModalLoopObserver(ModalLoopObserver observer) {
    // The old observer is moved out before the new one goes in, so a test can hand the returned
    // one back to restore it.
    ModalLoopObserver previous = std::move(modal_observer());
    modal_observer() = std::move(observer);
    return previous;
}

Form::Form(const QString& form_name) : QWidget(nullptr, Qt::Window), form_name_(form_name) {
    setObjectName(form_name);
    setFont(FormsFont());
    // Disabled captions and fields stay readable on the panels' grey: the
    // platform's own disabled grey nearly vanishes on it.
    QPalette disabled = palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        disabled.setColor(QPalette::Disabled, role, QColor::fromRgb(kDisabledTextRgb));
    setPalette(disabled);
    installEventFilter(new ControlEventFilter(this, this, -1, form_handlers_));
}

Form::~Form() = default;

void Form::Unload() {
    if (unloaded_) return;
    // Set before OnUnload runs, so that an Unload called from inside it returns at once and the
    // unload event does not run twice.
    unloaded_ = true;
    OnUnload();
    hide();
    // Destroyed by the event loop, so that an unload from one of the form's
    // own handlers returns through live objects.
    deleteLater();
}

void Form::Discard() {
    if (!unloaded_) {
        unloaded_ = true;
        hide();
    }
    // Also called for a form already unloaded; a repeated deleteLater has no further effect.
    // Setting the flag above makes FindForm and SingleForm pass the form over until it is
    // destroyed.
    deleteLater();
}

void Form::ShowModal() {
    QPointer<Form> self(this);
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // Showing may run handlers that hide or unload the form. Its hide event is then already past,
    // and a loop started now would have nothing to end it.
    if (!self || unloaded_ || !isVisible()) return;
    QEventLoop loop;
    modal_loop_ = &loop;
    if (modal_observer()) modal_observer()(*this);
    // Tested again because the observer may have closed the form. quit() on a loop that is not yet
    // running has no effect, so entering it here would leave it waiting.
    if (self && !unloaded_ && isVisible()) loop.exec(QEventLoop::DialogExec);
    // If the form was destroyed while the loop ran, its members must not be touched any more.
    if (!self) return;
    // Cleared before the local loop goes out of scope, so that a later hide event does not call
    // quit() on a dead object.
    modal_loop_ = nullptr;
    setWindowModality(Qt::NonModal);
}

void Form::SetTopmost(bool topmost) {
    // Read first, because changing a window flag hides a visible window, and the form has to be
    // shown again afterwards.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible) {
        show();
        // Qt gave the shown window a new native window with its own hints.
        ApplyWindowHints();
    }
}

void Form::ApplyWindowHints() {
    forms::ApplyMotifHints(this, forms::MotifHintsFor(style_ & kControlBox, style_ & kMinButton,
                                                      style_ & kMaxButton, style_ & kFixedBorder));
}

void Form::showEvent(QShowEvent* event) {
    // Before the window is mapped, so that the window manager decorates it
    // as designed from the start (Qt has written its own hints by now).
    ApplyWindowHints();
    QWidget::showEvent(event);
}

void Form::SetWindowStyle(uint32_t style) {
    style_ = style;
    const bool visible = isVisible();
    // Every decoration stated, none left to the platform's defaults: a window
    // manager shows exactly these.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // The minimise and maximise buttons depend on the control box: a style of kMinButton alone
    // gives a title bar without buttons.
    if (style & kControlBox) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & kMinButton) flags |= Qt::WindowMinimizeButtonHint;
        if (style & kMaxButton) flags |= Qt::WindowMaximizeButtonHint;
    }
    // setWindowFlags replaces the whole set, so the topmost flag is read from the current flags
    // and carried over.
    if (IsTopmost()) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    if (visible) {
        show();
        ApplyWindowHints();
    }
}

void Form::SetControlBox(bool control_box) {
    // Just this one bit changes. Going through SetWindowStyle rebuilds the window flags from the
    // remaining style as well.
    SetWindowStyle(control_box ? (style_ | kControlBox) : (style_ & ~static_cast<uint32_t>(kControlBox)));
}

void Form::SetFixedBorder(int32_t width_twips, int32_t height_twips) {
    style_ |= kFixedBorder;
    // The size is that of the inner area, without the window frame. Equal minimum and maximum
    // sizes are what stop the border from being dragged.
    setFixedSize(TwipsToPixels(width_twips), TwipsToPixels(height_twips));
}

void Form::closeEvent(QCloseEvent* event) {
    // Refused in each case, because Qt would hide an accepted window by itself. Unload does the
    // hiding and the destruction, after OnUnload has run.
    event->ignore();
    // A form designed without a control box has no close box: a window
    // manager that draws one anyway closes nothing (code unloads by Unload).
    if (!(style_ & kControlBox)) return;
    Unload();
}

void Form::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Unload, Discard and a plain hide() of a visible form all lead here, so this one place ends
    // the loop in ShowModal. The pointer is null when the form is not shown modal.
    if (modal_loop_ != nullptr) modal_loop_->quit();
}

Form* FindForm(const QString& form_name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = dynamic_cast<Form*>(w);
        // An unloaded form can still be among the windows until its deferred deletion. Skipping it
        // lets a new form of the same name be found.
        if (form != nullptr && !form->IsUnloaded() && form->form_name() == form_name) return form;
    }
    return nullptr;
}

QObject* FindControl(const QString& path) {
    // The first dot ends the form's name: "MainForm.Command1(17)" looks up "MainForm" and then
    // searches that form for the whole path, since object names include the form's name.
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0) return FindForm(path);
    Form* form = FindForm(path.left(dot));
    if (form == nullptr) return nullptr;
    // The search is for QObject rather than QWidget so that timers are found too.
    return form->findChild<QObject*>(path);
}

}  // namespace zr70::console
