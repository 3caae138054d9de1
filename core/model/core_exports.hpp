// The core's exports by ordinal: the host binds ordinals 1 to 4 through this
// table (by the names in it); the ordinals are fixed.
#pragma once

#include <array>

namespace zr70 {

struct CoreExport {
    int ordinal;
    const char* name;
};

inline constexpr std::array<CoreExport, 7> kCoreExports = {{
    {1, "ini_sys"},
    {2, "ter_sys"},
    {3, "req_int"},
    {4, "set_arm"},
    {5, "db_get_cnt"},
    {6, "db_set_sim"},
    {7, "db_get_dbv"},
}};

using CoreEntry0 = int (*)();
using CoreEntry1 = int (*)(int);

}  // namespace zr70
