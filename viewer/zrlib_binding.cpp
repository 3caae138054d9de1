// Ordinal binding of the viewer's two library routines.
#include "viewer/zrlib_binding.hpp"

namespace zr70::viewer {

int32_t bind_arm_library(ArmLibrary& lib) {
    lib.open_arm = reinterpret_cast<OpenArmProc>(zrlib_proc_by_ordinal(kOrdinalOpenArm));
    lib.get_angles = reinterpret_cast<GetAnglesProc>(zrlib_proc_by_ordinal(kOrdinalGetAngles));
    return (lib.open_arm != nullptr && lib.get_angles != nullptr) ? 0 : -1;
}

}  // namespace zr70::viewer
