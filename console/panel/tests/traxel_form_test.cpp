// The TRAXEL selection dialog against the live arm: opened from the robot-file
// menu, the choice sent after "Yes" and read back by the library, the option
// the core reports selected on reopening, "No" and "Cancel" sending nothing.
#include "console/panel/traxel_form.hpp"

#include <QRadioButton>

#include "console/core/popup_menu.hpp"
#include "console/panel/tests/live_panel.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

class TraxelSelection : public testing::LivePanel {
  protected:
    int32_t Option() const {
        int32_t value = -1;
        zr_get_nom(kArm, &value);
        return value;
    }
};

TEST_F(TraxelSelection, SetYesSelectsTraxelAndReopeningShowsIt) {
    ASSERT_EQ(Option(), 0);
    {
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("RobotFileMenu(0)"));
        panel_->Command1(31)->click();
    }
    TRAXELForm* form = TRAXELForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Caption(), QStringLiteral("TRAXEL select"));
    EXPECT_TRUE(form->Option1(0)->isChecked());
    EXPECT_EQ(MainPanelEnabled, 0);

    form->Option1(1)->click();
    ScriptedResponder boxes{MsgResult::Yes};
    form->Command1(0)->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("TRAXEL select"));
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(TRAXELForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
    ASSERT_TRUE(Eventually([&] { return Option() == 1; }));

    // Reopened: the core's option is selected.
    TRAXELForm::Instance().ShowSubForm(0);
    form = TRAXELForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Option1(1)->isChecked());
    EXPECT_FALSE(form->Option1(0)->isChecked());

    // "No" closes without a request, "Cancel" without a question.
    form->Option1(0)->click();
    {
        ScriptedResponder no{MsgResult::No};
        form->Command1(0)->click();
        EXPECT_EQ(no.boxes().size(), 1u);
    }
    EXPECT_EQ(TRAXELForm::Loaded(), nullptr);
    TRAXELForm::Instance().ShowSubForm(0);
    {
        ScriptedResponder none;
        TRAXELForm::Loaded()->Command1(1)->click();
        EXPECT_TRUE(none.boxes().empty());
    }
    EXPECT_EQ(TRAXELForm::Loaded(), nullptr);
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_EQ(Option(), 1);
}

}  // namespace
}  // namespace zr70::console
