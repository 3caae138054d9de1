// The generated part meshes: counts, extents, orientation, and the placement
// table that the part drawers walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "viewer/arm_parts.hpp"

namespace zr70::viewer {
namespace {

// The arm's meshes and placement table are checked as plain data, without a window. A table of
// expected counts and bounding boxes drives the per-mesh tests. The face and volume tests read a
// mesh through faces_of, which turns the flat index list and its face kinds into one corner list
// per face, so they see the winding that is drawn. The last tests walk the placement table in
// order, which matters because a colour carries over to the entries that follow.
struct Extent {
    double lo[3];
    double hi[3];
};

Extent extent_of(const PartMesh& m) {
    // The bounds start inverted so that the first vertex replaces both; a mesh without vertices
    // would keep them and fail the extent check.
    Extent e{{1e9, 1e9, 1e9}, {-1e9, -1e9, -1e9}};
    for (const Vertex& v : m.vertices) {
        for (int d = 0; d < 3; ++d) {
            e.lo[d] = std::min(e.lo[d], v[std::size_t(d)]);
            e.hi[d] = std::max(e.hi[d], v[std::size_t(d)]);
        }
    }
    return e;
}

// Faces as vertex-index lists in drawing order.
std::vector<std::vector<int16_t>> faces_of(const PartMesh& m) {
    std::vector<std::vector<int16_t>> out;
    std::size_t start = 0;
    for (const FaceKind& k : m.kinds) {
        // The variable start is where the face's indices begin in the flat list, whatever the
        // mark. A quad at 3 marked 'n' is read from 6 down to 3, yet the next face still starts at
        // 7.
        const auto idx = face_indices(m.faces, face_draw_position(start, k), k.count, k.mark);
        // face_indices returns four entries; for a triangle the fourth is no corner and is cut off
        // here.
        out.emplace_back(idx.begin(), idx.begin() + k.count);
        start += k.count;
    }
    return out;
}

// Divergence theorem: the volume of a closed mesh whose faces point outward.
double signed_volume(const PartMesh& m) {
    double vol = 0;
    for (const auto& f : faces_of(m)) {
        const Vertex& a = m.vertices[std::size_t(f[0])];
        // Faces are split into a fan from their first corner, a quad into (0, 1, 2) and (0, 2, 3).
        // A triangle adds a . (b x c) / 6, the signed volume of the tetrahedron it forms with the
        // origin; over a closed mesh the parts outside the solid cancel, so the origin may lie
        // anywhere.
        for (std::size_t j = 1; j + 1 < f.size(); ++j) {
            const Vertex& b = m.vertices[std::size_t(f[j])];
            const Vertex& c = m.vertices[std::size_t(f[j + 1])];
            vol += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                    a[2] * (b[0] * c[1] - b[1] * c[0])) /
                   6.0;
        }
    }
    return vol;
}

// Expected figures of one mesh. A plain 36-sided cylinder, for example, has two rings of 36
// vertices and two cap centres, 74 in all, with 36 side quads and 2 * 36 = 72 cap triangles; a
// further ring adds 36 vertices and 36 quads, giving 110 and 72.
struct MeshCase {
    MeshId id;
    int vertices;
    int quads;
    int triangles;
    Extent extent;
};

// Counts and extents from the shapes: boxes from their sides, solids of
// revolution from their outermost ring, plates and covers from their outlines.
const MeshCase kCases[] = {
    {MeshId::base_plate, 8, 6, 0, {{-11.7, -11.7, -0.6}, {11.7, 11.7, 0.6}}},
    {MeshId::base_ring, 74, 36, 72, {{-11.7, -0.5, -11.7}, {11.7, 0.5, 11.7}}},
    {MeshId::base_column, 74, 36, 72, {{-11.1, -8.9, -11.1}, {11.1, 8.9, 11.1}}},
    {MeshId::base_socket, 8, 6, 0, {{-2.3, -5.3, -2.5}, {2.3, 5.3, 2.5}}},
    {MeshId::link1_turret, 110, 72, 72, {{-11.1, -1.85, -11.1}, {11.1, 2.3, 11.1}}},
    {MeshId::link1_bridge, 8, 6, 0, {{-7.8, -2.75, -1}, {7.8, 2.75, 1}}},
    {MeshId::link1_plate, 48, 24, 36, {{-0.3, -7, -5.6}, {0.3, 7, 12.75}}},
    {MeshId::link1_cover, 134, 86, 72, {{-2, -7, -9.175}, {2.5, 7, 9.175}}},
    {MeshId::link2_housing, 74, 36, 72, {{-7.7, -7, -7}, {7.7, 7, 7}}},
    {MeshId::link2_neck, 110, 72, 72, {{-7, -1.1, -7}, {7, 2.5, 7}}},
    {MeshId::link2_tube, 74, 36, 72, {{-5, -5.85, -5}, {5, 5.85, 5}}},
    {MeshId::link2_head, 110, 72, 72, {{-6, -3.75, -6}, {6, 6.2, 6}}},
    {MeshId::link2_rod, 74, 36, 72, {{-2.5, -10.25, -2.5}, {2.5, 5.75, 2.5}}},
    {MeshId::link3_roof, 30, 25, 2, {{-6, -2.5, -6}, {6, 2.5, 6}}},
    {MeshId::link3_plate, 48, 24, 36, {{-0.2, -6, -6.7}, {0.2, 6, 12.7}}},
    {MeshId::link3_cover, 134, 84, 72, {{-1.2, -6, -9.7}, {3.3, 6, 9.7}}},
    {MeshId::link4_housing, 74, 36, 72, {{-5.6, -5, -5}, {5.6, 5, 5}}},
    {MeshId::link4_neck, 110, 72, 72, {{-5, -2.9, -5}, {5, 2, 5}}},
    {MeshId::link4_tube, 74, 36, 72, {{-2.9, -2.25, -2.9}, {2.9, 2.25, 2.9}}},
    {MeshId::link4_head, 146, 108, 72, {{-4.9, -5.05, -4.9}, {4.9, 7.35, 4.9}}},
    {MeshId::link4_rod, 74, 36, 72, {{-1.75, -8, -1.75}, {1.75, 8, 1.75}}},
    {MeshId::link5_block, 16, 12, 0, {{-3.75, -3.6, -2.875}, {3.75, 3.6, 2.275}}},
    {MeshId::link5_saddle, 40, 19, 36, {{-3.75, -2.85, 0}, {3.75, 2.85, 2.85}}},
    {MeshId::link5_plate_inner, 88, 42, 72, {{-0.475, -3.6, -13.6}, {0.475, 3.6, 13.6}}},
    {MeshId::link5_plate_outer, 88, 42, 72, {{-0.125, -4.3, -14.3}, {0.125, 4.3, 14.3}}},
    {MeshId::link5_cover, 134, 84, 72, {{-0.75, -4.3, -14.3}, {0.5, 4.3, 14.3}}},
    {MeshId::link6_housing, 74, 36, 72, {{-3.7, -3.4, -3.4}, {3.7, 3.4, 3.4}}},
    {MeshId::link6_stem, 74, 36, 72, {{-2, -4, -2}, {2, 3.4, 2}}},
    {MeshId::link6_collar, 74, 36, 72, {{-2.65, -2.2, -2.65}, {2.65, 2.2, 2.65}}},
    {MeshId::link6_body, 146, 108, 72, {{-3.15, -3.4, -3.15}, {3.15, 3.5, 3.15}}},
    {MeshId::link6_ring, 74, 36, 72, {{-3, -0.8, -3}, {3, 0.8, 3}}},
    {MeshId::link6_head, 74, 36, 72, {{-3.65, -1.1, -3.65}, {3.65, 1.1, 3.65}}},
    {MeshId::flange_disc, 110, 72, 72, {{-3.65, -0.35, -3.65}, {3.65, 0.35, 3.65}}},
};
// A new mesh id needs its own row above, or the test program does not compile.
static_assert(std::size(kCases) == std::size_t(kMeshCount));

TEST(ArmMeshes, CountsAndExtents) {
    for (const MeshCase& c : kCases) {
        const PartMesh& m = arm_mesh(c.id);
        SCOPED_TRACE(int(c.id));
        EXPECT_EQ(int(m.vertices.size()), c.vertices);
        EXPECT_EQ(m.quad_count(), c.quads);
        EXPECT_EQ(m.triangle_count(), c.triangles);
        const Extent e = extent_of(m);
        for (int d = 0; d < 3; ++d) {
            // The tolerance presumes coordinates held in double: 11.7 stored as a float would
            // already be off by about 2e-7.
            EXPECT_NEAR(e.lo[d], c.extent.lo[d], 1e-9) << "axis " << d;
            EXPECT_NEAR(e.hi[d], c.extent.hi[d], 1e-9) << "axis " << d;
        }
    }
}

TEST(ArmMeshes, FacesAreValidAndNotDegenerate) {
    for (const MeshCase& c : kCases) {
        const PartMesh& m = arm_mesh(c.id);
        SCOPED_TRACE(int(c.id));
        std::size_t indices = 0;
        for (const FaceKind& k : m.kinds) {
            // This and the sum below must hold before faces_of runs: it copies count entries out
            // of an array of four and steps through the index list by these counts. The checks are
            // ASSERTs so that a bad mesh ends the test instead of being read out of bounds.
            ASSERT_TRUE(k.count == 3 || k.count == 4);
            indices += k.count;
        }
        ASSERT_EQ(indices, m.faces.size());
        for (const auto& f : faces_of(m)) {
            for (int16_t i : f) ASSERT_TRUE(i >= 0 && std::size_t(i) < m.vertices.size());
            // The first three corners stand for the whole face. If they coincide or lie on one
            // line, their cross product is zero and there is no normal of length 1.
            const Vertex n = face_normal(m.vertices[std::size_t(f[0])], m.vertices[std::size_t(f[1])],
                                         m.vertices[std::size_t(f[2])]);
            ASSERT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-9);
        }
    }
}

// For the closed shapes the divergence theorem gives the enclosed volume only
// when every face points outward; one flipped face shows as a wrong volume.
TEST(ArmMeshes, ClosedShapesEncloseTheirVolumeFacingOutward) {
    const double s10 = std::sin(M_PI / 18);
    // Area of n triangles around the centre, n / 2 * r^2 * sin(360 / n degrees), with n = 36.
    // Radius 1 gives 3.126 rather than pi, a difference far beyond the tolerance below, so the
    // circle's formula would not do.
    const auto polygon = [s10](double r) { return 18.0 * r * r * s10; };  // 36-gon of radius r
    const auto frustum = [&](double h, double r0, double r1) {
        const double a0 = polygon(r0), a1 = polygon(r1);
        // Volume between two similar parallel polygons; with equal radii it becomes h * a0, a
        // plain prism.
        return h / 3 * (a0 + a1 + std::sqrt(a0 * a1));
    };
    struct Case {
        MeshId id;
        double volume;
    };
    // The heights add up to the extents in kCases: link4_head has 8.9 + 2.4 + 1.1 = 12.4, which is
    // 5.05 + 7.35. The saddle is half a 36-gon, so its area factor is 9 instead of 18, times the
    // length 7.5.
    const Case cases[] = {
        {MeshId::base_plate, 23.4 * 23.4 * 1.2},
        {MeshId::link5_block, 7.5 * 7.2 * 0.6 + 7.5 * (7.2 + 5.7) / 2 * 4.55},
        {MeshId::link5_saddle, 7.5 * 9.0 * 2.85 * 2.85 * s10},
        {MeshId::link1_turret, frustum(1.85, 11.1, 11.1) + frustum(2.3, 11.1, 2.75)},
        {MeshId::link4_head, frustum(8.9, 2.9, 4.9) + frustum(2.4, 4.9, 4.9) + frustum(1.1, 4.9, 3.9)},
        {MeshId::link6_housing, frustum(7.4, 3.4, 3.4)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(signed_volume(arm_mesh(c.id)), c.volume, 1e-9 * c.volume) << int(c.id);
}

TEST(ArmMeshes, FaceIndicesForwardAndBackward) {
    // The values equal their positions, so what is read back shows which positions were visited.
    const std::vector<int16_t> faces{0, 1, 2, 3, 4, 5, 6};
    struct Case {
        std::size_t pos;
        int count;
        char mark;
        std::array<int16_t, 4> expected;
    };
    const Case cases[] = {{0, 3, 'p', {0, 1, 2, 0}},
                          {3, 4, 'p', {3, 4, 5, 6}},
                          {2, 3, 'n', {2, 1, 0, 0}},   // position holds the face's last index
                          {6, 4, 'm', {6, 5, 4, 3}}};  // any mark other than 'p' reads backward
    for (const Case& c : cases) {
        const auto got = face_indices(faces, c.pos, c.count, c.mark);
        for (int j = 0; j < c.count; ++j) EXPECT_EQ(got[std::size_t(j)], c.expected[std::size_t(j)]);
    }
    EXPECT_EQ(face_draw_position(3, {4, 'p'}), 3u);
    // Backward reading starts at the face's last index, 3 + 4 - 1 = 6.
    EXPECT_EQ(face_draw_position(3, {4, 'n'}), 6u);
}

TEST(ArmMeshes, FaceNormalOfACounterClockwiseTriangle) {
    // The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6), which is scaled to
    // length 1; the opposite winding would give -1.
    const Vertex n = face_normal({0, 0, 0}, {2, 0, 0}, {0, 3, 0});
    EXPECT_DOUBLE_EQ(n[0], 0.0);
    EXPECT_DOUBLE_EQ(n[1], 0.0);
    EXPECT_DOUBLE_EQ(n[2], 1.0);
}

TEST(ArmParts, SubMeshesPerPartAndTheirColours) {
    const int expected_counts[kPartCount] = {4, 6, 5, 5, 5, 8, 6, 1};
    for (int p = 0; p < kPartCount; ++p)
        EXPECT_EQ(int(part_sub_meshes(PartId(p)).size()), expected_counts[p]);

    // Colours flow from sub-mesh to sub-mesh: the base plate keeps the frame's
    // white, the three pairs of covers are cover-coloured, all else body.
    const std::map<MeshId, PartColour> seen_as = {{MeshId::base_plate, PartColour::keep},
                                                  {MeshId::link1_cover, PartColour::cover},
                                                  {MeshId::link3_cover, PartColour::cover},
                                                  {MeshId::link5_cover, PartColour::cover}};
    PartColour current = PartColour::keep;
    int covers = 0;
    for (const SubMeshPlacement& s : sub_mesh_table()) {
        // An entry marked keep takes the colour left by the entry before it, so moving or
        // inserting a row can recolour those after it.
        if (s.colour != PartColour::keep) current = s.colour;
        const auto it = seen_as.find(s.mesh);
        // A mesh missing from seen_as is expected in the body colour; one with another colour has
        // to be listed there.
        const PartColour want = it == seen_as.end() ? PartColour::body : it->second;
        EXPECT_EQ(current, want) << int(s.mesh);
        covers += (current == PartColour::cover);
    }
    // Three cover meshes, each placed twice.
    EXPECT_EQ(covers, 6);
}

TEST(ArmParts, MirroredPairsShareOneMeshTurnedAboutY) {
    const auto table = sub_mesh_table();
    int pairs = 0;
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        const SubMeshPlacement& a = table[i];
        const SubMeshPlacement& b = table[i + 1];
        // A pair is recognised by two neighbouring rows with the same mesh, so its halves must
        // stay next to each other in the table.
        if (a.mesh != b.mesh) continue;
        ++pairs;
        // The halves sit at opposite x and equal height. The first has one more rotation, a half
        // turn about y, which takes (x, y, z) to (-x, y, -z) and so makes the shared mesh face the
        // other way.
        EXPECT_FLOAT_EQ(a.tx, -b.tx);
        EXPECT_FLOAT_EQ(a.ty, b.ty);
        // Must hold before rotations[1] is read.
        ASSERT_EQ(a.rotation_count, 2);
        EXPECT_EQ(a.rotations[1].axis, 'y');
        EXPECT_FLOAT_EQ(a.rotations[1].angle_deg, 180.0f);
        EXPECT_EQ(b.rotation_count, 1);
    }
    // The parts' expected counts add up to 40 sub-meshes, drawn from 33 meshes, which leaves 7
    // used a second time.
    EXPECT_EQ(pairs, 7);
}

}  // namespace
}  // namespace zr70::viewer
