// The Jacobian is formed backwards from the hand: each joint's axis and its
// lever to the flange are expressed directly in the hand frame, so the
// structural zeros (W2 column, W1 rows 2 and 5) come out exact.
#include "core/model/jacobian.hpp"

#include <cmath>

#include "core/model/sin_cos.hpp"

namespace zr70 {

namespace {

// Column i of a 3x3 row-major matrix.
struct Column {
    double x, y, z;
};

inline Column column(const double a[9], int i) {
    return {a[i], a[3 + i], a[6 + i]};
}

inline Column cross(const Column& u, const Column& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// a := a * Rz(angle)^T, with c, s the angle's cosine and sine.
inline void undo_z(double a[9], double c, double s) {
    for (int i = 0; i < 3; ++i) {
        const double x = a[3 * i], y = a[3 * i + 1];
        a[3 * i] = c * x - s * y;
        a[3 * i + 1] = s * x + c * y;
    }
}

// a := a * Ry(angle)^T.
inline void undo_y(double a[9], double c, double s) {
    for (int i = 0; i < 3; ++i) {
        const double x = a[3 * i], z = a[3 * i + 2];
        a[3 * i] = c * x + s * z;
        a[3 * i + 2] = c * z - s * x;
    }
}

inline void add_along_z(Column& r, const double a[9], double length) {
    r.x += length * a[2];
    r.y += length * a[5];
    r.z += length * a[8];
}

// The seven hand-frame columns (linear part, angular part) of the chain.
struct Columns {
    Column linear[7];
    Column angular[7];
};

void hand_frame_columns(const ArmGeometry& g, const double q[7], bool six_axis, Columns& out) {
    double angle[7], c[7], s[7];
    for (int i = 0; i < 7; ++i) angle[i] = q[i];
    if (six_axis) angle[2] = 0.0;
    sin_cos_n(7, angle, s, c);
    // a maps vectors of the current joint frame into the hand frame; r is the
    // lever from the current joint origin to the flange, in the hand frame.
    double a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Column r{0.0, 0.0, g.L6};

    out.linear[6] = {0.0, 0.0, 0.0};  // W2 turns about the hand z axis through the flange line
    out.angular[6] = {0.0, 0.0, 1.0};
    undo_z(a, c[6], s[6]);
    add_along_z(r, a, g.L5);

    const auto joint = [&](int i, int axis) {
        out.angular[i] = column(a, axis);
        out.linear[i] = cross(out.angular[i], r);
    };
    joint(5, 1);  // W1 about y, at the wrist centre
    undo_y(a, c[5], s[5]);
    joint(4, 2);  // E2 about z, at the wrist centre
    undo_z(a, c[4], s[4]);
    add_along_z(r, a, g.L3);
    joint(3, 1);  // E1 about y, at the elbow
    undo_y(a, c[3], s[3]);
    joint(2, 2);  // S3 about z, at the elbow
    undo_z(a, c[2], s[2]);
    add_along_z(r, a, g.L1);
    joint(1, 1);  // S2 about y, at the shoulder
    undo_y(a, c[1], s[1]);
    joint(0, 2);  // S1 about z, at the shoulder
}

inline void store_column(double jacobian[kJacobianWords], int col, const Column& lin, const Column& ang) {
    jacobian[0 * kJacobianSize + col] = lin.x;
    jacobian[1 * kJacobianSize + col] = lin.y;
    jacobian[2 * kJacobianSize + col] = lin.z;
    jacobian[3 * kJacobianSize + col] = ang.x;
    jacobian[4 * kJacobianSize + col] = ang.y;
    jacobian[5 * kJacobianSize + col] = ang.z;
}

}  // namespace

void jacobian_7axis(const ArmGeometry& geometry, const double q_rad[7], double jacobian[kJacobianWords]) {
    Columns cols;
    hand_frame_columns(geometry, q_rad, false, cols);
    for (int j = 0; j < 7; ++j) store_column(jacobian, j, cols.linear[j], cols.angular[j]);
}

void jacobian_6axis(const ArmGeometry& geometry, const double q_rad[7], double jacobian[kJacobianWords]) {
    static constexpr int kJointOfColumn[6] = {0, 1, 3, 4, 5, 6};  // S3 left out
    Columns cols;
    hand_frame_columns(geometry, q_rad, true, cols);
    for (int j = 0; j < 6; ++j)
        store_column(jacobian, j, cols.linear[kJointOfColumn[j]], cols.angular[kJointOfColumn[j]]);
}

void jacobian_from_counts(const ArmGeometry& geometry, const int32_t joint_counts[7],
                          double jacobian[kJacobianWords]) {
    double q[7];
    for (int i = 0; i < 7; ++i) q[i] = joint_counts[i] * kRadPerCount;
    if (geometry.axis_count == 6)
        jacobian_6axis(geometry, q, jacobian);
    else
        jacobian_7axis(geometry, q, jacobian);
}

}  // namespace zr70
