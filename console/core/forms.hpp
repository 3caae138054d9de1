// The console's forms layer over Qt Widgets: forms loaded on first use and
// unloaded with their controls (their form-level values survive), modal and
// modeless showing, control arrays with one handler taking the index, controls
// reachable by stable names ("MainForm.Command1(17)"), Click/MouseDown/MouseUp
// and KeyDown/KeyPress events with the platform's virtual-key codes, the
// cancel-button marker, the beep, timers, colours and twips.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QAbstractButton;
class QEventLoop;
class QTimer;

namespace zr70::console {

// ---- Units -----------------------------------------------------------------

inline constexpr int32_t kTwipsPerPixel = 15;

// Rounds to the nearest whole number, halves to the even neighbour.
int32_t RoundHalfEven(double value);
// Twips to whole pixels (halves to even) and pixels to twips.
int32_t TwipsToPixels(double twips);
inline int32_t PixelsToTwips(int32_t pixels) {
    return pixels * kTwipsPerPixel;
}

// Position and size of a control or form in twips. For a form, left and top
// are its outer corner on the screen and the size its outer size.
void SetTwipsGeometry(QWidget* widget, int32_t left, int32_t top, int32_t width, int32_t height);
void MoveTwips(QWidget* widget, int32_t left, int32_t top);
int32_t LeftTwips(const QWidget* widget);
int32_t TopTwips(const QWidget* widget);
int32_t WidthTwips(const QWidget* widget);
int32_t HeightTwips(const QWidget* widget);

// ---- Colours (the platform's colour words, 0x00BBGGRR) ----------------------

inline constexpr uint32_t kColorButtonFace = 0x8000000F;  // the button-face system colour
inline constexpr uint32_t kColorYellow = 0x0080FFFF;
inline constexpr uint32_t kColorLightGreen = 0x0080FF80;
inline constexpr uint32_t kColorRed = 0x000000FF;
inline constexpr uint32_t kColorBlue = 0x00FF0000;
inline constexpr uint32_t kColorBlack = 0x00000000;
inline constexpr uint32_t kColorWhite = 0x00FFFFFF;

void SetForeColor(QWidget* widget, uint32_t color);
void SetBackColor(QWidget* widget, uint32_t color);
// The colour word last set (kColorBlack / kColorButtonFace when none was).
uint32_t ForeColor(const QWidget* widget);
uint32_t BackColor(const QWidget* widget);

// ---- Keys and mouse ---------------------------------------------------------

// Shift argument of key and mouse events.
inline constexpr int16_t kShiftMask = 1;
inline constexpr int16_t kCtrlMask = 2;
inline constexpr int16_t kAltMask = 4;
// Button argument of mouse events.
inline constexpr int16_t kLeftButton = 1;
inline constexpr int16_t kRightButton = 2;
inline constexpr int16_t kMiddleButton = 4;

// Virtual-key codes that the console's handlers test.
inline constexpr int16_t kVkBack = 8;
inline constexpr int16_t kVkTab = 9;
inline constexpr int16_t kVkReturn = 13;
inline constexpr int16_t kVkEscape = 27;
inline constexpr int16_t kVkSpace = 32;
inline constexpr int16_t kVkLeft = 37;
inline constexpr int16_t kVkUp = 38;
inline constexpr int16_t kVkRight = 39;
inline constexpr int16_t kVkDown = 40;
inline constexpr int16_t kVkNumpad0 = 96;
inline constexpr int16_t kVkF1 = 112;
inline constexpr int16_t kVkF12 = 123;

// The platform's virtual-key code of a Qt key (keypad digits 96 to 105 when
// keypad is set, digits 48 to 57, letters 65 to 90, Esc 27, F1 to F12 112 to
// 123, ...); 0 for a key without one.
int16_t VirtualKeyCode(int qt_key, bool keypad);
// The Qt key of a virtual-key code and whether it is a keypad key; Qt::Key_unknown when none.
int QtKeyOfVirtualKey(int16_t code, bool* keypad);
int16_t ShiftStateOf(Qt::KeyboardModifiers modifiers);

// The beep of a dropped key or refused action; BeepCount counts them.
void Beep();
int32_t BeepCount();

// ---- Events -----------------------------------------------------------------

// Handlers of a control or of every element of a control array; index is the
// element's index (-1 for a control outside an array). A key handler may
// change its code or drop the key by setting it to 0. Mouse positions are in
// twips from the control's top-left corner.
struct ControlHandlers {
    std::function<void(int index)> click;
    std::function<void(int index, int16_t button, int16_t shift, float x, float y)> mouse_down;
    std::function<void(int index, int16_t button, int16_t shift, float x, float y)> mouse_up;
    std::function<void(int index, int16_t& key_code, int16_t shift)> key_down;
    std::function<void(int index, int16_t& key_code, int16_t shift)> key_up;
    std::function<void(int index, int16_t& key_ascii)> key_press;
    std::function<void(int index)> got_focus;
    std::function<void(int index)> lost_focus;
    std::function<void(int index)> change;
};

class Form;

// Names widget "<form>.<name>" (or "<form>.<name>(<index>)" when index >= 0)
// and routes its events to handlers. Click is the button's click (mouse, Space,
// Enter on a focused button, or click()), for an option button its becoming
// selected, for a combo box a new selection, for other controls a left button
// released over them; MouseUp comes when a button really goes up, for any
// button; MouseDown for any button.
void BindControl(Form* form, QWidget* widget, const QString& name, int index,
                 std::shared_ptr<ControlHandlers> handlers);

// A control outside an array.
template <class W>
class Control {
  public:
    Control() = default;
    Control(Form* form, const QString& name, W* widget) { Bind(form, name, widget); }
    W* Bind(Form* form, const QString& name, W* widget) {
        widget_ = widget;
        BindControl(form, widget, name, -1, handlers_);
        return widget;
    }
    W* operator->() const { return widget_; }
    W* get() const { return widget_; }
    ControlHandlers& on() { return *handlers_; }

  private:
    QPointer<W> widget_;
    std::shared_ptr<ControlHandlers> handlers_ = std::make_shared<ControlHandlers>();
};

// A control array: elements by index, one set of handlers for all of them.
template <class W>
class ControlArray {
  public:
    ControlArray() = default;
    ControlArray(Form* form, const QString& name) : form_(form), name_(name) {}
    void Init(Form* form, const QString& name) {
        form_ = form;
        name_ = name;
    }
    W* Add(int index, W* widget) {
        elements_[index] = widget;
        BindControl(form_, widget, name_, index, handlers_);
        return widget;
    }
    // The element of index, or nullptr when the array has none.
    W* operator()(int index) const {
        const auto it = elements_.find(index);
        return it == elements_.end() ? nullptr : it->second.data();
    }
    bool Has(int index) const { return elements_.count(index) != 0; }
    const QString& name() const { return name_; }
    ControlHandlers& on() { return *handlers_; }
    std::size_t size() const { return elements_.size(); }
    // Elements in index order.
    const std::map<int, QPointer<W>>& elements() const { return elements_; }

  private:
    Form* form_ = nullptr;
    QString name_;
    std::map<int, QPointer<W>> elements_;
    std::shared_ptr<ControlHandlers> handlers_ = std::make_shared<ControlHandlers>();
};

// A form's timer "<form>.<name>", running handler every interval_ms while enabled.
QTimer* AddTimer(Form* form, const QString& name, int interval_ms, bool enabled,
                 std::function<void()> handler);

// ---- Forms ------------------------------------------------------------------

// A form of the console: a top-level window named by its form name. Closing it
// (by code or by its window's close box) unloads it: OnUnload runs, then the
// form and its controls are destroyed.
class Form : public QWidget {
  public:
    explicit Form(const QString& form_name);
    ~Form() override;

    const QString& form_name() const { return form_name_; }

    // Unloads the form: OnUnload (the form's unload event), hidden at once,
    // destroyed when control returns to the event loop. Calls after the first do nothing.
    void Unload();
    bool IsUnloaded() const { return unloaded_; }

    // Shows the form modal and returns when it has been hidden or unloaded.
    void ShowModal();
    bool IsModalShowing() const { return modal_loop_ != nullptr; }

    // The cancel button: Esc anywhere in the form clicks it (and goes no further).
    void SetCancelButton(QAbstractButton* button) { cancel_button_ = button; }
    QAbstractButton* CancelButton() const { return cancel_button_; }

    // Window decoration of the form design.
    void SetTopmost(bool topmost);
    void SetControlBox(bool control_box);
    void SetFixedBorder(int32_t width_twips, int32_t height_twips);
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString Caption() const { return windowTitle(); }

    // Handlers of the form itself (keys typed while no control has the focus).
    ControlHandlers& on() { return *form_handlers_; }

  protected:
    // The form's unload event.
    virtual void OnUnload() {}

    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QString form_name_;
    bool unloaded_ = false;
    QEventLoop* modal_loop_ = nullptr;
    QPointer<QAbstractButton> cancel_button_;
    std::shared_ptr<ControlHandlers> form_handlers_ = std::make_shared<ControlHandlers>();
};

// Empty form-level values for forms that keep none.
struct NoFormValues {};

// One instance per form type, loaded by the first call of Instance() and
// unloaded by Unload(). Level() holds the form-level values, which survive
// unloading (they are not members of the instance).
template <class Derived, class LevelValues = NoFormValues>
class SingleForm : public Form {
  public:
    static Derived& Instance() {
        if (instance_.isNull() || instance_->IsUnloaded()) instance_ = new Derived();
        return *instance_;
    }
    // The loaded instance, or nullptr when the form is not loaded.
    static Derived* Loaded() {
        if (instance_.isNull() || instance_->IsUnloaded()) return nullptr;
        return instance_.data();
    }
    static LevelValues& Level() {
        static LevelValues values;
        return values;
    }

  protected:
    explicit SingleForm(const QString& form_name) : Form(form_name) {}

  private:
    static inline QPointer<Derived> instance_;
};

// The loaded form of that name, or nullptr.
Form* FindForm(const QString& form_name);
// The control, timer or form of a stable name such as "MainForm.Command1(17)",
// "MainForm.Label11", "MainForm.Timer1" or "MainForm"; nullptr when none.
QObject* FindControl(const QString& path);
template <class T>
T* FindControlAs(const QString& path) {
    return qobject_cast<T*>(FindControl(path));
}
// "Command1(17)" from a name and an index (-1: the name alone).
QString ControlName(const QString& name, int index);

}  // namespace zr70::console
