// The folder chooser: drive and folder lists, OK for a project save or load,
// new folders, and the hand-over to the project-name dialog.
#include "console/panel/folder_chooser.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStorageInfo>
#include <algorithm>

#include "console/core/ansi_text.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/common_dialogs.hpp"
#include "console/core/globals.hpp"
#include "console/core/load_sign_form.hpp"
#include "console/panel/main_form.hpp"
#include "console/settings/pb_set_prjname_form.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;

// Captions of the chooser's boxes: error (in its half-width form for the
// folder checks) and confirmation.
const QString kErrorHalfWidth = QStringLiteral("ｴﾗｰ");
const QString kError = QStringLiteral("エラー");
const QString kConfirm = QStringLiteral("確認");

// Each option is a single bit, so options are added together: 1 + 4 = 5 places the window at x, y
// and starts at path. ShowFormForFolder passes 0, which leaves all of them off.
constexpr int32_t kPlaceAtXY = 1;
constexpr int32_t kCaptionTitle = 2;
constexpr int32_t kStartAtPath = 4;
constexpr int32_t kNoMakeFolder = 16;
constexpr int32_t kClickOpens = 32;

// The row's shown text is indented and shortened to a folder name, so the full path travels with
// the item under this role.
constexpr int kPathRole = Qt::UserRole;

QString application_title() {
    return QCoreApplication::applicationName();
}

// For notices whose answer does not matter; LoadClick calls ShowMessageBox itself where it needs
// the result.
void box(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok) {
    forms::ShowMessageBox(text, caption, icon, buttons);
}

// A relative name is resolved against the working directory and "." and ".." are removed, so
// "/home/a/../b/" becomes "/home/b". The root tests and findText compare paths as plain strings
// and depend on this one spelling.
QString clean_absolute(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// A folder on no valid volume, such as one that does not exist, falls back to "/". The result is
// cleaned like the entries of FillDrives, or findText would miss it.
QString root_of(const QString& folder) {
    const QStorageInfo storage(folder);
    return storage.isValid() ? clean_absolute(storage.rootPath()) : QStringLiteral("/");
}

// A folder name typed by the operator names one folder inside the current one.
bool plain_folder_name(const QString& name) {
    // mkpath would turn "a/b" into two nested folders, and ".." names the parent. An empty name
    // passes this test; cmdMkDir_Click turns it away earlier.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

}  // namespace

// ---- FolderList ---------------------------------------------------------------------

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    QObject::connect(this, &QListWidget::itemDoubleClicked, this,
                     [this](QListWidgetItem* item) { OpenEntry(item); });
    // The option is read at each click, not when the list is built, because BrowseForFolder sets
    // it after the constructor has run.
    QObject::connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (frmOpenFolder::Level().ClickOpensFolder) OpenEntry(item);
    });
}

// The checks come before path_ is touched, so a false result leaves the old path and rows
// standing. drvSelectDrive_Change and BrowseForFolder rely on that.
bool FolderList::SetPath(const QString& folder) {
    const QString clean = clean_absolute(folder);
    const QDir dir(clean);
    if (!dir.exists() || !dir.isReadable()) return false;
    path_ = clean;
    Refresh();
    return true;
}

void FolderList::Refresh() {
    clear();
    const QString root = root_of(path_);
    // The open folders from the root down.
    QStringList chain;
    // The walk goes upwards and prepends, so the chain reads from the root down: "/home/user"
    // gives "/", "/home", "/home/user". On a volume mounted at "/mnt/usb" it stops there. The test
    // for "/" is needed as well, since the parent of "/" is "/" again and the loop would not end.
    for (QString p = path_; !p.isEmpty(); p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (p == root || p == QLatin1String("/")) break;
    }
    int depth = 0;
    for (const QString& p : chain) {
        // The root is shown by its whole path, because the file name of "/" is empty.
        const QString name = p == root ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(kPathRole, p);
        if (p == path_) setCurrentItem(item);
        ++depth;
    }
    QStringList inside =
        QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // After the chain, depth equals its length, so these rows stand one step deeper than the
    // current folder: a chain of three indents them by six blanks. Depth stays fixed here because
    // they are siblings.
    for (const QString& name : inside) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(kPathRole, QDir(path_).filePath(name));
    }
}

void FolderList::OpenEntry(QListWidgetItem* item) {
    if (item == nullptr) return;
    // The path is copied out before SetPath, which on success runs Refresh; its clear() deletes
    // the item passed in here.
    const QString target = item->data(kPathRole).toString();
    if (!SetPath(target)) Beep();
    if (frmOpenFolder* chooser = frmOpenFolder::Loaded()) {
        // The drive list follows the folder list.
        if (chooser->drvSelectDrive.get() != nullptr) {
            // The root is taken from path_, not from target, so after a failed opening it still
            // belongs to the folder shown.
            const QString root = root_of(path_);
            QComboBox* drives = chooser->drvSelectDrive.get();
            // Without the blocker the new index would run drvSelectDrive_Change, which would jump
            // to the drive's root and lose the folder just opened.
            const QSignalBlocker quiet(drives);
            drives->setCurrentIndex(std::max(0, drives->findText(root)));
        }
    }
}

// ---- frmOpenFolder --------------------------------------------------------------------

frmOpenFolder::frmOpenFolder() : SingleForm(QStringLiteral("frmOpenFolder")) {
    SetFixedBorder(5895, 2925);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    drvSelectDrive.Bind(this, QStringLiteral("drvSelectDrive"), new QComboBox(this));
    SetTwipsGeometry(drvSelectDrive.get(), 120, 120, 3495, 315);
    dirSelectFolder.Bind(this, QStringLiteral("dirSelectFolder"), new FolderList(this));
    SetTwipsGeometry(dirSelectFolder.get(), 120, 540, 3495, 2175);
    // The column of buttons is as wide as "Create a new directory(M)" needs at the forms' font.
    cmdOK.Bind(this, QStringLiteral("cmdOK"), new QPushButton(QStringLiteral("&OK"), this));
    SetTwipsGeometry(cmdOK.get(), 3720, 120, 2055, 375);
    cmdCancel.Bind(this, QStringLiteral("cmdCancel"), new QPushButton(QStringLiteral("&Cancel"), this));
    SetTwipsGeometry(cmdCancel.get(), 3720, 600, 2055, 375);
    cmdMkDir.Bind(this, QStringLiteral("cmdMkDir"),
                  new QPushButton(QStringLiteral("Create a new directory(&M)"), this));
    SetTwipsGeometry(cmdMkDir.get(), 3720, 1080, 2055, 375);
    cmdNetWork.Bind(this, QStringLiteral("cmdNetWork"), new QPushButton(QStringLiteral("&Network"), this));
    SetTwipsGeometry(cmdNetWork.get(), 3720, 1560, 2055, 375);
    SetCancelButton(cmdCancel.get());

    // Form load.
    cmdOK->setText(Level().OKlabel);

    cmdOK.on().click = [this](int) { cmdOK_Click(); };
    cmdCancel.on().click = [this](int) {
        Level().FolderResult.clear();
        Unload();
    };
    cmdMkDir.on().click = [this](int) { cmdMkDir_Click(); };
    cmdNetWork.on().click = [this](int) { cmdNetWork_Click(); };
    // cmdOK is the default button: Enter in the lists clicks it.
    auto enter_is_ok = [this](int, int16_t& code, int16_t) {
        if (code == kVkReturn) {
            code = 0;
            cmdOK->click();
        }
    };
    drvSelectDrive.on().key_down = enter_is_ok;
    dirSelectFolder.on().key_down = enter_is_ok;
    FillDrives();
    // The code's own changes to the drive list are made under a QSignalBlocker, so this handler
    // answers the operator's choice only.
    QObject::connect(drvSelectDrive.get(), &QComboBox::currentIndexChanged, this,
                     [this](int) { drvSelectDrive_Change(); });
}

void frmOpenFolder::FillDrives() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Volumes that are not ready are left out. A path can be mounted more than once, hence the
        // removal of duplicates below.
        if (volume.isValid() && volume.isReady()) roots.push_back(clean_absolute(volume.rootPath()));
    }
    roots.removeDuplicates();
    roots.sort();
    // Adding entries to an empty combo box selects the first one, which would otherwise be taken
    // for a choice of drive.
    const QSignalBlocker quiet(drvSelectDrive.get());
    drvSelectDrive->clear();
    drvSelectDrive->addItems(roots);
}

void frmOpenFolder::ShowDriveOf(const QString& folder) {
    const QString root = root_of(folder);
    const QSignalBlocker quiet(drvSelectDrive.get());
    int index = drvSelectDrive->findText(root);
    // A root missing from the list, for instance a volume mounted since FillDrives ran, is
    // appended. addItem puts it last, so with three entries before, the new index is 4 - 1 = 3.
    if (index < 0) {
        drvSelectDrive->addItem(root);
        index = drvSelectDrive->count() - 1;
    }
    drvSelectDrive->setCurrentIndex(index);
}

int16_t frmOpenFolder::ShowFormForFolder(QWidget* /*objMe*/, QString& strFolderPath, const QString& title,
                                         const QString& OKlabel) {
    // The label must be stored before Instance(), as the constructor reads it for a new form.
    // Setting the button text afterwards covers a chooser that already exists.
    Level().OKlabel = OKlabel;
    frmOpenFolder& chooser = Instance();
    chooser.cmdOK->setText(OKlabel);
    chooser.SetTopmost(true);
    PlaceAtAnchor(&chooser);
    chooser.show();
    SetMainPanelEnabled(0);
    // BrowseForFolder does not wait for the operator. It returns the FolderResult it has just
    // cleared, so strFolderPath comes back empty and the result is 0; the folder is used later, by
    // the OK handler. With flags 0 the given path and title have no effect.
    strFolderPath = chooser.BrowseForFolder(0, strFolderPath, title, 0, 0);
    return strFolderPath.isEmpty() ? 0 : -1;
}

QString frmOpenFolder::BrowseForFolder(int32_t flags, const QString& path, const QString& title, int32_t x,
                                       int32_t y) {
    Level().FolderResult.clear();
    // Cleared for each new opening, or a flag left set would keep OnUnload from unlocking the main
    // panel.
    Level().HandedOver = false;
    // Each step passes over its own failure.
    const QString program_folder = QCoreApplication::applicationDirPath();
    // The program folder is set first as a fallback: if path cannot be read, the second SetPath
    // changes nothing and the list still has a folder to show.
    dirSelectFolder->SetPath(program_folder);
    if ((flags & kStartAtPath) != 0) dirSelectFolder->SetPath(path);
    ShowDriveOf(dirSelectFolder->Path());
    if ((flags & kPlaceAtXY) != 0) {
        move(x, y);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The area leaves out task bars. On 1920 x 1040 from 0, 0 the centre is 959, 519, so a
        // frame of 400 x 220 goes to 759, 409. This runs after PlaceAtAnchor in ShowFormForFolder
        // and so decides the final position.
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    SetCaption((flags & kCaptionTitle) != 0 ? title : application_title());
    // Option 8 hides the network button; without it the platform is asked for
    // its network, and this one has no network drives: hidden either way.
    cmdNetWork->setVisible(false);
    cmdNetWork->setEnabled(false);
    if ((flags & kNoMakeFolder) != 0) {
        cmdMkDir->setVisible(false);
        cmdMkDir->setEnabled(false);
    }
    Level().ClickOpensFolder = (flags & kClickOpens) != 0;
    show();
    raise();
    activateWindow();
    return Level().FolderResult;
}

void frmOpenFolder::cmdOK_Click() {
    // The caption chooses the action, so "Save" and "Load" must match exactly what
    // ShowFormForFolder is given. Any other caption, the design's "&OK" included, just closes the
    // chooser.
    if (cmdOK->text() == QLatin1String("Save")) {
        SaveClick();
    } else if (cmdOK->text() == QLatin1String("Load")) {
        LoadClick();
    } else {
        ClosingSteps();
    }
}

void frmOpenFolder::SaveClick() {
    const QString folder = dirSelectFolder->Path();
    if (folder.isEmpty()) {
        box(QStringLiteral("Please specify the directory."), kErrorHalfWidth, MsgIcon::Critical);
        return;
    }
    // The folder may have been removed since it was listed; mkpath then creates it again together
    // with missing parents.
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        box(QStringLiteral("The directory cannot create."), application_title(), MsgIcon::Exclamation);
        return;
    }
    // The name dialog takes over the lock of the main panel.
    Level().HandedOver = true;
    // HandedOver has to be set before ClosingSteps, because the unload at its end reads the flag
    // to decide whether the panel is unlocked.
    PBSetPrjnameForm::Instance().ShowSubForm(20, folder);
    ClosingSteps();
}

void frmOpenFolder::LoadClick() {
    const QString folder = dirSelectFolder->Path();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        box(QStringLiteral("The specified directory dosn't exist."), kErrorHalfWidth, MsgIcon::Critical);
        return;
    }
    int32_t points = 0;
    Zr().get_num(ArmNo, &points);
    // The question appears only when the arm already holds points. Any answer but OK closes the
    // chooser without loading.
    if (points != 0 && forms::ShowMessageBox(QStringLiteral("Data is exit. Do you overwrite?"), kConfirm,
                                             MsgIcon::Question, MsgButtons::OkCancel) != MsgResult::Ok) {
        box(QStringLiteral("Please save your project file previously."), kConfirm, MsgIcon::Question);
        Unload();
        return;
    }
    LoadSignForm::Instance().ShowSubForm();
    // The encoded path is kept in a variable so that the pointer from constData() stays valid
    // during the whole lod_prj call.
    const QByteArray path = QFile::encodeName(folder);
    const int32_t r = Zr().lod_prj(ArmNo, path.constData());
    // The sign is taken down before the result is looked at, so it is gone on success and failure
    // alike when a message box opens.
    if (LoadSignForm* sign = LoadSignForm::Loaded()) sign->EndSubForm();
    if (r == 0) {
        box(QStringLiteral("It succeeded in reading the project file."), kConfirm, MsgIcon::None);
        ClosingSteps();
        return;
    }
    // A failed load keeps the chooser open for another folder. A positive
    // result is a servo alarm standing as the arm's error word, which ends
    // the load at its first request: a failure as well.
    if (r == -1) {
        box(QStringLiteral("There is no specified file."), kError, MsgIcon::Critical);
    } else if (r == -8) {
        box(QStringLiteral("The axis angle is not the range."), kError, MsgIcon::Critical);
    } else {
        box(QStringLiteral("It failed in reading the project file."), kError, MsgIcon::Critical);
    }
}

void frmOpenFolder::ClosingSteps() {
    // The name is read back from the library, not taken from the folder, so the panel shows the
    // project the arm holds.
    char name[kProjectNameBuffer] = {};
    Zr().get_prj(ArmNo, name);
    if (MainForm* panel = MainForm::Loaded()) panel->Label35->setText(FromAnsi(name, kProjectNameBytes));
    Unload();
}

void frmOpenFolder::cmdMkDir_Click() {
    QString base = dirSelectFolder->Path();
    // The slash is added only where missing: "/home" becomes "/home/", while "/" stays as it is.
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    const QString name =
        ShowInputBox(QStringLiteral("Please input the directory name."), application_title());
    if (name.isEmpty()) return;
    const QString folder = base + name;
    // The name is tested first, so a refused one never reaches mkpath. mkpath also succeeds for a
    // folder that already exists, and naming one simply opens it.
    if (!plain_folder_name(name) || !QDir().mkpath(folder)) {
        box(QStringLiteral("The directory cannot create."), application_title(), MsgIcon::Exclamation);
        return;
    }
    // Refresh lists the new folder under the current one, then SetPath enters it. If it cannot be
    // entered, its row is still there.
    dirSelectFolder->Refresh();
    dirSelectFolder->SetPath(folder);
}

void frmOpenFolder::cmdNetWork_Click() {
    // The platform has no dialog for connecting a network drive.
    box(QStringLiteral("The network cannot be used."), QStringLiteral("Network Error"), MsgIcon::Exclamation);
}

void frmOpenFolder::drvSelectDrive_Change() {
    const QString root = drvSelectDrive->currentText();
    if (dirSelectFolder->SetPath(root)) return;
    Beep();
    // The drive could not be read, for example because it was unmounted, so the combo box goes
    // back to the drive of the folder still listed. ShowDriveOf blocks the signal, so this does
    // not call itself again.
    ShowDriveOf(dirSelectFolder->Path());
}

void frmOpenFolder::OnUnload() {
    // After a hand-over the name dialog's closing unlocks the panel.
    const bool handed_over = Level().HandedOver;
    // The flag was copied above and is cleared at once, so one hand-over covers exactly one
    // unload.
    Level().HandedOver = false;
    if (!handed_over) SetMainPanelEnabled(-1);
}

void frmOpenFolder::closeEvent(QCloseEvent* event) {
    // Closing by the window's close box counts as a cancel, like cmdCancel.
    Level().FolderResult.clear();
    Form::closeEvent(event);
}

}  // namespace zr70::console
