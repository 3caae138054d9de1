// Teaching-point lists of the arm slots: creation, attributes, navigation, deletion, numbering and
// the copies that the reply task and the playback planners read.
#include "core/model/teach_store.hpp"

#include <cmath>
#include <cstring>
#include <new>
#include <unordered_set>

#include "core/model/command_codes.hpp"

namespace zr70 {

namespace {

// Types 5 to 7 store a tip pose besides the joints, which is why the creation paths allocate a
// PointPose for them.
bool is_noap_type(int32_t type) {
    return type >= 5 && type <= 7;
}

bool outside_work_sphere(const TeachArmContext& ctx) {
    // On the sphere counts as outside; a NaN distance is never inside.
    return !(ctx.work_sphere_distance_mm < ctx.work_sphere_radius_mm);
}

// The pose-carrying types do not follow the order of the plain ones: 6 pairs with circle 3, and 7
// with arc 2. The result 0 covers output points and unknown types, and callers use it to tell that
// no parameters are needed.
int32_t interpolation_of_type(int32_t type) {
    switch (type) {
        case 1:
        case 5:
            return kInterpLine;
        case 2:
        case 7:
            return kInterpArc;
        case 3:
        case 6:
            return kInterpCircle;
        case 4:
            return kInterpEach;
        default:
            return 0;
    }
}

void take_tip_pose(PointPose& pose, const TeachArmContext& ctx) {
    std::memcpy(pose.position, ctx.tip_position_mm, sizeof pose.position);
    std::memcpy(pose.rotation, ctx.tip_rotation, sizeof pose.rotation);
}

void take_joints(PointData& d, const TeachArmContext& ctx) {
    std::memcpy(d.joints, ctx.joints_rad, sizeof d.joints);
}

// A tolerance of codes 310 and 311: r x 10 truncated, kept to its 16-bit half so that a
// negative or huge value never spills into the other tolerance. The product is taken in the
// value's own single precision: 0.7 x 10 is then 7 tenths, where the wider product of the float
// nearest 0.7 falls just below 7 and would truncate to 6.
int32_t tolerance_half(float r) {
    double v = std::trunc(static_cast<double>(r * 10.0f));
    if (!(v == v)) v = 0.0;  // NaN
    if (v > 2147483647.0) v = 2147483647.0;
    if (v < -2147483648.0) v = -2147483648.0;
    // The clamps above keep the cast to a 64-bit integer defined. Examples: -0.5 becomes -5 and is
    // kept as 0xFFFB; 7000 becomes 70000 and wraps to 4464.
    return static_cast<int32_t>(static_cast<int64_t>(v) & 0xFFFF);
}

// A main point with both auxiliary points counts as 3, in step with make_aux, which adds 1 to the
// list count for each one it attaches.
int32_t node_count(const PointNode* node) {
    int32_t n = 0;
    for (const PointNode* p = node; p != nullptr; p = p->aux) ++n;
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Allocation

template <class T>
T* TeachStore::allocate() {
    // The budget is negative for no limit and 0 for refusal; a positive value goes down by one per
    // successful allocation. Callers must handle null, as nothing is thrown for lack of memory.
    if (allocations_left_ == 0) return nullptr;
    T* p = new (std::nothrow) T();
    if (p != nullptr && allocations_left_ > 0) --allocations_left_;
    return p;
}
// The key side (key_store.cpp) allocates its nodes through the same budget.
template KeyNode* TeachStore::allocate<KeyNode>();
// The template's body stands in this source file, so a node type allocated from another one links
// only when it is instantiated here.
template JumpNode* TeachStore::allocate<JumpNode>();

char* TeachStore::allocate_comment() {
    if (allocations_left_ == 0) return nullptr;
    // One byte more than the text and zero-filled, so a comment that uses the full length is still
    // terminated.
    char* p = new (std::nothrow) char[kCommentSize + 1]();
    if (p != nullptr && allocations_left_ > 0) --allocations_left_;
    return p;
}

// Releases a main node with its whole auxiliary chain, poses and comments. It does not touch the
// neighbours' links, so the caller must unlink the node or drop the list. Null is accepted.
void TeachStore::free_node(PointNode* node) {
    while (node != nullptr) {
        PointNode* aux = node->aux;
        delete node->pose;
        delete[] node->comment;
        delete node;
        node = aux;
    }
}

void TeachStore::fail_allocations_after(int32_t n) {
    // A value of 2 lets two allocations succeed and refuses the third; any negative value removes
    // the limit.
    allocations_left_ = n < 0 ? -1 : n;
}

TeachStore::~TeachStore() {
    // Key lists may alias a slot's live list; free every main node once, taking the live state
    // of an active key rather than its older stored copy.
    std::unordered_set<PointNode*> nodes;
    auto collect = [&nodes](const TeachListState& list) {
        for (PointNode* n = list.head; n != nullptr; n = n->next) nodes.insert(n);
    };
    for (const KeyNode* k = keys_; k != nullptr; k = k->next) collect(key_list(0, k));
    for (const Slot& s : slots_) collect(s.list);
    for (const TeachListState& list : downloads_) collect(list);
    for (PointNode* n : nodes) free_node(n);
    // Keys go after the points, because the collection above walks the key list to find the nodes.
    while (keys_ != nullptr) {
        KeyNode* k = keys_;
        keys_ = k->next;
        while (k->jumps != nullptr) {
            JumpNode* j = k->jumps;
            k->jumps = j->next;
            delete j;
        }
        delete k;
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers over nodes

PointNode* TeachStore::skip_kind0(PointNode* node) {
    while (node->data.kind == kPointKindOutput && node->next != nullptr) node = node->next;
    // The node passed in must not be null. When the list ends in kind-0 points the result is the
    // last of them, so a caller cannot assume that it got a motion point.
    return node;
}

// Selector 0 is the main node itself, 1 and 2 its first and second auxiliary points. A chain that
// is too short yields null rather than the last node found.
PointNode* TeachStore::aux_node(PointNode* node, int32_t selector) {
    for (int32_t i = 0; i < selector && node != nullptr; ++i) node = node->aux;
    return node;
}

void TeachStore::set_arrival(PointNode* node, ArcPhase phase) {
    // For line, each-axis and output points the phase stays as it was.
    if (node->data.interpolation == kInterpCircle || node->data.interpolation == kInterpArc) {
        phase.at_arc_end = 0;
        phase.at_point = 1;
    }
}

void TeachStore::copy_image(const PointNode* node, PointImage& out) {
    // Clearing first means that a null node yields an all-zero image, on which copy_point_data
    // relies for a missing neighbour. It also zero-fills what follows a short comment.
    std::memset(&out, 0, sizeof out);
    if (node == nullptr) return;
    out.data = node->data;
    if (node->comment != nullptr)
        std::memcpy(out.comment, node->comment, strnlen(node->comment, kCommentSize));
}

// ---------------------------------------------------------------------------------------------
// Attributes and creation

int32_t TeachStore::set_point_attribute(int slot, int32_t code, int32_t v, float r, int32_t a0, int32_t a1,
                                        const Prm& prm) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    PointNode* cur = slots_[slot].list.current;
    if (cur == nullptr) return kErrNoPlaybackData;
    // The changes below go straight into the node of the current point. A value out of range
    // returns before the field is written, so the old value stays.
    PointData& d = cur->data;
    switch (code) {
        case kCmdPointTipSpeed:
            // Written as a negated range so that NaN is refused as well as zero, negative and too
            // large speeds.
            if (!(r > 0.0f && r <= prm.entry(kPrmTipSpeedLimit))) return kErrOutOfRange;
            d.speed = r;
            return kTeachOk;
        case kCmdPointSecondSpeed: {
            // The second speed of an each-axis point is a joint speed, bounded by the S1 joint
            // speed limit; that of every other point is an orientation speed.
            float limit = d.interpolation == kInterpEach ? prm.entry(kPrmMaxJointSpeed)
                                                         : prm.entry(kPrmOrientSpeedLimit);
            if (!(r > 0.0f && r <= limit)) return kErrOutOfRange;
            d.second_speed = r;
            return kTeachOk;
        }
        case kCmdPointProfile:
            if (v < kProfileLine || v > kProfileTrap) return kErrOutOfRange;
            d.profile = v;
            // A profile writes just the times it uses: start-up sets the first, shut-down the
            // second and the trapezoid both. A time that does not belong to the new profile keeps
            // its earlier value, and negative times become 0.
            if (v == kProfileStartUp || v == kProfileTrap) d.startup_time = a0 > 0 ? a0 : 0;
            if (v == kProfileShutDown || v == kProfileTrap) d.shutdown_time = a1 > 0 ? a1 : 0;
            return kTeachOk;
        case kCmdPointDwell:
            if (v < 0) return kErrOutOfRange;
            d.dwell_10ms = v;
            return kTeachOk;
        case kCmdPointJumpNumber:
            if (v < 0) return kErrOutOfRange;
            d.jump_number = v;
            return kTeachOk;
        case kCmdPointOutputs:
            d.output_word = v;
            return kTeachOk;
        case kCmdPointId:
            d.id = v;
            return kTeachOk;
        case kCmdPointPositionAccuracy:
            // The position tolerance takes the upper 16 bits and the joint tolerance the lower
            // ones, each leaving the other half alone. Position 0.7 and joint 0.5 together give
            // 0x00070005.
            d.tolerances = static_cast<int32_t>((static_cast<uint32_t>(tolerance_half(r)) << 16) |
                                                (static_cast<uint32_t>(d.tolerances) & 0xFFFFu));
            return kTeachOk;
        case kCmdPointJointAccuracy:
            d.tolerances = static_cast<int32_t>((static_cast<uint32_t>(d.tolerances) & 0xFFFF0000u) |
                                                static_cast<uint32_t>(tolerance_half(r)));
            return kTeachOk;
        default:
            // An unknown code changes nothing and still reports success.
            return kTeachOk;
    }
}

int32_t TeachStore::fill_point(PointNode* node, int32_t type, const TeachArmContext& ctx) {
    const int32_t interpolation = interpolation_of_type(type);
    // Both failure exits come before the data is reset, so a refused call leaves the node's
    // earlier data in place.
    if (interpolation != 0 && ctx.prm == nullptr) return kErrCommandFormat;
    if (is_noap_type(type) && node->pose == nullptr) {
        node->pose = allocate<PointPose>();
        if (node->pose == nullptr) return kErrNoMemory;
    }
    PointData& d = node->data;
    // Everything taught before is dropped, including id, jump number and tolerances; the comment
    // and the auxiliary chain hang on the node and remain.
    d = PointData{};
    take_joints(d, ctx);
    d.profile = kProfileTrap;
    if (type == 0) {
        d.speed = 1.0f;
        d.second_speed = 1.0f;
        d.kind = kPointKindOutput;
        d.interpolation = kInterpOutput;
        const int32_t cond = ctx.dio_condition_masks[0];
        const int32_t out_mask = ctx.dio_condition_masks[1];
        int32_t slot_word = ctx.output_word != nullptr ? *ctx.output_word : 0;
        // Any one input of the condition mask is enough. With condition 0x04, output mask 0x03 and
        // a slot word of 0x10, input 0x04 gives 0x13 and input 0 gives 0x10. A condition of 0
        // takes the clearing branch.
        if (cond != 0 && (ctx.dio_inputs & cond) != 0) {
            d.output_word |= out_mask;
            slot_word |= out_mask;
        } else {
            d.output_word &= ~out_mask;
            slot_word &= ~out_mask;
        }
        // The caller's word is updated as well, so the next output point builds on this result.
        if (ctx.output_word != nullptr) *ctx.output_word = slot_word;
        return kTeachOk;
    }
    if (interpolation == 0) return kTeachOk;  // unknown type: only the clearing
    d.kind = kPointKindPtp;
    d.interpolation = interpolation;
    d.speed = ctx.prm->entry(kPrmTipSpeed);
    // An each-axis point stores a joint speed here and the others an orientation speed, the same
    // split that set_point_attribute uses for its limit.
    d.second_speed = type == 4 ? ctx.prm->entry(kPrmJointSpeed) : ctx.prm->entry(kPrmOrientSpeed);
    if (is_noap_type(type)) {
        take_tip_pose(*node->pose, ctx);
        d.kind = kPointKindNoap;
    }
    return kTeachOk;
}

int32_t TeachStore::set_point_each_defaults(int slot, const Prm& prm) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    TeachListState& list = slots_[slot].list;
    if (list.current == nullptr) return kErrNoPlaybackData;
    PointData& d = list.current->data;
    d.speed = prm.entry(kPrmTipSpeed);
    d.second_speed = prm.entry(kPrmJointSpeed);
    d.kind = kPointKindPtp;
    d.interpolation = kInterpEach;
    // After the change the position jumps to the tail, so a following insert-after appends to the
    // list.
    list.current = list.tail;
    return kTeachOk;
}

int32_t TeachStore::set_point_comment(int slot, const char* text) {
    if (!slot_ok(slot) || text == nullptr) return kErrCommandFormat;
    PointNode* cur = slots_[slot].list.current;
    if (cur == nullptr) return kErrNoPlaybackData;
    // An existing buffer is reused; a new one is needed just for the first comment of a point.
    if (cur->comment == nullptr) {
        cur->comment = allocate_comment();
        if (cur->comment == nullptr) return kErrNoMemory;
    }
    // Up to the first zero of the 32 bytes; the rest of the allocation stays zero.
    std::memset(cur->comment, 0, kCommentSize + 1);
    std::memcpy(cur->comment, text, strnlen(text, kCommentSize));
    return kTeachOk;
}

int32_t TeachStore::replace_point(int slot, const TeachArmContext& ctx) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    PointNode* cur = slots_[slot].list.current;
    if (cur == nullptr) return kErrNoPlaybackData;
    // Refused for an output point and for a motion point that has one directly before it. The test
    // comes before any change.
    if (cur->data.kind == kPointKindOutput ||
        (cur->prev != nullptr && cur->prev->data.kind == kPointKindOutput))
        return kErrCommandInvalid;
    const bool motion = cur->data.kind == kPointKindPtp || cur->data.kind == kPointKindNoap;
    // Each-axis points are exempt from the sphere test, as they are at insertion.
    if (motion && cur->data.interpolation != kInterpEach && outside_work_sphere(ctx)) return kErrRmrcRange;
    // The pose is obtained before the joints are overwritten, so running out of memory leaves the
    // old point whole.
    if (cur->data.kind == kPointKindNoap && cur->pose == nullptr) {
        cur->pose = allocate<PointPose>();
        if (cur->pose == nullptr) return kErrNoMemory;
    }
    // Speeds, profile, comment and auxiliary points stay; a replacement moves the point without
    // resetting its attributes.
    take_joints(cur->data, ctx);
    if (cur->data.kind == kPointKindNoap) take_tip_pose(*cur->pose, ctx);
    return kTeachOk;
}

// ---------------------------------------------------------------------------------------------
// Insertion

PointNode* TeachStore::new_point(int32_t type) {
    PointNode* node = allocate<PointNode>();
    if (node == nullptr) return nullptr;
    if (is_noap_type(type)) {
        node->pose = allocate<PointPose>();
        // A node without its pose is released again, so the caller receives either a complete node
        // or null. That is what lets insert_point ignore the result of fill_point.
        if (node->pose == nullptr) {
            free_node(node);
            return nullptr;
        }
    }
    return node;
}

void TeachStore::link_point(TeachListState& list, PointNode* node, bool after) {
    PointNode* cur = list.current;
    // In an empty list the direction has no meaning and cur is not read. In any other list the
    // current point must be set, which the callers check beforehand.
    if (list.head == nullptr) {
        list.head = list.tail = node;
    } else if (after) {
        node->prev = cur;
        node->next = cur->next;
        if (cur->next != nullptr) cur->next->prev = node;
        cur->next = node;
        if (list.tail == cur) list.tail = node;
    } else {
        node->next = cur;
        node->prev = cur->prev;
        if (cur->prev != nullptr) cur->prev->next = node;
        cur->prev = node;
        if (list.head == cur) list.head = node;
    }
    list.count += 1;
    // The new point becomes current, so the insertion direction shapes the order: adding B and
    // then C after A gives A B C, adding them before A gives C B A.
    list.current = node;
}

int32_t TeachStore::insert_point(int slot, int32_t key, int32_t check, int32_t type,
                                 const TeachArmContext& ctx, bool after) {
    // A check of 0 skips the sphere test; output points (type 0) and each-axis points (type 4) are
    // exempt in any case.
    if (check != 0 && type != 0 && type != 4 && outside_work_sphere(ctx)) return kErrRmrcRange;
    if (interpolation_of_type(type) != 0 && ctx.prm == nullptr) return kErrCommandFormat;
    TeachListState& list = slots_[slot].list;
    const bool empty = list.head == nullptr;
    if (!empty && list.current == nullptr) return kErrPointerAccident;
    int32_t new_key = 0;
    if (empty) {
        // A key that cannot be made (a number in use, or a negative one) refuses the point
        // rather than creating key -1.
        new_key = key < 0 ? -1 : check_key_number(key);
        if (new_key < 0) return kErrKeyNumber;
    }

    PointNode* node = new_point(type);
    if (node == nullptr) return kErrNoMemory;
    // The first point of an empty list also opens a key. It is created once the node exists, so a
    // memory failure leaves no key without a point, and a refused key frees the unused node.
    if (empty) {
        int32_t r = create_key(slot, new_key);
        if (r != kTeachOk) {
            free_node(node);
            return r;
        }
    }
    link_point(list, node, after);
    fill_point(node, type, ctx);  // cannot fail: prm checked, pose allocated
    // Last on purpose: what is saved must include the linked and filled point.
    save_key_state(slot);
    return kTeachOk;
}

int32_t TeachStore::teach_insert_after(int slot, int32_t key, int32_t check, int32_t type,
                                       const TeachArmContext& ctx) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    return insert_point(slot, key, check, type, ctx, true);
}

int32_t TeachStore::teach_insert_before(int slot, int32_t key, int32_t check, int32_t type,
                                        const TeachArmContext& ctx) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    return insert_point(slot, key, check, type, ctx, false);
}

int32_t TeachStore::point_generation_blocked(int slot, int32_t code) {
    if (!slot_ok(slot)) return 0;
    const PointNode* cur = slots_[slot].list.current;
    const PointNode* tested = nullptr;
    if (code == kCmdCpRecordAfter || code == kCmdLinePointAfter || code == kCmdEachPointAfter ||
        code == kCmdNoapPointAfter || (code >= kCmdArcPoint1 && code <= kCmdNoapArcPoint3) ||
        (code >= kCmdCirclePoint1 && code <= kCmdNoapCirclePoint3)) {
        // A point added after the current one, or an arc or circle point, is judged by the current
        // point; one added before it is judged by its predecessor.
        tested = cur;
    } else if (code == kCmdLinePointBefore || code == kCmdCpRecordBefore || code == kCmdEachPointBefore ||
               code == kCmdNoapPointBefore) {
        tested = cur != nullptr ? cur->prev : nullptr;
    } else {
        return 0;
    }
    // The result is 1 unless the tested node exists and is an output point, so an empty list gives
    // 1 too. Codes that create no point have already returned 0.
    return (tested == nullptr || tested->data.kind != kPointKindOutput) ? 1 : 0;
}

int32_t TeachStore::make_aux_points(int slot, int32_t aux_index, int32_t check, int32_t type,
                                    const TeachArmContext& ctx) {
    if (!slot_ok(slot) || (aux_index != 1 && aux_index != 2)) return kErrCommandFormat;
    return make_aux(slots_[slot].list, aux_index, check, type, ctx);
}

int32_t TeachStore::make_aux(TeachListState& list, int32_t aux_index, int32_t check, int32_t type,
                             const TeachArmContext& ctx) {
    PointNode* cur = list.current;
    if (cur == nullptr) return kErrPriorNeeded;
    PointNode* first = cur->aux;
    // The second auxiliary point hangs on the first, so it cannot be made ahead of it.
    if (aux_index == 2 && first == nullptr) return kErrPriorNeeded;
    if (check != 0 && type != 0 && type != 4 && outside_work_sphere(ctx)) return kErrRmrcRange;
    // The type must match the interpolation of the current point: an arc accepts 2 and 7, a circle
    // 3 and 6. Whether the main point carries a pose does not matter here.
    const bool arc = (type == 2 || type == 7) && cur->data.interpolation == kInterpArc;
    const bool circle = (type == 3 || type == 6) && cur->data.interpolation == kInterpCircle;
    if (!arc && !circle) return kErrArcDesignation;

    PointNode* existing = aux_index == 1 ? first : first->aux;
    if (existing != nullptr) {
        // Teaching an auxiliary point again re-teaches it.
        take_joints(existing->data, ctx);
        if (existing->data.kind == kPointKindNoap && existing->pose != nullptr)
            take_tip_pose(*existing->pose, ctx);
        // This code reports a completed change, not a refusal: joints and pose are already new.
        // Speeds, profile and the list count stay as they were.
        return kErrReplaced;
    }
    if (ctx.prm == nullptr) return kErrCommandFormat;
    // The node is filled completely before it is attached below, so the failure exits never leave
    // a half-made point in the list.
    PointNode* node = allocate<PointNode>();
    if (node == nullptr) return kErrNoMemory;
    const bool noap = type == 6 || type == 7;
    if (noap) {
        node->pose = allocate<PointPose>();
        if (node->pose == nullptr) {
            free_node(node);
            return kErrNoMemory;
        }
    }
    PointData& d = node->data;
    take_joints(d, ctx);
    d.interpolation = arc ? kInterpArc : kInterpCircle;
    d.speed = ctx.prm->entry(kPrmTipSpeed);
    d.second_speed = ctx.prm->entry(kPrmOrientSpeed);
    d.kind = kPointKindPtp;
    d.profile = kProfileTrap;
    if (noap) {
        take_tip_pose(*node->pose, ctx);
        d.kind = kPointKindNoap;
    }
    if (aux_index == 1)
        cur->aux = node;
    else
        first->aux = node;
    // The count covers auxiliary points too; the deletions take them off again through node_count.
    list.count += 1;
    return kTeachOk;
}

int32_t TeachStore::load_point_image(int slot, int32_t selector, const PointImage& image,
                                     const PointPose* pose) {
    if (!slot_ok(slot) || selector < 0 || selector > 2) return kErrCommandFormat;
    return load_image(slots_[slot].list, selector, image, pose);
}

int32_t TeachStore::load_image(TeachListState& list, int32_t selector, const PointImage& image,
                               const PointPose* pose) {
    PointNode* cur = list.current;
    if (cur == nullptr) return kErrNoPlaybackData;
    PointNode* node = aux_node(cur, selector);
    if (node == nullptr) return kErrPriorNeeded;
    // The buffer is obtained before the data is overwritten, so a memory failure leaves the point
    // unchanged.
    if (image.comment[0] != '\0' && node->comment == nullptr) {
        node->comment = allocate_comment();
        if (node->comment == nullptr) return kErrNoMemory;
    }
    node->data = image.data;
    // An image with an empty comment does not erase the text that the node already has.
    if (image.comment[0] != '\0') {
        std::memcpy(node->comment, image.comment, kCommentSize);
        node->comment[kCommentSize] = '\0';
    }
    // The pose goes only into a node that has room for one; none is allocated here, so a pose sent
    // for a plain point is ignored.
    if (pose != nullptr && node->pose != nullptr) *node->pose = *pose;
    return kTeachOk;
}

// ---------------------------------------------------------------------------------------------
// Downloads

int32_t TeachStore::download_insert_after(int slot, int32_t type, const TeachArmContext& ctx) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    if (interpolation_of_type(type) != 0 && ctx.prm == nullptr) return kErrCommandFormat;
    // Downloads build up in a list of their own, so the slot's live points are untouched until
    // commit_download. No key is needed and the work sphere is not tested.
    TeachListState& list = downloads_[slot];
    if (list.head != nullptr && list.current == nullptr) return kErrPointerAccident;
    PointNode* node = new_point(type);
    if (node == nullptr) return kErrNoMemory;
    link_point(list, node, true);
    fill_point(node, type, ctx);  // cannot fail: prm checked, pose allocated
    return kTeachOk;
}

int32_t TeachStore::download_make_aux(int slot, int32_t aux_index, int32_t type, const TeachArmContext& ctx) {
    if (!slot_ok(slot) || (aux_index != 1 && aux_index != 2)) return kErrCommandFormat;
    // The 0 turns the work-sphere test off, as for the main points of a download.
    return make_aux(downloads_[slot], aux_index, 0, type, ctx);
}

int32_t TeachStore::download_load_image(int slot, int32_t selector, const PointImage& image,
                                        const PointPose* pose) {
    if (!slot_ok(slot) || selector < 0 || selector > 2) return kErrCommandFormat;
    return load_image(downloads_[slot], selector, image, pose);
}

void TeachStore::discard_download(int slot) {
    if (!slot_ok(slot)) return;
    TeachListState& list = downloads_[slot];
    for (PointNode* n = list.head; n != nullptr;) {
        // The link must be read before the node is freed.
        PointNode* next = n->next;
        free_node(n);
        n = next;
    }
    list = TeachListState{};
}

int32_t TeachStore::download_count(int slot) {
    if (!slot_ok(slot)) return 0;
    return downloads_[slot].count;
}

int32_t TeachStore::commit_download(int slot, int32_t k) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    TeachListState& staged = downloads_[slot];
    // Nothing staged counts as success, and a key with the same number stays as it is.
    if (staged.head == nullptr) return kTeachOk;
    // A refused commit also drops the staged points, so the next download starts from an empty
    // list.
    if (k < 0) {
        discard_download(slot);
        return kErrKeyNumber;
    }
    // The key node first: when it cannot be had, the key that was to be replaced stays whole.
    KeyNode* node = allocate<KeyNode>();
    if (node == nullptr) {
        discard_download(slot);
        return kErrNoMemory;
    }
    // A k of 0 leaves the choice of number to check_key_number; any positive k is used as given
    // and replaces a key of that number.
    const int32_t number = k != 0 ? k : check_key_number(0);
    if (find_key(number) != nullptr) delete_key(slot, number);
    // The slot's present list has to be saved before the next line overwrites it.
    save_key_state(slot);
    slots_[slot].list = staged;
    // Ownership has passed to the slot. Were the staged list kept, a later discard would free
    // nodes that are in use.
    staged = TeachListState{};
    link_key(slot, node, number);
    return kTeachOk;
}

// ---------------------------------------------------------------------------------------------
// Navigation

int32_t TeachStore::teach_go_head(int slot, ArcPhase phase) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    TeachListState& list = slots_[slot].list;
    if (list.head == nullptr) return kErrNoPlaybackData;
    list.current = list.head;
    // Set for every interpolation, unlike set_arrival, which leaves the phase alone for other than
    // arc and circle points.
    phase.at_arc_end = 0;
    phase.at_point = 1;
    return kTeachOk;
}

int32_t TeachStore::teach_go_tail(int slot, ArcPhase phase) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    TeachListState& list = slots_[slot].list;
    if (list.tail == nullptr) return kErrNoPlaybackData;
    list.current = list.tail;
    // The tail is taken as reached at the end of its arc, the opposite of the phase that
    // teach_go_head sets.
    phase.at_arc_end = 1;
    phase.at_point = 0;
    return kTeachOk;
}

int32_t TeachStore::teach_prev(int slot, ArcPhase phase) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    TeachListState& list = slots_[slot].list;
    if (list.current == nullptr) return kErrNoPlaybackData;
    if (list.current->prev == nullptr) return kErrNoPrevious;
    // Moves by a single node, so output points are visited as well; teach_prev_main moves by
    // steps.
    list.current = list.current->prev;
    set_arrival(list.current, phase);
    return kTeachOk;
}

int32_t TeachStore::teach_next(int slot, ArcPhase phase) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    TeachListState& list = slots_[slot].list;
    if (list.current == nullptr) return kErrNoPlaybackData;
    if (list.current->next == nullptr) return kErrNoNext;
    list.current = list.current->next;
    set_arrival(list.current, phase);
    return kTeachOk;
}

int32_t TeachStore::step_to_next_main(Slot& s) {
    PointNode* cur = s.list.current;
    if (cur == nullptr) return kErrNoPlaybackData;
    PointNode* motion = skip_kind0(cur);
    if (motion->next == nullptr) return kErrNoNext;  // the current point stays
    // Lands on the first node of the next step, which may be an output point. In the list O1 M1 O2
    // M2, with O for outputs and M for motion points, both O1 and M1 lead to O2.
    s.list.current = motion->next;
    return kTeachOk;
}

int32_t TeachStore::teach_next_main(int slot, ArcPhase phase) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    int32_t r = step_to_next_main(slots_[slot]);
    if (r == kTeachOk) set_arrival(slots_[slot].list.current, phase);
    return r;
}

int32_t TeachStore::teach_prev_main(int slot, ArcPhase phase) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    TeachListState& list = slots_[slot].list;
    PointNode* cur = list.current;
    if (cur == nullptr) return kErrNoPlaybackData;
    PointNode* motion = skip_kind0(cur);
    PointNode* before = motion->prev;
    if (before == nullptr) {
        list.current = motion;
        if (motion != cur) set_arrival(motion, phase);
        return kErrNoPrevious;
    }
    PointNode* target = nullptr;
    // The node before this motion point decides. In O1 M1 M2, going back from M2 finds M1 and goes
    // on to O1. In O1 M1 O2 M2 it finds O2 and stops at M1.
    if (before->data.kind != kPointKindOutput) {
        // Back to the first node of the previous step.
        target = before;
        while (target->prev != nullptr && target->prev->data.kind == kPointKindOutput) target = target->prev;
    } else {
        // Back over this step's own kind-0 points to the previous motion point.
        target = before;
        while (target != nullptr && target->data.kind == kPointKindOutput) target = target->prev;
        if (target == nullptr) return kErrNoPrevious;  // the current point stays
    }
    list.current = target;
    set_arrival(target, phase);
    return kTeachOk;
}

int32_t TeachStore::teach_goto_id(int slot, int32_t id, ArcPhase phase) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    TeachListState& list = slots_[slot].list;
    if (list.head == nullptr) return kErrNoPlaybackData;
    for (PointNode* n = list.head; n != nullptr;) {
        if (n->data.id == id) {
            list.current = n;
            set_arrival(n, phase);
            return kTeachOk;
        }
        // The search compares the first node of each step: in O1 M1 it tests O1 and passes over
        // M1. With duplicate ids the earliest match wins, and when none is found the current point
        // stays.
        n = skip_kind0(n)->next;  // as teach_next_main from n
    }
    return kErrNotFound;
}

int32_t TeachStore::teach_goto_comment(int slot, int32_t key, const char* text, ArcPhase phase) {
    if (!slot_ok(slot) || text == nullptr) return kErrCommandFormat;
    const KeyNode* kn = find_key(key);
    if (kn == nullptr) return kErrNotFound;
    PointNode* found = nullptr;
    // The text is looked for before the key is selected, so a miss leaves the slot on its present
    // key. Comments of auxiliary points are not searched.
    for (PointNode* n = key_list(slot, kn).head; n != nullptr && found == nullptr; n = n->next) {
        if (n->comment != nullptr && std::strncmp(n->comment, text, kCommentSize) == 0) found = n;
    }
    if (found == nullptr) return kErrNotFound;
    if (select_key(slot, key) != kTeachOk) return kErrNotFound;
    TeachListState& list = slots_[slot].list;
    // Selecting the key may change the slot's list, so the node becomes current only after it has
    // been met again there.
    for (PointNode* n = list.head; n != nullptr; n = n->next) {
        if (n == found) {
            list.current = n;
            set_arrival(n, phase);
            return kTeachOk;
        }
    }
    return kErrNotFound;
}

// ---------------------------------------------------------------------------------------------
// Deletion

int32_t TeachStore::delete_node(int slot, PointNode* node) {
    TeachListState& list = slots_[slot].list;
    if (node == nullptr) return kErrPointerAccident;
    PointNode* prev = node->prev;
    PointNode* next = node->next;
    if (prev != nullptr)
        prev->next = next;
    else
        list.head = next;
    if (next != nullptr)
        next->prev = prev;
    else
        list.tail = prev;
    // The position falls back to the previous point, or forward when the head was deleted; it
    // becomes null with the last point.
    if (list.current == node) list.current = prev == nullptr ? next : prev;
    // Counted before the node is freed, because node_count walks its auxiliary chain.
    list.count -= node_count(node);
    // The cursor may point at the node about to be freed.
    list.cursor = nullptr;
    free_node(node);
    if (list.head == nullptr) list = TeachListState{};
    return kTeachOk;
}

int32_t TeachStore::teach_delete_current(int slot) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    return delete_node(slot, slots_[slot].list.current);
}

int32_t TeachStore::delete_step(int slot) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    TeachListState& list = slots_[slot].list;
    PointNode* cur = list.current;
    if (cur == nullptr) return kErrNoPlaybackData;
    // Any node of the step may be current. For O1 O2 M1 with two auxiliary points on M1 the result
    // is the same from all three main nodes: five points leave the count.
    PointNode* motion = skip_kind0(cur);
    // The step is its motion point and the run of kind-0 points right before it; exactly those
    // nodes go, also when the run starts at the head of the list.
    PointNode* first = motion;
    while (first->prev != nullptr && first->prev->data.kind == kPointKindOutput) first = first->prev;
    // Both outer neighbours are taken before the loop frees the nodes that link to them; the chain
    // is closed afterwards.
    PointNode* before = first->prev;
    PointNode* after = motion->next;
    for (PointNode* n = first;;) {
        PointNode* next = n->next;
        list.count -= node_count(n);
        // Decided while n is still valid, as the node is freed on the next line.
        const bool last = n == motion;
        free_node(n);
        if (last) break;
        n = next;
    }
    if (before != nullptr)
        before->next = after;
    else
        list.head = after;
    if (after != nullptr)
        after->prev = before;
    else
        list.tail = before;
    list.current = before != nullptr ? before : after;
    list.cursor = nullptr;
    if (list.head == nullptr) list = TeachListState{};
    return kTeachOk;
}

int32_t TeachStore::delete_next_step(int slot) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    Slot& s = slots_[slot];
    PointNode* cur = s.list.current;
    if (cur == nullptr) return kErrNoPlaybackData;
    if (cur->next == nullptr) return kErrNoNext;
    // Makes the following step current for delete_step. If the current point is an output whose
    // motion point ends the list, this returns an error and nothing is deleted.
    int32_t r = step_to_next_main(s);
    if (r != kTeachOk) return r;
    r = delete_step(slot);
    // The deleted step lies after the current point's own step, so the current point survives.
    s.list.current = cur;
    return r;
}

int32_t TeachStore::teach_clear(int slot) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    TeachListState& list = slots_[slot].list;
    if (list.tail == nullptr) {
        list = TeachListState{};
        return kTeachOk;
    }
    PointNode* first = list.tail;
    while (first->prev != nullptr) first = first->prev;
    // Walking back from the tail must end at the head. If it does not, the chain is broken and
    // nothing is freed, since the loop below follows the same prev links.
    if (first != list.head) return kErrPointerAccident;
    for (PointNode* n = list.tail; n != nullptr;) {
        PointNode* prev = n->prev;
        free_node(n);
        n = prev;
    }
    list = TeachListState{};
    return kTeachOk;
}

// ---------------------------------------------------------------------------------------------
// Numbering and reading

int32_t TeachStore::renumber_points(int slot) {
    if (!slot_ok(slot)) return kErrCommandFormat;
    TeachListState& list = slots_[slot].list;
    int32_t last = 0;
    const PointNode* prev = nullptr;
    for (PointNode* n = list.head; n != nullptr; n = n->next) {
        int32_t number = last;
        // A step shares one number: the number rises after a motion point but not after an output
        // point. The list O M O M gets 1 1 2 2.
        if (prev == nullptr || prev->data.kind == kPointKindPtp || prev->data.kind == kPointKindNoap)
            number = last + 1;
        n->data.number = number;
        last = number;
        list.cursor = n;
        for (PointNode* a = n->aux; a != nullptr; a = a->aux) {
            // Auxiliary points take numbers of their own: an arc point numbered 1 has auxiliaries
            // 2 and 3, and the next step gets 4.
            a->data.number = ++last;
            list.cursor = a;
        }
        prev = n;
    }
    return kTeachOk;
}

namespace {
// At either end of the list the missing neighbour is null, which copy_image and aux_node both
// accept.
PointNode* point_at(const TeachListState& list, PointRef where) {
    PointNode* cur = list.current;
    if (cur == nullptr) return nullptr;
    switch (where) {
        case PointRef::kPrevious:
            return cur->prev;
        case PointRef::kNext:
            return cur->next;
        default:
            return cur;
    }
}
}  // namespace

int32_t TeachStore::copy_point_data(int slot, PointRef where, int32_t selector, PointImage& out) {
    // Cleared ahead of the checks, so every error exit hands back zeros instead of old content.
    std::memset(&out, 0, sizeof out);
    if (!slot_ok(slot) || selector < 0 || selector > 2) return kErrCommandFormat;
    const TeachListState& list = slots_[slot].list;
    if (list.current == nullptr) return kErrNoPlaybackData;
    // A missing neighbour or auxiliary point is no error: the result is success with an all-zero
    // image.
    copy_image(aux_node(point_at(list, where), selector), out);
    return kTeachOk;
}

int32_t TeachStore::copy_point_pose(int slot, PointRef where, int32_t selector, PointPose& out) {
    std::memset(&out, 0, sizeof out);
    if (!slot_ok(slot) || selector < 0 || selector > 2) return kErrCommandFormat;
    const TeachListState& list = slots_[slot].list;
    if (list.current == nullptr) return kErrNoPlaybackData;
    const PointNode* node = aux_node(point_at(list, where), selector);
    // A point without a pose, or no point at all, leaves zeros and still reports success.
    if (node != nullptr && node->pose != nullptr) out = *node->pose;
    return kTeachOk;
}

int32_t TeachStore::copy_aux_point_data(int slot, PointData& out) {
    PointImage image;
    int32_t r = copy_point_data(slot, PointRef::kCurrent, 1, image);
    // Copied on failure too; the image is then zero, so the caller never sees stale data.
    out = image.data;
    return r;
}

int32_t TeachStore::copy_aux2_point_data(int slot, PointData& out) {
    PointImage image;
    int32_t r = copy_point_data(slot, PointRef::kCurrent, 2, image);
    out = image.data;
    return r;
}

int32_t TeachStore::teach_point_count(int slot) {
    if (!slot_ok(slot)) return 0;
    return slots_[slot].list.count;
}

namespace {
int32_t last_number_of(const TeachListState& list) {
    const PointNode* n = list.tail;
    if (n == nullptr) return 0;
    while (n->aux != nullptr) n = n->aux;
    // renumber_points numbers the auxiliary points after their main point, so the end of the
    // tail's chain carries the last number it gave out.
    return n->data.number;
}
}  // namespace

int32_t TeachStore::current_point_number(int slot) {
    if (!slot_ok(slot)) return 0;
    const PointNode* cur = slots_[slot].list.current;
    return cur != nullptr ? cur->data.number : 0;
}

int32_t TeachStore::arc_point_type_of(const Slot& s, int32_t interpolation) const {
    if (interpolation != kInterpCircle && interpolation != kInterpArc) return 0;
    const PointNode* cur = s.list.current;
    // Both auxiliary points must exist, and the next test wants both to have the requested
    // interpolation; a half-taught arc therefore gives 0. The main point's own interpolation is
    // not looked at.
    if (cur == nullptr || cur->aux == nullptr || cur->aux->aux == nullptr) return 0;
    if (cur->aux->data.interpolation != interpolation || cur->aux->aux->data.interpolation != interpolation)
        return 0;
    return interpolation;
}

int32_t TeachStore::arc_point_type(int slot, int32_t interpolation) {
    if (!slot_ok(slot)) return 0;
    return arc_point_type_of(slots_[slot], interpolation);
}

int32_t TeachStore::approach_needs_rmrc(int slot, int32_t at_arc_end) {
    if (!slot_ok(slot)) return 0;
    const PointNode* cur = slots_[slot].list.current;
    if (cur == nullptr) return 0;
    if (cur->data.kind == kPointKindNoap) return 1;
    // At the end of an arc the second auxiliary point is the one that counts, so its kind decides.
    // The call before it guarantees that both links are set.
    if (at_arc_end != 0 && arc_point_type_of(slots_[slot], kInterpArc) == kInterpArc)
        return cur->aux->aux->data.kind == kPointKindNoap ? 1 : 0;
    return 0;
}

void TeachStore::copy_node(const PointNode* node, TeachNodeCopy& out) {
    out = TeachNodeCopy{};
    if (node == nullptr) return;
    const PointNode* n = node;
    // Entry 0 is the main point, 1 and 2 its auxiliary points. The present and has_pose flags let
    // a reader tell a missing item from one whose values are zero.
    for (int i = 0; i < 3 && n != nullptr; ++i, n = n->aux) {
        out.node[i].present = 1;
        out.node[i].data = n->data;
        if (n->pose != nullptr) {
            out.node[i].has_pose = 1;
            out.node[i].pose = *n->pose;
        }
    }
    if (node->comment != nullptr)
        std::memcpy(out.comment, node->comment, strnlen(node->comment, kCommentSize));
    // The copy holds no list pointers; these two flags tell the reader about the neighbours
    // instead.
    out.is_head = node->prev == nullptr ? 1 : 0;
    out.has_next = node->next != nullptr ? 1 : 0;
}

int32_t TeachStore::copy_current_node(int slot, TeachNodeCopy& out) {
    out = TeachNodeCopy{};
    if (!slot_ok(slot)) return kErrCommandFormat;
    const PointNode* cur = slots_[slot].list.current;
    if (cur == nullptr) return kErrNoPlaybackData;
    copy_node(cur, out);
    return kTeachOk;
}

// ---------------------------------------------------------------------------------------------
// Reply

int32_t TeachStore::snapshot_for_reply(int slot, TeachReplySnapshot& out) {
    out = TeachReplySnapshot{};
    if (!slot_ok(slot)) return kErrCommandFormat;
    const Slot& s = slots_[slot];
    out.key_number = s.active_key;
    out.key_count = key_total_;
    out.point_count = s.list.count;
    out.last_number = last_number_of(s.list);
    out.jump_count = count_jump_records(slot);
    const PointNode* cur = s.list.current;
    // A slot without a current point still reports its key number and counts, with has_point left
    // at 0.
    if (cur == nullptr) return kTeachOk;
    out.has_point = 1;
    out.current_number = cur->data.number;
    out.kind = cur->data.kind;
    copy_image(cur, out.image);
    if (cur->pose != nullptr) out.pose = *cur->pose;
    // Number 0 means no jump. When the record cannot be found, the jump part stays cleared and the
    // snapshot still succeeds.
    if (cur->data.jump_number != 0) {
        const JumpRecord* rec = nullptr;
        if (jump_record_of(slot, 0, cur->data.jump_number, rec) == kTeachOk) out.jump = *rec;
    }
    return kTeachOk;
}

}  // namespace zr70
