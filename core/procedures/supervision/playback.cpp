// Playback supervision of task 8 and the playback steps that fill the segment
// buffer from the teaching-point list for the planning task.
#include "core/procedures/supervision/playback.hpp"

#include <cmath>
#include <cstring>

#include "core/model/command_codes.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/procedures/supervision/jump_evaluation.hpp"
#include "core/procedures/supervision/planning_task.hpp"
#include "core/procedures/supervision/supervision.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

void post(int task, CoreSlot& s, int32_t code) {
    post_task(task, s, code, kTaskMotion);
}

void clear_supervision(ArmState& st) {
    st.supervision_state = st.follow_on_state = st.suspended_state = 0;
    st.segment_cycles = 0;
    st.segment_time = 1.0;
}

ArcPhase arc_phase(CoreSlot& s) {
    ArmState& st = s.state;
    return ArcPhase{st.at_arc_end, st.at_point};
}

bool joint_type(int32_t interpolation) {
    return interpolation == kInterpOutput || interpolation == kInterpEach;
}
bool arc_type(int32_t interpolation) {
    return interpolation == kInterpArc || interpolation == kInterpCircle;
}

// One node of the list as the step functions need it.
struct Node {
    bool present = false;
    PointData data{};
    bool has_pose = false;
    PointPose pose{};
};

bool pose_set(const PointPose& pose) {
    const PointPose zero{};
    return std::memcmp(&pose, &zero, sizeof pose) != 0;
}

Node node_from(const PointNodeCopy& copy) {
    Node n;
    n.present = copy.present != 0;
    n.data = copy.data;
    n.has_pose = copy.has_pose != 0;
    n.pose = copy.pose;
    return n;
}

// A neighbour of the current point (or one of its auxiliary points). A point
// of the list always has an interpolation, so a zero one means "absent".
Node read_node(CoreSlot& s, PointRef where, int32_t selector) {
    Node n;
    PointImage image;
    if (teach_store(s).copy_point_data(s.number, where, selector, image) != 0) return n;
    if (image.data.interpolation == 0) return n;
    n.present = true;
    n.data = image.data;
    teach_store(s).copy_point_pose(s.number, where, selector, n.pose);
    n.has_pose = pose_set(n.pose);
    return n;
}

// The current point with its two auxiliary points, and its neighbours.
struct Around {
    Node point[3];
    bool has_next = false;
    bool has_previous = false;
};
bool read_current(CoreSlot& s, Around& out) {
    TeachNodeCopy copy;
    if (teach_store(s).copy_current_node(s.number, copy) != 0) return false;
    for (int i = 0; i < 3; ++i) out.point[i] = node_from(copy.node[i]);
    out.has_next = copy.has_next != 0;
    out.has_previous = copy.is_head == 0;
    return true;
}

// An ARC or CIRCLE point without both auxiliary points is played as a LINE.
int32_t effective_interpolation(const Node& point, const Node& aux1, const Node& aux2) {
    const int32_t c = point.data.interpolation;
    if (arc_type(c) && (!aux1.present || !aux2.present)) return kInterpLine;
    return c;
}

void actual_joints(CoreSlot& s, float out[kAxisCount]) {
    for (int j = 0; j < kAxisCount; ++j)
        out[j] = static_cast<float>(s.block.servo_status[kServoJointCounts + j] * kRadPerCount);
}

// Entry e of the segment buffer: the point, its angles as the pose joints,
// and its tip pose when the node carries one.
void fill_entry(CoreSlot& s, int e, const PointData& point, const Node* node) {
    SegmentPoint& entry = s.motion.segment.entry[e];
    entry.point = point;
    for (int i = 0; i < kAxisCount; ++i) entry.pose.joints[i] = point.joints[i];
    set_segment_pose(s, e, false, (node != nullptr && node->has_pose) ? &node->pose : nullptr);
}

void post_segment(CoreSlot& s, int32_t code, bool to_jump_target) {
    s.jump.posted = to_jump_target ? 1 : 0;
    post(kTaskPlan, s, code);
}

// A two-point segment from `start` to `end` of the given type.
void two_point_segment(CoreSlot& s, int32_t motion, int32_t type, const PointData& start,
                       const Node* start_node, const PointData& end, const Node* end_node) {
    s.motion.segment_start_point = start;
    s.motion.segment_end_point = end;
    fill_entry(s, kSegmentStart, start, start_node);
    fill_entry(s, kSegmentEnd, end, end_node);
    s.state.segment_type = type;
    post_segment(s, motion, false);
}

// The arc of the current point: entries 0, 1, 2 from the point and its two
// auxiliary points.
void arc_segment(CoreSlot& s, int32_t motion, int32_t type, const Around& cur, const PointData& end_copy) {
    for (int e = 0; e < 3; ++e) fill_entry(s, e, cur.point[e].data, &cur.point[e]);
    s.motion.segment_start_point = cur.point[0].data;
    s.motion.segment_end_point = end_copy;
    s.state.segment_type = type;
    post_segment(s, motion, false);
}

// The head of the slot's list as a JUMP target of the active key. The store
// names a point only by an ID lookup from the head of a key's list, so the
// head's own ID finds the head itself; the current point (the last point, as
// at every end of the list) is restored afterwards. Navigation here must not
// move the slot's arc phase words, hence the scratch words.
bool head_target(CoreSlot& s, JumpTarget& out) {
    TeachStore& store = teach_store(s);
    int32_t scratch_end = 0, scratch_point = 0;
    const ArcPhase scratch{scratch_end, scratch_point};
    TeachNodeCopy current;
    if (store.copy_current_node(s.number, current) != 0 || current.has_next != 0) return false;
    if (store.teach_go_head(s.number, scratch) != 0) return false;
    TeachNodeCopy head;
    const int32_t read = store.copy_current_node(s.number, head);
    store.teach_go_tail(s.number, scratch);
    if (read != 0) return false;
    return store.find_point_by_id(store.active_key(s.number), head.node[0].data.id, out) == 0;
}

int32_t current_interpolation(CoreSlot& s) {
    PointImage image;
    if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, image) != 0) return 0;
    return image.data.interpolation;
}

int32_t current_output_word(CoreSlot& s) {
    PointImage image;
    if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, image) != 0) return 0;
    return image.data.output_word;
}

// An arrival check's answer: true when arrived; a failure stops the arm and
// the state stays until the stop clears it.
bool arrived(CoreSlot& s, int32_t answer) {
    if (answer == 0) return true;
    if (answer < 0) {
        set_arm_error(s, answer);
        post(kTaskDispatch, s, kReportStop);
    }
    return false;
}
bool joints_arrived(CoreSlot& s, int32_t use_point_tolerance, int32_t state) {
    int32_t mask = 0;
    return arrived(s, check_joints_in_position(s, use_point_tolerance, &mask, 0x7F, state));
}
bool pose_arrived(CoreSlot& s, int32_t use_point_tolerance) {
    int32_t mask = 0;
    return arrived(s, check_pose_in_position(s, use_point_tolerance, &mask));
}

void enter(CoreSlot& s, int32_t state) {
    s.state.supervision_state = state;
    reset_retries(s);
}

// Continuous forward playback has arrived at a point: end, or evaluate its
// JUMP conditions.
void repeat_or_end(CoreSlot& s) {
    ArmState& st = s.state;
    clear_supervision(st);
    if (playback_repeat_check(s) == 0) {
        post(kTaskDispatch, s, kReportPlaybackEnd);
        return;
    }
    st.playback_motion = kCmdPlayList;
    st.supervision_state = kStateJumpEvaluation;
}

// An approach segment under resolved motion rate control to the current
// point (type 90, forward) or back from it (type 89).
void approach_segment(CoreSlot& s, int32_t type, int32_t code) {
    ArmState& st = s.state;
    clear_supervision(st);
    st.follow_on_state = type;
    if (type == kCmdSegmentApproachForward)
        load_segment_forward(s);
    else
        load_segment_backward(s);
    st.segment_type = type;
    post_segment(s, code, false);
}

void forward_segment_ended(CoreSlot& s, int32_t state) {
    ArmState& st = s.state;
    clear_supervision(st);
    const int32_t type = st.segment_type;
    if (s.jump.running != 0) {
        s.jump.running = 0;
        if (teach_store(s).select_jump_target(s.number, s.jump.target) == 0 &&
            arc_type(current_interpolation(s))) {
            st.at_arc_end = 0;
            st.at_point = 1;
        }
    } else if (type == kInterpOutput || type == kInterpEach || type == kInterpLine) {
        teach_store(s).teach_next(s.number, arc_phase(s));
    }
    if (state == 14) {
        if (type == kInterpOutput)
            // The next CP step is prepared on this tick; the planner's answer
            // takes the state up again.
            playback_step_forward(s, kCmdPlayList);
        else
            enter(s, kStateForwardArrival);
        return;
    }
    if (joint_type(type) && !joint_type(current_interpolation(s)))
        enter(s, kStateForwardApproach);
    else if (st.start_kind == 0 && st.end_kind == 0)
        playback_step_forward(s, kCmdStepForward);
    else
        post(kTaskDispatch, s, kReportArrived);
}

void forward_tick(CoreSlot& s, int32_t state) {
    ArmState& st = s.state;
    if (st.segment_cycles == 0 && st.segment_cycles <= st.segment_time) {
        if (state == 14) {
            repeat_or_end(s);
            return;
        }
        clear_supervision(st);
        st.playback_motion = kCmdStepForward;
        st.supervision_state = kStateJumpEvaluation;
        return;
    }
    if (s.motion.dwell_count > 0 && std::fabs(st.segment_time - 1.0) < 0.001) {
        --s.motion.dwell_count;
        st.output_word = current_output_word(s);
        return;
    }
    segment_setpoint(s, st.segment_time, state);
    st.segment_time += get_effective_override(s);
    if (st.segment_cycles <= st.segment_time) forward_segment_ended(s, state);
}

void backward_segment_ended(CoreSlot& s, int32_t state) {
    ArmState& st = s.state;
    clear_supervision(st);
    const int32_t type = st.segment_type;
    Around cur;
    const bool have = read_current(s, cur);
    const bool has_previous = have && cur.has_previous;
    if (state == 23) {
        if (!has_previous) {
            post(kTaskDispatch, s, kReportArrived);
            return;
        }
        const Node previous = read_node(s, PointRef::kPrevious, 0);
        st.start_kind = previous.data.kind;
        st.end_kind = cur.point[0].data.kind;
        if (joint_type(type) && !joint_type(previous.data.interpolation))
            enter(s, kStateBackwardApproach);
        else if (st.start_kind == 0 && st.end_kind == 0)
            playback_step_backward(s, kCmdStepBack);
        else
            post(kTaskDispatch, s, kReportArrived);
        return;
    }
    if (type == kInterpEach) {
        if (!has_previous)
            post(kTaskDispatch, s, kReportArrived);
        else
            enter(s, kStateBackwardArrival);
    } else if (type == kInterpOutput) {
        playback_step_backward(s, kCmdPlayBackward);
    } else {
        enter(s, kStateBackwardArrival);
    }
}

void backward_tick(CoreSlot& s, int32_t state) {
    ArmState& st = s.state;
    if (st.segment_cycles == 0 && st.segment_cycles <= st.segment_time) {
        playback_step_backward(s, state);
        clear_supervision(st);
        return;
    }
    st.segment_time -= get_effective_override(s);
    segment_setpoint(s, st.segment_time, state);
    if (st.segment_time > 0.0) return;
    // The dwell of a backward segment is taken at its end; t runs on down.
    if (s.motion.dwell_count < st.dwell_cycles) {
        ++s.motion.dwell_count;
        st.output_word = current_output_word(s);
        return;
    }
    backward_segment_ended(s, state);
}

void jump_tick(CoreSlot& s) {
    ArmState& st = s.state;
    const int32_t answer = eval_jump_record(s, s.jump.target);
    if (answer == kJumpWait) return;
    if (answer == kJumpTaken) {
        // The state is left while the segment is planned, so that no tick
        // evaluates the conditions again before the answer; a target that
        // gives no segment plays on as if no condition had decided.
        clear_supervision(st);
        if (start_next_segment(s, kStateJumpEvaluation, kJumpSegmentCode, s.jump.target) == 1) return;
    }
    clear_supervision(st);
    const int32_t motion = st.playback_motion;
    if (motion == 14 || motion == 22)
        playback_step_forward(s, motion);
    else if (motion == 23 || motion == 34)
        playback_step_backward(s, motion);
}

void forward_arrival_tick(CoreSlot& s) {
    ArmState& st = s.state;
    PointImage image;
    teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, image);
    const int32_t interpolation = image.data.interpolation;
    if (joint_type(st.segment_type)) {
        if (!joints_arrived(s, 1, kStateForwardArrival)) return;
        if (joint_type(interpolation))
            repeat_or_end(s);
        else
            approach_segment(s, kCmdSegmentApproachForward, kCmdPlayList);
        return;
    }
    const bool check_pose =
        joint_type(interpolation) || ((static_cast<uint32_t>(image.data.tolerances) >> 16) != 0);
    if (check_pose && !pose_arrived(s, 1)) return;
    repeat_or_end(s);
}

void backward_arrival_tick(CoreSlot& s) {
    ArmState& st = s.state;
    Around cur;
    if (!read_current(s, cur) || !cur.has_previous) {
        playback_step_backward(s, kCmdPlayBackward);
        return;
    }
    const bool joint_previous = joint_type(read_node(s, PointRef::kPrevious, 0).data.interpolation);
    if (joint_type(st.segment_type)) {
        if (!joints_arrived(s, 0, kStateBackwardArrival)) return;
        if (joint_previous) {
            clear_supervision(st);
            playback_step_backward(s, kCmdPlayBackward);
        } else {
            approach_segment(s, kCmdSegmentApproachBack, kCmdPlayBackward);
        }
        return;
    }
    if (joint_previous && !pose_arrived(s, 0)) return;
    clear_supervision(st);
    playback_step_backward(s, kCmdPlayBackward);
}

}  // namespace

void playback_command(CoreSlot& s, int32_t code) {
    ArmState& st = s.state;
    if (code == kCmdPlayList) update_playback_counter(s, 0);
    for (int32_t& t : st.jump_timers) t = 0;
    st.single_pass = 0;
    const int32_t repeat = command_of(s).cmd_arg0;
    if (code == kCmdPlayList && repeat != 0) {
        if (st.play_mode != 0) {
            set_arm_error(s, kErrContinuousInTeach);
            bump_done(s);
            return;
        }
        st.repeat_count = repeat;
    } else {
        st.repeat_count = 1;
        st.single_pass = 1;
    }
    // The first tick starts the first segment, whatever a suspended motion left.
    st.segment_cycles = 0;
    st.segment_time = 1.0;
    s.jump.posted = s.jump.running = 0;
    st.supervision_state = code;
}

void playback_tick(CoreSlot& s, int32_t state) {
    const ArmState& st = s.state;
    switch (state) {
        case kCmdPlayList:
        case kCmdStepForward:
            if (st.mode[1] != 0) forward_tick(s, state);
            return;
        case kCmdStepBack:
        case kCmdPlayBackward:
            if (st.mode[1] != 0) backward_tick(s, state);
            return;
        case kStateJumpEvaluation:
            jump_tick(s);
            return;
        case kStateForwardApproach:
            if (joints_arrived(s, 0, state)) approach_segment(s, kCmdSegmentApproachForward, kCmdStepForward);
            return;
        case kStateBackwardApproach:
            if (joints_arrived(s, 0, state)) approach_segment(s, kCmdSegmentApproachBack, kCmdStepBack);
            return;
        case kStateForwardArrival:
            forward_arrival_tick(s);
            return;
        case kStateBackwardArrival:
            backward_arrival_tick(s);
            return;
        default:
            return;
    }
}

void playback_plan_result(CoreSlot& s, int32_t code) {
    ArmState& st = s.state;
    const MotionHeader& h = s.motion.header;
    // A JUMP or list-wrap segment whose header kept the code 801 (a CP step)
    // runs as a segment of the playback that asked for it.
    if (code == kJumpSegmentCode) code = st.playback_motion;
    if (code != kCmdPlayList && code != kCmdStepForward && code != kCmdStepBack && code != kCmdPlayBackward)
        return;
    s.jump.running = s.jump.posted;
    s.jump.posted = 0;
    // A jump segment answered with no cycles still ends (and makes its target
    // current) on the next tick, instead of evaluating the same JUMP again.
    if (s.jump.running != 0 && st.segment_cycles == 0) st.segment_cycles = 1;
    st.supervision_state = code;
    if (code == kCmdPlayList || code == kCmdStepForward) {
        s.motion.dwell_count = h.dwell_cycles;
        st.dwell_cycles = h.dwell_cycles;
    } else {
        s.motion.dwell_count = 0;
        st.dwell_cycles = h.dwell_cycles;
        const int32_t type = st.segment_type;
        if (type == kInterpLine || type == kInterpEach || type == kInterpOutput)
            teach_store(s).teach_prev(s.number, arc_phase(s));
        st.segment_time = st.segment_cycles - 1;
    }
    if (h.required_state_number != arm_state_number(s)) post(kTaskDispatch, s, h.switch_code);
}

void playback_step_forward(CoreSlot& s, int32_t motion) {
    ArmState& st = s.state;
    Around cur;
    if (!read_current(s, cur)) return;
    const int32_t c = effective_interpolation(cur.point[0], cur.point[1], cur.point[2]);
    if (c == kInterpOutput || c == kInterpLine || c == kInterpEach) {
        if (!cur.has_next) {
            playback_finish(s, motion);
            return;
        }
        const Node next = read_node(s, PointRef::kNext, 0);
        st.start_kind = cur.point[0].data.kind;
        st.end_kind = next.data.kind;
        PointData start = cur.point[0].data;
        // Arriving from a Cartesian segment, an each-axis segment starts where the arm is.
        if (c == kInterpEach && !joint_type(st.segment_type)) actual_joints(s, start.joints);
        two_point_segment(s, motion, c, start, &cur.point[0], next.data, &next);
        return;
    }
    if (!arc_type(c)) return;
    if (st.at_arc_end == 1) {
        // The arc has been run: a line from its end to the next point.
        if (!cur.has_next) {
            playback_finish(s, motion);
            return;
        }
        const Node next = read_node(s, PointRef::kNext, 0);
        st.start_kind = cur.point[0].data.kind;
        st.end_kind = next.data.kind;
        const Node& from = c == kInterpCircle ? cur.point[0] : cur.point[2];
        two_point_segment(s, motion, kInterpLine, from.data, &from, next.data, &next);
        return;
    }
    // A circle ends where it started; an arc at its second auxiliary point.
    arc_segment(s, motion, c, cur, c == kInterpCircle ? cur.point[0].data : cur.point[2].data);
}

void playback_step_backward(CoreSlot& s, int32_t motion) {
    ArmState& st = s.state;
    Around cur;
    if (!read_current(s, cur)) return;
    const int32_t c = effective_interpolation(cur.point[0], cur.point[1], cur.point[2]);
    const bool plain = c == kInterpOutput || c == kInterpLine || c == kInterpEach;
    if (plain || (arc_type(c) && st.at_point == 1)) {
        if (!cur.has_previous) {
            post(kTaskDispatch, s, kReportPlaybackEnd);
            return;
        }
        const Node previous = read_node(s, PointRef::kPrevious, 0);
        const Node prev_aux1 = read_node(s, PointRef::kPrevious, 1);
        const Node prev_aux2 = read_node(s, PointRef::kPrevious, 2);
        const int32_t p = effective_interpolation(previous, prev_aux1, prev_aux2);
        const Node& end = cur.point[0];
        switch (p) {
            case kInterpOutput:
                two_point_segment(s, motion, kInterpOutput, previous.data, &previous, end.data, &end);
                return;
            case kInterpCircle:
            case kInterpLine:
                two_point_segment(s, motion, kInterpLine, previous.data, &previous, end.data, &end);
                return;
            case kInterpArc:
                // Back to the end of the previous point's arc.
                two_point_segment(s, motion, kInterpLine, prev_aux2.data, &prev_aux2, end.data, &end);
                return;
            default:
                if (p != kInterpEach && !plain) {
                    post(kTaskDispatch, s, kReportPlaybackEnd);
                    return;
                }
                PointData from_arm = end.data;
                actual_joints(s, from_arm.joints);
                two_point_segment(s, motion, kInterpEach, previous.data, &previous, from_arm, &end);
                return;
        }
    }
    if (!arc_type(c)) return;
    // The arm stands at the end of the current point's arc: the arc backward.
    arc_segment(s, motion, c, cur, cur.point[2].data);
}

void playback_finish(CoreSlot& s, int32_t motion) {
    ArmState& st = s.state;
    st.playback_counting = 0;
    if (st.single_pass == 1) {
        st.single_pass = 0;
        post(kTaskDispatch, s, kReportPlaybackEnd);
        return;
    }
    JumpTarget head;
    st.playback_motion = motion;
    // A list whose head cannot be named as a target (no key) ends playback
    // rather than leaving the command without an end.
    if (!head_target(s, head) || start_next_segment(s, motion, kJumpSegmentCode, head) == 0) {
        post(kTaskDispatch, s, kReportPlaybackEnd);
        return;
    }
    s.jump.target = head;
}

int32_t start_next_segment(CoreSlot& s, int32_t step_word, int32_t code, const JumpTarget& target) {
    NextSegment seg;
    if (prepare_next_segment(s, step_word, target, seg) == 0) return 0;
    Node start, end;
    start.present = end.present = true;
    start.data = seg.start;
    start.has_pose = seg.start_has_pose != 0;
    start.pose = seg.start_pose;
    end.data = seg.end;
    end.has_pose = seg.end_has_pose != 0;
    end.pose = seg.end_pose;
    s.motion.segment_start_point = seg.start;
    s.motion.segment_end_point = seg.end;
    fill_entry(s, kSegmentStart, seg.start, &start);
    fill_entry(s, kSegmentEnd, seg.end, &end);
    post_segment(s, code, true);
    return 1;
}

}  // namespace zr70
