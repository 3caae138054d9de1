// Reply publication (task 14): the arm's working record into the reply area.
#include "core/procedures/reply/reply_publication.hpp"

#include <cmath>
#include <cstring>

#include "core/model/block_layout.hpp"
#include "core/model/command_codes.hpp"
#include "core/model/rotations.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_kinematics.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"
#include "platform/futex.hpp"

namespace zr70 {

namespace {

// The header words of the working record over the reply's header (bytes 0 to 59).
void publish_header(CoreSlot& s, ReplyArea& reply) {
    static_assert(sizeof s.block.header == kRequestHeaderBytes);
    std::memcpy(&reply.rep_class, s.block.header, kRequestHeaderBytes);
}

// A completion counter into the reply area; when it moves, the clients asleep
// on it in their waited routines are woken.
void publish_completion_counter(int32_t& word, int32_t value) {
    const int32_t before = load_acquire(word);
    store_release(word, value);
    if (value != before) platform::futex_wake_all(&word);
}

// The last copy of every publication: the status and teaching groups, then
// (unless a servo report leaves them) the event counters.
void copy_groups_and_counters(CoreSlot& s, bool counters) {
    // The last six words of the status group (the version words) are staged once at start-up.
    ReplyArea& reply = reply_of(s);
    std::memcpy(&reply.rep_status, &s.block.status_group, sizeof(StatusGroup));
    std::memcpy(&reply.rep_teach, &s.block.teach_group, sizeof(TeachingGroup));
    if (counters) {
        // Word by word with release order: the result word lands before a
        // client can see the completion counter move.
        int32_t* dst = reply_of(s).event_counters;
        for (int k = 0; k < 24; ++k) {
            if (k == kEventDone || k == kEventSubDone) continue;
            store_release(dst[k], event_counter(s, k));
        }
        publish_completion_counter(dst[kEventSubDone], event_counter(s, kEventSubDone));
        publish_completion_counter(dst[kEventDone], event_counter(s, kEventDone));
    }
}

// The tip angles of a pose through the slot's memo of the pose words they were
// worked out from (slot_records.hpp). The full publication runs on every cycle
// of a running arm, and a pose that has not moved since the last one gives the
// same angles without the arc tangents.
static_assert(kPosePositionWord + kTipAngleInputWords == kPoseRotationWord + 9);

void tip_angles(bool skipping, TipAnglesMemo& memo, const ArmPose& pose, float out[6]) {
    const float* words = &pose.word[kPosePositionWord];
    if (!skipping) {
        rotation_to_angles(pose, out);
        return;
    }
    // Bit for bit: the same words give the same angles (a changed zero sign only recomputes).
    if (!memo.valid || std::memcmp(memo.words, words, sizeof memo.words) != 0) {
        rotation_to_angles(pose, memo.angles);
        std::memcpy(memo.words, words, sizeof memo.words);
        memo.valid = true;
    }
    std::memcpy(out, memo.angles, sizeof memo.angles);
}

}  // namespace

void set_publication_skipping(ArmCore& arm, bool on) {
    arm.publication_skipping = on;
    for (CoreSlot& s : arm.slots) s.publication_memo = PublicationMemo{};
}

void publish_status_words(CoreSlot& s) {
    const ArmState& st = s.state;
    StatusGroup& g = s.block.status_group;
    g.rep_drt = st.gravity_sign;
    g.rep_tim = get_checking_time(s);
    g.rep_dlc = get_dlc_mode(s);
    g.rep_pdo = s.dio_switch;
    g.rep_redundancy = s.redundancy_mode;
    g.rep_nom = st.traxel_value;
    g.rep_status_zero6 = 0;
    g.ctl_running = st.run_state;
    g.emergency_stop = st.emergency_stop;
    g.rep_rmd = st.traxel_mode;
    g.rep_ddm = st.ddm_word;
    g.rep_rmrc_words[0] = st.rmrc_words[0];
    g.rep_rmrc_words[1] = st.rmrc_words[1];
    g.rep_lmt = static_cast<float>(get_offset_speed(s));
    g.rep_time_scale = static_cast<float>(st.time_scale);
    g.rep_pvl = static_cast<float>(get_move_speed(s));
    g.rep_user_override = static_cast<float>(st.user_override);
    g.rep_effective_override = static_cast<float>(get_effective_override(s));
}

void publish_teach_info(CoreSlot& s) {
    const ArmState& st = s.state;
    TeachReplyView view{};
    teach_reply_view(s, view);
    TeachingGroup& t = s.block.teach_group;
    t.rep_key = view.key_number;  // rep_list_key is written by class 5 code 240, not here
    t.key_count = view.key_count;
    t.rep_num = view.point_count;
    t.rep_cur = view.current_number;
    t.rep_jump_count = view.jump_count;
    t.rep_play_mode = st.play_mode;
    t.rep_jump_enable = st.jump_disabled == 0 ? 1 : 0;
    t.rep_lock = st.teach_lock;
    t.rep_smd = st.teach_switch;
    t.rep_tact_time = st.playback_ms;
    // While task 11 deletes a step or a key, the point words stay as they are.
    if (st.transfer_active) return;
    t.rep_monitor_point = view.image;
    // The pose words change only for a NOAP point (or an empty key).
    if (view.point_count == 0 || view.kind == kPointKindNoap) t.rep_monitor_pose = view.pose;
    t.rep_monitor_jump = view.jump;
}

void publish_full(CoreSlot& s) {
    ReplyArea& reply = reply_of(s);
    s.block.header[kHeaderControlMode] = s.state.mode[0];
    s.block.header[kHeaderSubMode] = s.state.mode[1];
    s.block.header[kHeaderModeFlag] = s.state.mode[2];
    s.block.header[kHeaderMode] = arm_state_number(s);
    s.block.header[kHeaderSegmentCycles] = s.state.segment_cycles;
    publish_teach_info(s);
    std::memcpy(reply.rep_current_angles, s.block.current_pose.word, 28);
    std::memcpy(reply.rep_target_angles, s.block.target_pose.word, 28);
    reply.rep_length = static_cast<float>(work_sphere_distance_of(s, s.block.current_pose));
    PublicationMemo& memo = s.publication_memo;
    const bool skipping = core_of(s).publication_skipping;
    float angles[6];
    tip_angles(skipping, memo.current, s.block.current_pose, angles);
    std::memcpy(reply.rep_xyz, angles, 12);
    std::memcpy(reply.rep_ypr, angles + 3, 12);
    tip_angles(skipping, memo.target, s.block.target_pose, angles);
    std::memcpy(reply.rep_target_tip, angles, 24);
    publish_header(s, reply);
    std::memcpy(reply.rep_servo_status, s.block.servo_status, sizeof reply.rep_servo_status);
    std::memcpy(reply.rep_servo_command, &s.block.servo_command, sizeof reply.rep_servo_command);
    reply.rep_current_pose = s.block.current_pose;
    reply.rep_target = s.block.target_pose;
    reply.rep_offset_set = s.offsets;
    std::memcpy(host_area(s).mirror.force_tail, s.force.tail, sizeof s.force.tail);
    publish_status_words(s);
    copy_groups_and_counters(s, true);
}

void publish_command_answer(CoreSlot& s, int code) {
    ReplyArea& reply = reply_of(s);
    publish_teach_info(s);
    publish_header(s, reply);
    reply.rep_class = kReplyCommandAnswer;
    reply.rep_code = code;
    if (code == kCmdUploadPoint) reply.rep_point = s.upload_image;
    bump_event_counter(s, kEventDone);
    publish_status_words(s);
    copy_groups_and_counters(s, true);
}

void publish_servo_state_report(CoreSlot& s, int code) {
    ReplyArea& reply = reply_of(s);
    reply.rep_class = kReplyServoReport;
    reply.rep_code = code;
    copy_groups_and_counters(s, code == 1 || code == 2);
}

void publish_periodic(CoreSlot& s) {
    publish_status_words(s);
    copy_groups_and_counters(s, true);
}

void reply_message(int sender, CoreSlot& s, int code) {
    switch (sender) {
        case kTaskDispatch:
        case kTaskIoCheck:
        case -3:
            publish_full(s);
            break;
        case kTaskCommand:
            publish_command_answer(s, code);
            break;
        case kTaskServoState:
            publish_servo_state_report(s, code);
            break;
        default:
            publish_periodic(s);
            break;
    }
}

int reply_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        reply_message(m.sender, arm.slot(m.slot), m.code);
    });
}

}  // namespace zr70
