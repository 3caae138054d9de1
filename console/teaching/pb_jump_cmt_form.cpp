// The comment search dialog. It has no cancel button, so Esc does nothing;
// its window's close box unloads it like Cancel. The comment is cut to 32
// bytes at a character boundary before it is sent.
#include "console/teaching/pb_jump_cmt_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/teaching/point_comment.hpp"

namespace zr70::console {
namespace {

using namespace design;

// The one dialog with a control box, and no cancel button.
constexpr FormDesign kDesign{"", 5535, 2715, kNoColor, 0, kControlBox | kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 5040, 540,
          "Input teaching data key and the comment for the target point. (up to 32 bytes)", kWordWrap),
    Label("Label2", -1, 240, 825, 1080, 300, "Key No."),
    TextBox("Text2", -1, 1320, 780, 1200, 360, "Text2", kAlignRight),
    TextBox("Text1", -1, 240, 1260, 5040, 360, "********************************"),
    Button("Command1", 0, 1080, 1800, 1260, 420, "Set"),
    Button("Command1", 1, 3000, 1800, 1260, 420, "Cancel"),
};

}  // namespace

PBJumpCmtForm::PBJumpCmtForm() : SingleForm(QStringLiteral("PBJumpCmtForm")) {
    BuildForm(*this, kDesign, kControls);
    // Navigation Text2 -> Text1 -> Set, Up back the other way.
    dialog_.AddField(Text2, FieldKind::Text);
    dialog_.AddField(Text1, FieldKind::Text, static_cast<int32_t>(kCommentBytes));
    Text2.on().key_press = nullptr;  // the key box takes any character
    Text1.on().key_press = [this](int, int16_t& key_ascii) {
        FilterFieldKey(FieldKind::Text, key_ascii, Text1.get(), Level().ByteLimit);
    };
    dialog_.SetButtons(Command1, [this] { Set(); });
    SetCancelButton(nullptr);  // no cancel button: Esc does nothing here
}

void PBJumpCmtForm::ShowSubForm() {
    dialog_.Open([this] {
        TeachingPoint point{};
        if (Zr().get_pnt(ArmNo, &point) != 0) return false;
        int32_t key = 0;
        if (Zr().get_key(ArmNo, &key) != 0) return false;
        Level().ByteLimit = static_cast<int32_t>(kCommentBytes);
        SetCaption(QStringLiteral("Move current point"));
        Text1->setText(ShownComment(point.comment));
        Text2->setText(QString::number(key));
        return true;
    });
}

void PBJumpCmtForm::Set() {
    int32_t key = 0;
    const int16_t status = dialog_.ParseInteger(Text2.get(), key);
    if (status == kParseNotNumber || status == kParseUnreadable) return;
    const std::string comment = ToAnsiField(WithoutTrailingBlanks(Text1->text()), kCommentBytes);
    Zr().jmp_cmt(ArmNo, status == kParseValid ? key : 0, comment.c_str());
    Unload();
}

}  // namespace zr70::console
