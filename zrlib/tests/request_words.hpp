// Test support for the library's request routines against the real host: an
// opened arm in the test's own scope, and reads and writes of block words.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/model/block_layout.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace zr70::testing {

inline constexpr int32_t kTestArm = 5;

// Byte offsets of request words in the block (host area of slot 0).
inline constexpr int32_t request_offset(size_t field_offset) {
    return static_cast<int32_t>(field_offset);
}
inline constexpr int32_t kOffArg0 = request_offset(offsetof(RequestBlock, cmd_arg0));
inline constexpr int32_t kOffArg1 = request_offset(offsetof(RequestBlock, cmd_arg1));
inline constexpr int32_t kOffArg2 = request_offset(offsetof(RequestBlock, cmd_arg2));
inline constexpr int32_t kOffArg3 = request_offset(offsetof(RequestBlock, cmd_arg3));
inline constexpr int32_t kOffXyz = request_offset(offsetof(RequestBlock, cmd_xyz));
inline constexpr int32_t kOffYpr = request_offset(offsetof(RequestBlock, cmd_ypr));
inline constexpr int32_t kOffValue = request_offset(offsetof(RequestBlock, cmd_value));
inline constexpr int32_t kOffReal = request_offset(offsetof(RequestBlock, cmd_real));
inline constexpr int32_t kOffJump = request_offset(offsetof(RequestBlock, cmd_jump));
inline constexpr int32_t kOffData = request_offset(offsetof(RequestBlock, cmd_data));
inline constexpr int32_t kOffVelocity = request_offset(offsetof(RequestBlock, cmd_velocity));
inline constexpr int32_t kOffDioMask = request_offset(offsetof(RequestBlock, cmd_dio_mask));
inline constexpr int32_t kOffDioOut = request_offset(offsetof(RequestBlock, cmd_dio_out));

inline int32_t block_word(int32_t offset) {
    return zr_ret_lng(kTestArm, offset);
}
inline float block_float(int32_t offset) {
    float value = 0.0f;
    zr_cpy_flt(kTestArm, reinterpret_cast<intptr_t>(&value), offset, 1);
    return value;
}
inline void put_block_word(int32_t offset, int32_t value) {
    zr_cpy_lng(kTestArm, offset, reinterpret_cast<intptr_t>(&value), 2);
}
inline std::string block_bytes(int32_t offset, int32_t length) {
    std::string bytes(static_cast<size_t>(length), '\0');
    zr_mem_cpy(kTestArm, reinterpret_cast<intptr_t>(bytes.data()), offset, length, 1);
    return bytes;
}

struct Counts {
    int32_t req, done, sub_done;
};
inline Counts counts_now() {
    return {block_word(kOffReqCount), block_word(kOffDoneCount), block_word(kOffSubDoneCount)};
}

// A test's scope and folder, with the arm's host ended at its end; the test
// opens the arm itself.
class ArmFixture : public ::testing::Test {
  protected:
    explicit ArmFixture(const std::string& tag) : scope_(tag) {}
    ~ArmFixture() override { zr_cls_arm(kTestArm); }
    HostScope scope_;
};

}  // namespace zr70::testing
