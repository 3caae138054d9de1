// Binding the script's routines by name: from the arm library beside the
// program, each at its first call and once.
#include "sample/democlient/arm_routines.hpp"

#include <gtest/gtest.h>

#include <set>

namespace zr70::demo {
namespace {

// Checks name lookup at three levels: the table of names, the library lookup by name, and
// RoutineBinding, which puts a cache in front of a resolver passed to it. Putting the names in a
// set drops duplicates, so a size of 17 proves 17 distinct names.
TEST(ArmRoutines, NamesAreTheSeventeenExportsOfTheScript) {
    const std::set<std::string> names(kRoutineNames.begin(), kRoutineNames.end());
    EXPECT_EQ(names.size(), 17u);
    EXPECT_STREQ(RoutineName(Routine::IniSys), "zr_ini_sys");
    EXPECT_STREQ(RoutineName(Routine::MovXYZ0), "zr_mov_XYZ0");
    EXPECT_STREQ(RoutineName(Routine::ExtArm), "zr_ext_arm");
    EXPECT_STREQ(RoutineName(Routine::TerSys), "zr_ter_sys");
}

TEST(ArmRoutines, TheArmLibraryBesideTheProgramAnswersByName) {
    std::string error;
    EXPECT_NE(ResolveFromArmLibrary("zr_opn_arm", &error), nullptr) << error;
    EXPECT_EQ(ResolveFromArmLibrary("zr_no_such_routine", &error), nullptr);
    // The message carries both the routine and the library name; the script shows a binding's
    // error text in its box unchanged.
    EXPECT_EQ(error, "Can't find entry point zr_no_such_routine in libzrlib.so");
}

TEST(ArmRoutines, EachRoutineIsLookedUpAtItsFirstCallOnly) {
    int lookups = 0;
    // Only the address of stand_in matters: the test compares it and does not call it.
    static int32_t stand_in = 0;
    RoutineBinding binding([&](const char* name, std::string* error) -> void* {
        ++lookups;
        if (std::string(name) == "zr_exe_axs") return &stand_in;
        *error = std::string("missing ") + name;
        return nullptr;
    });
    // Constructing the binding must not resolve anything.
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(binding.Get(Routine::ExeAxs), &stand_in);
    EXPECT_EQ(binding.Get(Routine::ExeAxs), &stand_in);
    // The second Get was answered from the kept address.
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(binding.Get(Routine::GetAgl), nullptr);
    EXPECT_EQ(binding.error(), "missing zr_get_agl");
}

}  // namespace
}  // namespace zr70::demo
