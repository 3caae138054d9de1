// The class 5 requests on the teaching store and the slot's texts.
#include "core/procedures/requests/teaching_requests.hpp"

#include <cstring>

#include "core/model/block_layout.hpp"
#include "core/model/error_codes.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {
void store_text(int kind, const char* text, TextBlocks& t) {
    char* dest = (kind == 1) ? t.text1 : t.text2;
    const size_t size = (kind == 1) ? sizeof t.text1 : sizeof t.text2;
    // At most size - 1 bytes of the text, the rest of the buffer zero.
    const size_t n = strnlen(text, size - 1);
    std::memmove(dest, text, n);
    std::memset(dest + n, 0, size - n);
}
}  // namespace

int32_t teach_key_at_index(CoreSlot& s, int32_t n) {
    return teach_store(s).key_at_index(s.number, n);
}

int32_t teach_publish_jump_at(CoreSlot& s, int32_t k, int32_t i) {
    JumpRecord record{};
    const int32_t r = teach_store(s).get_jump_record_at(s.number, k, i, record);
    if (r == 0) reply_of(s).rep_jump = record;
    return r;
}

int32_t teach_put_jump_record(CoreSlot& s, int32_t k) {
    return teach_store(s).put_jump_record(s.number, k, command_of(s).cmd_jump);
}

int32_t teach_set_point_comment(CoreSlot& s) {
    char text[kCommentSize + 1] = {};
    std::memcpy(text, command_of(s).cmd_comment, kCommentSize);
    return teach_store(s).set_point_comment(s.number, text);
}

int32_t receive_text_block(CoreSlot& s) {
    const CommandBlock& cmd = command_of(s);
    const int32_t kind = cmd.cmd_arg0, chunks = cmd.cmd_arg1, number = cmd.cmd_arg2, length = cmd.cmd_arg3;
    if (kind != 1 && kind != 2) return 0;
    // A chunk is copied only when its number and length fit the request.
    if (number <= 0 || length < 0 || length > static_cast<int32_t>(sizeof cmd.cmd_data))
        return kErrCommandFormat;
    TextBlocks& t = s.text;
    const size_t capacity = (kind == 1) ? sizeof t.assembly : sizeof t.text2;
    if (number == 1) t.ready[kind] = 0;
    const size_t offset = (kind == 1) ? static_cast<size_t>(number - 1) * 256u : 0u;
    // Bytes beyond the kind's buffer (its terminating zero included) are dropped.
    if (offset < capacity - 1) {
        size_t n = static_cast<size_t>(length);
        if (offset + n > capacity - 1) n = capacity - 1 - offset;
        std::memcpy(t.assembly + offset, cmd.cmd_data, n);
        if (number == chunks) {
            t.assembly[offset + n] = '\0';
            store_text(kind, t.assembly, t);
            t.ready[kind] = 1;
        }
    } else if (number == chunks) {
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
