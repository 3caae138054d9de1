// The core's side of the teaching-point store.
#include "core/procedures/teach_glue.hpp"

#include <cstring>

#include "core/model/block_layout.hpp"
#include "core/model/error_codes.hpp"
#include "core/procedures/kinematics_glue.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {
void store_text(int kind, const char* text, TextBlocks& t) {
    char* dest = (kind == 1) ? t.text1 : t.text2;
    const size_t size = (kind == 1) ? sizeof t.text1 : sizeof t.text2;
    // At most size - 1 bytes of the text, the rest of the buffer zero.
    const size_t n = strnlen(text, size - 1);
    std::memmove(dest, text, n);
    // With n at its largest, size - 1, this still writes one byte, so a text that was cut keeps
    // its terminating zero.
    std::memset(dest + n, 0, size - n);
}
}  // namespace

// The store is shared by the core's slots, so the calls below pass s.number to reach this slot's
// own list.
TeachStore& teach_store(CoreSlot& s) {
    return core_of(s).teach;
}

// Each word is an acquire load of its own; the pair is not one atomic snapshot.
void read_input_words(CoreSlot& s, int32_t out[2]) {
    const ReplyArea& reply = reply_of(s);
    out[0] = load_acquire(reply.rep_dio_in[0]);
    out[1] = load_acquire(reply.rep_dio_in[1]);
}

// Most values are copied, but prm and output_word point into the slot, so the context must not
// outlive it and sees later changes to them.
TeachArmContext teach_arm_context(CoreSlot& s) {
    TeachArmContext ctx;
    for (int j = 0; j < kAxisCount; ++j)
        ctx.joints_rad[j] = static_cast<float>(s.block.servo_status[kServoJointCounts + j] * kRadPerCount);
    const ArmPose& pose = s.block.current_pose;
    // The pose is read as flat words: the tip position starts at word 7 and the rotation at word
    // 10.
    std::memcpy(ctx.tip_position_mm, &pose.word[7], sizeof ctx.tip_position_mm);
    std::memcpy(ctx.tip_rotation, &pose.word[10], sizeof ctx.tip_rotation);
    ctx.prm = &s.block.prm;
    ctx.work_sphere_distance_mm = static_cast<float>(work_sphere_distance_of(s, pose));
    ctx.work_sphere_radius_mm = static_cast<float>(s.geometry.sphere_radius);
    ctx.dio_condition_masks[0] = s.state.dio_condition_masks[0];
    ctx.dio_condition_masks[1] = s.state.dio_condition_masks[1];
    // The 24-bit input word of the teaching points: bytes 1, 4 and 5 of the input image.
    uint8_t bytes[8];
    int32_t words[2];
    read_input_words(s, words);
    std::memcpy(bytes, words, sizeof bytes);
    // Bytes count in memory order across both words: with byte 1 = 0x12, byte 4 = 0x34 and byte 5
    // = 0x56 the result is 0x123456.
    ctx.dio_inputs = (int32_t{bytes[1]} << 16) | (int32_t{bytes[4]} << 8) | int32_t{bytes[5]};
    ctx.output_word = &s.state.output_word;
    return ctx;
}

int32_t insert_cp_point(CoreSlot& s, int32_t key, bool before) {
    TeachStore& store = teach_store(s);
    // Tested before the insert, so a list of 99999 nodes still takes one more and a list of 100000
    // is refused unchanged.
    if (store.teach_point_count(s.number) >= kMaxCpListNodes) return kErrCpLimit;
    const TeachArmContext ctx = teach_arm_context(s);
    return before ? store.teach_insert_before(s.number, key, 1, 0, ctx)
                  : store.teach_insert_after(s.number, key, 1, 0, ctx);
}

void teach_reply_view(CoreSlot& s, TeachReplyView& out) {
    teach_store(s).snapshot_for_reply(s.number, out);
}

int32_t teach_current_key(CoreSlot& s) {
    return teach_store(s).active_key(s.number);
}

int32_t teach_key_at_index(CoreSlot& s, int32_t n) {
    return teach_store(s).key_at_index(s.number, n);
}

int32_t teach_publish_jump_at(CoreSlot& s, int32_t k, int32_t i) {
    JumpRecord record{};
    const int32_t r = teach_store(s).get_jump_record_at(s.number, k, i, record);
    // A failed lookup leaves the previous rep_jump in place; the caller tells the cases apart by
    // the returned code.
    if (r == 0) reply_of(s).rep_jump = record;
    return r;
}

int32_t teach_put_jump_record(CoreSlot& s, int32_t k) {
    return teach_store(s).put_jump_record(s.number, k, command_of(s).cmd_jump);
}

int32_t teach_set_point_comment(CoreSlot& s) {
    // The extra zero byte ends the string even when the comment fills all kCommentSize bytes of
    // the request.
    char text[kCommentSize + 1] = {};
    std::memcpy(text, command_of(s).cmd_comment, kCommentSize);
    return teach_store(s).set_point_comment(s.number, text);
}

// Chunks count from 1 and gather in t.assembly, which both kinds share, so one text has to be
// finished before the other starts. An unknown kind returns 0 and changes nothing.
int32_t receive_text_block(CoreSlot& s) {
    const CommandBlock& cmd = command_of(s);
    const int32_t kind = cmd.cmd_arg0, chunks = cmd.cmd_arg1, number = cmd.cmd_arg2, length = cmd.cmd_arg3;
    if (kind != 1 && kind != 2) return 0;
    // A chunk is copied only when its number and length fit the request.
    if (number <= 0 || length < 0 || length > static_cast<int32_t>(sizeof cmd.cmd_data))
        return kErrCommandFormat;
    TextBlocks& t = s.text;
    const size_t capacity = (kind == 1) ? sizeof t.assembly : sizeof t.text2;
    // The first chunk withdraws the ready mark, which returns only once the last chunk has been
    // stored.
    if (number == 1) t.ready[kind] = 0;
    // Chunk 3 of kind 1 starts at byte 512; a kind 2 chunk always starts at 0 and overwrites the
    // one before.
    const size_t offset = (kind == 1) ? static_cast<size_t>(number - 1) * 256u : 0u;
    // Bytes beyond the kind's buffer (its terminating zero included) are dropped.
    if (offset < capacity - 1) {
        size_t n = static_cast<size_t>(length);
        // If the capacity were 600, chunk 3 could add at most 87 bytes, leaving byte 599 for the
        // zero.
        if (offset + n > capacity - 1) n = capacity - 1 - offset;
        std::memcpy(t.assembly + offset, cmd.cmd_data, n);
        if (number == chunks) {
            t.assembly[offset + n] = '\0';
            store_text(kind, t.assembly, t);
            t.ready[kind] = 1;
        }
    } else if (number == chunks) {
        // The last chunk lies wholly past the buffer, so the text is closed at its final byte and
        // stored from what earlier chunks left.
        t.assembly[capacity - 1] = '\0';
        store_text(kind, t.assembly, t);
        t.ready[kind] = 1;
    }
    return 0;
}

const TextBlocks& text_blocks(CoreSlot& s) {
    return s.text;
}

}  // namespace zr70
