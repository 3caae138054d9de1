// Reply publication (task 14): the arm's working record into the reply area.
#include "core/runtime/reply_publication.hpp"

#include <cmath>
#include <cstring>

#include "core/motion/kinematics_glue.hpp"
#include "core/runtime/arm_services.hpp"
#include "core/runtime/block_layout.hpp"
#include "core/runtime/core_state.hpp"
#include "core/runtime/mode_admission.hpp"
#include "core/runtime/task_kernel.hpp"
#include "core/runtime/teach_glue.hpp"

namespace zr70 {

namespace {

// Only the lowest bit of the slot number is used, so slot 2 addresses the area of slot 0 and the
// index stays within the two host areas.
ReplyArea& reply_of(int slot) { return core().shm->host[slot & 1].reply; }
uint8_t* reply_bytes(int slot) { return reinterpret_cast<uint8_t*>(&reply_of(slot)); }

// Status group words (index into the 32 words staged at block 5328).
enum StatusWord : int {
    // Words 13 to 15 have no name here and are published as zero. The words from kStOffsetSpeed
    // (16) to 20 hold float bit patterns, while those below are plain integers.
    kStGravity = 0, kStCheckingTime, kStDlc, kStDioSwitch, kStRedundancy, kStTraxelValue,
    kStZero6, kStRunState, kStEmergency, kStTraxelMode, kStDdm, kStRmrcA, kStRmrcB,
    kStOffsetSpeed = 16, kStTimeScale, kStMoveSpeed, kStUserOverride, kStEffectiveOverride,
};

// Copies the bit pattern instead of converting the value: 1.0f is stored as 0x3F800000, not as the
// integer 1. A reader has to reinterpret the word as a float.
void put_float(int32_t& word, float v) { std::memcpy(&word, &v, sizeof v); }

// Step 8 of a full publication: the two groups and the counters.
void copy_groups_and_counters(int slot, bool counters) {
    // Copies what is already staged in the block, so callers that want fresh status or teach words
    // must run publish_status_words or publish_teach_info first.
    CoreSlot& s = slot_of(slot);
    uint8_t* ra = reply_bytes(slot);
    // The last six words of the status group (the version words) are staged once at start-up.
    std::memcpy(ra + offsetof(ReplyArea, status_group), s.block.status_group, sizeof s.block.status_group);
    std::memcpy(ra + offsetof(ReplyArea, teach_group), s.block.teach_group, sizeof s.block.teach_group);
    if (counters) {
        // Word by word with release order: the result word lands before a
        // client can see the completion counter move.
        int32_t* dst = reply_of(slot).event_counters;
        for (int k = 0; k < 24; ++k) {
            // The two completion counters are held back here and stored after the loop, once the
            // other 22 are in place.
            if (k == kEvDone || k == kEvSubDone) continue;
            store_release(dst[k], event_counter(slot, k));
        }
        store_release(dst[kEvSubDone], event_counter(slot, kEvSubDone));
        // Stored last of all: a client that reads this counter with acquire order and sees it move
        // also sees the groups and the other counters written above.
        store_release(dst[kEvDone], event_counter(slot, kEvDone));
    }
}

}  // namespace

// Splits the rotation into turns about x (alpha), y (beta) and z (gamma), in radians, for R = Rz *
// Ry * Rx. Gamma comes first because the other two are computed after turning the matrix back by
// it. For a quarter turn about z, r00 = 0 and r10 = 1, so gamma is 1.5708, c is 1, and beta and
// alpha come out as 0.
void rotation_to_angles(const ArmPose& pose, float out[6]) {
    const float* p = &pose.word[7];
    const float* r = &pose.word[10];
    // When both atan2 arguments are within 0.001 of zero, the angle would be decided by rounding
    // noise, so it is set to 0. This happens to gamma when beta is near plus or minus 90 degrees;
    // alpha then carries the whole remaining turn.
    auto small = [](double a, double b) { return a > -0.001 && a < 0.001 && b > -0.001 && b < 0.001; };
    const double r00 = r[0], r01 = r[1], r02 = r[2], r10 = r[3], r11 = r[4], r12 = r[5], r20 = r[6];
    const double gamma = small(r10, r00) ? 0.0 : std::atan2(r10, r00);
    const double cg = std::cos(gamma), sg = std::sin(gamma);
    const double c = cg * r00 + sg * r10;
    const double beta = small(-r20, c) ? 0.0 : std::atan2(-r20, c);
    const double sv = sg * r02 - cg * r12;
    const double kv = cg * r11 - sg * r01;
    const double alpha = small(sv, kv) ? 0.0 : std::atan2(sv, kv);
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out[3] = static_cast<float>(alpha);
    out[4] = static_cast<float>(beta);
    out[5] = static_cast<float>(gamma);
}

// Fills the staged group in the block only. Nothing reaches the client until
// copy_groups_and_counters runs.
void publish_status_words(int slot) {
    CoreSlot& s = slot_of(slot);
    const ArmState& st = s.state;
    int32_t* g = s.block.status_group;
    g[kStGravity] = st.gravity_sign;
    g[kStCheckingTime] = get_checking_time(slot);
    g[kStDlc] = get_dlc_mode(slot);
    g[kStDioSwitch] = s.dio_switch;
    g[kStRedundancy] = s.redundancy_mode;
    g[kStTraxelValue] = st.traxel_value;
    g[kStZero6] = 0;
    g[kStRunState] = st.run_state;
    g[kStEmergency] = st.emergency_stop;
    g[kStTraxelMode] = st.traxel_mode;
    g[kStDdm] = st.ddm_word;
    g[kStRmrcA] = st.rmrc_words[0];
    g[kStRmrcB] = st.rmrc_words[1];
    g[13] = g[14] = g[15] = 0;
    put_float(g[kStOffsetSpeed], static_cast<float>(get_offset_speed(slot)));
    put_float(g[kStTimeScale], static_cast<float>(st.time_scale));
    put_float(g[kStMoveSpeed], static_cast<float>(get_move_speed(slot)));
    put_float(g[kStUserOverride], static_cast<float>(st.user_override));
    put_float(g[kStEffectiveOverride], static_cast<float>(get_effective_override(slot)));
    // Stops before word 26 because words 26 to 31 are the version words staged at start-up, which
    // would otherwise be erased.
    for (int k = 21; k < 26; ++k) g[k] = 0;
}

// Rebuilds the first 11 words of the teach group and, outside a transfer, the point record that
// starts at byte 64. Bytes 44 to 63 are left as they were.
void publish_teach_info(int slot) {
    CoreSlot& s = slot_of(slot);
    const ArmState& st = s.state;
    TeachReplyView view{};
    teach_reply_view(slot, view);
    int32_t words[16] = {};
    words[0] = view.key;
    // Read back first so that the 44-byte copy below puts the same value in again instead of a
    // zero.
    std::memcpy(&words[1], s.block.teach_group + 4, 4);  // written by class 5 code 240, not here
    words[2] = view.key_count;
    words[3] = view.point_count;
    words[4] = view.current_position;
    words[5] = view.jump_count;
    words[6] = st.play_mode;
    words[7] = st.jump_disabled == 0 ? 1 : 0;
    words[8] = st.teach_lock;
    words[9] = st.teach_switch;
    words[10] = st.playback_ms;
    std::memcpy(s.block.teach_group, words, 11 * 4);
    // During a transfer the words above are still refreshed, but the point record keeps its
    // present content.
    if (st.transfer_active) return;
    uint8_t* point = s.block.teach_group + 64;  // block 5520
    std::memcpy(point, view.point_image, 116);
    // With no points stored, or a point of kind 2, the pose fills bytes 116 to 163 of the record.
    // In other cases those 48 bytes keep what an earlier pass left there.
    if (view.point_count == 0 || view.point_kind == 2) std::memcpy(point + 116, &view.pose, 48);
    std::memcpy(point + 164, &view.jump, 228);
}

// Completes the header and the teach group in the block, then copies the whole record out. The
// counters go last, so a client that waits on them finds the data in place. No counter is advanced
// here.
void publish_full(int slot) {
    CoreSlot& s = slot_of(slot);
    ReplyArea& reply = reply_of(slot);
    uint8_t* ra = reply_bytes(slot);
    s.block.header[3] = s.state.mode[0];
    s.block.header[4] = s.state.mode[1];
    s.block.header[5] = s.state.mode[2];
    s.block.header[2] = arm_state_number(slot);
    s.block.header[11] = s.state.segment_cycles;
    publish_teach_info(slot);
    // The first 28 bytes of a pose are its seven joint values; position and rotation follow from
    // words 7 and 10.
    std::memcpy(reply.current_angles, s.block.current_pose.word, 28);
    std::memcpy(reply.target_angles, s.block.target_pose.word, 28);
    reply.rep_length = static_cast<float>(work_sphere_distance_of(slot, s.block.current_pose));
    float angles[6];
    rotation_to_angles(s.block.current_pose, angles);
    std::memcpy(reply.rep_xyz, angles, 12);
    std::memcpy(reply.rep_ypr, angles + 3, 12);
    rotation_to_angles(s.block.target_pose, angles);
    std::memcpy(reply.target_xyzypr, angles, 24);
    std::memcpy(ra + 0, s.block.header, 60);
    std::memcpy(ra + offsetof(ReplyArea, servo_status), s.block.servo_status, 140);
    std::memcpy(ra + offsetof(ReplyArea, servo_command), &s.block.servo_command, 96);
    std::memcpy(ra + offsetof(ReplyArea, rep_angles), &s.block.current_pose, 100);
    std::memcpy(ra + offsetof(ReplyArea, rep_target), &s.block.target_pose, 100);
    std::memcpy(ra + offsetof(ReplyArea, rep_offset_set), &s.offsets, 76);
    // This part goes to the slot's mirror area, not into the reply area like the rest.
    std::memcpy(reinterpret_cast<uint8_t*>(&core().shm->host[slot & 1].mirror) + 636, s.force.tail, 120);
    publish_status_words(slot);
    copy_groups_and_counters(slot, true);
}

void publish_command_answer(int slot, int code) {
    CoreSlot& s = slot_of(slot);
    uint8_t* ra = reply_bytes(slot);
    publish_teach_info(slot);
    std::memcpy(ra, s.block.header, 60);
    int32_t words[2] = {4, code};
    // Must follow the header copy, which would otherwise overwrite these two words with the
    // block's own values.
    std::memcpy(ra, words, 8);
    if (code == 41) std::memcpy(ra + offsetof(ReplyArea, rep_point), s.upload_image, 116);
    // Advanced after the header and the upload image are written, and before the counters are
    // copied, so that this same publication carries the new count to the client.
    bump_event_counter(slot, kEvDone);
    publish_status_words(slot);
    copy_groups_and_counters(slot, true);
}

// Changes only the first two header words and leaves the rest of the reply header alone. The
// status words are not restaged, so the group goes out as last staged. The counters go out only
// for codes 1 and 2.
void publish_servo_state_report(int slot, int code) {
    uint8_t* ra = reply_bytes(slot);
    int32_t words[2] = {5, code};
    std::memcpy(ra, words, 8);
    copy_groups_and_counters(slot, code == 1 || code == 2);
}

void publish_periodic(int slot) {
    publish_status_words(slot);
    copy_groups_and_counters(slot, true);
}

// The sender picks the kind of publication. The code matters only for senders 11 and 5, and any
// sender not listed gets the periodic refresh.
void reply_message(int sender, int slot, int code) {
    switch (sender) {
        case 2:
        case 7:
        case -3:
            publish_full(slot);
            break;
        case 11:
            publish_command_answer(slot, code);
            break;
        case 5:
            publish_servo_state_report(slot, code);
            break;
        default:
            publish_periodic(slot);
            break;
    }
}

int reply_task_proc(int task_number) {
    TaskMessage msg{};
    for (;;) {
        count_task_loop(task_number);
        receive_task_message(task_number, msg);
        // Sender 19 is the request to end; it is tested before dispatch because the default case
        // would publish for it.
        if (msg.sender == 19) return 0;
        reply_message(msg.sender, msg.slot, msg.code);
    }
}

}  // namespace zr70
