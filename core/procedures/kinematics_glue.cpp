// The slot side of the kinematics.
#include "core/procedures/kinematics_glue.hpp"

#include "core/model/kinematics.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

void apply_geometry(int slot, const ArmConfig& config) {
    CoreSlot& s = slot_of(slot);
    const Prm& prm = s.control.prm;
    s.geometry = zr70::make_arm_geometry(&prm.f[kPrmLinkLength], &prm.f[kPrmToolOffset],
                                         prm.f[kPrmHandZOffset], config.axes);
}

double work_sphere_distance_of(int slot, const ArmPose& pose) {
    return zr70::work_sphere_distance(slot_of(slot).geometry, pose.word);
}

void update_joint_pose(int slot) {
    CoreSlot& s = slot_of(slot);
    zr70::joint_pose_from_counts(s.geometry, &s.block.servo_status[kServoJointCounts],
                                 s.block.current_pose.word);
}

}  // namespace zr70
