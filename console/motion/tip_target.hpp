// What the three absolute tip-target dialogs share: the restraint dialog asked
// before the opening, the prefill of the fields from the tip pose, and the Set
// that builds the pose matrix from the fields and sends the frame move.
#pragma once

#include <QLineEdit>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

// One tip-target dialog's data.
struct TipTargetData {
    int32_t move_kind;             // MatrixMoveKind of zr_mov_mat
    int field_count;               // Text1(0) to Text1(field_count - 1)
    int element[12];               // the pose-matrix element of each field
    int decimals[12];              // the prefill's decimals of each field
    bool position_read_at_set;     // the untyped position column is the tip's at the Set
    ParseBoxTexts s3_restraint;    // boxes of an unreadable S3 restraint field
    ParseBoxTexts all_restraints;  // boxes of an unreadable field of the seven
};

// The opening of a tip-target dialog: topmost; on a seven-axis arm the
// restraint dialog that the redundancy mode asks (cancelled: the dialog is
// unloaded and not shown); the tip pose read and the fields filled from it;
// then shown at the anchor with the main panel locked. A failed pose read
// unloads the dialog (and an accepted restraint dialog) without a message, so
// that no target is built from it.
void OpenTipTarget(ValueDialog& dialog, ControlArray<QLineEdit>& fields, const TipTargetData& data,
                   int16_t Index);

// The Set of a tip-target dialog: confirmation, restraint angles, the pose
// matrix from the fields, the frame move, the closing.
void SetTipTarget(ValueDialog& dialog, ControlArray<QLineEdit>& fields, const TipTargetData& data);

// Cancel: the accepted restraint dialog and this dialog are unloaded.
void CancelTipTarget(ValueDialog& dialog);

}  // namespace zr70::console
