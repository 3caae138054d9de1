// Result codes of the operating-system layer: 0 success, negative failure.
#pragma once

namespace zr70::platform {

inline constexpr int kOk = 0;
inline constexpr int kErrArgument = -1;    // a name, number or size outside its range
inline constexpr int kErrScope = -2;       // ZR70_IPC_SCOPE holds characters or a length we refuse
inline constexpr int kErrSystem = -3;      // an operating-system call failed (errno tells which)
inline constexpr int kErrSize = -4;        // an existing shared object has another size
inline constexpr int kErrBusy = -5;        // the object is held by a live owner (a running host)
inline constexpr int kErrNotFound = -6;    // no such object or no host listening
inline constexpr int kErrTimeout = -7;     // the time limit ran out
inline constexpr int kErrPermission = -8;  // object or folder not owned by this user, or open to others
inline constexpr int kErrState = -9;       // the call does not fit the object's state
inline constexpr int kErrEnded = -10;      // a started program ended before it signalled readiness

}  // namespace zr70::platform
