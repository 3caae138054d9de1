// The console's one seam to the arm library: a table of every zr_ routine of
// the library's export table, bound to the library in the program and
// replaced as a whole by a stand-in in tests. Forms call the library only
// through it: Zr().get_agl(ArmNo, angles).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "zrlib/zrlib.h"

namespace zr70::console {

// Every zr_ routine that zrlib/zrlib.h declares, in its order, without the
// "zr_" prefix: X(name) once for each.
// clang-format off
#define ZR70_ARM_ROUTINES(X) \
    X(ini_sys) X(ter_sys) X(opn_arm) X(cls_arm) X(map_ctl) X(req_ctl) X(req_sub) X(fsh_chk) \
    X(fsh_sub) X(cpy_lng) X(cpy_flt) X(mem_cpy) X(mem_blk) X(ret_lng) X(cpy_uby) X(sta_arm) \
    X(ext_arm) X(sta_sim) X(ext_sim) X(rst_ctl) X(chk_cnt) X(stp_arm) X(sus_arm) X(rsm_arm) \
    X(exe_axs) X(exe_hom) X(exe_esc) X(exe_saf) X(mov_XYZ) X(mov_YPR) X(mov_xyz) X(mov_ypr) \
    X(mov_XYZ0) X(mov_YPR0) X(mov_mat) X(mov_jou) X(mod_axs) X(mod_vel) X(odr_vel) X(odr_axs) \
    X(mod_jou) X(odr_jou) X(odr_xyz) X(set_mtx) X(set_mat) X(get_sts) X(get_cnt) X(get_err) \
    X(get_agl) X(get_xyz) X(get_ypr) X(get_noa) X(get_tar) X(get_mat) X(get_sns) X(get_prm) \
    X(get_lgh) X(get_ver) X(get_mod) X(get_com) X(get_sav) X(get_jou) X(get_pdo) X(get_drt) \
    X(get_tim) X(get_dlc) X(get_nom) X(get_rmd) X(get_lvl) X(get_fvl) X(get_lmt) X(get_pvl) \
    X(get_sim) X(get_inc) X(get_idn) X(get_cur) X(get_num) X(get_pmd) X(get_lok) X(get_smd) \
    X(get_max) X(get_spt) X(sav_sts) X(get_dbg) X(get_cnp) X(mon_pnt) X(get_pnt) X(get_cpt) \
    X(chg_pnt) X(add_pnt) X(set_pnt) X(del_pnt) X(rpl_pnt) X(mov_pnt) X(axs_pnt) X(ply_pnt) \
    X(vel_pnt) X(act_pnt) X(chg_key) X(ply_set) X(set_cmt) X(jmp_cmt) X(get_key) X(tct_tim) \
    X(sav_pnt) X(lod_pnt) X(sav_ptj) X(lod_ptj) X(get_prj) X(set_prj) X(sav_prj) X(lod_prj) \
    X(set_tol) X(set_vel) X(set_hom) X(set_saf) X(set_esc) X(def_hom) X(def_esc) X(def_saf) \
    X(sav_def) X(lod_def) X(lod_rom) X(sav_rom) X(lod_ctl) X(sav_ctl) X(exe_edr) X(err_mes) \
    X(set_tim) X(set_sim) X(set_inc) X(lmt_xyz) X(set_dlc) X(ena_nom) X(tst_nom) X(set_ddm) \
    X(get_ddm) X(ply_mod) X(set_lok) X(set_idn) X(sta_log) X(end_log) X(lod_rob) X(lod_tol) \
    X(sav_rob) X(ini_drv) X(inp_dio) X(get_dio) X(get_msk) X(oup_dio) X(set_dio) X(rst_dio) \
    X(dio_msk) X(swt_dio) X(chg_dio) X(wet_ded) X(mod_dir) X(get_amp) X(drt_ded) X(mod_dpd) \
    X(odr_dpd) X(get_jmp) X(set_jmp) X(jmp_set) X(del_jmp) X(ena_jmp) X(get_ena) X(set_cub) \
    X(get_cub) X(cub_len) X(cub_cmt) X(del_cub) X(ena_cub) X(inf_cub)
// clang-format on

// One member per routine, of the routine's own pointer type, named without "zr_".
struct ArmRoutines {
#define ZR70_ARM_ROUTINE_MEMBER(name) decltype(&::zr_##name) name = nullptr;
    ZR70_ARM_ROUTINES(ZR70_ARM_ROUTINE_MEMBER)
#undef ZR70_ARM_ROUTINE_MEMBER
};

// The routines' export names ("zr_get_agl"), in the table's order.
inline constexpr const char* kArmRoutineNames[] = {
#define ZR70_ARM_ROUTINE_NAME(name) "zr_" #name,
    ZR70_ARM_ROUTINES(ZR70_ARM_ROUTINE_NAME)
#undef ZR70_ARM_ROUTINE_NAME
};
inline constexpr std::size_t kArmRoutineCount = std::size(kArmRoutineNames);

// Position of each routine in the table (ArmRoutineId::get_agl).
enum class ArmRoutineId : int32_t {
#define ZR70_ARM_ROUTINE_ID(name) name,
    ZR70_ARM_ROUTINES(ZR70_ARM_ROUTINE_ID)
#undef ZR70_ARM_ROUTINE_ID
};

// The table holds exactly the zr_ routines of the library's export table
// (checked against that table by the console's tests).
static_assert(kArmRoutineCount == 174, "the library exports 174 zr_ routines");
static_assert(sizeof(ArmRoutines) == kArmRoutineCount * sizeof(void*), "one pointer per routine");

// The table bound to the arm library the program is linked with.
const ArmRoutines& LibraryRoutines();

// The routines the console calls now: the library's, or the stand-in's that a test installed.
const ArmRoutines& Zr();

// Replaces the whole table (a test's stand-in) and returns the one it replaces;
// SetArmRoutines(LibraryRoutines()) binds the library again.
ArmRoutines SetArmRoutines(const ArmRoutines& routines);

// The status record as the console reads it (zr_get_sts): its third field is
// the number of axes, its sixth non-zero with the extended I/O board.
static_assert(sizeof(ArmStatus) == 124, "the library's status record is 124 bytes");

// The project name field (128 bytes) and the NUL that the library stores behind it.
inline constexpr int kProjectNameBytes = 128;
inline constexpr int kProjectNameBuffer = kProjectNameBytes + 1;

}  // namespace zr70::console
