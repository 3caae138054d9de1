// Every form of the console as its design builds it: Tab and Shift+Tab move
// the focus through all of its controls in order (Tab from the first field
// reaches Set, Shift+Tab comes back).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/areas/cube_cmt_form.hpp"
#include "console/areas/cube_del_form.hpp"
#include "console/areas/cube_effect_form.hpp"
#include "console/areas/cube_info_form.hpp"
#include "console/areas/cube_length_form.hpp"
#include "console/areas/cube_set_form.hpp"
#include "console/areas/cube_teach_form.hpp"
#include "console/core/forms.hpp"
#include "console/core/load_sign_form.hpp"
#include "console/motion/all_axis_angle_form.hpp"
#include "console/motion/all_axis_velocity_form.hpp"
#include "console/motion/axis_angle_form.hpp"
#include "console/motion/axis_velocity_form.hpp"
#include "console/motion/pb_position_offset_form.hpp"
#include "console/motion/rmrc_all_restraint_form.hpp"
#include "console/motion/rmrc_all_velocity_form.hpp"
#include "console/motion/rmrc_anomaly_form.hpp"
#include "console/motion/rmrc_noa_form.hpp"
#include "console/motion/rmrc_noap_form.hpp"
#include "console/motion/rmrc_p_form.hpp"
#include "console/motion/rmrc_restraint_form.hpp"
#include "console/motion/rmrc_velocity_form.hpp"
#include "console/motion/s3_mode_form.hpp"
#include "console/motion/s3_restraint_form.hpp"
#include "console/panel/arm_choice_form.hpp"
#include "console/panel/direct_key_form.hpp"
#include "console/panel/folder_chooser.hpp"
#include "console/panel/main_form.hpp"
#include "console/panel/sim_magnify_form.hpp"
#include "console/panel/traxel_form.hpp"
#include "console/settings/default_angle_form.hpp"
#include "console/settings/default_dio_form.hpp"
#include "console/settings/default_pos_velocity_form.hpp"
#include "console/settings/default_tool_offset_form.hpp"
#include "console/settings/dio_form.hpp"
#include "console/settings/pb_coefficient_form.hpp"
#include "console/settings/pb_do_efficiency_form.hpp"
#include "console/settings/pb_matrix_offset_form.hpp"
#include "console/settings/pb_set_prjname_form.hpp"
#include "console/settings/pb_shift_matrix_form.hpp"
#include "console/settings/realtime_form.hpp"
#include "console/teaching/pb_accel_form.hpp"
#include "console/teaching/pb_del_jump_form.hpp"
#include "console/teaching/pb_jump_cmt_form.hpp"
#include "console/teaching/pb_jump_effect_form.hpp"
#include "console/teaching/pb_jump_form.hpp"
#include "console/teaching/pb_playback_form.hpp"
#include "console/teaching/pb_set_cmt_form.hpp"
#include "console/teaching/pb_set_dio_form.hpp"
#include "console/teaching/pb_set_form.hpp"
#include "console/teaching/pb_set_id_form.hpp"
#include "console/teaching/pb_set_key_form.hpp"
#include "console/teaching/pb_set_pattern_form.hpp"
#include "console/testing/console_fixture.hpp"
#include "console/testing/standin_library.hpp"

namespace zr70::console {
namespace {

template <class F>
Form& load() {
    return F::Instance();
}

// A form, the first field of its navigation and its Set button (nullptr for
// a form without fields: jog and offset panels, option and check-box dialogs).
struct FormCase {
    const char* name;
    Form& (*load)();
    const char* first_field;
    const char* set;
};

const FormCase kForms[] = {
    {"MainForm", load<MainForm>, nullptr, nullptr},
    {"ArmChoiceForm", load<ArmChoiceForm>, nullptr, nullptr},
    {"SimMagnifyForm", load<SimMagnifyForm>, "Text1", "Command1"},
    {"DirectKeyForm", load<DirectKeyForm>, nullptr, nullptr},
    {"TRAXELForm", load<TRAXELForm>, nullptr, nullptr},
    {"frmOpenFolder", load<frmOpenFolder>, nullptr, nullptr},
    {"LoadSignForm", load<LoadSignForm>, nullptr, nullptr},
    {"AxisAngleForm", load<AxisAngleForm>, "Text1", "Command1"},
    {"AllAxisAngleForm", load<AllAxisAngleForm>, "Text1(0)", "Command1"},
    {"AxisVelocityForm", load<AxisVelocityForm>, nullptr, nullptr},
    {"AllAxisVelocityForm", load<AllAxisVelocityForm>, nullptr, nullptr},
    {"RMRCVelocityForm", load<RMRCVelocityForm>, nullptr, nullptr},
    {"RMRCAllVelocityForm", load<RMRCAllVelocityForm>, nullptr, nullptr},
    {"S3ModeForm", load<S3ModeForm>, nullptr, nullptr},
    {"S3RestraintForm", load<S3RestraintForm>, "Text1", "Command1"},
    {"PBPositionOffsetForm", load<PBPositionOffsetForm>, nullptr, nullptr},
    {"RMRCAnomalyForm", load<RMRCAnomalyForm>, "Text1(0)", "Command1"},
    {"RMRCPForm", load<RMRCPForm>, "Text1(0)", "Command1"},
    {"RMRCNOAForm", load<RMRCNOAForm>, "Text1(0)", "Command1"},
    {"RMRCNOAPForm", load<RMRCNOAPForm>, "Text1(0)", "Command1"},
    {"RMRCRestraintForm", load<RMRCRestraintForm>, "Text1", "Command1"},
    {"RMRCAllRestraintForm", load<RMRCAllRestraintForm>, "Text1(0)", "Command1"},
    {"PBSetForm", load<PBSetForm>, "Text1", "Command1"},
    {"PBSetIDForm", load<PBSetIDForm>, "Text1", "Command1"},
    {"PBSetKeyForm", load<PBSetKeyForm>, "Text1", "Command1(0)"},
    {"PBSetCmtForm", load<PBSetCmtForm>, "Text1", "Command1(0)"},
    {"PBJumpCmtForm", load<PBJumpCmtForm>, "Text2", "Command1(0)"},
    {"PBSetPatternForm", load<PBSetPatternForm>, nullptr, "Command1(0)"},
    {"PBAccelForm", load<PBAccelForm>, "Text1(0)", "Command1(0)"},
    {"PBSetDIOForm", load<PBSetDIOForm>, nullptr, "Command1"},
    {"PBJumpForm", load<PBJumpForm>, "Text3", "Command1(0)"},
    {"PBDelJumpForm", load<PBDelJumpForm>, "Text1(0)", "Command1(0)"},
    {"PBJumpEffectForm", load<PBJumpEffectForm>, nullptr, "Command1(0)"},
    {"PBPlaybackForm", load<PBPlaybackForm>, "Text1", "Command1"},
    {"PBCoefficientForm", load<PBCoefficientForm>, "Text1", "Command1"},
    {"PBDOEfficiencyForm", load<PBDOEfficiencyForm>, nullptr, "Command1"},
    {"PBSetPrjnameForm", load<PBSetPrjnameForm>, "Text1", "Command1(0)"},
    {"PBMatrixOffsetForm", load<PBMatrixOffsetForm>, "Text1(0)", "Command1"},
    {"PBShiftMatrixForm", load<PBShiftMatrixForm>, "Text1(0)", "Command1"},
    {"DefaultAngleForm", load<DefaultAngleForm>, "Text1(0)", "Command1"},
    {"DefaultPosVelocityForm", load<DefaultPosVelocityForm>, "Text1(0)", "Command1"},
    {"DefaultToolOffsetForm", load<DefaultToolOffsetForm>, "Text1(0)", "Command1"},
    {"DIOForm", load<DIOForm>, nullptr, "Command1"},
    {"DefaultDIOForm", load<DefaultDIOForm>, nullptr, "Command1(0)"},
    {"RealtimeForm", load<RealtimeForm>, "Text1", "Command1(0)"},
    {"CubeSetForm", load<CubeSetForm>, "Text3", "Command1(0)"},
    {"CubeTeachForm", load<CubeTeachForm>, "Text1", "Command3(0)"},
    {"CubeLengthForm", load<CubeLengthForm>, "Text1", "Command4(0)"},
    {"CubeEffectForm", load<CubeEffectForm>, "Text1", "Command1(0)"},
    {"CubeDelForm", load<CubeDelForm>, "Text1", "Command1(0)"},
    {"CubeCmtForm", load<CubeCmtForm>, "Text2", "Command1(0)"},
    {"CubeInfoForm", load<CubeInfoForm>, "Text1", "Command1"},
};

std::string name_of(const QWidget* w) {
    return w != nullptr ? w->objectName().toStdString() : std::string("(none)");
}

// The controls that take the focus by Tab, in the form's control order:
// enabled, shown and accepting tab focus. The option buttons of one group
// (one container) are one stop, as on any desktop form: Tab enters the
// group at its selected option and the arrows move within it.
std::vector<QWidget*> tab_stops(Form& form) {
    std::vector<QWidget*> stops;
    std::set<QWidget*> option_groups;
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
        if (!w->isEnabled() || !w->isVisibleTo(&form) || !(w->focusPolicy() & Qt::TabFocus)) continue;
        if (w->window() != &form) continue;
        if (qobject_cast<QRadioButton*>(w) != nullptr && !option_groups.insert(w->parentWidget()).second)
            continue;
        stops.push_back(w);
    }
    return stops;
}

// The stop a control belongs to: an option button stands for its group.
const QWidget* stop_of(const QWidget* w) {
    return qobject_cast<const QRadioButton*>(w) != nullptr ? w->parentWidget() : w;
}

class EveryForm : public testing::ConsoleTest {
  protected:
    // The form loaded as designed and shown, active, with the stand-in
    // library answering whatever its timers ask.
    Form& Show(const FormCase& c) {
        Form& form = c.load();
        form.show();
        form.activateWindow();
        QApplication::processEvents();
        return form;
    }
    template <class T>
    T* control(Form& form, const char* name) {
        return FindControlAs<T>(form.form_name() + QLatin1Char('.') + QLatin1String(name));
    }
    testing::StandInLibrary library_;
};

TEST_F(EveryForm, TabAndShiftTabMoveTheFocusThroughEveryControlAndTabFromTheFirstFieldReachesSet) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        Form& form = Show(c);
        const std::vector<QWidget*> stops = tab_stops(form);
        if (stops.empty()) {  // the loading sign: nothing to focus
            ResetAllForms();
            continue;
        }
        QWidget* first = c.first_field ? control<QWidget>(form, c.first_field) : stops.front();
        ASSERT_NE(first, nullptr);
        first->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(form.focusWidget(), first);
        std::map<QLineEdit*, QString> texts;
        for (QLineEdit* edit : form.findChildren<QLineEdit*>()) texts[edit] = edit->text();
        const int32_t beeps = BeepCount();

        // Tab: every stop once, then back to the first.
        std::vector<QWidget*> forward{first};
        for (std::size_t i = 0; i < stops.size(); ++i) {
            QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
            forward.push_back(form.focusWidget());
        }
        EXPECT_EQ(forward.back(), first) << "after " << stops.size() << " Tabs: " << name_of(forward.back());
        std::set<const QWidget*> seen;
        for (std::size_t i = 0; i + 1 < forward.size(); ++i) seen.insert(stop_of(forward[i]));
        EXPECT_EQ(seen.size(), stops.size()) << "a control was skipped or visited twice";
        if (c.set != nullptr) {
            QWidget* set = control<QWidget>(form, c.set);
            ASSERT_NE(set, nullptr);
            EXPECT_TRUE(seen.count(set)) << "Tab never reached " << c.set;
        }
        // Shift+Tab: the same way back.
        for (std::size_t i = stops.size(); i > 0; --i) {
            QTest::keyClick(form.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            EXPECT_EQ(form.focusWidget(), forward[i - 1])
                << "Shift+Tab from " << name_of(forward[i]) << " went to " << name_of(form.focusWidget());
        }
        // Tab is no typed character: no field took it, no filter beeped.
        for (const auto& [edit, text] : texts) EXPECT_EQ(edit->text(), text) << name_of(edit);
        EXPECT_EQ(BeepCount(), beeps);
        ResetAllForms();
    }
}

}  // namespace
}  // namespace zr70::console
