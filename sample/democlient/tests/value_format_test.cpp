// The window's number formats: one decimal, halves away from zero, no signed
// zero, '.' whatever the user's locale (the test main sets a German one).
#include "sample/democlient/value_format.hpp"

#include <gtest/gtest.h>

namespace zr70::demo {
namespace {

TEST(ValueFormat, OneDecimalWithAtLeastOneIntegerDigit) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0.0"},        {701.5, "701.5"},      {-150.0, "-150.0"},      {0.04, "0.0"},
        {-0.04, "0.0"},      {-0.0, "0.0"},         {0.25, "0.3"},           {-0.25, "-0.3"},
        {1234.56, "1234.6"}, {12345.67, "12345.7"}, {-99999.94, "-99999.9"}, {0.96, "1.0"},
        {-0.96, "-1.0"},     {9.96, "10.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatOneDecimal(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(ValueFormat, JointAnglesInDegreesTipValuesAsTheyAre) {
    struct Case {
        float angle_rad;
        const char* degrees;
    };
    const Case cases[] = {
        {3.141592f, "180.0"}, {0.2617993f, "15.0"},   {0.5235987f, "30.0"},
        {0.785398f, "45.0"},  {-1.0471973f, "-60.0"}, {1.570796f, "90.0"},
        {0.0f, "0.0"},        {-1e-6f, "0.0"},        {4.45059f, "255.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatJointAngle(c.angle_rad), QString::fromLatin1(c.degrees));
    EXPECT_EQ(FormatTipCoordinate(700.0f), "700.0");
    EXPECT_EQ(FormatTipCoordinate(-0.05f), "-0.1");  // -0.0500000007 as a float
    EXPECT_EQ(FormatPoseElement(-1.0f), "-1.0");
    EXPECT_EQ(FormatPoseElement(0.70710677f), "0.7");
}

TEST(ValueFormat, PoseElementRowRColumnCIsField3CPlusR) {
    // Columns N, O, A, P; rows X, Y, Z.
    EXPECT_EQ(PoseFieldIndex(0, 0), 0);   // N.x
    EXPECT_EQ(PoseFieldIndex(2, 0), 2);   // N.z
    EXPECT_EQ(PoseFieldIndex(0, 1), 3);   // O.x
    EXPECT_EQ(PoseFieldIndex(1, 2), 7);   // A.y
    EXPECT_EQ(PoseFieldIndex(0, 3), 9);   // P.x
    EXPECT_EQ(PoseFieldIndex(2, 3), 11);  // P.z
}

}  // namespace
}  // namespace zr70::demo
