// The one message-box function, its scripted responder and the anchor hook
// that places standard dialog windows.
#include "qtclient/message_box.hpp"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zr70::forms {
namespace {

// Routes message boxes through one replaceable handler and moves standard dialogs to an anchor.
// ShowMessageBox passes its request to the installed handler or, when there is none, to
// PlatformMessageBox, which opens a modal QMessageBox over BoxOwner's window and maps the pressed
// button back to a MsgResult. ScriptedResponder is such a handler while it lives and then puts the
// previous one back, so nested responders must end in reverse order. Separately, AnchorHook
// watches application events and uses GetWindowClassName and ClampToScreen. The handler and the
// hook live in function-local statics without a lock.
MessageBoxHandler& current_handler() {
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon qt_icon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Used in both directions: to add a box's buttons and, compared with the answer of exec(), to find
// the result again. Two results must therefore not share a button.
QMessageBox::StandardButton qt_button(MsgResult result) {
    switch (result) {
        case MsgResult::Ok:
            return QMessageBox::Ok;
        case MsgResult::Cancel:
            return QMessageBox::Cancel;
        case MsgResult::Abort:
            return QMessageBox::Abort;
        case MsgResult::Retry:
            return QMessageBox::Retry;
        case MsgResult::Ignore:
            return QMessageBox::Ignore;
        case MsgResult::Yes:
            return QMessageBox::Yes;
        case MsgResult::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// The answer of a box closed by its window or by Esc.
MsgResult escape_result(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::OkCancel:
        case MsgButtons::YesNoCancel:
        case MsgButtons::RetryCancel:
            return MsgResult::Cancel;
        case MsgButtons::YesNo:
            return MsgResult::No;
        case MsgButtons::AbortRetryIgnore:
            return MsgResult::Abort;
        case MsgButtons::Ok:
            break;
    }
    return MsgResult::Ok;
}

// Moves standard dialog windows to the anchor. An event filter on the
// application object sees the show and activation of every window.
class AnchorHook : public QObject {
  public:
    explicit AnchorHook(AnchorProvider provider) : provider_(std::move(provider)) {}

    // Returns false on every path, so the event still reaches its window; the filter only moves
    // the window on the way.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::WindowActivate) return false;
        // A filter on the application also sees objects that are not widgets; this test is what
        // makes the static_cast valid.
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow()) return false;
        if (GetWindowClassName(widget) != QLatin1String("#32770")) return false;
        // The frame's size is used because move() places a window by its frame, title bar
        // included.
        const QPoint target = ClampToScreen(provider_(), widget->frameGeometry().size());
        if (widget->frameGeometry().topLeft() != target) widget->move(target);
        return false;
    }

  private:
    AnchorProvider provider_;
};

// A QPointer, because the application object owns the hook and may delete it first; the pointer
// then reads as null.
QPointer<AnchorHook>& hook_instance() {
    static QPointer<AnchorHook> hook;
    return hook;
}

}  // namespace

// Callers take front() without a check, so the list must never be empty, even for a value outside
// the enum.
std::vector<MsgResult> ResultsOf(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return {MsgResult::Ok};
        case MsgButtons::OkCancel:
            return {MsgResult::Ok, MsgResult::Cancel};
        case MsgButtons::AbortRetryIgnore:
            return {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore};
        case MsgButtons::YesNoCancel:
            return {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
        case MsgButtons::YesNo:
            return {MsgResult::Yes, MsgResult::No};
        case MsgButtons::RetryCancel:
            return {MsgResult::Retry, MsgResult::Cancel};
    }
    return {MsgResult::Ok};
}

QWidget* BoxOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    // Without an active window (a form shown but not yet activated by the
    // window manager), the topmost visible window asks, else any visible one.
    QWidget* visible = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || qobject_cast<QMessageBox*>(w) != nullptr) continue;
        // A topmost window wins as soon as it is met; the first other visible window is kept only
        // as a fallback.
        if (w->windowFlags() & Qt::WindowStaysOnTopHint) return w;
        if (visible == nullptr) visible = w;
    }
    return visible;
}

// Looks at all top-level windows, not only the owner, since a topmost window that is not the owner
// would cover the box just as well.
static bool TopmostWindowShown() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) return true;
    }
    return false;
}

MsgResult PlatformMessageBox(const MessageBoxRequest& request) {
    // The box belongs to the window that asks it, so that a window manager
    // keeps it above that window; above a topmost window it is topmost too,
    // or it would open hidden behind it and the program would look hung.
    QWidget* owner = BoxOwner();
    // On the heap, because an owner deletes its children: a box on the stack would be destroyed
    // twice if the owner went first.
    auto* box =
        new QMessageBox(qt_icon(request.icon), request.caption, request.text, QMessageBox::NoButton, owner);
    if (TopmostWindowShown()) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const std::vector<MsgResult> results = ResultsOf(request.buttons);
    for (MsgResult r : results) box->addButton(qt_button(r));
    // The default and escape buttons are looked up among those already added, so this must follow
    // the loop.
    box->setDefaultButton(qt_button(results.front()));
    box->setEscapeButton(box->button(qt_button(escape_result(request.buttons))));
    // The owner may be unloaded while the box is open; the box goes with it.
    QPointer<QMessageBox> alive(box);
    // exec() runs an event loop of its own, so other code, including the owner's deletion, can run
    // before it returns.
    const int answer = box->exec();
    if (alive) delete box;
    for (MsgResult r : results) {
        if (answer == qt_button(r)) return r;
    }
    // Reached when the answer is none of the box's buttons, as can happen when the box was
    // destroyed while open.
    return escape_result(request.buttons);
}

MsgResult ShowMessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons) {
    const MessageBoxRequest request{text, caption, icon, buttons};
    const MessageBoxHandler& handler = current_handler();
    if (handler) return handler(request);
    return PlatformMessageBox(request);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(current_handler());
    current_handler() = std::move(handler);
    return previous;
}

ScriptedResponder::ScriptedResponder() {
    // The handler captures this, so the object must stay at its address while installed; copying
    // is deleted for that reason.
    previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& r) { return Respond(r); });
}

// The delegated constructor installs the handler first; the answers are then used from front to
// back.
ScriptedResponder::ScriptedResponder(std::initializer_list<MsgResult> answers) : ScriptedResponder() {
    answers_.assign(answers.begin(), answers.end());
}

ScriptedResponder::~ScriptedResponder() {
    SetMessageBoxHandler(std::move(previous_));
}

MsgResult ScriptedResponder::Respond(const MessageBoxRequest& request) {
    boxes_.push_back(request);
    if (on_box_) on_box_(request);
    // Tested after the hook has run, so a hook that calls Answer() on an empty script supplies the
    // answer for this very box.
    if (answers_.empty()) {
        ++unscripted_;
        return ResultsOf(request.buttons).front();
    }
    const MsgResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

QString GetWindowClassName(const QWidget* window) {
    if (window == nullptr) return QString();
    // qobject_cast accepts subclasses too, so a class derived from QMessageBox is also reported as
    // a standard dialog.
    if (qobject_cast<const QMessageBox*>(window) || qobject_cast<const QFileDialog*>(window) ||
        qobject_cast<const QInputDialog*>(window) || qobject_cast<const QColorDialog*>(window) ||
        qobject_cast<const QFontDialog*>(window) || qobject_cast<const QProgressDialog*>(window)) {
        return QStringLiteral("#32770");
    }
    return QString::fromLatin1(window->metaObject()->className());
}

QPoint ClampToScreen(QPoint top_left, QSize size) {
    QScreen* screen = QGuiApplication::screenAt(top_left);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return top_left;
    // The available area leaves out space the desktop reserves, such as a taskbar.
    const QRect area = screen->availableGeometry();
    // A window wider or taller than the screen keeps its left or top edge on it.
    const int x = std::max(area.left(), std::min(top_left.x(), area.right() + 1 - size.width()));
    // QRect::bottom() is top + height - 1, hence the + 1. With an area 1000 high from 0, a window
    // 200 high asked at 900 lands at 800; one 1200 high would give -200, which max lifts to 0.
    const int y = std::max(area.top(), std::min(top_left.y(), area.bottom() + 1 - size.height()));
    return {x, y};
}

int32_t InstallDialogAnchorHook(AnchorProvider provider) {
    // An empty provider is refused as well, and before the removal below, so a failed call leaves
    // an earlier hook in place.
    if (QCoreApplication::instance() == nullptr || !provider) return -1;
    // Without this the old filter would stay installed and both would move the same dialogs.
    RemoveDialogAnchorHook();
    auto* hook = new AnchorHook(std::move(provider));
    hook->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(hook);
    hook_instance() = hook;
    return 0;
}

void RemoveDialogAnchorHook() {
    QPointer<AnchorHook>& hook = hook_instance();
    if (hook) {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(hook);
        delete hook.data();
    }
    hook = nullptr;
}

// Also turns false when the application object has deleted the hook, without a call to
// RemoveDialogAnchorHook.
bool DialogAnchorHookInstalled() {
    return !hook_instance().isNull();
}

}  // namespace zr70::forms
