// The slot side of the kinematics.
#include "core/procedures/kinematics_glue.hpp"

#include "core/model/kinematics.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// The geometry is stored, not derived on use, so it has to be applied again after the link, tool
// or axis settings in the control record change.
void apply_geometry(CoreSlot& s, const ArmConfig& config) {
    const Prm& prm = s.control.prm;
    s.geometry = zr70::make_arm_geometry(&prm.f[kPrmLinkLength], &prm.f[kPrmToolOffset],
                                         prm.f[kPrmHandZOffset], config.axes);
}

double work_sphere_distance_of(CoreSlot& s, const ArmPose& pose) {
    return zr70::work_sphere_distance(s.geometry, pose.word);
}

// Reads the counts last written to servo_status, so the pose is as old as that reply.
void update_joint_pose(CoreSlot& s) {
    zr70::joint_pose_from_counts(s.geometry, &s.block.servo_status[kServoJointCounts],
                                 s.block.current_pose.word);
}

}  // namespace zr70
