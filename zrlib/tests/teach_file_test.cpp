// The teaching-data file: a hand-written file in the system's own format parses into the requests
// the point routines send and writes back to the same bytes; broken and hostile files give their
// codes with nothing produced.
#include "zrlib/teach_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zrlib/file_io.hpp"

namespace {

using zr70::JumpRecord;
using zrlib::PointAngleLimits;
using zrlib::PointTransfer;

// Tests the teaching-data text format without an arm: text goes through parse_point_lines and
// parse_jump_section into point requests and JUMP records, and through format_teaching_file or the
// append functions back into text. as_uploaded joins the two directions by turning parsed requests
// into the form the writer takes. The hand-written kHandFile is the common reference, and
// expected_points says what a file cut at a given byte must yield. Throughout, a refused file must
// return its code and leave the output vector empty, even if lines before the bad one were good.
constexpr double kRadPerDeg = 0.017453292519943295;

// Limits of +-170 degrees on every axis (rad), as a prm would give them.
PointAngleLimits wide_limits() {
    // Both test lines reach only 160 degrees, so these limits never interfere where a test is
    // about something else.
    PointAngleLimits limits{};
    for (int k = 0; k < zr70::kAxisCount; ++k) {
        limits.upper[k] = static_cast<float>(170.0 * kRadPerDeg);
        limits.lower[k] = static_cast<float>(-170.0 * kRadPerDeg);
    }
    return limits;
}

// A key of two points and one JUMP record, written by hand in the file's format with CR LF ends.
const std::string kPtpLine =
    "1,10,start,0.000,45.000,0.000,90.000,0.000,-30.000,160.000,100.000,30.000,PTP,EACH,0.5,1.0,Trap,"
    "10,20,0,1a,50,,,,,,,,,,,,\r\n";
// A full line has 34 fields: number, id, comment, 7 angles, 2 speeds, kind, interpolation, 2
// accuracies, profile, 2 times, JUMP number, output word in hexadecimal, dwell, and 12 for the
// pose. The pose is 3 position values, then 9 rotation values. JUMP number 3 matches the record in
// kJumpSection.
const std::string kNoapLine =
    "2,20,approach,10.000,30.000,0.000,60.000,0.000,45.000,0.000,250.500,15.000,NOAP,LINE,0.0,2.5,Line,"
    "0,0,3,0,0,400.000,-25.500,600.250,1.000000,0.000000,0.000000,0.000000,-1.000000,0.000000,0.000000,"
    "0.000000,-1.000000\r\n";
// One record is eight condition lines. Each has the record number, the key, four keyword fields,
// the input mask in hexadecimal, the wait time, the target key and the target id.
const std::string kJumpSection =
    "JUMP\r\n"
    "3,1,Enable,DI_JUMP,LEVEL_ON,EXTERNAL,ff,0,2,10\r\n"
    "3,1,Enable,DI_WAITJUMP,EDGE_OFF,INTERNAL,3,500,1,7\r\n"
    "3,1,Disable,,,INTERNAL,0,0,0,0\r\n"
    "3,1,Disable,,,INTERNAL,0,0,0,0\r\n"
    "3,1,Disable,,,INTERNAL,0,0,0,0\r\n"
    "3,1,Disable,,,INTERNAL,0,0,0,0\r\n"
    "3,1,Disable,,,INTERNAL,0,0,0,0\r\n"
    "3,1,Disable,,,INTERNAL,0,0,0,0\r\n";
// Built when the program starts, so it must stay below the three strings it joins: objects in one
// file are initialized in the order they are defined.
const std::string kHandFile = kPtpLine + kNoapLine + kJumpSection;

std::vector<zrlib::UploadedPoint> as_uploaded(const std::vector<PointTransfer>& points) {
    std::vector<zrlib::UploadedPoint> out;
    for (const PointTransfer& p : points) {
        // The comment is copied at its full fixed size, as it may fill all 32 bytes without a
        // terminator. The pose is copied for PTP points too, although their lines leave those
        // fields empty.
        zrlib::UploadedPoint u;
        u.image.data = p.point;
        std::memcpy(u.image.comment, p.comment, sizeof u.image.comment);
        u.pose = p.pose;
        out.push_back(u);
    }
    return out;
}

std::vector<std::string> split_fields(const std::string& line) {
    // Starting with one empty field makes n commas give n + 1 fields, so empty fields at the end
    // of a line are counted as well.
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

TEST(TeachingFile, HandWrittenFileGivesThePointRequestsInOrder) {
    std::vector<PointTransfer> points;
    ASSERT_EQ(zrlib::parse_point_lines(kHandFile, wide_limits(), points), 0);
    ASSERT_EQ(points.size(), 2u);

    const PointTransfer& ptp = points[0];
    // The first of several points goes with phase 83 and the last with 69;
    // PhasesFollowThePointCount covers the other counts.
    EXPECT_EQ(ptp.phase, 83);
    EXPECT_EQ(ptp.point.number, 1);
    EXPECT_EQ(ptp.point.id, 10);
    EXPECT_STREQ(ptp.comment, "start");
    const double degrees[7] = {0, 45, 0, 90, 0, -30, 160};
    for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(ptp.point.joints[k], degrees[k] * kRadPerDeg) << k;
    EXPECT_FLOAT_EQ(ptp.point.speed, 100.0f);
    // The two speeds are treated differently: the first is taken as it stands, the second is
    // converted from degrees to radians.
    EXPECT_FLOAT_EQ(ptp.point.second_speed, 30.0 * kRadPerDeg);
    EXPECT_EQ(ptp.point.kind, zr70::kPointKindPtp);
    EXPECT_EQ(ptp.point.interpolation, zr70::kInterpEach);
    EXPECT_EQ(ptp.point.tolerances, 10 << 16 | 5);  // position 1.0 mm, joint 0.5 degree, in tenths
    EXPECT_EQ(ptp.point.profile, zr70::kProfileTrap);
    EXPECT_EQ(ptp.point.startup_time, 10);
    EXPECT_EQ(ptp.point.shutdown_time, 20);
    EXPECT_EQ(ptp.point.jump_number, 0);
    // The file's 1a is read as hexadecimal, unlike the decimal fields on either side of it.
    EXPECT_EQ(ptp.point.output_word, 0x1a);
    EXPECT_EQ(ptp.point.dwell_10ms, 50);
    EXPECT_EQ(ptp.point.reserved, 0);
    EXPECT_FALSE(ptp.carries_pose);  // a PTP request leaves the pose area alone

    const PointTransfer& noap = points[1];
    EXPECT_EQ(noap.phase, 69);
    EXPECT_EQ(noap.point.kind, zr70::kPointKindNoap);
    EXPECT_EQ(noap.point.interpolation, zr70::kInterpLine);
    EXPECT_EQ(noap.point.profile, zr70::kProfileLine);
    // The line gives 0.0 and then 2.5. The second value goes into the upper half as 25 tenths, and
    // the lower half stays 0.
    EXPECT_EQ(noap.point.tolerances, 25 << 16);
    EXPECT_EQ(noap.point.jump_number, 3);
    ASSERT_TRUE(noap.carries_pose);
    const float pose[12] = {400.0f, -25.5f, 600.25f, 1, 0, 0, 0, -1, 0, 0, 0, -1};
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(noap.pose.position[k], pose[k]);
    for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(noap.pose.rotation[k], pose[3 + k]);

    std::vector<JumpRecord> records;
    ASSERT_EQ(zrlib::parse_jump_section(kHandFile, records), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 3);
    const zr70::JumpCondition& first = records[0].conditions[0];
    // Enable, DI_JUMP, LEVEL_ON and EXTERNAL each add their bits, 0x1020101 together.
    EXPECT_EQ(first.flags, 0x1000000 | 0x20000 | 0x100 | 0x1);
    EXPECT_EQ(first.input_mask, 0xff);
    EXPECT_EQ(first.timeout_10ms, 0);
    EXPECT_EQ(first.target_key, 2);
    EXPECT_EQ(first.target_id, 10);
    EXPECT_EQ(first.unused1, 0);
    EXPECT_EQ(first.unused6, 0);
    const zr70::JumpCondition& second = records[0].conditions[1];
    // EDGE_OFF gives 0x800, and INTERNAL adds nothing, since only EXTERNAL has a bit.
    EXPECT_EQ(second.flags, 0x1000000 | 0x30000 | 0x800);
    EXPECT_EQ(second.input_mask, 3);
    EXPECT_EQ(second.timeout_10ms, 500);
    // The six Disable lines must read as flags 0: neither Disable, nor an empty keyword, nor
    // INTERNAL sets a bit.
    for (int k = 2; k < 8; ++k) EXPECT_EQ(records[0].conditions[k].flags, 0) << k;
}

TEST(TeachingFile, WritingTheParsedKeyGivesTheSameBytes) {
    std::vector<PointTransfer> points;
    std::vector<JumpRecord> records;
    ASSERT_EQ(zrlib::parse_point_lines(kHandFile, wide_limits(), points), 0);
    ASSERT_EQ(zrlib::parse_jump_section(kHandFile, records), 0);
    // The last argument is the key number the writer puts into the second field of every JUMP
    // line. It has to be 1 to match the hand-written text.
    EXPECT_EQ(zrlib::format_teaching_file(as_uploaded(points), records, 1), kHandFile);
}

TEST(TeachingFile, LoadThenSaveIsIdempotentButForWhatTheFormatDoesNotKeep) {
    // An LF file with upper-case hexadecimal, a '+', a long comment and key 9 in the JUMP lines:
    // the second save is the first one, which differs only in those.
    const std::string loose =
        "1,0,a comment that runs past thirty-two bytes,+1.5,0,0,0,0,0,0,10,0,PTP,LINE,0.3,0.7,StartUp,1,2,0,"
        "FF,0,,,,,,,,,,,,\n"
        "JUMP\n"
        "4,9,Enable,JUMP,,INTERNAL,A0,0,1,1\n4,9\n4,9\n4,9\n4,9\n4,9\n4,9\n4,9\n";
    std::vector<PointTransfer> points;
    std::vector<JumpRecord> records;
    ASSERT_EQ(zrlib::parse_point_lines(loose, wide_limits(), points), 0);
    ASSERT_EQ(zrlib::parse_jump_section(loose, records), 0);
    // Written as key 2 although the lines said 9, because the key in the file is not kept in the
    // records. The seven short lines "4,9" read as empty conditions and come back with all their
    // fields.
    const std::string saved = zrlib::format_teaching_file(as_uploaded(points), records, 2);
    EXPECT_EQ(
        saved,
        "1,0,a comment that runs past thirty-,1.500,0.000,0.000,0.000,0.000,0.000,0.000,10.000,0.000,PTP,"
        "LINE,0.3,0.7,StartUp,1,2,0,ff,0,,,,,,,,,,,,\r\n"
        "JUMP\r\n"
        "4,2,Enable,JUMP,,INTERNAL,a0,0,1,1\r\n"
        "4,2,Disable,,,INTERNAL,0,0,0,0\r\n4,2,Disable,,,INTERNAL,0,0,0,0\r\n"
        "4,2,Disable,,,INTERNAL,0,0,0,0\r\n4,2,Disable,,,INTERNAL,0,0,0,0\r\n"
        "4,2,Disable,,,INTERNAL,0,0,0,0\r\n4,2,Disable,,,INTERNAL,0,0,0,0\r\n"
        "4,2,Disable,,,INTERNAL,0,0,0,0\r\n");
    // The saved text is already in the writer's own form, so a second round through the parser and
    // the writer must change nothing.
    ASSERT_EQ(zrlib::parse_point_lines(saved, wide_limits(), points), 0);
    ASSERT_EQ(zrlib::parse_jump_section(saved, records), 0);
    EXPECT_EQ(zrlib::format_teaching_file(as_uploaded(points), records, 2), saved);
}

TEST(TeachingFile, CrLfAndLfFilesReadAlike) {
    std::string lf = kHandFile;
    // Erasing one character at the position of each pair removes the CR and keeps the LF. The loop
    // ends when no pair is left.
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    // And a last line without any line break.
    lf.pop_back();
    // The last condition line now ends at the end of the text. It must still count as the eighth
    // line, or the record would be missing.
    std::vector<PointTransfer> a, b;
    std::vector<JumpRecord> ja, jb;
    ASSERT_EQ(zrlib::parse_point_lines(kHandFile, wide_limits(), a), 0);
    ASSERT_EQ(zrlib::parse_point_lines(lf, wide_limits(), b), 0);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(std::memcmp(&a[k].point, &b[k].point, sizeof a[k].point), 0);
        EXPECT_EQ(std::memcmp(&a[k].pose, &b[k].pose, sizeof a[k].pose), 0);
    }
    ASSERT_EQ(zrlib::parse_jump_section(kHandFile, ja), 0);
    ASSERT_EQ(zrlib::parse_jump_section(lf, jb), 0);
    ASSERT_EQ(ja.size(), 1u);
    ASSERT_EQ(jb.size(), 1u);
    EXPECT_EQ(std::memcmp(&ja[0], &jb[0], sizeof ja[0]), 0);
}

TEST(TeachingFile, PhasesFollowThePointCount) {
    struct Case {
        int lines;
        std::vector<int32_t> phases;
    };
    // A single point is both first and last and gets 69. From two points on the first gets 83, and
    // the points between the first and the last get 67. A text without lines is valid and gives no
    // points.
    const Case cases[] = {
        {0, {}}, {1, {69}}, {2, {83, 69}}, {3, {83, 67, 69}}, {4, {83, 67, 67, 69}},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int k = 0; k < c.lines; ++k) text += kPtpLine;
        std::vector<PointTransfer> points;
        ASSERT_EQ(zrlib::parse_point_lines(text, wide_limits(), points), 0) << c.lines;
        std::vector<int32_t> phases;
        for (const PointTransfer& p : points) phases.push_back(p.phase);
        EXPECT_EQ(phases, c.phases) << c.lines;
    }
}

TEST(TeachingFile, WrittenLinesHaveTheirFieldCounts) {
    std::vector<PointTransfer> points;
    ASSERT_EQ(zrlib::parse_point_lines(kHandFile, wide_limits(), points), 0);
    const auto uploaded = as_uploaded(points);

    std::string ptp;
    zrlib::append_point_line(ptp, uploaded[0].image, uploaded[0].pose);
    // Dropping two characters removes the CR LF, which would otherwise become part of the last
    // field.
    const auto ptp_fields = split_fields(ptp.substr(0, ptp.size() - 2));
    ASSERT_EQ(ptp_fields.size(), 34u);
    // The 12 pose fields of a PTP point are written empty, but their commas stay, so the line
    // keeps the length of a NOAP line.
    for (std::size_t k = 22; k < 34; ++k) EXPECT_EQ(ptp_fields[k], "") << k;

    std::string noap;
    zrlib::append_point_line(noap, uploaded[1].image, uploaded[1].pose);
    const auto noap_fields = split_fields(noap.substr(0, noap.size() - 2));
    ASSERT_EQ(noap_fields.size(), 34u);
    // Position values are written with three decimals and rotation values with six.
    EXPECT_EQ(noap_fields[22], "400.000");
    EXPECT_EQ(noap_fields[25], "1.000000");

    // A kind-0 point and values without a keyword get no field at those places.
    zrlib::UploadedPoint output = uploaded[0];
    // The field is left out altogether and not written empty, so 34 fields become 32, and 31 once
    // the profile has no keyword either. All later fields move forward, which is why the parser
    // refuses such a line in the table of broken files.
    output.image.data.kind = zr70::kPointKindOutput;
    output.image.data.interpolation = zr70::kInterpOutput;
    std::string short_line;
    zrlib::append_point_line(short_line, output.image, output.pose);
    EXPECT_EQ(split_fields(short_line.substr(0, short_line.size() - 2)).size(), 32u);
    output.image.data.profile = 7;
    short_line.clear();
    zrlib::append_point_line(short_line, output.image, output.pose);
    EXPECT_EQ(split_fields(short_line.substr(0, short_line.size() - 2)).size(), 31u);
}

TEST(TeachingFile, AccuracySurvivesSaveAndLoadInEveryTenth) {
    std::vector<PointTransfer> points;
    ASSERT_EQ(zrlib::parse_point_lines(kPtpLine, wide_limits(), points), 0);
    zrlib::UploadedPoint u = as_uploaded(points)[0];
    // The position runs down from 255 while the joint value runs up, so both halves go through
    // every value from 0 to 255. Tenths of 3 are written as 0.3 and 25.2 and must come back as 252
    // << 16 | 3. Most tenths have no exact binary form, so a reader that cut instead of rounding
    // could come back one lower.
    for (int32_t tenths = 0; tenths <= 255; ++tenths) {
        const int32_t position = 255 - tenths;
        u.image.data.tolerances = position << 16 | tenths;
        std::string line;
        zrlib::append_point_line(line, u.image, u.pose);
        std::vector<PointTransfer> back;
        ASSERT_EQ(zrlib::parse_point_lines(line, wide_limits(), back), 0) << line;
        EXPECT_EQ(back[0].point.tolerances, position << 16 | tenths) << line;
    }
}

TEST(TeachingFile, CommentsAreBytesKeptToTheirField) {
    struct Case {
        std::string field;
        std::string kept;  // the 32 bytes the request carries, up to the first NUL
    };
    // Exactly as long as the request's comment field, so it is the longest comment that is kept
    // whole.
    const std::string bytes32 = "0123456789abcdef0123456789ABCDEF";
    const Case cases[] = {
        {"", ""},
        {"short", "short"},
        {bytes32, bytes32},                                        // all 32 used, no terminator
        {bytes32 + "overflow", bytes32},                           // cut to 32
        {"\xe3\x81\x82\xe3\x81\x84", "\xe3\x81\x82\xe3\x81\x84"},  // bytes, not characters
        {"semi;colon \"quoted\"", "semi;colon \"quoted\""},
    };
    for (const Case& c : cases) {
        const std::string line =
            "1,0," + c.field + ",0,0,0,0,0,0,0,0,0,PTP,LINE,0,0,Line,0,0,0,0,0,,,,,,,,,,,,\r\n";
        std::vector<PointTransfer> points;
        ASSERT_EQ(zrlib::parse_point_lines(line, wide_limits(), points), 0) << c.field;
        // The length has to be passed, because a comment of 32 bytes has no NUL to stop at.
        EXPECT_EQ(std::string(zrlib::bounded_text(points[0].comment, 32)), c.kept);
        // The bytes behind a shorter comment are zero, as the cleared field gives them.
        for (std::size_t k = c.kept.size(); k < 32; ++k) EXPECT_EQ(points[0].comment[k], 0);
        std::string written;
        zrlib::append_point_line(written, as_uploaded(points)[0].image, points[0].pose);
        // Compares the start of the line up to the comma after the comment: 4 bytes for "1,0,",
        // the comment, then 1. For "short" these are the 10 bytes "1,0,short,".
        EXPECT_EQ(written.substr(0, 4 + c.kept.size() + 1), "1,0," + c.kept + ",");
    }
}

TEST(TeachingFile, KeywordsThatMatchNothingKeepThePreviousLine) {
    // The lower-case ptp, the unknown SPLINE and the empty profile all fail to match, so all three
    // values must come from kPtpLine before it.
    const std::string second = "2,0,,0,0,0,0,0,0,0,0,0,ptp,SPLINE,0,0,,0,0,0,0,0,,,,,,,,,,,,\r\n";
    std::vector<PointTransfer> points;
    ASSERT_EQ(zrlib::parse_point_lines(kPtpLine + second, wide_limits(), points), 0);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].point.kind, zr70::kPointKindPtp);
    EXPECT_EQ(points[1].point.interpolation, zr70::kInterpEach);
    EXPECT_EQ(points[1].point.profile, zr70::kProfileTrap);
    // On the first line there is nothing to keep.
    EXPECT_EQ(zrlib::parse_point_lines(second, wide_limits(), points), -1);
    // The vector still held two points from the first call, so this also shows that a failed parse
    // clears earlier results.
    EXPECT_TRUE(points.empty());
}

TEST(TeachingFile, AnglesAreCheckedAgainstTheLimitsButW2) {
    // Limits of +-90 degrees: 90 - 0.001 rad is the last angle a point may have.
    PointAngleLimits limits{};
    for (int k = 0; k < 7; ++k) {
        limits.upper[k] = static_cast<float>(M_PI / 2);
        limits.lower[k] = static_cast<float>(-M_PI / 2);
    }
    // A margin of 0.001 rad puts the last allowed angle near 89.943 degrees. The first value,
    // about 89.937, lies 0.0001 rad on the allowed side, which is far more than float limits and
    // six printed decimals can shift it. The second, about 89.971, is below 90 but inside the
    // margin and must give -8.
    const double edge_deg = (M_PI / 2 - 0.0011) / kRadPerDeg;
    const double inside_margin_deg = (M_PI / 2 - 0.0005) / kRadPerDeg;
    struct Case {
        int axis;
        double degrees;
        int expected;
    };
    // An angle outside its limits gives -8, which a caller can tell from the -1 of a malformed
    // line. The rows try the first, third and sixth axis, both signs, and the seventh with values
    // far outside.
    const Case cases[] = {
        {0, 89.0, 0},  {0, edge_deg, 0}, {0, inside_margin_deg, -8}, {0, -inside_margin_deg, -8},
        {0, 90.0, -8}, {5, 120.0, -8},   {5, -edge_deg, 0},          {2, 95.0, -8},
        {6, 170.0, 0}, {6, -400.0, 0},  // W2 is not checked
    };
    for (const Case& c : cases) {
        std::string angles;
        for (int k = 0; k < 7; ++k) {
            angles += ",";
            zrlib::append_fixed(angles, k == c.axis ? c.degrees : 0.0, 6);
        }
        const std::string line = "1,0,c" + angles + ",0,0,PTP,LINE,0,0,Line,0,0,0,0,0,,,,,,,,,,,,\r\n";
        std::vector<PointTransfer> points;
        // Builds a line with seven zero angles and the same remainder, found by the two speeds in
        // front of PTP. With this valid line first, a refusal of the second line has to discard a
        // point that was already read.
        const std::string zero_line = "1,0,c,0,0,0,0,0,0,0" + line.substr(line.find(",0,0,PTP"));
        EXPECT_EQ(zrlib::parse_point_lines(zero_line + line, limits, points), c.expected) << line;
        EXPECT_EQ(points.size(), c.expected == 0 ? 2u : 0u);  // nothing half-loaded
    }
}

TEST(TeachingFile, BrokenAndHostileFilesGiveTheirCodeAndNothing) {
    // Starts with the two speed fields, so a row that tests a speed can't use it and spells out
    // its whole line.
    const std::string tail = ",0,0,PTP,LINE,0,0,Line,0,0,0,0,0,,,,,,,,,,,,\r\n";
    const std::string angles = ",0,0,0,0,0,0,0";
    struct Case {
        const char* what;
        std::string text;
        int expected;
    };
    // Each row breaks one rule. 1e39 is a valid double but above the largest float, about 3.4e38,
    // while 1e400 does not even fit a double. 4294967296 is 2^32. The seventh angle is refused at
    // -1e39 although it has no limit check, because it still has to fit a float.
    const Case cases[] = {
        {"begins with JUMP", "JUMP\r\n" + kPtpLine, -1},
        {"JUMP with more fields first", "JUMP,1\r\n", -1},
        {"blank line among the points", kPtpLine + "\r\n" + kPtpLine, -1},
        {"blank line at the end", kPtpLine + "\r\n", -1},
        {"truncated after the angles", kPtpLine + "1,0,c" + angles + "\r\n", -1},
        {"no profile field", kPtpLine + "1,0,c" + angles + ",0,0,PTP,LINE,0,0\r\n", -1},
        {"angle not a number", "1,0,c,abc,0,0,0,0,0,0" + tail, -1},
        {"angle with trailing text", "1,0,c,1.5deg,0,0,0,0,0,0" + tail, -1},
        {"decimal comma", "1,0,c,1;5,0,0,0,0,0,0" + tail, -1},
        {"angle nan", "1,0,c,nan,0,0,0,0,0,0" + tail, -1},
        {"angle inf", "1,0,c,-inf,0,0,0,0,0,0" + tail, -1},
        {"angle beyond a double", "1,0,c,1e400,0,0,0,0,0,0" + tail, -1},
        {"speed beyond a float", "1,0,c" + angles + ",1e39,0,PTP,LINE,0,0,Line,0,0,0,0,0\r\n", -1},
        {"second speed beyond a float", "1,0,c" + angles + ",0,1e39,PTP,LINE,0,0,Line,0,0,0,0,0\r\n", -1},
        {"W2 angle beyond a float", "1,0,c,0,0,0,0,0,0,-1e39" + tail, -1},
        {"number with a fraction", "1.5,0,c" + angles + tail, -1},
        {"number beyond 32 bits", "1,4294967296,c" + angles + tail, -1},
        {"accuracy beyond 32 bits", "1,0,c" + angles + ",0,0,PTP,LINE,1e12,0,Line,0,0,0,0,0\r\n", -1},
        {"dwell not a number", "1,0,c" + angles + ",0,0,PTP,LINE,0,0,Line,0,0,0,0,x\r\n", -1},
        {"NOAP pose not a number",
         "1,0,c" + angles + ",0,0,NOAP,LINE,0,0,Line,0,0,0,0,0,1,2,x,1,0,0,0,1,0,0,0,1\r\n", -1},
        {"NOAP pose beyond a float",
         "1,0,c" + angles + ",0,0,NOAP,LINE,0,0,Line,0,0,0,0,0,1,2,1e39,1,0,0,0,1,0,0,0,1\r\n", -1},
        {"negative tip speed", "1,0,c" + angles + ",-1,0,PTP,LINE,0,0,Line,0,0,0,0,0\r\n", -1},
        {"negative second speed", "1,0,c" + angles + ",0,-0.5,PTP,LINE,0,0,Line,0,0,0,0,0\r\n", -1},
        {"negative start-up time", "1,0,c" + angles + ",0,0,PTP,LINE,0,0,Trap,-1,0,0,0,0\r\n", -1},
        {"negative shut-down time", "1,0,c" + angles + ",0,0,PTP,LINE,0,0,Trap,0,-1,0,0,0\r\n", -1},
        {"negative JUMP number", "1,0,c" + angles + ",0,0,PTP,LINE,0,0,Line,0,0,-2,0,0\r\n", -1},
        {"negative dwell", "1,0,c" + angles + ",0,0,PTP,LINE,0,0,Line,0,0,0,0,-1\r\n", -1},
        {"over-long line", "1,0," + std::string(600, 'c') + angles + tail, -1},
        {"kind-0 line two fields short", "1,0,c" + angles + ",0,0,0.0,0.0,Line,0,0,0,0,0,,,,,,,,,,,,\r\n",
         -1},
    };
    for (const Case& c : cases) {
        std::vector<PointTransfer> points(3);  // whatever was there goes
        EXPECT_EQ(zrlib::parse_point_lines(c.text, wide_limits(), points), c.expected) << c.what;
        EXPECT_TRUE(points.empty()) << c.what;
    }
}

// The points of a reading, phases aside (the last point read always goes with 'E').
bool same_points(const std::vector<PointTransfer>& got, const std::vector<PointTransfer>& whole, size_t n) {
    // The point count is compared first. Only the first n points of the whole reading are used, so
    // a cut file is checked against the start of the full one.
    if (got.size() != n) return false;
    for (size_t k = 0; k < n; ++k) {
        // The comment is compared over its full size, so bytes behind a short comment count too.
        // memcmp also keeps 0.0 and -0.0 apart.
        if (std::memcmp(&got[k].point, &whole[k].point, sizeof got[k].point) != 0 ||
            std::memcmp(got[k].comment, whole[k].comment, sizeof got[k].comment) != 0 ||
            std::memcmp(&got[k].pose, &whole[k].pose, sizeof got[k].pose) != 0 ||
            got[k].carries_pose != whole[k].carries_pose)
            return false;
    }
    return true;
}

// What a file cut at `cut` must give: the lines that end before the cut, and the line the cut falls
// in when all its fields are there (it ends with or without the CR of its line break). `lines` are
// the file's lines with their CR LF; `kept_prefix` is the shortest start of a line's last field
// that still reads as that field's whole value (a cut inside a number that leaves a shorter number
// cannot be told from a whole line). -1 when the file must be refused, else the points it gives.
int expected_points(const std::vector<std::string>& lines, size_t cut, size_t kept_prefix) {
    size_t start = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        // A cut at the very start of a line leaves the k lines before it whole; a cut at 0
        // therefore expects no points and no error.
        if (cut == start) return static_cast<int>(k);
        if (cut < start + lines[k].size()) {
            const std::string fields = lines[k].substr(0, lines[k].size() - 2);  // without CR LF
            const size_t kept = cut - start;
            // Three cuts keep a line whole: right before the CR, between CR and LF, and after the
            // LF, which the next round or the final return handles. With lines of 10 and 12 bytes,
            // a cut at 20 or 21 gives 2, and a cut at 19 gives -1 if kept_prefix is 0.
            if (kept >= fields.size()) return static_cast<int>(k + 1);
            const size_t last_field = fields.rfind(',') + 1;
            // For a last field "-1.000000" and a kept_prefix of 2, any cut that keeps at least
            // "-1" counts as whole. With 0 this rule is off.
            if (kept_prefix > 0 && kept >= last_field + kept_prefix) return static_cast<int>(k + 1);
            return -1;
        }
        start += lines[k].size();
    }
    // Reached when the cut lies at the end of the text, where the loop has no further line whose
    // start it could match.
    return static_cast<int>(lines.size());
}

TEST(TeachingFile, AFileCutInItsLastLinesGivesItsWholeLinesOrNothing) {
    // The NOAP line ends in "-1.000000": a cut that keeps "-1" reads the same number.
    const std::string last =
        "3,30,end,5.000,40.000,0.000,80.000,0.000,-20.000,10.000,150.000,20.000,PTP,LINE,0.0,0.0,Trap,0,0,"
        "0,0,0,,,,,,,,,,,,\r\n";
    const std::vector<std::string> lines = {kPtpLine, kNoapLine, last};
    const std::string text = kPtpLine + kNoapLine + last;
    std::vector<PointTransfer> whole;
    ASSERT_EQ(zrlib::parse_point_lines(text, wide_limits(), whole), 0);
    ASSERT_EQ(whole.size(), 3u);
    int refused = 0;
    // Starts where only the first line is left, whole, and tries each byte position up to the
    // uncut text.
    for (size_t cut = kPtpLine.size(); cut <= text.size(); ++cut) {
        const std::string cut_text = text.substr(0, cut);
        // The PTP line's last field is empty: only its whole line is whole.
        const size_t kept_prefix = cut < kPtpLine.size() + kNoapLine.size() ? 2 : 0;
        // The prefix of 2 applies only while the cut lies within the NOAP line. From the start of
        // the third line on it is 0.
        const int expected = expected_points(lines, cut, kept_prefix);
        // Begins with two leftover points, so the check for an empty vector proves something when
        // the cut is refused.
        std::vector<PointTransfer> points(2);
        const int rc = zrlib::parse_point_lines(cut_text, wide_limits(), points);
        if (expected < 0) {
            ++refused;
            EXPECT_EQ(rc, -1) << "cut at " << cut << ": ..."
                              << cut_text.substr(cut_text.size() - std::min<size_t>(cut_text.size(), 20));
            EXPECT_TRUE(points.empty()) << cut;
        } else {
            ASSERT_EQ(rc, 0) << "cut at " << cut;
            EXPECT_TRUE(same_points(points, whole, static_cast<size_t>(expected))) << "cut at " << cut;
        }
    }
    // Guards the test itself: if expected_points accepted too much, the loop could pass without
    // trying many refusals.
    EXPECT_GT(refused, 200);  // the table covers cuts inside keywords and numbers
    // The cut of the report: inside the last line's profile keyword.
    std::vector<PointTransfer> points;
    // Keeps three of the keyword's four letters. An unknown profile in a complete line would take
    // the previous line's value, but here the line is also short of fields and has no line break,
    // so it must be refused.
    const std::string tra = text.substr(0, text.rfind("Trap") + 3);
    EXPECT_EQ(tra.substr(tra.size() - 12), ",0.0,0.0,Tra");
    EXPECT_EQ(zrlib::parse_point_lines(tra, wide_limits(), points), -1);
}

TEST(TeachingFile, RandomCutsOfALargeFileGiveItsWholeLinesOrNothing) {
    std::vector<std::string> lines;
    std::string text;
    char line[256];
    for (int k = 0; k < 3000; ++k) {
        // The lines vary in number, comment, first angle, interpolation, profile and output word,
        // so a reading that lost or swapped lines would not match the whole one.
        std::snprintf(
            line, sizeof line,
            "%d,%d,p%d,%.3f,10.000,0.000,20.000,0.000,30.000,0.000,100.000,20.000,PTP,%s,0.0,0.0,%s,0,"
            "0,0,%x,0,,,,,,,,,,,,\r\n",
            k + 1, k % 7, k, 0.01 * (k % 500), k % 2 == 0 ? "EACH" : "LINE", k % 3 == 0 ? "Trap" : "StartUp",
            k);
        lines.push_back(line);
        text += line;
    }
    std::vector<PointTransfer> whole;
    ASSERT_EQ(zrlib::parse_point_lines(text, wide_limits(), whole), 0);
    // The fixed seed makes the engine deliver the same sequence in each run, so a failing cut can
    // be repeated with the same standard library.
    std::mt19937 random(34);
    std::uniform_int_distribution<size_t> pick(0, text.size());
    int loaded = 0;
    for (int n = 0; n < 30; ++n) {
        const size_t cut = pick(random);
        // A prefix of 0 is right because every line ends in an empty field.
        const int expected = expected_points(lines, cut, 0);
        std::vector<PointTransfer> points;
        const int rc = zrlib::parse_point_lines(text.substr(0, cut), wide_limits(), points);
        if (expected < 0) {
            EXPECT_EQ(rc, -1) << "cut at " << cut;
            EXPECT_TRUE(points.empty());
        } else {
            ++loaded;
            EXPECT_EQ(rc, 0) << "cut at " << cut;
            EXPECT_TRUE(same_points(points, whole, static_cast<size_t>(expected))) << "cut at " << cut;
        }
    }
    // Each line of roughly 120 bytes has three cut positions that leave it whole, so about one cut
    // in 40 should load, less than one of the 30 on average. Five or more would mean that
    // expected_points accepts too much.
    EXPECT_LT(loaded, 5) << "a random cut seldom falls at a line end";
}

TEST(JumpSection, AFileCutInItsLastLinesGivesItsWholeRecordsOrNothing) {
    std::vector<std::string> lines = {kPtpLine, kNoapLine};
    // Splits the section into its lines with the CR LF kept, as expected_points needs them: "JUMP"
    // and eight condition lines, 11 lines together with the two points.
    for (size_t start = 0; start < kJumpSection.size();) {
        const size_t end = kJumpSection.find('\n', start) + 1;
        lines.push_back(kJumpSection.substr(start, end - start));
        start = end;
    }
    const std::string text = kHandFile;
    // The offset where the second to last condition line starts, so the first cut leaves six whole
    // condition lines.
    const size_t from = text.size() - lines[lines.size() - 1].size() - lines[lines.size() - 2].size();
    for (size_t cut = from; cut <= text.size(); ++cut) {
        // The condition lines end in a one-digit number: only a whole line is whole.
        const int expected_lines = expected_points(lines, cut, 0);
        std::vector<JumpRecord> records(2);
        const int rc = zrlib::parse_jump_section(text.substr(0, cut), records);
        if (expected_lines < 0) {
            EXPECT_EQ(rc, -1) << "cut at " << cut;
            EXPECT_TRUE(records.empty());
        } else {
            // Two different outcomes must stay apart: a line cut in its middle is an error, while
            // whole lines that don't fill a record are accepted and give no record. Only all 11
            // lines give one.
            EXPECT_EQ(rc, 0) << "cut at " << cut;
            // Eight condition lines behind the two points and "JUMP" make the record.
            EXPECT_EQ(records.size(), expected_lines == static_cast<int>(lines.size()) ? 1u : 0u) << cut;
        }
    }
}

TEST(TeachingFile, MissingTrailingFieldsReadAsZero) {
    // A NOAP line that ends after its dwell field: the pose reads as zeros.
    const std::string line = "5,6,c,0,0,0,0,0,0,0,0,0,NOAP,LINE,0,0,Line\r\n";
    // A line that has its line break may leave out trailing fields, here everything after the
    // profile. This differs from the cut files above, where a last line without its break must
    // have all its fields.
    std::vector<PointTransfer> points;
    ASSERT_EQ(zrlib::parse_point_lines(line, wide_limits(), points), 0);
    EXPECT_EQ(points[0].point.dwell_10ms, 0);
    EXPECT_EQ(points[0].point.output_word, 0);
    // The point still claims a pose, because that follows from the NOAP kind and not from the
    // presence of pose fields.
    EXPECT_TRUE(points[0].carries_pose);
    for (float v : points[0].pose.rotation) EXPECT_EQ(v, 0.0f);
}

TEST(TeachingFile, NumbersIgnoreTheLocale) {
    const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                      "nl_NL.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : candidates) {
        // setlocale returns null and changes nothing when a locale is not installed, so the loop
        // stops at the first one that took effect.
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) GTEST_SKIP() << "no decimal-comma locale installed";
    std::vector<PointTransfer> points;
    std::vector<JumpRecord> records;
    // Results are only collected while the decimal comma is active. A conversion that followed the
    // locale would stop at the point in "45.000" or write "45,000", which adds a field.
    const int parsed = zrlib::parse_point_lines(kHandFile, wide_limits(), points);
    const int jumps = zrlib::parse_jump_section(kHandFile, records);
    const std::string written = zrlib::format_teaching_file(as_uploaded(points), records, 1);
    // The locale belongs to the whole process, so it is set back before the checks report and
    // before other tests run.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(parsed, 0) << chosen;
    EXPECT_EQ(jumps, 0) << chosen;
    EXPECT_EQ(written, kHandFile) << chosen;
}

TEST(JumpSection, WrittenKeywordsFollowTheFlagBits) {
    struct Case {
        uint32_t flags;
        const char* fields;  // fields 3 to 6
    };
    // Where several bits are set, one keyword has to win: 0x70000 gives DI_WAIT and 0x300 gives
    // LEVEL_ON. 0x30000 is not such a conflict, since both bits together mean DI_WAITJUMP.
    // 0x1030401 combines all four fields.
    const Case cases[] = {
        {0x0, "Disable,,,INTERNAL,"},
        {0x1000000, "Enable,,,INTERNAL,"},
        {0x10000, "Disable,JUMP,,INTERNAL,"},
        {0x20000, "Disable,DI_JUMP,,INTERNAL,"},
        {0x30000, "Disable,DI_WAITJUMP,,INTERNAL,"},
        {0x40000, "Disable,DI_WAIT,,INTERNAL,"},
        {0x70000, "Disable,DI_WAIT,,INTERNAL,"},  // DI_WAIT is tested first
        {0x100, "Disable,,LEVEL_ON,INTERNAL,"},
        {0x200, "Disable,,LEVEL_OFF,INTERNAL,"},
        {0x400, "Disable,,EDGE_ON,INTERNAL,"},
        {0x800, "Disable,,EDGE_OFF,INTERNAL,"},
        {0x300, "Disable,,LEVEL_ON,INTERNAL,"},
        {0x1, "Disable,,,EXTERNAL,"},
        {0x1030401, "Enable,DI_WAITJUMP,EDGE_ON,EXTERNAL,"},
    };
    for (const Case& c : cases) {
        JumpRecord record{};
        record.number = 12;
        record.conditions[0].flags = static_cast<int32_t>(c.flags);
        // With the top bit set the stored number is negative, yet it must be written as deadbeef,
        // without a sign. The wait time -1, in contrast, is written as a signed decimal.
        record.conditions[0].input_mask = static_cast<int32_t>(0xdeadbeef);
        record.conditions[0].timeout_10ms = -1;
        record.conditions[0].target_key = 4;
        record.conditions[0].target_id = 99;
        record.conditions[0].unused1 = 77;  // neither written nor read
        std::string text;
        zrlib::append_jump_record(text, record, 5);
        const std::string first = text.substr(0, text.find("\r\n"));
        EXPECT_EQ(first, std::string("12,5,") + c.fields + "deadbeef,-1,4,99") << std::hex << c.flags;
        // The seven conditions left at zero are written too, so a record always takes eight lines.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
    }
}

TEST(JumpSection, ReadFlagsComposeFromTheKeywords) {
    struct Case {
        const char* fields;  // fields 3 to 6
        int32_t flags;
    };
    // Keywords must match exactly, so the lower-case row sets no bit at all, and an empty last
    // keyword counts as not EXTERNAL. The first row is 0x1000000 + 0x10000 + 0x100.
    const Case cases[] = {
        {"Enable,JUMP,LEVEL_ON,INTERNAL", 0x1010100}, {"Disable,DI_JUMP,LEVEL_OFF,EXTERNAL", 0x20201},
        {"Enable,DI_WAITJUMP,EDGE_ON,", 0x1030400},   {"Enable,DI_WAIT,EDGE_OFF,EXTERNAL", 0x1040801},
        {"enable,jump,level_on,external", 0},         {",,,", 0},
    };
    for (const Case& c : cases) {
        std::string text = "JUMP\n";
        // The same line is used for all eight conditions, so the check below covers every place in
        // the record.
        for (int k = 0; k < 8; ++k) text += std::string("7,3,") + c.fields + ",1,2,3,4\n";
        std::vector<JumpRecord> records;
        ASSERT_EQ(zrlib::parse_jump_section(text, records), 0) << c.fields;
        ASSERT_EQ(records.size(), 1u);
        for (const auto& cond : records[0].conditions) EXPECT_EQ(cond.flags, c.flags) << c.fields;
    }
}

TEST(JumpSection, RecordsCountEightLinesAndTakeTheLastNumber) {
    std::string text = kPtpLine + "JUMP\r\n";
    for (int k = 1; k <= 8; ++k) text += std::to_string(k) + ",1,Enable,JUMP,,INTERNAL,1,0,0,0\r\n";
    // Of the 21 condition lines, 16 make two records, and the five with number 11 are dropped
    // without an error.
    for (int k = 0; k < 8; ++k) text += "9,1,Disable,,,INTERNAL,0,0,0,0\r\n";
    for (int k = 0; k < 5; ++k) text += "11,1,Enable,JUMP,,INTERNAL,1,0,0,0\r\n";  // incomplete
    std::vector<JumpRecord> records;
    ASSERT_EQ(zrlib::parse_jump_section(text, records), 0);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].number, 8);  // from its eighth line
    // Shows that counting starts afresh after eight lines: the second record takes its number from
    // its own last line.
    EXPECT_EQ(records[1].number, 9);
    // No section, or an empty one, gives no records.
    EXPECT_EQ(zrlib::parse_jump_section(kPtpLine, records), 0);
    EXPECT_TRUE(records.empty());
    // The vector is emptied in these cases as well, so records of an earlier file can't stay
    // behind.
    EXPECT_EQ(zrlib::parse_jump_section(kPtpLine + "JUMP\r\n", records), 0);
    EXPECT_TRUE(records.empty());
}

TEST(JumpSection, BrokenSectionsGiveMinusOneAndNothing) {
    const std::string good = "1,1,Enable,JUMP,,INTERNAL,1,0,0,0\r\n";
    struct Case {
        const char* what;
        std::string line;
    };
    const Case cases[] = {
        {"number not a number", "x,1,Enable,JUMP,,INTERNAL,1,0,0,0\r\n"},
        {"wait time not a number", "1,1,Enable,JUMP,,INTERNAL,1,soon,0,0\r\n"},
        {"target beyond 32 bits", "1,1,Enable,JUMP,,INTERNAL,1,0,9999999999,0\r\n"},
        {"over-long line", "1,1,Enable,JUMP,,INTERNAL," + std::string(300, 'f') + ",0,0,0\r\n"},
    };
    for (const Case& c : cases) {
        std::string text = "JUMP\r\n";
        // Eight good lines complete a record first, so the bad ninth line has to discard a record
        // that was already finished.
        for (int k = 0; k < 8; ++k) text += good;
        text += c.line;
        std::vector<JumpRecord> records;
        EXPECT_EQ(zrlib::parse_jump_section(text, records), -1) << c.what;
        EXPECT_TRUE(records.empty()) << c.what;
    }
    // Point lines before the section are not the section's business, however long.
    std::string text = std::string(600, 'p') + "\r\nJUMP\r\n";
    // The 600-byte line above would make parse_point_lines fail, but here everything before "JUMP"
    // is skipped, and the eight good lines still give their record.
    for (int k = 0; k < 8; ++k) text += good;
    std::vector<JumpRecord> records;
    EXPECT_EQ(zrlib::parse_jump_section(text, records), 0);
    EXPECT_EQ(records.size(), 1u);
}

TEST(TeachingFile, AngleLimitsComeFromThePrmEntries) {
    zr70::Prm prm{};
    // The upper limits are the first seven entries and the lower limits the next seven. For k = 2
    // these are f[2] = 3.0 and f[9] = -3.0; all 14 values differ, so swapped entries would show.
    for (int k = 0; k < 7; ++k) {
        prm.f[k] = 1.0f + k;
        prm.f[7 + k] = -1.0f - k;
    }
    const PointAngleLimits limits = zrlib::angle_limits_from_prm(prm);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(limits.upper[k], 1.0f + k);
        EXPECT_EQ(limits.lower[k], -1.0f - k);
    }
}

}  // namespace
