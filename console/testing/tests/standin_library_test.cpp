// The seam to the arm library: the table holds every zr_ routine of the
// export table bound to the library itself, and the stand-in records every
// call with its arguments, answers by the test's handlers, and gives the
// table back when it ends.
#include "console/testing/standin_library.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "console/core/arm_routines.hpp"
#include "console/core/error_log.hpp"
#include "zrlib/exports_table.hpp"

namespace zr70::console {
namespace {

using testing::StandInLibrary;
using testing::Writes;

// The seam's table and the library's export table hold the same zr_
// routines, checked when this test compiles as well as when it runs.
constexpr bool is_exported(std::string_view name) {
    for (const zrlib::ExportEntry& e : zrlib::kExportTable)
        if (name == e.name) return true;
    return false;
}
constexpr bool in_table(std::string_view name) {
    for (const char* n : kArmRoutineNames)
        if (name == n) return true;
    return false;
}
constexpr bool table_matches_exports() {
    for (const char* n : kArmRoutineNames)
        if (!is_exported(n)) return false;
    for (const zrlib::ExportEntry& e : zrlib::kExportTable) {
        const std::string_view name(e.name);
        if (name.substr(0, 3) == "zr_" && !in_table(name)) return false;
    }
    return true;
}
static_assert(table_matches_exports(), "every zr_ export is in the table, and nothing else");

TEST(ArmRoutines, TheTableHoldsEveryZrExportBoundToTheLibrary) {
    std::set<std::string> exported;
    for (const zrlib::ExportEntry& e : zrlib::kExportTable) {
        if (std::string(e.name).rfind("zr_", 0) == 0) exported.insert(e.name);
    }
    const std::set<std::string> table(std::begin(kArmRoutineNames), std::end(kArmRoutineNames));
    EXPECT_EQ(table, exported);
    EXPECT_EQ(table.size(), kArmRoutineCount);
    // Each entry bound to the routine of its name.
    const ArmRoutines& lib = LibraryRoutines();
#define ZR70_EXPECT_BOUND(name) EXPECT_EQ(lib.name, &::zr_##name) << #name;
    ZR70_ARM_ROUTINES(ZR70_EXPECT_BOUND)
#undef ZR70_EXPECT_BOUND
    EXPECT_EQ(Zr().get_com, &zr_get_com);
}

TEST(StandInLibrary, RecordsCallsAnswersByHandlersAndGivesTheTableBack) {
    {
        StandInLibrary lib;
        EXPECT_NE(Zr().get_com, &zr_get_com);
        lib.on.get_com = Writes(2);
        lib.on.set_sim = [](int32_t, int32_t speed) { return speed > 50 ? -1 : 0; };
        int32_t c = 0;
        EXPECT_EQ(Zr().get_com(3, &c), 0);
        EXPECT_EQ(c, 2);
        EXPECT_EQ(Zr().set_sim(3, 51), -1);
        EXPECT_EQ(Zr().set_sim(3, 5), 0);
        // Without a handler: the default result, the output untouched.
        float angles[7] = {1.0f};
        EXPECT_EQ(Zr().get_agl(3, angles), 0);
        EXPECT_EQ(angles[0], 1.0f);
        lib.SetDefaultResult(-1000);
        EXPECT_EQ(Zr().exe_hom(3, 1), -1000);
        EXPECT_EQ(Zr().set_prj(3, "line 7"), -1000);

        ASSERT_EQ(lib.calls().size(), 6u);
        EXPECT_EQ(lib.calls()[0].routine, "zr_get_com");
        EXPECT_EQ(lib.calls()[0].Number(0), 3);
        EXPECT_TRUE(lib.calls()[0].args[1].pointer);
        EXPECT_EQ(lib.Count("zr_set_sim"), 2);
        EXPECT_EQ(lib.CallsOf("zr_set_sim")[1].Number(1), 5);
        EXPECT_EQ(lib.CallsOf("zr_exe_hom")[0].Number(1), 1);
        EXPECT_EQ(lib.CallsOf("zr_set_prj")[0].Text(1), "line 7");
        // Reads that go through the seam see the stand-in too.
        lib.on.err_mes = [](int32_t, char* text) {
            std::strcpy(text, "stand-in text");
            return 0;
        };
        EXPECT_EQ(ErrorText(-5), QStringLiteral("stand-in text"));
        lib.Clear();
        EXPECT_TRUE(lib.calls().empty());
    }
    EXPECT_EQ(Zr().get_com, &zr_get_com);
}

}  // namespace
}  // namespace zr70::console
