// The controller's teaching-data store: each slot's teaching-point list, the key list shared by
// both slots, and the JUMP records of every key. Task 11, the motion task and the setting class
// change it, and the reply task and the planners read it, all on the arm's executor one handler
// at a time (the core's thread rule): the store takes no lock.
#pragma once

#include <cstdint>

#include "core/model/block_layout.hpp"
#include "core/model/key_store.hpp"
#include "core/model/records.hpp"

namespace zr70 {

// The arm's state that point creation and re-teaching read, filled by the caller from the slot's
// records for the call.
struct TeachArmContext {
    float joints_rad[kAxisCount] = {};  // current joint angles (encoder counts x kRadPerCount)
    float tip_position_mm[3] = {};
    float tip_rotation[9] = {};  // ArmPose order, row by row
    const Prm* prm = nullptr;    // required by every operation that fills speeds or checks limits
    float work_sphere_distance_mm = 0.0f;
    float work_sphere_radius_mm = 0.0f;
    int32_t dio_condition_masks[2] = {};  // condition mask, output mask (class 1 code 91)
    int32_t dio_inputs = 0;               // the digital-input word read for this call
    int32_t* output_word = nullptr;       // the slot's output word; updated by kind-0 points
};

// The playback position words of the slot (at_arc_end, at_point), moved by navigation.
struct ArcPhase {
    int32_t& at_arc_end;
    int32_t& at_point;
};

// Where a point is taken from, relative to the slot's current point.
enum class PointRef { kCurrent, kPrevious, kNext };

// A JUMP target: the key and the point that a jump condition names.
struct JumpTarget {
    int32_t key = 0;
    const PointNode* node = nullptr;  // identity only; see TeachStore::select_jump_target
};

// A copy of one teaching point and its auxiliary points, for the readers that need whole nodes
// (uploads, host copies, the playback questions) apart from the store's own nodes.
struct PointNodeCopy {
    int32_t present = 0;   // 1 when the node exists
    int32_t has_pose = 0;  // 1 when the node carries a PointPose
    PointData data{};
    PointPose pose{};
};
struct TeachNodeCopy {
    PointNodeCopy node[3];            // the point, its first and its second auxiliary point
    char comment[kCommentSize] = {};  // the point's comment, zero-filled
    int32_t is_head = 0;              // 1 when the point is the first of its list
    int32_t has_next = 0;
};

// Everything the reply task publishes of the store for one slot, taken in one call.
struct TeachReplySnapshot {
    int32_t key_number = 0;      // the slot's active key, 0 none
    int32_t key_count = 0;       // keys of both slots
    int32_t point_count = 0;     // nodes of the slot's list, auxiliary nodes included
    int32_t current_number = 0;  // point number of the current point, 0 for an empty list
    int32_t last_number = 0;     // point number of the last point, 0 for an empty list
    int32_t jump_count = 0;      // count_jump_records of the slot
    int32_t has_point = 0;       // 1 when the list has a current point
    int32_t kind = 0;            // kind of the current point
    PointImage image{};          // zero for an empty list
    PointPose pose{};            // the current point's pose (zero when it has none)
    JumpRecord jump{};           // the record named by the point's JUMP number, else zero
};

class TeachStore {
  public:
    static constexpr int kSlots = 2;

    TeachStore() = default;
    ~TeachStore();
    TeachStore(const TeachStore&) = delete;
    TeachStore& operator=(const TeachStore&) = delete;

    // --- Attributes and creation (current point of the slot) ---
    // Codes 24, 46, 47, 51, 310, 311, 312, 503, 504: v and r are the command's integer and real
    // values, a0 and a1 the request's first two integer arguments.
    int32_t set_point_attribute(int slot, int32_t code, int32_t v, float r, int32_t a0, int32_t a1,
                                const Prm& prm);
    int32_t set_point_each_defaults(int slot, const Prm& prm);
    // text: the 32 comment bytes of the request, terminated when shorter.
    int32_t set_point_comment(int slot, const char* text);
    int32_t replace_point(int slot, const TeachArmContext& ctx);

    // --- Insertion ---
    int32_t teach_insert_after(int slot, int32_t key, int32_t check, int32_t type,
                               const TeachArmContext& ctx);
    int32_t teach_insert_before(int slot, int32_t key, int32_t check, int32_t type,
                                const TeachArmContext& ctx);
    int32_t point_generation_blocked(int slot, int32_t code);
    // aux_index 1 for the first auxiliary point, 2 for the second.
    int32_t make_aux_points(int slot, int32_t aux_index, int32_t check, int32_t type,
                            const TeachArmContext& ctx);
    // Loads a downloaded image into the current point (selector 0) or one of its auxiliary points
    // (1, 2): its PointData, its comment when not empty, and its pose when it has one.
    int32_t load_point_image(int slot, int32_t selector, const PointImage& image, const PointPose* pose);

    // --- Downloads ---
    // A download builds its points in a list of the slot's own, apart from every key: the key
    // list, the slot's active key and its points stay as they were until commit_download makes
    // the whole list key k (0: the smallest free number), replacing a key of that number with
    // its JUMP records. Until then nothing but the download functions sees the list, and
    // discard_download (or a commit's failure) frees it.
    int32_t download_insert_after(int slot, int32_t type, const TeachArmContext& ctx);
    int32_t download_make_aux(int slot, int32_t aux_index, int32_t type, const TeachArmContext& ctx);
    int32_t download_load_image(int slot, int32_t selector, const PointImage& image, const PointPose* pose);
    int32_t commit_download(int slot, int32_t k);
    void discard_download(int slot);
    int32_t download_count(int slot);  // nodes of the list being downloaded, auxiliary nodes included

    // --- Navigation ---
    int32_t teach_go_head(int slot, ArcPhase phase);
    int32_t teach_go_tail(int slot, ArcPhase phase);
    int32_t teach_prev(int slot, ArcPhase phase);
    int32_t teach_next(int slot, ArcPhase phase);
    int32_t teach_next_main(int slot, ArcPhase phase);
    int32_t teach_prev_main(int slot, ArcPhase phase);
    int32_t teach_goto_id(int slot, int32_t id, ArcPhase phase);
    int32_t teach_goto_comment(int slot, int32_t key, const char* text, ArcPhase phase);

    // --- Deletion ---
    int32_t teach_delete_current(int slot);
    int32_t delete_step(int slot);
    int32_t delete_next_step(int slot);
    int32_t teach_clear(int slot);

    // --- Numbering and reading ---
    int32_t renumber_points(int slot);
    // The image and pose of the point at `where`, or of its first (1) or second (2) auxiliary
    // point; zeros when that point (or its pose) is absent. Returns -1046 for an empty list.
    int32_t copy_point_data(int slot, PointRef where, int32_t selector, PointImage& out);
    int32_t copy_point_pose(int slot, PointRef where, int32_t selector, PointPose& out);
    int32_t copy_aux_point_data(int slot, PointData& out);
    int32_t copy_aux2_point_data(int slot, PointData& out);
    int32_t teach_point_count(int slot);
    int32_t current_point_number(int slot);
    int32_t arc_point_type(int slot, int32_t interpolation);
    int32_t approach_needs_rmrc(int slot, int32_t at_arc_end);

    // --- Keys ---
    void remove_key(int32_t k);
    void save_key_state(int slot);
    int32_t check_key_number(int32_t k) const;
    int32_t select_key(int slot, int32_t k);
    int32_t renumber_key(int slot, int32_t k);
    int32_t key_at_index(int slot, int32_t n);
    int32_t delete_key(int slot, int32_t k);
    int32_t active_key(int slot);
    int32_t key_count();

    // --- JUMP records (k = 0: the slot's active key) ---
    int32_t find_jump_record(int slot, int32_t k, int32_t n, JumpRecord& out);
    int32_t put_jump_record(int slot, int32_t k, const JumpRecord& record);
    int32_t delete_jump_record(int slot, int32_t k, int32_t n);
    int32_t count_jump_records(int slot) const;
    int32_t get_jump_record_at(int slot, int32_t k, int32_t i, JumpRecord& out);
    int32_t find_key_point(int slot, int32_t k, int32_t id, JumpRecord& out);
    int32_t find_point_by_id(int32_t k, int32_t id, JumpTarget& out);
    void copy_jump_record(int slot, int32_t k, int32_t n, JumpRecord& out);
    // Makes the target's key active and, when the target point is still in that key's list, the
    // point current. Returns the result of select_key (0 or -1).
    int32_t select_jump_target(int slot, const JumpTarget& target);

    // The slot's current point (-1046 for an empty list), and the point a JUMP target names
    // (-1250 when it is no longer in its key's list).
    int32_t copy_current_node(int slot, TeachNodeCopy& out);
    int32_t copy_target_node(const JumpTarget& target, TeachNodeCopy& out);

    // --- Reply ---
    int32_t snapshot_for_reply(int slot, TeachReplySnapshot& out);

    // Test hook: after `n` more successful allocations every allocation fails (n < 0: never).
    void fail_allocations_after(int32_t n);

  private:
    struct Slot {
        TeachListState list;
        int32_t active_key = 0;
    };

    template <class T>
    T* allocate();
    char* allocate_comment();
    void free_node(PointNode* node);

    static bool slot_ok(int slot) { return slot >= 0 && slot < kSlots; }
    static PointNode* skip_kind0(PointNode* node);
    static PointNode* aux_node(PointNode* node, int32_t selector);
    static void set_arrival(PointNode* node, ArcPhase phase);
    static void copy_image(const PointNode* node, PointImage& out);
    static void copy_node(const PointNode* node, TeachNodeCopy& out);

    int32_t fill_point(PointNode* node, int32_t type, const TeachArmContext& ctx);
    PointNode* new_point(int32_t type);  // with its pose for a NOAP type; nullptr without memory
    static void link_point(TeachListState& list, PointNode* node, bool after);
    int32_t insert_point(int slot, int32_t key, int32_t check, int32_t type, const TeachArmContext& ctx,
                         bool after);
    int32_t make_aux(TeachListState& list, int32_t aux_index, int32_t check, int32_t type,
                     const TeachArmContext& ctx);
    int32_t load_image(TeachListState& list, int32_t selector, const PointImage& image,
                       const PointPose* pose);
    int32_t delete_node(int slot, PointNode* node);
    int32_t step_to_next_main(Slot& s);
    int32_t arc_point_type_of(const Slot& s, int32_t interpolation) const;

    KeyNode* find_key(int32_t k) const;
    const TeachListState& key_list(int slot, const KeyNode* key) const;
    int32_t create_key(int slot, int32_t k);
    void link_key(int slot, KeyNode* node, int32_t k);
    int32_t resolve_jump_key(int slot, int32_t k, KeyNode*& key) const;
    // The record n of key k (0: the slot's active key) in place, or nullptr and the error.
    int32_t jump_record_of(int slot, int32_t k, int32_t n, const JumpRecord*& out) const;
    void free_jump(JumpNode* node);

    Slot slots_[kSlots];
    TeachListState downloads_[kSlots];  // the lists being downloaded, in no key
    KeyNode* keys_ = nullptr;           // newest first
    int32_t key_total_ = 0;
    int32_t live_keys_ = 0;   // live KeyNode allocations
    int32_t live_jumps_ = 0;  // live JumpNode allocations
    int32_t allocations_left_ = -1;
};

}  // namespace zr70
