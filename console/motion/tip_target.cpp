// The absolute tip-target dialogs' shared steps. The restraint dialog accepted
// at the opening stays loaded and hidden until this dialog sends its move or
// closes, so that a Set after a field error reads the same restraint angles.
#include "console/motion/tip_target.hpp"

#include <QPointer>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/motion/joint_axes.hpp"
#include "console/motion/rmrc_all_restraint_form.hpp"
#include "console/motion/rmrc_restraint_form.hpp"

namespace zr70::console {
namespace {

constexpr const char* kStartText = "Arm is starting to move.";

void unload_restraints() {
    if (RMRCRestraintForm::Level().S3RestraintSet == 1)
        if (RMRCRestraintForm* form = RMRCRestraintForm::Loaded()) form->Unload();
    if (RMRCAllRestraintForm::Level().AllRestraintSet == 1)
        if (RMRCAllRestraintForm* form = RMRCAllRestraintForm::Loaded()) form->Unload();
}

// Asks the restraint dialog of the redundancy mode; false when it was cancelled.
bool ask_restraints(int16_t Index) {
    RMRCRestraintForm::Level().S3RestraintSet = 0;
    RMRCAllRestraintForm::Level().AllRestraintSet = 0;
    // Not examined: a six-axis arm leaves the mode at 0, and so does a failed read.
    int32_t mode = 0;
    Zr().get_jou(ArmNo, &mode);
    if (AxisCount != 7) return true;
    if (mode == ZR_JOU_S3_RESTRICT || mode == ZR_JOU_S3_INTERPOLATE || mode == ZR_JOU_S3_FIXED) {
        if (RMRCRestraintForm::Instance().ShowSubForm(Index) < 0) return false;
    }
    if (mode == ZR_JOU_ALL_AXIS) {
        if (RMRCAllRestraintForm::Instance().ShowSubForm(Index) < 0) return false;
    }
    return true;
}

// Reads the accepted restraint fields into angles (radians); false, after the
// box of the field, when one does not parse. The restraint dialog is hidden
// then, so the focus stays in the tip-target dialog.
bool read_restraints(const TipTargetData& data, float angles[kJointCount]) {
    int16_t status = kParseValid;
    if (RMRCRestraintForm::Level().S3RestraintSet == 1) {
        const RMRCRestraintForm* form = RMRCRestraintForm::Loaded();
        const float value = ParseRealText(form != nullptr ? form->Text1->text() : QString(), status);
        if (status != kParseValid) {
            ShowParseFailureBox(status, data.s3_restraint);
            return false;
        }
        angles[kS3Joint] = DegToRad(value);
    }
    if (RMRCAllRestraintForm::Level().AllRestraintSet == 1) {
        const RMRCAllRestraintForm* form = RMRCAllRestraintForm::Loaded();
        for (int k = 0; k < kJointCount; ++k) {
            const float value = ParseRealText(form != nullptr ? form->Text1(k)->text() : QString(), status);
            if (status != kParseValid) {
                ShowParseFailureBox(status, data.all_restraints);
                return false;
            }
            angles[k] = DegToRad(value);
        }
    }
    return true;
}

// The text of the arm's error code, for a box that says why nothing was sent.
QString error_text(int32_t code) {
    char buffer[ZR_ERR_MES_BUFFER_SIZE] = {};
    Zr().err_mes(code, buffer);
    return QString::fromLatin1(buffer);
}

}  // namespace

void OpenTipTarget(ValueDialog& dialog, ControlArray<QLineEdit>& fields, const TipTargetData& data,
                   int16_t Index) {
    QPointer<Form> form(&dialog.form());
    dialog.Open([&] {
        if (!ask_restraints(Index)) return false;
        PoseMatrix pose{};
        if (Zr().get_noa(ArmNo, &pose) != 0) {
            unload_restraints();
            return false;
        }
        if (!form) return false;
        for (int i = 0; i < data.field_count; ++i)
            fields(i)->setText(FormatShown(pose.m[data.element[i]], data.decimals[i]));
        return true;
    });
}

void SetTipTarget(ValueDialog& dialog, ControlArray<QLineEdit>& fields, const TipTargetData& data) {
    if (!Confirm(QLatin1String(kStartText))) {
        CancelTipTarget(dialog);
        return;
    }
    float restraints[kJointCount] = {};
    if (!read_restraints(data, restraints)) return;

    PoseMatrix pose{};
    if (data.position_read_at_set) {
        const int32_t result = Zr().get_noa(ArmNo, &pose);
        if (result != 0) {
            // The position column would be sent as read: never from a failed read.
            ShowErrorBox(error_text(result));
            CancelTipTarget(dialog);
            return;
        }
    }
    for (int i = 0; i < data.field_count; ++i) {
        float value = 0.0f;
        if (!dialog.ParseReal(fields(i), value)) return;
        pose.m[data.element[i]] = value;
    }
    unload_restraints();
    Zr().mov_mat(ArmNo, data.move_kind, &pose, restraints, 1);
    dialog.form().Unload();
}

void CancelTipTarget(ValueDialog& dialog) {
    unload_restraints();
    dialog.form().Unload();
}

}  // namespace zr70::console
