// The eight drawn parts of the arm (base, links 1 to 6, flange): the sub-meshes
// each part draws, with their placements and colours, and the shared meshes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "viewer/part_mesh.hpp"
#include "viewer/trail_ring.hpp"

namespace zr70::viewer {

inline constexpr Rgba kBodyColour{0.85f, 0.85f, 0.85f, 1.0f};
inline constexpr Rgba kCoverColour{0.396f, 1.0f, 0.627f, 1.0f};

enum class PartId : uint8_t { base, link1, link2, link3, link4, link5, link6, flange };
inline constexpr int kPartCount = 8;

// Colour set before a sub-mesh; `keep` draws with the material left by the one before.
enum class PartColour : uint8_t { keep, body, cover };

// The meshes; a mirrored pair of sub-meshes shares one.
enum class MeshId : uint8_t {
    base_plate,
    base_ring,
    base_column,
    base_socket,
    link1_turret,
    link1_bridge,
    link1_plate,
    link1_cover,
    link2_housing,
    link2_neck,
    link2_tube,
    link2_head,
    link2_rod,
    link3_roof,
    link3_plate,
    link3_cover,
    link4_housing,
    link4_neck,
    link4_tube,
    link4_head,
    link4_rod,
    link5_block,
    link5_saddle,
    link5_plate_inner,
    link5_plate_outer,
    link5_cover,
    link6_housing,
    link6_stem,
    link6_collar,
    link6_body,
    link6_ring,
    link6_head,
    flange_disc,
    count
};
inline constexpr int kMeshCount = int(MeshId::count);

struct Rotation {
    float angle_deg;
    char axis;  // 'x', 'y' or 'z'
};

struct SubMeshPlacement {
    PartId part;
    float tx, ty, tz;
    int8_t rotation_count;
    Rotation rotations[2];
    PartColour colour;
    MeshId mesh;
};

// All sub-meshes in drawing order, grouped by part.
std::span<const SubMeshPlacement> sub_mesh_table();
std::span<const SubMeshPlacement> part_sub_meshes(PartId part);

// The meshes, built on first use and kept for the whole run.
const PartMesh& arm_mesh(MeshId id);
// The same, prepared for drawing from arrays (normals computed once, at the build).
const PreparedMesh& arm_prepared_mesh(MeshId id);

}  // namespace zr70::viewer
