// The interference-area routines against the real host and core: the words
// each request writes (corners element by element, the comment cut to its 32
// bytes), and the caller's record left alone when the core refuses a read.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "zrlib/tests/request_words.hpp"

namespace {

using namespace zr70::testing;

class Area : public ArmFixture {
  protected:
    Area() : ArmFixture("zar") {}
    // A failed assertion in SetUp keeps the test body from running, so no test works on an arm
    // that did not open.
    void SetUp() override { ASSERT_EQ(zr_opn_arm(kTestArm), 0); }
};

TEST_F(Area, EachRequestWritesItsCodeAreaAndFields) {
    const float first[3] = {10.5f, -20.0f, 30.25f};
    const float second[3] = {-1.0f, 2.0f, 300.0f};
    const float sides[3] = {5.0f, 6.0f, 7.0f};
    // A null xyz or ypr means that the row does not compare that part of the request.
    struct Row {
        const char* name;
        std::function<int32_t()> call;
        int32_t code, area, arg1;
        const float* xyz;
        const float* ypr;
    };
    const Row rows[] = {
        {"zr_set_cub", [&] { return zr_set_cub(kTestArm, 4, first, second); }, 230, 4, 0, first, second},
        {"zr_get_cub", [] { return zr_get_cub(kTestArm, 23, 3); }, 231, 23, 3, nullptr, nullptr},
        {"zr_cub_len", [&] { return zr_cub_len(kTestArm, 2, sides); }, 232, 2, 0, sides, nullptr},
        {"zr_del_cub", [] { return zr_del_cub(kTestArm, -1); }, 234, -1, 0, nullptr, nullptr},
        {"zr_ena_cub", [] { return zr_ena_cub(kTestArm, 7, 1); }, 235, 7, 1, nullptr, nullptr},
        {"zr_ena_cub all off", [] { return zr_ena_cub(kTestArm, -1, 0); }, 235, -1, 0, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
        // Clears what an earlier row left. Otherwise the 3 from zr_get_cub could still stand in
        // the word when the zr_cub_len row expects 0.
        put_block_word(kOffArg1, 0);
        const Counts before = counts_now();
        // Areas are kept by the teaching-data task and need control: -3000.
        EXPECT_EQ(row.call(), -3000);
        // The refused request must still be counted as done, and exactly once, which shows that it
        // reached the core and was not turned down in the library.
        EXPECT_EQ(counts_now().done - before.done, 1);
        EXPECT_EQ(block_word(zr70::kOffCmdClass), 1);
        EXPECT_EQ(block_word(zr70::kOffCmdCode), row.code);
        EXPECT_EQ(block_word(kOffArg0), row.area);
        EXPECT_EQ(block_word(kOffArg1), row.arg1);
        // A float takes four bytes, so element 2 lies 8 bytes behind the start of its group. The
        // second corner of zr_set_cub is expected in the ypr group.
        for (int i = 0; i < 3; ++i) {
            if (row.xyz) {
                EXPECT_EQ(block_float(kOffXyz + 4 * i), row.xyz[i]) << i;
            }
            if (row.ypr) {
                EXPECT_EQ(block_float(kOffYpr + 4 * i), row.ypr[i]) << i;
            }
        }
    }
    // Null arrays give -20, a different code from the core's -3000 above.
    EXPECT_EQ(zr_set_cub(kTestArm, 0, nullptr, second), -20);
    EXPECT_EQ(zr_cub_len(kTestArm, 0, nullptr), -20);
}

TEST_F(Area, CommentIsCutTo32BytesAndALeftoverTailIsZero) {
    // 40 characters and a terminator. The first 32 are the ten digits and the letters a to v, so
    // the cut falls inside the text.
    char long_text[41] = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    const std::string original(long_text);
    ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
    EXPECT_EQ(zr_cub_cmt(kTestArm, 5, long_text), -3000);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 233);
    EXPECT_EQ(block_word(kOffArg0), 5);
    EXPECT_EQ(block_bytes(kOffData, 32), original.substr(0, 32)) << "32 bytes, no terminator";
    EXPECT_EQ(std::string(long_text), original) << "the caller's text is not changed";

    ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
    EXPECT_EQ(zr_cub_cmt(kTestArm, 5, "ab"), -3000);
    // After the long text above, the two letters must be followed by 30 zero bytes: the rest of
    // the field is cleared, not left as it was.
    EXPECT_EQ(block_bytes(kOffData, 32), std::string("ab") + std::string(30, '\0'));
    EXPECT_EQ(zr_cub_cmt(kTestArm, 5, nullptr), -20);
}

TEST_F(Area, ARefusedReadLeavesTheCallersRecord) {
    ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
    CubeInfo info;
    // A pattern other than zero, so that a routine which clears the record before failing is
    // caught too.
    std::memset(&info, 0x3C, sizeof info);
    CubeInfo untouched = info;
    EXPECT_EQ(zr_inf_cub(kTestArm, 9, &info), -3000);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 236);
    EXPECT_EQ(block_word(kOffArg0), 9);
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0);
    EXPECT_EQ(zr_inf_cub(kTestArm, 9, nullptr), -20);
    // An arm number out of range gives the same -20 as the null record before it.
    EXPECT_EQ(zr_inf_cub(16, 9, &info), -20);
}

}  // namespace
