// Task 14: publishes the arm's state into the slot's reply area.
#pragma once

#include <cstdint>

namespace zr70 {

struct ArmCore;
struct CoreSlot;

void publish_status_words(CoreSlot& s);
void publish_teach_info(CoreSlot& s);
void publish_full(CoreSlot& s);
// On (the default) a full publication of the arm reuses the tip angles of a
// pose that has not moved since the last one; off, it works every word out
// afresh (the published words are the same either way).
void set_publication_skipping(ArmCore& arm, bool on);
void publish_command_answer(CoreSlot& s, int code);
void publish_servo_state_report(CoreSlot& s, int code);
void publish_periodic(CoreSlot& s);

void reply_message(int sender, CoreSlot& s, int code);
int reply_task_proc(ArmCore& arm, int task_number);

}  // namespace zr70
