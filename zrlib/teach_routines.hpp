// The teaching-point requests that the file routines run inside their own hold of the arm
// mutex, and the kind tables of the point routines. Internal to the library.
#pragma once

#include <cstdint>
#include <iterator>

namespace zrlib {

// Library result codes of the point routines' kind and mode arguments.
inline constexpr int32_t kErrPlaybackMode = -23;   // "Incorrect mode of playback motion"
inline constexpr int32_t kErrDeleteKind = -24;     // "Wrong Teaching point deletion type."
inline constexpr int32_t kErrAttributeKind = -25;  // "Wrong modification type for Teaching point attribution"
inline constexpr int32_t kErrProfile = -26;        // "Wrong attribution of registered point velocity profile"
inline constexpr int32_t kErrAddKind = -27;        // "Wrong data type for Teaching point"
inline constexpr int32_t kErrChangeKind = -28;     // "Wrong Teaching point operation type"
inline constexpr int32_t kErrNoProject = -40;      // "Project is not loaded"

// One kind argument and the command code it maps to.
struct KindCode {
    int32_t kind;
    int32_t code;
};

// ChangePointKind (zr_chg_pnt).
inline constexpr KindCode kChangePointKinds[] = {
    {0x7100, 20}, {0x7101, 66}, {0x7102, 67}, {0x7103, 35}, {0x7104, 68}, {0x7105, 71}, {0x7106, 70},
};

// AddPointKind (zr_add_pnt).
inline constexpr KindCode kAddPointKinds[] = {
    {0x7100, 28},  {0x7101, 29},  {0x7102, 65},  {0x7103, 64},  {0x7104, 701}, {0x7105, 702}, {0x7106, 703},
    {0x7107, 711}, {0x7108, 712}, {0x7109, 713}, {0x710A, 43},  {0x710B, 73},  {0x710C, 78},  {0x710D, 79},
    {0x710E, 704}, {0x710F, 705}, {0x7110, 706}, {0x7111, 714}, {0x7112, 715}, {0x7113, 716},
};

// PointAttributeKind (zr_set_pnt).
inline constexpr int32_t kAttrTipSpeed = 0x7300;
inline constexpr int32_t kAttrDwell = 0x7301;
inline constexpr int32_t kAttrProfile = 0x7302;
inline constexpr int32_t kAttrSecondSpeed = 0x7303;
inline constexpr int32_t kAttrJointAccuracy = 0x7304;
inline constexpr int32_t kAttrPositionAccuracy = 0x7305;
inline constexpr int32_t kAttrJumpNumber = 0x7306;
inline constexpr KindCode kPointAttributeKinds[] = {
    {kAttrTipSpeed, 24},    {kAttrDwell, 51},          {kAttrProfile, 46},
    {kAttrSecondSpeed, 47}, {kAttrJointAccuracy, 311}, {kAttrPositionAccuracy, 310},
    {kAttrJumpNumber, 312},
};

// DeletePointKind (zr_del_pnt); kind 0 deletes every key, one code 37 per key.
inline constexpr int32_t kDeleteAllKeys = 0;
inline constexpr KindCode kDeletePointKinds[] = {
    {kDeleteAllKeys, 37},
    {0x7500, 69},
    {0x7501, 36},
    {0x7502, 37},
};

// The code of a kind, or 0 when the table does not hold it.
template <std::size_t N>
constexpr int32_t code_of_kind(const KindCode (&table)[N], int32_t kind) {
    for (const KindCode& entry : table)
        if (entry.kind == kind) return entry.code;
    return 0;
}

// zr_ply_set and zr_act_pnt for callers that hold the arm mutex already (the mutex is recursive,
// so these take it once more around their one request).
int32_t ply_set_nolock(int32_t arm, int32_t index, int32_t* key);
int32_t act_pnt_nolock(int32_t arm, int32_t key);

}  // namespace zrlib
