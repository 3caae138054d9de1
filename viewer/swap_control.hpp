// Swap interval of the current GLX context, so that the frames drawn wait for
// the display, and the display's rate, at which the viewer paces its loop.
#pragma once

#include <cstdint>

namespace zr70::viewer {

// Asks for a swap interval of 1 through GLX_EXT_swap_control or
// GLX_MESA_swap_control. Returns 0 when set, -1 when the platform offers neither.
int32_t request_swap_interval_one();

// The display's refresh rate in frames a second through GLX_OML_sync_control,
// or 0 when the platform does not tell.
double display_rate_hz();

}  // namespace zr70::viewer
