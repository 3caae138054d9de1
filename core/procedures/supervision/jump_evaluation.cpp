// JUMP evaluation, the repeat check of continuous playback and the next segment toward a JUMP or
// list-wrap target.
#include "core/procedures/supervision/jump_evaluation.hpp"

#include <cstring>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

int32_t eval_jump_condition(const JumpCondition& condition, const JumpInputs& inputs, int32_t& timer_ms,
                            int32_t cycle_ms) {
    const int32_t flags = condition.flags;
    if (jump_enable(flags) == 0) return kJumpGoOn;
    const int w = jump_input_word(flags) != 0 ? 1 : 0;
    const uint32_t input = static_cast<uint32_t>(inputs.word[w]);
    const uint32_t previous = static_cast<uint32_t>(inputs.previous[w]);
    uint32_t processed;
    switch (jump_logic(flags)) {
        case kJumpLevelOff:
            processed = ~input;
            break;
        case kJumpRisingEdge:
            processed = input & ~previous;
            break;
        case kJumpFallingEdge:
            processed = previous & ~input;
            break;
        default:  // level on, and any other logic
            processed = input;
            break;
    }
    const uint32_t mask = static_cast<uint32_t>(condition.input_mask);
    const bool holds = (processed & mask) == mask;

    const int32_t command = jump_command(flags);
    switch (command) {
        case kJumpAlways:
            return kJumpTaken;
        case kJumpIf:
            return holds ? kJumpTaken : kJumpGoOn;
        case kJumpWaitThenJump:
        case kJumpWaitContinue: {
            // A time-out of 0 waits without limit: the timer stays and the limit is 0.
            int64_t limit_ms = 0;
            if (condition.timeout_10ms != 0) {
                if (timer_ms <= INT32_MAX - cycle_ms) timer_ms += cycle_ms;
                limit_ms = int64_t{condition.timeout_10ms} * 10;
            }
            if (!holds && limit_ms >= timer_ms) return kJumpWait;
            timer_ms = 0;
            return command == kJumpWaitThenJump ? kJumpTaken : kJumpGoOn;
        }
        default:
            return kJumpGoOn;
    }
}

int32_t eval_jump_condition(CoreSlot& s, int index, const JumpCondition& condition) {
    if (index < 0 || index > 7) return kJumpGoOn;
    ArmState& st = s.state;
    JumpInputs inputs{};
    read_input_words(s, inputs.word);
    inputs.previous[0] = st.previous_inputs[0];
    inputs.previous[1] = st.previous_inputs[1];
    return eval_jump_condition(condition, inputs, st.jump_timers[index], kCycleMs);
}

int32_t eval_jump_conditions(const JumpRecord& record, const JumpInputs& inputs, int32_t timers_ms[8],
                             int32_t cycle_ms, const JumpTargetLookup& lookup, JumpTarget& target) {
    target = JumpTarget{};
    for (int i = 0; i < 8; ++i) {
        const JumpCondition& c = record.conditions[i];
        const int32_t answer = eval_jump_condition(c, inputs, timers_ms[i], cycle_ms);
        if (answer == kJumpWait) return kJumpWait;
        if (answer == kJumpTaken) {
            JumpTarget found{};
            // A target ID that the target key does not hold skips the condition.
            if (lookup(c.target_key, c.target_id, found) == 0) {
                target = found;
                return kJumpTaken;
            }
        }
    }
    return kJumpGoOn;
}

int32_t eval_jump_record(CoreSlot& s, JumpTarget& target) {
    target = JumpTarget{};
    ArmState& st = s.state;
    if (st.jump_disabled != 0) return kJumpGoOn;
    TeachNodeCopy current;
    if (teach_store(s).copy_current_node(s.number, current) != 0) return kJumpGoOn;
    const int32_t number = current.node[0].data.jump_number;
    if (number == 0) return kJumpGoOn;
    JumpRecord record{};
    if (teach_store(s).find_jump_record(s.number, 0, number, record) != 0) {
        set_arm_error(s, kErrJumpMissing);
        return kJumpGoOn;
    }
    JumpInputs inputs{};
    read_input_words(s, inputs.word);
    inputs.previous[0] = st.previous_inputs[0];
    inputs.previous[1] = st.previous_inputs[1];
    const int32_t answer = eval_jump_conditions(
        record, inputs, st.jump_timers, kCycleMs,
        [&s](int32_t key, int32_t id, JumpTarget& found) {
            return teach_store(s).find_point_by_id(key, id, found);
        },
        target);
    // An edge is a change between two passes over the record.
    st.previous_inputs[0] = inputs.word[0];
    st.previous_inputs[1] = inputs.word[1];
    return answer;
}

int32_t playback_repeat_check(CoreSlot& s) {
    ArmState& st = s.state;
    TeachStore& store = teach_store(s);
    if (store.active_key(s.number) != st.playback_key) return 1;
    TeachNodeCopy current;
    if (store.copy_current_node(s.number, current) != 0 || current.is_head == 0) return 1;
    const int32_t interpolation = current.node[0].data.interpolation;
    if ((interpolation == kInterpCircle || interpolation == kInterpArc) && st.at_arc_end == 1) return 1;
    // A new round: the playback time counter starts again.
    st.playback_ms = 0;
    st.playback_counting = 1;
    if (st.repeat_count == 0) {
        st.playback_counting = 0;
        return 0;
    }
    if (st.repeat_count > 0) --st.repeat_count;
    return 1;  // a negative count repeats without end
}

namespace {
void take_node(const PointNodeCopy& node, PointData& data, int32_t& has_pose, PointPose& pose) {
    data = node.data;
    has_pose = node.has_pose;
    pose = node.pose;
}
bool joint_segment(int32_t segment_type) {
    return segment_type == kInterpOutput || segment_type == kInterpEach;
}
}  // namespace

int32_t next_segment(int32_t playback_motion, int32_t previous_segment_type, const TeachNodeCopy& current,
                     const TeachNodeCopy& target, const float actual_joints_rad[kAxisCount],
                     NextSegment& out) {
    out = NextSegment{};
    if (current.node[0].present == 0 || target.node[0].present == 0) return 0;
    const bool forward = playback_motion == kCmdPlayList || playback_motion == kCmdStepForward;
    const bool backward = playback_motion == kCmdStepBack || playback_motion == kCmdPlayBackward;
    if (!forward && !backward) return 0;

    int32_t c = (forward ? current : target).node[0].data.interpolation;
    if (c == kInterpCircle) c = kInterpLine;
    if (c == kInterpArc && (backward || current.node[1].present == 0 || current.node[2].present == 0))
        c = kInterpLine;
    // A JUMP or list-wrap segment is never run as a CP step: the planner answers a CP step with a
    // header the supervisor does not take up, which left playback evaluating the same JUMP on
    // every tick. From (or, backward, to) a CP point it is an each-axis move.
    if (c == kInterpOutput) c = kInterpEach;
    if (c != kInterpLine && c != kInterpArc && c != kInterpEach) return 0;

    const TeachNodeCopy& first = forward ? current : target;
    const TeachNodeCopy& second = forward ? target : current;
    // Forward from an arc whose auxiliary points exist: the line starts at the arc's end.
    const PointNodeCopy& start_node = (forward && c == kInterpArc) ? first.node[2] : first.node[0];
    take_node(start_node, out.start, out.start_has_pose, out.start_pose);
    take_node(second.node[0], out.end, out.end_has_pose, out.end_pose);
    out.start_kind = start_node.data.kind;
    out.end_kind = second.node[0].data.kind;
    if (c == kInterpArc) c = kInterpLine;
    if (c == kInterpEach && !joint_segment(previous_segment_type)) {
        // An each-axis segment after a Cartesian one starts (forward) or ends (backward) where
        // the arm is.
        float* joints = forward ? out.start.joints : out.end.joints;
        std::memcpy(joints, actual_joints_rad, sizeof(float) * kAxisCount);
    }
    out.segment_type = c;
    return 1;
}

int32_t prepare_next_segment(CoreSlot& s, int32_t step_word, const JumpTarget& target, NextSegment& out) {
    out = NextSegment{};
    ArmState& st = s.state;
    st.playback_step_word = step_word;
    TeachNodeCopy current, target_copy;
    if (teach_store(s).copy_current_node(s.number, current) != 0) return 0;
    if (teach_store(s).copy_target_node(target, target_copy) != 0) return 0;
    float joints[kAxisCount];
    for (int j = 0; j < kAxisCount; ++j)
        joints[j] = static_cast<float>(s.block.servo_status[kServoJointCounts + j] * kRadPerCount);
    if (next_segment(st.playback_motion, st.segment_type, current, target_copy, joints, out) == 0) return 0;
    st.start_kind = out.start_kind;
    st.end_kind = out.end_kind;
    st.segment_type = out.segment_type;
    return 1;
}

}  // namespace zr70
