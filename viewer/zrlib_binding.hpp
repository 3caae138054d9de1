// The two arm-library routines the viewer uses, bound by their export
// ordinals (3 zr_opn_arm, 49 zr_get_agl) and nothing else of the library.
#pragma once

#include <cstdint>

#include "viewer/angle_source.hpp"

#if __has_include("zrlib/zrlib.h")
#include "zrlib/zrlib.h"
#else
extern "C" void* zrlib_proc_by_ordinal(int32_t ordinal);
#endif

namespace zr70::viewer {

inline constexpr int32_t kOrdinalOpenArm = 3;
inline constexpr int32_t kOrdinalGetAngles = 49;

using OpenArmProc = int32_t (*)(int32_t arm);
using GetAnglesProc = int32_t (*)(int32_t arm, float angles_rad[7]);

struct ArmLibrary {
    OpenArmProc open_arm = nullptr;
    GetAnglesProc get_angles = nullptr;
};

// Looks both routines up; returns 0, or -1 when the library lacks one.
int32_t bind_arm_library(ArmLibrary& lib);

// Angles of one arm read through zr_get_agl.
class LibraryAngleSource final : public AngleSource {
  public:
    LibraryAngleSource(const ArmLibrary& lib, int32_t arm) : lib_(lib), arm_(arm) {}
    int32_t read_angles(float out[kJointCount]) override { return lib_.get_angles(arm_, out); }

  private:
    ArmLibrary lib_;
    int32_t arm_;
};

}  // namespace zr70::viewer
