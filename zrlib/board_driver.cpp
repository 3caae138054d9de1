// Controller-board routines of the arm library. A board would carry the
// controllers of an arm pair behind a kernel driver; this platform has no such
// driver, so the board path always ends at its first step and the simulator
// host remains the only way to an arm.
#include "core/model/error_codes.hpp"
#include "zrlib/zrlib.h"

// Opening the pair's device is the step that fails: no device is recorded, no
// bit of the opened-board set is taken and the block view stays the shared
// block. The arm is not used, so any arm number is harmless.
extern "C" int32_t WinRTinit(int32_t /*arm*/) {
    return zr70::kErrOpenDevice;
}

// With no board opened there is no first range to unmap, which is where the
// close reports its first failure.
extern "C" int32_t WinRTabort(int32_t /*arm*/) {
    return zr70::kErrUnmapFirstRange;
}
