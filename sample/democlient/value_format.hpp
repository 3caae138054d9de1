// How the demonstration window shows the arm's values: one decimal, locale-free.
#pragma once

#include <QString>

namespace zr70::demo {

// Degrees per radian as the window converts, in single precision.
inline constexpr float kDegPerRad = 57.29579f;

// A value with one decimal and at least one integer digit ("###0.0",
// "####0.0", "#0.0": the leading places are optional digits, so the width
// grows with the value): halves round away from zero, a value that rounds to
// zero shows without a sign, and the decimal point is always '.'.
QString FormatOneDecimal(double value);

// A joint angle in radians, shown in degrees.
QString FormatJointAngle(float angle_rad);
// A tip coordinate in millimetres.
QString FormatTipCoordinate(float value_mm);
// An element of the tip pose (columns N, O, A "#0.0" and P "###0.0", which
// differ only in optional digits, so give the same text).
QString FormatPoseElement(float value);

// The text field of pose element (row r, column c): Text3(3c + r).
inline constexpr int PoseFieldIndex(int row, int column) {
    return 3 * column + row;
}

}  // namespace zr70::demo
