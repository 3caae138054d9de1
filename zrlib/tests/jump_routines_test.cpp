// The JUMP data routines against the real host and core: the words each
// request writes, the record sent word for word, the enable switch read back,
// and records copied to the caller only after a result of 0.
#include <gtest/gtest.h>

#include <cstring>

#include "zrlib/tests/request_words.hpp"

namespace {

using namespace zr70::testing;

// Sends each JUMP request through the library and then reads the class, code and argument words
// back from the arm's shared block. SetUp opens the arm before every test, and a failed open stops
// that test. The words stay readable after a refusal, so most of these checks need no successful
// request. A null record or result pointer is expected to give -20.
class Jump : public ArmFixture {
  protected:
    Jump() : ArmFixture("zjp") {}
    void SetUp() override { ASSERT_EQ(zr_opn_arm(kTestArm), 0); }
};

// Gives every word of the record its own value, so a swapped or shifted word shows up: number 3
// gives 3, 3001, 3002 and so on up to 3056. The copy takes sizeof r bytes from 57 words, so the
// record may not grow past 228 bytes.
JumpRecord numbered_record(int32_t number) {
    JumpRecord r;
    int32_t words[57];
    for (int i = 0; i < 57; ++i) words[i] = 1000 * number + i;
    words[0] = number;
    std::memcpy(&r, words, sizeof r);
    return r;
}

TEST_F(Jump, StoringSendsTheRecordWordForWord) {
    ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
    const JumpRecord record = numbered_record(3);
    // No key exists yet (keys come with teaching points): the core refuses.
    EXPECT_EQ(zr_set_jmp(kTestArm, 0, 3, &record), -1046);
    EXPECT_EQ(block_word(zr70::kOffCmdClass), 5);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 243);
    EXPECT_EQ(block_word(kOffArg0), 0);
    EXPECT_EQ(block_word(kOffArg1), 3);
    EXPECT_EQ(block_bytes(kOffJump, 228), std::string(reinterpret_cast<const char*>(&record), 228));
    EXPECT_EQ(zr_set_jmp(kTestArm, 0, 3, nullptr), -20);
}

TEST_F(Jump, FetchesCopyNothingWhenTheCoreRefuses) {
    struct Row {
        const char* name;
        int32_t (*call)(int32_t, int32_t, int32_t, JumpRecord*);
        int32_t cmd_class, code;
    };
    const Row rows[] = {
        {"zr_jmp_set", zr_jmp_set, 5, 241}, {"zr_get_jmp", zr_get_jmp, 1, 216},  // needs control: -3000 here
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
        JumpRecord out = numbered_record(7);
        // A filled record, unlike a zeroed one, also reveals a refused fetch that clears the
        // caller's memory.
        const JumpRecord untouched = out;
        const int32_t rc = row.call(kTestArm, 2, 4, &out);
        EXPECT_LT(rc, 0);
        EXPECT_EQ(block_word(zr70::kOffCmdClass), row.cmd_class);
        EXPECT_EQ(block_word(zr70::kOffCmdCode), row.code);
        EXPECT_EQ(block_word(kOffArg0), 2);
        EXPECT_EQ(block_word(kOffArg1), 4);
        EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
        EXPECT_EQ(row.call(kTestArm, 2, 4, nullptr), -20);
    }
}

TEST_F(Jump, DeleteSendsKeyAndNumber) {
    ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
    EXPECT_EQ(zr_del_jmp(kTestArm, 6, 9), -3000) << "a motion-class request needs control";
    EXPECT_EQ(block_word(zr70::kOffCmdClass), 1);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 313);
    EXPECT_EQ(block_word(kOffArg0), 6);
    EXPECT_EQ(block_word(kOffArg1), 9);
}

TEST_F(Jump, EnableSwitchIsReadBack) {
    int32_t on = -1;
    EXPECT_EQ(zr_get_ena(kTestArm, &on), 0);
    EXPECT_EQ(on, 1) << "JUMP processing starts enabled";
    // Each value flips the switch from the state before it (1 to 0, 1, 0, then 5 read as 1), so a
    // stale reading cannot pass for the new one.
    for (int32_t value : {0, 1, 0, 5}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(zr_ena_jmp(kTestArm, value), 0);
        EXPECT_EQ(block_word(zr70::kOffCmdClass), 5);
        EXPECT_EQ(block_word(zr70::kOffCmdCode), 242);
        EXPECT_EQ(block_word(kOffArg0), value);
        const int32_t expected = value == 0 ? 0 : 1;
        EXPECT_TRUE(eventually([&] { return zr_get_ena(kTestArm, &on) == 0 && on == expected; }));
    }
    EXPECT_EQ(zr_get_ena(kTestArm, nullptr), -20);
    EXPECT_EQ(zr_get_ena(16, &on), -20);
    EXPECT_EQ(zr_ena_jmp(-1, 1), -20);
}

}  // namespace
