// The float words that each request brings to the core, by class and code, and the error that
// refuses a word that is not a number (NaN or an infinity). The dispatch task checks them as it
// takes the request, before any handler reads them, so that nothing starts, moves or is stored on
// such a value. Values that are numbers keep their handlers' own range checks, clamps and
// cut-backs.
#pragma once

#include <cstdint>

#include "core/model/block_layout.hpp"

namespace zr70 {

// A run of float words of one request.
struct FloatWords {
    int16_t block;     // 1 CommandBlock, 2 CommandBlock2; 0 marks an unused entry
    int16_t offset;    // byte offset in that block
    int16_t count;     // words from there
    int16_t per_axis;  // 1: joint values of the command's axis mask, axis i refused with error - i
    int32_t error;
};

struct RequestFloats {
    int32_t cmd_class;
    int32_t first_code;
    int32_t last_code;
    int32_t sub_channel;  // 1: the request completes on the sub channel
    FloatWords words[3];
};

// The row of a request's class and code, or nullptr when the request brings no float words.
const RequestFloats* request_floats(int32_t cmd_class, int32_t code);

// 0 when every word the row names is finite, else the row's error for the first that is not.
int32_t check_request_floats(const RequestFloats& row, const CommandBlock& cmd, const CommandBlock2& cmd2);

}  // namespace zr70
