// Number formats of the demonstration window.
#include "sample/democlient/value_format.hpp"

#include <charconv>
#include <cmath>

namespace zr70::demo {

QString FormatOneDecimal(double value) {
    double tenths = std::round(value * 10.0);  // std::round takes halves away from zero
    // -0.04 gives -0.4 tenths, which rounds to -0.0; that compares equal to 0.0 and so becomes
    // plain zero.
    if (tenths == 0.0) tenths = 0.0;           // no "-0.0"
    char text[64];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, tenths / 10.0, std::chars_format::fixed, 1);
    if (ec != std::errc()) return QStringLiteral("0.0");
    // to_chars writes no terminating null, so the length must come from end.
    return QString::fromLatin1(text, static_cast<int>(end - text));
}

QString FormatJointAngle(float angle_rad) {
    // For example, 0.2617993 rad gives about 14.999998 degrees, which the rounding to tenths shows
    // as "15.0".
    const float degrees = angle_rad * kDegPerRad;
    return FormatOneDecimal(degrees);
}

QString FormatTipCoordinate(float value_mm) {
    return FormatOneDecimal(value_mm);
}

QString FormatPoseElement(float value) {
    return FormatOneDecimal(value);
}

}  // namespace zr70::demo
