// The three questions playback asks of the teaching data at a point: do its JUMP conditions send
// playback elsewhere (or make it wait), has continuous playback come round to its first point,
// and what is the next segment between the current point and a target. The decisions are free
// functions over explicit inputs; the slot forms read the slot's records and the store.
#pragma once

#include <cstdint>
#include <functional>

#include "core/model/records.hpp"
#include "core/model/teach_store.hpp"

namespace zr70 {

struct CoreSlot;

// Answers of the JUMP evaluation.
inline constexpr int32_t kJumpGoOn = 0;
inline constexpr int32_t kJumpTaken = 1;
inline constexpr int32_t kJumpWait = 2;

// The input words one evaluation sees: word 0 the system inputs, word 1 the user inputs, and
// the same words of the previous evaluation pass (for the edge logic).
struct JumpInputs {
    int32_t word[2];
    int32_t previous[2];
};

// One condition against explicit inputs. timer_ms is the condition's wait timer (advanced by
// cycle_ms while a timed wait goes on, back to 0 when it ends).
int32_t eval_jump_condition(const JumpCondition& condition, const JumpInputs& inputs, int32_t& timer_ms,
                            int32_t cycle_ms);

// The same on a slot: the input words of the slot's reply area, the timer of
// condition `index` (0..7) of the slot's jump_timers. Any other index answers kJumpGoOn.
int32_t eval_jump_condition(CoreSlot& s, int index, const JumpCondition& condition);

// Looks up the point a deciding condition names; 0 when found (target filled).
using JumpTargetLookup = std::function<int32_t(int32_t key, int32_t id, JumpTarget& target)>;

// The conditions of one record in order: kJumpWait at once for a waiting condition, kJumpTaken
// for the first jumping one whose target point exists (target filled), else kJumpGoOn.
// timers_ms holds the eight condition timers.
int32_t eval_jump_conditions(const JumpRecord& record, const JumpInputs& inputs, int32_t timers_ms[8],
                             int32_t cycle_ms, const JumpTargetLookup& lookup, JumpTarget& target);

// The current point's JUMP record on a slot. A record number that names no record of the active
// key sets the arm error -1254 and answers kJumpGoOn. The input words of the pass become the
// previous words of the next one.
int32_t eval_jump_record(CoreSlot& s, JumpTarget& target);

// 1 go on playing, 0 playback ends (the slot's repeat count is used up).
int32_t playback_repeat_check(CoreSlot& s);

// The segment toward (forward) or back from (backward) a JUMP or list-wrap target, before it goes
// into the segment buffer: entry 0 is `start`, entry 1 is `end`; each entry's pose joints are its
// point's joint angles, and its tip pose is the node's own when has_pose is 1 (else the planners
// compute it from the joints).
struct NextSegment {
    int32_t segment_type = 0;
    int32_t start_kind = 0;
    int32_t end_kind = 0;
    PointData start{};
    PointData end{};
    int32_t start_has_pose = 0;
    int32_t end_has_pose = 0;
    PointPose start_pose{};
    PointPose end_pose{};
};

// The segment from explicit inputs: playback_motion 14 or 22 (forward) or 23 or 34 (backward),
// the previous segment type, the current point and the target, the arm's joint angles. 1 when a
// segment is set up, 0 when nothing is to be done.
int32_t next_segment(int32_t playback_motion, int32_t previous_segment_type, const TeachNodeCopy& current,
                     const TeachNodeCopy& target, const float actual_joints_rad[kAxisCount],
                     NextSegment& out);

// The slot form: stores the step word, reads the current point, the target and the joint counts,
// and for a segment that is set up writes start_kind, end_kind and segment_type. 1 set up
// (segment filled: it goes into the segment buffer and its code to the planning task), 0 nothing
// to do: the caller must not wait for a planner answer then.
int32_t prepare_next_segment(CoreSlot& s, int32_t step_word, const JumpTarget& target, NextSegment& out);

}  // namespace zr70
