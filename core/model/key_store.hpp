// Nodes of the teaching-data store: point nodes, the per-slot list state, key nodes and JUMP
// record nodes. These live only in the core's memory (they hold pointers) and never cross the
// shared block; the records they carry (PointData, PointPose, JumpRecord) are the shared ones.
#pragma once

#include <cstdint>

#include "core/model/error_codes.hpp"
#include "core/model/records.hpp"

namespace zr70 {

// Result codes of the teaching-data store.
inline constexpr int32_t kTeachOk = 0;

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
