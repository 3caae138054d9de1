// The digital I/O and direct-control routines against the real host and core:
// bits and whole images of one board leave the other board alone, masks, the
// addressing of the readers, argument checks in their order, and the words of
// the direct-control requests.
#include <gtest/gtest.h>

#include <functional>

#include "zrlib/tests/request_words.hpp"

namespace {

using namespace zr70::testing;

// Calls the library's C functions on a live arm and then reads what they left in the shared block.
// SetUp opens the arm before each test; the tests compare block words, out values and counter
// differences taken around a call. A later request overwrites the class and code words, so those
// words have to be read before the next request goes out. The values the tests compare against are
// worked out by hand from board, port and channel numbers.
class Dio : public ArmFixture {
  protected:
    Dio() : ArmFixture("zdi") {}
    void SetUp() override { ASSERT_EQ(zr_opn_arm(kTestArm), 0); }
};

// Each board's output image is one 32-bit word, and the words lie four bytes apart: board 1 is
// read at 5004 past the class word. The board number is not range-checked here.
int32_t output_word(int32_t board) {
    return block_word(zr70::kOffCmdClass + 5000 + 4 * board);
}

TEST_F(Dio, ABitOnOneBoardLeavesTheOtherBoardAsItIs) {
    // Byte 0 is the lowest byte of the word, so 44 33 22 11 reads back as 0x11223344. Four
    // different bytes make a swapped order visible.
    const unsigned char system_image[4] = {0x44, 0x33, 0x22, 0x11};
    ASSERT_EQ(zr_oup_dio(kTestArm, 0, system_image), 0);
    ASSERT_EQ(output_word(0), 0x11223344);

    const Counts before = counts_now();
    // Board 1, port 2, channel 5 is bit 2 * 8 + 5 = 21 of the output word, which gives the
    // 0x00200000 expected below.
    ASSERT_EQ(zr_set_dio(kTestArm, 1, 2, 5), 0);
    const Counts after = counts_now();
    EXPECT_EQ(after.sub_done - before.sub_done, 1);
    EXPECT_EQ(after.done, before.done) << "the main channel does not move";
    EXPECT_EQ(block_word(zr70::kOffCmdClass), 1);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 94);

    // Starting from -1 makes a call that returns 0 without storing a value fail the next check.
    int32_t bit = -1;
    EXPECT_EQ(zr_get_dio(kTestArm, 1, 6, 5, &bit), 0) << "port 6 is byte 2 of the output image";
    EXPECT_EQ(bit, 32) << "the bit in its place";
    EXPECT_EQ(output_word(1), 0x00200000);
    EXPECT_EQ(output_word(0), 0x11223344) << "board 0 unchanged";

    // Writing board 0 keeps board 1's bit.
    ASSERT_EQ(zr_rst_dio(kTestArm, 0, 0, 2), 0);
    // Port 0, channel 2 has the weight 0x04, so the low byte goes from 0x44 to 0x40 and the rest
    // stays.
    EXPECT_EQ(output_word(0), 0x11223340);
    EXPECT_EQ(output_word(1), 0x00200000);
    const unsigned char cleared[4] = {0, 0, 0, 0};
    ASSERT_EQ(zr_oup_dio(kTestArm, 0, cleared), 0);
    EXPECT_EQ(output_word(0), 0);
    EXPECT_EQ(output_word(1), 0x00200000);
    ASSERT_EQ(zr_rst_dio(kTestArm, 1, 2, 5), 0);
    EXPECT_EQ(zr_get_dio(kTestArm, 1, 6, 5, &bit), 0);
    // The variable held 32 from the earlier read, so a 0 here must have been stored by this call.
    EXPECT_EQ(bit, 0);
}

TEST_F(Dio, MasksOfOneBoardLeaveTheOtherBoardsMasks) {
    // The argument order is which, board, mask. Four different masks go into the four pairs, so a
    // write that lands in the wrong slot shows up in the reads at the end.
    ASSERT_EQ(zr_dio_msk(kTestArm, 1, 1, 0x0F0F), 0);
    ASSERT_EQ(zr_dio_msk(kTestArm, 0, 1, 0x00F0), 0);
    const Counts before = counts_now();
    ASSERT_EQ(zr_dio_msk(kTestArm, 1, 0, 0x1234), 0);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 95);
    EXPECT_EQ(block_word(kOffDioMask + 8), 0x1234);
    EXPECT_EQ(counts_now().sub_done - before.sub_done, 1);
    ASSERT_EQ(zr_dio_msk(kTestArm, 0, 0, 0x5678), 0);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 96);

    struct Row {
        int32_t which, board, mask;
    };
    // The reads come after all four writes, because a later write could still damage an earlier
    // mask.
    for (const Row& row : {Row{1, 0, 0x1234}, Row{1, 1, 0x0F0F}, Row{0, 0, 0x5678}, Row{0, 1, 0x00F0}}) {
        SCOPED_TRACE(testing::Message() << "which " << row.which << " board " << row.board);
        int32_t mask = -1;
        EXPECT_EQ(zr_get_msk(kTestArm, row.which, row.board, &mask), 0);
        EXPECT_EQ(mask, row.mask);
    }
}

TEST_F(Dio, ReadersAddressTheThreeImagesOfEachBoard) {
    // The core never writes the input and third images; the test stands in.
    put_block_word(4992 + 4, 0x0000A500);  // inputs of board 1
    // 0x800 is bit 11, which is channel 3 of byte 1. The third image starts at port 8, so the bit
    // is read as port 9.
    put_block_word(5008, 0x00000800);      // third image of board 0
    int32_t out = -1;
    EXPECT_EQ(zr_get_dio(kTestArm, 0, 9, 3, &out), 0);
    EXPECT_EQ(out, 8) << "bit 3 of byte 1 of the third image";
    // Byte 1 of the input word is 0xA5, binary 10100101: channel 7 is set and gives 0x80, channel
    // 1 is clear and gives 0.
    EXPECT_EQ(zr_get_dio(kTestArm, 1, 1, 7, &out), 0);
    EXPECT_EQ(out, 0x80);
    EXPECT_EQ(zr_get_dio(kTestArm, 1, 1, 1, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(zr_inp_dio(kTestArm, 1, &out), 0);
    EXPECT_EQ(out, 0x0000A500);
}

TEST_F(Dio, ArgumentsAreCheckedInTheirOrderAndABadOneSendsNothing) {
    // The clear comes before the counts are taken, so its own request is not part of the
    // difference.
    ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
    const Counts before = counts_now();
    int32_t out = 0;
    struct Row {
        const char* name;
        std::function<int32_t()> call;
        int32_t code;
    };
    // Rows with several bad arguments fix the order of the checks: board 2 with channel 8 gives
    // -36, so the channel is looked at before the board, and board 2 with which 2 gives -38, so
    // the board is looked at before which.
    const Row rows[] = {
        {"get_dio board 2", [&] { return zr_get_dio(kTestArm, 2, 0, 0, &out); }, -38},
        {"get_dio channel first", [&] { return zr_get_dio(kTestArm, 2, 0, 8, &out); }, -36},
        {"get_dio port 12", [&] { return zr_get_dio(kTestArm, 0, 12, 0, &out); }, -35},
        {"get_dio port -1", [&] { return zr_get_dio(kTestArm, 0, -1, 0, &out); }, -35},
        {"get_msk board then which", [&] { return zr_get_msk(kTestArm, 2, 2, &out); }, -38},
        {"get_msk which 2", [&] { return zr_get_msk(kTestArm, 2, 0, &out); }, -39},
        {"inp_dio board 2", [&] { return zr_inp_dio(kTestArm, 2, &out); }, -38},
        {"oup_dio board -1", [&] { return zr_oup_dio(kTestArm, -1, &out); }, -38},
        {"dio_msk board 2", [] { return zr_dio_msk(kTestArm, 0, 2, 1); }, -38},
        {"set_dio port 4", [] { return zr_set_dio(kTestArm, 1, 4, 0); }, -35},
        {"rst_dio channel 8", [] { return zr_rst_dio(kTestArm, 5, 9, 8); }, -36},
        {"set_dio board 2", [] { return zr_set_dio(kTestArm, 2, 0, 0); }, -38},
        {"get_dio null", [] { return zr_get_dio(kTestArm, 0, 0, 0, nullptr); }, -20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(), row.code);
    }
    EXPECT_EQ(counts_now().req, before.req);
    // The bit routines have written class and code before their check.
    EXPECT_EQ(block_word(zr70::kOffCmdClass), 1);
    // The row order matters here: set_dio is the last bit routine in the table, and 94 is its
    // code.
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 94);
    ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
    EXPECT_EQ(zr_dio_msk(kTestArm, 2, 0, 1), -39);
    EXPECT_EQ(block_word(zr70::kOffCmdClass), 1) << "the class word is written before the check";
    // 100 is the code left by zr_rst_ctl. The choice between 95 and 96 depends on the refused
    // argument, so neither has been written.
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 100);
    ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
    EXPECT_EQ(zr_mod_dir(kTestArm, 2), -34);
    EXPECT_EQ(block_word(zr70::kOffCmdClass), 1);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 100);
    EXPECT_EQ(counts_now().req, before.req + 2) << "only the two clears were sent";
}

TEST_F(Dio, PointOutputSwitchIsASubChannelOrder) {
    // The value 5 shows that a nonzero argument other than 1 also means on. The order 5, 0, 1
    // makes the state change on each pass, so a stale word cannot satisfy the wait.
    for (int32_t on : {5, 0, 1}) {
        SCOPED_TRACE(on);
        const Counts before = counts_now();
        EXPECT_EQ(zr_swt_dio(kTestArm, on), 0);
        EXPECT_EQ(block_word(zr70::kOffCmdClass), 8);
        EXPECT_EQ(block_word(zr70::kOffCmdCode), on != 0 ? 500 : 501);
        EXPECT_EQ(counts_now().sub_done - before.sub_done, 1);
        EXPECT_EQ(counts_now().done, before.done);
        // The state word is polled because it may follow the call's return with a delay. It holds
        // 1 even when 5 was passed.
        EXPECT_TRUE(eventually([&] { return block_word(5340) == (on != 0 ? 1 : 0); }));
    }
}

TEST_F(Dio, DirectControlRequestsWriteTheirWords) {
    // The expected words below rest on this arm type. In the first row 126 (binary 1111110)
    // becomes 122 (1111010): bit 2, the place of S3, is dropped. 123 has that bit clear already
    // and passes unchanged.
    ASSERT_EQ(block_word(zr70::kOffAxisCount), 6) << "the default arm has six axes";
    struct Row {
        const char* name;
        std::function<int32_t()> call;
        int32_t code, offset, word;
    };
    // The top byte has its high bit set, so the packed word 0x84030201 is negative as int32_t;
    // hence the cast in the chg_dio row.
    const unsigned char bits[4] = {1, 2, 3, 0x84};
    const Row rows[] = {
        {"wet_ded 126", [] { return zr_wet_ded(kTestArm, 126); }, 12, zr70::kOffCmdAxisMask, 122},
        {"wet_ded 123", [] { return zr_wet_ded(kTestArm, 123); }, 12, zr70::kOffCmdAxisMask, 123},
        {"mod_dir 1", [] { return zr_mod_dir(kTestArm, 1); }, 27, zr70::kOffCmdAxisMask, 127},
        {"mod_dir 0", [] { return zr_mod_dir(kTestArm, 0); }, 31, kOffArg0, 2},
        {"mod_dpd", [] { return zr_mod_dpd(kTestArm); }, 138, kOffArg0, 2},
        {"drt_ded 0", [] { return zr_drt_ded(kTestArm, 0); }, 92, kOffValue, 1},
        {"drt_ded -1", [] { return zr_drt_ded(kTestArm, -1); }, 92, kOffValue, -1},
        {"drt_ded -2", [] { return zr_drt_ded(kTestArm, -2); }, 92, kOffValue, 1},
        {"chg_dio", [&] { return zr_chg_dio(kTestArm, bits); }, 503, kOffValue,
         static_cast<int32_t>(0x84030201u)},
        {"get_amp", [] { return zr_get_amp(kTestArm); }, 52, zr70::kOffCmdCode, 52},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
        // Two neighbouring rows both expect 2 in this word. Without the zero, the second could
        // pass on what the first left behind.
        put_block_word(kOffArg0, 0);
        // Motion-class requests need control: the core answers -3000.
        EXPECT_EQ(row.call(), -3000);
        EXPECT_EQ(block_word(zr70::kOffCmdClass), 1);
        EXPECT_EQ(block_word(zr70::kOffCmdCode), row.code);
        EXPECT_EQ(block_word(row.offset), row.word);
    }
    EXPECT_EQ(block_word(kOffArg0), 0) << "get_amp writes no argument";
}

TEST_F(Dio, DirectPositionOrderLaysOutAxesPositionAndRotation) {
    ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
    // Three rows of four: the rotation stands in the first three columns and the position 100,
    // 200, 300 in the fourth.
    const float pose[12] = {1, 2, 3, 100, 4, 5, 6, 200, 7, 8, 9, 300};
    const float axes[7] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    const Counts before = counts_now();
    // Returns after the acknowledge with the error word as it stood then:
    // 0, or -3000 when the core (control not started) was quicker.
    const int32_t rc = zr_odr_dpd(kTestArm, pose, axes);
    EXPECT_TRUE(rc == 0 || rc == -3000) << rc;
    EXPECT_EQ(counts_now().req - before.req, 1);
    EXPECT_EQ(block_word(zr70::kOffCmdClass), 7);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 82);
    // Seven axis values, then the position, then the nine rotation values row by row. S3 is
    // expected as 0 although the caller passes 0.3.
    const float expected[19] = {0.1f, 0.2f, 0.0f, 0.4f, 0.5f, 0.6f, 0.7f, 100, 200, 300,
                                1,    2,    3,    4,    5,    6,    7,    8,   9};
    // Exact comparison works because the values are carried over without arithmetic.
    for (int i = 0; i < 19; ++i) EXPECT_EQ(block_float(kOffVelocity + 4 * i), expected[i]) << "word " << i;
    EXPECT_EQ(axes[2], 0.3f) << "the caller's S3 value is left as it was";
    EXPECT_EQ(zr_odr_dpd(kTestArm, nullptr, axes), -20);
}

}  // namespace
