// The teaching-point requests that the file routines run inside their own hold of the arm
// mutex, and the kind tables of the point routines. Internal to the library.
#pragma once

#include <cstdint>
#include <iterator>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"

namespace zrlib {

// Library result codes of the point routines' kind and mode arguments.
using zr70::kErrAddKind;
using zr70::kErrAttributeKind;
using zr70::kErrChangeKind;
using zr70::kErrDeleteKind;
using zr70::kErrNoProject;
using zr70::kErrPlaybackMode;
using zr70::kErrProfile;

// One kind argument and the command code it maps to.
struct KindCode {
    int32_t kind;
    int32_t code;
};

// ChangePointKind (zr_chg_pnt).
inline constexpr KindCode kChangePointKinds[] = {
    {0x7100, zr70::kCmdGoFirstPoint}, {0x7101, zr70::kCmdGoNextMain}, {0x7102, zr70::kCmdGoPreviousMain},
    {0x7103, zr70::kCmdGoLastPoint},  {0x7104, zr70::kCmdGoPointId},  {0x7105, zr70::kCmdKeepCurrentA},
    {0x7106, zr70::kCmdKeepCurrentB},
};

// AddPointKind (zr_add_pnt).
inline constexpr KindCode kAddPointKinds[] = {
    {0x7100, zr70::kCmdCpRecordAfter},    {0x7101, zr70::kCmdLinePointAfter},
    {0x7102, zr70::kCmdCpRecordBefore},   {0x7103, zr70::kCmdLinePointBefore},
    {0x7104, zr70::kCmdArcPoint1},        {0x7105, zr70::kCmdArcPoint2},
    {0x7106, zr70::kCmdArcPoint3},        {0x7107, zr70::kCmdCirclePoint1},
    {0x7108, zr70::kCmdCirclePoint2},     {0x7109, zr70::kCmdCirclePoint3},
    {0x710A, zr70::kCmdEachPointAfter},   {0x710B, zr70::kCmdEachPointBefore},
    {0x710C, zr70::kCmdNoapPointAfter},   {0x710D, zr70::kCmdNoapPointBefore},
    {0x710E, zr70::kCmdNoapArcPoint1},    {0x710F, zr70::kCmdNoapArcPoint2},
    {0x7110, zr70::kCmdNoapArcPoint3},    {0x7111, zr70::kCmdNoapCirclePoint1},
    {0x7112, zr70::kCmdNoapCirclePoint2}, {0x7113, zr70::kCmdNoapCirclePoint3},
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
    {kAttrTipSpeed, zr70::kCmdPointTipSpeed},
    {kAttrDwell, zr70::kCmdPointDwell},
    {kAttrProfile, zr70::kCmdPointProfile},
    {kAttrSecondSpeed, zr70::kCmdPointSecondSpeed},
    {kAttrJointAccuracy, zr70::kCmdPointJointAccuracy},
    {kAttrPositionAccuracy, zr70::kCmdPointPositionAccuracy},
    {kAttrJumpNumber, zr70::kCmdPointJumpNumber},
};

// DeletePointKind (zr_del_pnt); kind 0 deletes every key, one key deletion per key.
inline constexpr int32_t kDeleteAllKeys = 0;
inline constexpr KindCode kDeletePointKinds[] = {
    {kDeleteAllKeys, zr70::kCmdDeleteKey},
    {0x7500, zr70::kCmdDeleteStep},
    {0x7501, zr70::kCmdDeleteNextStep},
    {0x7502, zr70::kCmdDeleteKey},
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
