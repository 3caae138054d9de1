// The demonstration window and its two buttons.
#include "sample/democlient/demo_form.hpp"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "sample/democlient/value_format.hpp"

namespace zr70::demo {
namespace {

QFont make_font(const char* family, double points, bool bold) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString indexed(const char* name, int i) {
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i);
}

QLabel* name_label(const QString& text, const QString& object_name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(object_name);
    label->setFont(make_font("Arial", 12, true));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* unit_label(const QString& text, const QString& object_name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(object_name);
    label->setFont(make_font("Arial", 11.25, false));
    return label;
}

QLineEdit* value_box(const QString& text, const QString& object_name, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(object_name);
    box->setFont(make_font("Arial", 11.25, true));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMinimumWidth(80);
    return box;
}

QPushButton* button(const QString& text, const QString& object_name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(object_name);
    b->setFont(make_font("MS Sans Serif", 12, false));
    return b;
}

}  // namespace

Form1::Form1(ExportResolver resolver, QWidget* parent)
    : QWidget(parent), routines_(std::move(resolver)), script_(routines_, *this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Arm demo"));

    // Frame1, top left: one row per axis, S1 at the top.
    frame1_ = new QGroupBox(QStringLiteral("Each aixs"), this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* grid1 = new QGridLayout(frame1_);
    const char* const axes[7] = {"S1", "S2", "S3", "E1", "E2", "W1", "W2"};
    for (int i = 0; i < 7; ++i) {
        label7_[i] = name_label(QString::fromLatin1(axes[i]), indexed("Label7", i), frame1_);
        text1_[i] = value_box(QStringLiteral("###.#"), indexed("Text1", i), frame1_);
        label3_[i] = unit_label(QStringLiteral("[deg]"), indexed("Label3", i), frame1_);
        grid1->addWidget(label7_[i], i, 0);
        grid1->addWidget(text1_[i], i, 1);
        grid1->addWidget(label3_[i], i, 2);
    }

    // Frame2, top right, with the buttons below it.
    frame2_ = new QGroupBox(QStringLiteral("Tip position"), this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    auto* grid2 = new QGridLayout(frame2_);
    const char* const coordinates[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        label5_[i] = name_label(QString::fromLatin1(coordinates[i]), indexed("Label5", i), frame2_);
        text2_[i] = value_box(QStringLiteral("####.#"), indexed("Text2", i), frame2_);
        label4_[i] = unit_label(QStringLiteral("[mm]"), indexed("Label4", i), frame2_);
        grid2->addWidget(label5_[i], i, 0);
        grid2->addWidget(text2_[i], i, 1);
        grid2->addWidget(label4_[i], i, 2);
    }
    command1_ = button(QStringLiteral("start"), QStringLiteral("Command1"), this);
    command2_ = button(QStringLiteral("end"), QStringLiteral("Command2"), this);

    // Frame3 across the bottom: columns N, O, A, P, rows X, Y, Z; element
    // (row r, column c) in Text3(3c + r).
    frame3_ = new QGroupBox(QStringLiteral("Tip position/orientation"), this);
    frame3_->setObjectName(QStringLiteral("Frame3"));
    auto* grid3 = new QGridLayout(frame3_);
    const char* const columns[4] = {"N", "O", "A", "P"};
    for (int c = 0; c < 4; ++c) {
        label6_[c] = name_label(QString::fromLatin1(columns[c]), indexed("Label6", c), frame3_);
        grid3->addWidget(label6_[c], 0, c + 1);
    }
    for (int r = 0; r < 3; ++r) {
        label6_[4 + r] = name_label(QString::fromLatin1(coordinates[r]), indexed("Label6", 4 + r), frame3_);
        grid3->addWidget(label6_[4 + r], r + 1, 0);
        for (int c = 0; c < 4; ++c) {
            const int k = PoseFieldIndex(r, c);
            text3_[k] = value_box(c < 3 ? QStringLiteral("##.#") : QStringLiteral("####.#"),
                                  indexed("Text3", k), frame3_);
            grid3->addWidget(text3_[k], r + 1, c + 1);
        }
    }

    auto* right = new QVBoxLayout;
    right->addWidget(frame2_);
    right->addStretch(1);
    right->addWidget(command1_);
    right->addWidget(command2_);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(frame1_);
    top->addLayout(right);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(top);
    whole->addWidget(frame3_);

    connect(command1_, &QPushButton::clicked, this, &Form1::Command1Click);
    connect(command2_, &QPushButton::clicked, this, &Form1::Command2Click);
}

ScriptEnd Form1::RunScript() {
    // A box's event loop must not start a second script inside the first.
    if (running_) return ScriptEnd::Busy;
    running_ = true;
    const ScriptEnd end = script_.Run();
    running_ = false;
    return end;
}

void Form1::Command1Click() {
    // A routine the library lacks is an untrapped error: the program ends.
    if (RunScript() == ScriptEnd::RoutineMissing) QCoreApplication::exit(1);
}

void Form1::Command2Click() {
    // Ends at once: the arm is neither stopped nor closed.
    close();
    QCoreApplication::exit(0);
}

void Form1::ShowJointAngles(const std::array<float, 7>& angles_rad) {
    for (int i = 0; i < 7; ++i) text1_[i]->setText(FormatJointAngle(angles_rad[i]));
}

void Form1::ShowTipPosition(const std::array<float, 3>& xyz_mm) {
    for (int i = 0; i < 3; ++i) text2_[i]->setText(FormatTipCoordinate(xyz_mm[i]));
}

void Form1::ShowTipPose(const std::array<float, 12>& pose) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) text3_[PoseFieldIndex(r, c)]->setText(FormatPoseElement(pose[4 * r + c]));
    }
}

}  // namespace zr70::demo
