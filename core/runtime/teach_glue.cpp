// The core's side of the teaching-point store.
#include "core/runtime/teach_glue.hpp"

#include <cstring>

#include "core/runtime/block_layout.hpp"
#include "core/runtime/core_state.hpp"

namespace zr70 {

namespace {
// Indexed by slot & 1; within an entry, ready is indexed by the kind itself, 1 or 2.
TextBlocks g_text[kArmSlots];

const CommandBlock& command_of(int slot) { return core().shm->internal[slot & 1].command; }

// Clears the whole destination first, so a shorter text leaves nothing of the former one, and the
// last byte stays zero.
void store_text(int kind, const char* text, TextBlocks& t) {
    char* dest = (kind == 1) ? t.text1 : t.text2;
    const size_t size = (kind == 1) ? sizeof t.text1 : sizeof t.text2;
    std::memset(dest, 0, size);
    std::strncpy(dest, text, size - 1);
}
}  // namespace

TeachStore& teach_store() {
    static TeachStore store;
    return store;
}

void teach_reply_view(int slot, TeachReplyView& out) { teach_store().snapshot_for_reply(slot, out); }

int32_t teach_current_key(int slot) { return teach_store().active_key(slot); }

int32_t teach_key_at_index(int slot, int32_t n) { return teach_store().key_at_index(slot, n); }

int32_t teach_publish_jump_at(int slot, int32_t k, int32_t i) {
    // The reply area gets the record only on result 0; on another result it keeps what was
    // published before.
    JumpRecord record{};
    const int32_t r = teach_store().get_jump_record_at(slot, k, i, record);
    if (r == 0) core().shm->host[slot & 1].reply.rep_jump = record;
    return r;
}

int32_t teach_put_jump_record(int slot, int32_t k) {
    return teach_store().put_jump_record(slot, k, command_of(slot).cmd_jump);
}

int32_t teach_set_point_comment(int slot) {
    // One byte longer than the field and zeroed, so a comment that fills all kCommentSize bytes
    // still ends in a zero.
    char text[kCommentSize + 1] = {};
    std::memcpy(text, command_of(slot).cmd_comment, kCommentSize);
    return teach_store().set_point_comment(slot, text);
}

int32_t receive_text_block(int slot) {
    const CommandBlock& cmd = command_of(slot);
    const int32_t kind = cmd.cmd_arg0, chunks = cmd.cmd_arg1, number = cmd.cmd_arg2, length = cmd.cmd_arg3;
    if (kind != 1 && kind != 2) return 0;
    // A chunk is copied only when its number and length fit the request.
    if (number <= 0 || length < 0 || length > static_cast<int32_t>(sizeof cmd.cmd_data)) return -1001;
    TextBlocks& t = g_text[slot & 1];
    const size_t capacity = (kind == 1) ? sizeof t.assembly : sizeof t.text2;
    // A new first chunk withdraws the old text's ready mark until the last chunk has arrived.
    if (number == 1) t.ready[kind] = 0;
    const size_t offset = (kind == 1) ? static_cast<size_t>(number - 1) * 256u : 0u;
    // Bytes beyond the kind's buffer (its terminating zero included) are dropped.
    if (offset < capacity - 1) {
        size_t n = static_cast<size_t>(length);
        // Kind 1, chunk 40: offset 39 x 256 = 9984, so at most 9999 - 9984 = 15 bytes are taken.
        if (offset + n > capacity - 1) n = capacity - 1 - offset;
        std::memcpy(t.assembly + offset, cmd.cmd_data, n);
        if (number == chunks) {
            t.assembly[offset + n] = '\0';
            store_text(kind, t.assembly, t);
            t.ready[kind] = 1;
        }
    } else if (number == chunks) {
        // Reached by kind 1 from chunk 41 on (offset 10240): nothing is copied, but the last chunk
        // still completes the cut text.
        t.assembly[capacity - 1] = '\0';
        store_text(kind, t.assembly, t);
        t.ready[kind] = 1;
    }
    return 0;
}

// The reference is to the live buffers, which later chunks change.
const TextBlocks& text_blocks(int slot) { return g_text[slot & 1]; }

}  // namespace zr70
