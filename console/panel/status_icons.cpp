// The main panel's communication icons, drawn in code unless a file replaces them.
#include "console/panel/status_icons.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <optional>

#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

// Supplies the panel's status pictures, each prepared at its first request and then kept.
// StatusIconPixmap fills an empty slot of kept() from StartFolder, then from the application's
// directory, and at last with draw_icon, so missing files still give a picture. ForgetStatusIcons
// empties the slots, which makes the next request look for the files again.
constexpr int kIconPixels = 32;
// Has to cover every StatusIcon value, since StatusIconPixmap uses the value unchecked as an index
// into kept().
constexpr int kIconCount = 5;

std::array<std::optional<QPixmap>, kIconCount>& kept() {
    static std::array<std::optional<QPixmap>, kIconCount> pixmaps;
    return pixmaps;
}

int32_t& load_count() {
    static int32_t count = 0;
    return count;
}

// A stop sign for "no control"; for a running control a green (on) or dark
// (off) lamp with "A" (actual machine) or "S" (simulation) on it.
QPixmap draw_icon(StatusIcon icon) {
    QImage image(kIconPixels, kIconPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin of 2 pixels keeps the outline inside the image: a pen 1.5 wide reaches 0.75
    // beyond the box.
    const QRectF box(2, 2, kIconPixels - 4, kIconPixels - 4);
    if (icon == StatusIcon::Stop) {
        QPainterPath octagon;
        // Corner cut of a nearly regular octagon: the box is 28 wide, so c is 8.12, the straight
        // sides are 11.76 long and the slanted ones about 11.48.
        const double c = box.width() * 0.29;
        octagon.moveTo(box.left() + c, box.top());
        octagon.lineTo(box.right() - c, box.top());
        octagon.lineTo(box.right(), box.top() + c);
        octagon.lineTo(box.right(), box.bottom() - c);
        octagon.lineTo(box.right() - c, box.bottom());
        octagon.lineTo(box.left() + c, box.bottom());
        octagon.lineTo(box.left(), box.bottom() - c);
        octagon.lineTo(box.left(), box.top() + c);
        octagon.closeSubpath();
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(200, 0, 0));
        p.drawPath(octagon);
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(QPointF(9, 16), QPointF(23, 16));
        return QPixmap::fromImage(image);
    }
    const bool on = icon == StatusIcon::ArmOn || icon == StatusIcon::SimOn;
    const bool sim = icon == StatusIcon::SimOn || icon == StatusIcon::SimOff;
    // Only ArmOn is green; SimOn is blue. Both off states share the dark grey, so there the letter
    // alone tells them apart.
    const QColor lamp = on ? (sim ? QColor(0, 170, 255) : QColor(0, 200, 0)) : QColor(60, 60, 60);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(lamp);
    p.drawEllipse(box);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(on ? Qt::white : QColor(160, 160, 160));
    p.drawText(box, Qt::AlignCenter, sim ? QStringLiteral("S") : QStringLiteral("A"));
    return QPixmap::fromImage(image);
}

// A missing file and one that QImage cannot decode both give nullopt, so a damaged icon also falls
// through to the next source.
std::optional<QPixmap> read_file(const QString& path) {
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QImage image;
    if (!image.load(path)) return std::nullopt;
    return QPixmap::fromImage(image);
}

}  // namespace

QString StatusIconFileName(StatusIcon icon) {
    switch (icon) {
        case StatusIcon::Stop:
            return QStringLiteral("stop.ico");
        case StatusIcon::ArmOn:
            return QStringLiteral("armon.ico");
        case StatusIcon::ArmOff:
            return QStringLiteral("armoff.ico");
        case StatusIcon::SimOn:
            return QStringLiteral("simon.ico");
        case StatusIcon::SimOff:
            return QStringLiteral("simoff.ico");
    }
    return QString();
}

// The reference points into the cache and ends with ForgetStatusIcons; a caller that needs the
// pixmap longer must copy it.
const QPixmap& StatusIconPixmap(StatusIcon icon) {
    auto& slot = kept()[static_cast<std::size_t>(icon)];
    if (!slot) {
        // Counts filled slots, not requests or files tried: a drawn icon counts as one too.
        ++load_count();
        const QString name = StatusIconFileName(icon);
        slot = read_file(StartFolder + QLatin1Char('/') + name);
        // applicationDirPath needs an existing application object; without one this place is
        // skipped.
        if (!slot && QCoreApplication::instance() != nullptr)
            slot = read_file(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
        if (!slot) slot = draw_icon(icon);
    }
    return *slot;
}

int32_t StatusIconLoadCount() {
    return load_count();
}

void ForgetStatusIcons() {
    // The load count is left as it is, so reloads after this add to it.
    for (auto& slot : kept()) slot.reset();
}

}  // namespace zr70::console
