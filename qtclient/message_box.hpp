// Message boxes of the console and the demonstration client: one function that
// every box goes through, replaceable by a scripted responder in tests, and the
// hook that places standard dialog windows at an anchor point.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace zr70::forms {

// Values as the platform's message-box styles and results, so that stored
// answers and logged codes read as the system's own.
enum class MsgIcon : int32_t { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgButtons : int32_t {
    Ok = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
};
enum class MsgResult : int32_t { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

using MessageBoxHandler = std::function<MsgResult(const MessageBoxRequest&)>;

// Shows a box and returns the button the operator pressed. The text and the
// caption are shown exactly as given. Closing the box by its window (or Esc)
// answers Cancel where the box has Cancel, No for Yes/No, else Ok.
MsgResult ShowMessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons);

// Replaces the function behind ShowMessageBox; an empty handler restores the
// platform's box. Returns the handler that was installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The platform's box (a modal QMessageBox); what ShowMessageBox uses by default.
// It belongs to the window that asks it (the modal or active window, else the
// topmost one shown) and is itself topmost while a topmost window is shown.
MsgResult PlatformMessageBox(const MessageBoxRequest& request);
// The window that a box asked now would belong to (nullptr: none is shown).
QWidget* BoxOwner();

// The results a box with these buttons can give, first the default answer.
std::vector<MsgResult> ResultsOf(MsgButtons buttons);

// Answers boxes from a script while it lives, and records every box it saw.
// When the script runs out it answers the first result of the box's buttons
// (Ok, Abort, Yes or Retry) and counts the box as unscripted.
class ScriptedResponder {
  public:
    ScriptedResponder();
    explicit ScriptedResponder(std::initializer_list<MsgResult> answers);
    ~ScriptedResponder();
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    void Answer(MsgResult result) { answers_.push_back(result); }
    const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
    int32_t unscripted() const { return unscripted_; }
    void Clear() { boxes_.clear(); }
    // A hook run for each box before it is answered (after it is recorded),
    // for tests that look at the state in which a box is asked.
    void OnBox(std::function<void(const MessageBoxRequest&)> hook) { on_box_ = std::move(hook); }

  private:
    MsgResult Respond(const MessageBoxRequest& request);

    std::deque<MsgResult> answers_;
    std::vector<MessageBoxRequest> boxes_;
    std::function<void(const MessageBoxRequest&)> on_box_;
    int32_t unscripted_ = 0;
    MessageBoxHandler previous_;
};

// The class name reported for a window: "#32770" for the platform's standard
// dialog boxes (message boxes, file, input, colour, font and progress
// dialogs), else the widget's own class name.
QString GetWindowClassName(const QWidget* window);

// The top-left corner that keeps a window of this size on the visible part of
// the screen that holds point (the primary screen when none does).
QPoint ClampToScreen(QPoint top_left, QSize size);

// While installed, every standard dialog window ("#32770") of the program is
// moved to the anchor that the provider gives (in pixels, clamped to the
// screen) when it is shown and whenever it is activated again; its size, its
// place in the window order and its activation are kept. Returns 0, or -1 when
// there is no application object to hook.
using AnchorProvider = std::function<QPoint()>;
int32_t InstallDialogAnchorHook(AnchorProvider provider);
void RemoveDialogAnchorHook();
bool DialogAnchorHookInstalled();

}  // namespace zr70::forms
