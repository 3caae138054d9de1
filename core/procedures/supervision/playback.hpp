// Playback of taught points inside the motion supervisor (task 8): the
// playback states 14, 22, 23 and 34, the JUMP evaluation state 800, the
// playback arrival checks 880 to 883, and the set-up of the next playback
// segment from the teaching-point list (forward, backward, end of the list).
#pragma once

#include <cstdint>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/teach_store.hpp"

namespace zr70 {

struct CoreSlot;

// Supervision states of playback beyond the playback codes themselves.
inline constexpr int32_t kStateJumpEvaluation = 800;
inline constexpr int32_t kStateForwardApproach = 880;         // step forward: joints, then an RMRC approach
inline constexpr int32_t kStateBackwardApproach = 881;        // step backward: joints, then an RMRC approach
inline constexpr int32_t kStateForwardArrival = 882;          // continuous forward segment ended
inline constexpr int32_t kStateBackwardArrival = 883;         // continuous backward segment ended
inline constexpr int32_t kJumpSegmentCode = kCmdJumpSegment;  // JUMP or list-wrap segment

// Codes 14, 22, 23, 34 accepted by the mode handlers (sender 2).
void playback_command(CoreSlot& s, int32_t code);
// One tick of a playback state: 14, 22, 23, 34, 800, 880 to 883.
void playback_tick(CoreSlot& s, int32_t state);
// The planner's answer for a playback segment; segment_cycles already holds
// it. code is the header's motion code (14, 22, 23, 34 or 801).
void playback_plan_result(CoreSlot& s, int32_t code);

// Buffer from the current and the next point; posts `motion` to task 10. At
// the end of the list hands over to playback_finish.
void playback_step_forward(CoreSlot& s, int32_t motion);
// Buffer from the previous and the current point; posts `motion` to task 10.
// At the head of the list posts 19 to task 2.
void playback_step_backward(CoreSlot& s, int32_t motion);
// End of the list: ends playback (single pass) or wraps to the head with a
// code-801 segment.
void playback_finish(CoreSlot& s, int32_t motion);

// The segment from the current point toward `target` (or back from it) into
// the segment buffer, and `code` to task 10. 1 when posted, 0 when there is
// nothing to plan (the caller must not wait for an answer then).
int32_t start_next_segment(CoreSlot& s, int32_t step_word, int32_t code, const JumpTarget& target);

}  // namespace zr70
