// The console's forms layer over Qt Widgets: forms loaded on first use and
// unloaded with their controls (their form-level values survive), modal and
// modeless showing, control arrays with one handler taking the index, controls
// reachable by stable names ("MainForm.Command1(17)"), Click/MouseDown/MouseUp
// and KeyDown/KeyPress events with the platform's virtual-key codes, the
// cancel-button marker, the beep, timers, colours and twips; forms designed as
// tables of controls; the registry through which one call resets every form.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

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

// ---- The forms' font ------------------------------------------------------------

// Every form and its controls show their texts in one font, whatever the
// platform's or the desktop's own: the same on a desktop and headless, so
// that a caption measured in a test is the caption the operator sees. The
// designs' widths and heights in twips were drawn for a narrow font of 11
// pixels with lines of 13: a condensed sans serif of that size fits them
// (the platform's wider default cut captions). A design's font size
// (pixels) replaces the size only. Japanese text falls back to the CJK font.
inline constexpr const char* kFormsFontFamily = "DejaVu Sans Condensed";
inline constexpr int kFormsFontPixels = 11;
// The fixed-pitch font of the I/O bit fields.
inline constexpr const char* kFixedPitchFontFamily = "DejaVu Sans Mono";
QFont FormsFont(int pixels = kFormsFontPixels);

// ---- Colours (the platform's colour words, 0x00BBGGRR) ----------------------

inline constexpr uint32_t kColorButtonFace = 0x8000000F;  // the button-face system colour
inline constexpr uint32_t kColorYellow = 0x0080FFFF;
inline constexpr uint32_t kColorLightGreen = 0x0080FF80;
inline constexpr uint32_t kColorRed = 0x000000FF;
inline constexpr uint32_t kColorBlue = 0x00FF0000;
inline constexpr uint32_t kColorBlack = 0x00000000;
inline constexpr uint32_t kColorWhite = 0x00FFFFFF;

// The text colour of disabled controls on every form (RGB): dark enough to be
// read on the panel's grey (C0C0C0) and on the button face, lighter than
// enabled text. SetForeColor leaves it: a disabled control shows it whatever
// its own fore colour.
inline constexpr uint32_t kDisabledTextRgb = 0x606060;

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

class Form;
QString ControlName(const QString& name, int index);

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

// Names widget "<form>.<name>" (or "<form>.<name>(<index>)" when index >= 0)
// and routes its events to handlers. Click is the button's click (mouse, Space,
// Enter on a focused button, or click()), for an option button its becoming
// selected, for a combo box a new selection, for other controls a left button
// released over them; MouseUp comes when a button really goes up, for any
// button; MouseDown for any button.
void BindControl(Form* form, QWidget* widget, const QString& name, int index,
                 std::shared_ptr<ControlHandlers> handlers);

// A typed handle on a control that a form's design table builds: declared as a
// member with the control's designer name (Control<QLabel> Label11{this,
// "Label11"}), it finds the control when BuildForm has made it and routes its
// events to on(). A handle whose control the table lacks, or makes of another
// kind, stops the program at once: the design and the class disagree.
class ControlHandle {
  public:
    virtual ~ControlHandle() = default;
    virtual void Attach(Form& form) = 0;
};
void RegisterControlHandle(Form* form, ControlHandle* handle);
// The control "<form>.<name>" (index -1) or "<form>.<name>(<index>)" made by the design.
QWidget* DesignedControl(Form& form, const QString& name, int index);
// The elements of the array <name> made by the design, by index.
std::map<int, QWidget*> DesignedArray(Form& form, const QString& name);
[[noreturn]] void DesignMismatch(Form& form, const QString& name, const char* why);

// A control outside an array.
template <class W>
class Control : public ControlHandle {
  public:
    Control() = default;
    // A control of the form's design table, found when the form is built.
    Control(Form* form, const char* name) : name_(QString::fromLatin1(name)) {
        RegisterControlHandle(form, this);
    }
    Control(Form* form, const QString& name, W* widget) { Bind(form, name, widget); }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    W* Bind(Form* form, const QString& name, W* widget) {
        widget_ = widget;
        name_ = name;
        BindControl(form, widget, name, -1, handlers_);
        return widget;
    }
    void Attach(Form& form) override {
        QWidget* widget = DesignedControl(form, name_, -1);
        W* typed = qobject_cast<W*>(widget);
        if (typed == nullptr) DesignMismatch(form, name_, widget ? "is of another kind" : "is not designed");
        Bind(&form, name_, typed);
    }
    W* operator->() const { return widget_; }
    W* get() const { return widget_; }
    ControlHandlers& on() { return *handlers_; }

  private:
    QPointer<W> widget_;
    QString name_;
    std::shared_ptr<ControlHandlers> handlers_ = std::make_shared<ControlHandlers>();
};

// A control array: elements by index, one set of handlers for all of them.
template <class W>
class ControlArray : public ControlHandle {
  public:
    ControlArray() = default;
    // An array of the form's design table, found when the form is built.
    ControlArray(Form* form, const char* name) : form_(form), name_(QString::fromLatin1(name)) {
        RegisterControlHandle(form, this);
    }
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;
    void Init(Form* form, const QString& name) {
        form_ = form;
        name_ = name;
    }
    W* Add(int index, W* widget) {
        elements_[index] = widget;
        BindControl(form_, widget, name_, index, handlers_);
        return widget;
    }
    void Attach(Form& form) override {
        form_ = &form;
        const std::map<int, QWidget*> found = DesignedArray(form, name_);
        if (found.empty()) DesignMismatch(form, name_, "has no element designed");
        for (const auto& [index, widget] : found) {
            W* typed = qobject_cast<W*>(widget);
            if (typed == nullptr) DesignMismatch(form, ControlName(name_, index), "is of another kind");
            Add(index, typed);
        }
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

// ---- Forms as tables ---------------------------------------------------------

// The kinds of controls a design table makes, and the widget each becomes.
enum class ControlKind : uint8_t {
    Label,          // QLabel
    TextBox,        // QLineEdit
    CommandButton,  // CommandButton: a QPushButton whose caption wraps at blanks to its width
    OptionButton,   // QRadioButton (one group per container)
    CheckBox,       // QCheckBox
    ComboBox,       // QComboBox (items added by the form)
    ListBox,        // QListWidget (items added by the form)
    Frame,          // QGroupBox titled by its caption, a container
    BoxFrame,       // QFrame drawn as a box without a title, a container
    PictureBox,     // QLabel that shows a picture
};

// The command button of the designs: its caption wraps at blanks (and at
// line breaks) to the button's width, as the forms' narrow buttons need, and
// "&" marks its access key; text() stays the caption.
class CommandButton : public QPushButton {
  public:
    CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}
    // Where the caption is drawn, and how.
    QRect CaptionArea() const;
    static constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// "No colour given": the control keeps its palette.
inline constexpr uint32_t kNoColor = 0xFFFFFFFFu;

// Flags of a control in a design table.
enum ControlFlag : uint32_t {
    kCancel = 1u << 0,       // the form's cancel button: Esc anywhere in the form clicks it
    kAlignRight = 1u << 1,   // text right-aligned (left by default; labels centred vertically)
    kAlignCenter = 1u << 2,  // text centred
    kBordered = 1u << 3,     // a fixed single border (labels)
    kWordWrap = 1u << 4,     // a label's text wraps at blanks
    kBold = 1u << 5,
    kItalic = 1u << 6,
    kFixedPitch = 1u << 7,  // the fixed-pitch font (I/O bit fields)
    kDisabled = 1u << 8,    // designed disabled
    kHidden = 1u << 9,      // designed invisible
    kLocked = 1u << 10,     // a text box that shows but cannot be edited
    kLowered = 1u << 11,    // drawn below the controls made before it (a frame behind a grid)
};

// One control of a form's design: its kind, designer name and array index
// (-1 outside an array), its rectangle in twips within its container, its
// caption (UTF-8), colours as colour words (kNoColor: the palette's), flags,
// font size in pixels (0: the form's), and the name of the frame it sits in
// (nullptr: the form). A control without a name is a fixed caption.
struct ControlDesign {
    ControlKind kind = ControlKind::Label;
    const char* name = nullptr;
    int16_t index = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    const char* caption = "";
    uint32_t fore = kNoColor;
    uint32_t back = kNoColor;
    uint32_t flags = 0;
    int16_t font_px = 0;
    const char* container = nullptr;
};

// Builders of design-table rows, so that a form's table reads one control a line:
//   design::Label("Label11", -1, 120, 0, 8895, 330, "ZR70", kAlignCenter).Colors(kColorWhite, kColorBlue)
namespace design {

struct Row : ControlDesign {
    constexpr Row Colors(uint32_t fore_color, uint32_t back_color) const {
        Row r = *this;
        r.fore = fore_color;
        r.back = back_color;
        return r;
    }
    constexpr Row Fore(uint32_t color) const {
        Row r = *this;
        r.fore = color;
        return r;
    }
    constexpr Row Back(uint32_t color) const {
        Row r = *this;
        r.back = color;
        return r;
    }
    constexpr Row Font(int16_t pixels) const {
        Row r = *this;
        r.font_px = pixels;
        return r;
    }
    constexpr Row In(const char* frame) const {
        Row r = *this;
        r.container = frame;
        return r;
    }
};

constexpr Row Make(ControlKind kind, const char* name, int16_t index, int32_t left, int32_t top,
                   int32_t width, int32_t height, const char* caption, uint32_t flags) {
    Row r;
    r.kind = kind;
    r.name = name;
    r.index = index;
    r.left = left;
    r.top = top;
    r.width = width;
    r.height = height;
    r.caption = caption;
    r.flags = flags;
    return r;
}
// A fixed caption: a label without a name.
constexpr Row Caption(int32_t left, int32_t top, int32_t width, int32_t height, const char* caption,
                      uint32_t flags = 0) {
    return Make(ControlKind::Label, nullptr, -1, left, top, width, height, caption, flags);
}
constexpr Row Label(const char* name, int16_t index, int32_t left, int32_t top, int32_t width, int32_t height,
                    const char* caption, uint32_t flags = 0) {
    return Make(ControlKind::Label, name, index, left, top, width, height, caption, flags);
}
constexpr Row TextBox(const char* name, int16_t index, int32_t left, int32_t top, int32_t width,
                      int32_t height, const char* text = "", uint32_t flags = 0) {
    return Make(ControlKind::TextBox, name, index, left, top, width, height, text, flags);
}
constexpr Row Button(const char* name, int16_t index, int32_t left, int32_t top, int32_t width,
                     int32_t height, const char* caption, uint32_t flags = 0) {
    return Make(ControlKind::CommandButton, name, index, left, top, width, height, caption, flags);
}
constexpr Row Option(const char* name, int16_t index, int32_t left, int32_t top, int32_t width,
                     int32_t height, const char* caption, uint32_t flags = 0) {
    return Make(ControlKind::OptionButton, name, index, left, top, width, height, caption, flags);
}
constexpr Row Check(const char* name, int16_t index, int32_t left, int32_t top, int32_t width, int32_t height,
                    const char* caption, uint32_t flags = 0) {
    return Make(ControlKind::CheckBox, name, index, left, top, width, height, caption, flags);
}
constexpr Row Combo(const char* name, int16_t index, int32_t left, int32_t top, int32_t width, int32_t height,
                    uint32_t flags = 0) {
    return Make(ControlKind::ComboBox, name, index, left, top, width, height, "", flags);
}
constexpr Row List(const char* name, int16_t index, int32_t left, int32_t top, int32_t width, int32_t height,
                   uint32_t flags = 0) {
    return Make(ControlKind::ListBox, name, index, left, top, width, height, "", flags);
}
constexpr Row Frame(const char* name, int16_t index, int32_t left, int32_t top, int32_t width, int32_t height,
                    const char* caption, uint32_t flags = 0) {
    return Make(ControlKind::Frame, name, index, left, top, width, height, caption, flags);
}
constexpr Row BoxFrame(const char* name, int16_t index, int32_t left, int32_t top, int32_t width,
                       int32_t height, uint32_t flags = 0) {
    return Make(ControlKind::BoxFrame, name, index, left, top, width, height, "", flags);
}
constexpr Row Picture(const char* name, int16_t index, int32_t left, int32_t top, int32_t width,
                      int32_t height, uint32_t flags = 0) {
    return Make(ControlKind::PictureBox, name, index, left, top, width, height, "", flags);
}

}  // namespace design

// Window style flags of a form's design.
enum FormStyle : uint32_t {
    kControlBox = 1u << 0,   // the title bar's system menu and close box
    kMinButton = 1u << 1,    // a minimise button
    kMaxButton = 1u << 2,    // a maximise button
    kFixedBorder = 1u << 3,  // fixed size: the border cannot be dragged
};

// A form's own design: caption, inner size in twips, back colour, font size
// in pixels (0: the forms' size) and window style.
struct FormDesign {
    const char* caption = "";
    int32_t width = 0;
    int32_t height = 0;
    uint32_t back = kNoColor;
    int16_t font_px = 0;
    uint32_t style = kControlBox | kFixedBorder;
};

// Builds a form from its design: the window style, caption, size, colour and
// font, then every control of the table in its order (containers before the
// controls inside them), named "<form>.<name>(<index>)", then attaches the
// form's handles. Called once, from the form's constructor.
void BuildForm(Form& form, const FormDesign& look, std::span<const ControlDesign> controls);

// ---- Forms ------------------------------------------------------------------

// A form of the console: a top-level window named by its form name. Closing it
// (by code or by its window's close box) unloads it: OnUnload runs, then the
// form and its controls are destroyed. A form without a control box ignores
// close requests (the window manager's close box): code unloads it by Unload.
class Form : public QWidget {
  public:
    explicit Form(const QString& form_name);
    ~Form() override;

    const QString& form_name() const { return form_name_; }

    // Unloads the form: OnUnload (the form's unload event), hidden at once,
    // destroyed when control returns to the event loop. Calls after the first do nothing.
    void Unload();
    bool IsUnloaded() const { return unloaded_; }
    // Hides and destroys the form without its unload event (ResetAllForms).
    void Discard();

    // Shows the form modal and returns when it has been hidden or unloaded.
    //
    // While a modal form is open its loop runs every event of the program:
    // - every timer keeps firing, the main panel's status loop (Timer1) too, so
    //   the panel's fields stay current behind the modal form;
    // - input to other windows is refused by the platform; code may still
    //   change them, and the status loop does;
    // - a handler of the modal form may unload or hide it (ShowModal returns
    //   once that handler has returned), may open a message box or another
    //   modal form (their loops nest inside this one; the inner returns
    //   first), and may end the program (EndProgram unloads this form too);
    // - a handler must not delete a form itself (Unload defers the deletion
    //   until the loops return) nor wait for the arm in a loop of its own;
    //   arm states are seen by the following ticks.
    // The modal-loop observer (tests) hears of each modal loop before it runs.
    void ShowModal();
    bool IsModalShowing() const { return modal_loop_ != nullptr; }

    // The cancel button: Esc anywhere in the form clicks it (and goes no further).
    void SetCancelButton(QAbstractButton* button) { cancel_button_ = button; }
    QAbstractButton* CancelButton() const { return cancel_button_; }

    // Window decoration of the form design. The style (FormStyle flags) is
    // stated whole to a window manager (Qt's flags, and the Motif functions
    // and decorations under X11): without a control box no title-bar button,
    // without minimise/maximise neither. A window manager that draws a close
    // box anyway (some never remove it) closes nothing: see closeEvent.
    void SetTopmost(bool topmost);
    bool IsTopmost() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    void SetWindowStyle(uint32_t style);
    uint32_t WindowStyle() const { return style_; }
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
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // The window manager's hints of the style (X11), written at each showing.
    void ApplyWindowHints();

    friend void RegisterControlHandle(Form* form, ControlHandle* handle);
    friend void BuildForm(Form& form, const FormDesign& look, std::span<const ControlDesign> controls);

    QString form_name_;
    bool unloaded_ = false;
    uint32_t style_ = kControlBox;
    std::vector<ControlHandle*> handles_;
    QEventLoop* modal_loop_ = nullptr;
    QPointer<QAbstractButton> cancel_button_;
    std::shared_ptr<ControlHandlers> form_handlers_ = std::make_shared<ControlHandlers>();
};

// Empty form-level values for forms that keep none.
struct NoFormValues {};

// Every single-instance form type is registered at its first use with the
// function that puts its form-level values back to their design values.
void RegisterFormType(void (*reset_level)());

// Unloads every loaded form, destroys them, and puts every registered form
// type's form-level values back to their design values: what a test fixture
// calls so that no test sees a form another one left.
void ResetAllForms();

// Tests: a function that hears of every modal loop just before it runs (the
// form shown modal), so that scripted steps can run inside it. Returns the
// observer it replaces; an empty one removes it.
using ModalLoopObserver = std::function<void(Form& form)>;
ModalLoopObserver SetModalLoopObserver(ModalLoopObserver observer);

// One instance per form type, loaded by the first call of Instance() and
// unloaded by Unload(). Level() holds the form-level values, which survive
// unloading (they are not members of the instance).
template <class Derived, class LevelValues = NoFormValues>
class SingleForm : public Form {
  public:
    static Derived& Instance() {
        Register();
        if (instance_.isNull() || instance_->IsUnloaded()) instance_ = new Derived();
        return *instance_;
    }
    // The loaded instance, or nullptr when the form is not loaded.
    static Derived* Loaded() {
        if (instance_.isNull() || instance_->IsUnloaded()) return nullptr;
        return instance_.data();
    }
    static LevelValues& Level() {
        Register();
        return level_;
    }

  protected:
    explicit SingleForm(const QString& form_name) : Form(form_name) {}

  private:
    static void Register() {
        if (registered_) return;
        registered_ = true;
        RegisterFormType([] { level_ = LevelValues{}; });
    }

    static inline QPointer<Derived> instance_;
    static inline LevelValues level_{};
    static inline bool registered_ = false;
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
