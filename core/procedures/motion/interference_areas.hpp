// Interference areas: the 24 axis-aligned boxes of an arm slot, their definition commands
// (codes 230 to 236 of the teaching-data task) and the per-cycle test of the tip against them.
#pragma once

#include <cstdint>

#include "core/model/error_codes.hpp"
#include "core/model/records.hpp"
#include "core/state/slot_records.hpp"

namespace zr70 {

struct CoreSlot;

// Kinds of define_cube; 1 to 16 are also the state bit each sets.
inline constexpr int32_t kCubeDefineNumbers = 1;  // both corners from the request
inline constexpr int32_t kCubeDefineUpper = 2;    // upper corner := tip
inline constexpr int32_t kCubeDefineLower = 4;    // lower corner := tip
inline constexpr int32_t kCubeDefineCentre = 8;   // centre := tip
inline constexpr int32_t kCubeDefineSides = 16;   // side lengths from the request
inline constexpr int32_t kCubeDefineComment = 32;

// What a definition command brings along.
struct CubeDefinition {
    float position[3];           // request bytes 92 to 103: upper corner or side lengths, mm
    float orientation[3];        // request bytes 104 to 115: lower corner, mm
    char comment[kCommentSize];  // request bytes 516 to 547
    float tip[3];                // the current tip position, mm
};

// The operations on a table, free of the core's records.
int32_t define_cube(CubeTable& table, int n, int type, const CubeDefinition& def);
int32_t clear_cube(CubeTable& table, int n);
int32_t enable_cube(CubeTable& table, int n, int on);
int32_t read_cube(const CubeTable& table, int n, CubeInfo* out);
// 1 << n when area n takes part in the test and contains tip, else 0.
int32_t cube_contains_tcp(const CubeTable& table, int n, const float tip[3]);
// Bits of the areas the tip has newly entered since the previous call.
int32_t check_cubes(CubeTable& table, const float tip[3]);

// The same on a slot of the core: definitions take their numbers and comment from the slot's
// command block and the tip from its current pose.
int32_t define_cube(CoreSlot& s, int n, int type);
int32_t clear_cube(CoreSlot& s, int n);
int32_t enable_cube(CoreSlot& s, int n, int on);
// Code 236: area n into the slot's rep_cube.
int32_t publish_cube(CoreSlot& s, int n);
int32_t cube_contains_tcp(CoreSlot& s, int n);
// Once per control cycle (task 6): the bits of the areas newly entered. A cycle that meets a
// definition in progress skips the test and catches an entry on the next cycle.
int32_t check_cubes(CoreSlot& s);

// Codes 230 to 236 as the teaching-data task runs them, with a0 and a1 of the slot's command
// block; the result for the error word. Other codes: -1001.
int32_t run_cube_command(CoreSlot& s, int code);

}  // namespace zr70
