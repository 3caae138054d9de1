// The teaching-data file of one key: point lines, then an optional "JUMP" section with the key's
// JUMP records. Pure text <-> records; the point routines send what the readers produce, one
// request per record in order, and write what the writers format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/block_layout.hpp"
#include "core/model/command_codes.hpp"
#include "core/model/records.hpp"

namespace zrlib {

// Longest line the readers take, without its line break: the point reader reads 511 characters
// at a time with the line feed, the JUMP section and the project list 255.
inline constexpr std::size_t kPointLineMax = 510;
inline constexpr std::size_t kShortLineMax = 254;

// Fields of a whole line as the writer gives them: a point line (the PTP line's last twelve
// empty) and a JUMP condition line. A file's last line without its line break holds at least
// these, or the file was cut short.
inline constexpr std::size_t kPointLineFields = 34;
inline constexpr std::size_t kJumpLineFields = 10;

// The joint limits the point reader checks, in rad: prm entries 0-6 (upper) and 7-13 (lower).
struct PointAngleLimits {
    float upper[zr70::kAxisCount];
    float lower[zr70::kAxisCount];
};
PointAngleLimits angle_limits_from_prm(const zr70::Prm& prm);

// One point as it goes to the core: cmd_arg0 = phase, cmd_arg1 = the key, cmd_arg2 = 1,
// cmd_point = point, cmd_comment = comment, and cmd_point_pose = pose only when carries_pose
// (a NOAP point); for other kinds the request's pose area is left as it is.
struct PointTransfer {
    int32_t phase = 0;
    zr70::PointData point{};
    char comment[zr70::kCommentSize]{};
    zr70::PointPose pose{};
    bool carries_pose = false;
};

// Reads the point lines of a teaching-data file: every line before the first line whose first
// field is "JUMP". The whole text is checked before anything is produced, so `out` is either every
// point of the file, in file order with its phase, or left empty:
//   0   the points (none for a file without point lines: the routine then sends nothing),
//   -1  a file that begins with "JUMP", a line without its kind, interpolation or profile field, a
//       keyword field that matches nothing on the first line, a field that is not a number, a
//       number that is not finite or out of range (a value beyond a float's range, "1e39",
//       included), a negative speed, dwell, start-up or shut-down time or JUMP number, a line
//       longer than kPointLineMax, or a last point line that has no line break and fewer than
//       kPointLineFields fields (a file cut inside its last line; a whole line read without its
//       line break keeps every field; a NOAP line so read ends in its last number),
//   -8  one of the angles S1 to W1 outside lower + 0.001 .. upper - 0.001 (rad),
//   -6  no memory.
int parse_point_lines(std::string_view text, const PointAngleLimits& limits, std::vector<PointTransfer>& out);

// Reads the JUMP section: the lines behind the first line whose first field is "JUMP", eight per
// record; each record's number is field 1 of its last line and its first word holds it. Lines of
// an incomplete last record are dropped. A file without the section gives no records. `out` is
// every complete record in file order (each goes to the core as class 5 code 243 with the key and
// record.number), or left empty on failure:
//   0, -1 (a field that is not a number, a line longer than kShortLineMax, a last line without
//   its line break that has fewer than kJumpLineFields fields or an empty last field), -6 (no
//   memory).
int parse_jump_section(std::string_view text, std::vector<zr70::JumpRecord>& out);

// Point line of an uploaded point (rep_point and rep_point_pose), with its CR LF.
void append_point_line(std::string& out, const zr70::PointImage& image, const zr70::PointPose& pose);

// The section header line "JUMP" with its CR LF.
void append_jump_header(std::string& out);

// The eight condition lines of one record; `key` is the key written in field 2.
void append_jump_record(std::string& out, const zr70::JumpRecord& record, int32_t key);

// A whole key file: its point lines and, when there are records, the JUMP section in the order
// given (the core lists a key's records newest first).
struct UploadedPoint {
    zr70::PointImage image{};
    zr70::PointPose pose{};
};
std::string format_teaching_file(const std::vector<UploadedPoint>& points,
                                 const std::vector<zr70::JumpRecord>& records, int32_t key);

}  // namespace zrlib
