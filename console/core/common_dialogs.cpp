// File dialogs and the input box, with their scripted stand-ins.
#include "console/core/common_dialogs.hpp"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QStringList>

namespace zr70::console {
namespace {

// Routes each file dialog and input box through a replaceable handler, falling back to a Qt dialog
// when none is installed. The two handlers live in function-local statics, so one installation
// serves the whole program. ScriptedCommonDialogs installs its own pair on construction, answers
// from its queues, and puts the earlier pair back on destruction.
FileDialogHandler& file_handler() {
    static FileDialogHandler handler;
    return handler;
}

InputBoxHandler& input_handler() {
    static InputBoxHandler handler;
    return handler;
}

QWidget* dialog_parent() {
    return QApplication::activeWindow();
}

}  // namespace

std::optional<QString> ShowFileDialog(const FileDialogRequest& request) {
    // An empty std::function tests false, which is how a cleared handler leads back to the Qt
    // dialog.
    if (const FileDialogHandler& handler = file_handler()) return handler(request);
    return PlatformFileDialog(request);
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    FileDialogHandler previous = std::move(file_handler());
    file_handler() = std::move(handler);
    return previous;
}

// Walks the parts two at a time and stops before an unpaired last part, such as the empty one
// after a closing bar. "CSV|*.csv;*.txt" becomes "CSV (*.csv *.txt)", since Qt separates patterns
// by spaces. A description that already has a "(" is kept as it is and its pattern part is
// ignored.
QString QtNameFilters(const QString& filter) {
    // Pairs of description and pattern; an empty description ends the list.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.isEmpty()) break;
        filters.push_back(description.contains(QLatin1Char('('))
                              ? description
                              : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> PlatformFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(dialog_parent(), request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const QString filters = QtNameFilters(request.filter);
    // With no usable filter the dialog keeps Qt's own default, which shows all files.
    if (!filters.isEmpty()) dialog.setNameFilters(filters.split(QStringLiteral(";;")));
    if (request.mode == FileDialogMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return QDir::fromNativeSeparators(chosen.first());
}

QString ShowInputBox(const QString& prompt, const QString& caption, const QString& default_text) {
    // A handler gets only the prompt and caption; default_text reaches the Qt dialog alone.
    if (const InputBoxHandler& handler = input_handler()) return handler(prompt, caption);
    bool accepted = false;
    const QString text =
        QInputDialog::getText(dialog_parent(), caption, prompt, QLineEdit::Normal, default_text, &accepted);
    // Cancel and an OK on an empty box both give empty text, so callers cannot rely on isEmpty()
    // to tell them apart.
    return accepted ? text : QString();
}

InputBoxHandler SetInputBoxHandler(InputBoxHandler handler) {
    InputBoxHandler previous = std::move(input_handler());
    input_handler() = std::move(handler);
    return previous;
}

ScriptedCommonDialogs::ScriptedCommonDialogs() {
    // The handlers capture this, so they must not stay installed beyond the object's life; the
    // destructor takes them out. Requests are recorded before the queue is looked at, so
    // unscripted ones appear in the record too.
    previous_file_ = SetFileDialogHandler([this](const FileDialogRequest& request) -> std::optional<QString> {
        file_requests_.push_back(request);
        if (files_.empty()) {
            ++unscripted_;
            return std::nullopt;
        }
        // A cancel is taken apart from a file: copying the whole optional out
        // of the queue makes GCC warn of a text that may be uninitialized.
        const bool cancelled = !files_.front().has_value();
        QString answer = cancelled ? QString() : *files_.front();
        files_.pop_front();
        if (cancelled) return std::nullopt;
        return answer;
    });
    previous_input_ = SetInputBoxHandler([this](const QString& prompt, const QString& caption) {
        input_requests_.push_back({prompt, caption});
        if (inputs_.empty()) {
            ++unscripted_;
            return QString();
        }
        QString answer = inputs_.front();
        inputs_.pop_front();
        return answer;
    });
}

// Restores what was found at construction, so nested instances have to end in reverse order of
// creation, as scoped objects do.
ScriptedCommonDialogs::~ScriptedCommonDialogs() {
    SetFileDialogHandler(std::move(previous_file_));
    SetInputBoxHandler(std::move(previous_input_));
}

}  // namespace zr70::console
