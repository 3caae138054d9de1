// The comment dialog. The text goes to the arm as typed, without its
// trailing blanks and without a question, cut to 32 bytes at a character
// boundary (a pasted text may be longer than the typing limit allows).
#include "console/teaching/pb_set_cmt_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/teaching/point_comment.hpp"

namespace zr70::console {
namespace {

using namespace design;

constexpr FormDesign kDesign{"Set teaching point attribution", 5295, 1905, kNoColor, 0, 0};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 180, 4800, 300, "Label1"),
    TextBox("Text1", -1, 240, 600, 4800, 360, "********************************"),
    Button("Command1", 0, 1020, 1140, 1260, 420, "Set"),
    Button("Command1", 1, 2880, 1140, 1260, 420, "Cancel", kCancel),
};

}  // namespace

PBSetCmtForm::PBSetCmtForm() : SingleForm(QStringLiteral("PBSetCmtForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Text, static_cast<int32_t>(kCommentBytes));
    // The byte limit is the form's own, set at opening.
    Text1.on().key_press = [this](int, int16_t& key_ascii) {
        FilterFieldKey(FieldKind::Text, key_ascii, Text1.get(), Level().ByteLimit);
    };
    dialog_.SetButtons(Command1, [this] { Set(); });
}

void PBSetCmtForm::ShowSubForm() {
    dialog_.Open([this] {
        TeachingPoint point{};
        if (Zr().get_pnt(ArmNo, &point) != 0) return false;
        Level().ByteLimit = static_cast<int32_t>(kCommentBytes);
        SetCaption(QStringLiteral("Set comment"));
        Label1->setText(QStringLiteral("Set the comment. (up to 32 bytes)"));
        Text1->setText(ShownComment(point.comment));
        return true;
    });
}

void PBSetCmtForm::Set() {
    const std::string comment = ToAnsiField(WithoutTrailingBlanks(Text1->text()), kCommentBytes);
    Zr().set_cmt(ArmNo, comment.c_str());
    Unload();
}

}  // namespace zr70::console
