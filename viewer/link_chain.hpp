// The drawn arm's model: joint angles, the chain of drawing transforms that
// follows them, and the scene's lights.
#pragma once

#include <array>
#include <cstdint>

#include "viewer/kinematic_chain.hpp"

namespace zr70::viewer {

struct LinkEntry {
    float tx, ty, tz;  // translation, applied first
    float angle_deg;   // then a rotation about (ax, ay, az)
    float ax, ay, az;
};

inline constexpr int kLinkEntries = 8;

struct LinkChain {
    float base_tx = 0, base_ty = 0, base_tz = 0;
    float base_rx_deg = 0, base_ry_deg = 0, base_rz_deg = 0;
    std::array<LinkEntry, kLinkEntries> entries = fixed_entries();
    std::array<float, kJointCount> angles_deg{};

    static std::array<LinkEntry, kLinkEntries> fixed_entries();
};

// Renews the rotations of entries 2 to 8 and the translations of entries 3, 5
// and 7 (the pivots of S2, E1 and W1) from the chain's joint angles.
void update_link_offsets(LinkChain& chain);

struct ArmModel {
    std::array<float, kJointCount> angles_deg{};
    LinkChain chain;
};

// Lights 0 to 3 of the scene: 55 floats in a fixed order.
struct LightSet {
    float light0_ambient[4];
    struct Light {
        float position[4];
        float ambient[4];
        float diffuse[4];
        float specular[4];
    } light1, light2, light3;
    float light3_attenuation[3];  // constant, linear, quadratic
};
static_assert(sizeof(LightSet) == 55 * sizeof(float));

inline constexpr LightSet kSceneLights{
    {0.2f, 0.2f, 0.2f, 1.0f},
    {{-0.86f, -0.26f, -0.43f, 0.0f},
     {0.7f, 0.7f, 0.7f, 1.0f},
     {0.6f, 0.6f, 0.6f, 1.0f},
     {0.5f, 0.5f, 0.5f, 1.0f}},
    {{-1.0f, 0.0f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}},
    {{50.0f, 500.0f, 50.0f, 1.0f},
     {0.2f, 0.2f, 0.2f, 1.0f},
     {0.7f, 0.7f, 0.7f, 1.0f},
     {0.5f, 0.5f, 0.5f, 1.0f}},
    {1.0f, 0.0f, 0.0f}};

// One flag per light; a light is on when its flag is 1.
using LightSwitches = std::array<int32_t, 4>;
inline constexpr LightSwitches kFrameLights{0, 0, 0, 1};

}  // namespace zr70::viewer
