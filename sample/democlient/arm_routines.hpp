// The seventeen arm-library routines of the demonstration script, bound by
// their export names when each is first called, as the program binds them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zr70::demo {

// The script's routines, in the order the script first calls them.
enum class Routine : int32_t {
    IniSys,
    OpnArm,
    StaSim,
    ExeAxs,
    GetAgl,
    GetXyz,
    MovXYZ,
    MovXYZ0,
    GetNoa,
    MovMat,
    GetCnt,
    ExeHom,
    ExeSaf,
    ExeEsc,
    ExtArm,
    ClsArm,
    TerSys,
};
inline constexpr int32_t kRoutineCount = 17;

// Export names, indexed by Routine.
inline constexpr std::array<const char*, kRoutineCount> kRoutineNames = {
    "zr_ini_sys", "zr_opn_arm",  "zr_sta_sim", "zr_exe_axs", "zr_get_agl", "zr_get_xyz",
    "zr_mov_XYZ", "zr_mov_XYZ0", "zr_get_noa", "zr_mov_mat", "zr_get_cnt", "zr_exe_hom",
    "zr_exe_saf", "zr_exe_esc",  "zr_ext_arm", "zr_cls_arm", "zr_ter_sys",
};

inline const char* RoutineName(Routine r) {
    return kRoutineNames[static_cast<size_t>(r)];
}

// Signatures as the library exports them. A pose is the library's 3x4 matrix
// of 12 floats (rows x, y, z of the columns n, o, a, p), passed by address;
// angles are radians and lengths millimetres. These are pointer types only, so
// they stand beside the library's own declarations without clashing.
using SystemProc = int32_t (*)();          // zr_ini_sys, zr_ter_sys
using ArmProc = int32_t (*)(int32_t arm);  // zr_opn_arm, zr_sta_sim, ...
using EachAxisProc = int32_t (*)(int32_t arm, int32_t mask, float angles_rad[7], int32_t nowait);
using ReadFloatsProc = int32_t (*)(int32_t arm, float* out);  // zr_get_agl, _xyz, _noa
using TipMoveProc = int32_t (*)(int32_t arm, float x_mm, float y_mm, float z_mm, int32_t nowait);
using MatrixMoveProc = int32_t (*)(int32_t arm, int32_t kind, const float pose[12], float axes_rad[7],
                                   int32_t nowait);
using CounterProc = int32_t (*)(int32_t arm, int32_t* count);  // zr_get_cnt
using PostureProc = int32_t (*)(int32_t arm, int32_t nowait);  // zr_exe_hom, _saf, _esc

// Looks an export up by name: its address, or nullptr with the reason in
// *error.
using ExportResolver = std::function<void*(const char* name, std::string* error)>;

// The arm library as the program loads it: libzrlib.so beside the program
// (else by the loader's search path), loaded at the first lookup and kept
// loaded for the life of the process. Missing library: "File not found:
// libzrlib.so"; missing routine: "Can't find entry point NAME in libzrlib.so".
void* ResolveFromArmLibrary(const char* name, std::string* error);

// The routines of one program, each resolved at its first call and kept.
class RoutineBinding {
  public:
    explicit RoutineBinding(ExportResolver resolver) : resolver_(std::move(resolver)) {}

    // The routine's address, or nullptr (error() then says why).
    void* Get(Routine routine);
    const std::string& error() const { return error_; }

  private:
    ExportResolver resolver_;
    std::array<void*, kRoutineCount> addresses_{};
    std::string error_;
};

}  // namespace zr70::demo
