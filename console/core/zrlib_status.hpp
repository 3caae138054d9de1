// The arm library's routines that the console's start-up and status loop call
// beyond those of zrlib/zrlib.h, declared with the library's signatures. They
// are weak references, so that the console links and starts against a library
// that lacks some of them; MissingConsoleRoutine() names the first one absent.
// The declarations match the library's own, so they are harmless once
// zrlib/zrlib.h declares the routines; defining ZRLIB_DECLARES_CONSOLE_ROUTINES
// there makes this block step aside altogether.
#pragma once

#include <cstdint>

#include "zrlib/zrlib.h"

#if !defined(ZRLIB_DECLARES_CONSOLE_ROUTINES)

extern "C" {

// The library's 124-byte status record; the console reads it as 31 words.
struct ArmStatus;

#define ZR70_CONSOLE_WEAK __attribute__((weak))

int32_t zr_sta_arm(int32_t arm) ZR70_CONSOLE_WEAK;
int32_t zr_set_sim(int32_t arm, int32_t speed) ZR70_CONSOLE_WEAK;
int32_t zr_get_sim(int32_t arm, int32_t* speed) ZR70_CONSOLE_WEAK;
int32_t zr_get_com(int32_t arm, int32_t* running) ZR70_CONSOLE_WEAK;
int32_t zr_get_sts(int32_t arm, ArmStatus* status) ZR70_CONSOLE_WEAK;
int32_t zr_get_ver(int32_t arm, float* version) ZR70_CONSOLE_WEAK;
int32_t zr_get_prj(int32_t arm, char* name) ZR70_CONSOLE_WEAK;

int32_t zr_get_mod(int32_t arm, int32_t* state) ZR70_CONSOLE_WEAK;
int32_t zr_get_pmd(int32_t arm, int32_t* mode) ZR70_CONSOLE_WEAK;
int32_t zr_get_jou(int32_t arm, int32_t* mode) ZR70_CONSOLE_WEAK;
int32_t zr_get_agl(int32_t arm, float angles[7]) ZR70_CONSOLE_WEAK;
int32_t zr_get_xyz(int32_t arm, float xyz[3]) ZR70_CONSOLE_WEAK;
int32_t zr_get_ypr(int32_t arm, float ypr[3]) ZR70_CONSOLE_WEAK;
int32_t zr_get_lgh(int32_t arm, float* length) ZR70_CONSOLE_WEAK;
int32_t zr_get_tar(int32_t arm, float target[22]) ZR70_CONSOLE_WEAK;
int32_t zr_get_err(int32_t arm, int32_t* error) ZR70_CONSOLE_WEAK;
int32_t zr_sav_sts(int32_t arm, int32_t words[8]) ZR70_CONSOLE_WEAK;
int32_t zr_get_sav(int32_t arm, int32_t* servo_on) ZR70_CONSOLE_WEAK;
int32_t zr_get_idn(int32_t arm, int32_t* id) ZR70_CONSOLE_WEAK;
int32_t zr_get_num(int32_t arm, int32_t* count) ZR70_CONSOLE_WEAK;
int32_t zr_mon_pnt(int32_t arm, TeachingPoint* point) ZR70_CONSOLE_WEAK;
int32_t zr_get_dio(int32_t arm, int32_t board, int32_t port, int32_t channel, int32_t* out) ZR70_CONSOLE_WEAK;
int32_t zr_get_key(int32_t arm, int32_t* key) ZR70_CONSOLE_WEAK;

#undef ZR70_CONSOLE_WEAK

}  // extern "C"

#endif

namespace zr70::console {

// The status record as the console reads it: 31 four-byte fields.
struct ArmStatusWords {
    int32_t words[31];
};
static_assert(sizeof(ArmStatusWords) == 124, "the library's status record is 124 bytes");
inline constexpr int kStatusAxisCountField = 2;   // third field: 6 or 7 axes
inline constexpr int kStatusExtendedIoField = 5;  // sixth field: non-zero with the extended I/O board

// The project name field (128 bytes) and the NUL that the library stores behind it.
inline constexpr int kProjectNameBytes = 128;
inline constexpr int kProjectNameBuffer = kProjectNameBytes + 1;

// Calls a routine of the library; a routine that the loaded library lacks is
// not called and answers kRoutineMissing, its outputs left as they were.
inline constexpr int32_t kRoutineMissing = -1;
template <class... Params, class... Args>
int32_t CallRoutine(int32_t (*routine)(Params...), Args... args) {
    return routine != nullptr ? routine(args...) : kRoutineMissing;
}

inline int32_t ReadArmStatus(int32_t arm, ArmStatusWords* status) {
    return CallRoutine(&zr_get_sts, arm, reinterpret_cast<ArmStatus*>(status));
}

// The name of the first routine of the start-up or the status loop that the
// loaded arm library lacks, or nullptr when it has them all.
const char* MissingConsoleRoutine();

}  // namespace zr70::console
