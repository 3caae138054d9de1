// Placement table and mesh shapes of the arm's parts, in the frames of the
// drawing chain's link entries (scene units of 10 mm).
#include "viewer/arm_parts.hpp"

#include <array>

namespace zr70::viewer {
namespace {

using P = PartId;
using C = PartColour;
using M = MeshId;

// The unused rotation slots are filled with turns of 0 degrees, but the count of 0 is what
// matters: draw_part stops at rotation_count and never reads them.
constexpr SubMeshPlacement at(P part, float tx, float ty, float tz, C colour, M mesh) {
    return {part, tx, ty, tz, 0, {{0.0f, 'x'}, {0.0f, 'x'}}, colour, mesh};
}
constexpr SubMeshPlacement at(P part, float tx, float ty, float tz, Rotation r0, C colour, M mesh) {
    return {part, tx, ty, tz, 1, {r0, {0.0f, 'x'}}, colour, mesh};
}
// draw_part issues r0 before r1, and OpenGL applies the later call to the vertices first. With
// kXp90 and kY180 a mesh point (x, y, z) therefore becomes (-x, y, -z) and then (-x, z, y). That
// is the point (x, z, -y) which kXm90 alone gives, turned half round the link's y axis, and so the
// left plate of link 1 faces its right one.
constexpr SubMeshPlacement at(P part, float tx, float ty, float tz, Rotation r0, Rotation r1, C colour,
                              M mesh) {
    return {part, tx, ty, tz, 2, {r0, r1}, colour, mesh};
}

// Takes (x, y, z) to (x, z, -y): what points along z in the mesh points along the link's y
// afterwards.
constexpr Rotation kXm90{-90.0f, 'x'};
constexpr Rotation kXp90{90.0f, 'x'};
constexpr Rotation kYm90{-90.0f, 'y'};
constexpr Rotation kY180{180.0f, 'y'};

// Rows must stay grouped by part in PartId order, since kPartStart cuts the table by position. The
// order within and across parts also decides the colours: C::keep sets no material, so a row takes
// over the last one set. The right cover of link 1 gets its colour from the left cover just before
// it, and link 3 starts with the body colour set in link 2. The very first row uses whatever
// material is current when the arm is drawn.
constexpr std::array kTable{
    // base
    at(P::base, 0, -8, 0, kXm90, C::keep, M::base_plate),
    at(P::base, 0, -6.9f, 0, C::body, M::base_ring),
    at(P::base, 0, 2.5f, 0, C::keep, M::base_column),
    at(P::base, -12, -2.9f, 0, kXm90, C::keep, M::base_socket),
    // link 1
    at(P::link1, 0, -7, 0, C::keep, M::link1_turret),
    at(P::link1, 0, -5.7f, 0, kXm90, C::keep, M::link1_bridge),
    at(P::link1, -8.1f, -3.25f, 0, kXp90, kY180, C::keep, M::link1_plate),
    at(P::link1, 8.1f, -3.25f, 0, kXm90, C::keep, M::link1_plate),
    at(P::link1, -10.4f, 0.325f, 0, kXm90, kY180, C::cover, M::link1_cover),
    at(P::link1, 10.4f, 0.325f, 0, kXm90, C::keep, M::link1_cover),
    // link 2
    at(P::link2, 0, -8.71f, 0, kXm90, C::body, M::link2_housing),
    at(P::link2, 0, -1.41f, 0, C::keep, M::link2_neck),
    at(P::link2, 0, 6.94f, 0, C::keep, M::link2_tube),
    at(P::link2, 0, 16.54f, 0, C::keep, M::link2_head),
    at(P::link2, 5, 8.54f, 0, C::keep, M::link2_rod),
    // link 3
    at(P::link3, 0, -7.2f, 0, kYm90, C::keep, M::link3_roof),
    at(P::link3, -6, -3, 0, kXp90, kY180, C::keep, M::link3_plate),
    at(P::link3, 6, -3, 0, kXm90, C::keep, M::link3_plate),
    at(P::link3, -7.4f, 0, 0, kXm90, kY180, C::cover, M::link3_cover),
    at(P::link3, 7.4f, 0, 0, kXm90, C::keep, M::link3_cover),
    // link 4
    at(P::link4, 0, -7.39f, 0, kXm90, C::body, M::link4_housing),
    at(P::link4, 0, 0.11f, 0, C::keep, M::link4_neck),
    at(P::link4, 0, 4.36f, 0, C::keep, M::link4_tube),
    at(P::link4, 0, 11.66f, 0, C::keep, M::link4_head),
    at(P::link4, 3, 7.11f, 0, C::keep, M::link4_rod),
    // link 5
    at(P::link5, 0, -7.625f, 0, kXm90, C::keep, M::link5_block),
    at(P::link5, 0, -5.35f, 0, kXm90, C::keep, M::link5_saddle),
    at(P::link5, -4.225f, 3.1f, 0, kXm90, kY180, C::keep, M::link5_plate_inner),
    at(P::link5, 4.225f, 3.1f, 0, kXm90, C::keep, M::link5_plate_inner),
    at(P::link5, -4.825f, 3.1f, 0, kXm90, kY180, C::keep, M::link5_plate_outer),
    at(P::link5, 4.825f, 3.1f, 0, kXm90, C::keep, M::link5_plate_outer),
    at(P::link5, -5.7f, 3.1f, 0, kXm90, kY180, C::cover, M::link5_cover),
    at(P::link5, 5.7f, 3.1f, 0, kXm90, C::keep, M::link5_cover),
    // link 6
    at(P::link6, 0, 3.1f, 0, kXm90, C::body, M::link6_housing),
    at(P::link6, 0, 3.1f, 0, C::keep, M::link6_stem),
    at(P::link6, 0, -3.1f, 0, C::keep, M::link6_collar),
    at(P::link6, 0, -8.8f, 0, C::keep, M::link6_body),
    at(P::link6, 0, 7.3f, 0, C::keep, M::link6_ring),
    at(P::link6, 0, 9.2f, 0, C::keep, M::link6_head),
    // flange (the tool follows its sub-mesh)
    at(P::flange, 0, 2.55f, 0, C::keep, M::flange_disc),
};

// Offsets of each part's first entry in kTable, plus the end.
constexpr std::array<std::size_t, kPartCount + 1> kPartStart{0, 4, 10, 15, 20, 25, 33, 39, 40};
// Only the total is checked. A row added to link 2 needs every later offset raised by one; a row
// moved from one part to its neighbour keeps the sum of 40 and passes, yet shifts the boundary.
static_assert(kTable.size() == kPartStart.back());

// Shapes are given in the mesh's own frame, and the table's translation and turns put them in
// place. Sizes and placements therefore depend on each other, and a mesh used by two rows, such as
// link1_plate, changes on both sides at once.
PartMesh build(MeshId id) {
    const Axis X = Axis::x;
    const Axis Y = Axis::y;
    switch (id) {
        case M::base_plate:
            return make_box(-11.7, 11.7, -11.7, 11.7, -0.6, 0.6);
        case M::base_ring:
            // Each pair is a position along the axis and the radius there. Placed at y = -6.9, the
            // ring reaches from -7.4 to -6.4, where the column starts: 2.5 - 8.9 = -6.4.
            return make_revolution(Y, {{-0.5, 11.7}, {0.5, 11.7}});
        case M::base_column:
            return make_revolution(Y, {{-8.9, 11.1}, {8.9, 11.1}});
        case M::base_socket:
            return make_box(-2.3, 2.3, -5.3, 5.3, -2.5, 2.5);
        case M::link1_turret:
            return make_revolution(Y, {{-1.85, 11.1}, {0, 11.1}, {2.3, 2.75}});
        case M::link1_bridge:
            return make_box(-7.8, 7.8, -2.75, 2.75, -1, 1);
        case M::link1_plate:
            return make_plate(0.6, 7, -5.6, 5.75, false);
        case M::link1_cover:
            return make_cover(7, 4.75, 2.175, -2, -1.5, 2.5, true);
        case M::link2_housing:
            // This body turns about x, the same axis as its placement's turn, so that turn only
            // moves its facets round and leaves the outline alone.
            return make_revolution(X, {{-7.7, 7}, {7.7, 7}});
        case M::link2_neck:
            return make_revolution(Y, {{-1.1, 7}, {1.2, 7}, {2.5, 5}});
        case M::link2_tube:
            // The tube closes the gap between neck and head without overlap: placed at 6.94 it
            // spans 1.09 to 12.79, the neck ends at -1.41 + 2.5 = 1.09 and the head begins at
            // 16.54 - 3.75 = 12.79. Changing one length means moving its neighbours in the table.
            return make_revolution(Y, {{-5.85, 5}, {5.85, 5}});
        case M::link2_head:
            return make_revolution(Y, {{-3.75, 5}, {2.25, 6}, {6.2, 6}});
        case M::link2_rod:
            return make_revolution(Y, {{-10.25, 2.5}, {5.75, 2.5}});
        case M::link3_roof:
            return make_roofed_slab();
        case M::link3_plate:
            return make_plate(0.4, 6, -6.7, 6.7, false);
        case M::link3_cover:
            return make_cover(6, 4.9, 3.7, -1.2, 1.2, 3.3, false);
        case M::link4_housing:
            return make_revolution(X, {{-5.6, 5}, {5.6, 5}});
        case M::link4_neck:
            return make_revolution(Y, {{-2.9, 5}, {-1, 5}, {2, 2.9}});
        case M::link4_tube:
            return make_revolution(Y, {{-2.25, 2.9}, {2.25, 2.9}});
        case M::link4_head:
            // Four pairs make three sections: widening from 2.9 to 4.9, straight, then tapering to
            // 3.9. The first radius equals that of the tube below, so the joint shows no step.
            return make_revolution(Y, {{-5.05, 2.9}, {3.85, 4.9}, {6.25, 4.9}, {7.35, 3.9}});
        case M::link4_rod:
            return make_revolution(Y, {{-8, 1.75}, {8, 1.75}});
        case M::link5_block:
            return make_narrowing_block();
        case M::link5_saddle:
            return make_half_cylinder();
        case M::link5_plate_inner:
            return make_plate(0.95, 3.6, -10, 10, true);
        case M::link5_plate_outer:
            return make_plate(0.25, 4.3, -10, 10, true);
        case M::link5_cover:
            return make_cover(4.3, 3.7, 10, -0.75, -0.5, 0.5, false);
        case M::link6_housing:
            return make_revolution(X, {{-3.7, 3.4}, {3.7, 3.4}});
        case M::link6_stem:
            return make_revolution(Y, {{-4, 2}, {3.4, 2}});
        case M::link6_collar:
            return make_revolution(Y, {{-2.2, 2.65}, {2.2, 2.65}});
        case M::link6_body:
            return make_revolution(Y, {{-3.4, 1.8}, {-2, 3.15}, {2, 3.15}, {3.5, 2.65}});
        case M::link6_ring:
            // The two radii differ, so the ring widens upwards from 2.65 to 3. At its height of
            // 7.3 it fills 6.5 to 8.1, between the end of the stem and the start of the head.
            return make_revolution(Y, {{-0.8, 2.65}, {0.8, 3}});
        case M::link6_head:
            return make_revolution(Y, {{-1.1, 3.65}, {1.1, 3.65}});
        case M::flange_disc:
            return make_revolution(Y, {{-0.35, 3.65}, {-0.15, 3.65}, {0.35, 3}});
        case M::count:
            break;
    }
    // An id without a shape gives an empty mesh, which draw_prepared_mesh skips because it has no
    // positions.
    return {};
}

// Both arrays are indexed by MeshId, so one id names the same part in either way of drawing.
struct MeshStore {
    std::array<PartMesh, kMeshCount> meshes;
    std::array<PreparedMesh, kMeshCount> prepared;
    MeshStore() {
        for (int i = 0; i < kMeshCount; ++i) {
            meshes[std::size_t(i)] = build(MeshId(i));
            // Derived from the mesh built just before, so the order of the two steps matters; a
            // shape changed in build() reaches both forms.
            prepared[std::size_t(i)] = prepare_mesh(meshes[std::size_t(i)]);
        }
    }
};

// The store is built whole at the first call, whichever mesh is asked for, and C++ makes that
// initialisation happen once even with several threads. It then stays unchanged until the program
// ends, so references handed out from it remain valid.
const MeshStore& mesh_store() {
    static const MeshStore store;
    return store;
}

}  // namespace

std::span<const SubMeshPlacement> sub_mesh_table() {
    return kTable;
}

// The end of a part is the start of the next, which is why kPartStart has one entry more than
// there are parts. For link5 the offsets 25 and 33 give eight rows. The part is not range-checked,
// so it must be a real one.
std::span<const SubMeshPlacement> part_sub_meshes(PartId part) {
    const auto p = std::size_t(part);
    return std::span<const SubMeshPlacement>(kTable).subspan(kPartStart[p],
                                                             kPartStart[p + 1] - kPartStart[p]);
}

const PartMesh& arm_mesh(MeshId id) {
    return mesh_store().meshes[std::size_t(id)];
}

// The id is used as an index without a check, so MeshId::count must not be passed. The buffers in
// the drawing code are filled from this data only once, at a mesh's first draw.
const PreparedMesh& arm_prepared_mesh(MeshId id) {
    return mesh_store().prepared[std::size_t(id)];
}

}  // namespace zr70::viewer
