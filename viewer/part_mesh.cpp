// Generators of the arm part meshes. Each shape is built from convex pieces;
// a face is wound so that its normal points away from its piece's interior.
#include "viewer/part_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace zr70::viewer {
namespace {

constexpr int kSegments = 36;   // full turn in 10 degree steps
// A half outline has kHalfSteps + 1 points, as both of its ends count; a full ring has kSegments,
// as its last step closes on its first point.
constexpr int kHalfSteps = 18;  // half turn in 10 degree steps
constexpr double kStepRad = 3.14159265358979323846 / 18.0;

Vertex sub(const Vertex& a, const Vertex& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vertex cross(const Vertex& u, const Vertex& w) {
    return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}
double dot(const Vertex& a, const Vertex& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

class MeshBuilder {
  public:
    // Returns the index the faces use. Indices are 16-bit signed, so a mesh must not grow past
    // 32768 vertices. Equal positions are not merged: adjoining pieces keep vertices of their own.
    int16_t add(const Vertex& v) {
        mesh_.vertices.push_back(v);
        return int16_t(mesh_.vertices.size() - 1);
    }

    // Emits a face whose normal points away from `inside`.
    void face(std::initializer_list<int16_t> idx, const Vertex& inside) {
        std::vector<int16_t> v(idx);
        const auto& vt = mesh_.vertices;
        // The same (A - B) x (B - C) as face_normal, so the side settled here is the one
        // prepare_mesh later gives the drawing. Only the first three corners count: they must not
        // lie on one line, and a fourth must lie in their plane.
        const Vertex n = cross(sub(vt[std::size_t(v[0])], vt[std::size_t(v[1])]),
                               sub(vt[std::size_t(v[1])], vt[std::size_t(v[2])]));
        // Keeping the first corner and reversing the rest flips the winding: 0 1 2 3 becomes 0 3 2
        // 1. If `inside` lies in the face's own plane the product is 0 and the given order stays,
        // so callers pick a point off every face.
        if (dot(n, sub(vt[std::size_t(v[0])], inside)) < 0.0) std::reverse(v.begin() + 1, v.end());
        for (int16_t i : v) mesh_.faces.push_back(i);
        // The order is already settled, so the mark is 'p' and the drawer reads the face forward
        // from its first index.
        mesh_.kinds.push_back({uint8_t(v.size()), 'p'});
    }

    // Hexahedron from corners indexed by bits (bit 0 high x, bit 1 high y, bit 2 high z).
    void hexahedron(const std::array<Vertex, 8>& c) {
        // All eight corners go in before the first face, because `mid`, their mean, is the inner
        // point for all six. Each index list walks round its face by flipping one bit at a time,
        // such as 0, 2, 6, 4 for low x; a list in plain number order would cross itself.
        std::array<int16_t, 8> i{};
        Vertex mid{0, 0, 0};
        for (std::size_t k = 0; k < 8; ++k) {
            i[k] = add(c[k]);
            for (int d = 0; d < 3; ++d) mid[std::size_t(d)] += c[k][std::size_t(d)] / 8.0;
        }
        face({i[0], i[2], i[6], i[4]}, mid);  // low x
        face({i[1], i[5], i[7], i[3]}, mid);  // high x
        face({i[0], i[4], i[5], i[1]}, mid);  // low y
        face({i[2], i[3], i[7], i[6]}, mid);  // high y
        face({i[0], i[1], i[3], i[2]}, mid);  // low z
        face({i[4], i[6], i[7], i[5]}, mid);  // high z
    }

    // Moves the mesh out, so it has to be the last call on a builder.
    PartMesh take() { return std::move(mesh_); }
    const PartMesh& mesh() const { return mesh_; }

  private:
    PartMesh mesh_;
};

std::array<Vertex, 8> box_corners(double x0, double x1, double y0, double y1, double z0, double z1) {
    std::array<Vertex, 8> c{};
    // Corner 5 has bits 0 and 2 set and so is (x1, y0, z1).
    for (int k = 0; k < 8; ++k) c[std::size_t(k)] = {(k & 1) ? x1 : x0, (k & 2) ? y1 : y0, (k & 4) ? z1 : z0};
    return c;
}

// Half-disc outline in the y-z plane: 19 points from +y round through the
// rounded side (z sign `dir`) to -y, around the centre (0, zc).
Vertex arc_point(double x, double radius, double zc, double dir, int k) {
    // k = 0 gives y = radius, k = 9 the outermost point at z = zc + dir * radius, and k = 18 gives
    // y = -radius.
    const double a = k * kStepRad;
    return {x, radius * std::cos(a), zc + dir * radius * std::sin(a)};
}

// A prism over a half disc, thick across x from xa to xb, its flat side open
// (it rests against the straight part of the plate): 40 vertices, 36 triangles,
// 18 quads.
void half_disc_prism(MeshBuilder& b, double xa, double xb, double radius, double zc, double dir) {
    // Set 0.4 of the radius into the rounded side, so that it is off the planes of both ends and
    // of the rim faces.
    const Vertex inside{(xa + xb) / 2, 0.0, zc + dir * radius * 0.4};
    std::array<std::array<int16_t, kHalfSteps + 1>, 2> ring{};
    std::array<int16_t, 2> centre{};
    const std::array<double, 2> xs{xa, xb};
    for (std::size_t s = 0; s < 2; ++s) {
        // Each end takes 20 consecutive vertices, the centre and then its 19 arc points; equal k
        // at the two ends lie opposite each other, which the rim quads rely on.
        centre[s] = b.add({xs[s], 0.0, zc});
        for (int k = 0; k <= kHalfSteps; ++k)
            ring[s][std::size_t(k)] = b.add(arc_point(xs[s], radius, zc, dir, k));
    }
    // Each end is a fan of 18 triangles round its centre. Both fans are given in the same order,
    // and face() turns the one that would point inwards.
    for (std::size_t s = 0; s < 2; ++s)
        for (std::size_t k = 0; k < kHalfSteps; ++k) b.face({centre[s], ring[s][k], ring[s][k + 1]}, inside);
    for (std::size_t k = 0; k < kHalfSteps; ++k)
        b.face({ring[0][k], ring[0][k + 1], ring[1][k + 1], ring[1][k]}, inside);
}

}  // namespace

int32_t PartMesh::triangle_count() const {
    int32_t n = 0;
    for (const FaceKind& k : kinds) n += (k.count == 3);
    return n;
}

int32_t PartMesh::quad_count() const {
    int32_t n = 0;
    for (const FaceKind& k : kinds) n += (k.count == 4);
    return n;
}

// For a triangle the fourth slot stays 0, which is also a valid vertex index, so callers must go
// by `count`. Backward reading of a quad stored at 4 to 7 starts from pos 7 and gives entries 7,
// 6, 5, 4.
std::array<int16_t, 4> face_indices(const std::vector<int16_t>& faces, std::size_t pos, int count,
                                    char mark) {
    std::array<int16_t, 4> out{};
    for (int j = 0; j < count; ++j)
        out[std::size_t(j)] = (mark == 'p') ? faces[pos + std::size_t(j)] : faces[pos - std::size_t(j)];
    return out;
}

Vertex face_normal(const Vertex& a, const Vertex& b, const Vertex& c) {
    const Vertex n = cross(sub(a, b), sub(b, c));
    const double len = std::sqrt(dot(n, n));
    // Corners on one line or coinciding have no normal; the zero vector avoids a division by zero
    // that would put NaN into the normals.
    if (len == 0.0) return {0.0, 0.0, 0.0};
    return {n[0] / len, n[1] / len, n[2] / len};
}

// Vertices are written out again for each face that uses them, because each copy carries that
// face's own normal; this keeps edges sharp, at the price of longer arrays than the vertex table.
PreparedMesh prepare_mesh(const PartMesh& mesh) {
    PreparedMesh out;
    std::size_t start = 0;
    for (const FaceKind& k : mesh.kinds) {
        const std::array<int16_t, 4> idx =
            face_indices(mesh.faces, face_draw_position(start, k), k.count, k.mark);
        const auto& v = mesh.vertices;
        const Vertex n = face_normal(v[std::size_t(idx[0])], v[std::size_t(idx[1])], v[std::size_t(idx[2])]);
        // Counted in vertices, not floats, and taken before this face's corners are appended.
        const auto first = int32_t(out.positions.size() / 3);
        // A run ends when the face size changes. A two-ring revolution has 36 triangles, 36 quads
        // and 36 triangles, which makes three runs with first vertices 0, 108 and 252.
        if (out.runs.empty() || out.runs.back().size != k.count) out.runs.push_back({first, k.count, 0});
        ++out.runs.back().faces;
        out.face_first.push_back(first);
        out.face_size.push_back(k.count);
        for (int j = 0; j < k.count; ++j) {
            const Vertex& p = v[std::size_t(idx[std::size_t(j)])];
            for (int d = 0; d < 3; ++d) {
                out.positions.push_back(float(p[std::size_t(d)]));
                out.normals.push_back(float(n[std::size_t(d)]));
            }
        }
        // Advances by the face's size whatever its mark, since the mark changes only the reading
        // direction within the face.
        start += k.count;
    }
    return out;
}

PartMesh make_box(double x0, double x1, double y0, double y1, double z0, double z1) {
    MeshBuilder b;
    b.hexahedron(box_corners(x0, x1, y0, y1, z0, z1));
    return b.take();
}

// Needs at least one ring, as front() and back() are read unchecked. Rings go in order along the
// axis, with the first and last at different positions so that the end discs have an inner side.
// Point k of ring j gets index 1 + 36 j + k, after the first centre at 0.
PartMesh make_revolution(Axis axis, const std::vector<Ring>& rings) {
    MeshBuilder b;
    const auto at = [axis](double pos, double r, int k) -> Vertex {
        const double a = k * kStepRad;
        if (axis == Axis::y) return {r * std::cos(a), pos, r * std::sin(a)};
        return {pos, r * std::cos(a), r * std::sin(a)};
    };
    const auto on_axis = [axis](double pos) -> Vertex {
        return axis == Axis::y ? Vertex{0.0, pos, 0.0} : Vertex{pos, 0.0, 0.0};
    };
    // One point on the axis serves every face, so the profile must leave it on the inner side of
    // each face's plane.
    const Vertex inside = on_axis((rings.front().position + rings.back().position) / 2);
    const int16_t first_centre = b.add(on_axis(rings.front().position));
    std::vector<std::array<int16_t, kSegments>> idx(rings.size());
    for (std::size_t j = 0; j < rings.size(); ++j)
        for (int k = 0; k < kSegments; ++k)
            idx[j][std::size_t(k)] = b.add(at(rings[j].position, rings[j].radius, k));
    const int16_t last_centre = b.add(on_axis(rings.back().position));
    for (std::size_t k = 0; k < kSegments; ++k) {
        // The wrap joins point 35 back to point 0, closing the ring without a doubled vertex.
        const std::size_t k1 = (k + 1) % kSegments;
        b.face({first_centre, idx.front()[k], idx.front()[k1]}, inside);
    }
    for (std::size_t j = 0; j + 1 < rings.size(); ++j) {
        for (std::size_t k = 0; k < kSegments; ++k) {
            const std::size_t k1 = (k + 1) % kSegments;
            b.face({idx[j][k], idx[j][k1], idx[j + 1][k1], idx[j + 1][k]}, inside);
        }
    }
    for (std::size_t k = 0; k < kSegments; ++k) {
        const std::size_t k1 = (k + 1) % kSegments;
        b.face({last_centre, idx.back()[k], idx.back()[k1]}, inside);
    }
    return b.take();
}

PartMesh make_plate(double t, double w, double z0, double z1, bool round_both_ends) {
    MeshBuilder b;
    b.hexahedron(box_corners(-t / 2, t / 2, -w, w, z0, z1));
    // The disc radius equals the half-width, so the arc's ends meet the straight sides, and its
    // open flat side lies against the box's end face.
    half_disc_prism(b, -t / 2, t / 2, w, z1, 1.0);
    if (round_both_ends) half_disc_prism(b, -t / 2, t / 2, w, z0, -1.0);
    return b.take();
}

PartMesh make_cover(double w0, double w1, double s, double x0, double x1, double x2, bool close_taper_sides) {
    MeshBuilder b;
    b.hexahedron(box_corners(x0, x1, -w0, w0, -s, s));
    // Straight part of the taper: y narrows from w0 at x1 to w1 at x2.
    std::array<Vertex, 8> taper{};
    for (int k = 0; k < 8; ++k) {
        const bool hi_x = (k & 1) != 0;
        // Only the half-width in y changes along x; the z extent stays at s, so the rounded ends
        // can start from the same planes z = -s and z = s.
        const double w = hi_x ? w1 : w0;
        taper[std::size_t(k)] = {hi_x ? x2 : x1, (k & 2) ? w : -w, (k & 4) ? s : -s};
    }
    b.hexahedron(taper);
    // The two rounded ends: rings at x0 and x1 of half-width w0 and at x2 of w1,
    // closed by fans at x0 and x2.
    for (double dir : {1.0, -1.0}) {
        const double zc = dir * s;
        // Scaled by w1 rather than w0 so that, with w1 the smaller, the point stays within the
        // narrow end's outline too.
        const Vertex inside{(x0 + x2) / 2, 0.0, zc + dir * w1 * 0.4};
        const std::array<double, 3> xs{x0, x1, x2};
        const std::array<double, 3> ws{w0, w0, w1};
        const int16_t c0 = b.add({x0, 0.0, zc});
        std::array<std::array<int16_t, kHalfSteps + 1>, 3> ring{};
        for (std::size_t r = 0; r < 3; ++r)
            for (int k = 0; k <= kHalfSteps; ++k)
                ring[r][std::size_t(k)] = b.add(arc_point(xs[r], ws[r], zc, dir, k));
        const int16_t c2 = b.add({x2, 0.0, zc});
        for (std::size_t k = 0; k < kHalfSteps; ++k) {
            b.face({c0, ring[0][k], ring[0][k + 1]}, inside);
            b.face({c2, ring[2][k], ring[2][k + 1]}, inside);
        }
        // r = 0 spans the straight stretch from x0 to x1 and r = 1 the taper from x1 to x2.
        for (std::size_t r = 0; r < 2; ++r)
            for (std::size_t k = 0; k < kHalfSteps; ++k)
                b.face({ring[r][k], ring[r][k + 1], ring[r + 1][k + 1], ring[r + 1][k]}, inside);
        // This quad lies in the plane z = zc and faces back towards the middle of the cover, over
        // the taper only.
        if (close_taper_sides)
            b.face({ring[1][0], ring[2][0], ring[2][kHalfSteps], ring[1][kHalfSteps]}, inside);
    }
    return b.take();
}

PartMesh make_roofed_slab() {
    MeshBuilder b;
    b.hexahedron(box_corners(-6, 6, -2.5, -2, -6, 6));
    // Roof profile across x: from y = -2 at x = -6 through y = 0.6 at x = -3.5
    // to its ridge y = 2.5 at x = 0, and back down symmetrically; a smooth even
    // curve y = 2.5 + b x^2 + c x^4 through those points.
    constexpr double kB = -0.17062;
    // Solves y(6) = -2 for c: 2.5 + 36 b + 1296 c = -2. With this b the curve also gives about 0.6
    // at x = 3.5.
    constexpr double kC = (-4.5 - 36.0 * kB) / 1296.0;
    constexpr std::array<double, 11> xs{-6.0,    -4.75,   -3.5, -7.0 / 3, -7.0 / 6, 0.0,
                                        7.0 / 6, 7.0 / 3, 3.5,  4.75,     6.0};
    std::array<std::array<int16_t, 11>, 2> p{};
    const std::array<double, 2> zs{-6.0, 6.0};
    for (std::size_t e = 0; e < 2; ++e) {
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const double x = xs[k];
            // The two ends are written as -2 outright, so that rounding in the curve cannot lift
            // the roof's edge off the slab's top.
            const double y = (k == 0 || k == 10) ? -2.0 : 2.5 + kB * x * x + kC * x * x * x * x;
            p[e][k] = b.add({x, y, zs[e]});
        }
    }
    const Vertex inside{0.0, 0.0, 0.0};
    for (std::size_t k = 0; k < 10; ++k) b.face({p[0][k], p[0][k + 1], p[1][k + 1], p[1][k]}, inside);
    for (std::size_t e = 0; e < 2; ++e) {
        // Faces have at most four corners, so each gable is cut into level strips that pair point
        // k with its mirror 10 - k: 0, 1, 9, 10 first and 3, 4, 6, 7 last. The triangle 4, 5, 6
        // closes the ridge.
        for (std::size_t k = 0; k < 4; ++k) b.face({p[e][k], p[e][k + 1], p[e][9 - k], p[e][10 - k]}, inside);
        b.face({p[e][4], p[e][5], p[e][6]}, inside);
    }
    b.face({p[0][0], p[0][10], p[1][10], p[1][0]}, inside);  // underside, on the slab
    return b.take();
}

PartMesh make_narrowing_block() {
    MeshBuilder b;
    b.hexahedron(box_corners(-3.75, 3.75, -3.6, 3.6, -2.875, -2.275));
    std::array<Vertex, 8> block{};
    for (int k = 0; k < 8; ++k) {
        const bool hi_z = (k & 4) != 0;
        // The half-width in y falls from 3.6 at the bottom to 2.85 at the top. The block starts at
        // z = -2.275, where the flat piece above ends, so the two touch without overlapping.
        const double w = hi_z ? 2.85 : 3.6;
        block[std::size_t(k)] = {(k & 1) ? 3.75 : -3.75, (k & 2) ? w : -w, hi_z ? 2.275 : -2.275};
    }
    b.hexahedron(block);
    return b.take();
}

PartMesh make_half_cylinder() {
    MeshBuilder b;
    // Radius and half-length equal the y and x half-extents of the top face in
    // make_narrowing_block.
    constexpr double kR = 2.85;
    constexpr double kX = 3.75;
    const Vertex inside{0.0, 0.0, kR * 0.4};
    std::array<std::array<int16_t, kHalfSteps + 1>, 2> ring{};
    std::array<int16_t, 2> centre{};
    const std::array<double, 2> xs{-kX, kX};
    for (std::size_t e = 0; e < 2; ++e) {
        centre[e] = b.add({xs[e], 0.0, 0.0});
        for (int k = 0; k <= kHalfSteps; ++k)
            ring[e][std::size_t(k)] = b.add(arc_point(xs[e], kR, 0.0, 1.0, k));
    }
    for (std::size_t e = 0; e < 2; ++e)
        for (std::size_t k = 0; k < kHalfSteps; ++k) b.face({centre[e], ring[e][k], ring[e][k + 1]}, inside);
    for (std::size_t k = 0; k < kHalfSteps; ++k)
        b.face({ring[0][k], ring[0][k + 1], ring[1][k + 1], ring[1][k]}, inside);
    // Unlike half_disc_prism, this piece closes its flat side; `inside` must therefore lie off z =
    // 0, or the winding of this face would be undecided.
    b.face({ring[0][0], ring[1][0], ring[1][kHalfSteps], ring[0][kHalfSteps]}, inside);  // flat side at z = 0
    return b.take();
}

}  // namespace zr70::viewer
