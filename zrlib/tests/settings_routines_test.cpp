// The settings and system routines against the real host and core: the words
// each request writes, the setting the core then publishes, the sub channel of
// the speed override, the chunked definition uploads and the driver request.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "zrlib/tests/request_words.hpp"

namespace {

using namespace zr70::testing;

// Each routine is called on an arm served by a real host, and the words it left in the shared
// block are then read back. Most tests take the request and completion counters before and after a
// call: a request that was sent moves them, while one refused by the library leaves the request
// count alone. Values published by the core are polled with eventually. The fixture opens the arm
// for every test and closes it afterwards; the last test does without the fixture because it needs
// an arm that was never opened.
class Settings : public ArmFixture {
  protected:
    Settings() : ArmFixture("zst") {}
    // ArmFixture only closes the arm, so it is opened here. If that fails, gtest skips the test
    // body.
    void SetUp() override { ASSERT_EQ(zr_opn_arm(kTestArm), 0); }
};

// Binary mode keeps the bytes as given, and the stream closes on return, so the file is complete
// before an upload reads it.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A text whose every byte tells its position, without zero bytes.
std::string numbered_text(size_t n) {
    std::string text(n, ' ');
    // The values stay between 65 and 114, so none is zero. The term i / 256 shifts the pattern
    // from chunk to chunk: byte 0 is 'A', while byte 256 is (1792 + 1) % 50 = 43 further on, an
    // 'l'. A chunk sent from the wrong offset therefore differs.
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('A' + (i * 7 + i / 256) % 50);
    return text;
}

TEST_F(Settings, EachSettingWritesItsWordsAndTheCorePublishesIt) {
    struct Row {
        const char* name;
        std::function<int32_t()> call;
        int32_t cmd_class, cmd_code, word_offset, word;  // word as its 32 bits
        // The request's argument and the setting the core publishes are separate words, so each
        // row names both offsets.
        int32_t reply_offset, reply;
    };
    // block_word returns integers, so an expected float is turned into its bit pattern and
    // compared as such.
    auto bits = [](float f) {
        int32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    // The word written is not always the argument as passed: zr_set_sim takes 7 and writes it as
    // the float 7.0, and zr_set_ddm turns bit 3 into the mask 8.
    const Row rows[] = {
        {"zr_set_tim", [] { return zr_set_tim(kTestArm, 50); }, 1, 103, kOffValue, 50, 5332, 50},
        {"zr_set_sim", [] { return zr_set_sim(kTestArm, 7); }, 1, 105, kOffReal, bits(7.0f), 5396,
         bits(7.0f)},
        {"zr_lmt_xyz", [] { return zr_lmt_xyz(kTestArm, 1.5f); }, 5, 516, kOffReal, bits(1.5f), 5392,
         bits(1.5f)},
        {"zr_set_dlc", [] { return zr_set_dlc(kTestArm, 1); }, 1, 93, kOffValue, 1, 5336, 1},
        {"zr_ena_nom", [] { return zr_ena_nom(kTestArm, 1); }, 0, 200, kOffArg0, 1, 5348, 1},
        {"zr_tst_nom", [] { return zr_tst_nom(kTestArm, 1); }, 0, 201, zr70::kOffCmdAxisMask, 1, 5364, 1},
        {"zr_ply_mod", [] { return zr_ply_mod(kTestArm, 2); }, 5, 244, kOffArg0, 2, 5480, 2},
        {"zr_set_lok", [] { return zr_set_lok(kTestArm, 1); }, 5, 245, kOffArg0, 1, 5488, 1},
        {"zr_set_ddm", [] { return zr_set_ddm(kTestArm, 3, 1); }, 5, 202, kOffArg0, 8, 5368, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Counts before = counts_now();
        EXPECT_EQ(row.call(), 0);
        const Counts after = counts_now();
        EXPECT_EQ(after.req - before.req, 1);
        EXPECT_EQ(after.done - before.done, 1) << "returned after the completion";
        EXPECT_EQ(block_word(zr70::kOffCmdClass), row.cmd_class);
        EXPECT_EQ(block_word(zr70::kOffCmdCode), row.cmd_code);
        EXPECT_EQ(block_word(row.word_offset), row.word);
        // The published word is polled because it may change later than the completion count.
        EXPECT_TRUE(eventually([&] { return block_word(row.reply_offset) == row.reply; }))
            << "published " << block_word(row.reply_offset);
    }
    // The core's own checks come back as the result word.
    EXPECT_EQ(zr_ply_mod(kTestArm, 4), -1080);
    EXPECT_EQ(zr_set_tim(kTestArm, 101), -1051);
}

TEST_F(Settings, MaskWordBitsAreSetAndClearedFromThePublishedWord) {
    int32_t bit = -1;
    EXPECT_EQ(zr_get_ddm(kTestArm, 3, &bit), 0);
    EXPECT_EQ(bit, 0);
    ASSERT_EQ(zr_set_ddm(kTestArm, 3, 1), 0);
    EXPECT_EQ(block_word(kOffArg0), 8) << "bit 3 of a mask 0";
    EXPECT_EQ(zr_get_ddm(kTestArm, 3, &bit), 0);
    EXPECT_EQ(bit, 1);
    for (int32_t b : {0, 1, 2}) ASSERT_EQ(zr_set_ddm(kTestArm, b, 1), 0);
    // The mask is now 8 + 1 + 2 + 4 = 15. The next call derives its mask from the published word,
    // so the wait makes sure that it starts from 15 and sends 7.
    ASSERT_TRUE(eventually([] { return block_word(5368) == 15; }));
    ASSERT_EQ(zr_set_ddm(kTestArm, 3, 2), 0);
    EXPECT_EQ(block_word(kOffArg0), 7) << "any on but 1 clears";
    EXPECT_EQ(zr_get_ddm(kTestArm, 3, &bit), 0);
    EXPECT_EQ(bit, 0);
    EXPECT_EQ(zr_get_ddm(kTestArm, 0, &bit), 0);
    EXPECT_EQ(bit, 1);

    // A bit outside the word is refused before anything is sent.
    const Counts before = counts_now();
    // 32 is the first bit number beyond a 32-bit word, and -1 the first below it.
    for (int32_t b : {-1, 32, 1000}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(zr_set_ddm(kTestArm, b, 1), -36);
        EXPECT_EQ(zr_get_ddm(kTestArm, b, &bit), -36);
    }
    EXPECT_EQ(zr_get_ddm(kTestArm, 0, nullptr), -20);
    EXPECT_EQ(counts_now().req, before.req);
}

TEST_F(Settings, SpeedOverrideTravelsOnTheSubChannel) {
    const Counts before = counts_now();
    EXPECT_EQ(zr_set_inc(kTestArm, 0.5f), 0);
    const Counts after = counts_now();
    EXPECT_EQ(after.req - before.req, 1);
    // The completion of this request is counted in the sub channel's own counter, so a caller
    // waiting on the main counter would not see it.
    EXPECT_EQ(after.sub_done - before.sub_done, 1);
    EXPECT_EQ(after.done, before.done) << "the main channel does not move";
    EXPECT_EQ(block_word(zr70::kOffCmdClass), 1);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 106);
    EXPECT_FLOAT_EQ(block_float(kOffReal), 0.5f);
    // 0.5 is exact in a float, so plain equality is enough.
    EXPECT_TRUE(eventually([] { return block_float(5404) == 0.5f; }));
    EXPECT_EQ(zr_set_inc(kTestArm, 2.0f), -1080);
    // The refused value 2.0 is answered on the sub channel too, so the main counter still has not
    // moved.
    EXPECT_EQ(counts_now().done, before.done);
}

TEST_F(Settings, PointIdNeedsItsKindAndOtherwiseSendsNothing) {
    // This request leaves 100 in the command code word, which serves below as the mark that the
    // refused call wrote nothing.
    ASSERT_EQ(zr_rst_ctl(kTestArm), 0);
    const Counts before = counts_now();
    EXPECT_EQ(zr_set_idn(kTestArm, 0x7305, 9), -25);
    EXPECT_EQ(counts_now().req, before.req);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 100) << "nothing was written";
    // The core executes it only while control runs.
    EXPECT_EQ(zr_set_idn(kTestArm, 0x7304, 9), -3000);
    EXPECT_EQ(block_word(zr70::kOffCmdClass), 1);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 504);
    EXPECT_EQ(block_word(kOffValue), 9);
}

TEST_F(Settings, DefinitionUploadsGoInChunksOf256Bytes) {
    struct Row {
        const char* name;
        size_t file_bytes;
        int32_t kind;
        int32_t chunks, last_length;
    };
    // The number of chunks is size / 256 + 1, so a last chunk shorter than 256 bytes always
    // follows, even an empty one. 600 bytes give 3 chunks with 600 - 512 = 88 in the last, 256
    // bytes give 2 with 0, and 10000 bytes give 40 with 10000 - 9984 = 16.
    const Row rows[] = {
        {"600 bytes, robot", 600, 1, 3, 88}, {"600 bytes, tool", 600, 2, 3, 88},
        {"exactly 256 bytes", 256, 1, 2, 0}, {"10500 bytes cut to 10000", 10500, 1, 40, 16},
        {"empty file", 0, 2, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = numbered_text(row.file_bytes);
        write_file("definition.txt", text);
        const Counts before = counts_now();
        const int32_t rc =
            row.kind == 1 ? zr_lod_rob(kTestArm, "definition.txt") : zr_lod_tol(kTestArm, "definition.txt");
        EXPECT_EQ(rc, 0);
        const Counts after = counts_now();
        EXPECT_EQ(after.req - before.req, row.chunks) << "one request per chunk";
        EXPECT_EQ(after.done - before.done, row.chunks) << "each chunk waited for";
        EXPECT_EQ(block_word(zr70::kOffCmdClass), 5);
        EXPECT_EQ(block_word(zr70::kOffCmdCode), 5);
        EXPECT_EQ(block_word(kOffArg0), row.kind);
        EXPECT_EQ(block_word(kOffArg1), row.chunks);
        EXPECT_EQ(block_word(kOffArg2), row.chunks) << "the last chunk's number";
        EXPECT_EQ(block_word(kOffArg3), row.last_length);
        // For 600 bytes the last chunk starts at 512. For exactly 256 bytes the start equals the
        // text's length, which substr accepts and answers with an empty string.
        const size_t start = static_cast<size_t>(row.chunks - 1) * 256;
        EXPECT_EQ(block_bytes(kOffData, row.last_length),
                  text.substr(start, static_cast<size_t>(row.last_length)));
    }
}

TEST_F(Settings, ADefinitionChunkIsCopiedUpToAZeroByte) {
    std::string text = numbered_text(300);
    // Byte 260 is 256 + 4. The first chunk has no zero byte and fills the data area completely,
    // which lets the check below tell old bytes from new ones.
    text[260] = '\0';  // chunk 2, at its byte 4
    write_file("definition.txt", text);
    ASSERT_EQ(zr_lod_rob(kTestArm, "definition.txt"), 0);
    EXPECT_EQ(block_word(kOffArg2), 2);
    // 300 - 256 = 44: the length word counts the bytes read from the file, not those copied before
    // the zero byte.
    EXPECT_EQ(block_word(kOffArg3), 44) << "the full chunk length";
    const std::string data = block_bytes(kOffData, 44);
    EXPECT_EQ(data.substr(0, 4), text.substr(256, 4));
    EXPECT_EQ(data.substr(4), text.substr(4, 40)) << "beyond the zero byte the first chunk's bytes remain";
}

TEST_F(Settings, AnUploadFromAMissingFileSendsNothing) {
    const Counts before = counts_now();
    EXPECT_EQ(zr_lod_rob(kTestArm, "no such file.txt"), -1);
    EXPECT_EQ(zr_lod_tol(kTestArm, "no such file.txt"), -1);
    EXPECT_EQ(zr_lod_rob(kTestArm, nullptr), -1);
    // A FIFO without a writer and a device are refused at once, not waited on or read.
    ASSERT_EQ(::mkfifo("definition.fifo", 0600), 0);
    EXPECT_EQ(zr_lod_rob(kTestArm, "definition.fifo"), -1);
    EXPECT_EQ(zr_lod_tol(kTestArm, "/dev/zero"), -1);
    ::unlink("definition.fifo");
    EXPECT_EQ(counts_now().req, before.req);
    EXPECT_EQ(zr_lod_rob(16, "definition.txt"), -20);
}

TEST_F(Settings, StoringTheDefinitionsSendsItsCode) {
    EXPECT_EQ(zr_sav_rob(kTestArm), -1001) << "the settings class of the core does not take code 6";
    // The core refuses the code, but the request was sent, so its class and code can still be read
    // from the block.
    EXPECT_EQ(block_word(zr70::kOffCmdClass), 5);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 6);
}

TEST_F(Settings, DriverInitialisationIsRefusedWhileControlRuns) {
    char in[256];
    // The input holds every byte value once, zero included, so the check of all 256 bytes also
    // shows that this copy does not stop at a zero byte as the definition chunks do.
    for (int i = 0; i < 256; ++i) in[i] = static_cast<char>(i);
    char out[256];
    std::memset(out, 0x5A, sizeof out);
    // Without control the block goes to the servo link, which has no
    // transport here: the core answers with its link error.
    const int32_t rc = zr_ini_drv(kTestArm, in, out);
    EXPECT_LT(rc, 0);
    EXPECT_EQ(block_word(zr70::kOffCmdClass), 4);
    EXPECT_EQ(block_word(zr70::kOffCmdCode), 50);
    EXPECT_EQ(block_bytes(kOffData, 256), std::string(in, 256));
    EXPECT_EQ(std::string(out, 256), std::string(256, '\x5A')) << "no answer is copied after an error";

    ASSERT_EQ(zr_sta_sim(kTestArm), 0);
    // The running state is published by the core, so the test waits for it; the refusal below
    // depends on control being on.
    ASSERT_TRUE(eventually([] { return block_word(zr70::kOffCtlRunning) == 2; }));
    const Counts before = counts_now();
    // -7 comes from the library itself, as the unchanged request count shows.
    EXPECT_EQ(zr_ini_drv(kTestArm, in, out), -7);
    EXPECT_EQ(counts_now().req, before.req);
    // Control is still running, yet the answer is -20 and not -7, so the pointers are checked
    // before the control state.
    EXPECT_EQ(zr_ini_drv(kTestArm, nullptr, out), -20);
    EXPECT_EQ(zr_ext_sim(kTestArm), 0);
}

// The sampling log's requests. Their completion comes from the core's
// sampling-log task; until it runs, the host is ended to end the wait.
TEST_F(Settings, SamplingLogRequestsCarryPeriodAndDuration) {
    struct Row {
        const char* name;
        std::function<int32_t()> call;
        int32_t code, arg0, arg1;
    };
    const Row rows[] = {
        {"zr_sta_log", [] { return zr_sta_log(kTestArm, 10, 3); }, 668, 10, 3},
        {"zr_end_log", [] { return zr_end_log(kTestArm); }, 669, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row ends the host and closes the arm, so the next one has to open it again. In the
        // first row the arm is already open from SetUp, and opening it once more must also return
        // 0.
        ASSERT_EQ(zr_opn_arm(kTestArm), 0);
        // Both argument words are cleared first, so the 10 and 3 of zr_sta_log can only come from
        // this call.
        put_block_word(kOffArg0, 0);
        put_block_word(kOffArg1, 0);
        // The counter is read before the thread starts; read later, it might already include this
        // request, and the wait below would never see it change.
        const int32_t ack = block_word(zr70::kOffAckCount);
        // The start value 1 fails the final check, so that check also proves that the call
        // returned and stored a result.
        std::atomic<int32_t> result{1};
        // The call blocks until its completion, so it runs in a thread of its own while the test
        // looks at the block.
        std::thread caller([&] { result = row.call(); });
        // Once the acknowledge count moves, the core has taken the request, so its words are in
        // place to be compared.
        ASSERT_TRUE(eventually([&] { return block_word(zr70::kOffAckCount) != ack; }));
        EXPECT_EQ(block_word(zr70::kOffCmdClass), 5);
        EXPECT_EQ(block_word(zr70::kOffCmdCode), row.code);
        EXPECT_EQ(block_word(kOffArg0), row.arg0);
        EXPECT_EQ(block_word(kOffArg1), row.arg1);
        // Ending the host releases the waiting call; without this the join below could wait for
        // good.
        for (pid_t pid : hosts_in_scope(scope_.scope())) end_host(pid);
        caller.join();
        EXPECT_LE(result.load(), 0);
        zr_cls_arm(kTestArm);
    }
}

TEST(SettingsArguments, ArmsOutsideTheRangeAreRefused) {
    HostScope scope("zsa");
    char buffer[256] = {};
    int32_t out = 0;
    // -1 and 16 lie just outside the two ends of the arm range.
    for (int32_t arm : {-1, 16}) {
        SCOPED_TRACE(arm);
        EXPECT_EQ(zr_set_tim(arm, 1), -20);
        EXPECT_EQ(zr_set_inc(arm, 1.0f), -20);
        EXPECT_EQ(zr_set_ddm(arm, 1, 1), -20);
        EXPECT_EQ(zr_get_ddm(arm, 1, &out), -20);
        // The kind is the accepted 0x7304, so the kind's own code -25 cannot hide the arm check.
        EXPECT_EQ(zr_set_idn(arm, 0x7304, 1), -20);
        EXPECT_EQ(zr_sta_log(arm, 2, 1), -20);
        EXPECT_EQ(zr_lod_tol(arm, "x"), -20);
        EXPECT_EQ(zr_ini_drv(arm, buffer, buffer), -20);
    }
    // Arm 5 is in range but was not opened here, which has its own code, -5.
    EXPECT_EQ(zr_set_tim(kTestArm, 1), -5) << "an arm not opened";
    // None of the refused calls may have started a host process.
    EXPECT_TRUE(hosts_in_scope(scope.scope()).empty());
}

}  // namespace
