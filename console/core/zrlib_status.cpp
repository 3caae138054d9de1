// Which of the console's library routines the loaded arm library lacks.
#include "console/core/zrlib_status.hpp"

namespace zr70::console {

// Finds the first arm library routine that is absent at run time by testing the addresses of the
// weak references in table order. It only reports a name; calls made through CallRoutine are
// guarded separately by their own null test.
const char* MissingConsoleRoutine() {
#if defined(ZRLIB_DECLARES_CONSOLE_ROUTINES)
    // With this macro the weak declarations are left out, so there are no optional addresses to
    // test.
    return nullptr;
#else
    struct Entry {
        // Points to a string literal, so the returned name stays valid after the local table is
        // gone.
        const char* name;
        bool present;
    };
    // Weak references: an address is null when the library lacks the routine.
    const Entry entries[] = {
        {"zr_sta_arm", &zr_sta_arm != nullptr}, {"zr_set_sim", &zr_set_sim != nullptr},
        {"zr_get_sim", &zr_get_sim != nullptr}, {"zr_get_com", &zr_get_com != nullptr},
        {"zr_get_sts", &zr_get_sts != nullptr}, {"zr_get_ver", &zr_get_ver != nullptr},
        {"zr_get_prj", &zr_get_prj != nullptr}, {"zr_get_mod", &zr_get_mod != nullptr},
        {"zr_get_pmd", &zr_get_pmd != nullptr}, {"zr_get_jou", &zr_get_jou != nullptr},
        {"zr_get_agl", &zr_get_agl != nullptr}, {"zr_get_xyz", &zr_get_xyz != nullptr},
        {"zr_get_ypr", &zr_get_ypr != nullptr}, {"zr_get_lgh", &zr_get_lgh != nullptr},
        {"zr_get_tar", &zr_get_tar != nullptr}, {"zr_get_err", &zr_get_err != nullptr},
        {"zr_sav_sts", &zr_sav_sts != nullptr}, {"zr_get_sav", &zr_get_sav != nullptr},
        {"zr_get_idn", &zr_get_idn != nullptr}, {"zr_get_num", &zr_get_num != nullptr},
        {"zr_mon_pnt", &zr_mon_pnt != nullptr}, {"zr_get_dio", &zr_get_dio != nullptr},
        {"zr_get_key", &zr_get_key != nullptr},
    };
    // Table order decides the answer: if zr_get_ver and zr_get_key are both absent, zr_get_ver is
    // reported.
    for (const Entry& e : entries) {
        if (!e.present) return e.name;
    }
    return nullptr;
#endif
}

}  // namespace zr70::console
