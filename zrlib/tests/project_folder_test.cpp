// The project folder: a project written as the save routine writes it reads back whole, names and
// keys keep to their fields, and a broken folder gives its code before anything would be sent.
#include "zrlib/project_folder.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "zrlib/file_io.hpp"
#include "zrlib/tests/file_test_support.hpp"

namespace {

using zrlib::ProjectList;
using zrlib::ProjectLoad;
using zrlib::testing::read_bytes;
using zrlib::testing::ScratchFolder;
using zrlib::testing::write_bytes;

// Project folders are built on disk with the library's own formatters and replace_file, read back
// through read_project_folder, and the resulting ProjectLoad is compared with what went in. The
// helpers prepare that input: limits of 3 either way, a zero-padded name field and sample points.
// save_three_keys combines them into a complete project, which the round trip reads as it is and
// the broken-folder cases damage in one file. The list parser, the list writer and the path
// builders are also tested alone, on text in memory.
zrlib::PointAngleLimits wide_limits() {
    zrlib::PointAngleLimits limits{};
    for (int k = 0; k < zr70::kAxisCount; ++k) {
        limits.upper[k] = 3.0f;
        limits.lower[k] = -3.0f;
    }
    return limits;
}

// The whole field is zeroed first, so a shorter name ends in a zero byte. A name that fills the
// field has no terminator, and a longer one is cut. Taking the array by reference keeps sizeof at
// the full field size.
void set_name(char (&field)[zrlib::kProjectNameSize], const std::string& name) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), std::min(name.size(), sizeof field));
}

zrlib::UploadedPoint point(int32_t number, float s1_rad, int32_t kind) {
    zrlib::UploadedPoint p;
    p.image.data.number = number;
    // Points 1 and 2 get the ids 10 and 20, so the JUMP record's target_id of 10 names the first
    // point of its target key.
    p.image.data.id = number * 10;
    p.image.data.joints[0] = s1_rad;
    p.image.data.kind = kind;
    p.image.data.interpolation = zr70::kInterpLine;
    p.image.data.profile = zr70::kProfileTrap;
    std::strcpy(p.image.comment, "p");
    p.pose.position[2] = 500.0f;
    p.pose.rotation[0] = 1.0f;
    return p;
}

// What the save routine writes for three keys, the middle one with a JUMP record.
void save_three_keys(const std::string& folder, const std::string& name) {
    zr70::JumpRecord record{};
    record.number = 5;
    record.conditions[0].flags = 0x1010100;
    record.conditions[0].target_key = 12;
    record.conditions[0].target_id = 10;
    // The keys are deliberately unsorted: reading back 3, 12, 1 shows that the order comes from
    // the list file and not from sorting.
    const std::vector<int32_t> keys = {3, 12, 1};
    for (int32_t key : keys) {
        // The first joint angle depends on the key (0.3, 1.2 and 0.1), so a key loaded from the
        // wrong file shows up in the comparison. All three lie inside the limits of wide_limits.
        std::vector<zrlib::UploadedPoint> points = {point(1, 0.1f * key, zr70::kPointKindPtp),
                                                    point(2, -0.5f, zr70::kPointKindNoap)};
        std::vector<zr70::JumpRecord> records;
        if (key == 12) records.push_back(record);
        ASSERT_EQ(zrlib::replace_file(zrlib::key_file_path(folder, key),
                                      zrlib::format_teaching_file(points, records, key)),
                  0);
    }
    char field[zrlib::kProjectNameSize];
    set_name(field, name);
    ASSERT_EQ(zrlib::replace_file(zrlib::project_list_path(folder),
                                  zrlib::format_project_list(3.0f, {2007, 3, 8}, 7, field, keys)),
              0);
}

TEST(ProjectFolder, SavedProjectOfThreeKeysReadsBackWhole) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    save_three_keys(folder.path(), "line A");

    // The exact bytes are pinned: each line ends in CR LF, month and day are padded to two digits,
    // and the keys follow the name one to a line.
    EXPECT_EQ(read_bytes(folder.file("project.csv")),
              "0.0\r\n3.0\r\n2007/03/08\r\n7\r\nline A\r\n3\r\n12\r\n1\r\n");

    ProjectLoad load;
    ASSERT_EQ(zrlib::read_project_folder(folder.path(), wide_limits(), load), 0);
    EXPECT_STREQ(load.name, "line A");
    ASSERT_EQ(load.keys.size(), 3u);
    const int32_t keys[] = {3, 12, 1};
    for (std::size_t k = 0; k < 3; ++k) {
        const zrlib::ProjectKey& key = load.keys[k];
        EXPECT_EQ(key.key, keys[k]);
        ASSERT_EQ(key.points.size(), 2u);
        // point() sets no phase, so both expected values come from the library and not from this
        // test's input.
        EXPECT_EQ(key.points[0].phase, 83);
        EXPECT_EQ(key.points[1].phase, 69);
        // The angle has been through text on its way to the file and back, so it is compared with
        // a tolerance.
        EXPECT_NEAR(key.points[0].point.joints[0], 0.1f * keys[k], 1e-5);
        EXPECT_EQ(key.points[1].point.kind, zr70::kPointKindNoap);
        EXPECT_FLOAT_EQ(key.points[1].pose.position[2], 500.0f);
        EXPECT_EQ(key.jumps.size(), keys[k] == 12 ? 1u : 0u);
    }
    // Index 1 is key 12, the only key saved with a JUMP record.
    EXPECT_EQ(load.keys[1].jumps[0].number, 5);
    EXPECT_EQ(load.keys[1].jumps[0].conditions[0].flags, 0x1010100);
}

TEST(ProjectFolder, ListFileLinesAndNames) {
    struct Case {
        const char* what;
        std::string text;
        std::string name;
        std::vector<int32_t> keys;
    };
    const std::string head = "0.0\r\n3.0\r\n2007/03/08\r\n6\r\n";
    const std::string name128(128, 'n');
    // A line break at the very end adds no key, while an empty line between two breaks counts as
    // key 0: "2, empty, 3" gives {2, 0, 3}. A line without a leading integer, such as "key", also
    // gives 0, and "12abc" gives 12.
    const Case cases[] = {
        {"no keys", head + "empty\r\n", "empty", {}},
        {"LF lines", "0.0\n3.0\n2007/03/08\n6\nplain\n4\n5\n", "plain", {4, 5}},
        {"name without a line break keeps every character", head + "last", "last", {}},
        {"name of 128 bytes", head + name128 + "\r\n7\r\n", name128, {7}},
        {"name beyond 128 bytes is cut", head + name128 + "tail\r\n", name128, {}},
        {"empty line is key 0", head + "n\r\n2\r\n\r\n3\r\n", "n", {2, 0, 3}},
        {"leading integers as C reads them",
         head + "n\r\n 12abc\r\n-4\r\nkey\r\n+8\r\n",
         "n",
         {12, -4, 0, 8}},
        {"name bytes as they are",
         head + "\xe3\x83\x97\xe3\x83\xad, \"x\"\r\n",
         "\xe3\x83\x97\xe3\x83\xad, \"x\"",
         {}},
    };
    for (const Case& c : cases) {
        ProjectList list;
        ASSERT_EQ(zrlib::parse_project_list(c.text, list), 0) << c.what;
        // A name of 128 bytes fills the field without a terminator, so the comparison must go
        // through bounded_text and not treat the field as a C string.
        EXPECT_EQ(std::string(zrlib::bounded_text(list.name, sizeof list.name)), c.name) << c.what;
        EXPECT_EQ(list.keys, c.keys) << c.what;
    }
}

TEST(ProjectFolder, BrokenListFilesGiveMinusOne) {
    const std::string head = "0.0\r\n3.0\r\n2007/03/08\r\n6\r\n";
    // The name of 300 bytes is an error, although the list test above accepts one of 132 bytes and
    // cuts it to 128. Both behaviours have to be kept.
    const std::string cases[] = {
        "",
        "0.0\r\n3.0\r\n2007/03/08\r\n6\r\n",  // no name line
        head + "n\r\n99999999999\r\n",        // a key beyond 32 bits
        head + std::string(300, 'n') + "\r\n",
    };
    for (const std::string& text : cases) {
        ProjectList list;
        // The preset key shows that a failed parse leaves the caller's list alone, so the parser
        // may hand over its result only on success.
        list.keys = {42};
        EXPECT_EQ(zrlib::parse_project_list(text, list), -1) << text.substr(0, 40);
        EXPECT_EQ(list.keys, std::vector<int32_t>{42});  // untouched
    }
}

TEST(ProjectFolder, ListFileWriterKeepsItsLayout) {
    char name[zrlib::kProjectNameSize];
    std::memset(name, 'x', sizeof name);  // all 128 bytes used, no terminator
    const std::string text = zrlib::format_project_list(3.0f, {2024, 12, 31}, 6, name, {0, -2, 2147483647});
    EXPECT_EQ(text,
              "0.0\r\n3.0\r\n2024/12/31\r\n6\r\n" + std::string(128, 'x') + "\r\n0\r\n-2\r\n2147483647\r\n");
    // Another axis count leaves line 4 empty, so the name stays on line 5 and reads back.
    set_name(name, "five");
    const std::string odd = zrlib::format_project_list(3.0f, {2007, 1, 2}, 5, name, {9});
    EXPECT_EQ(odd, "0.0\r\n3.0\r\n2007/01/02\r\n\r\nfive\r\n9\r\n");
    ProjectList list;
    ASSERT_EQ(zrlib::parse_project_list(odd, list), 0);
    EXPECT_STREQ(list.name, "five");
    EXPECT_EQ(list.keys, std::vector<int32_t>{9});
}

TEST(ProjectFolder, KeyNumbersAreTheOnlyFileNames) {
    EXPECT_EQ(zrlib::key_file_path("/data/prj", 12), "/data/prj/12.csv");
    EXPECT_EQ(zrlib::key_file_path("/data/prj", 0), "/data/prj/0.csv");
    EXPECT_EQ(zrlib::key_file_path("/data/prj", -7), "/data/prj/-7.csv");
    // The smallest 32-bit value has no positive counterpart, so a path builder that negated the
    // key before printing it would fail here.
    EXPECT_EQ(zrlib::key_file_path("/data/prj", INT32_MIN), "/data/prj/-2147483648.csv");
    EXPECT_EQ(zrlib::project_list_path("/data/prj"), "/data/prj/project.csv");
    // A folder whose composed paths would not fit the path limit is refused.
    const std::string deep(PATH_MAX - 6, 'd');
    EXPECT_TRUE(zrlib::project_list_path(deep).empty());
    // "/1.csv" adds 6 characters to PATH_MAX - 6, which makes exactly PATH_MAX and leaves no room
    // for the terminating zero.
    EXPECT_TRUE(zrlib::key_file_path(deep, 1).empty());
    // With one character less in the folder, the path has PATH_MAX - 1 characters and just fits.
    EXPECT_EQ(zrlib::key_file_path(deep.substr(0, PATH_MAX - 7), 1).size(), PATH_MAX - 1u);
    // An empty folder gives an empty path, not "/1.csv" in the root directory.
    EXPECT_EQ(zrlib::key_file_path("", 1), "");
    ProjectLoad load;
    EXPECT_EQ(zrlib::read_project_folder(deep, wide_limits(), load), -1);
}

TEST(ProjectFolder, BrokenFoldersGiveTheirCodeAndNothing) {
    struct Case {
        const char* what;
        const char* file;      // file to change after the save
        std::string contents;  // its new contents, or empty to remove it
        int expected;
    };
    // The 300 after the comment column is far beyond the upper limit of 3. The line is otherwise
    // well formed, so the result is the range code -8 and not the format code -1.
    const std::string bad_angle = "1,0,c,300,0,0,0,0,0,0,0,0,PTP,LINE,0,0,Line,0,0,0,0,0,,,,,,,,,,,,\r\n";
    const Case cases[] = {
        {"list file missing", "project.csv", "", -1},
        {"key file missing", "12.csv", "", -1},
        {"key file broken", "1.csv", "1,0,c,0,0\r\n", -1},
        {"angle out of range", "1.csv", bad_angle, -8},
        {"JUMP section broken", "12.csv", "JUMP\r\nx,1\r\n", -1},
        {"empty key line names 0.csv", "project.csv", "0.0\r\n3.0\r\n2007/03/08\r\n7\r\nn\r\n3\r\n\r\n", -1},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, so the damage done by one cannot affect the next.
        ScratchFolder folder;
        save_three_keys(folder.path(), "n");
        if (c.contents.empty()) {
            ASSERT_EQ(::unlink(folder.file(c.file).c_str()), 0);
        } else if (std::string(c.file) == "12.csv" && c.contents.rfind("JUMP", 0) == 0) {
            // The broken section is appended to the valid points of key 3, which has no JUMP
            // section of its own, so the failure can only come from the section.
            write_bytes(folder.file(c.file), read_bytes(folder.file("3.csv")) + c.contents);
        } else {
            write_bytes(folder.file(c.file), c.contents);
        }
        ProjectLoad load;
        // Unlike the list parser, the folder reader must clear its result on failure, so two stale
        // keys are put in first. In the cases that break 1.csv, the last key listed, the keys 3
        // and 12 are intact and still must not be returned.
        load.keys.resize(2);
        EXPECT_EQ(zrlib::read_project_folder(folder.path(), wide_limits(), load), c.expected) << c.what;
        EXPECT_TRUE(load.keys.empty()) << c.what;
        EXPECT_EQ(load.name[0], '\0') << c.what;
    }
}

TEST(ProjectFolder, FolderWithoutKeysGivesOnlyTheName) {
    ScratchFolder folder;
    char name[zrlib::kProjectNameSize];
    set_name(name, "nothing yet");
    ASSERT_EQ(zrlib::replace_file(zrlib::project_list_path(folder.path()),
                                  zrlib::format_project_list(3.0f, {2007, 3, 8}, 6, name, {})),
              0);
    // The list file must be the only entry, so replace_file may leave no temporary file beside it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"project.csv"});
    ProjectLoad load;
    ASSERT_EQ(zrlib::read_project_folder(folder.path(), wide_limits(), load), 0);
    EXPECT_STREQ(load.name, "nothing yet");
    EXPECT_TRUE(load.keys.empty());
}

}  // namespace
