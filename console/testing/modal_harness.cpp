// The modal harness: the steps run from zero-time timers posted into the
// event loop that runs at the time, so that a step after one that opens a
// modal form runs inside that form's loop.
#include "console/testing/modal_harness.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "console/core/forms.hpp"

namespace zr70::console::testing {
namespace {

QWidget* visible_control(const QString& path) {
    auto* widget = FindControlAs<QWidget>(path);
    if (widget == nullptr || !widget->isVisible() || !widget->isEnabled()) return nullptr;
    return widget;
}

QString answer_name(forms::MsgResult r) {
    switch (r) {
        case forms::MsgResult::Ok:
            return QStringLiteral("OK");
        case forms::MsgResult::Cancel:
            return QStringLiteral("Cancel");
        case forms::MsgResult::Abort:
            return QStringLiteral("Abort");
        case forms::MsgResult::Retry:
            return QStringLiteral("Retry");
        case forms::MsgResult::Ignore:
            return QStringLiteral("Ignore");
        case forms::MsgResult::Yes:
            return QStringLiteral("Yes");
        case forms::MsgResult::No:
            return QStringLiteral("No");
    }
    return QString();
}

}  // namespace

ModalHarness::ModalHarness() {
    previous_handler_ =
        forms::SetMessageBoxHandler([this](const forms::MessageBoxRequest& r) { return Respond(r); });
}

ModalHarness::~ModalHarness() {
    *alive_ = false;
    forms::SetMessageBoxHandler(std::move(previous_handler_));
}

ModalHarness& ModalHarness::Type(const QString& control, const QString& text) {
    return Do(
        QStringLiteral("type \"%1\" into %2").arg(text, control),
        [control, text] {
            QWidget* widget = FindControlAs<QWidget>(control);
            widget->setFocus(Qt::OtherFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
            QTest::keyClicks(widget, text);
        },
        [control] { return visible_control(control) != nullptr; });
}

ModalHarness& ModalHarness::Press(const QString& control, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    return Do(
        QStringLiteral("press key %1 on %2").arg(static_cast<int>(key)).arg(control),
        [control, key, modifiers] {
            QWidget* widget = FindControlAs<QWidget>(control);
            widget->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(widget, key, modifiers);
        },
        [control] { return visible_control(control) != nullptr; });
}

ModalHarness& ModalHarness::Click(const QString& control) {
    return Do(
        QStringLiteral("click %1").arg(control),
        [control] { QTest::mouseClick(FindControlAs<QWidget>(control), Qt::LeftButton); },
        [control] { return visible_control(control) != nullptr; });
}

ModalHarness& ModalHarness::Answer(forms::MsgResult result) {
    Step step;
    step.what = QStringLiteral("answer %1 to a box").arg(answer_name(result));
    step.is_answer = true;
    step.answer = result;
    steps_.push_back(std::move(step));
    return *this;
}

ModalHarness& ModalHarness::Do(const QString& what, std::function<void()> action,
                               std::function<bool()> ready) {
    steps_.push_back({what, std::move(action), std::move(ready)});
    return *this;
}

const std::vector<forms::MessageBoxRequest>& ModalHarness::boxes() const {
    return boxes_;
}

void ModalHarness::Fail(const QString& why) {
    failures_.push_back(why);
    ADD_FAILURE() << why.toStdString();
}

void ModalHarness::EndModals() {
    // Hidden, not unloaded: no handler of the form runs on the way out.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<Form*>(w); form && form->IsModalShowing()) form->hide();
    }
}

forms::MsgResult ModalHarness::Respond(const forms::MessageBoxRequest& request) {
    boxes_.push_back(request);
    if (!armed_.empty()) {
        const forms::MsgResult answer = armed_.front().answer;
        armed_.pop_front();
        return answer;
    }
    Fail(QStringLiteral("a box that no step answers: \"%1\" (%2)").arg(request.text, request.caption));
    return forms::ResultsOf(request.buttons).front();
}

void ModalHarness::Pump() {
    pump_posted_ = false;
    if (!running_) return;
    // After an action the next step comes at the loop's next turn; a step
    // that waits looks again a little later, so that a wait for the arm or
    // for a timer does not spin.
    auto repost = [this](int delay_ms) {
        if (pump_posted_) return;
        pump_posted_ = true;
        std::shared_ptr<bool> alive = alive_;
        const int32_t run = run_;
        QTimer::singleShot(delay_ms, [this, alive, run] {
            if (*alive && run == run_) Pump();
        });
    };
    if (steps_.empty()) {
        // The last step has run: the form must close within the turns a step may wait.
        bool open = false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* form = dynamic_cast<Form*>(w); form && form->IsModalShowing()) open = true;
        }
        if (!open) return;
        if (++waited_turns_ > kTurnsPerStep) {
            Fail(QStringLiteral("the modal form stayed open after the last step"));
            EndModals();
            return;
        }
        repost(kWaitTurnMs);
        return;
    }
    Step& step = steps_.front();
    // Answers armed by the step before were to be asked by now.
    if (!armed_.empty()) {
        Fail(QStringLiteral("step \"%1\" never came (no box was asked)").arg(armed_.front().what));
        armed_.clear();
    }
    if (step.ready && !step.ready()) {
        if (++waited_turns_ > kTurnsPerStep) {
            Fail(QStringLiteral("step \"%1\" never came (its control did not show)").arg(step.what));
            steps_.clear();
            EndModals();
            return;
        }
        repost(kWaitTurnMs);
        return;
    }
    waited_turns_ = 0;
    Step current = std::move(step);
    steps_.pop_front();
    // The answers right after an action belong to the boxes it asks.
    while (!steps_.empty() && steps_.front().is_answer) {
        armed_.push_back(std::move(steps_.front()));
        steps_.pop_front();
    }
    // Posted before the action runs, so that a modal form the action opens
    // runs the next step in its own loop.
    repost(0);
    if (current.action) current.action();
}

bool ModalHarness::Run(const std::function<void()>& open) {
    const std::size_t failures_before = failures_.size();
    running_ = true;
    ++run_;  // pumps of an earlier run that are still posted do nothing
    pump_posted_ = false;
    waited_turns_ = 0;
    bool started = false;
    ModalLoopObserver previous = SetModalLoopObserver([this, &started](Form&) {
        // The first step runs in the first modal loop; a pump posted before
        // a nested loop starts runs in that loop.
        started = true;
        if (pump_posted_) return;
        pump_posted_ = true;
        std::shared_ptr<bool> alive = alive_;
        const int32_t run = run_;
        QTimer::singleShot(0, [this, alive, run] {
            if (*alive && run == run_) Pump();
        });
    });
    // Answers before the first action belong to boxes the opening asks.
    while (!steps_.empty() && steps_.front().is_answer) {
        armed_.push_back(std::move(steps_.front()));
        steps_.pop_front();
    }
    open();
    SetModalLoopObserver(std::move(previous));
    running_ = false;
    if (!started) Fail(QStringLiteral("no form was shown modally"));
    if (!armed_.empty()) {
        Fail(QStringLiteral("step \"%1\" never came (no box was asked)").arg(armed_.front().what));
        armed_.clear();
    }
    for (const Step& step : steps_) {
        Fail(QStringLiteral("step \"%1\" never came (the form closed before it)").arg(step.what));
    }
    steps_.clear();
    return failures_.size() == failures_before;
}

}  // namespace zr70::console::testing
