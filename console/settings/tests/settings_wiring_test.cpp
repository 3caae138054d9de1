// The settings dialogs opened from the main panel as an operator opens them:
// each button or menu item opens its dialog in its variant, locked panel and
// all, Esc gives the focus back to the button; with an error pending the
// dialog never shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>

#include "console/core/popup_menu.hpp"
#include "console/settings/default_angle_form.hpp"
#include "console/settings/default_dio_form.hpp"
#include "console/settings/default_pos_velocity_form.hpp"
#include "console/settings/default_tool_offset_form.hpp"
#include "console/settings/dio_form.hpp"
#include "console/settings/pb_coefficient_form.hpp"
#include "console/settings/pb_do_efficiency_form.hpp"
#include "console/settings/pb_matrix_offset_form.hpp"
#include "console/settings/pb_shift_matrix_form.hpp"
#include "console/settings/realtime_form.hpp"
#include "console/settings/tests/live_settings.hpp"

namespace zr70::console {
namespace {

using forms::ScriptedResponder;

// Adds nothing of its own; it gives these tests their suite name over the shared live fixture.
class SettingsFromThePanel : public testing::LiveSettings {};

// One way to open a dialog from the panel, with what must then be seen. Several rows share a
// dialog class, so finding it loaded is not enough and the caption tells the variant.
struct Opening {
    // The index of the panel's button, and also the value ReturnButton must hold once the dialog
    // is open.
    int16_t button;
    const char* item;  // the pop-up menu item picked, or nullptr for a button that opens the dialog
    const char* caption;
    // A function and not a pointer, because the dialog does not exist when the table is built. It
    // is called after opening and again after closing, when it must give nullptr.
    std::function<Form*()> loaded;
};

// The error test below takes rows 6 and 13 by position, so a row added above them would change
// what it covers. The two conversion matrix captions differ by a single letter and belong to
// different dialogs.
const Opening kOpenings[] = {
    {16, "PBModeMenu(0)", "PB velocity parameter", [] { return PBCoefficientForm::Loaded(); }},
    {16, "PBModeMenu(1)", "Select DO inf. of Teaching data", [] { return PBDOEfficiencyForm::Loaded(); }},
    {16, "PBModeMenu(2)", "Select the DO when arm is stop", [] { return PBDOEfficiencyForm::Loaded(); }},
    {19, "AxisConvertMenu(0)", "Coordinates conversion matrix", [] { return PBMatrixOffsetForm::Loaded(); }},
    {19, "AxisConvertMenu(1)", "Coordinate conversion matrix", [] { return PBShiftMatrixForm::Loaded(); }},
    {25, nullptr, "Set real-time velocity", [] { return RealtimeForm::Loaded(); }},
    {26, nullptr, "Digital input/output", [] { return DIOForm::Loaded(); }},
    {29, "DefaultMenu(3)", "Set Home position", [] { return DefaultAngleForm::Loaded(); }},
    {29, "DefaultMenu(4)", "Set Escape position", [] { return DefaultAngleForm::Loaded(); }},
    {29, "DefaultMenu(5)", "Set Safety position", [] { return DefaultAngleForm::Loaded(); }},
    {29, "DefaultMenu(6)", "Set each axis velocity", [] { return DefaultAngleForm::Loaded(); }},
    {29, "DefaultMenu(7)", "Set Tip position velocity", [] { return DefaultPosVelocityForm::Loaded(); }},
    {29, "DefaultMenu(8)", "Set Tip orientation velocity", [] { return DefaultPosVelocityForm::Loaded(); }},
    {29, "DefaultMenu(9)", "Set tool offset", [] { return DefaultToolOffsetForm::Loaded(); }},
    {29, "DefaultMenu(10)", "Set DIO mask", [] { return DefaultDIOForm::Loaded(); }},
};

void open_from_panel(MainForm* panel, const Opening& o) {
    ScriptedMenuChooser menus;
    // Scripted before the click that brings up the menu; a row without an item opens its dialog
    // from the button itself.
    if (o.item != nullptr) menus.Pick(QLatin1String(o.item));
    panel->Command1(o.button)->click();
    // Runs the events still waiting, so that the caller sees the state after the click has been
    // fully handled.
    QApplication::processEvents();
}

TEST_F(SettingsFromThePanel, EachButtonAndItemOpensItsDialogAndEscReturnsToTheButton) {
    for (const Opening& o : kOpenings) {
        SCOPED_TRACE(o.item != nullptr ? o.item : o.caption);
        // Has no answers scripted; it is there to show that opening and closing bring up no
        // message box.
        ScriptedResponder boxes;
        open_from_panel(panel_, o);
        Form* form = o.loaded();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Caption(), QLatin1String(o.caption));
        EXPECT_EQ(ReturnButton, o.button);
        EXPECT_EQ(MainPanelEnabled, 0);
        // The very button that opened the dialog is locked with the rest of the panel, so it must
        // be enabled again before it can take the focus back.
        EXPECT_FALSE(panel_->Command1(o.button)->isEnabled());
        QTest::keyClick(form, Qt::Key_Escape);
        Flush();
        EXPECT_EQ(o.loaded(), nullptr);
        EXPECT_EQ(MainPanelEnabled, -1);
        EXPECT_EQ(FocusOnPanel(), panel_->Command1(o.button));
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

TEST_F(SettingsFromThePanel, WithAnErrorPendingTheDialogNeverShowsAndTheButtonKeepsTheFocus) {
    MakeErrorPending();
    // One row of each kind: "Digital input/output" opens from its button, "Set tool offset" from a
    // menu item.
    for (const Opening& o : {kOpenings[6], kOpenings[13]}) {
        SCOPED_TRACE(o.caption);
        ScriptedResponder boxes;
        bool shown = false;
        // Looks for the dialog at the moment a message box is up. The check after the click would
        // miss a dialog that had been there behind a box and was gone again by then.
        boxes.OnBox([&](const forms::MessageBoxRequest&) { shown = o.loaded() != nullptr; });
        open_from_panel(panel_, o);
        EXPECT_EQ(o.loaded(), nullptr);
        EXPECT_FALSE(shown);
        EXPECT_TRUE(boxes.boxes().empty());
        // The failed opening must leave the panel usable: unlocked, and with the focus on the
        // button that was clicked.
        EXPECT_EQ(MainPanelEnabled, -1);
        EXPECT_EQ(FocusOnPanel(), panel_->Command1(o.button));
    }
}

}  // namespace
}  // namespace zr70::console
