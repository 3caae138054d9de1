// Where the viewer's frame gets the arm's joint angles from: the arm library
// in the program, a fixed posture in tests.
#pragma once

#include <array>
#include <cstdint>

#include "viewer/kinematic_chain.hpp"

namespace zr70::viewer {

// What the arm library's reads return once the arm's host has gone.
inline constexpr int32_t kHostGone = -4;

class AngleSource {
  public:
    virtual ~AngleSource() = default;
    // Fills seven joint angles in radians, S1 to W2; returns the source's result.
    virtual int32_t read_angles(float angles_rad[kJointCount]) = 0;
};

class FixedAngleSource final : public AngleSource {
  public:
    std::array<float, kJointCount> angles_rad{};
    int32_t read_angles(float out[kJointCount]) override {
        for (int i = 0; i < kJointCount; ++i) out[i] = angles_rad[std::size_t(i)];
        return 0;
    }
};

}  // namespace zr70::viewer
