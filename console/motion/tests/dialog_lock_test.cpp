// Every motion dialog of this set against the real arm: while it is open the
// main panel's buttons 0 to 34 and "Exit" are locked and the bar's F1 to F11
// are not, a function key typed into it does nothing, and Esc closes it like
// Cancel with nothing sent and the focus back on the panel's button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>

#include "console/motion/all_axis_angle_form.hpp"
#include "console/motion/axis_angle_form.hpp"
#include "console/motion/rmrc_all_restraint_form.hpp"
#include "console/motion/rmrc_anomaly_form.hpp"
#include "console/motion/rmrc_noa_form.hpp"
#include "console/motion/rmrc_noap_form.hpp"
#include "console/motion/rmrc_p_form.hpp"
#include "console/motion/rmrc_restraint_form.hpp"
#include "console/motion/s3_restraint_form.hpp"
#include "console/motion/tests/live_arm.hpp"
#include "console/panel/panel_wiring.hpp"
#include "console/testing/modal_harness.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::ScriptedResponder;
using testing::kLiveArm;
using testing::requests;

using DialogLock = testing::LiveArmTest<7>;

struct DialogCase {
    const char* name;
    int32_t joint_mode;  // the redundancy mode the arm is put in first
    std::function<void()> open;
    const char* first_field;  // the control Esc is typed into
    bool modal;               // a restraint dialog, asked by the opening
};

::testing::AssertionResult PanelLocked(MainForm* panel) {
    if (MainPanelEnabled != 0)
        return ::testing::AssertionFailure() << "MainPanelEnabled " << MainPanelEnabled;
    for (int i = 0; i <= 34; ++i)
        if (panel->Command1(i)->isEnabled()) return ::testing::AssertionFailure() << "Command1(" << i << ")";
    if (panel->Command48(11)->isEnabled()) return ::testing::AssertionFailure() << "Exit";
    // F1 to F11 stay usable (a key without an action wired is disabled anyway).
    for (int16_t i = 0; i <= 10; ++i)
        if (!panel->Command48(i)->isEnabled() && IsWired(PanelTarget::Command48, i))
            return ::testing::AssertionFailure() << "F" << i + 1 << " locked";
    return ::testing::AssertionSuccess();
}

TEST_F(DialogLock, EveryDialogLocksThePanelAndEscClosesItLikeCancel) {
    bend();
    const DialogCase cases[] = {
        {"AxisAngleForm", 841, [] { AxisAngleForm::Instance().ShowSubForm(3); }, "AxisAngleForm.Text1",
         false},
        {"AllAxisAngleForm", 841, [] { AllAxisAngleForm::Instance().ShowSubForm(7); },
         "AllAxisAngleForm.Text1(0)", false},
        {"S3RestraintForm", 841, [] { S3RestraintForm::Instance().ShowSubForm(0); }, "S3RestraintForm.Text1",
         false},
        {"RMRCAnomalyForm", 841, [] { RMRCAnomalyForm::Instance().ShowSubForm(8); },
         "RMRCAnomalyForm.Text1(0)", false},
        {"RMRCPForm", 841, [] { RMRCPForm::Instance().ShowSubForm(0); }, "RMRCPForm.Text1(0)", false},
        {"RMRCNOAForm", 841, [] { RMRCNOAForm::Instance().ShowSubForm(1); }, "RMRCNOAForm.Text1(0)", false},
        {"RMRCNOAPForm", 841, [] { RMRCNOAPForm::Instance().ShowSubForm(2); }, "RMRCNOAPForm.Text1(0)",
         false},
        {"RMRCRestraintForm", 844, [] { RMRCNOAForm::Instance().ShowSubForm(1); }, "RMRCRestraintForm.Text1",
         true},
        {"RMRCAllRestraintForm", 840, [] { RMRCNOAPForm::Instance().ShowSubForm(2); },
         "RMRCAllRestraintForm.Text1(0)", true},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(zr_mod_jou(kLiveArm, c.joint_mode), 0);
        ReturnButton = 11;
        panel_->Command1(20)->setFocus();
        const int32_t sent = requests();
        ScriptedResponder responder;
        const auto check_and_escape = [&] {
            QApplication::processEvents();
            auto* field = FindControlAs<QLineEdit>(QLatin1String(c.first_field));
            ASSERT_NE(field, nullptr) << "not open";
            EXPECT_TRUE(field->window()->isVisible());
            EXPECT_TRUE(PanelLocked(panel_));
            QTest::keyClick(field, Qt::Key_F2);
            EXPECT_NE(FindForm(QLatin1String(c.name)), nullptr) << "F2 does nothing in a value dialog";
            QTest::keyClick(field, Qt::Key_Escape);
            EXPECT_EQ(FindForm(QLatin1String(c.name)), nullptr) << "Esc closes it";
        };
        if (c.modal) {
            testing::ModalHarness run;
            run.Do("in the restraint dialog", check_and_escape);
            EXPECT_TRUE(run.Run(c.open)) << "the restraint dialog was asked";
        } else {
            c.open();
            check_and_escape();
        }
        QApplication::processEvents();
        for (const char* form : {"RMRCPForm", "RMRCNOAForm", "RMRCNOAPForm"})
            EXPECT_EQ(FindForm(QLatin1String(form)), nullptr) << form;
        EXPECT_TRUE(responder.boxes().empty());
        EXPECT_EQ(requests(), sent) << "nothing sent";
        EXPECT_EQ(MainPanelEnabled, -1);
        EXPECT_TRUE(panel_->Command1(0)->isEnabled());
        EXPECT_EQ(panel_->focusWidget(), panel_->Command1(11));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace zr70::console
