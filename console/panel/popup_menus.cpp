// The main panel's pop-up menus: the item tables, the menus built from them,
// and the actions of the items that send commands or work on files.
#include "console/panel/popup_menus.hpp"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <array>
#include <map>
#include <span>

#include "console/core/ansi_text.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/common_dialogs.hpp"
#include "console/core/file_outcome.hpp"
#include "console/core/globals.hpp"
#include "console/core/load_sign_form.hpp"
#include "console/core/popup_menu.hpp"
#include "console/panel/folder_chooser.hpp"
#include "console/panel/main_form.hpp"
#include "console/settings/pb_set_prjname_form.hpp"
#include "core/model/error_codes.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using forms::ShowMessageBox;

// ---- Menu tables --------------------------------------------------------------

constexpr const char* kSeparator = "-";

// index is the key by which kWiring, PanelMenuItem and the item's object name know the entry; it
// is not its place in the menu. Tables may skip numbers, as kModeItems does from 5 to 9, with 7
// and 8 used in kModeSubItems.
struct ItemDesign {
    int16_t index;
    const char* caption;  // "-" for a separator
    // Such an entry runs no action of its own, and its menu has to name the submenu in MenuDesign.
    bool opens_submenu = false;
};

struct MenuDesign {
    PanelTarget items;
    const char* menu_name;  // the hidden top-level menu; nullptr for a submenu
    std::span<const ItemDesign> entries;
    // Command1 stands for "no submenu", since no menu is built for it. A menu can name one
    // submenu, and must do so when an entry has opens_submenu, because BuildPopupMenus uses that
    // submenu's pointer without a check.
    PanelTarget submenu = PanelTarget::Command1;  // the items of the entry that opens a submenu
};

// Three menus share this table. ServoOnItem turns the index into a bit of the axis mask and into a
// name from kAxisNames, so the order of the first seven entries and the place of ALL at 7 must
// stay.
constexpr ItemDesign kAxisItems[] = {{0, "S1"}, {1, "S2"}, {2, "S3"}, {3, "E1"},
                                     {4, "E2"}, {5, "W1"}, {6, "W2"}, {7, "ALL"}};

constexpr ItemDesign kJouMoveItems[] = {
    {0, "Axis S3 angle control"},
    {1, "Axis S3 velocity control"},
    {2, "Axis S3 parameter modification"},
    {3, "Reset parameters for redundant axis"},
};

constexpr ItemDesign kAbsItems[] = {
    {0, "Base coordinate"},
    {1, "Tip coordinate"},
    {2, "Absolute position/orientation coordinate"},
};

constexpr ItemDesign kSpeedRmrcItems[] = {
    {0, "Base coordinate  Designate Tip position direction"},
    {1, "Base coordinate  Designate Tip orientation direction"},
    {2, "Base coordinate  Designate Tip position/orientation direction"},
    {3, "Tip   coordinate  Designate Tip position direction"},
    {4, "Tip   coordinate  Designate Tip orientation direction"},
    {5, "Tip   coordinate  Designate Tip position/orientation direction"},
};

constexpr ItemDesign kJouItems[] = {
    {0, "Tip position/orientation restricting control"},
    {1, "All axis control"},
    {2, "S3 axis restricting control"},
    {3, "S3 axis interpolation control"},
    {4, "S3 axis fixed control"},
};

constexpr ItemDesign kCurrentItems[] = {
    {0, "Each axis independent motion"},
    {1, "Tip linear motion"},
};

constexpr ItemDesign kPlaybackItems[] = {
    {0, "Forward step"},
    {1, "Reverse step"},
    {2, "Forward step playback operation"},
    {3, "Continuous playback"},
};

constexpr ItemDesign kPbModeItems[] = {
    {0, "PB velocity coefficient"},
    {1, "Select DO inf. of Teaching data"},
    {2, "Select DO inf. when arm stop"},
    {3, "JUMP condition valid/invalid"},
};

// Entry 5 opens ModeSubMenu and 12 is a separator, so neither has a row in kWiring. Entries 0 to
// 3, 10 and 14 open the same PBSetForm, and the index passed to it is what tells them apart.
constexpr ItemDesign kModeItems[] = {
    {0, "Set   Teaching point data ID No."},
    {1, "Set   Teaching point accuracy"},
    {2, "Set   Teaching point Tip position velocity"},
    {3, "Set   Teaching point Tip orientation velocity"},
    {4, "Set   Teaching point velocity pattern"},
    {5, "Set   Teaching point JUMP information", true},
    {9, "Set   Teaching point DO data"},
    {10, "Set   Teaching point waiting time"},
    {11, "Set   Teaching point comment"},
    {12, kSeparator},
    {13, "Set    Project name"},
    {14, "Set    Teaching data Key No.       "},
};

constexpr ItemDesign kModeSubItems[] = {
    {7, "Set JUMP No."},
    {8, "Set JUMP information"},
};

constexpr ItemDesign kEdgeItems[] = {
    {0, "Base coordinates system position  Absolute deviation offset"},
    {1, "Base coordinates system position  Relative deviation offset"},
    {2, "Tip coordinates  Absolute deviation offset"},
    {3, "Tip coordinates  Relative deviation offset"},
    {4, "Trajectory coordinate  Absolute deviation offset"},
    {5, "Trajectory coordinate  Relative deviation offset"},
};

constexpr ItemDesign kAxisConvertItems[] = {
    {0, "Position offset conversion"},
    {1, "Work coordinates system conversion"},
};

constexpr ItemDesign kFileItems[] = {
    {0, "Save  Project"},
    {1, "Load  Project"},
    {2, "Save  Teaching data"},
    {3, "Load  Teaching data"},
    {4, "Save  Teaching data (inc. JUMP)"},
    {5, "Load  Teaching data (inc. JUMP)"},
};

constexpr ItemDesign kCurrentMoveItems[] = {
    {0, "Top"},    {1, "Next point"},     {2, "Previous point"}, {3, "Bottom"},
    {4, "Set ID"}, {5, "Comment define"}, {6, kSeparator},       {7, "Modify Active teaching data"},
};

// The Add items: caption, confirmation and the point kind of zr_add_pnt.
struct AddItem {
    int16_t index;
    const char* caption;
    const char* question;
    int32_t kind;
};
// The kind does not follow from the index: item 0 sends 0x710A, item 2 sends 0x7101 and item 3
// sends 0x7103. The indices must run from 0 to 17 in order, because kAddItems copies the entries
// by position and one AddMenu row of kWiring covers that range.
constexpr AddItem kAddPoints[] = {
    {0, "PTP            Each axis data  Load", "Loading each axis data as PTP each axis data", 0x710A},
    {1, "PTP            Each axis data  Insert", "Inserting each axis data as PTP each axis data", 0x710B},
    {2, "PTP            Linear data  Load", "Loading each axis data as PTP linear data", 0x7101},
    {3, "PTP            Linear data  Insert", "Inserting each axis data as PTP linear data", 0x7103},
    {4, "PTP            Load the 1st point of arc", "Loading each axis data as PTP 1st point of arc data",
     0x7104},
    {5, "PTP            Load the 2nd point of arc", "Loading each axis data as PTP 2nd point of arc data",
     0x7105},
    {6, "PTP            Load the 3rd point of arc", "Loading each axis data as PTP 3rd point of arc data",
     0x7106},
    {7, "PTP            Load the 1st point of circle",
     "Loading each axis data as PTP 1st point of circle data", 0x7107},
    {8, "PTP            Load the 2nd point of circle",
     "Loading each axis data as PTP 2nd point of circle data", 0x7108},
    {9, "PTP            Load the 3rd point of circle",
     "Loading each axis data as PTP 3rd point of circle data", 0x7109},
    {10, "POS(NOAP)  Load linear data", "Loading as POS line", 0x710C},
    {11, "POS(NOAP)  Insert linear data", "Inserting as POS line", 0x710D},
    {12, "POS(NOAP)  Load the 1st point of arc", "Loading as POS 1st point of arc", 0x710E},
    {13, "POS(NOAP)  Load the 2nd point of arc", "Loading as POS 2nd point of arc", 0x710F},
    {14, "POS(NOAP)  Load the 3rd point of arc", "Loading as POS 3rd point of arc", 0x7110},
    {15, "POS(NOAP)  Load the 1st point of circle", "Loading as POS 1st point of circle", 0x7111},
    {16, "POS(NOAP)  Load the 2nd point of circle", "Loading as POS 2nd point of circle", 0x7112},
    {17, "POS(NOAP)  Load the 3rd point of circle", "Loading as POS 3rd point of circle", 0x7113},
};
// These repeat the kinds of items 0 and 1 of kAddPoints for AddPointItem, which changes
// TeachingKeyCaption after these two. A new value in the table has to be entered here too.
constexpr int32_t kEachAxisLoad = 0x710A;
constexpr int32_t kEachAxisInsert = 0x710B;

// Built at compile time from kAddPoints, so that the captions are written once. The 18 points fill
// places 0 to 17, and the separator and the key item take 18 and 19. One more point would claim
// place 18, so the array size, these two indices and the AddMenu rows of kWiring would have to
// move together.
constexpr std::array<ItemDesign, 20> kAddItems = [] {
    std::array<ItemDesign, 20> items{};
    for (std::size_t i = 0; i < std::size(kAddPoints); ++i)
        items[i] = {kAddPoints[i].index, kAddPoints[i].caption};
    items[18] = {18, kSeparator};
    items[19] = {19, "Add            Teaching data Key"};
    return items;
}();

constexpr ItemDesign kDelItems[] = {
    {0, "Delete  Current point"},    {1, "Delete  Active Teaching data"},
    {2, "Delete  Project"},          {3, kSeparator},
    {4, "Delete  JUMP information"},
};

constexpr ItemDesign kInterfereItems[] = {
    {0, "Set Interfered area", true},
    {1, "Interfere function valid/invalid"},
    {2, "Delete  CUBE"},
    {3, "Set  CUBE comment"},
    {4, "CUBE information"},
};

constexpr ItemDesign kInterfereSubItems[] = {
    {0, "Designate CUBE"},
    {1, "Teaching  CUBE"},
    {2, "Teaching sides length center point of a CUBE"},
};

constexpr ItemDesign kArrowItems[] = {
    {0, "Floor Mounted"},
    {1, "Suspending from Ceiling"},
};

constexpr ItemDesign kDefaultItems[] = {
    {0, "Define Home position"},
    {1, "Define Escape position"},
    {2, "Define Safety position"},
    {3, "Set Home position"},
    {4, "Set Escape position"},
    {5, "Set Safety position"},
    {6, "Set each axis velocity"},
    {7, "Set Tip position velocity"},
    {8, "Set Tip orientation velocity"},
    {9, "Set Tool offset"},
    {10, "Set DIO mask"},
};

constexpr ItemDesign kRobotFileItems[] = {
    {0, "TRAXEL switch"},
    {1, "Load Robot model file"},
    {2, "Load Tool model file"},
    {3, "Save Robot model file"},
};

using T = PanelTarget;
// Each target may appear once, because built_menus is keyed by it. A submenu has no menu name here
// and takes its object name from TargetName.
const MenuDesign kMenus[] = {
    {T::ServoMenu, "ServoSelect", kAxisItems},
    {T::AxisMenu, "AxisSelect", kAxisItems},
    {T::SpeedAxisMenu, "SpeedAxisSelect", kAxisItems},
    {T::JouMoveMenu, "JouMoveSelect", kJouMoveItems},
    {T::ABSmenu, "ABSselect", kAbsItems},
    {T::SpeedRMRCmenu, "SpeedRMRC", kSpeedRmrcItems},
    {T::JouMenu, "JouSelect", kJouItems},
    {T::CurrentMenu, "CurrentSelect", kCurrentItems},
    {T::PlaybackMenu, "PlaybackSelect", kPlaybackItems},
    {T::PBModeMenu, "PBModeSelect", kPbModeItems},
    {T::ModeSubMenu, nullptr, kModeSubItems},
    {T::ModeMenu, "ModeSelect", kModeItems, T::ModeSubMenu},
    {T::EdgeMenu, "EdgeSelect", kEdgeItems},
    {T::AxisConvertMenu, "AxisConvertSelect", kAxisConvertItems},
    {T::FileMenu, "FileSelect", kFileItems},
    {T::CurrentMoveMenu, "CurrentMoveSelect", kCurrentMoveItems},
    {T::AddMenu, "AddSelect", kAddItems},
    {T::DelMenu, "DelSelect", kDelItems},
    {T::InterfereSubMenu, nullptr, kInterfereSubItems},
    {T::InterfereMenu, "InterfereSelect", kInterfereItems, T::InterfereSubMenu},
    {T::ArrowMenu, "ArrowSelect", kArrowItems},
    {T::DefaultMenu, "DefaultSelect", kDefaultItems},
    {T::RobotFileMenu, "RobotFileSelect", kRobotFileItems},
};

// ---- The built menus ------------------------------------------------------------

struct BuiltMenu {
    // Qt owns the menus and actions through the main form. A QPointer turns null when Qt deletes
    // its object, so a lookup after the form is gone gives nullptr instead of a dangling pointer.
    QPointer<QMenu> menu;
    std::map<int16_t, QPointer<QAction>> items;
    QPointer<QAction> submenu_entry;  // for a submenu: the entry of its parent menu
};

std::map<PanelTarget, BuiltMenu>& built_menus() {
    static std::map<PanelTarget, BuiltMenu> menus;
    return menus;
}

// Where the pop-up shown last appeared: items opened from it pass it on.
QPoint& last_popup_at() {
    // Written by PopUpPanelMenu and read when an item is triggered. A submenu is opened by Qt
    // without passing through PopUpPanelMenu, so its items hand on the position of the parent
    // menu.
    static QPoint at;
    return at;
}

// A submenu entry is enabled while one of its items is.
void refresh_submenu_entries() {
    for (auto& [target, built] : built_menus()) {
        // Only a submenu has an entry in a parent menu; the other menus are passed over.
        if (built.submenu_entry.isNull()) continue;
        bool any = false;
        for (auto& [index, action] : built.items) any = any || (action && action->isEnabled());
        built.submenu_entry->setEnabled(any);
    }
}

void show_box(const char* text, const char* caption, MsgIcon icon) {
    ShowMessageBox(QString::fromUtf8(text), QString::fromUtf8(caption), icon, MsgButtons::Ok);
}

bool confirmed(const QString& question) {
    return ShowMessageBox(question, QStringLiteral("Confirm"), MsgIcon::Question, MsgButtons::OkCancel) ==
           MsgResult::Ok;
}

bool answered_yes(const char* question) {
    return ShowMessageBox(QString::fromUtf8(question), QStringLiteral("Confirm"), MsgIcon::Question,
                          MsgButtons::YesNo) == MsgResult::Yes;
}

// The project name read back into the main panel's label.
void show_project_name() {
    // The name is read back through Zr() and not taken from what was last sent, so the label shows
    // the name that is held there.
    char name[kProjectNameBuffer] = {};
    Zr().get_prj(ArmNo, name);
    if (MainForm* panel = MainForm::Loaded()) panel->Label35->setText(FromAnsi(name, kProjectNameBytes));
}

// The callers keep the returned bytes in a variable until the Zr() call is over, because constData
// points into them and a temporary would be gone too early.
QByteArray path_bytes(const QString& path) {
    return QFile::encodeName(path);
}

// ---- File items -----------------------------------------------------------------

constexpr const char* kTeachingDataFilter = "Teaching data file (*.csv)|*.csv|";

// Items 2 and 4 both end here, and with_jump chooses sav_ptj over sav_pnt. A cancelled file dialog
// gives no name, and the function ends without a box or a command.
void save_teaching_data(bool with_jump) {
    CommonDialog1() = {QStringLiteral("Save Teaching data"), QString::fromUtf8(kTeachingDataFilter)};
    const std::optional<QString> file =
        ShowFileDialog({FileDialogMode::Save, CommonDialog1().title, CommonDialog1().filter});
    if (!file) return;
    // Made before the save call and asked after it about the same arm and file. The box follows
    // its Outcome and not the raw result r.
    const SaveCheck check(ArmNo, *file);
    const QByteArray path = path_bytes(*file);
    const int32_t r =
        with_jump ? Zr().sav_ptj(ArmNo, path.constData()) : Zr().sav_pnt(ArmNo, path.constData());
    if (check.Outcome(r) != 0) {
        show_box("Save failure", "Error", MsgIcon::Critical);
    } else {
        show_box("Save completed.", "Confirm", MsgIcon::None);
    }
}

void load_teaching_data(bool with_jump) {
    CommonDialog1() = {QStringLiteral("Load Teaching data"), QString::fromUtf8(kTeachingDataFilter)};
    const std::optional<QString> file =
        ShowFileDialog({FileDialogMode::Open, CommonDialog1().title, CommonDialog1().filter});
    if (!file) return;
    const QByteArray path = path_bytes(*file);
    // The sign goes up before the load and comes down before a result box appears. It is looked up
    // again through Loaded afterwards, so nothing is done if the form has gone in the meantime.
    LoadSignForm::Instance().ShowSubForm();
    const int32_t r =
        with_jump ? Zr().lod_ptj(ArmNo, path.constData()) : Zr().lod_pnt(ArmNo, 0, path.constData());
    if (LoadSignForm* sign = LoadSignForm::Loaded()) sign->EndSubForm();
    // 0, -1 and -8 have texts of their own, and the other negative results share "Load failure".
    // The tests for -1 and -8 must stay ahead of r < 0, which would otherwise take them too.
    if (r == 0) {
        show_box("Load completed.", "Confirm", MsgIcon::None);
    } else if (r == -1) {
        show_box(with_jump ? "The specified file does not exist" : "The specified file does not exist.",
                 "Error", MsgIcon::Critical);
    } else if (r == -8) {
        show_box("A specified degree of Teaching data is out of range.", "Error", MsgIcon::Critical);
    } else if (r < 0) {
        // -2 and any other negative result.
        show_box("Load failure", "Error", MsgIcon::Critical);
    }
    // A positive result (a servo alarm standing as the arm's error word) shows
    // no box here: the status loop shows the arm's error.
}

// ---- Model-file items -------------------------------------------------------------

struct ModelFileTexts {
    const char* question;
    const char* failure;
    const char* success;
};
constexpr ModelFileTexts kLoadRobot = {"Load ROBOT Model File", "cannot Load ROBOT Model File",
                                       "Load ROBOT Model File complete"};
constexpr ModelFileTexts kLoadTool = {"Load TOOL Model File", "cannot Load TOOL Model File",
                                      "Load TOOL Model File complete"};
constexpr ModelFileTexts kSaveRobot = {"Save ROBOT Model File", "cannot Save ROBOT Model File",
                                       "Save ROBOT Model File complete"};

void report_model_file(int32_t r, const ModelFileTexts& texts) {
    // Here a positive result is a failure as well, unlike in load_teaching_data, which shows no
    // box for one.
    if (r != 0) {
        show_box(texts.failure, "Error", MsgIcon::Critical);
    } else {
        show_box(texts.success, "Confirm", MsgIcon::None);
    }
}

void load_model_file(bool tool) {
    const ModelFileTexts& texts = tool ? kLoadTool : kLoadRobot;
    const std::optional<QString> file =
        ShowFileDialog({FileDialogMode::Open, CommonDialog1().title, CommonDialog1().filter});
    if (!file) return;
    // Asked after the file has been chosen, so a cancelled dialog skips the question. An answer
    // other than Yes ends here with nothing sent.
    if (!answered_yes(texts.question)) return;
    const QByteArray path = path_bytes(*file);
    report_model_file(tool ? Zr().lod_tol(ArmNo, path.constData()) : Zr().lod_rob(ArmNo, path.constData()),
                      texts);
}

}  // namespace

// ---- Building and showing ---------------------------------------------------------

void BuildPopupMenus(QWidget* main_form) {
    // Drops the records of an earlier build but not the menus themselves, which belong to their
    // parent widget.
    built_menus().clear();
    const QString prefix = QStringLiteral("MainForm.");
    // Submenus are listed before their parents, so that a parent finds them built.
    for (const MenuDesign& design : kMenus) {
        auto* menu = new QMenu(main_form);
        // std::map keeps references valid while entries are added, so built can be held across the
        // later access to built_menus in the submenu branch.
        BuiltMenu& built = built_menus()[design.items];
        built.menu = menu;
        const QString items_name = QString::fromUtf8(TargetName(design.items));
        menu->setObjectName(design.menu_name != nullptr ? prefix + QString::fromUtf8(design.menu_name)
                                                        : prefix + items_name);
        for (const ItemDesign& entry : design.entries) {
            QAction* action = nullptr;
            // string_view compares the characters. Comparing the two pointers would depend on
            // where the literals lie.
            if (std::string_view(entry.caption) == kSeparator) {
                action = menu->addSeparator();
            } else if (entry.opens_submenu) {
                BuiltMenu& sub = built_menus()[design.submenu];
                sub.menu->setTitle(QString::fromUtf8(entry.caption));
                // addMenu returns the submenu's own menu action, which shows the title set just
                // before. It is recorded twice: under its index in the parent's items, and in
                // submenu_entry, through which refresh_submenu_entries reaches it.
                action = menu->addMenu(sub.menu);
                sub.submenu_entry = action;
            } else {
                action = menu->addAction(QString::fromUtf8(entry.caption));
                const PanelTarget target = design.items;
                const int16_t index = entry.index;
                action->setEnabled(IsWired(target, index));
                // target and index are captured by value, because the loop's variables are gone by
                // the time the item is clicked. The position is fetched at the click and not now.
                // With menu as the context object, the connection ends when the menu is deleted.
                QObject::connect(action, &QAction::triggered, menu, [target, index] {
                    PanelEvent event;
                    event.index = index;
                    event.popup_at = last_popup_at();
                    RunWiring(target, event);
                });
            }
            // Gives names such as MainForm.ModeMenu(5). Separators are named and recorded in the
            // same way.
            action->setObjectName(prefix + QStringLiteral("%1(%2)").arg(items_name).arg(entry.index));
            built.items[entry.index] = action;
        }
    }
    refresh_submenu_entries();
}

QMenu* PopupMenuOf(PanelTarget items) {
    // find is used because operator[] would add an empty record for a target without a menu.
    // Command1, for example, gives nullptr.
    const auto it = built_menus().find(items);
    return it == built_menus().end() ? nullptr : it->second.menu.data();
}

QAction* PanelMenuItem(PanelTarget items, int16_t index) {
    const auto it = built_menus().find(items);
    if (it == built_menus().end()) return nullptr;
    const auto item = it->second.items.find(index);
    return item == it->second.items.end() ? nullptr : item->second.data();
}

void SetPanelMenuItemEnabled(PanelTarget items, int16_t index, bool enabled) {
    // Enabling takes effect only for an item that has a row. A submenu entry has none, so this
    // line turns it off and the refresh below then sets it by its own items; it cannot be switched
    // separately from them.
    if (QAction* action = PanelMenuItem(items, index)) action->setEnabled(enabled && IsWired(items, index));
    refresh_submenu_entries();
}

void PopUpPanelMenu(PanelTarget items, QPoint global) {
    QMenu* menu = PopupMenuOf(items);
    if (menu == nullptr) return;
    // Stored before the menu is shown, so that an item chosen in it already finds this position.
    last_popup_at() = global;
    ShowPopupMenu(menu, global);
}

CommonDialogSetup& CommonDialog1() {
    return MainForm::Level().CommonDialog1;
}

// Bit i of mask stands for axis i, and the angles read just now go along with the command. True
// means that the command was sent; the result of exe_axs is not looked at. False means that the
// angles could not be read, in which case the error box has already been shown.
bool ServoOnAtPresentAngles(int32_t mask, int32_t nowait) {
    float angles[7] = {};
    const int32_t r = Zr().get_agl(ArmNo, angles);
    // Angles that were never read would servo the arm on towards zero.
    if (!ReadDelivered(r)) {
        show_box("The axis angles cannot be read. Servo ON is not sent.", "Error", MsgIcon::Critical);
        return false;
    }
    Zr().exe_axs(ArmNo, mask, angles, nowait);
    return true;
}

// ---- Item actions -----------------------------------------------------------------

namespace {
// In the order of kAxisItems, so that a menu index from 0 to 6 is also the position here.
constexpr std::array<const char*, 7> kAxisNames = {"S1", "S2", "S3", "E1", "E2", "W1", "W2"};
constexpr int16_t kAllAxesItem = 7;
// One bit for each of the seven axes: 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127.
constexpr int32_t kAllAxesMask = 127;
}  // namespace

void ServoOnItem(const WiringRow& /*row*/, const PanelEvent& event) {
    const int16_t i = event.index;
    // Keeps the index within kAxisNames, whose last position is 6, once item 7 has been set apart
    // below.
    if (i < 0 || i > kAllAxesItem) return;
    const QString question = i == kAllAxesItem
                                 ? QStringLiteral("Activate all axes into Servo ON")
                                 : QStringLiteral("Activate %1 axis into Servo ON")
                                       .arg(QLatin1String(kAxisNames[static_cast<std::size_t>(i)]));
    if (!confirmed(question)) return;
    // Item 3, E1, sends 1 << 3 = 8. Item 7 is not an axis: the shift would give 128, outside the
    // seven axis bits, so it takes 127 instead.
    ServoOnAtPresentAngles(i == kAllAxesItem ? kAllAxesMask : (1 << i));
}

void RedundantResetItem(const WiringRow& /*row*/, const PanelEvent& /*event*/) {
    if (answered_yes("Reset Redundant axis parameter")) Zr().mod_jou(ArmNo, 838);
}

void AddPointItem(const WiringRow& /*row*/, const PanelEvent& event) {
    const AddItem* item = nullptr;
    for (const AddItem& a : kAddPoints) item = a.index == event.index ? &a : item;
    if (item == nullptr) return;
    // AddMenuResult ends as 1 after a point was added and as 0 after Cancel or a failed add_pnt,
    // while AddKeyItem leaves 2. It is already 1 while the question is open.
    AddMenuResult = 1;
    // A nonzero AddKeyOperation skips the question, since && then stops before confirmed is
    // called.
    if (AddKeyOperation == 0 && !confirmed(QString::fromUtf8(item->question))) {
        AddMenuResult = 0;
        return;
    }
    const int32_t r = Zr().add_pnt(ArmNo, item->kind);
    if (r != 0) {
        AddMenuResult = 0;
    } else if (item->kind == kEachAxisLoad || item->kind == kEachAxisInsert) {
        // Reached only when add_pnt returned 0; the linear, arc and circle kinds leave the caption
        // as it was.
        TeachingKeyCaption = QStringLiteral("Teach");
    }
}

void AddKeyItem(const WiringRow& /*row*/, const PanelEvent& /*event*/) {
    Zr().act_pnt(ArmNo, 0);
    AddMenuResult = 2;
}

void DeleteItem(const WiringRow& /*row*/, const PanelEvent& event) {
    struct Deletion {
        const char* question;
        int32_t kind;
    };
    // The position is the DelMenu index. Item 4 has its own row in kWiring and opens a dialog, so
    // three entries are enough.
    constexpr std::array<Deletion, 3> kDeletions = {{
        {"Delete current point data", 0x7500},
        {"Delete active Teaching data", 0x7502},
        {"Delete project", 0},
    }};
    if (event.index < 0 || event.index > 2) return;
    const Deletion& d = kDeletions[static_cast<std::size_t>(event.index)];
    if (!confirmed(QString::fromUtf8(d.question))) return;
    const int32_t r = Zr().del_pnt(ArmNo, d.kind);
    if (r == kErrNoProject) show_box("Project not exists", "Error", MsgIcon::Critical);
    if (event.index == 2) {
        Zr().set_prj(ArmNo, "");
        // Must follow set_prj, because it reads the name back; before that call the label would
        // get the old name again.
        show_project_name();
    }
}

void ProjectNameItem(const WiringRow& /*row*/, const PanelEvent& /*event*/) {
    // 13 is this item's own index in ModeMenu, written out here and not taken from the event.
    PBSetPrjnameForm::Instance().ShowSubForm(13, QString());
}

void FileItem(const WiringRow& /*row*/, const PanelEvent& event) {
    int32_t m = 0;
    Zr().get_mod(ArmNo, &m);
    // m starts at 0, so the item is also refused if get_mod leaves it unwritten. The check stands
    // before the switch and so covers the saves as well as the loads.
    if (m != 3) {
        show_box("Cannot start until brake is activated", "Error", MsgIcon::Critical);
        return;
    }
    QString folder;
    switch (event.index) {
        case 0:
            frmOpenFolder::ShowFormForFolder(MainForm::Loaded(), folder, QStringLiteral("Project saving"),
                                             QStringLiteral("Save"));
            break;
        case 1:
            frmOpenFolder::ShowFormForFolder(MainForm::Loaded(), folder, QStringLiteral("Project loading"),
                                             QStringLiteral("Load"));
            break;
        case 2:
        case 4:
            // Items 4 and 5 are the variants that include the JUMP data, and the comparison turns
            // the index into that flag.
            save_teaching_data(event.index == 4);
            break;
        case 3:
        case 5:
            load_teaching_data(event.index == 5);
            break;
        default:
            break;
    }
}

void RobotFileItem(const WiringRow& /*row*/, const PanelEvent& event) {
    switch (event.index) {
        case 1:
            load_model_file(false);
            break;
        case 2:
            load_model_file(true);
            break;
        case 3:
            // No file dialog is shown, because sav_rob takes nothing but the arm. Item 0 of this
            // menu does not come here; its row opens TRAXELForm.
            if (answered_yes(kSaveRobot.question)) report_model_file(Zr().sav_rob(ArmNo), kSaveRobot);
            break;
        default:
            break;
    }
}

}  // namespace zr70::console
