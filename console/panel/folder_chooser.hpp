// frmOpenFolder: the console's folder chooser for "Save  Project" and
// "Load  Project". Its OK hands a save over to the project-name dialog and
// loads a project itself; it also switches drives (the mounted file systems)
// and creates folders.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <cstdint>

#include "console/core/forms.hpp"

namespace zr70::console {

// The folder list: the folders from the drive's root down to Path, then the
// folders inside Path. Opening an entry (a double click, or a click while
// single clicks open folders) makes it the Path.
class FolderList : public QListWidget {
    Q_OBJECT

  public:
    explicit FolderList(QWidget* parent);
    const QString& Path() const { return path_; }
    // Shows folder (made absolute and clean); false when it cannot be read.
    bool SetPath(const QString& folder);
    // Reads the current folder's entries again.
    void Refresh();
    // Opens the folder of an entry (its full path).
    void OpenEntry(QListWidgetItem* item);

  private:
    QString path_;
};

struct frmOpenFolderValues {
    QString OKlabel;       // "Save" or "Load": cmdOK's caption
    QString FolderResult;  // the chooser routine's result
    bool ClickOpensFolder = false;
    bool HandedOver = false;  // a save went on to the project-name dialog
};

class frmOpenFolder : public SingleForm<frmOpenFolder, frmOpenFolderValues> {
  public:
    frmOpenFolder();

    // Opens the chooser modeless over the locked main panel; the OK button
    // then does the work. strFolderPath takes the routine's result; -1 when
    // it is not empty, else 0.
    static int16_t ShowFormForFolder(QWidget* objMe, QString& strFolderPath, const QString& title,
                                     const QString& OKlabel);
    // Prepares and shows the chooser by the option bits (1 place at x, y;
    // 2 caption title; 4 start at path; 8 no network button; 16 no new-folder
    // button; 32 a single click opens a folder) and returns FolderResult.
    QString BrowseForFolder(int32_t flags, const QString& path, const QString& title, int32_t x, int32_t y);

    Control<QComboBox> drvSelectDrive;
    Control<FolderList> dirSelectFolder;
    Control<QPushButton> cmdOK;
    Control<QPushButton> cmdCancel;
    Control<QPushButton> cmdMkDir;
    Control<QPushButton> cmdNetWork;

  protected:
    void OnUnload() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FillDrives();
    void ShowDriveOf(const QString& folder);
    void cmdOK_Click();
    void SaveClick();
    void LoadClick();
    void ClosingSteps();
    void cmdMkDir_Click();
    void cmdNetWork_Click();
    void drvSelectDrive_Change();
};

}  // namespace zr70::console
