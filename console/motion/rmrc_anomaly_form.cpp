// The relative tip move dialog. The variant lives only in the form's caption:
// Set picks the routine by it. Esc in a field or on either button closes the
// dialog like Cancel, without a confirmation.
#include "console/motion/rmrc_anomaly_form.hpp"

#include "console/core/globals.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

using TipMove = int32_t (*)(int32_t arm, float a, float b, float c, int32_t nowait);

struct AnomalyVariant {
    int16_t index;  // the main-panel button that opens it
    const char* caption;
    const char* title;
    const char* names[3];
    const char* unit;
    bool degrees;  // orientation: typed in degrees, sent in radians
    TipMove move;
};

constexpr AnomalyVariant kVariants[] = {
    {7, "Base position deviation", "Input Base position deviation", {"dX", "dY", "dZ"}, "[mm]", false,
     &zr_mov_XYZ},
    {8, "Base orientation deviation", "Input Base orientation deviation", {"dYAW", "dPITCH", "dROLL"}, "[deg]",
     true, &zr_mov_YPR},
    {9, "Tip position deviation", "Input Tip position deviation", {"dx", "dy", "dz"}, "[mm]", false,
     &zr_mov_XYZ0},
    {10, "Tip orientation deviation", "Input Tip orientation deviation", {"dyaw", "dpitch", "droll"}, "[deg]",
     true, &zr_mov_YPR0},
};

constexpr const char* kStartText = "Arm is starting to move.";
constexpr int32_t kRowTop = 540;
constexpr int32_t kRowStep = 420;

const AnomalyVariant* variant_of_index(int16_t index) {
    for (const AnomalyVariant& v : kVariants)
        if (v.index == index) return &v;
    return nullptr;
}

}  // namespace

RMRCAnomalyForm::RMRCAnomalyForm() : SingleForm(QStringLiteral("RMRCAnomalyForm")) {
    SetControlBox(false);
    SetFixedBorder(4200, 2850);
    Label1.Bind(this, QStringLiteral("Label1"), new QLabel(QStringLiteral("Label1"), this));
    SetTwipsGeometry(Label1.get(), 240, 120, 3720, 300);
    Label2.Init(this, QStringLiteral("Label2"));
    Text1.Init(this, QStringLiteral("Text1"));
    Label3.Init(this, QStringLiteral("Label3"));
    for (int i = 0; i < 3; ++i) {
        const int32_t top = kRowTop + kRowStep * i;
        SetTwipsGeometry(Label2.Add(i, new QLabel(QStringLiteral("Label2"), this)), 240, top + 45, 1080, 300);
        QLineEdit* field = Text1.Add(i, new QLineEdit(QStringLiteral("Text1"), this));
        field->setAlignment(Qt::AlignRight);
        SetTwipsGeometry(field, 1320, top, 1500, 360);
        SetTwipsGeometry(Label3.Add(i, new QLabel(QStringLiteral("Label3"), this)), 2940, top + 45, 720, 300);
    }
    const int32_t buttons_top = kRowTop + kRowStep * 3 + 120;
    Command1.Bind(this, QStringLiteral("Command1"), new QPushButton(QStringLiteral("Set"), this));
    SetTwipsGeometry(Command1.get(), 600, buttons_top, 1260, 420);
    Command2.Bind(this, QStringLiteral("Command2"), new QPushButton(QStringLiteral("Cancel"), this));
    SetTwipsGeometry(Command2.get(), 2160, buttons_top, 1260, 420);

    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void RMRCAnomalyForm::ShowSubForm(int16_t Index) {
    dialog_.Open([this, Index] {
        const AnomalyVariant* variant = variant_of_index(Index);
        if (variant == nullptr) return false;
        SetCaption(QLatin1String(variant->caption));
        Label1->setText(QLatin1String(variant->title));
        for (int i = 0; i < 3; ++i) {
            Label2(i)->setText(QLatin1String(variant->names[i]));
            Label3(i)->setText(QLatin1String(variant->unit));
            Text1(i)->setText(QStringLiteral("0.000"));
        }
        return true;
    });
}

void RMRCAnomalyForm::Set() {
    float values[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!dialog_.ParseReal(Text1(i), values[i])) return;
    if (Confirm(QLatin1String(kStartText))) {
        if (const AnomalyVariant* variant = VariantOfCaption(kVariants, Caption())) {
            if (variant->degrees)
                for (float& v : values) v = DegToRad(v);
            variant->move(ArmNo, values[0], values[1], values[2], 1);
        }
    }
    Unload();
}

}  // namespace zr70::console
