// The standard dialogs of the console besides the message boxes: the file-open
// and file-save dialogs of the common dialog control and the input box. Each
// goes through one function that tests replace with a scripted answer.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace zr70::console {

enum class FileDialogMode { Open, Save };

// A file dialog as the common dialog control is set up: its title and its
// filter in the control's syntax ("Teaching data file (*.csv)|*.csv|").
struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    QString title;
    QString filter;
};

// Shows the dialog and returns the chosen file ('/' separators), or nothing
// when the operator cancelled.
std::optional<QString> ShowFileDialog(const FileDialogRequest& request);

using FileDialogHandler = std::function<std::optional<QString>(const FileDialogRequest&)>;
// Replaces the function behind ShowFileDialog; an empty handler restores
// Qt's non-native dialog. Returns the handler installed before.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// The common dialog control's filter as a Qt name filter list:
// "Teaching data file (*.csv)|*.csv|" gives "Teaching data file (*.csv)".
QString QtNameFilters(const QString& filter);

// Qt's non-native file dialog (what ShowFileDialog uses by default). A save
// asks no overwrite question, as the common dialog does without that option.
std::optional<QString> PlatformFileDialog(const FileDialogRequest& request);

// The input box: a prompt, a caption and a text box; returns the text typed,
// or the empty text when the operator cancelled.
QString ShowInputBox(const QString& prompt, const QString& caption, const QString& default_text = QString());

using InputBoxHandler = std::function<QString(const QString& prompt, const QString& caption)>;
InputBoxHandler SetInputBoxHandler(InputBoxHandler handler);

// Answers file dialogs and input boxes from a script while it lives and
// records what was asked. An unscripted dialog is cancelled and counted.
class ScriptedCommonDialogs {
  public:
    ScriptedCommonDialogs();
    ~ScriptedCommonDialogs();
    ScriptedCommonDialogs(const ScriptedCommonDialogs&) = delete;
    ScriptedCommonDialogs& operator=(const ScriptedCommonDialogs&) = delete;

    // The next file dialog chooses path; CancelFile() cancels the next one.
    void ChooseFile(const QString& path) { files_.push_back(path); }
    void CancelFile() { files_.push_back(std::nullopt); }
    // The next input box answers text ("" as a cancel does).
    void Type(const QString& text) { inputs_.push_back(text); }

    const std::vector<FileDialogRequest>& file_requests() const { return file_requests_; }
    struct InputRequest {
        QString prompt;
        QString caption;
    };
    const std::vector<InputRequest>& input_requests() const { return input_requests_; }
    int unscripted() const { return unscripted_; }

  private:
    std::deque<std::optional<QString>> files_;
    std::deque<QString> inputs_;
    std::vector<FileDialogRequest> file_requests_;
    std::vector<InputRequest> input_requests_;
    int unscripted_ = 0;
    FileDialogHandler previous_file_;
    InputBoxHandler previous_input_;
};

}  // namespace zr70::console
