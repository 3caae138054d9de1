// The modal harness of console tests: opens a form modally and runs scripted
// operator steps (type, press, click, answer a box) inside its loop, one step
// per turn of the loop that is running then (a nested modal form's own loop
// too). A step whose control never shows, a box that was to be answered and
// never came, steps left when the form closed, or a form left open after the
// last step fail the test: counted in turns of the loop, never in time.
//
//   ModalHarness run;
//   run.Type("SimMagnifyForm.Text1", "51").Click("SimMagnifyForm.Command1")
//      .Answer(forms::MsgResult::Ok)   // the box that Click asks
//      .Type("SimMagnifyForm.Text1", "5").Click("SimMagnifyForm.Command1");
//   run.Run([] { SimMagnifyForm::Instance().ShowSubForm(0); });
//   EXPECT_EQ(run.boxes()[0].text, ...);
#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "qtclient/message_box.hpp"

class QWidget;

namespace zr70::console::testing {

class ModalHarness {
  public:
    // Turns of the loop a step waits for its control (or its ready condition)
    // before it fails; a waiting step looks again every kWaitTurnMs.
    static constexpr int32_t kTurnsPerStep = 500;
    static constexpr int kWaitTurnMs = 10;

    ModalHarness();
    ~ModalHarness();
    ModalHarness(const ModalHarness&) = delete;
    ModalHarness& operator=(const ModalHarness&) = delete;

    // Gives the control (a stable name, "Form.Text1" or "Form.Text1(2)") the
    // focus, selects its text and types text into it key by key.
    ModalHarness& Type(const QString& control, const QString& text);
    // Presses and releases a key on the control.
    ModalHarness& Press(const QString& control, Qt::Key key,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks the control with the left mouse button, as the operator does.
    ModalHarness& Click(const QString& control);
    // The answer to the next message box; it must be asked by the step before
    // this one (or inside a form that step opens), before the next step runs.
    // Answers before the first step are for boxes the opening itself asks.
    ModalHarness& Answer(forms::MsgResult result);
    // Any action, run once ready() holds (immediately when ready is empty).
    ModalHarness& Do(const QString& what, std::function<void()> action, std::function<bool()> ready = {});

    // Runs open, which shows a form modally and returns when it is closed;
    // the steps run inside its loop. Returns true when every step ran, every
    // box came as scripted and the form was closed by the steps.
    bool Run(const std::function<void()>& open);

    // Every box asked while the harness ran, answered or not.
    const std::vector<forms::MessageBoxRequest>& boxes() const;
    // The failures, as the test was told them.
    const std::vector<QString>& failures() const { return failures_; }

  private:
    struct Step {
        QString what;
        std::function<void()> action;
        std::function<bool()> ready;
        bool is_answer = false;
        forms::MsgResult answer = forms::MsgResult::Ok;
    };
    void Pump();
    void Fail(const QString& why);
    void EndModals();
    forms::MsgResult Respond(const forms::MessageBoxRequest& request);

    std::deque<Step> steps_;
    std::deque<Step> armed_;  // answers waiting for their box
    std::vector<forms::MessageBoxRequest> boxes_;
    std::vector<QString> failures_;
    int32_t waited_turns_ = 0;
    int32_t run_ = 0;
    bool pump_posted_ = false;
    bool running_ = false;
    bool finishing_ = false;
    forms::MessageBoxHandler previous_handler_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zr70::console::testing
