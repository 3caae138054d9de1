// The arm library's export table: every exported routine with its fixed
// ordinal. Clients bind by name and the viewer by ordinal, so both stay fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace zrlib {

// One row of the table. The name points to a string literal, so it stays valid for as long as the
// library is loaded and is never freed.
struct ExportEntry {
    int32_t ordinal;
    const char* name;
};

// Ordinals 1 to 183 in order; 156 has never been assigned.
inline constexpr ExportEntry kExportTable[] = {
    {1, "zr_ini_sys"},     {2, "zr_ter_sys"},   {3, "zr_opn_arm"},    {4, "zr_cls_arm"},
    {5, "zr_sta_arm"},     {6, "zr_ext_arm"},   {7, "zr_stp_arm"},    {8, "zr_sus_arm"},
    {9, "zr_rsm_arm"},     {10, "zr_exe_axs"},  {11, "zr_get_lgh"},   {12, "zr_exe_hom"},
    {13, "zr_exe_esc"},    {14, "zr_exe_saf"},  {15, "zr_mov_XYZ"},   {16, "zr_mov_YPR"},
    {17, "zr_mov_xyz"},    {18, "zr_mov_ypr"},  {19, "zr_mov_mat"},   {20, "zr_chg_pnt"},
    {21, "zr_add_pnt"},    {22, "zr_del_pnt"},  {23, "zr_rpl_pnt"},   {24, "zr_set_pnt"},
    {25, "zr_mov_pnt"},    {26, "zr_ply_pnt"},  {27, "zr_lod_pnt"},   {28, "zr_sav_pnt"},
    {29, "zr_vel_pnt"},    {30, "zr_mod_vel"},  {31, "zr_odr_vel"},   {32, "zr_mod_jou"},
    {33, "zr_odr_jou"},    {34, "zr_mod_dpd"},  {35, "zr_odr_dpd"},   {36, "zr_wet_ded"},
    {37, "zr_get_amp"},    {38, "zr_mod_dir"},  {39, "zr_set_hom"},   {40, "zr_set_esc"},
    {41, "zr_set_saf"},    {42, "zr_def_hom"},  {43, "zr_def_esc"},   {44, "zr_def_saf"},
    {45, "zr_set_mtx"},    {46, "zr_get_sts"},  {47, "zr_get_cnt"},   {48, "zr_get_err"},
    {49, "zr_get_agl"},    {50, "zr_get_xyz"},  {51, "zr_get_noa"},   {52, "zr_get_ypr"},
    {53, "zr_get_prm"},    {54, "zr_get_pnt"},  {55, "zr_get_cur"},   {56, "zr_get_num"},
    {57, "zr_inp_dio"},    {58, "zr_oup_dio"},  {59, "zr_get_dio"},   {60, "zr_set_dio"},
    {61, "zr_rst_dio"},    {62, "zr_set_tol"},  {63, "zr_set_vel"},   {64, "zr_lod_ctl"},
    {65, "zr_sav_ctl"},    {66, "zr_lod_def"},  {67, "zr_sav_def"},   {68, "zr_map_ctl"},
    {69, "zr_req_ctl"},    {70, "zr_rst_ctl"},  {71, "zr_err_mes"},   {72, "zr_sta_sim"},
    {73, "zr_ext_sim"},    {74, "zr_swt_dio"},  {75, "zr_chg_dio"},   {76, "zr_set_idn"},
    {77, "zr_get_idn"},    {78, "zr_axs_pnt"},  {79, "zr_set_dlc"},   {80, "zr_get_dlc"},
    {81, "zr_odr_xyz"},    {82, "zr_lmt_xyz"},  {83, "zr_get_lmt"},   {84, "zr_set_mat"},
    {85, "zr_drt_ded"},    {86, "zr_chk_cnt"},  {87, "zr_set_tim"},   {88, "zr_get_mod"},
    {89, "zr_get_jou"},    {90, "zr_get_ver"},  {91, "zr_get_pvl"},   {92, "zr_get_pdo"},
    {93, "zr_get_cpt"},    {94, "zr_get_mat"},  {95, "zr_get_sns"},   {96, "zr_get_tar"},
    {97, "zr_get_com"},    {98, "zr_get_tim"},  {99, "zr_get_drt"},   {100, "zr_mov_jou"},
    {101, "zr_mod_axs"},   {102, "zr_odr_axs"}, {103, "zr_mov_XYZ0"}, {104, "zr_mov_YPR0"},
    {105, "WinRTinit"},    {106, "WinRTabort"}, {107, "zr_mem_cpy"},  {108, "zr_cpy_flt"},
    {109, "zr_cpy_lng"},   {110, "zr_cpy_uby"}, {111, "zr_ret_lng"},  {112, "MakeMutex"},
    {113, "DestroyMutex"}, {114, "LockMutex"},  {115, "UnlockMutex"}, {116, "zr_exe_edr"},
    {117, "zr_sav_rom"},   {118, "zr_lod_rom"}, {119, "zr_set_sim"},  {120, "zr_set_inc"},
    {121, "zr_get_sim"},   {122, "zr_get_inc"}, {123, "zr_lod_rob"},  {124, "zr_lod_tol"},
    {125, "zr_sav_rob"},   {126, "zr_ena_nom"}, {127, "zr_tst_nom"},  {128, "zr_get_nom"},
    {129, "zr_fsh_chk"},   {130, "zr_get_sav"}, {131, "zr_get_jmp"},  {132, "zr_ply_set"},
    {133, "zr_act_pnt"},   {134, "zr_jmp_set"}, {135, "zr_set_jmp"},  {136, "zr_ena_jmp"},
    {137, "zr_ply_mod"},   {138, "zr_set_cub"}, {139, "zr_get_cub"},  {140, "zr_cub_len"},
    {141, "zr_cub_cmt"},   {142, "zr_del_cub"}, {143, "zr_ena_cub"},  {144, "zr_inf_cub"},
    {145, "zr_get_prj"},   {146, "zr_set_prj"}, {147, "zr_sav_prj"},  {148, "zr_chg_key"},
    {149, "zr_get_key"},   {150, "zr_mon_pnt"}, {151, "zr_sav_sts"},  {152, "zr_lod_prj"},
    {153, "zr_get_ena"},   {154, "zr_get_pmd"}, {155, "zr_set_cmt"},  {157, "zr_sav_ptj"},
    {158, "zr_lod_ptj"},   {159, "zr_get_rmd"}, {160, "zr_get_msk"},  {161, "zr_dio_msk"},
    {162, "zr_jmp_cmt"},   {163, "zr_get_dbg"}, {164, "zr_set_ddm"},  {165, "zr_get_ddm"},
    {166, "zr_del_jmp"},   {167, "zr_set_lok"}, {168, "zr_get_lok"},  {169, "zr_tct_tim"},
    {170, "zr_get_smd"},   {171, "zr_ini_drv"}, {172, "zr_get_lvl"},  {173, "zr_get_fvl"},
    {174, "zr_get_cnp"},   {175, "zr_sta_log"}, {176, "zr_end_log"},  {177, "memClose"},
    {178, "memInit"},      {179, "zr_fsh_sub"}, {180, "zr_get_max"},  {181, "zr_get_spt"},
    {182, "zr_mem_blk"},   {183, "zr_req_sub"},
};

// Taken from the table itself, so the loops below cannot run past its end when an entry is added.
inline constexpr std::size_t kExportCount = std::size(kExportTable);
inline constexpr int32_t kFirstOrdinal = 1;
// The highest ordinal is one more than the number of entries, because one number in the range is
// left out.
inline constexpr int32_t kLastOrdinal = 183;
inline constexpr int32_t kUnusedOrdinal = 156;

// The two lookup functions that sit beside the routines in the library.
inline constexpr const char* kOrdinalLookupNames[] = {"zrlib_proc_by_ordinal", "zrlib_name_by_ordinal"};

namespace detail {
// Walks the table with the ordinal that should come next, so a gap, a repeat or a swapped pair
// fails at the first wrong entry. After 155 the expected value becomes 156, is moved on to 157,
// and the next entry must carry that.
constexpr bool ordinals_well_formed() {
    int32_t expected = kFirstOrdinal;
    for (const ExportEntry& e : kExportTable) {
        if (expected == kUnusedOrdinal) ++expected;
        // The null test comes before the first character is read; an empty name is refused as
        // well, since it could not be looked up as a symbol.
        if (e.ordinal != expected || e.name == nullptr || e.name[0] == '\0') return false;
        ++expected;
    }
    // The loop leaves the next ordinal in expected, which must be 184. Without this test, a table
    // cut short at the end would pass.
    return expected == kLastOrdinal + 1;
}

// Comparing through string_view compares the characters, not the addresses of the literals. Case
// counts, so zr_mov_XYZ and zr_mov_xyz are two different names, as are zr_mov_YPR and zr_mov_ypr.
constexpr bool names_unique() {
    for (std::size_t i = 0; i < kExportCount; ++i)
        for (std::size_t j = i + 1; j < kExportCount; ++j)
            if (std::string_view(kExportTable[i].name) == kExportTable[j].name) return false;
    return true;
}
}  // namespace detail

// A new routine changes this number and kLastOrdinal together; existing entries keep their
// ordinals, since clients already bind to them.
static_assert(kExportCount == 182, "the library exports 182 routines");
static_assert(detail::ordinals_well_formed(), "ordinals run 1 to 183 without 156, in order");
static_assert(detail::names_unique(), "every routine is exported once");

// The table entry of an ordinal, or nullptr for 156 and anything outside 1..183.
constexpr const ExportEntry* find_export(int32_t ordinal) {
    // The ordinal is searched for and not used as an index, because the gap shifts the later
    // entries: ordinal 155 is at index 154, but 157 is at index 155. The result points into the
    // table itself, so callers neither copy nor free it.
    for (const ExportEntry& e : kExportTable)
        if (e.ordinal == ordinal) return &e;
    // Zero, negative and too large ordinals need no range check of their own; they simply match no
    // entry.
    return nullptr;
}

}  // namespace zrlib
