// A seven-axis arm with its default parameters, posed by joint angles, with the
// records the Cartesian servo step reads: the motion tests drive the pure step
// through it without a running core.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <cstring>

#include "core/model/cartesian_servo.hpp"
#include "core/model/jacobian.hpp"
#include "core/model/kinematics.hpp"
#include "core/model/parameters.hpp"

namespace zr70::testing {

// A pose well inside the joint limits and away from the wrist and elbow singularities.
inline constexpr double kMidPose[7] = {0.3, 0.5, 0.2, 1.2, -0.4, 0.9, 0.1};

struct RmrcArm {
    Prm prm{};
    ArmGeometry geometry{};
    RmrcState state;
    double q[7] = {0, 0, 0, 0, 0, 0, 0};
    int32_t counts[7] = {0, 0, 0, 0, 0, 0, 0};
    double jacobian[kJacobianWords] = {};
    ArmPose current{};
    ArmPose commanded{};
    ArmPose target{};
    ArmPose previous_target{};
    float upper[7] = {};
    float lower[7] = {};
    float overrides[6] = {1, 1, 1, 1, 1, 1};
    double reference[7] = {0, 0, 0, 0, 0, 0, 0};
    CartesianServoInputs in{};

    explicit RmrcArm(int axes = 7) {
        default_params(prm, axes);
        const float no_tool[3] = {0, 0, 0};
        geometry = make_arm_geometry(&prm.f[kPrmLinkLength], no_tool, 0, axes);
        for (int i = 0; i < 7; ++i) {
            upper[i] = prm.f[kPrmUpperLimit + i];
            lower[i] = prm.f[kPrmLowerLimit + i];
        }
        in.jacobian = jacobian;
        in.current_pose = &current;
        in.commanded_pose = &commanded;
        in.target_pose = &target;
        in.previous_target = &previous_target;
        in.joint_counts = counts;
        in.upper_window = upper;
        in.lower_window = lower;
        in.force_override = overrides;
        in.run_state = 2;
        in.axis_count = axes;
        in.null_space_reference = reference;
        in.supervision_state = 1;
    }

    RmrcModel model() const { return RmrcModel{&geometry, &prm, &prm}; }

    // Places the arm at q (as the amplifiers would report it): counts, the float
    // pose and the hand-frame Jacobian of the counts.
    void set_joints(const double joints[7]) {
        for (int i = 0; i < 7; ++i) {
            counts[i] = static_cast<int32_t>(std::lround(joints[i] / kRadPerCount));
            q[i] = joints[i];
        }
        if (geometry.axis_count == 6) {
            counts[2] = 0;
            q[2] = 0;
        }
        joint_pose_from_counts(geometry, counts, current.word);
        jacobian_from_counts(geometry, counts, jacobian);
    }

    // Windows of +-half_width around the present joints: every joint at its centre.
    void centre_windows(double half_width) {
        for (int i = 0; i < 7; ++i) {
            upper[i] = static_cast<float>(counts[i] * (6.283185307179586 / 819200.0) + half_width);
            lower[i] = static_cast<float>(counts[i] * (6.283185307179586 / 819200.0) - half_width);
        }
    }

    // The commanded, target and previous target poses all equal to the current one.
    void hold_here() { commanded = target = previous_target = current; }

    // J as an Eigen matrix (rows 0..5; columns by the axis count).
    Eigen::MatrixXd jacobian_matrix() const {
        const int cols = geometry.axis_count == 6 ? 6 : 7;
        Eigen::MatrixXd j(6, cols);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < cols; ++c) j(r, c) = jacobian[kJacobianSize * r + c];
        return j;
    }
};

// Independent oracle: the Moore-Penrose pseudo-inverse by SVD.
inline Eigen::MatrixXd svd_pinv(const Eigen::MatrixXd& m) {
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(m, Eigen::ComputeThinU | Eigen::ComputeThinV);
    Eigen::VectorXd s = svd.singularValues();
    for (int i = 0; i < s.size(); ++i) s(i) = s(i) > 1e-12 ? 1.0 / s(i) : 0.0;
    return svd.matrixV() * s.asDiagonal() * svd.matrixU().transpose();
}

}  // namespace zr70::testing
