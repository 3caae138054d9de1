// The start token that the arm library passes to the simulator host as its
// first argument. It is not a secret: it only keeps people from starting a host
// by hand. The library and the host include this one definition.
#pragma once

#include <cstddef>

namespace zr70 {

inline constexpr char kSimhostStartToken[] = "ZR70SimRun";
static_assert(sizeof(kSimhostStartToken) == 10 + 1, "the start token has ten characters");

}  // namespace zr70
