// The folder chooser against the real library, host and core: a project
// saved through the chooser and the project-name dialog and loaded into a
// fresh host, the load's refusals, new folders, and the panel's lock while the
// chooser and the name dialog are open.
#include "console/panel/folder_chooser.hpp"

#include <QTest>
#include <vector>

#include "console/panel/tests/live_panel.hpp"
#include "console/settings/pb_set_prjname_form.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

constexpr float kDeg = 3.14159265f / 180.0f;

class FolderChooser : public testing::LivePanel {
  protected:
    void TeachTwoPoints() {
        ServoAllOn();
        const float first[7] = {10 * kDeg, 20 * kDeg, 0, 30 * kDeg, 0, 40 * kDeg, 0};
        const float second[7] = {-15 * kDeg, 25 * kDeg, 5 * kDeg, 60 * kDeg, 0, 20 * kDeg, 30 * kDeg};
        ASSERT_EQ(zr_exe_axs(ArmNo, 127, const_cast<float*>(first), 0), 0);
        ASSERT_EQ(zr_add_pnt(ArmNo, 0x710A), 0);
        ASSERT_EQ(zr_exe_axs(ArmNo, 127, const_cast<float*>(second), 0), 0);
        ASSERT_EQ(zr_add_pnt(ArmNo, 0x710A), 0);
        zr_stp_arm(ArmNo, 0);
        ASSERT_TRUE(Eventually([&] { return ArmMode() == 3; }));
        Tick();
    }
    std::vector<std::vector<float>> Points() {
        std::vector<std::vector<float>> points;
        const int32_t n = PointCount();
        zr_chg_pnt(ArmNo, 0x7100, 0);
        for (int32_t k = 0; k < n; ++k) {
            TeachingPoint p{};
            zr_get_pnt(ArmNo, &p);
            points.emplace_back(p.angles, p.angles + 7);
            zr_chg_pnt(ArmNo, 0x7101, 0);
        }
        // Stepping past the last point leaves "-1043 Next pointer not exist" pending.
        zr_rst_ctl(ArmNo);
        return points;
    }
    int32_t ActiveKey() {
        int32_t k = 0;
        zr_get_key(ArmNo, &k);
        return k;
    }
    // The chooser through the file menu's item (0 save, 1 load).
    frmOpenFolder* OpenChooser(int item) {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("FileMenu(%1)").arg(item));
        panel_->Command1(20)->click();
        return frmOpenFolder::Loaded();
    }
    bool PanelLocked() { return !panel_->Command1(0)->isEnabled() && !panel_->Command48(11)->isEnabled(); }
};

TEST_F(FolderChooser, ProjectSavedThroughTheNameDialogLoadsIntoAFreshHost) {
    TeachTwoPoints();
    const auto taught = Points();
    const int32_t key = ActiveKey();
    ASSERT_EQ(taught.size(), 2u);
    ASSERT_EQ(zr_set_prj(ArmNo, "first name"), 0);

    frmOpenFolder* chooser = OpenChooser(0);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->cmdOK->text(), QStringLiteral("Save"));
    EXPECT_EQ(chooser->Caption(), QCoreApplication::applicationName());
    EXPECT_FALSE(chooser->cmdNetWork->isVisible());
    EXPECT_TRUE(PanelLocked());

    // A new folder made in the test's own folder, and opened.
    ScriptedCommonDialogs dialogs;
    ASSERT_TRUE(chooser->dirSelectFolder->SetPath(run_dir_));
    dialogs.Type(QStringLiteral("projects"));
    chooser->cmdMkDir->click();
    const QString folder = QDir(run_dir_).filePath(QStringLiteral("projects"));
    ASSERT_EQ(dialogs.input_requests().size(), 1u);
    EXPECT_EQ(dialogs.input_requests()[0].prompt, QStringLiteral("Please input the directory name."));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(chooser->dirSelectFolder->Path(), folder);

    // OK hands over to the name dialog; the panel stays locked until it closes.
    chooser->cmdOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmOpenFolder::Loaded(), nullptr);
    PBSetPrjnameForm* name = PBSetPrjnameForm::Loaded();
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->Caption(), QStringLiteral("Save project"));
    EXPECT_EQ(name->Label1->text(), QStringLiteral("Please set the project name to save (up to 128 bytes)"));
    EXPECT_EQ(name->Command1(0)->text(), QStringLiteral("Save"));
    EXPECT_EQ(name->Text1->text(), QStringLiteral("first name"));
    EXPECT_TRUE(PanelLocked());
    Tick();
    EXPECT_TRUE(PanelLocked());

    // Typed over the selection; Enter goes to Save, a second Enter saves.
    {
        ScriptedResponder boxes;
        name->Text1->setFocus();
        name->Text1->selectAll();
        QTest::keyClicks(name->Text1.get(), QStringLiteral("Cell A"));
        QTest::keyClick(name->Text1.get(), Qt::Key_Return);
        EXPECT_EQ(name->Text1->text(), QStringLiteral("Cell A"));
        ASSERT_EQ(name->focusWidget(), name->Command1(0));
        QTest::keyClick(name->Command1(0), Qt::Key_Return);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Project save completed"));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::None);
    }
    EXPECT_EQ(PBSetPrjnameForm::Loaded(), nullptr);
    EXPECT_EQ(panel_->Label35->text(), QStringLiteral("Cell A"));
    EXPECT_FALSE(PanelLocked());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("project.csv"))));

    // A fresh host on another arm: empty, then the project loaded.
    zr_ext_sim(ArmNo);
    zr_cls_arm(ArmNo);
    constexpr int32_t kFreshArm = 4;
    WriteParameters(kFreshArm, 7);
    OpenArm(kFreshArm, 7);
    Tick();
    ASSERT_EQ(PointCount(), 0);
    chooser = OpenChooser(1);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->cmdOK->text(), QStringLiteral("Load"));
    ASSERT_TRUE(chooser->dirSelectFolder->SetPath(folder));
    {
        ScriptedResponder boxes;
        chooser->cmdOK->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("It succeeded in reading the project file."));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::None);
    }
    EXPECT_EQ(frmOpenFolder::Loaded(), nullptr);
    EXPECT_FALSE(PanelLocked());
    EXPECT_EQ(panel_->Label35->text(), QStringLiteral("Cell A"));
    zr_act_pnt(ArmNo, key);
    EXPECT_EQ(ActiveKey(), key);
    const auto loaded = Points();
    ASSERT_EQ(loaded.size(), taught.size());
    for (std::size_t k = 0; k < taught.size(); ++k) {
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(loaded[k][i], taught[k][i], 1e-4) << k << " " << i;
    }
}

TEST_F(FolderChooser, LoadRefusalsKeepOrCloseTheChooserAsTheOperatorSays) {
    TeachTwoPoints();
    panel_->Label35->setText(QStringLiteral("as shown"));
    const QString empty = QDir(run_dir_).filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));

    // Points present, overwrite refused: the chooser closes, nothing loaded.
    frmOpenFolder* chooser = OpenChooser(1);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(chooser->dirSelectFolder->SetPath(empty));
    {
        ScriptedResponder boxes{MsgResult::Cancel, MsgResult::Ok};
        chooser->cmdOK->click();
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Data is exit. Do you overwrite?"));
        EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("Please save your project file previously."));
        EXPECT_EQ(boxes.boxes()[1].icon, MsgIcon::Question);
        EXPECT_EQ(boxes.boxes()[1].caption, QStringLiteral("確認"));
    }
    EXPECT_EQ(frmOpenFolder::Loaded(), nullptr);
    EXPECT_EQ(panel_->Label35->text(), QStringLiteral("as shown"));
    EXPECT_EQ(PointCount(), 2);
    EXPECT_FALSE(PanelLocked());

    // A folder without "project.csv": the chooser stays for another try.
    chooser = OpenChooser(1);
    ASSERT_TRUE(chooser->dirSelectFolder->SetPath(empty));
    {
        ScriptedResponder boxes{MsgResult::Ok};
        chooser->cmdOK->click();
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("There is no specified file."));
        EXPECT_EQ(boxes.boxes()[1].caption, QStringLiteral("エラー"));
        EXPECT_EQ(boxes.boxes()[1].icon, MsgIcon::Critical);
    }
    EXPECT_EQ(frmOpenFolder::Loaded(), chooser);
    EXPECT_TRUE(PanelLocked());

    // A folder that is gone by the time OK is pressed.
    ASSERT_TRUE(QDir(empty).removeRecursively());
    {
        ScriptedResponder boxes;
        chooser->cmdOK->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("The specified directory dosn't exist."));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("ｴﾗｰ"));
    }
    // Esc is Cancel: closed, the panel unlocked.
    QTest::keyClick(chooser->dirSelectFolder.get(), Qt::Key_Escape);
    EXPECT_EQ(frmOpenFolder::Loaded(), nullptr);
    EXPECT_FALSE(PanelLocked());
}

TEST_F(FolderChooser, NewFoldersAreOneNameInsideTheCurrentFolder) {
    frmOpenFolder* chooser = OpenChooser(0);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(chooser->dirSelectFolder->SetPath(run_dir_));
    ScriptedCommonDialogs dialogs;
    // Names that would leave the folder, and an empty answer.
    for (const QString& bad :
         {QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("x\\y")}) {
        ScriptedResponder boxes;
        dialogs.Type(bad);
        chooser->cmdMkDir->click();
        ASSERT_EQ(boxes.boxes().size(), 1u) << bad.toStdString();
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("The directory cannot create."));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(chooser->dirSelectFolder->Path(), run_dir_);
    }
    EXPECT_FALSE(QDir(run_dir_).exists(QStringLiteral("a")));
    {
        ScriptedResponder boxes;
        dialogs.Type(QString());
        chooser->cmdMkDir->click();
        EXPECT_TRUE(boxes.boxes().empty());
    }
    // A folder of the list opens by a double click; the save makes a missing folder.
    ASSERT_TRUE(QDir().mkpath(QDir(run_dir_).filePath(QStringLiteral("inner"))));
    chooser->dirSelectFolder->Refresh();
    const QList<QListWidgetItem*> found =
        chooser->dirSelectFolder->findItems(QStringLiteral("inner"), Qt::MatchEndsWith);
    ASSERT_EQ(found.size(), 1);
    chooser->dirSelectFolder->OpenEntry(found[0]);
    const QString inner = QDir(run_dir_).filePath(QStringLiteral("inner"));
    EXPECT_EQ(chooser->dirSelectFolder->Path(), inner);

    // A chosen folder that is gone by the time of the save is made again,
    // and the name dialog takes over the locked panel.
    ASSERT_TRUE(QDir(inner).removeRecursively());
    chooser->cmdOK->click();
    EXPECT_TRUE(QDir(inner).exists());
    PBSetPrjnameForm* name = PBSetPrjnameForm::Loaded();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(frmOpenFolder::Loaded(), nullptr);
    EXPECT_TRUE(PanelLocked());
    QTest::keyClick(name->Text1.get(), Qt::Key_Escape);
    EXPECT_EQ(PBSetPrjnameForm::Loaded(), nullptr);
    EXPECT_FALSE(PanelLocked());
    EXPECT_FALSE(QFile::exists(QDir(inner).filePath(QStringLiteral("project.csv"))));
}

}  // namespace
}  // namespace zr70::console
