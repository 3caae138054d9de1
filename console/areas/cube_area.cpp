// The shared steps of the interference-area dialogs.
#include "console/areas/cube_area.hpp"

#include <cstring>

#include "console/core/ansi_text.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {
namespace {

// Checks a typed area number, reads that area's record from the controller, and runs the questions
// that close or restart a teaching dialog. The teaching helpers decide by the state ReadCube fills
// in, where 0 means free. A deletion here needs a defined area and a confirmed question.
constexpr const char* kNotCompletedText = "Setting has not completed. Are you OK to exit?";
constexpr const char* kDeleteSettingsText = "Are you OK to delete current settings?";

}  // namespace

void ShowCubeNumberBox(forms::MsgButtons buttons) {
    forms::ShowMessageBox(QLatin1String(kCubeNumberRangeText), QStringLiteral("Error"),
                          forms::MsgIcon::Critical, buttons);
}

bool AcceptCubeNumber(const QLineEdit* box, int32_t& number, forms::MsgButtons buttons) {
    int16_t status = kParseValid;
    const int32_t parsed = ParseIntegerText(box != nullptr ? box->text() : QString(), status);
    // kCubeCount is one past the last area: 23 is accepted, 24 and -1 are refused.
    if (status != kParseValid || parsed < 0 || parsed >= kCubeCount) {
        ShowCubeNumberBox(buttons);
        return false;
    }
    number = parsed;
    return true;
}

int32_t ReadCube(int32_t n, ::CubeInfo& info) {
    // Zeroed before the call too, so nothing of the caller's earlier record survives. Callers that
    // ignore the result then see state 0.
    info = ::CubeInfo{};
    const int32_t result = Zr().inf_cub(ArmNo, n, &info);
    // The library leaves the record alone when it fails; keep it all zeros.
    if (result != 0) info = ::CubeInfo{};
    return result;
}

QString CubeCommentText(const ::CubeInfo& info) {
    // The search stops at the end of the field, so a comment that fills all 32 bytes without a NUL
    // is taken whole; "ABC" followed by a NUL gives size 3.
    const void* nul = std::memchr(info.comment, '\0', sizeof info.comment);
    const std::size_t size = nul != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(nul) - info.comment)
                                 : sizeof info.comment;
    return FromAnsi(info.comment, size);
}

QString SingleText(float value) {
    return FormatSignificant(value, 7);
}

void FocusReturnButton() {
    // A ReturnButton of 3 looks up "MainForm.Command1(3)"; when no such control is found, the
    // focus stays where it is.
    if (auto* button = FindControlAs<QWidget>(QStringLiteral("MainForm.Command1(%1)").arg(ReturnButton)))
        button->setFocus(Qt::OtherFocusReason);
}

void ShowUnlockedAtAnchor(Form& form, QWidget* first) {
    form.SetTopmost(true);
    PlaceAtAnchor(&form);
    form.show();
    form.raise();
    form.activateWindow();
    if (first != nullptr) first->setFocus(Qt::OtherFocusReason);
}

void TeachingSet(Form& form, bool has_area, int32_t n) {
    ::CubeInfo info{};
    if (has_area) ReadCube(n, info);
    // Without an accepted number info stays zeroed, so the question is asked as for a free area. A
    // declined question keeps the dialog open.
    if (info.state == kCubeFree && !Confirm(QLatin1String(kNotCompletedText))) return;
    form.Unload();
}

void TeachingCancel(Form& form, bool has_area, int32_t n) {
    ::CubeInfo info{};
    if (has_area) ReadCube(n, info);
    // State 0 covers a free area, a failed read and no accepted number; all three close without a
    // question or a deletion.
    if (info.state != kCubeFree) {
        if (!Confirm(QLatin1String(kDeleteSettingsText))) return;
        Zr().del_cub(ArmNo, n);
    }
    form.Unload();
}

bool CubeReadyToDefine(int32_t n, const char* overwrite_question) {
    ::CubeInfo info{};
    // The failure must be caught here, because its zeroed record would otherwise pass for a free
    // area.
    if (ReadCube(n, info) != 0) return false;
    if (info.state != kCubeFree) {
        if (!Confirm(QLatin1String(overwrite_question))) return false;
        Zr().del_cub(ArmNo, n);
    }
    return true;
}

}  // namespace zr70::console
