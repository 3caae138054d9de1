// The project name dialog: its two variants, the 128-byte name field, Set and Save.
#include "console/settings/pb_set_prjname_form.hpp"

#include <QFile>
#include <array>

#include "console/core/ansi_text.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/file_outcome.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;

constexpr int16_t kSetIndex = 13;
constexpr int16_t kSaveIndex = 20;

struct Variant {
    int16_t index;
    const char* caption;
    const char* label;
    const char* button;
};
constexpr std::array<Variant, 2> kVariants = {{
    {kSetIndex, "Set project name", "Please set the project name (up to 128 bytes)", "Set"},
    {kSaveIndex, "Save project", "Please set the project name to save (up to 128 bytes)", "Save"},
}};

// The name as the library holds it: up to its first NUL, trailing blanks removed.
QString shown_name(const char* name) {
    QString text = FromAnsi(name, kProjectNameBytes);
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

// The name as the main panel's label shows it.
void show_name_on_panel() {
    char name[kProjectNameBuffer] = {};
    Zr().get_prj(ArmNo, name);
    if (auto* label = FindControlAs<QLabel>(QStringLiteral("MainForm.Label35")))
        label->setText(FromAnsi(name, kProjectNameBytes));
}

}  // namespace

PBSetPrjnameForm::PBSetPrjnameForm() : SingleForm(QStringLiteral("PBSetPrjnameForm")) {
    SetCaption(QStringLiteral("Set project name"));
    SetControlBox(false);
    SetFixedBorder(6255, 1905);
    Label1.Bind(this, QStringLiteral("Label1"), new QLabel(QStringLiteral("Label1"), this));
    SetTwipsGeometry(Label1.get(), 120, 120, 5895, 255);
    Text1.Bind(this, QStringLiteral("Text1"), new QLineEdit(QStringLiteral("Text1"), this));
    SetTwipsGeometry(Text1.get(), 120, 480, 5895, 375);
    Command1.Init(this, QStringLiteral("Command1"));
    SetTwipsGeometry(Command1.Add(0, new QPushButton(QStringLiteral("Set"), this)), 3000, 1080, 1455, 375);
    SetTwipsGeometry(Command1.Add(1, new QPushButton(QStringLiteral("Cancel"), this)), 4560, 1080, 1455, 375);
    SetCancelButton(Command1(1));

    Text1.on().got_focus = [this](int) { SelectAllText(Text1.get()); };
    Text1.on().key_down = [this](int, int16_t& code, int16_t) { Text1_KeyDown(code); };
    Text1.on().key_press = [this](int, int16_t& ascii) { Text1_KeyPress(ascii); };
    Command1.on().click = [this](int index) { Command1_Click(index); };
}

void PBSetPrjnameForm::ShowSubForm(int16_t Index, const QString& dirname) {
    SetTopmost(true);
    const Variant* variant = nullptr;
    for (const Variant& v : kVariants) variant = v.index == Index ? &v : variant;
    if (variant != nullptr) {
        if (Index == kSaveIndex) Level().Folder = dirname;
        SetCaption(QString::fromUtf8(variant->caption));
        Label1->setText(QString::fromUtf8(variant->label));
        Command1(0)->setText(QString::fromUtf8(variant->button));
        Level().ByteLimit = kProjectNameBytes;
        char name[kProjectNameBuffer] = {};
        if (Zr().get_prj(ArmNo, name) != 0) {
            Unload();
            return;
        }
        Text1->setText(shown_name(name));
    }
    ShowDialogAtAnchor(*this, Text1.get());
}

void PBSetPrjnameForm::OnUnload() {
    StandardClosing();
}

void PBSetPrjnameForm::Text1_KeyDown(int16_t& key_code) {
    if (key_code == kVkUp || key_code == kVkDown) Command1(0)->setFocus(Qt::OtherFocusReason);
}

void PBSetPrjnameForm::Text1_KeyPress(int16_t& key_ascii) {
    if (key_ascii == kVkBack) return;
    // The name is one line: Enter goes on to Set.
    if (key_ascii == kVkReturn) {
        key_ascii = 0;
        Command1(0)->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int32_t used = AnsiByteCount(Text1->text()) - static_cast<int32_t>(Text1->selectedText().size());
    if (used + (key_ascii < 0 ? 1 : 0) >= Level().ByteLimit) {
        Beep();
        key_ascii = 0;
    }
}

void PBSetPrjnameForm::Command1_Click(int index) {
    if (index == 1) {
        Unload();
        return;
    }
    const QString caption = Caption();
    const std::string name = ToAnsiField(Text1->text(), kProjectNameBytes);
    if (caption == QLatin1String(kVariants[0].caption)) {
        Zr().set_prj(ArmNo, name.c_str());
    } else if (caption == QLatin1String(kVariants[1].caption)) {
        Zr().set_prj(ArmNo, name.c_str());
        const QString folder = Level().Folder;
        // The list file is written last: once it is replaced, the project is saved.
        const SaveCheck check(ArmNo, folder + QStringLiteral("/project.csv"));
        const QByteArray path = QFile::encodeName(folder);
        const int32_t outcome = check.Outcome(Zr().sav_prj(ArmNo, path.constData()));
        if (outcome != 0) {
            forms::ShowMessageBox(QStringLiteral("Project save failure"), QStringLiteral("Error"),
                                  MsgIcon::Critical, MsgButtons::Ok);
            Zr().set_prj(ArmNo, "");
        } else {
            forms::ShowMessageBox(QStringLiteral("Project save completed"), QStringLiteral("Confirm"),
                                  MsgIcon::None, MsgButtons::Ok);
        }
    } else {
        Unload();
        return;
    }
    show_name_on_panel();
    Unload();
}

}  // namespace zr70::console
