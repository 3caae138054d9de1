// Keys and JUMP records of the teaching-data store: the key list shared by both slots, each slot's
// active key, and the JUMP records every key owns. Allocations and releases are traced on the
// host's console with the live count.
#include <cstdio>

#include "core/model/teach_store.hpp"

namespace zr70 {

namespace {
// The format must take exactly one int. The flush brings each line out at once instead of leaving
// it in the buffer.
void trace(const char* format, int32_t count) {
    std::printf(format, static_cast<int>(count));
    std::fflush(stdout);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Key helpers

KeyNode* TeachStore::find_key(int32_t k) const {
    for (KeyNode* n = keys_; n != nullptr; n = n->next)
        if (n->number == k) return n;
    return nullptr;
}

// The list of a key: the live state of a slot that has it active (its stored copy may be older
// and may still name nodes that the slot has freed since), else the stored copy.
const TeachListState& TeachStore::key_list(int slot, const KeyNode* key) const {
    // The slot asked for goes first, then the other one; an invalid slot number still gets slot
    // 0's live state or the stored copy.
    const int other = slot == 0 ? 1 : 0;
    if (slot_ok(slot) && slots_[slot].active_key == key->number) return slots_[slot].list;
    if (slots_[other].active_key == key->number) return slots_[other].list;
    return key->list;
}

// Allocates before anything is changed, so a failure leaves the store as it was. The number k must
// be free, since neither this nor link_key looks for a duplicate.
int32_t TeachStore::create_key(int slot, int32_t k) {
    KeyNode* node = allocate<KeyNode>();
    if (node == nullptr) return kErrNoMemory;
    link_key(slot, node, k);
    return kTeachOk;
}

// The new key takes over the slot's present list and becomes its active key. It goes to the front,
// and key_at_index relies on that newest-first order.
void TeachStore::link_key(int slot, KeyNode* node, int32_t k) {
    node->number = k;
    node->list = slots_[slot].list;
    node->next = keys_;
    keys_ = node;
    slots_[slot].active_key = k;
    ++key_total_;
    trace("aloclist:%d\n", ++live_keys_);
}

// The caller must have unlinked the record from its key already.
void TeachStore::free_jump(JumpNode* node) {
    delete node;
    trace("freejump:%d\n", --live_jumps_);
}

// Frees the key and the JUMP records it owns, but not its points; delete_key calls teach_clear for
// those first. An unknown number changes nothing. Walking by the address of the link lets the
// first key be unlinked like any other.
void TeachStore::remove_key(int32_t k) {
    KeyNode** link = &keys_;
    while (*link != nullptr && (*link)->number != k) link = &(*link)->next;
    KeyNode* node = *link;
    if (node == nullptr) return;
    *link = node->next;
    while (node->jumps != nullptr) {
        JumpNode* j = node->jumps;
        node->jumps = j->next;
        free_jump(j);
    }
    delete node;
    trace("freelist:%d\n", --live_keys_);
    if (--key_total_ <= 0) {
        key_total_ = 0;
        keys_ = nullptr;
    }
}

// Writes the slot's live list back to its key. This has to happen before the slot turns to another
// key, or the changes made since the last save would be lost.
void TeachStore::save_key_state(int slot) {
    if (!slot_ok(slot)) return;
    const Slot& s = slots_[slot];
    if (s.active_key == 0) return;
    if (KeyNode* node = find_key(s.active_key)) node->list = s.list;
}

// For k other than 0 the result is k itself if it is free and -1 if it is taken. For k = 0 it is
// the lowest free number: with keys 1, 2 and 4 it returns 3.
int32_t TeachStore::check_key_number(int32_t k) const {
    if (k != 0) return find_key(k) == nullptr ? k : -1;
    int32_t n = 1;
    while (find_key(n) != nullptr) ++n;
    return n;
}

// Returns 0 only when a key was loaded. Selecting 0 empties the slot and still returns -1, and an
// unknown number leaves the slot on its present key.
int32_t TeachStore::select_key(int slot, int32_t k) {
    if (!slot_ok(slot)) return -1;
    save_key_state(slot);
    Slot& s = slots_[slot];
    if (k == 0) {
        s.list = TeachListState{};
        s.active_key = 0;
        return -1;
    }
    const KeyNode* node = find_key(k);
    if (node == nullptr) return -1;
    // Read through key_list because the other slot may hold a newer state than the stored copy.
    // active_key must change afterwards: set first, it would make key_list return this slot's old
    // list.
    s.list = key_list(slot, node);
    s.active_key = k;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Key operations

int32_t TeachStore::renumber_key(int slot, int32_t k) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    if (k < 0) return kErrNoKeyData;
    if (k == 0) return kErrKeyChange;  // key 0 means "none" and can never be a key's number
    Slot& s = slots_[slot];
    // Tested before the search for duplicates, which would otherwise find the key itself and
    // refuse.
    if (k == s.active_key) return kTeachOk;
    if (s.active_key == 0 || find_key(k) != nullptr) return kErrKeyNumber;
    KeyNode* node = find_key(s.active_key);
    if (node == nullptr) return kErrKeyNumber;
    const int32_t old_number = s.active_key;
    node->number = k;
    // Both slots may have the key active, so each must follow the new number or it would name a
    // key that no longer exists.
    for (Slot& each : slots_)
        if (each.active_key == old_number) each.active_key = k;
    return kTeachOk;
}

int32_t TeachStore::key_at_index(int slot, int32_t n) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    if (n < 0 || n >= key_total_) return kErrKeyIndex;
    // The list holds the newest key first; n counts from the oldest.
    int32_t from_front = key_total_ - 1 - n;
    // With keys created as 5, 7, 9 the list reads 9, 7, 5; n = 0 gives from_front = 2 and so key
    // 5. Renumbering a key does not change its place.
    const KeyNode* node = keys_;
    while (node != nullptr && from_front-- > 0) node = node->next;
    return node != nullptr ? node->number : kErrKeyIndex;
}

// The key is selected first because teach_clear works on a slot, not on a key. Afterwards the slot
// returns to its former key, or to none if that was the one deleted. An unknown k also gives
// kTeachOk.
int32_t TeachStore::delete_key(int slot, int32_t k) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    save_key_state(slot);
    const int32_t remembered = slots_[slot].active_key == k ? 0 : slots_[slot].active_key;
    if (select_key(slot, k) == 0) {
        teach_clear(slot);
        remove_key(k);
    }
    select_key(slot, remembered);
    return kTeachOk;
}

int32_t TeachStore::active_key(int slot) {
    if (!slot_ok(slot)) return 0;
    return slots_[slot].active_key;
}

int32_t TeachStore::key_count() {
    return key_total_;
}

// ---------------------------------------------------------------------------------------------
// JUMP records

int32_t TeachStore::jump_record_of(int slot, int32_t k, int32_t n, const JumpRecord*& out) const {
    // The slot must be checked by the caller, as k = 0 reads its active key. On success out points
    // into the store and holds only as long as the record exists, so the callers copy it at once.
    // A missing key and a missing record give the same code.
    out = nullptr;
    if (n <= 0) return kErrNoJumpData;
    if (k == 0) {
        if (slots_[slot].active_key == 0) return kErrNoKeyData;
        k = slots_[slot].active_key;
    }
    if (keys_ == nullptr) return kErrNoPlaybackData;
    const KeyNode* key = find_key(k);
    if (key == nullptr) return kErrJumpMissing;
    for (const JumpNode* j = key->jumps; j != nullptr; j = j->next) {
        if (j->record.number == n) {
            out = &j->record;
            return kTeachOk;
        }
    }
    return kErrJumpMissing;
}

int32_t TeachStore::find_jump_record(int slot, int32_t k, int32_t n, JumpRecord& out) {
    // Cleared before any test, so the caller gets an empty record on every failure.
    out = JumpRecord{};
    if (!slot_ok(slot)) return kErrCommandFormat;
    const JumpRecord* rec = nullptr;
    int32_t r = jump_record_of(slot, k, n, rec);
    if (rec != nullptr) out = *rec;
    return r;
}

// The key that a JUMP command names: k, or the slot's active key for k = 0.
int32_t TeachStore::resolve_jump_key(int slot, int32_t k, KeyNode*& key) const {
    key = nullptr;
    // An empty store is reported before k is looked at, so k = 0 without any key gives
    // kErrNoPlaybackData, not kErrNoKeyData.
    if (keys_ == nullptr) return kErrNoPlaybackData;
    if (k == 0) {
        if (slots_[slot].active_key == 0) return kErrNoKeyData;
        k = slots_[slot].active_key;
    }
    key = find_key(k);
    return key == nullptr ? kErrKeyNumber : kTeachOk;
}

int32_t TeachStore::put_jump_record(int slot, int32_t k, const JumpRecord& record) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    if (record.number <= 0) return kErrJumpParam;
    KeyNode* key = nullptr;
    if (int32_t r = resolve_jump_key(slot, k, key); r != kTeachOk) return r;
    // A record with the same number is replaced in place, which keeps numbers unique within a key
    // and leaves the live count alone.
    for (JumpNode* j = key->jumps; j != nullptr; j = j->next) {
        if (j->record.number == record.number) {
            j->record = record;
            return kTeachOk;
        }
    }
    JumpNode* node = allocate<JumpNode>();
    if (node == nullptr) return kErrNoMemory;
    node->record = record;
    // New records go to the front, so index 0 of get_jump_record_at is the one added last.
    node->next = key->jumps;
    key->jumps = node;
    trace("alocjump:%d\n", ++live_jumps_);
    return kTeachOk;
}

int32_t TeachStore::delete_jump_record(int slot, int32_t k, int32_t n) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    if (k < 0) return kErrNoKeyData;
    KeyNode* key = nullptr;
    if (int32_t r = resolve_jump_key(slot, k, key); r != kTeachOk) return r;
    // Only a key without any records is an error; a number that is not among existing records
    // still ends in kTeachOk.
    if (key->jumps == nullptr) return kErrNoJumpData;
    for (JumpNode** link = &key->jumps; *link != nullptr; link = &(*link)->next) {
        if ((*link)->record.number == n) {
            JumpNode* node = *link;
            *link = node->next;
            free_jump(node);
            break;
        }
    }
    return kTeachOk;
}

int32_t TeachStore::count_jump_records(int slot) const {
    if (!slot_ok(slot)) return kErrCommandFormat;
    const Slot& s = slots_[slot];
    // A slot without points counts 0 even if its key has records, and this test also spares a slot
    // with neither key nor points the key error.
    if (s.list.head == nullptr) return 0;
    const KeyNode* key = find_key(s.active_key);
    if (key == nullptr) return kErrKeyNumber;
    int32_t count = 0;
    for (const JumpNode* j = key->jumps; j != nullptr; j = j->next) ++count;
    return count;
}

int32_t TeachStore::get_jump_record_at(int slot, int32_t k, int32_t i, JumpRecord& out) {
    out = JumpRecord{};
    if (!slot_ok(slot)) return kErrCommandFormat;
    if (i < 0) return kErrJumpIndex;
    // The index is bounded by the records of the key asked for, not by those of the active key.
    const KeyNode* key = find_key(k == 0 ? slots_[slot].active_key : k);
    if (key == nullptr) return kErrKeyNumber;
    const JumpNode* j = key->jumps;
    // Stops at the end of the list, so with two records i = 2 arrives at null and is refused
    // below.
    for (int32_t n = 0; j != nullptr && n < i; ++n) j = j->next;
    if (j == nullptr) return kErrJumpIndex;
    out = j->record;
    return kTeachOk;
}

// Goes from the id to the point, from the point to its JUMP number and from there to the record.
// Unlike the other JUMP calls it does not take k = 0 for the active key.
int32_t TeachStore::find_key_point(int slot, int32_t k, int32_t id, JumpRecord& out) {
    out = JumpRecord{};
    if (!slot_ok(slot)) return kErrCommandFormat;
    if (k <= 0) return kErrJumpKeyParam;
    if (id <= 0) return kErrJumpParam;
    const KeyNode* key = find_key(k);
    if (key == nullptr) return kErrIdNoJump;
    const PointNode* point = nullptr;
    // Output points are passed over even if their id matches; the first other match in list order
    // wins.
    for (const PointNode* n = key_list(slot, key).head; n != nullptr && point == nullptr; n = n->next)
        if (n->data.kind != kPointKindOutput && n->data.id == id) point = n;
    if (point == nullptr) return kErrIdNoJump;
    if (point->data.jump_number == 0) return kErrNoJumpData;
    const JumpRecord* rec = nullptr;
    int32_t r = jump_record_of(slot, k, point->data.jump_number, rec);
    if (rec != nullptr) out = *rec;
    return r;
}

// Looks at the key as slot 0 sees it and, unlike find_key_point, accepts output points too. The
// node in out is not owned and may be deleted later, so copy_target_node and select_jump_target
// search for it again before use.
int32_t TeachStore::find_point_by_id(int32_t k, int32_t id, JumpTarget& out) {
    out = JumpTarget{};
    const KeyNode* key = find_key(k);
    if (key == nullptr) return kErrNoKeyData;
    for (const PointNode* n = key_list(0, key).head; n != nullptr; n = n->next) {
        if (n->data.id == id) {
            out.key = k;
            out.node = n;
            return kTeachOk;
        }
    }
    return kErrKeyNumber;
}

// The result code is dropped; a failure shows only as a cleared record.
void TeachStore::copy_jump_record(int slot, int32_t k, int32_t n, JumpRecord& out) {
    find_jump_record(slot, k, n, out);
}

int32_t TeachStore::copy_target_node(const JumpTarget& target, TeachNodeCopy& out) {
    out = TeachNodeCopy{};
    const KeyNode* key = find_key(target.key);
    if (key == nullptr) return kErrNoKeyData;
    // Compared before it is followed: the point may have been deleted since it was found.
    for (const PointNode* n = key_list(0, key).head; n != nullptr; n = n->next) {
        if (n == target.node) {
            copy_node(n, out);
            return kTeachOk;
        }
    }
    return kErrKeyNumber;
}

int32_t TeachStore::select_jump_target(int slot, const JumpTarget& target) {
    if (!slot_ok(slot)) return -1;
    // The key must be loaded first, since the search below runs over the slot's own list and sets
    // its current point.
    int32_t r = select_key(slot, target.key);
    if (r != 0) return r;
    // The target is only compared, never followed, until it is found in the list again: the
    // point may have been deleted since the condition named it.
    TeachListState& list = slots_[slot].list;
    for (PointNode* n = list.head; n != nullptr; n = n->next) {
        if (n == target.node) {
            list.current = n;
            break;
        }
    }
    // Still 0 if the point is gone: the key stays selected and current remains as select_key
    // loaded it.
    return r;
}

}  // namespace zr70
