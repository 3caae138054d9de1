// The class 5 requests on the teaching store and the slot's texts that
// task 2 answers at once: codes 5, 74, 240, 241 and 243.
#pragma once

#include <cstdint>

#include "core/state/core_records.hpp"

namespace zr70 {

struct CoreSlot;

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
// The texts received so far (code 5).
const TextBlocks& text_blocks(CoreSlot& s);

}  // namespace zr70
