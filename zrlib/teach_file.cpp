// The teaching-data file of one key: the point-line reader and writer and the JUMP section.
#include "zrlib/teach_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "zrlib/file_io.hpp"

namespace zrlib {
namespace {

using zr70::JumpCondition;
using zr70::JumpRecord;
using zr70::PointData;
using zr70::PointImage;
using zr70::PointPose;

// The file keeps angles in degrees; these two factors are the file's own, in both directions.
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;
// An angle must stay this far inside its limits (rad).
constexpr double kLimitMargin = 0.001;

struct Keyword {
    std::string_view text;
    int32_t value;
};

constexpr Keyword kKindKeywords[] = {
    {"PTP", zr70::kPointKindPtp},
    {"NOAP", zr70::kPointKindNoap},
};
constexpr Keyword kInterpolationKeywords[] = {
    {"EACH", zr70::kInterpEach},
    {"LINE", zr70::kInterpLine},
    {"ARC", zr70::kInterpArc},
    {"CIRCLE", zr70::kInterpCircle},
};
constexpr Keyword kProfileKeywords[] = {
    {"Line", zr70::kProfileLine},
    {"StartUp", zr70::kProfileStartUp},
    {"ShutDown", zr70::kProfileShutDown},
    {"Trap", zr70::kProfileTrap},
};

template <std::size_t N>
std::optional<int32_t> keyword_value(const Keyword (&table)[N], std::string_view text) {
    for (const Keyword& k : table) {
        if (k.text == text) return k.value;
    }
    return std::nullopt;
}

template <std::size_t N>
std::string_view keyword_text(const Keyword (&table)[N], int32_t value) {
    for (const Keyword& k : table) {
        if (k.value == value) return k.text;
    }
    return {};
}

// JUMP condition keywords: the flag bits each one stands for, in the order the writer tests them.
constexpr uint32_t kFlagEnable = 0x1000000;
constexpr Keyword kJumpKindKeywords[] = {
    {"DI_WAIT", 0x40000},
    {"DI_WAITJUMP", 0x30000},
    {"DI_JUMP", 0x20000},
    {"JUMP", 0x10000},
};
constexpr Keyword kJumpLogicKeywords[] = {
    {"LEVEL_ON", 0x100},
    {"LEVEL_OFF", 0x200},
    {"EDGE_ON", 0x400},
    {"EDGE_OFF", 0x800},
};
constexpr uint32_t kFlagExternal = 0x1;

// A file cut inside its last line: the line has no line break and fewer fields than a whole line
// (a CR without its LF still ends the fields of a whole line).
bool cut_short(const TextLine& line, std::size_t whole_fields) {
    if (line.had_break) return false;
    const std::string_view fields = line.text.substr(0, line.text.find_first_of("\r\n"));
    return static_cast<std::size_t>(std::count(fields.begin(), fields.end(), ',')) + 1 < whole_fields;
}

bool starts_jump_section(std::string_view line) {
    CsvCursor cursor(line);
    const auto first = next_csv_field(cursor);
    return first && *first == "JUMP";
}

// The numeric fields behind the keyword fields read as 0 when the line ends early.
std::string_view field_or_empty(CsvCursor& cursor) {
    return next_csv_field(cursor).value_or(std::string_view{});
}

// An angle or second-speed field: a float's value in the file's own unit (degrees, degrees per
// second), read in double precision for its conversion to radians. A value beyond a float's
// range is no value the writer gives and no speed or angle of the arm: the line is refused.
bool parse_float_range_real(std::string_view text, double& out) {
    double value = 0.0;
    if (!parse_real_field(text, value) || !std::isfinite(static_cast<float>(value))) return false;
    out = value;
    return true;
}

// Tenths of an accuracy field: value x 10, truncated.
bool parse_tenths(std::string_view text, int32_t& out) {
    double value = 0.0;
    if (!parse_real_field(text, value)) return false;
    const double tenths = std::trunc(value * 10.0);
    if (!(tenths >= std::numeric_limits<int32_t>::min() && tenths <= std::numeric_limits<int32_t>::max())) {
        return false;
    }
    out = static_cast<int32_t>(tenths);
    return true;
}

// The previous line's keyword values; a keyword that matches nothing keeps them.
struct LineMemory {
    std::optional<int32_t> kind;
    std::optional<int32_t> interpolation;
    std::optional<int32_t> profile;
};

int parse_keyword(std::optional<std::string_view> field, const auto& table, std::optional<int32_t>& held) {
    if (!field) return kErrFile;  // the field is missing
    if (const auto value = keyword_value(table, *field)) held = value;
    // Nothing matched on the first line: there is no earlier value to keep.
    return held ? kFileOk : kErrFile;
}

// `unbroken`: the file's last line, read without a line break, which must be whole.
int parse_point_line(std::string_view line, bool unbroken, const PointAngleLimits& limits, LineMemory& memory,
                     PointTransfer& out) {
    if (line.size() > kPointLineMax) return kErrFile;
    CsvCursor cursor(line);
    PointData& p = out.point;

    if (!parse_int_field(field_or_empty(cursor), p.number)) return kErrFile;
    if (!parse_int_field(field_or_empty(cursor), p.id)) return kErrFile;
    const std::string_view comment = field_or_empty(cursor);
    if (!comment.empty())
        std::memcpy(out.comment, comment.data(), std::min(comment.size(), sizeof out.comment));

    double degrees[zr70::kAxisCount];
    for (double& d : degrees) {
        if (!parse_float_range_real(field_or_empty(cursor), d)) return kErrFile;
    }
    float speed = 0.0f;
    if (!parse_float_field(field_or_empty(cursor), speed)) return kErrFile;
    double second_deg_s = 0.0;
    if (!parse_float_range_real(field_or_empty(cursor), second_deg_s)) return kErrFile;

    if (parse_keyword(next_csv_field(cursor), kKindKeywords, memory.kind) != kFileOk) return kErrFile;
    if (parse_keyword(next_csv_field(cursor), kInterpolationKeywords, memory.interpolation) != kFileOk) {
        return kErrFile;
    }
    int32_t joint_tenths = 0;
    int32_t position_tenths = 0;
    if (!parse_tenths(field_or_empty(cursor), joint_tenths)) return kErrFile;
    if (!parse_tenths(field_or_empty(cursor), position_tenths)) return kErrFile;
    if (parse_keyword(next_csv_field(cursor), kProfileKeywords, memory.profile) != kFileOk) return kErrFile;
    if (!parse_int_field(field_or_empty(cursor), p.startup_time)) return kErrFile;
    if (!parse_int_field(field_or_empty(cursor), p.shutdown_time)) return kErrFile;
    if (!parse_int_field(field_or_empty(cursor), p.jump_number)) return kErrFile;
    p.output_word = static_cast<int32_t>(parse_hex_text(field_or_empty(cursor)));
    if (!parse_int_field(field_or_empty(cursor), p.dwell_10ms)) return kErrFile;

    p.kind = *memory.kind;
    p.interpolation = *memory.interpolation;
    p.profile = *memory.profile;
    p.tolerances = static_cast<int32_t>((static_cast<uint32_t>(position_tenths) << 16) |
                                        (static_cast<uint32_t>(joint_tenths) & 0xFFFFu));
    p.reserved = 0;

    out.carries_pose = p.kind == zr70::kPointKindNoap;
    if (out.carries_pose) {
        float* values[12] = {};
        for (int k = 0; k < 3; ++k) values[k] = &out.pose.position[k];
        for (int k = 0; k < 9; ++k) values[3 + k] = &out.pose.rotation[k];
        for (float* v : values) {
            const std::string_view field = field_or_empty(cursor);
            if (!parse_float_field(field, *v)) return kErrFile;
            // The pose's last number ends the line: left empty by a cut, it is no 0.
            if (unbroken && v == values[11] && field.empty()) return kErrFile;
        }
    }

    for (int axis = 0; axis < zr70::kAxisCount; ++axis) {
        const double rad = degrees[axis] * kRadPerDeg;
        p.joints[axis] = static_cast<float>(rad);
        if (!std::isfinite(p.joints[axis])) return kErrFile;
    }
    // W2 turns without end stops that matter here: only S1 to W1 are checked.
    for (int axis = 0; axis < zr70::kAxisCount - 1; ++axis) {
        const double angle = p.joints[axis];
        if (!(angle >= static_cast<double>(limits.lower[axis]) + kLimitMargin &&
              angle <= static_cast<double>(limits.upper[axis]) - kLimitMargin)) {
            return kErrAngleRange;
        }
    }
    p.speed = speed;
    p.second_speed = static_cast<float>(second_deg_s * kRadPerDeg);
    if (!std::isfinite(p.second_speed)) return kErrFile;
    // The core never gives a point a negative speed, dwell, ramp time or JUMP number (it
    // refuses them as attributes): a line that holds one is no point of this system.
    if (p.speed < 0 || p.second_speed < 0 || p.dwell_10ms < 0 || p.startup_time < 0 || p.shutdown_time < 0 ||
        p.jump_number < 0)
        return kErrFile;
    return kFileOk;
}

void append_keyword_field(std::string& out, std::string_view keyword) {
    out.append(keyword);
    out.push_back(',');
}

}  // namespace

PointAngleLimits angle_limits_from_prm(const zr70::Prm& prm) {
    PointAngleLimits limits{};
    for (int axis = 0; axis < zr70::kAxisCount; ++axis) {
        limits.upper[axis] = prm.f[zr70::kPrmUpperLimit + axis];
        limits.lower[axis] = prm.f[zr70::kPrmLowerLimit + axis];
    }
    return limits;
}

int parse_point_lines(std::string_view text, const PointAngleLimits& limits,
                      std::vector<PointTransfer>& out) {
    out.clear();
    try {
        std::vector<PointTransfer> points;
        LineMemory memory;
        LineCursor lines(text);
        bool first_line = true;
        while (const auto line = lines.next()) {
            if (starts_jump_section(line->text)) {
                if (first_line) return kErrFile;
                break;
            }
            first_line = false;
            if (cut_short(*line, kPointLineFields)) return kErrFile;
            PointTransfer& point = points.emplace_back();
            const int result = parse_point_line(line->text, !line->had_break, limits, memory, point);
            if (result != kFileOk) return result;
        }
        const std::size_t n = points.size();
        for (std::size_t k = 0; k < n; ++k) {
            points[k].phase =
                k + 1 == n ? zr70::kPhaseEnd : (k == 0 ? zr70::kPhaseStart : zr70::kPhaseContinue);
        }
        out = std::move(points);
        return kFileOk;
    } catch (const std::bad_alloc&) {
        out.clear();
        return kErrLibraryMemory;
    }
}

int parse_jump_section(std::string_view text, std::vector<JumpRecord>& out) {
    out.clear();
    try {
        std::vector<JumpRecord> records;
        LineCursor lines(text);
        bool in_section = false;
        JumpRecord record{};
        int condition = 0;
        while (const auto line = lines.next()) {
            if (!in_section) {
                in_section = starts_jump_section(line->text);
                continue;
            }
            if (line->text.size() > kShortLineMax || cut_short(*line, kJumpLineFields)) return kErrFile;
            CsvCursor cursor(line->text);
            JumpCondition& c = record.conditions[condition];
            if (!parse_int_field(field_or_empty(cursor), record.number)) return kErrFile;
            (void)next_csv_field(cursor);  // the key it was saved from; the reader's key counts
            const std::string_view enable = field_or_empty(cursor);
            if (enable == "Enable") c.flags = static_cast<int32_t>(kFlagEnable);
            if (enable == "Disable") c.flags = 0;
            if (const auto bits = keyword_value(kJumpKindKeywords, field_or_empty(cursor))) c.flags += *bits;
            if (const auto bits = keyword_value(kJumpLogicKeywords, field_or_empty(cursor))) c.flags += *bits;
            if (field_or_empty(cursor) == "EXTERNAL") c.flags |= static_cast<int32_t>(kFlagExternal);
            c.input_mask = static_cast<int32_t>(parse_hex_text(field_or_empty(cursor)));
            if (!parse_int_field(field_or_empty(cursor), c.timeout_10ms)) return kErrFile;
            if (!parse_int_field(field_or_empty(cursor), c.target_key)) return kErrFile;
            const std::string_view last = field_or_empty(cursor);
            if (!parse_int_field(last, c.target_id)) return kErrFile;
            // The line's last number, left empty by a cut, is no 0.
            if (!line->had_break && last.empty()) return kErrFile;
            if (++condition == zr70::kJumpConditions) {
                records.push_back(record);
                record = JumpRecord{};
                condition = 0;
            }
        }
        out = std::move(records);
        return kFileOk;
    } catch (const std::bad_alloc&) {
        out.clear();
        return kErrLibraryMemory;
    }
}

void append_point_line(std::string& out, const PointImage& image, const PointPose& pose) {
    const PointData& p = image.data;
    append_int(out, p.number);
    out.push_back(',');
    append_int(out, p.id);
    out.push_back(',');
    out.append(bounded_text(image.comment, sizeof image.comment));
    out.push_back(',');
    for (float angle : p.joints) {
        append_fixed(out, angle * kDegPerRad, 3);
        out.push_back(',');
    }
    append_fixed(out, p.speed, 3);
    out.push_back(',');
    append_fixed(out, p.second_speed * kDegPerRad, 3);
    out.push_back(',');
    // A value without a keyword gets no field at all, as the format has always done.
    if (const auto kind = keyword_text(kKindKeywords, p.kind); !kind.empty()) append_keyword_field(out, kind);
    if (const auto interp = keyword_text(kInterpolationKeywords, p.interpolation); !interp.empty()) {
        append_keyword_field(out, interp);
    }
    const uint32_t tolerances = static_cast<uint32_t>(p.tolerances);
    append_fixed(out, (tolerances & 0xFFFFu) * 0.1, 1);
    out.push_back(',');
    append_fixed(out, (tolerances >> 16) * 0.1, 1);
    out.push_back(',');
    if (const auto profile = keyword_text(kProfileKeywords, p.profile); !profile.empty()) {
        append_keyword_field(out, profile);
    }
    append_int(out, p.startup_time);
    out.push_back(',');
    append_int(out, p.shutdown_time);
    out.push_back(',');
    append_int(out, p.jump_number);
    out.push_back(',');
    append_hex(out, static_cast<uint32_t>(p.output_word));
    out.push_back(',');
    append_int(out, p.dwell_10ms);
    if (p.kind == zr70::kPointKindNoap) {
        for (float v : pose.position) {
            out.push_back(',');
            append_fixed(out, v, 3);
        }
        for (float v : pose.rotation) {
            out.push_back(',');
            append_fixed(out, v, 6);
        }
    } else {
        out.append(",,,,,,,,,,,,");
    }
    out.append(kLineBreak);
}

void append_jump_header(std::string& out) {
    out.append("JUMP");
    out.append(kLineBreak);
}

void append_jump_record(std::string& out, const JumpRecord& record, int32_t key) {
    for (const JumpCondition& c : record.conditions) {
        const uint32_t flags = static_cast<uint32_t>(c.flags);
        append_int(out, record.number);
        out.push_back(',');
        append_int(out, key);
        out.push_back(',');
        append_keyword_field(out, (flags & kFlagEnable) != 0 ? "Enable" : "Disable");
        std::string_view kind;
        for (const Keyword& k : kJumpKindKeywords) {
            if ((flags & static_cast<uint32_t>(k.value)) == static_cast<uint32_t>(k.value)) {
                kind = k.text;
                break;
            }
        }
        append_keyword_field(out, kind);
        std::string_view logic;
        for (const Keyword& k : kJumpLogicKeywords) {
            if ((flags & static_cast<uint32_t>(k.value)) != 0) {
                logic = k.text;
                break;
            }
        }
        append_keyword_field(out, logic);
        append_keyword_field(out, (flags & kFlagExternal) != 0 ? "EXTERNAL" : "INTERNAL");
        append_hex(out, static_cast<uint32_t>(c.input_mask));
        out.push_back(',');
        append_int(out, c.timeout_10ms);
        out.push_back(',');
        append_int(out, c.target_key);
        out.push_back(',');
        append_int(out, c.target_id);
        out.append(kLineBreak);
    }
}

std::string format_teaching_file(const std::vector<UploadedPoint>& points,
                                 const std::vector<JumpRecord>& records, int32_t key) {
    std::string text;
    for (const UploadedPoint& p : points) append_point_line(text, p.image, p.pose);
    if (!records.empty()) {
        append_jump_header(text);
        for (const JumpRecord& r : records) append_jump_record(text, r, key);
    }
    return text;
}

}  // namespace zrlib
