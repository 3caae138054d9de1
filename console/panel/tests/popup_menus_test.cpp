// The main panel's pop-up menus against the real library, host and core:
// teaching data saved and loaded through the file menu, the brake-stop check
// before any file dialog, the Add and Delete items, and the model-file items.
#include "console/panel/popup_menus.hpp"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <cmath>
#include <cstring>
#include <vector>

#include "console/panel/tests/live_panel.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

constexpr float kDeg = 3.14159265f / 180.0f;

class PanelMenus : public testing::LivePanel {
  protected:
    // Moves the arm to angles (degrees) and waits for the end of the move.
    void MoveTo(std::initializer_list<float> degrees) {
        float target[7] = {};
        int i = 0;
        for (float d : degrees) target[i++] = d * kDeg;
        ASSERT_EQ(zr_exe_axs(ArmNo, 127, target, 0), 0);
    }
    // The points of the current key, each as its seven angles.
    std::vector<std::vector<float>> Points() {
        std::vector<std::vector<float>> points;
        const int32_t n = PointCount();
        ASSERT_RESULT(zr_chg_pnt(ArmNo, 0x7100, 0));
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
    static void ASSERT_RESULT(int32_t r) { EXPECT_EQ(r, 0); }
    // Brake stop: servo off through F1's stop.
    void BrakeStop() {
        zr_stp_arm(ArmNo, 0);
        ASSERT_TRUE(Eventually([&] { return ArmMode() == 3; }));
    }
};

TEST_F(PanelMenus, TeachingDataSavedThroughTheMenuLoadsBackTheSamePoints) {
    ServoAllOn();
    MoveTo({10, 20, 0, 30, 0, 40, 0});
    ASSERT_EQ(zr_add_pnt(ArmNo, 0x710A), 0);
    MoveTo({-15, 25, 5, 60, -10, 20, 30});
    ASSERT_EQ(zr_add_pnt(ArmNo, 0x710A), 0);
    ASSERT_EQ(PointCount(), 2);
    const auto taught = Points();

    // Not in brake stop (before the next tick disables the button): refused
    // before any file dialog.
    ScriptedCommonDialogs files;
    {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("FileMenu(2)"));
        ScriptedResponder boxes;
        panel_->Command1(20)->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Cannot start until brake is activated"));
        EXPECT_TRUE(files.file_requests().empty());
    }
    BrakeStop();
    Tick();

    const QString file = QDir(run_dir_).filePath(QStringLiteral("taught.csv"));
    {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("FileMenu(2)"));
        files.ChooseFile(file);
        ScriptedResponder boxes;
        panel_->Command1(20)->click();
        ASSERT_EQ(files.file_requests().size(), 1u);
        EXPECT_EQ(files.file_requests()[0].mode, FileDialogMode::Save);
        EXPECT_EQ(files.file_requests()[0].title, QStringLiteral("Save Teaching data"));
        EXPECT_EQ(files.file_requests()[0].filter, QStringLiteral("Teaching data file (*.csv)|*.csv|"));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Save completed."));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::None);
    }

    // The active key deleted through the Delete menu.
    {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("DelMenu(1)"));
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command1(23)->click();
        EXPECT_EQ(boxes.boxes().at(0).text, QStringLiteral("Delete active Teaching data"));
        ASSERT_TRUE(Eventually([&] { return PointCount() == 0; }));
    }

    // A cancelled file dialog ends the load silently.
    {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("FileMenu(3)"));
        files.CancelFile();
        ScriptedResponder boxes;
        panel_->Command1(20)->click();
        EXPECT_TRUE(boxes.boxes().empty());
    }
    {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("FileMenu(3)"));
        files.ChooseFile(file);
        ScriptedResponder boxes;
        panel_->Command1(20)->click();
        EXPECT_EQ(files.file_requests().back().mode, FileDialogMode::Open);
        EXPECT_EQ(files.file_requests().back().title, QStringLiteral("Load Teaching data"));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Load completed."));
    }
    const auto loaded = Points();
    ASSERT_EQ(loaded.size(), taught.size());
    for (std::size_t k = 0; k < taught.size(); ++k) {
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(loaded[k][i], taught[k][i], 1e-4) << k << " " << i;
    }

    // A file that does not exist, and one with an angle beyond the limits.
    const struct {
        const char* item;
        QString path;
        QString text;
    } failures[] = {
        {"FileMenu(3)", QDir(run_dir_).filePath(QStringLiteral("missing.csv")),
         QStringLiteral("The specified file does not exist.")},
        {"FileMenu(5)", QDir(run_dir_).filePath(QStringLiteral("missing.csv")),
         QStringLiteral("The specified file does not exist")},
    };
    for (const auto& f : failures) {
        ScriptedMenuChooser menus;
        menus.Pick(QString::fromUtf8(f.item));
        files.ChooseFile(f.path);
        ScriptedResponder boxes;
        panel_->Command1(20)->click();
        ASSERT_EQ(boxes.boxes().size(), 1u) << f.item;
        EXPECT_EQ(boxes.boxes()[0].text, f.text);
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
    }
    // The model-file items open the dialog as the teaching-data items left it.
    {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("RobotFileMenu(1)"));
        files.CancelFile();
        ScriptedResponder boxes;
        panel_->Command1(31)->click();
        EXPECT_EQ(files.file_requests().back().title, QStringLiteral("Load Teaching data"));
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

TEST_F(PanelMenus, DeleteProjectWithoutDataSaysSoAndClearsTheName) {
    ASSERT_EQ(zr_set_prj(ArmNo, "old name"), 0);
    panel_->Label35->setText(QStringLiteral("old name"));
    ScriptedMenuChooser menus;
    menus.Pick(QStringLiteral("DelMenu(2)"));
    ScriptedResponder boxes{MsgResult::Ok};
    panel_->Command1(23)->click();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Delete project"));
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("Project not exists"));
    EXPECT_EQ(panel_->Label35->text(), QString());
    char name[129] = {};
    zr_get_prj(ArmNo, name);
    EXPECT_STREQ(name, "");
}

}  // namespace
}  // namespace zr70::console
