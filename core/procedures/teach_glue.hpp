// The core's side of the teaching-point store: the one store of the core,
// and the requests of the class handlers and the reply task that read or
// change it from the slot's records.
#pragma once

#include <cstdint>

#include "core/model/error_codes.hpp"
#include "core/model/teach_store.hpp"
#include "core/state/core_records.hpp"

namespace zr70 {

struct CoreSlot;

TeachStore& teach_store(CoreSlot& s);
using TeachReplyView = TeachReplySnapshot;
void teach_reply_view(CoreSlot& s, TeachReplyView& out);

int32_t teach_current_key(CoreSlot& s);
// Class 5 code 240: the key at position n, or its error.
int32_t teach_key_at_index(CoreSlot& s, int32_t n);
// Class 5 code 241: the record of key k at index i into rep_jump.
int32_t teach_publish_jump_at(CoreSlot& s, int32_t k, int32_t i);
// Class 5 code 243: the request's JumpRecord for key k.
int32_t teach_put_jump_record(CoreSlot& s, int32_t k);
// Class 5 code 74: the request's comment for the current point.
int32_t teach_set_point_comment(CoreSlot& s);
// Class 5 code 5: one chunk of a robot or tool text.
int32_t receive_text_block(CoreSlot& s);

// The arm's state that point creation reads, taken from the slot's records now: joint angles from
// the encoder counts, the tip pose, the working prm, the work-sphere distance, the digital-I/O
// condition masks and input word, and the slot's output word.
TeachArmContext teach_arm_context(CoreSlot& s);

// The digital-input words of the slot's reply area (system word, user word), read as the
// block's words.
void read_input_words(CoreSlot& s, int32_t out[2]);

// Most nodes a slot's list takes from continuous-path recording; a recording that reaches it
// ends with kErrCpLimit rather than running the core out of memory.
inline constexpr int32_t kMaxCpListNodes = 100000;
// One continuous-path point (codes 28 and 65): a kind-0 point after (or before) the current one,
// with the work-sphere test; key names the key an empty list starts. kErrCpLimit once the list holds
// kMaxCpListNodes nodes.
int32_t insert_cp_point(CoreSlot& s, int32_t key, bool before);

const TextBlocks& text_blocks(CoreSlot& s);

}  // namespace zr70
