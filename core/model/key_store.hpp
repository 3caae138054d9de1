// Nodes of the teaching-data store: point nodes, the per-slot list state, key nodes and JUMP
// record nodes. These live only in the core's memory (they hold pointers) and never cross the
// shared block; the records they carry (PointData, PointPose, JumpRecord) are the shared ones.
#pragma once

#include <cstdint>

#include "core/model/records.hpp"

namespace zr70 {

// Result codes of the teaching-data store.
inline constexpr int32_t kTeachOk = 0;
inline constexpr int32_t kErrCommandFormat = -1001;      // index or argument out of range
inline constexpr int32_t kErrCommandInvalid = -1003;     // "Command invalid"
inline constexpr int32_t kErrGenerationBlocked = -1039;  // "Generation not allowed for keeping ..."
inline constexpr int32_t kErrNoMemory = -1040;           // "Memory allocation failure"
inline constexpr int32_t kErrPriorNeeded = -1041;        // "Prior procedure needed to issue this command"
inline constexpr int32_t kErrArcDesignation = -1042;     // "Wrong designation for circle or arc"
inline constexpr int32_t kErrNoNext = -1043;             // "Next pointer not exist"
inline constexpr int32_t kErrNoPrevious = -1044;         // "Previous pointer not exists"
inline constexpr int32_t kErrNoPlaybackData = -1046;     // "Playback data not existed"
inline constexpr int32_t kErrNotFound = -1047;           // "Failed to find playback data"
inline constexpr int32_t kErrReplaced = -1048;           // "Accepted as replace command"
inline constexpr int32_t kErrPointerAccident = -1049;    // "Accident of pointer management"
inline constexpr int32_t kErrOutOfRange = -1051;         // "Designated parameter exceeded ..."
inline constexpr int32_t kErrRmrcRange = -1062;          // "Exceeding RMRC controllable range"
inline constexpr int32_t kErrNoKeyData = -1101;          // "Teaching data for specified key not exist"
inline constexpr int32_t kErrKeyChange = -1103;          // "Cannot change the key of Teaching data."
inline constexpr int32_t kErrKeyIndex = -1249;           // "Wrong designating number of key acquisition"
inline constexpr int32_t kErrKeyNumber = -1250;          // key missing or number in use
inline constexpr int32_t kErrNoJumpData = -1251;         // "Designated teaching point doesn't have JUMP data"
inline constexpr int32_t kErrJumpIndex = -1252;          // no JUMP record at that index
inline constexpr int32_t kErrIdNoJump = -1253;           // no point with that ID (or no key)
inline constexpr int32_t kErrJumpMissing = -1254;   // "JUMP data set in teaching point attribute not found"
inline constexpr int32_t kErrJumpParam = -1255;     // bad JUMP number or point ID
inline constexpr int32_t kErrJumpKeyParam = -1256;  // bad key for a JUMP query

// One teaching point. The main node of an ARC or CIRCLE holds its first auxiliary node in `aux`,
// which holds the second; auxiliary nodes have no previous or next node.
struct PointNode {
    PointNode* prev = nullptr;
    PointNode* aux = nullptr;
    PointNode* next = nullptr;
    PointPose* pose = nullptr;  // only NOAP points carry one
    PointData data{};
    char* comment = nullptr;  // kCommentSize + 1 bytes, zero-terminated, or none
};

// The list state of one slot, also kept (possibly older) in the slot's active KeyNode.
struct TeachListState {
    PointNode* current = nullptr;
    PointNode* head = nullptr;
    PointNode* tail = nullptr;
    PointNode* cursor = nullptr;  // renumbering cursor: last node numbered
    int32_t count = 0;            // every node of the list, auxiliary nodes included
};

// A JUMP record as allocated: the record followed by the link to the next record of its key.
struct JumpNode {
    JumpRecord record{};
    JumpNode* next = nullptr;
};

// One key: a numbered teaching-point list and its JUMP records (newest first).
struct KeyNode {
    int32_t number = 0;
    TeachListState list;
    JumpNode* jumps = nullptr;
    KeyNode* next = nullptr;
};

}  // namespace zr70
