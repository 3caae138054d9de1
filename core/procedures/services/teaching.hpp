// The core's side of the teaching-point store: the one store of the core,
// the reply's view of it, and the arm's state that point creation reads from
// the slot's records.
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
// The arm's state that point creation reads, taken from the slot's records now: joint angles from
// the encoder counts, the tip pose, the working prm, the work-sphere distance, the digital-I/O
// condition masks and input word, and the slot's output word.
TeachArmContext teach_arm_context(CoreSlot& s);

// The digital-input words of the slot's reply area (system word, user word), read as the
// block's words.
void read_input_words(CoreSlot& s, int32_t out[2]);

}  // namespace zr70
