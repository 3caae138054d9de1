// What the interference-area dialogs share: the area number's check, reading
// an area's record, its comment as text, and the closing and the Set and Cancel
// of the two teaching dialogs, which leave the main panel unlocked.
#pragma once

#include <QLineEdit>
#include <QString>
#include <cstdint>

#include "console/core/forms.hpp"
#include "qtclient/message_box.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {

inline constexpr int32_t kCubeCount = 24;  // areas 0 to 23 per arm
inline constexpr int32_t kCubeCommentBytes = 32;

// State bits of an area's definition.
inline constexpr int32_t kCubeFree = 0;
inline constexpr int32_t kCubeByNumbers = 1;
inline constexpr int32_t kCubeMaxTaught = 2;
inline constexpr int32_t kCubeMinTaught = 4;
inline constexpr int32_t kCubeCornersTaught = 6;
inline constexpr int32_t kCubeCentreTaught = 8;
inline constexpr int32_t kCubeSidesSet = 16;
inline constexpr int32_t kCubeCentreAndSides = 24;

// zr_get_cub's selectors: 2 teaches the first (Max) corner, state bit 2; 1
// the second (Min) corner, state bit 4; 3 the centre, state bit 8. The Max
// button sends 2, so that the corner it names is the one the controller fills.
inline constexpr int32_t kTeachMax = 2;
inline constexpr int32_t kTeachMin = 1;
inline constexpr int32_t kTeachCentre = 3;

inline constexpr const char* kCubeNumberRangeText = "Designate a positive integer less then or equal to 23";

// Parses the area-number field and checks it (status 0 and 0 to 23). A refused
// number shows the range box (critical icon, "Error", the given buttons; either
// answer has the same effect) and leaves number untouched: only an accepted
// number becomes the dialog's area. True when accepted.
bool AcceptCubeNumber(const QLineEdit* box, int32_t& number,
                      forms::MsgButtons buttons = forms::MsgButtons::Ok);
// The range box alone.
void ShowCubeNumberBox(forms::MsgButtons buttons = forms::MsgButtons::Ok);

// Reads area n into a zero-filled record: the library's result, and the
// record all zeros when the read failed.
int32_t ReadCube(int32_t n, ::CubeInfo& info);

// An area's 32-byte comment as text, up to its first NUL byte.
QString CubeCommentText(const ::CubeInfo& info);

// A tip coordinate as the default text of a single-precision value: up to
// seven significant digits, no fixed decimals (123.4567, 0, -12.5).
QString SingleText(float value);

// The closing of the dialogs that leave the main panel unlocked: the focus
// goes back to MainForm.Command1(ReturnButton), and nothing else.
void FocusReturnButton();

// The opening of the teaching dialogs: topmost, placed at the anchor, shown
// modeless, focus to first; the main panel stays unlocked.
void ShowUnlockedAtAnchor(Form& form, QWidget* first);

// Set and Cancel of the teaching dialogs, on the dialog's area (has_area false
// when no number was accepted in this loading of the dialog, so that a number
// kept from an earlier use is never acted on). Set sends nothing: it closes,
// after a question when the area holds nothing yet. Cancel closes, after
// deleting the area when the operator confirms; a declined question keeps the
// dialog open.
void TeachingSet(Form& form, bool has_area, int32_t n);
void TeachingCancel(Form& form, bool has_area, int32_t n);

// The overwrite step of "Set No.": true when area n is free, or when it was
// defined and the operator agreed to overwrite it (then it is deleted). False
// when the read failed or the question was declined.
bool CubeReadyToDefine(int32_t n, const char* overwrite_question);

}  // namespace zr70::console
