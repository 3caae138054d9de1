// Meshes of the arm's parts: a vertex table of doubles and a face table of
// 16-bit indices, with the generators that build them from simple shapes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zr70::viewer {

using Vertex = std::array<double, 3>;

// One face of a face table: 3 or 4 indices and its winding mark ('p' read
// forward from the face's first index, any other mark backward from its last).
struct FaceKind {
    uint8_t count;
    char mark;
};

struct PartMesh {
    std::vector<Vertex> vertices;
    std::vector<int16_t> faces;   // faces one after another, no separator
    std::vector<FaceKind> kinds;  // one per face, in table order

    int32_t triangle_count() const;
    int32_t quad_count() const;
};

// Indices of the face whose drawing position is `pos` in the face table: with
// mark 'p' pos is the first index and the indices are read forward; otherwise
// pos is the last index and they are read backward.
std::array<int16_t, 4> face_indices(const std::vector<int16_t>& faces, std::size_t pos, int count, char mark);

// Position in the face table that the drawer passes for a face starting at `start`.
inline std::size_t face_draw_position(std::size_t start, const FaceKind& k) {
    return k.mark == 'p' ? start : start + k.count - 1;
}

// Unit normal of a face: (A - B) x (B - C), normalised.
Vertex face_normal(const Vertex& a, const Vertex& b, const Vertex& c);

// A mesh ready to be drawn from arrays: every face's vertices in the order its
// winding mark reads them, each with the face's normal, as single-precision
// floats (the precision the drawing takes them in); faces in table order.
struct PreparedMesh {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // x, y, z per vertex
    // Consecutive faces of one size: `faces` faces of `size` vertices from vertex `first`.
    struct Run {
        int32_t first;
        int32_t size;
        int32_t faces;
    };
    std::vector<Run> runs;
    std::vector<int32_t> face_first;  // per face: its first vertex
    std::vector<int32_t> face_size;   // per face: 3 or 4
};

PreparedMesh prepare_mesh(const PartMesh& mesh);

// Shape generators. Every face is wound so that its normal points out of the
// convex piece it belongs to. Angles of rounded outlines go in 10 degree steps.
enum class Axis : uint8_t { x, y };

struct Ring {
    double position;  // along the axis of revolution
    double radius;
};

// Box from its extents: 8 vertices, 6 quadrilaterals.
PartMesh make_box(double x0, double x1, double y0, double y1, double z0, double z1);

// Solid of revolution with 36 segments: rings of 36 vertices and a centre on
// the axis at each end; 36 n + 2 vertices, 36 (n - 1) quads, 72 triangles.
PartMesh make_revolution(Axis axis, const std::vector<Ring>& rings);

// Flat plate across x (thickness t), straight sides y = -w and w from z0 to z1,
// closed by a half disc of radius w at z1 (48 vertices), or also at z0 (88).
PartMesh make_plate(double thickness, double half_width, double z0, double z1, bool round_both_ends);

// Rounded cover: a stadium (half-width w0, straight part z -s to s) from x0 to
// x1, then tapering to half-width w1 at x2; 134 vertices, 72 triangles and 84
// quads, or 86 when the end pieces are also closed over the taper.
PartMesh make_cover(double half_width0, double half_width1, double straight, double x0, double x1, double x2,
                    bool close_taper_sides);

// The three pieces of their own.
PartMesh make_roofed_slab();      // 30 vertices
PartMesh make_narrowing_block();  // 16 vertices
PartMesh make_half_cylinder();    // 40 vertices

}  // namespace zr70::viewer
