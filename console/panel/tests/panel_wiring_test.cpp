// The wiring table walked over the whole panel: every button, function key
// and menu item either has a row that acts or is disabled, and each button's
// pop-up is the menu of its items; a move-to-angle dialog and a tip-deviation
// dialog opened from the panel lock it and move the arm.
#include "console/panel/panel_wiring.hpp"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <cmath>

#include "console/motion/axis_angle_form.hpp"
#include "console/motion/rmrc_anomaly_form.hpp"
#include "console/panel/popup_menus.hpp"
#include "console/panel/tests/live_panel.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;

// Adds nothing to the live panel fixture; it exists so that these tests form a suite of their own.
class WiringTable : public testing::LivePanel {};

// Every menu item target and its menu, as the buttons open them.
struct MenuOfButton {
    // Index into the panel's Command1 buttons. Button 9 has no row because it opens a dialog
    // directly.
    int16_t button;
    PanelTarget items;
    // Object name of the expected menu without its "MainForm." prefix, which the test puts in
    // front before comparing.
    const char* menu;
};
constexpr MenuOfButton kMenus[] = {
    {0, PanelTarget::ServoMenu, "ServoSelect"},
    {1, PanelTarget::AxisMenu, "AxisSelect"},
    {5, PanelTarget::SpeedAxisMenu, "SpeedAxisSelect"},
    {6, PanelTarget::JouMoveMenu, "JouMoveSelect"},
    {11, PanelTarget::ABSmenu, "ABSselect"},
    {12, PanelTarget::SpeedRMRCmenu, "SpeedRMRC"},
    {13, PanelTarget::JouMenu, "JouSelect"},
    {14, PanelTarget::CurrentMenu, "CurrentSelect"},
    {15, PanelTarget::PlaybackMenu, "PlaybackSelect"},
    {16, PanelTarget::PBModeMenu, "PBModeSelect"},
    {17, PanelTarget::ModeMenu, "ModeSelect"},
    {19, PanelTarget::AxisConvertMenu, "AxisConvertSelect"},
    {20, PanelTarget::FileMenu, "FileSelect"},
    {21, PanelTarget::CurrentMoveMenu, "CurrentMoveSelect"},
    {22, PanelTarget::AddMenu, "AddSelect"},
    {23, PanelTarget::DelMenu, "DelSelect"},
    {27, PanelTarget::InterfereMenu, "InterfereSelect"},
    {28, PanelTarget::ArrowMenu, "ArrowSelect"},
    {29, PanelTarget::DefaultMenu, "DefaultSelect"},
    {31, PanelTarget::RobotFileMenu, "RobotFileSelect"},
};

// The item arrays and their menus' sizes (items and separators).
struct ItemArray {
    PanelTarget items;
    // Counts the top-level actions of the menu, so a separator or a submenu entry adds one just as
    // an item does.
    int count;
};
// Holds three arrays that have no row in kMenus: ModeSubMenu, EdgeMenu and InterfereSubMenu. The
// counts add up to 138, and the walk below depends on this list being complete to reach its total.
constexpr ItemArray kItemArrays[] = {
    {PanelTarget::ServoMenu, 8},       {PanelTarget::AxisMenu, 8},         {PanelTarget::SpeedAxisMenu, 8},
    {PanelTarget::JouMoveMenu, 4},     {PanelTarget::ABSmenu, 3},          {PanelTarget::SpeedRMRCmenu, 6},
    {PanelTarget::JouMenu, 5},         {PanelTarget::CurrentMenu, 2},      {PanelTarget::PlaybackMenu, 4},
    {PanelTarget::PBModeMenu, 4},      {PanelTarget::ModeMenu, 12},        {PanelTarget::ModeSubMenu, 2},
    {PanelTarget::EdgeMenu, 6},        {PanelTarget::AxisConvertMenu, 2},  {PanelTarget::FileMenu, 6},
    {PanelTarget::CurrentMoveMenu, 8}, {PanelTarget::AddMenu, 20},         {PanelTarget::DelMenu, 5},
    {PanelTarget::InterfereMenu, 5},   {PanelTarget::InterfereSubMenu, 3}, {PanelTarget::ArrowMenu, 2},
    {PanelTarget::DefaultMenu, 11},    {PanelTarget::RobotFileMenu, 4},
};

TEST_F(WiringTable, NoEnabledControlDoesNothing) {
    // Brake stop and play mode: the status loop has enabled what it enables.
    Tick(2);
    for (int16_t i = 0; i < 38; ++i) {
        // The rule runs one way: an enabled button needs a row, but a button with a row may well
        // be disabled in the arm's present state.
        if (panel_->Command1(i)->isEnabled()) {
            EXPECT_TRUE(IsWired(PanelTarget::Command1, i)) << "Command1 " << i;
        }
        if (!IsWired(PanelTarget::Command1, i)) {
            EXPECT_FALSE(panel_->Command1(i)->isEnabled()) << i;
        }
    }
    for (int16_t i = 0; i < 12; ++i) {
        if (!IsWired(PanelTarget::Command48, i)) {
            // The key index starts at 0 and the label at 1, so a failure at i = 11 prints F12.
            EXPECT_FALSE(panel_->Command48(i)->isEnabled()) << "F" << i + 1;
        }
    }
    // The panel's lock and unlock leave the unwired buttons disabled.
    SetMainPanelEnabled(0);
    SetMainPanelEnabled(-1);
    // An unlock that simply enabled every button would pass the first loop and fail here, so the
    // same check is repeated after the lock and unlock.
    for (int16_t i = 0; i < 38; ++i) {
        if (!IsWired(PanelTarget::Command1, i)) {
            EXPECT_FALSE(panel_->Command1(i)->isEnabled()) << i;
        }
    }

    // Every item: enabled only with a row; a submenu entry only with an enabled item.
    int items = 0;
    for (const ItemArray& array : kItemArrays) {
        QMenu* menu = PopupMenuOf(array.items);
        // Stops the test on a missing menu, since the next lines dereference the pointer.
        ASSERT_NE(menu, nullptr) << TargetName(array.items);
        EXPECT_EQ(menu->actions().size(), array.count) << TargetName(array.items);
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            ++items;
            // A submenu entry has no row of its own. Its state must equal "some entry below it is
            // enabled", and the continue keeps its name away from the index parsing below.
            if (QMenu* sub = action->menu()) {
                bool any = false;
                for (QAction* a : sub->actions()) any = any || a->isEnabled();
                EXPECT_EQ(action->isEnabled(), any) << action->objectName().toStdString();
                continue;
            }
            const QString name = action->objectName();
            // Takes the index out of the object name: "ServoMenu(7)" gives "7)" after the bracket,
            // then "7" once the last character is cut. Item names must therefore keep the form
            // name(index).
            const int16_t index = static_cast<int16_t>(name.section(QLatin1Char('('), 1).chopped(1).toInt());
            if (action->isEnabled()) {
                EXPECT_TRUE(IsWired(array.items, index)) << name.toStdString();
            }
            if (!IsWired(array.items, index)) {
                EXPECT_FALSE(action->isEnabled()) << name.toStdString();
            }
        }
    }
    // Submenu entries count as items, separators do not: 138 actions in kItemArrays less 4
    // separators. Adding or removing an item means changing both this total and the array's count.
    EXPECT_EQ(items, 134);

    // Every row names indices that exist.
    for (const WiringRow& row : PanelWiring()) {
        // Both ends of a row's range are included, so a row for a single control has first equal
        // to last.
        for (int16_t i = row.first; i <= row.last; ++i) {
            if (row.target == PanelTarget::Command1) {
                EXPECT_NE(panel_->Command1(i), nullptr) << i;
            } else if (row.target == PanelTarget::Command48) {
                EXPECT_NE(panel_->Command48(i), nullptr) << i;
            } else {
                EXPECT_NE(PanelMenuItem(row.target, i), nullptr) << TargetName(row.target) << " " << i;
            }
        }
    }
}

TEST_F(WiringTable, EachMenuButtonShowsItsOwnMenu) {
    ServoAllOn();
    // Gives the status loop a pass with the servos on before any button is pressed.
    Tick();
    for (const MenuOfButton& m : kMenus) {
        // A fresh chooser for each button, so exactly one menu must have been shown each time and
        // none is left over from the button before.
        ScriptedMenuChooser menus;
        menus.Dismiss();
        ScriptedResponder boxes;
        // QAbstractButton::click() does nothing on a disabled button, so the button is enabled by
        // force; this test is about which menu opens, not when it is offered.
        panel_->Command1(m.button)->setEnabled(true);
        panel_->Command1(m.button)->click();
        ASSERT_EQ(menus.shown().size(), 1u) << m.button;
        EXPECT_EQ(menus.shown()[0].menu, QStringLiteral("MainForm.") + QLatin1String(m.menu)) << m.button;
        // Ties the item array to the button: the menu found from the items must be the one that
        // was shown.
        EXPECT_EQ(PopupMenuOf(m.items)->objectName(), menus.shown()[0].menu);
        EXPECT_TRUE(boxes.boxes().empty()) << m.button;
    }
}

TEST_F(WiringTable, DialogsOpenedFromThePanelLockItAndMoveTheArm) {
    ServoAllOn();
    // The deviation buttons open their dialog directly, after the gate.
    panel_->Command1(9)->click();
    RMRCAnomalyForm* deviation = RMRCAnomalyForm::Loaded();
    ASSERT_NE(deviation, nullptr);
    EXPECT_TRUE(deviation->isVisible());
    EXPECT_FALSE(panel_->Command1(0)->isEnabled());
    QTest::keyClick(deviation, Qt::Key_Escape);
    // Qt holds back a deleteLater() until control returns to the event loop, so the deferred
    // deletion is delivered by hand before Loaded() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RMRCAnomalyForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_->Command1(0)->isEnabled());
    EXPECT_EQ(ReturnButton, 9);

    // "Each axis motion", item S2: the dialog locks the panel but not F1 to F11.
    ScriptedMenuChooser menus;
    menus.Pick(QStringLiteral("AxisMenu(1)"));
    panel_->Command1(1)->click();
    AxisAngleForm* form = AxisAngleForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(panel_->Command1(0)->isEnabled());
    EXPECT_FALSE(panel_->Command48(11)->isEnabled());
    EXPECT_TRUE(panel_->Command48(0)->isEnabled());

    ScriptedResponder boxes{MsgResult::Ok};
    // Selects the old text so that the typed 30 replaces it instead of being added to it.
    form->Text1->selectAll();
    QTest::keyClicks(form->Text1.get(), QStringLiteral("30"));
    QTest::keyClick(form->Text1.get(), Qt::Key_Return);
    QTest::keyClick(form->Command1.get(), Qt::Key_Return);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
    ASSERT_TRUE(Eventually([&] {
        float a[7] = {};
        zr_get_agl(ArmNo, a);
        // The library reports radians and the dialog takes degrees: 30 degrees arrive as about
        // 0.5236 and are converted back, with 0.01 degree allowed. Index 1 is S2, the item picked
        // above.
        return std::fabs(a[1] * 180.0f / 3.14159265f - 30.0f) < 0.01f;
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AxisAngleForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_->Command1(0)->isEnabled());
    EXPECT_EQ(ReturnButton, 1);
}

TEST_F(WiringTable, SixAxisArmOffersNoS3ItemsWhicheverWayTheMenuOpens) {
    StopArm();
    // The same arm number is started again with six axes, and its servos must be switched on anew
    // for the menus to open.
    StartArm(kArm, 6);
    ServoAllOn();
    for (int16_t button : {int16_t(0), int16_t(1), int16_t(5)}) {
        for (bool by_mouse : {false, true}) {
            ScriptedMenuChooser menus;
            // Starts as true so that a menu without an S3 entry fails the check as well, instead
            // of passing unseen.
            bool s3_enabled = true;
            // Reads the entry while the menu is being shown, which is the state the operator would
            // meet on either way of opening it.
            menus.OnShow([&](QMenu* menu) {
                for (QAction* a : menu->actions()) {
                    if (a->text() == QLatin1String("S3")) s3_enabled = a->isEnabled();
                }
            });
            menus.Dismiss();
            if (by_mouse) {
                QTest::mousePress(panel_->Command1(button), Qt::LeftButton, {}, QPoint(4, 4));
                QTest::mouseRelease(panel_->Command1(button), Qt::LeftButton, {}, QPoint(4, 4));
            } else {
                panel_->Command1(button)->click();
            }
            ASSERT_EQ(menus.shown().size(), 1u) << button << by_mouse;
            EXPECT_FALSE(s3_enabled) << button << " " << by_mouse;
        }
    }
    // Buttons 6 and 13 stay disabled through the panel's lock.
    SetMainPanelEnabled(0);
    SetMainPanelEnabled(-1);
    // A pass of the status loop after the unlock must not enable the two buttons again either.
    Tick();
    EXPECT_FALSE(panel_->Command1(6)->isEnabled());
    EXPECT_FALSE(panel_->Command1(13)->isEnabled());
}

}  // namespace
}  // namespace zr70::console
