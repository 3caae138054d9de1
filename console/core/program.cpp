// The end of the console program and the console's reset.
#include "console/core/program.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <vector>

#include "console/core/forms.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

// Ends the console once: the flag is set before any form is unloaded, so an OnUnload that calls
// EndProgram again returns at once. After the forms, the installed handler runs, or Qt's event
// loop is told to exit. ResumeProgram and ResetConsole clear the flag so that a later end takes
// effect.
bool program_ended = false;

std::function<void()>& end_handler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void EndProgram() {
    if (program_ended) return;
    program_ended = true;
    // The forms are collected first because unloading can change the widget list; a QPointer turns
    // null if its form is deleted meanwhile.
    std::vector<QPointer<Form>> forms;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<Form*>(w)) forms.emplace_back(form);
    }
    for (const QPointer<Form>& form : forms) {
        if (form && !form->IsUnloaded()) form->Unload();
    }
    if (end_handler()) {
        end_handler()();
    } else {
        QCoreApplication::exit(0);
    }
}

bool ProgramEnded() {
    return program_ended;
}

void ResumeProgram() {
    program_ended = false;
}

std::function<void()> SetEndProgramHandler(std::function<void()> handler) {
    std::function<void()> previous = std::move(end_handler());
    end_handler() = std::move(handler);
    return previous;
}

void ResetConsole() {
    ResetAllForms();
    TheSession.Reset();
    program_ended = false;
}

}  // namespace zr70::console
