// Task 9, the velocity task: joint, tip, rotation, S3 and twist orders
// integrated into the target pose, with their clamps and the work-sphere cut.
#include "core/procedures/supervision/velocity_task.hpp"

#include <cmath>

#include "core/kernel/task_kernel.hpp"
#include "core/model/kinematics.hpp"
#include "core/model/rotations.hpp"
#include "core/procedures/motion/motion_targets.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/supervision/supervision.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kJointMarginRad = 0.01 * kPi / 180.0;
constexpr int kS3 = 2;

// A component of the order that is not a number moves nothing: the order
// comes from the shared block, and one NaN would spoil the target for good.
double order_word(const CoreSlot& s, int k) {
    const double v = s.velocity_input[k];
    return std::isfinite(v) ? v : 0.0;
}

void read_order3(const CoreSlot& s, int first, double scale, double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = order_word(s, first + k) * scale;
}

// |v| at or above the limit is scaled to the limit (-1018). A zero vector has
// no direction to scale along and stays zero.
void tip_speed_limit(CoreSlot& s, double v[3]) {
    const double limit = std::fmax(s.block.prm.f[kPrmTipSpeedLimit], 0.0);
    const double magnitude = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (magnitude > 0.0 && magnitude >= limit) {
        const double k = limit / magnitude;
        for (int i = 0; i < 3; ++i) v[i] *= k;
        set_arm_error(s, kErrTipSpeed);
    }
}

void orientation_speed_limit(CoreSlot& s, double w[3]) {
    const double limit = s.block.prm.f[kPrmOrientSpeedLimit];
    bool clamped = false;
    for (int i = 0; i < 3; ++i) {
        if (w[i] > limit) {
            w[i] = limit;
            clamped = true;
        } else if (w[i] < -limit) {
            w[i] = -limit;
            clamped = true;
        }
    }
    if (clamped) set_arm_error(s, kErrOrientationSpeed);
}

void rotation_of(const ArmPose& p, double r[9]) {
    for (int k = 0; k < 9; ++k) r[k] = p.rotation[k];
}

void multiply3(const double a[9], const double b[9], double out[9]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += a[3 * i + k] * b[3 * k + j];
            out[3 * i + j] = sum;
        }
}

// Translation of one cycle: v (mm/s) scaled by the override and limited, in
// base axes or through the rotation before the step for tool axes. Moves the
// target position and gives the step d.
void translate(CoreSlot& s, bool tool_axes, double d[3]) {
    double v[3];
    read_order3(s, 0, get_internal_override(s), v);
    tip_speed_limit(s, v);
    const double dt = s.state.dt;
    if (tool_axes) {
        double r[9];
        rotation_of(s.block.target_pose, r);
        for (int i = 0; i < 3; ++i) d[i] = (r[3 * i] * v[0] + r[3 * i + 1] * v[1] + r[3 * i + 2] * v[2]) * dt;
    } else {
        for (int i = 0; i < 3; ++i) d[i] = v[i] * dt;
    }
    for (int i = 0; i < 3; ++i)
        s.block.target_pose.position[i] = static_cast<float>(s.block.target_pose.position[i] + d[i]);
}

// Rotation of one cycle from the order words first..first+2 (rad/s): M R
// about the base axes, R M about the tool axes.
void rotate(CoreSlot& s, int first, bool use_override, bool tool_axes) {
    double w[3];
    read_order3(s, first, use_override ? get_internal_override(s) : 1.0, w);
    orientation_speed_limit(s, w);
    const double a[3] = {w[0] * s.state.dt, w[1] * s.state.dt, w[2] * s.state.dt};
    double m[9], r[9], out[9];
    rotation_increment(a, m);
    rotation_of(s.block.target_pose, r);
    if (tool_axes)
        multiply3(r, m, out);
    else
        multiply3(m, r, out);
    reorthonormalise(out);
    for (int k = 0; k < 9; ++k) s.block.target_pose.rotation[k] = static_cast<float>(out[k]);
}

// The cut back to the inner work sphere along the step d taken from the
// position `from` (the rest of the pose as it stands now).
void work_sphere_cut(CoreSlot& s, const float from[3], const double d[3], bool refuse_at_zero) {
    ArmPose& target = s.block.target_pose;
    if (!(work_sphere_distance(s.geometry, target.word) >= s.geometry.sphere_radius)) return;
    ArmPose start = target;
    for (int i = 0; i < 3; ++i) start.position[i] = from[i];
    const float step[3] = {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
    float t = 0.0f;
    work_sphere_intersect(s.geometry, start.word, step, &t);
    for (int i = 0; i < 3; ++i) target.position[i] = static_cast<float>(from[i] + t * d[i]);
    set_arm_error(s, refuse_at_zero && t == 0.0f ? kErrOutsideSphere : kErrCutToSphere);
}

void reach_test(CoreSlot& s) {
    if (!(work_sphere_distance(s.geometry, s.block.target_pose.word) < s.geometry.outer_radius))
        set_arm_error(s, kErrOutsideSphere);
}

void tip_translation_step(CoreSlot& s, bool tool_axes) {
    float from[3];
    for (int i = 0; i < 3; ++i) from[i] = s.block.target_pose.position[i];
    double d[3];
    translate(s, tool_axes, d);
    work_sphere_cut(s, from, d, false);
}

void tip_rotation_step(CoreSlot& s, bool tool_axes) {
    rotate(s, 0, true, tool_axes);
    reach_test(s);
}

void tip_twist_step(CoreSlot& s, bool tool_axes) {
    float from[3];
    for (int i = 0; i < 3; ++i) from[i] = s.block.target_pose.position[i];
    double d[3];
    translate(s, tool_axes, d);
    // The angular part runs at the order's own speed, not the override's.
    rotate(s, 3, false, tool_axes);
    work_sphere_cut(s, from, d, true);
}

void zero_step_cut(CoreSlot& s) {
    const double d[3] = {0.0, 0.0, 0.0};
    work_sphere_cut(s, s.block.target_pose.position, d, true);
}

}  // namespace

void axis_velocity_step(CoreSlot& s) {
    const Prm& prm = s.block.prm;
    const int32_t mask = s.block.param_axis_mask;
    for (int i = 0; i < kAxisCount; ++i) {
        if ((mask & (1 << i)) == 0) continue;
        const double limit = prm.f[kPrmMaxJointSpeed + i];
        double v = order_word(s, i);
        if (v > limit || v < -limit) {
            v = v > limit ? limit : -limit;
            set_arm_error(s, kErrJointSpeedFirst - i);
        }
        double q = s.block.target_pose.joints[i] + v * s.state.dt;
        const double upper = prm.f[kPrmUpperLimit + i] - kJointMarginRad;
        const double lower = prm.f[kPrmLowerLimit + i] + kJointMarginRad;
        if (q >= upper)
            q = upper;
        else if (!(q > lower))
            q = lower;
        s.block.target_pose.joints[i] = static_cast<float>(q);
    }
}

void tip_translation_base_step(CoreSlot& s) {
    tip_translation_step(s, false);
}
void tip_translation_tool_step(CoreSlot& s) {
    tip_translation_step(s, true);
}
void tip_rotation_tool_step(CoreSlot& s) {
    tip_rotation_step(s, true);
}
void tip_rotation_base_step(CoreSlot& s) {
    tip_rotation_step(s, false);
}
void work_sphere_check_step(CoreSlot& s) {
    zero_step_cut(s);
}

void s3_velocity_step(CoreSlot& s) {
    const Prm& prm = s.block.prm;
    const double limit = prm.f[kPrmMaxJointSpeed + kS3] * get_internal_override(s);
    double v = order_word(s, 0);
    if (v > limit || v < -limit) {
        v = v > limit ? limit : -limit;
        set_arm_error(s, kErrS3Speed);
    }
    double q = s.block.target_pose.joints[kS3] + v * s.state.dt;
    const double upper = prm.f[kPrmUpperLimit + kS3];
    const double lower = prm.f[kPrmLowerLimit + kS3];
    if (q > upper) q = upper;
    if (q < lower) q = lower;
    s.block.target_pose.joints[kS3] = static_cast<float>(q);
    zero_step_cut(s);
}

void tip_twist_base_step(CoreSlot& s) {
    tip_twist_step(s, false);
}
void tip_twist_tool_step(CoreSlot& s) {
    tip_twist_step(s, true);
}

void velocity_step(CoreSlot& s, int32_t code) {
    switch (code) {
        case kVelAxis:
            axis_velocity_step(s);
            break;
        case kVelTipBase:
            tip_translation_base_step(s);
            break;
        case kVelTipTool:
            tip_translation_tool_step(s);
            break;
        case kVelRotationTool:
            tip_rotation_tool_step(s);
            break;
        case kVelSphereCheck:
            work_sphere_check_step(s);
            break;
        case kVelRotationBase:
            tip_rotation_base_step(s);
            break;
        case kVelS3:
            s3_velocity_step(s);
            break;
        case kVelTwistBase:
            tip_twist_base_step(s);
            break;
        case kVelTwistTool:
            tip_twist_tool_step(s);
            break;
        default:
            break;
    }
}

int velocity_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        CoreSlot& s = arm.slot(m.slot);
        velocity_step(s, m.code);
        post_task(kTaskMotion, s, m.code, kTaskVelocity);
    });
}

}  // namespace zr70
