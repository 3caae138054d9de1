// The arm's seven joints as the motion dialogs name them, their mask bits and
// servo messages, and the joint-limit test of a typed target.
#pragma once

#include <cstdint>

#include "core/model/parameter_entries.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {

inline constexpr int kJointCount = 7;
inline constexpr int kS3Joint = 2;  // the redundant axis, held at 0 on a six-axis arm
inline constexpr int32_t kAllJointsMask = 127;
inline constexpr int32_t kSixJointsMask = 123;

struct JointAxis {
    const char* name;
    int32_t mask_bit;
    const char* servo_message;  // why a one-axis dialog does not open
};

inline constexpr JointAxis kJointAxes[kJointCount] = {
    {"S1", 1, "Please activate S1 axis into Servo ON."},
    {"S2", 2, "Please activate S2 axis into Servo ON."},
    {"S3", 4, "Please activate S3 axis into Servo ON."},
    {"E1", 8, "Please activate E1 axis into Servo ON."},
    {"E2", 16, "Please activate E2 axis into Servo ON."},
    {"W1", 32, "Please activate W1 axis into Servo ON."},
    {"W2", 64, "Please activate W2 axis into Servo ON."},
};

inline constexpr const char* kAllServoMessage = "Please activate all axes into Servo ON.";

// True when the servo-on word has every axis of the arm on: exactly 127 on a
// seven-axis arm, exactly 123 on a six-axis one.
inline bool AllAxesServoOn(int32_t servo_on, int32_t axis_count) {
    return (axis_count == 7 && servo_on == kAllJointsMask) || (axis_count == 6 && servo_on == kSixJointsMask);
}

// The joint-limit tolerance of a typed target, in radians on both sides.
inline constexpr double kJointLimitTolerance_rad = 0.0001;

// True when target_rad lies within the limits of joint k widened by the
// tolerance; each bound is formed and then rounded to single precision before
// it is compared with the single-precision target.
inline bool WithinJointLimits(const ArmParameters& parameters, int k, float target_rad) {
    const auto upper = static_cast<float>(parameters.prm.f[kPrmUpperLimit + k] + kJointLimitTolerance_rad);
    const auto lower = static_cast<float>(parameters.prm.f[kPrmLowerLimit + k] - kJointLimitTolerance_rad);
    return target_rad >= lower && target_rad <= upper;
}

}  // namespace zr70::console
