// Every form of the console as its design builds it: Tab and Shift+Tab move
// the focus through all of its controls in order (Tab from the first field
// reaches Set, Shift+Tab comes back), and no caption of a button, option,
// check box or single-line label is wider than its control at the forms' font.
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
#include <QTimer>
#include <functional>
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
#include "console/core/ansi_text.hpp"
#include "console/core/forms.hpp"
#include "console/core/globals.hpp"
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
#include "qtclient/message_box.hpp"
#include "zrlib/zrlib.h"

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

// The part of a caption that does not fit its control, in pixels (0 when it
// fits): command buttons of the designs wrap their caption at blanks within
// the button, labels designed to wrap wrap within the label, every other
// control shows its caption on one line.
struct Overflow {
    int width = 0;
    int height = 0;
};

Overflow overflow_of(const QRect& area, const QRect& text) {
    return {std::max(0, text.width() - area.width()), std::max(0, text.height() - area.height())};
}

QString caption_of(const QWidget* w) {
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    return QString();
}

Overflow overflow_of(QWidget* w) {
    const QString caption = caption_of(w);
    if (caption.isEmpty()) return {};
    const QFontMetrics metrics(w->font());
    if (auto* button = dynamic_cast<CommandButton*>(w)) {
        const QRect area = button->CaptionArea();
        return overflow_of(area, metrics.boundingRect(area, CommandButton::kCaptionFlags, caption));
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect area = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return overflow_of(area, metrics.boundingRect(area, Qt::AlignCenter | Qt::TextShowMnemonic, caption));
    }
    if (auto* box = qobject_cast<QAbstractButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = caption;
        const bool option_button = qobject_cast<QRadioButton*>(w) != nullptr;
        const QRect area = box->style()->subElementRect(
            option_button ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, box);
        return overflow_of(area, metrics.boundingRect(area, Qt::AlignLeft | Qt::AlignVCenter, caption));
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QRect area = label->contentsRect();
        if (label->wordWrap())
            return overflow_of(area, metrics.boundingRect(area, Qt::TextWordWrap, caption));
        // The lines of a caption broken by the design: their count is the
        // design's to choose (a column of row numbers shows those it has room
        // for), but no line may be wider than the label.
        return {overflow_of(area, metrics.boundingRect(area, 0, caption)).width, 0};
    }
    return {};
}

// Every shown control of form is in the forms' font and fits its caption.
void expect_captions_fit(Form& form) {
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&form)) continue;
        const QFontInfo font(w->font());
        if (font.family() != QLatin1String(kFixedPitchFontFamily)) {
            EXPECT_EQ(font.family(), QLatin1String(kFormsFontFamily)) << name_of(w);
        }
        const Overflow over = overflow_of(w);
        EXPECT_TRUE(over.width == 0 && over.height == 0)
            << name_of(w) << " \"" << caption_of(w).toStdString() << "\" is " << over.width << " x "
            << over.height << " px too large for " << w->width() << " x " << w->height() << " at "
            << font.pixelSize() << " px";
    }
}

TEST_F(EveryForm, NoCaptionIsWiderThanItsControlAtTheFormsFont) {
    ASSERT_EQ(QFontInfo(FormsFont()).family(), QLatin1String(kFormsFontFamily))
        << "the forms' font is not installed (fonts-dejavu-extra)";
    // A desktop whose own fonts differ: the forms keep theirs.
    const QFont desktop = QApplication::font();
    const QFont desktop_buttons = QApplication::font("QPushButton");
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 14));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 16), "QPushButton");
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        Form& form = Show(c);
        expect_captions_fit(form);
        ResetAllForms();
    }
    QApplication::setFont(desktop);
    QApplication::setFont(desktop_buttons, "QPushButton");
}

// A dialog opened as the main panel opens it, for one of its variants, with
// the stand-in library answering its reads: servo on, the arm in mode, the
// current point of interpolation.
struct VariantCase {
    const char* form;
    std::function<void()> open;
    int32_t mode = 0;
    int32_t interpolation = 0;
};

template <class F>
std::function<void()> opens(int16_t index) {
    return [index] { F::Instance().ShowSubForm(index); };
}

std::vector<VariantCase> variant_cases() {
    std::vector<VariantCase> cases;
    for (int16_t i = 0; i <= 6; ++i) {
        cases.push_back({"AxisAngleForm", opens<AxisAngleForm>(i)});
        cases.push_back({"AxisVelocityForm", opens<AxisVelocityForm>(i), 9});
    }
    cases.push_back({"AllAxisAngleForm", opens<AllAxisAngleForm>(7)});
    cases.push_back({"AllAxisVelocityForm", opens<AllAxisVelocityForm>(7), 9});
    for (int16_t i : {0, 1, 3, 4}) cases.push_back({"RMRCVelocityForm", opens<RMRCVelocityForm>(i), 13});
    for (int16_t i : {2, 5}) cases.push_back({"RMRCAllVelocityForm", opens<RMRCAllVelocityForm>(i), 13});
    cases.push_back({"S3RestraintForm", opens<S3RestraintForm>(0)});
    cases.push_back({"S3ModeForm", opens<S3ModeForm>(1), 31});
    cases.push_back({"S3ModeForm", opens<S3ModeForm>(2), 27});
    for (int16_t i = 7; i <= 10; ++i) cases.push_back({"RMRCAnomalyForm", opens<RMRCAnomalyForm>(i)});
    cases.push_back({"RMRCPForm", opens<RMRCPForm>(0)});
    cases.push_back({"RMRCNOAForm", opens<RMRCNOAForm>(1)});
    cases.push_back({"RMRCNOAPForm", opens<RMRCNOAPForm>(2)});
    for (int16_t i = 0; i <= 5; ++i)
        cases.push_back(
            {"PBPositionOffsetForm", [i] { PBPositionOffsetForm::Instance().ShowSubForm(i, 0); }});
    for (int16_t i : {0, 2, 3, 7, 10, 14, 15}) cases.push_back({"PBSetForm", opens<PBSetForm>(i)});
    cases.push_back({"PBSetForm", opens<PBSetForm>(1), 0, 21});
    cases.push_back({"PBSetForm", opens<PBSetForm>(1), 0, 18});
    for (int16_t i : {13, 20})
        cases.push_back(
            {"PBSetPrjnameForm", [i] { PBSetPrjnameForm::Instance().ShowSubForm(i, QString()); }});
    for (int16_t i : {0, 2, 3}) cases.push_back({"PBJumpEffectForm", opens<PBJumpEffectForm>(i)});
    for (int16_t i : {0, 1}) cases.push_back({"PBDOEfficiencyForm", opens<PBDOEfficiencyForm>(i)});
    for (int16_t i = 3; i <= 6; ++i) cases.push_back({"DefaultAngleForm", opens<DefaultAngleForm>(i)});
    for (int16_t i : {7, 8}) cases.push_back({"DefaultPosVelocityForm", opens<DefaultPosVelocityForm>(i)});
    cases.push_back({"DefaultToolOffsetForm", opens<DefaultToolOffsetForm>(9)});
    cases.push_back({"PBMatrixOffsetForm", opens<PBMatrixOffsetForm>(0)});
    cases.push_back({"PBShiftMatrixForm", opens<PBShiftMatrixForm>(1)});
    cases.push_back({"DIOForm", opens<DIOForm>(26)});
    return cases;
}

TEST_F(EveryForm, NoCaptionOfADialogsVariantsIsWiderThanItsControl) {
    MainForm& panel = MainForm::Instance();
    panel.Timer1->stop();
    panel.show();
    ArmNo = 0;
    AxisCount = 7;
    UserDioPresent = 1;
    int32_t mode = 0;
    int32_t interpolation = 0;
    library_.on.get_sav = testing::Writes(127);
    library_.on.get_mod = [&mode](int32_t, int32_t* m) { return *m = mode, 0; };
    library_.on.get_pnt = [&interpolation](int32_t, TeachingPoint* p) {
        return p->interpolation = interpolation, 0;
    };
    forms::ScriptedResponder boxes;  // every question answered with its first button
    for (const VariantCase& c : variant_cases()) {
        SCOPED_TRACE(c.form);
        mode = c.mode;
        interpolation = c.interpolation;
        c.open();
        QApplication::processEvents();
        Form* form = FindForm(QLatin1String(c.form));
        ASSERT_NE(form, nullptr) << "did not open";
        SCOPED_TRACE(form->Caption().toStdString());
        expect_captions_fit(*form);
        form->Unload();
        QApplication::processEvents();
    }
}

// The texts the main panel's status loop shows: the mode texts, the
// redundancy texts and every error text of the library, each in its label.
TEST_F(EveryForm, TheMainPanelsStatusTextsFitTheirLabels) {
    MainForm& panel = MainForm::Instance();
    panel.Timer1->stop();
    panel.show();
    QApplication::processEvents();
    const auto expect_fits = [](QLabel* label, const QString& text) {
        label->setText(text);
        const Overflow over = overflow_of(label);
        EXPECT_EQ(over.width, 0) << name_of(label) << " \"" << text.toStdString() << "\"";
    };
    for (int32_t mode = 0; mode <= 34; ++mode) expect_fits(panel.Label13.get(), ModeText(mode));
    for (int32_t joint_mode = 840; joint_mode <= 844; ++joint_mode)
        expect_fits(panel.Label14.get(), RedundancyText(joint_mode));
    int texts = 0;
    for (int32_t code = -6000; code <= 20; ++code) {
        char text[ZR_ERR_MES_BUFFER_SIZE] = {};
        if (zr_err_mes(code, text) != 0) continue;
        ++texts;
        expect_fits(panel.Label30.get(), FromAnsi(text, sizeof text));
    }
    EXPECT_GT(texts, 200);
}

}  // namespace
}  // namespace zr70::console
