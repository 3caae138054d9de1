// The teaching-data task (task 11): point downloads and uploads one request at a time, the
// point-editing and navigation commands, keys and JUMP records, the saved postures and the tool
// offset, point and JUMP queries into the reply area, and the interference-area commands.
#pragma once

#include <cstdint>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"

namespace zr70 {

struct ArmCore;
struct CoreSlot;

// Words of ArmState::transfer_words.
inline constexpr int kTransferAppended = 0;     // points appended since the last end phase
inline constexpr int kTransferCircle = 1;       // circle sub-point counter of a download
inline constexpr int kTransferPointCount = 2;   // points of the current key (after each command)
inline constexpr int kTransferArc = 3;          // arc sub-point counter of a download
inline constexpr int kTransferUploadIndex = 4;  // index of the next node to upload
inline constexpr int kTransferUploadSub = 5;    // 0 main point, 1 first, 2 second auxiliary point

// Task 11's procedure.
int command_task_proc(ArmCore& arm, int task_number);

// One message of task 11 (what the procedure does with each message it takes).
void command_task_message(int sender, CoreSlot& s, int code);

// True for a code-40 request of the phase kPhaseEndTransfers.
bool ends_transfers(int32_t code, int32_t arg0);

// Code 40: one point of a download into the key of the request.
int32_t receive_teach_batch(CoreSlot& s);
// Code 41: the next node of the current key into the upload image.
int32_t send_teach_batch(CoreSlot& s);
// Codes 42 (selector unused) and 76 (selector 1 to 3): the current point into the reply area.
int32_t copy_point_for_host(CoreSlot& s, int32_t code, int32_t selector);
// A teaching code forwarded by the motion task; the result for the error word.
int32_t run_teach_command(CoreSlot& s, int code);

}  // namespace zr70
