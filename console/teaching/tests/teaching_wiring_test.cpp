// The teaching dialogs opened from the main panel's menus on a live arm:
// each menu item opens its dialog (with its variant), which locks the panel
// and gives the focus back to the button that opened it when it closes.
#include <gtest/gtest.h>

#include "console/core/popup_menu.hpp"
#include "console/panel/panel_wiring.hpp"
#include "console/teaching/pb_jump_effect_form.hpp"
#include "console/teaching/pb_set_form.hpp"
#include "console/teaching/tests/teaching_arm.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;

class TeachingWiring : public testing::TeachingArmTest {};

// Five rows open PBSetForm, so the form's name alone does not show that the right variant came up;
// the caption does.
TEST_F(TeachingWiring, EachItemOpensItsDialog) {
    const struct {
        int16_t button;
        const char* item;
        const char* form;
        const char* caption;
    } cases[] = {
        {17, "ModeMenu(0)", "PBSetForm", "Set data ID No."},
        {17, "ModeMenu(2)", "PBSetForm", "Set Tip position velocity"},
        {17, "ModeMenu(10)", "PBSetForm", "Set waiting time"},
        {17, "ModeMenu(14)", "PBSetForm", "Set Teaching data key No."},
        {17, "ModeSubMenu(7)", "PBSetForm", "Set JUMP No."},
        {17, "ModeMenu(4)", "PBSetPatternForm", "Set teaching point attribution"},
        {17, "ModeMenu(9)", "PBSetDIOForm", "Set DO data"},
        {17, "ModeMenu(11)", "PBSetCmtForm", "Set comment"},
        {21, "CurrentMoveMenu(4)", "PBSetIDForm", "Set teaching point ID"},
        {21, "CurrentMoveMenu(5)", "PBJumpCmtForm", "Move current point"},
        {21, "CurrentMoveMenu(7)", "PBSetKeyForm", "Modify active teaching data"},
        {23, "DelMenu(4)", "PBDelJumpForm", "Delete JUMP data"},
        {16, "PBModeMenu(3)", "PBJumpEffectForm", "JUMP condition"},
        {15, "PlaybackMenu(3)", "PBJumpEffectForm", "JUMP condition"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The pick is queued before the click because the menu asks the chooser while the click is
        // being handled.
        ScriptedMenuChooser menus;
        menus.Pick(QLatin1String(c.item));
        panel_->Command1(c.button)->click();
        QApplication::processEvents();
        // After a refused pick there is no dialog to look at, so the test stops here and names the
        // item instead of a missing form.
        ASSERT_TRUE(menus.refused().isEmpty());
        Form* form = FindForm(QLatin1String(c.form));
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Caption(), QLatin1String(c.caption));
        EXPECT_TRUE(panel_locked());
        // SetUp leaves 17 in ReturnButton, so the rows for buttons 21, 23, 16 and 15 show that the
        // click itself stores the number.
        EXPECT_EQ(ReturnButton, c.button);
        if (form->CancelButton() != nullptr) {
            form->CancelButton()->click();
        } else {
            form->close();  // the comment search closes by its close box
        }
        QApplication::processEvents();
        // Looked up by name again, since the pointer from above may no longer be used once the
        // form has closed.
        EXPECT_EQ(FindForm(QLatin1String(c.form)), nullptr);
        EXPECT_TRUE(panel_unlocked());
        EXPECT_TRUE(focus_back_on_panel());
    }
    // The variants by index: the switch alone, and before a repeated playback.
    ScriptedMenuChooser menus;
    menus.Pick(QStringLiteral("PBModeMenu(3)"));
    panel_->Command1(16)->click();
    // Both items open the same form, and the index tells them apart: 0 from PBModeMenu(3), 2 from
    // PlaybackMenu(2). It is read before Cancel closes the form.
    EXPECT_EQ(PBJumpEffectForm::Level().Index, 0);
    PBJumpEffectForm::Instance().CancelButton()->click();
    menus.Pick(QStringLiteral("PlaybackMenu(2)"));
    panel_->Command1(15)->click();
    EXPECT_EQ(PBJumpEffectForm::Level().Index, 2);
    PBJumpEffectForm::Instance().CancelButton()->click();
}

// SetUp gives the points a kind and a data ID but no JUMP number, so point 11 brings the question
// up. Ok leads to PBSetForm instead of the editor.
TEST_F(TeachingWiring, TheJumpEditorFromItsItemAsksForAJumpNumberFirst) {
    go_to_id(11);
    ScriptedMenuChooser menus;
    menus.Pick(QStringLiteral("ModeSubMenu(8)"));
    // In place before the click, because the box is asked while the menu item runs.
    ScriptedResponder boxes{MsgResult::Ok};
    panel_->Command1(17)->click();
    QApplication::processEvents();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("JUMP condition No. is not set.  Do you want to set?"));
    ASSERT_TRUE(testing::shown("PBSetForm"));
    // The caption differs from the "Set JUMP No." of ModeSubMenu(7), which shows that the form
    // came up in the variant for this question.
    EXPECT_EQ(PBSetForm::Instance().Caption(), QStringLiteral("JUMP No."));
    EXPECT_TRUE(panel_locked());
    PBSetForm::Instance().CancelButton()->click();
    // Cancelling the number must release the lock, though the editor itself was never reached.
    EXPECT_TRUE(panel_unlocked());
    EXPECT_TRUE(focus_back_on_panel());
}

}  // namespace
}  // namespace zr70::console
