// The file routines against a real host: teaching-data files, project folders and control files,
// the parameter setters' requests, and the refusals that leave both the arm and the files as they
// were. Round trips that need the core's teaching-data task skip until it answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/model/block_layout.hpp"
#include "zrlib/control_file.hpp"
#include "zrlib/tests/file_test_support.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/tests/teach_support.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::testing::HostScope;
using zrlib::testing::put_request_words;
using zrlib::testing::read_bytes;
using zrlib::testing::reply_words;
using zrlib::testing::request_count;
using zrlib::testing::request_words;
using zrlib::testing::transfers_answered;
using zrlib::testing::write_bytes;

// Drives the exported routines on one arm against a host process and checks three things side by
// side: the return code, the request and reply words, and the bytes of the files. Each test makes
// its HostScope before it opens the arm and works in that scope's folder. A request count taken
// before and after a call shows whether anything was sent, and a request area filled with 0x55
// shows which words a setter wrote. Tests that move teaching data use a fixture that starts
// simulation first; the parameter file tests need control stopped again before they save.
constexpr int32_t kArm = 3;

// A key of one point, byte for byte as a save writes it, with the empty fields at the end and the
// CR LF, so that a saved file can be compared with it directly.
const std::string kPtpLine =
    "1,0,start,0.000,10.000,0.000,20.000,0.000,30.000,0.000,100.000,20.000,PTP,EACH,0.5,1.5,Trap,0,0,0,0,0"
    ",,,,,,,,,,,,\r\n";

// A key as the writer formats it: EACH, NOAP LINE, an arc with its two auxiliary points, EACH.
const std::string kKeyFile =
    kPtpLine +
    "2,7,,5.000,15.000,0.000,25.000,0.000,35.000,0.000,150.000,30.000,NOAP,LINE,0.0,0.0,StartUp,10,0,0,1f,20,"
    "400.000,0.000,600.000,1.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,1."
    "000000\r\n"
    "3,0,,10.000,20.000,0.000,30.000,0.000,40.000,0.000,120.000,25.000,PTP,ARC,0.0,0.0,Trap,0,0,0,0,0"
    ",,,,,,,,,,,,\r\n"
    "4,0,,12.000,20.000,0.000,30.000,0.000,40.000,0.000,120.000,25.000,PTP,ARC,0.0,0.0,Trap,0,0,0,0,0"
    ",,,,,,,,,,,,\r\n"
    "5,0,,14.000,20.000,0.000,30.000,0.000,40.000,0.000,120.000,25.000,PTP,ARC,0.0,0.0,Trap,0,0,0,0,0"
    ",,,,,,,,,,,,\r\n"
    "6,3,end,0.000,0.000,0.000,0.000,0.000,0.000,0.000,100.000,20.000,PTP,EACH,0.2,0.0,ShutDown,0,15,0,0,150"
    ",,,,,,,,,,,,\r\n";

// One JUMP record of key 1 (the key a load with key 0 gives an empty arm).
std::string jump_section() {
    std::string text = "JUMP\r\n3,1,Enable,DI_JUMP,LEVEL_ON,EXTERNAL,ff,0,1,7\r\n";
    // Starts at 1 because the enabled record is already there: 1 + 7 gives the eight lines of the
    // section.
    for (int i = 1; i < 8; ++i) text += "3,1,Disable,,,INTERNAL,0,0,0,0\r\n";
    return text;
}

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// ---- Teaching-data files -------------------------------------------------------------------------

TEST(TeachingDataFile, BadFilesSendNothing) {
    HostScope scope("zfb");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    struct Row {
        const char* what;
        std::string text;  // empty: no file
        int32_t expected;
    };
    // Stops after the sixteenth field, just where the profile keyword would follow.
    const std::string no_profile =
        "2,0,,0.000,0.000,0.000,0.000,0.000,0.000,0.000,100.000,20.000,PTP,EACH,0.0,0.0\r\n";
    // The fourth field, the first of the seven angles, is 400.000 and the rest is well formed, so
    // the -8 can only come from the range check, not from the parser, whose faults give -1.
    const std::string s1_beyond =
        "2,0,,400.000,0.000,0.000,0.000,0.000,0.000,0.000,100.000,20.000,PTP,EACH,0.0,0.0,Trap,0,0,0,0,0"
        ",,,,,,,,,,,,\r\n";
    // The text begins with a valid number, so a reader that took just the leading digits would let
    // it pass.
    const std::string not_a_number =
        "2,0,,1.0x,0.000,0.000,0.000,0.000,0.000,0.000,100.000,20.000,PTP,EACH,0.0,0.0,Trap,0,0,0,0,0"
        ",,,,,,,,,,,,\r\n";
    // Several rows put the fault behind a good first line. A loader that sent points while it was
    // still reading would have posted a request by then; the unchanged count shows that the whole
    // file is read and checked first.
    const Row rows[] = {
        {"missing file", "", -1},
        {"begins with JUMP", "JUMP\r\n" + kPtpLine, -1},
        {"second line without profile", kPtpLine + no_profile, -1},
        {"S1 beyond its limit on the second line", kPtpLine + s1_beyond, -8},
        {"angle that is not a number", kPtpLine + not_a_number, -1},
        {"over-long line", kPtpLine + std::string(600, '1') + "\r\n", -1},
        {"broken JUMP line behind good points",
         kPtpLine + "JUMP\r\n3,1,Enable,JUMP,LEVEL_ON,EXTERNAL,1,x,1,7\r\n", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = (scope.folder() / "bad.csv").string();
        // The rows share one path, so the file of the row before has to go, or a row without text
        // would load that one instead.
        std::filesystem::remove(path);
        if (!row.text.empty()) write_bytes(path, row.text);
        const int32_t before = request_count(kArm);
        // The row with the broken JUMP line is tried through zr_lod_ptj alone, since its points
        // are good and its fault lies in the section behind them. The search is for "JUMP line",
        // so the row "begins with JUMP" still goes through both routines.
        if (std::string(row.what).find("JUMP line") == std::string::npos) {
            EXPECT_EQ(zr_lod_pnt(kArm, 2, path.c_str()), row.expected);
        }
        EXPECT_EQ(zr_lod_ptj(kArm, path.c_str()), row.expected);
        EXPECT_EQ(request_count(kArm), before) << "a request went out";
    }
    // An empty file sends nothing and gives the arm's result word.
    const std::string empty = (scope.folder() / "empty.csv").string();
    write_bytes(empty, "");
    const int32_t before = request_count(kArm);
    EXPECT_EQ(zr_lod_pnt(kArm, 1, empty.c_str()), zr_ret_lng(kArm, zr70::kOffResultCode));
    EXPECT_EQ(request_count(kArm), before);
    EXPECT_EQ(zr_lod_pnt(kArm, 1, nullptr), -1);
}

TEST(TeachingDataFile, SaveToAFileThatCannotBeCreatedSendsNothing) {
    HostScope scope("zfc");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    // The parent folder is never made, so the file cannot be created. The refusal has to come
    // before the upload begins, which the request count shows.
    const std::string path = (scope.folder() / "no such folder" / "key.csv").string();
    const int32_t before = request_count(kArm);
    EXPECT_EQ(zr_sav_pnt(kArm, path.c_str()), -1);
    EXPECT_EQ(zr_sav_ptj(kArm, path.c_str()), -1);
    EXPECT_EQ(zr_sav_pnt(kArm, nullptr), -1);
    EXPECT_EQ(request_count(kArm), before);
    // A refused arm number gives -20, which a caller can tell from the -1 of a file that cannot be
    // used.
    EXPECT_EQ(zr_sav_pnt(16, "x.csv"), -20);
    EXPECT_EQ(zr_lod_pnt(16, 1, "x.csv"), -20);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scope.folder())) ++files;
    EXPECT_EQ(files, 0u) << "nothing is left behind";
}

// An arm in simulation whose teaching-data task answers transfers; skips otherwise.
class TransferArm : public ::testing::Test {
  protected:
    // The probe comes last because it needs an arm that is open and in simulation. A skip or a
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_EQ(zr_opn_arm(kArm), 0);
        ASSERT_EQ(zr_sta_sim(kArm), 0);
        if (!transfers_answered(kArm))
            GTEST_SKIP() << "the core's teaching-data task does not answer transfers yet "
                            "(an upload of an empty key is not answered with -1046)";
    }
    // Runs after a skipped or failed SetUp too, so the simulation may not be running here and the
    // result is not checked.
    void TearDown() override { zr_ext_sim(kArm); }

    std::string file(const char* name) const { return (scope_.folder() / name).string(); }

    // Made with the fixture object, before SetUp opens the arm, and destroyed only after TearDown
    // has ended the simulation.
    HostScope scope_{"zft"};
};

TEST_F(TransferArm, DownloadThenUploadGivesTheSameFile) {
    // The text is already in the writer's form, so loading and saving it must give back the same
    // bytes; a number formatted otherwise or a lost field would show in the comparison.
    write_bytes(file("in.csv"), kKeyFile);
    ASSERT_EQ(zr_lod_pnt(kArm, 5, file("in.csv").c_str()), 0);
    int32_t key = 0;
    ASSERT_EQ(zr_get_key(kArm, &key), 0);
    EXPECT_EQ(key, 5);
    // Each of the six lines counts as a point: one EACH, one LINE, three for the arc and a last
    // EACH.
    EXPECT_EQ(reply_words(kArm).rep_teach.rep_num, 6) << "an arc is a main point and two auxiliary points";
    ASSERT_EQ(zr_sav_pnt(kArm, file("out.csv").c_str()), 0);
    EXPECT_EQ(read_bytes(file("out.csv")), kKeyFile);

    // The JUMP section goes with the _ptj forms.
    write_bytes(file("jin.csv"), kKeyFile + jump_section());
    // The key loaded above is deleted first, so that the next load does not meet it. zr_lod_ptj
    // takes no key number and loads as zr_lod_pnt does with key 0.
    ASSERT_EQ(zr_del_pnt(kArm, 0), 0);
    ASSERT_EQ(zr_lod_ptj(kArm, file("jin.csv").c_str()), 0);
    ASSERT_EQ(zr_get_key(kArm, &key), 0);
    EXPECT_EQ(key, 1) << "key 0 takes the smallest free key";
    ASSERT_EQ(zr_sav_ptj(kArm, file("jout.csv").c_str()), 0);
    EXPECT_EQ(read_bytes(file("jout.csv")), kKeyFile + jump_section());
}

TEST_F(TransferArm, AFailedSaveKeepsTheOldFile) {
    // An empty arm: the upload ends with -1046 and the file stays.
    write_bytes(file("keep.csv"), kKeyFile);
    EXPECT_EQ(zr_sav_pnt(kArm, file("keep.csv").c_str()), -1046);
    EXPECT_EQ(read_bytes(file("keep.csv")), kKeyFile);
    // Here the target does not exist beforehand, and a failed upload must not leave one behind,
    // not even an empty file.
    EXPECT_EQ(zr_sav_pnt(kArm, file("new.csv").c_str()), -1046);
    EXPECT_FALSE(exists(file("new.csv")));
}

TEST_F(TransferArm, AKeyOfOnePointIsOneRequest) {
    write_bytes(file("one.csv"), kPtpLine);
    const int32_t before = request_count(kArm);
    ASSERT_EQ(zr_lod_pnt(kArm, 2, file("one.csv").c_str()), 0);
    // The load is a single request, so the point and the end of the transfer travel together.
    EXPECT_EQ(request_count(kArm) - before, 1);
    EXPECT_EQ(request_words(kArm).cmd_arg0, 69) << "a single point goes with 'E' alone";
    ASSERT_EQ(zr_sav_pnt(kArm, file("one_out.csv").c_str()), 0);
    EXPECT_EQ(read_bytes(file("one_out.csv")), kPtpLine);
}

TEST_F(TransferArm, ACutFileLoadsOnlyTheLinesItHasWhole) {
    write_bytes(file("in.csv"), kKeyFile);
    ASSERT_EQ(zr_lod_pnt(kArm, 5, file("in.csv").c_str()), 0);
    // The search starts behind the first line, so the LF it finds ends the second one; + 1 turns
    // its position into a length that includes the break.
    const size_t second_line_end = kKeyFile.find('\n', kPtpLine.size()) + 1;
    struct Cut {
        const char* what;
        size_t length;
        int32_t expected;
        int32_t points;  // of key 5 afterwards
    };
    // The keyword cut leaves "ShutD". Taking 5 bytes off the end removes the CR LF and three
    // commas, so fields are missing although every printed value is still there, and the file is
    // refused. Taking 2 off removes only the CR LF, and the line still counts as whole. The cut
    // after the second line leaves a shorter but complete file, which loads as a key of two
    // points.
    const Cut cuts[] = {
        {"inside the last line's profile keyword", kKeyFile.rfind("ShutDown") + 5, -1, 6},
        {"inside the last line's empty fields", kKeyFile.size() - 5, -1, 6},
        {"at the end of the second line", second_line_end, 0, 2},
        {"behind the last line's fields, before its line break", kKeyFile.size() - 2, 0, 6},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        const std::string text = kKeyFile.substr(0, cut.length);
        write_bytes(file("cut.csv"), text);
        const int32_t before = request_count(kArm);
        EXPECT_EQ(zr_lod_pnt(kArm, 5, file("cut.csv").c_str()), cut.expected);
        if (cut.expected != 0) {
            EXPECT_EQ(request_count(kArm), before) << "nothing sent";
        }
        // rep_num describes the active key, so key 5 is made active before the count is read.
        ASSERT_EQ(zr_act_pnt(kArm, 5), 0);
        EXPECT_EQ(reply_words(kArm).rep_teach.rep_num, cut.points);
        ASSERT_EQ(zr_sav_pnt(kArm, file("out.csv").c_str()), 0);
        // A refused cut leaves the six points of the earlier load in place, so the whole key is
        // saved again. The two-line cut replaces the key and does not merge with it: nothing of
        // the old points 3 to 6 may come out.
        EXPECT_EQ(read_bytes(file("out.csv")),
                  cut.points == 6 ? kKeyFile : kKeyFile.substr(0, second_line_end));
        // Back to the whole key for the next cut.
        ASSERT_EQ(zr_lod_pnt(kArm, 5, file("in.csv").c_str()), 0);
    }
}

// ---- Project folders ------------------------------------------------------------------------------

std::vector<std::string> lines_of(const std::string& text) {
    // Splits at LF and drops one CR in front of it. Text behind the last LF still becomes a line,
    // but a break at the very end adds no empty one, so five lines that each end in CR LF give a
    // size of 5.
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(ProjectName, KeepsToItsFieldBothWays) {
    HostScope scope("zfn");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    // 128 characters fill the name field completely, with no room for a terminator; the tail added
    // below has to be cut off on the way in.
    const std::string full(128, 'N');
    std::string caller = full + "tail beyond the field";
    ASSERT_EQ(zr_set_prj(kArm, caller.c_str()), 0);
    // The routine must cut its own copy and leave the caller's string as it was.
    EXPECT_EQ(caller, full + "tail beyond the field");
    // The name stands at offset 128 of cmd_data. It is taken by length and not up to a zero byte,
    // because a full name leaves no room for one in its field.
    EXPECT_EQ(std::string(request_words(kArm).cmd_data + 128, 128), full);
    char name[140];
    // The buffer is longer than the 129 bytes the routine may write, and its filling shows whether
    // the byte behind the terminator was touched.
    std::memset(name, 0x7E, sizeof name);
    ASSERT_EQ(zr_get_prj(kArm, name), 0);
    EXPECT_EQ(std::string(name, 128), full);
    EXPECT_EQ(name[128], '\0');
    EXPECT_EQ(name[129], 0x7E) << "the routine writes 129 bytes";

    // A short name follows a full one, so characters left over from the old name would show behind
    // it.
    ASSERT_EQ(zr_set_prj(kArm, "Cell A"), 0);
    ASSERT_EQ(zr_get_prj(kArm, name), 0);
    EXPECT_STREQ(name, "Cell A");
    EXPECT_EQ(zr_get_prj(kArm, nullptr), -20);
    EXPECT_EQ(zr_set_prj(kArm, nullptr), -20);
}

TEST(ProjectFolder, AnArmWithoutKeysSavesFiveLinesAndLoadsTheName) {
    HostScope scope("zfp");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const std::string folder = (scope.folder() / "proj").string();
    // The test makes the folder itself, because zr_sav_prj does not: a missing one gives -1.
    std::filesystem::create_directories(folder);
    ASSERT_EQ(zr_set_prj(kArm, "Cell A"), 0);
    ASSERT_EQ(zr_sav_prj(kArm, folder.c_str()), 0);

    const std::vector<std::string> lines = lines_of(read_bytes(folder + "/project.csv"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "0.0");
    EXPECT_EQ(lines[1], "3.0");
    const std::time_t now = std::time(nullptr);
    // The date line is in local time, so the expected text is built with localtime_r and not in
    // UTC.
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y/%m/%d", &local);
    EXPECT_EQ(lines[2], date);
    EXPECT_EQ(lines[3], std::to_string(reply_words(kArm).axis_count));
    EXPECT_EQ(lines[4], "Cell A");
    // The first line is "0.0", three characters long, so its break has to stand at offset 3.
    EXPECT_EQ(read_bytes(folder + "/project.csv").find("\r\n"), 3u) << "CR LF lines";
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1u) << "no key files, no temporary files";

    // The name is changed in between; without that, reading "Cell A" afterwards would not prove
    // that it came from the file.
    ASSERT_EQ(zr_set_prj(kArm, "other"), 0);
    ASSERT_EQ(zr_lod_prj(kArm, folder.c_str()), 0);
    char name[129];
    ASSERT_EQ(zr_get_prj(kArm, name), 0);
    EXPECT_STREQ(name, "Cell A");
}

TEST(ProjectFolder, ABrokenOrMissingKeyFileLoadsNothing) {
    HostScope scope("zfm");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    ASSERT_EQ(zr_set_prj(kArm, "kept"), 0);
    const std::string folder = (scope.folder() / "broken").string();
    std::filesystem::create_directories(folder);
    // Behind its five fixed lines the list names keys 1 and 4. File 1 is good and present
    // throughout, so a loader that sent key 1 before it had read key 4 would raise the request
    // count.
    write_bytes(folder + "/project.csv", "0.0\r\n3.0\r\n2024/01/02\r\n6\r\nnew name\r\n1\r\n4\r\n");
    write_bytes(folder + "/1.csv", kKeyFile);
    struct Row {
        const char* what;
        std::function<void()> arrange;
        int32_t expected;
    };
    // The rows build on one another and have to stay in this order: the first finds no file 4, the
    // second writes one whose first angle is 500.000, and the third removes the list.
    const Row rows[] = {
        {"key file 4 missing", [] {}, -1},
        {"key file 4 with an angle out of range",
         [&] {
             write_bytes(
                 folder + "/4.csv",
                 "1,0,,0.000,500.000,0.000,0.000,0.000,0.000,0.000,1.000,1.000,PTP,EACH,0.0,0.0,Trap,0,0,0,"
                 "0,0,,,,,,,,,,,,\r\n");
         },
         -8},
        {"list file missing", [&] { std::filesystem::remove(folder + "/project.csv"); }, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.arrange();
        const int32_t before = request_count(kArm);
        EXPECT_EQ(zr_lod_prj(kArm, folder.c_str()), row.expected);
        EXPECT_EQ(request_count(kArm), before) << "nothing is sent from a folder that does not read";
    }
    // The list carries "new name". The old name has to survive, since the failed loads may not
    // apply even the part of the project that could be read.
    char name[129];
    ASSERT_EQ(zr_get_prj(kArm, name), 0);
    EXPECT_STREQ(name, "kept");
    EXPECT_EQ(zr_sav_prj(kArm, (folder + "/missing").c_str()), -1);
    EXPECT_EQ(zr_lod_prj(kArm, nullptr), -1);
}

// A key line without digits stands for key 0: its file "0.csv" is loaded as a load with key 0
// is, under the smallest key number that is free, JUMP records and all. No key 0 comes to be.
TEST_F(TransferArm, AKeyLineWithoutDigitsLoadsItsFileUnderTheSmallestFreeKey) {
    // Key 2 is taken beforehand. With key 1 coming from the list, the smallest free number is then
    // 3, which tells the search for a free number from a plain count of the list's lines.
    write_bytes(file("two.csv"), kPtpLine);
    ASSERT_EQ(zr_lod_pnt(kArm, 2, file("two.csv").c_str()), 0);
    const std::string project = file("project");
    std::filesystem::create_directory(project);
    // The list ends with the key line "1" and then an empty line, which is the one without digits.
    write_bytes(project + "/project.csv", "0.0\r\n3.0\r\n2007/03/08\r\n6\r\nname\r\n1\r\n\r\n");
    write_bytes(project + "/1.csv", kPtpLine + kPtpLine);
    // The records were written for key 1, but this file ends up as key 3; the jump counts below
    // show that they went to the key their points went to.
    write_bytes(project + "/0.csv", kKeyFile + jump_section());
    ASSERT_EQ(zr_lod_prj(kArm, project.c_str()), 0);
    EXPECT_EQ(reply_words(kArm).rep_teach.key_count, 3);
    // 1.csv holds the point line twice, two.csv once, and 0.csv the six lines of kKeyFile.
    const int32_t expected_points[] = {2, 1, 6};  // keys 1, 2 and 3
    for (int32_t key = 1; key <= 3; ++key) {
        SCOPED_TRACE(key);
        ASSERT_EQ(zr_act_pnt(kArm, key), 0);
        EXPECT_EQ(reply_words(kArm).rep_teach.rep_num, expected_points[key - 1]);
        EXPECT_EQ(reply_words(kArm).rep_teach.rep_jump_count, key == 3 ? 1 : 0);
    }
    // Asking for key 0 succeeds but must not create one, so the key count is read again
    // afterwards.
    EXPECT_EQ(zr_act_pnt(kArm, 0), 0);
    EXPECT_EQ(reply_words(kArm).rep_teach.key_count, 3) << "no key 0";
}

TEST_F(TransferArm, AProjectOfThreeKeysComesBackInAFreshHost) {
    const std::string folder = file("cell");
    std::filesystem::create_directories(folder);
    write_bytes(file("a.csv"), kKeyFile);
    write_bytes(file("b.csv"), kPtpLine);
    write_bytes(file("c.csv"), kKeyFile + jump_section());
    // The keys are loaded out of numerical order: 2 and 5 by number, then the file with the JUMP
    // section, which takes the free number 1 that its records expect.
    ASSERT_EQ(zr_lod_pnt(kArm, 2, file("a.csv").c_str()), 0);
    ASSERT_EQ(zr_lod_pnt(kArm, 5, file("b.csv").c_str()), 0);
    ASSERT_EQ(zr_lod_ptj(kArm, file("c.csv").c_str()), 0);  // key 1
    ASSERT_EQ(zr_set_prj(kArm, "three keys"), 0);
    ASSERT_EQ(zr_act_pnt(kArm, 2), 0);  // not the key listed last
    ASSERT_EQ(zr_sav_prj(kArm, folder.c_str()), 0);
    for (int key : {1, 2, 5}) EXPECT_TRUE(exists(folder + "/" + std::to_string(key) + ".csv")) << key;
    const std::string saved_list = read_bytes(folder + "/project.csv");
    // The key listed last stays active, and the key lines follow the core's key list.
    const std::vector<std::string> list_lines = lines_of(saved_list);
    // Five fixed lines and one for each key: 5 + 3 = 8.
    ASSERT_EQ(list_lines.size(), 8u);
    int32_t active = 0;
    ASSERT_EQ(zr_get_key(kArm, &active), 0);
    // Key 2 was active before the save, so saving a project changes the active key; a caller that
    // needs the old one has to activate it again.
    EXPECT_EQ(std::to_string(active), list_lines.back());
    for (int32_t index = 0; index < 3; ++index) {
        int32_t listed = -1;
        ASSERT_EQ(zr_ply_set(kArm, index, &listed), 0);
        // The key lines start at index 5, behind the fixed ones. The expected order is asked from
        // the core by position and not assumed to be ascending.
        EXPECT_EQ(list_lines[5 + index], std::to_string(listed)) << index;
    }

    // A fresh host: the old one ended and its block gone.
    zr_ext_sim(kArm);
    // The order matters: simulation and connection end first, then the host, and the named objects
    // are removed once nothing runs on them. The next zr_opn_arm then cannot find the old keys.
    zr_cls_arm(kArm);
    for (pid_t pid : zr70::testing::hosts_in_scope(scope_.scope())) ASSERT_TRUE(zr70::testing::end_host(pid));
    zr70::testing::remove_named_objects(kArm);
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    ASSERT_EQ(zr_sta_sim(kArm), 0);
    // Shows that the new host starts without keys; otherwise the three keys found after the load
    // could be the old ones.
    EXPECT_EQ(reply_words(kArm).rep_teach.key_count, 0);
    EXPECT_EQ(zr_del_pnt(kArm, 0), -40);

    ASSERT_EQ(zr_lod_prj(kArm, folder.c_str()), 0);
    char name[129];
    ASSERT_EQ(zr_get_prj(kArm, name), 0);
    EXPECT_STREQ(name, "three keys");
    EXPECT_EQ(reply_words(kArm).rep_teach.key_count, 3);
    // Saved again, every key file is what it was (the JUMP records of a key come back in the
    // opposite order, and key 1 has only one).
    const std::string again = file("again");
    std::filesystem::create_directories(again);
    ASSERT_EQ(zr_sav_prj(kArm, again.c_str()), 0);
    for (int key : {1, 2, 5}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(read_bytes(again + "/" + std::to_string(key) + ".csv"),
                  read_bytes(folder + "/" + std::to_string(key) + ".csv"));
    }
    // The lists are compared by their number of lines only, because the key lines follow the
    // core's own order, which need not be the same after a reload.
    EXPECT_EQ(lines_of(read_bytes(again + "/project.csv")).size(), lines_of(saved_list).size());
}

// ---- Control files and parameters ---------------------------------------------------------------

zr70::Prm mirror_prm() {
    // Returns a snapshot that later requests do not change, which lets tests keep the parameters
    // from before a step. The bytes are copied as they are, so callers may compare whole blocks
    // with memcmp.
    zr70::Prm prm;
    const zr70::ReplyArea reply = reply_words(kArm);
    std::memcpy(&prm, &reply.rep_prm, sizeof prm);
    return prm;
}

TEST(ControlFile, SaveWritesTheMirrorForTheOwnerOnly) {
    HostScope scope("zfs");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const std::string path = (scope.folder() / "params.ctl").string();
    ASSERT_EQ(zr_sav_ctl(kArm, path.c_str()), 0);
    const std::string bytes = read_bytes(path);
    // The head takes 54 bytes: 2 fixed ones, 13 characters of the path and 39 zero bytes. The
    // parameters fill the other 720.
    ASSERT_EQ(bytes.size(), 774u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x12);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x05);
    // Only the first 13 characters of the path as the caller gave it are kept, so the head depends
    // on where the file was saved.
    EXPECT_EQ(bytes.substr(2, 13), path.substr(0, 13));
    EXPECT_EQ(bytes.substr(15, 39), std::string(39, '\0'));
    const zr70::Prm prm = mirror_prm();
    EXPECT_EQ(std::memcmp(bytes.data() + 54, &prm, sizeof prm), 0);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u) << "read and write for the owner only";
    EXPECT_EQ(zr_sav_ctl(kArm, (scope.folder() / "none" / "p.ctl").string().c_str()), -1);
}

TEST(ControlFile, AShortFileIsRefusedWithItsCountAndNothingPosted) {
    HostScope scope("zfh");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const std::string path = (scope.folder() / "short.ctl").string();
    ASSERT_EQ(zr_sav_ctl(kArm, path.c_str()), 0);
    // One byte is missing at the end. The count in the message is that of the parameter bytes
    // alone: 773 - 54 = 719.
    write_bytes(path, read_bytes(path).substr(0, 773));
    zr70::RequestBlock pattern;
    // With every byte at 0x55, a load that copied the incomplete parameters into the request
    // before refusing the file would be seen, even if it posted nothing.
    std::memset(&pattern, 0x55, sizeof pattern);
    put_request_words(kArm, pattern);
    const int32_t before = request_count(kArm);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(zr_lod_ctl(kArm, path.c_str()), -1);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "Can't read \"" + path + "\". 719\n");
    EXPECT_EQ(request_count(kArm), before);
    const zr70::RequestBlock after = request_words(kArm);
    EXPECT_EQ(std::memcmp(&after.cmd_prm, &pattern.cmd_prm, sizeof after.cmd_prm), 0)
        << "cmd_prm was written";
    EXPECT_EQ(zr_lod_ctl(kArm, (scope.folder() / "missing.ctl").string().c_str()), -1);
}

TEST(ControlFile, ASavedFileUsedAsTheParameterFileReproducesTheParameters) {
    HostScope scope("zfr");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    // Parameters of our own, loaded through a control file.
    zr70::Prm changed = mirror_prm();
    // Two entries are changed because the last comparison would otherwise also hold for a host
    // that ignored the file and started with the parameters it had the first time.
    changed.f[zr70::kPrmHomePosture] = 0.25f;
    changed.f[zr70::kPrmTipSpeed] = 150.0f;
    const std::string source = (scope.folder() / "changed.ctl").string();
    // Written directly, since zr_sav_ctl can only write the parameters the arm already holds.
    ASSERT_EQ(zrlib::write_control_file(source.c_str(), changed), 0);
    ASSERT_EQ(zr_lod_ctl(kArm, source.c_str()), 0);
    const zr70::Prm loaded = mirror_prm();
    EXPECT_FLOAT_EQ(loaded.f[zr70::kPrmHomePosture], 0.25f);
    EXPECT_FLOAT_EQ(loaded.f[zr70::kPrmTipSpeed], 150.0f);
    EXPECT_EQ(request_words(kArm).cmd_arg0, 2);

    // The host reads this name in the scope's folder as its parameter file when it starts, so a
    // control file saved here is picked up without any further step.
    const std::string saved = (scope.folder() / "kinema3.dat").string();
    ASSERT_EQ(zr_sav_ctl(kArm, saved.c_str()), 0);

    // A fresh host reads it as its parameter file.
    zr_cls_arm(kArm);
    // The old host and its named objects have to be gone before the arm is opened again, or the
    // mirror would still hold the loaded values and the comparison below would prove nothing.
    for (pid_t pid : zr70::testing::hosts_in_scope(scope.scope())) ASSERT_TRUE(zr70::testing::end_host(pid));
    zr70::testing::remove_named_objects(kArm);
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const zr70::Prm fresh = mirror_prm();
    EXPECT_EQ(std::memcmp(&fresh, &loaded, sizeof fresh), 0);
    using GetPrmFn = int32_t (*)(int32_t, void*);
    // The lookup gives null for a routine that the library does not define, and the check is then
    // left out.
    if (const auto get_prm = reinterpret_cast<GetPrmFn>(zrlib_proc_by_ordinal(53))) {
        // A four-byte word stands in front of the 720 bytes of parameters, hence the size of 724
        // and the + 4 below.
        uint8_t parameters[724];
        ASSERT_EQ(get_prm(kArm, parameters), 0);
        EXPECT_EQ(std::memcmp(parameters + 4, &loaded, sizeof loaded), 0) << "zr_get_prm";
    }
}

TEST(ControlFile, FileRoutinesAreRefusedWhileControlRuns) {
    HostScope scope("zfw");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const std::string path = (scope.folder() / "p.ctl").string();
    // Saved while control is still stopped, so the load below is given a good file and its -7 can
    // only come from the running simulation.
    ASSERT_EQ(zr_sav_ctl(kArm, path.c_str()), 0);
    ASSERT_EQ(zr_sta_sim(kArm), 0);
    const std::string other = (scope.folder() / "q.ctl").string();
    const int32_t before = request_count(kArm);
    EXPECT_EQ(zr_sav_ctl(kArm, other.c_str()), -7);
    // The refusal has to come before the target is created, or an empty file would be left.
    EXPECT_FALSE(exists(other));
    EXPECT_EQ(zr_lod_ctl(kArm, path.c_str()), -7);
    EXPECT_EQ(zr_lod_rom(kArm), -7);
    EXPECT_EQ(zr_sav_rom(kArm), -7);
    EXPECT_EQ(request_count(kArm), before);
    ASSERT_EQ(zr_ext_sim(kArm), 0);
    // The same calls go through once the simulation has ended, so the -7 was tied to running
    // control. The save comes first, so that a parameter file is there for the load.
    EXPECT_EQ(zr_sav_rom(kArm), 0) << "the core writes its parameter file";
    EXPECT_TRUE(exists((scope.folder() / "kinema3.dat").string()));
    EXPECT_EQ(zr_lod_rom(kArm), 0);
}

// The core's save writes its control step's parameters as they stand, with the gain rows that
// the last start of control loaded (a simulation start's table, 0.5 / dt: 250 at time scale 1);
// a control file holds the parameters as the clients see them, the gains as loaded. Both as the
// parameter block's lifecycle gives them.
TEST(ControlFile, TheCoresSaveHoldsTheGainsOfTheLastControlStart) {
    HostScope scope("zfg");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    // Taken before the first start of control, while the gains are still the loaded ones.
    const zr70::Prm loaded = mirror_prm();
    // Control is started and ended again: the start loads the gain rows, and the save below would
    // be refused with -7 while the simulation runs.
    ASSERT_EQ(zr_sta_sim(kArm), 0);
    ASSERT_EQ(zr_ext_sim(kArm), 0);
    ASSERT_EQ(zr_rst_ctl(kArm), 0);
    ASSERT_EQ(zr_sav_rom(kArm), 0);
    const std::string core_file = read_bytes((scope.folder() / "kinema3.dat").string());
    const std::string control_path = (scope.folder() / "p.ctl").string();
    ASSERT_EQ(zr_sav_ctl(kArm, control_path.c_str()), 0);
    const std::string control_file = read_bytes(control_path);
    ASSERT_EQ(core_file.size(), 774u);
    ASSERT_EQ(control_file.size(), 774u);
    for (int k = zr70::kPrmGainBase; k < zr70::kPrmGainBase + zr70::kPrmGainEntries; ++k) {
        float in_core = 0.0f;
        float in_control = 0.0f;
        // Entry k begins at 54 + 4 * k in both files. That offset is not a multiple of four, so
        // the value is copied out and not read through a float pointer.
        std::memcpy(&in_core, core_file.data() + 54 + 4 * k, 4);
        std::memcpy(&in_control, control_file.data() + 54 + 4 * k, 4);
        EXPECT_EQ(in_core, 250.0f) << "entry " << k;
        EXPECT_EQ(in_control, loaded.f[k]) << "entry " << k;
    }
}

TEST(ParameterSetters, WriteTheirEntriesAndCodes) {
    HostScope scope("zfe");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const int32_t axes = reply_words(kArm).axis_count;
    const float given[7] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    float values[7];
    // Restores both sides before each call: the caller's array, because a setter can write to its
    // third element, and the request area, so that words left by the call before cannot pass for
    // this one's.
    const auto reset = [&] {
        std::memcpy(values, given, sizeof values);
        zr70::RequestBlock pattern;
        std::memset(&pattern, 0x55, sizeof pattern);
        put_request_words(kArm, pattern);
    };
    // On an arm with six axes the third value is replaced by 0, in the request and in the caller's
    // array alike; otherwise 0.3 stays in both.
    const float s3 = axes == 6 ? 0.0f : given[2];
    struct Row {
        const char* what;
        std::function<int32_t()> call;
        int32_t cmd_class, code, first_entry;  // first_entry -1: no joint entries
    };
    // Each of these routines fills seven entries from the one given: zr_set_hom 131 to 137,
    // zr_set_saf 138 to 144, zr_set_esc 145 to 151, and the joint speeds 23 to 29. The first three
    // ranges adjoin, so an index that is off by one would run into a neighbour.
    const Row rows[] = {
        {"set_hom", [&] { return zr_set_hom(kArm, values); }, 1, 57, 131},
        {"set_saf", [&] { return zr_set_saf(kArm, values); }, 1, 59, 138},
        {"set_esc", [&] { return zr_set_esc(kArm, values); }, 1, 58, 145},
        {"set_vel joints", [&] { return zr_set_vel(kArm, 0, values); }, 5, 48, 23},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reset();
        // The result is not looked at, because control has not been started and the call may end
        // in an error; the posted words are what counts.
        row.call();
        const zr70::RequestBlock r = request_words(kArm);
        EXPECT_EQ(r.cmd_class, row.cmd_class);
        EXPECT_EQ(r.cmd_code, row.code);
        for (int j = 0; j < 7; ++j) {
            const float expected = j == 2 ? s3 : given[j];
            EXPECT_FLOAT_EQ(r.cmd_prm.f[row.first_entry + j], expected) << "entry " << row.first_entry + j;
            EXPECT_FLOAT_EQ(values[j], expected) << "the caller's element " << j;
        }
    }

    reset();
    // Selectors 1 and 2 take only the first element, and each has its own code and its own entry,
    // 30 and 31, right behind the seven joint entries.
    zr_set_vel(kArm, 1, values);
    EXPECT_EQ(request_words(kArm).cmd_code, 49);
    EXPECT_FLOAT_EQ(request_words(kArm).cmd_prm.f[30], 0.1f);
    reset();
    zr_set_vel(kArm, 2, values);
    EXPECT_EQ(request_words(kArm).cmd_code, 55);
    EXPECT_FLOAT_EQ(request_words(kArm).cmd_prm.f[31], 0.1f);
    reset();
    // A selector outside 0 to 2 gives -29, a null array -20. The pattern still standing in
    // cmd_class shows that a refused call writes nothing to the request, not only that it sends
    // nothing.
    const int32_t before = request_count(kArm);
    EXPECT_EQ(zr_set_vel(kArm, 3, values), -29);
    EXPECT_EQ(zr_set_vel(kArm, -1, values), -29);
    EXPECT_EQ(zr_set_vel(kArm, 0, nullptr), -20);
    EXPECT_EQ(zr_set_hom(kArm, nullptr), -20);
    EXPECT_EQ(request_count(kArm), before);
    EXPECT_EQ(request_words(kArm).cmd_class, 0x55555555);

    reset();
    zr_set_tol(kArm, 1.0f, 2.0f, 3.0f, 4.0f);
    zr70::RequestBlock r = request_words(kArm);
    EXPECT_EQ(r.cmd_class, 5);
    EXPECT_EQ(r.cmd_code, 56);
    // The first three arguments go to entries 152 to 154 and the fourth to 158. The three between
    // are written as 0 and do not keep the pattern.
    const float tool[7] = {1, 2, 3, 0, 0, 0, 4};
    for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(r.cmd_prm.f[152 + k], tool[k]) << "entry " << 152 + k;
    // Entry 151 is the neighbour just below the range. It is read as an integer, so that the
    // pattern is compared bit by bit.
    EXPECT_EQ(r.cmd_prm.i[151], 0x55555555) << "other entries keep what they held";

    // The three routines post the same class and argument and differ only in the code.
    const std::pair<std::function<int32_t()>, int32_t> defines[] = {{[] { return zr_def_hom(kArm); }, 601},
                                                                    {[] { return zr_def_esc(kArm); }, 611},
                                                                    {[] { return zr_def_saf(kArm); }, 621}};
    for (const auto& [call, code] : defines) {
        reset();
        call();
        r = request_words(kArm);
        EXPECT_EQ(r.cmd_class, 1);
        EXPECT_EQ(r.cmd_code, code);
        EXPECT_EQ(r.cmd_arg0, 2);
    }

    reset();
    // The mask 0x15 has bits 0, 2 and 4 set, yet all seven values are expected in the request: the
    // setter passes them on without picking by the mask.
    zr_exe_edr(kArm, 0x15, given, 0);
    r = request_words(kArm);
    EXPECT_EQ(r.cmd_class, 1);
    EXPECT_EQ(r.cmd_code, 999);
    EXPECT_EQ(r.cmd_arg0, 2);
    EXPECT_EQ(r.cmd_axis_mask, 0x15);
    EXPECT_EQ(r.cmd_value, 349);
    for (int j = 0; j < 7; ++j) EXPECT_FLOAT_EQ(r.cmd_axis_values[j], given[j]);

    // The motion-class rows above left -3000 (control not started) in the error word.
    ASSERT_EQ(zr_rst_ctl(kArm), 0);
    reset();
    EXPECT_EQ(zr_lod_def(kArm), 0);
    EXPECT_EQ(request_words(kArm).cmd_code, 994);
    // Looked for before zr_sav_def is called, so the file cannot be that call's work.
    EXPECT_TRUE(exists((scope.folder() / "kinema3.dat").string()));
    EXPECT_EQ(zr_sav_def(kArm), 0);
    EXPECT_EQ(request_words(kArm).cmd_code, 993);
    EXPECT_EQ(request_words(kArm).cmd_class, 0);
}

}  // namespace
