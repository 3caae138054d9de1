// Records that cross the arm's shared block or a file: poses, teaching points, jump records,
// interference areas, offsets, the machine parameters and the control parameters.
// Plain standard-layout structs of int32_t, float and char only; every size and offset is pinned,
// because the library, the core and the stored files all rely on the byte layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/model/parameter_entries.hpp"

namespace zr70 {

// ---------------------------------------------------------------------------------------------
// Sizes of the system

inline constexpr int kArmSlots = 2;   // slots a core keeps (it serves slot 0 only)
inline constexpr int kArmCount = 16;  // arm numbers 0 to 15
inline constexpr int kAxisCount = 7;  // S1, S2, S3, E1, E2, W1, W2
inline constexpr int kBlockSize = 36864;
inline constexpr int kAreaSize = 9216;

// Radians per joint encoder count (819200 counts per revolution): this nine-digit literal, not a
// computed 2*pi/819200.
inline constexpr double kRadPerCount = 7.66990394e-6;

// ---------------------------------------------------------------------------------------------
// ArmPose: 25 floats, one pose of the arm. Words 0..6 joint angles (rad), 7..9 tip position in the
// base frame (mm), 10..18 hand rotation row by row (word 10 + 3*i + j = row i, column j; column j is
// the base-frame direction of hand axis j), 19..24 six further floats carried with every copy.

inline constexpr int kPoseWords = 25;
inline constexpr int kPoseJointsWord = 0;
inline constexpr int kPosePositionWord = 7;
inline constexpr int kPoseRotationWord = 10;
inline constexpr int kPoseExtraWord = 19;

struct ArmPose {
    union {
        float word[kPoseWords];
        struct {
            float joints[kAxisCount];  // rad
            float position[3];         // mm
            float rotation[9];         // row by row
            float extra[6];
        };
    };
};
static_assert(std::is_standard_layout_v<ArmPose> && std::is_trivially_copyable_v<ArmPose>);
static_assert(sizeof(ArmPose) == 100);
static_assert(offsetof(ArmPose, joints) == 0);
static_assert(offsetof(ArmPose, position) == 28);
static_assert(offsetof(ArmPose, rotation) == 40);
static_assert(offsetof(ArmPose, extra) == 76);

// ---------------------------------------------------------------------------------------------
// Teaching points

// Point kinds (PointData::kind).
inline constexpr int32_t kPointKindOutput = 0;  // no motion of its own; sets or clears outputs
inline constexpr int32_t kPointKindPtp = 1;     // position-only point
inline constexpr int32_t kPointKindNoap = 2;    // point with a stored tip pose

// InterpolationType values (PointData::interpolation).
inline constexpr int32_t kInterpOutput = 15;  // kind-0 points
inline constexpr int32_t kInterpCircle = 16;  // "CIRCLE"
inline constexpr int32_t kInterpArc = 17;     // "ARC"
inline constexpr int32_t kInterpLine = 18;    // "LINE"
inline constexpr int32_t kInterpEach = 21;    // "EACH"

// VelocityProfile values (PointData::profile).
inline constexpr int32_t kProfileLine = 0;      // "Line"
inline constexpr int32_t kProfileStartUp = 1;   // "StartUp"
inline constexpr int32_t kProfileShutDown = 2;  // "ShutDown"
inline constexpr int32_t kProfileTrap = 3;      // "Trap"

// PointData: 84 bytes, 21 four-byte words.
struct PointData {
    float joints[kAxisCount];  // rad, S1 to W2
    float speed;               // tip speed, mm/s
    float second_speed;        // orientation speed rad/s, or the joint speed of an each-axis point
    int32_t kind;              // kPointKind*
    int32_t interpolation;     // InterpolationType
    int32_t profile;           // VelocityProfile 0 to 3
    int32_t dwell_10ms;        // dwell time in 10 ms units
    int32_t number;            // point number, given by renumbering
    int32_t id;                // ID attribute
    int32_t output_word;       // digital-output word of the point
    int32_t tolerances;        // two in-position tolerances x 10: high 16 bits (code 310), low 16 (code 311)
    int32_t jump_number;       // JumpRecord number, 0 none
    int32_t startup_time;      // start-up time of the velocity profile
    int32_t shutdown_time;     // shut-down time of the velocity profile
    int32_t reserved;          // zero
};
static_assert(std::is_standard_layout_v<PointData> && std::is_trivially_copyable_v<PointData>);
static_assert(sizeof(PointData) == 84);
static_assert(offsetof(PointData, joints) == 0);
static_assert(offsetof(PointData, speed) == 28);
static_assert(offsetof(PointData, second_speed) == 32);
static_assert(offsetof(PointData, kind) == 36);
static_assert(offsetof(PointData, interpolation) == 40);
static_assert(offsetof(PointData, profile) == 44);
static_assert(offsetof(PointData, dwell_10ms) == 48);
static_assert(offsetof(PointData, number) == 52);
static_assert(offsetof(PointData, id) == 56);
static_assert(offsetof(PointData, output_word) == 60);
static_assert(offsetof(PointData, tolerances) == 64);
static_assert(offsetof(PointData, jump_number) == 68);
static_assert(offsetof(PointData, startup_time) == 72);
static_assert(offsetof(PointData, shutdown_time) == 76);
static_assert(offsetof(PointData, reserved) == 80);

// PointPose: 48 bytes, tip position then the rotation in ArmPose order.
struct PointPose {
    float position[3];  // mm
    float rotation[9];  // row by row
};
static_assert(std::is_standard_layout_v<PointPose> && std::is_trivially_copyable_v<PointPose>);
static_assert(sizeof(PointPose) == 48);
static_assert(offsetof(PointPose, position) == 0);
static_assert(offsetof(PointPose, rotation) == 12);

// Comment texts are 32 characters, not terminated when all 32 are used.
inline constexpr int kCommentSize = 32;

// ---------------------------------------------------------------------------------------------
// JUMP records

// JumpCondition: 28 bytes, seven 32-bit words.
struct JumpCondition {
    int32_t flags;         // bits 24..31 enable, 16..23 command, 8..15 input logic, 0..7 input word
    int32_t unused1;       // not used by the core
    int32_t input_mask;    // holds when every bit of the mask is 1 in the processed input word
    int32_t timeout_10ms;  // wait time-out in 10 ms units; 0 waits without limit
    int32_t target_key;
    int32_t target_id;  // target point ID attribute
    int32_t unused6;    // not used by the core
};
static_assert(std::is_standard_layout_v<JumpCondition> && std::is_trivially_copyable_v<JumpCondition>);
static_assert(sizeof(JumpCondition) == 28);
static_assert(offsetof(JumpCondition, flags) == 0);
static_assert(offsetof(JumpCondition, unused1) == 4);
static_assert(offsetof(JumpCondition, input_mask) == 8);
static_assert(offsetof(JumpCondition, timeout_10ms) == 12);
static_assert(offsetof(JumpCondition, target_key) == 16);
static_assert(offsetof(JumpCondition, target_id) == 20);
static_assert(offsetof(JumpCondition, unused6) == 24);

// Fields of JumpCondition::flags.
constexpr int32_t jump_enable(int32_t flags) {
    return (static_cast<uint32_t>(flags) >> 24) & 0xFF;
}
constexpr int32_t jump_command(int32_t flags) {
    return (static_cast<uint32_t>(flags) >> 16) & 0xFF;
}
constexpr int32_t jump_logic(int32_t flags) {
    return (static_cast<uint32_t>(flags) >> 8) & 0xFF;
}
constexpr int32_t jump_input_word(int32_t flags) {
    return static_cast<uint32_t>(flags) & 0xFF;
}

// Commands (bits 16..23).
inline constexpr int32_t kJumpAlways = 1;        // jump unconditionally
inline constexpr int32_t kJumpIf = 2;            // jump when the input condition holds
inline constexpr int32_t kJumpWaitThenJump = 3;  // wait for the condition (or time-out), then jump
inline constexpr int32_t kJumpWaitContinue = 4;  // wait for the condition, then continue
// Input logic (bits 8..15).
inline constexpr int32_t kJumpLevelOn = 1;
inline constexpr int32_t kJumpLevelOff = 2;
inline constexpr int32_t kJumpRisingEdge = 4;
inline constexpr int32_t kJumpFallingEdge = 8;
// Input word (bits 0..7).
inline constexpr int32_t kJumpSystemInputs = 0;
inline constexpr int32_t kJumpUserInputs = 1;

inline constexpr int kJumpConditions = 8;

// JumpRecord: 228 bytes, the JUMP number then eight conditions.
struct JumpRecord {
    int32_t number;  // greater than 0
    JumpCondition conditions[kJumpConditions];
};
static_assert(std::is_standard_layout_v<JumpRecord> && std::is_trivially_copyable_v<JumpRecord>);
static_assert(sizeof(JumpRecord) == 228);
static_assert(offsetof(JumpRecord, number) == 0);
static_assert(offsetof(JumpRecord, conditions) == 4);

// ---------------------------------------------------------------------------------------------
// Interference areas

inline constexpr int kCubeCount = 24;  // areas 0 to 23 per arm

// Definition state bits (CubeInfo::state).
inline constexpr int32_t kCubeByNumbers = 1;
inline constexpr int32_t kCubeUpperTaught = 2;
inline constexpr int32_t kCubeLowerTaught = 4;
inline constexpr int32_t kCubeCentreTaught = 8;
inline constexpr int32_t kCubeSidesSet = 16;

// CubeInfo: 64 bytes. For a centre-and-sides area `upper` holds the side lengths, `lower` the centre.
struct CubeInfo {
    int32_t enabled;  // 1 on, 0 off
    int32_t state;    // kCube* bits
    float upper[3];   // mm
    float lower[3];   // mm
    char comment[kCommentSize];
};
static_assert(std::is_standard_layout_v<CubeInfo> && std::is_trivially_copyable_v<CubeInfo>);
static_assert(sizeof(CubeInfo) == 64);
static_assert(offsetof(CubeInfo, enabled) == 0);
static_assert(offsetof(CubeInfo, state) == 4);
static_assert(offsetof(CubeInfo, upper) == 8);
static_assert(offsetof(CubeInfo, lower) == 20);
static_assert(offsetof(CubeInfo, comment) == 32);

// ---------------------------------------------------------------------------------------------
// Offsets

// Vectors of an OffsetSet, in order; bit k of the kind refers to vector k.
inline constexpr int kOffsetTipAbsolute = 0;
inline constexpr int kOffsetTipRelative = 1;
inline constexpr int kOffsetBaseAbsolute = 2;
inline constexpr int kOffsetBaseRelative = 3;
inline constexpr int kOffsetPathAbsolute = 4;
inline constexpr int kOffsetPathRelative = 5;
inline constexpr int kOffsetVectors = 6;

// OffsetSet: 76 bytes, kind bits then six x, y, z vectors in mm.
struct OffsetSet {
    int32_t kind;
    float vectors[kOffsetVectors][3];
};
static_assert(std::is_standard_layout_v<OffsetSet> && std::is_trivially_copyable_v<OffsetSet>);
static_assert(sizeof(OffsetSet) == 76);
static_assert(offsetof(OffsetSet, kind) == 0);
static_assert(offsetof(OffsetSet, vectors) == 4);

// ---------------------------------------------------------------------------------------------
// Prm: the 720-byte machine parameter block, 180 four-byte entries. Entries 0 to 165 are floats,
// 166 to 179 int32; the last seven are spa[0] to spa[6]. Angles in rad, angular speeds in rad/s,
// lengths in mm, linear speeds in mm/s (entries 108 and 160 are kept in degrees). The core addresses
// the entries by number, so the record is indexed; parameter_entries.hpp names the first entry of
// each group.

struct Prm {
    union {
        float f[kPrmEntries];
        int32_t i[kPrmEntries];
    };

    float& entry(int n) { return f[n]; }
    float entry(int n) const { return f[n]; }
    int32_t& int_entry(int n) { return i[n]; }
    int32_t int_entry(int n) const { return i[n]; }
    int32_t& spa(int k) { return i[kPrmSpaFirst + k]; }
    int32_t spa(int k) const { return i[kPrmSpaFirst + k]; }
};
static_assert(std::is_standard_layout_v<Prm> && std::is_trivially_copyable_v<Prm>);
static_assert(sizeof(Prm) == 720);
static_assert(offsetof(Prm, f) == 0 && offsetof(Prm, i) == 0);

// ArmParameters: the 724-byte record a client reads: radians per encoder count of S1, then prm.
struct ArmParameters {
    float rad_per_count;
    Prm prm;
};
static_assert(std::is_standard_layout_v<ArmParameters> && std::is_trivially_copyable_v<ArmParameters>);
static_assert(sizeof(ArmParameters) == 724);
static_assert(offsetof(ArmParameters, rad_per_count) == 0);
static_assert(offsetof(ArmParameters, prm) == 4);

// ---------------------------------------------------------------------------------------------
// ControlParams: the 636-byte control-parameter block of force control, 159 float words. Words
// 12..47 hold the 6 x 6 calibration block, the control step derives its pseudo-inverse into words
// 48..95 (8 rows of 6); word 141 is the rate of the override ramp. Other words keep their defaults.

inline constexpr int kControlWords = 159;
inline constexpr int kControlCalibrationWord = 12;
inline constexpr int kControlCalibrationWords = 36;
inline constexpr int kControlInverseWord = 48;
inline constexpr int kControlInverseWords = 48;
inline constexpr int kControlRampRateWord = 141;

struct ControlParams {
    union {
        float word[kControlWords];
        struct {
            float head[12];                               // words 0..11
            float calibration[kControlCalibrationWords];  // words 12..47
            float inverse[kControlInverseWords];          // words 48..95
            float middle[45];                             // words 96..140
            float override_ramp_rate;                     // word 141
            float tail[17];                               // words 142..158
        };
    };
};
static_assert(std::is_standard_layout_v<ControlParams> && std::is_trivially_copyable_v<ControlParams>);
static_assert(sizeof(ControlParams) == 636);
static_assert(offsetof(ControlParams, word) == 0);
static_assert(offsetof(ControlParams, head) == 0);
static_assert(offsetof(ControlParams, calibration) == 4 * kControlCalibrationWord);
static_assert(offsetof(ControlParams, inverse) == 4 * kControlInverseWord);
static_assert(offsetof(ControlParams, middle) == 4 * 96);
static_assert(offsetof(ControlParams, override_ramp_rate) == 4 * kControlRampRateWord);
static_assert(offsetof(ControlParams, tail) == 4 * 142);

}  // namespace zr70
