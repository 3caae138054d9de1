// The planning task (task 10) and the segment set-up it plans from.
#include "core/procedures/supervision/planning_task.hpp"

#include <cstring>

#include "core/model/command_codes.hpp"
#include "core/procedures/motion/cartesian_interpolation.hpp"
#include "core/procedures/motion/cartesian_planning.hpp"
#include "core/procedures/motion/direct_teaching.hpp"
#include "core/procedures/motion/joint_profile.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// Header values of a playback segment by its type: required state number and
// switch code of the playback codes, then of a JUMP or list-wrap segment (801).
struct SegmentHeaderRow {
    // Matched against the slot's segment_type; a type without a row here is not planned as a
    // playback segment.
    int32_t type;
    int32_t state_number, switch_code;
    int32_t jump_state_number, jump_switch_code;
};
// Only the LINE and each-axis rows differ between playback and jump: a LINE asks for state 19 with
// switch code 18 in playback, but for state 33 with switch code 220 as a jump. The other rows
// repeat their pair.
constexpr SegmentHeaderRow kSegmentHeaders[] = {
    {kInterpOutput, 16, 15, 16, 15},
    {kInterpLine, 19, 18, 33, 220},
    {kInterpCircle, 18, 16, 18, 16},
    {kInterpArc, 20, 17, 20, 17},
    {kInterpEach, 29, 21, 34, 221},
    {89, 30, 89, 30, 89},
    {90, 30, 90, 30, 90},
};

// Gives 0 when there is no current point. The playback steps treat kind 0 at both ends of a
// segment as "run on without stopping", so a missing point reads the same as such a kind.
int32_t current_point_kind(CoreSlot& s) {
    PointImage image;
    if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, image) != 0) return 0;
    return image.data.kind;
}

}  // namespace

// Looks up the header row by segment type, lets the planner of that type work from the segment
// buffer, then fills in the header. The caller must have set segment_type and the buffer entries
// before the code is posted.
int32_t plan_playback_segment(CoreSlot& s, int32_t code) {
    MotionHeader& h = s.motion.header;
    h.motion_code = code;
    const int32_t type = s.state.segment_type;
    const SegmentHeaderRow* row = nullptr;
    for (const SegmentHeaderRow& r : kSegmentHeaders)
        if (r.type == type) row = &r;
    // The motion code is already in the header here, while the required state and switch code
    // still hold the previous plan's values.
    if (row == nullptr) return 0;
    const bool jump = code == kCmdJumpSegment;
    // A LINE or each-axis jump runs under the playback code that asked for it, so code 801 with
    // playback_motion 14 leaves 14 in the header. Other types keep 801, which playback_plan_result
    // translates through playback_motion.
    if (jump && (type == kInterpLine || type == kInterpEach)) h.motion_code = s.state.playback_motion;
    int32_t result;
    switch (type) {
        case kInterpOutput:
            // Two cycles are just enough to apply one entry. At full override, forward playback
            // evaluates t = 1 (entry 1) and ends at 2; backward playback starts at 2 - 1 = 1,
            // steps to 0 and applies entry 0.
            result = 2;
            break;
        case kInterpEach:
            result = plan_joint_motion(s, 1, kInterpEach);
            break;
        case kInterpLine:
            result = plan_line_segment(s);
            break;
        case kInterpCircle:
        case kInterpArc:
            result = plan_arc_segment(s);
            // Points that fix no circle are reported as such.
            if (result < 0 && result != kErrHalfTurnRotation) result = kErrArcPoints;
            break;
        case kCmdSegmentApproachBack:
            result = plan_approach_89(s);
            break;
        case kCmdSegmentApproachForward:
            result = plan_rmrc_move(s, 90);
            break;
        default:
            return 0;
    }
    // Written for a failed plan too. When the required state differs from the arm's state number,
    // playback_plan_result sends the switch code to the dispatcher.
    h.required_state_number = jump ? row->jump_state_number : row->state_number;
    h.switch_code = jump ? row->jump_switch_code : row->switch_code;
    if (result < 0) set_arm_error(s, result);
    return result;
}

// Sorts the code to its planner and leaves the header ready before plan_task_proc posts the
// result, because the supervisor reads the header when that answer arrives.
int32_t plan_motion_request(CoreSlot& s, int32_t code) {
    ArmState& st = s.state;
    MotionHeader& h = s.motion.header;
    int32_t dwell = 0;
    int32_t result = 0;
    switch (code) {
        case kCmdPlayList:
        case kCmdStepForward:
        case kCmdStepBack:
        case kCmdPlayBackward:
        case kCmdJumpSegment:
            // The dwell belongs to the start entry, the earlier point of the list. Forward
            // playback therefore waits before moving off, and backward playback waits on reaching
            // that point. A dwell_10ms of 50 means 500 ms, divided by the cycle length into
            // cycles.
            if (st.segment_type != kCmdSegmentApproachForward && st.segment_type != kInterpOutput)
                dwell = s.motion.segment.entry[kSegmentStart].point.dwell_10ms * 10 / kCycleMs;
            result = plan_playback_segment(s, code);
            break;
        case kCmdMoveToPoint:
        case kCmdAxisMoveToPoint:
            st.start_kind = current_point_kind(s);
            [[fallthrough]];
        case kCmdEachAxis:
        case kCmdHome:
        case kCmdEscape:
        case kCmdSafety:
        case kCmdRedundancyMove:
            // Outside playback the segment type is the motion code itself, replacing whatever type
            // the last playback segment left.
            st.segment_type = code;
            h.motion_code = code;
            result = plan_joint_motion(s, 0, code);
            break;
        case kCmdTimedJointMove:
            st.segment_type = code;
            h.motion_code = code;
            // This planner is handed the slot alone, so the code is stored in the slot before the
            // call.
            result = plan_joint_profile(s);
            break;
        case kCmdRmrcMoveToPoint:
        case kCmdTipCorrection:
            st.start_kind = current_point_kind(s);
            st.segment_type = code;
            h.motion_code = code;
            result = plan_rmrc_move(s, code);
            break;
        case kCmdBasePosition:
        case kCmdToolPosition:
        case kCmdToolOrientation:
        case kCmdBaseOrientation:
        case kCmdMatrixBase:
        case kCmdMatrixTip:
        case kCmdMatrixAbsolute:
            st.segment_type = code;
            h.motion_code = code;
            result = plan_cartesian_motion(s);
            break;
        default:
            // Not planned here; the header names the code so that no earlier
            // plan's motion is taken up for it.
            h.motion_code = code;
            break;
    }
    // Run state 2 stretches the dwell with the motion: 100 cycles at a time scale of 0.5 become
    // 200. Codes without a dwell write 0 here, which clears the value of an earlier plan.
    h.dwell_cycles = (st.run_state == 2) ? static_cast<int32_t>(dwell / st.time_scale) : dwell;
    return result;
}

namespace {
// The joint reference of a Cartesian playback segment: the seven angles of
// one of the segment's point copies (with the interpolated S3).
void joints_from(CoreSlot& s, const PointData& point) {
    // Replaces the joints only; the position and rotation of the interpolated pose stay.
    for (int i = 0; i < kAxisCount; ++i) s.block.target_pose.joints[i] = point.joints[i];
}
}  // namespace

void segment_setpoint(CoreSlot& s, double t, int32_t state) {
    ArmState& st = s.state;
    const bool forward = state == kCmdPlayList || state == kCmdStepForward;
    // The point the arm is heading for: the segment's end when playing forward, its start when
    // playing backward.
    const PointData& reference = forward ? s.motion.segment_end_point : s.motion.segment_start_point;
    switch (st.segment_type) {
        case kInterpOutput: {
            // The cast drops the fraction, so with a reduced override t = 1.0 and 1.5 both select
            // entry 1, and 0.5 on the way back selects entry 0.
            int entry = static_cast<int>(t);
            // t runs from 1 forward and to 0 backward; nothing else names an entry.
            if (entry < 0 || entry > 1) return;
            // Set before the point is looked up, so the joint target holds even when there is no
            // current point to take outputs from.
            for (int i = 0; i < kAxisCount; ++i)
                s.block.target_pose.joints[i] = s.motion.segment.entry[entry].pose.joints[i];
            PointImage image;
            if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, image) != 0) break;
            // A digital-input condition sets or clears the output mask's bits
            // in the teaching point itself.
            const int32_t condition = st.dio_condition_masks[0];
            if (condition != 0) {
                const int32_t outputs = st.dio_condition_masks[1];
                // One active input among the condition bits is enough. With outputs 0x10 and a
                // stored word of 0x01, an active input gives 0x11; once no condition input is
                // active, the word returns to 0x01.
                const int32_t word = (read_dio_inputs(s) & condition) != 0
                                         ? (image.data.output_word | outputs)
                                         : (image.data.output_word & ~outputs);
                // This runs on each evaluated tick, so the teaching point is written only when the
                // word really changes.
                if (word != image.data.output_word)
                    teach_store(s).set_point_attribute(s.number, kCmdPointOutputs, word, 0.0f, 0, 0,
                                                       s.block.prm);
                // Keeps the local copy in step with the store, so the new word goes out on this
                // same tick.
                image.data.output_word = word;
            }
            st.output_word = image.data.output_word;
            break;
        }
        case kInterpEach: {
            ArmPose pose;
            joint_profile_eval(pose, s, t);
            s.block.target_pose = pose;
            break;
        }
        case kInterpLine: {
            ArmPose pose;
            line_setpoint(pose, s, t);
            s.block.target_pose = pose;
            // Must follow the assignment of the whole pose, which would otherwise overwrite these
            // joints.
            joints_from(s, reference);
            break;
        }
        case kInterpCircle:
        case kInterpArc: {
            ArmPose pose;
            arc_setpoint(pose, s, t);
            s.block.target_pose = pose;
            joints_from(s, reference);
            break;
        }
        case kCmdSegmentApproachBack:
        case kCmdSegmentApproachForward: {
            ArmPose pose;
            cartesian_setpoint(pose, s, t);
            s.block.target_pose = pose;
            // Approaches use the end point's joints in both directions, unlike the lines and arcs
            // above.
            joints_from(s, s.motion.segment_end_point);
            break;
        }
        default:
            break;
    }
}

// The current pose takes precedence over node_pose. With neither, the entry keeps its old position
// and rotation but is marked as having no valid pose. Joints are not touched; callers fill them
// separately.
void set_segment_pose(CoreSlot& s, int entry, bool from_current, const PointPose* node_pose) {
    if (entry < 0 || entry > 2) return;
    SegmentPoint& p = s.motion.segment.entry[entry];
    p.pose_valid = 0;
    if (from_current) {
        std::memcpy(p.pose.position, s.block.current_pose.position, sizeof p.pose.position);
        std::memcpy(p.pose.rotation, s.block.current_pose.rotation, sizeof p.pose.rotation);
        p.pose_valid = 1;
    } else if (node_pose != nullptr) {
        std::memcpy(p.pose.position, node_pose->position, sizeof p.pose.position);
        std::memcpy(p.pose.rotation, node_pose->rotation, sizeof p.pose.rotation);
        p.pose_valid = 1;
    }
}

namespace {
// The teaching point a forward or backward approach goes to, with its pose
// when it has one (nullptr otherwise).
bool approach_point(CoreSlot& s, PointImage& image, PointPose& pose, bool& has_pose) {
    TeachStore& store = teach_store(s);
    if (store.copy_point_data(s.number, PointRef::kCurrent, 0, image) != 0) return false;
    int32_t selector = 0;
    // At the end of an ARC the arm stands at the second auxiliary point, so the approach goes
    // there instead of to the point itself. A CIRCLE ends where it started and keeps selector 0.
    if (store.arc_point_type(s.number, image.data.interpolation) == kInterpArc && s.state.at_arc_end == 1)
        selector = 2;
    if (selector != 0) store.copy_point_data(s.number, PointRef::kCurrent, selector, image);
    store.copy_point_pose(s.number, PointRef::kCurrent, selector, pose);
    // A pose of all zero bytes counts as "no pose", the same test playback applies to list nodes.
    PointPose zero{};
    has_pose = std::memcmp(&pose, &zero, sizeof pose) != 0;
    return true;
}
}  // namespace

namespace {
// The approach between the arm's present joints (at arm_end) and the current teaching point
// (at point_end); false when there is no point to approach.
bool load_approach(CoreSlot& s, int arm_end, int point_end) {
    SegmentBuffer& seg = s.motion.segment;
    // Written before the point lookup, so a failed approach still leaves the arm's joints in this
    // entry.
    for (int i = 0; i < kAxisCount; ++i) seg.entry[arm_end].pose.joints[i] = s.block.current_pose.joints[i];
    PointImage image;
    PointPose pose;
    bool has_pose = false;
    if (!approach_point(s, image, pose, has_pose)) return false;
    // Only the taught end receives point data; the arm's end keeps its earlier data unless the
    // caller replaces it, as the backward approach does.
    seg.entry[point_end].point = image.data;
    for (int i = 0; i < kAxisCount; ++i) seg.entry[point_end].pose.joints[i] = image.data.joints[i];
    set_segment_pose(s, arm_end, true, nullptr);
    set_segment_pose(s, point_end, false, has_pose ? &pose : nullptr);
    return true;
}
}  // namespace

void load_segment_forward(CoreSlot& s) {
    load_approach(s, kSegmentStart, kSegmentEnd);
}
void load_segment_backward(CoreSlot& s) {
    // Without a point to approach, the end entry's point data is left as it was.
    if (!load_approach(s, kSegmentEnd, kSegmentStart)) return;
    SegmentBuffer& seg = s.motion.segment;
    // The arm's own end of the approach is a plain NOAP line point.
    PointData& p = seg.entry[kSegmentEnd].point;
    // The arm's present place has no taught speeds, so the slot's parameters supply them.
    p.speed = s.block.prm.f[kPrmTipSpeed];
    p.second_speed = s.block.prm.f[kPrmOrientSpeed];
    p.kind = kPointKindNoap;
    p.interpolation = kInterpLine;
    p.profile = kProfileTrap;
    p.dwell_10ms = 0;
    p.id = 0;
}

int plan_task_proc(ArmCore& arm, int task_number) {
    // One task serves the slots in turn: the message names the slot and carries the motion code.
    // The result goes back as the code of a message to the motion task, including 0 and negative
    // results, so each request is answered.
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        CoreSlot& s = arm.slot(m.slot);
        const int32_t result = plan_motion_request(s, m.code);
        post_task(kTaskMotion, s, result, kTaskPlan);
    });
}

}  // namespace zr70
