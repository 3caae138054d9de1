// The console's table of the arm library's routines and its binding.
#include "console/core/arm_routines.hpp"

namespace zr70::console {
namespace {

// Fills a table of function pointers by expanding the routine list once per name, so a routine
// added to the list is bound without a change here. The installed table starts as a copy of the
// library's.
ArmRoutines bind_library() {
    ArmRoutines r;
#define ZR70_BIND_ROUTINE(name) r.name = &::zr_##name;
    ZR70_ARM_ROUTINES(ZR70_BIND_ROUTINE)
#undef ZR70_BIND_ROUTINE
    return r;
}

ArmRoutines& current() {
    static ArmRoutines routines = LibraryRoutines();
    return routines;
}

}  // namespace

const ArmRoutines& LibraryRoutines() {
    static const ArmRoutines routines = bind_library();
    return routines;
}

const ArmRoutines& Zr() {
    return current();
}

// The old table is copied out before the overwrite, so a caller can put it back later. References
// obtained from Zr() see the new routines at once.
ArmRoutines SetArmRoutines(const ArmRoutines& routines) {
    const ArmRoutines previous = current();
    current() = routines;
    return previous;
}

}  // namespace zr70::console
