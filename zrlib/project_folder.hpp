// The project folder: the list file "project.csv" (format, version, date, axis count, project
// name, one key number per line) and one teaching-data file "%d.csv" per key. File names inside
// the folder are only ever formed from key numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"
#include "zrlib/teach_file.hpp"

namespace zrlib {

inline constexpr int kProjectNameSize = 128;

// The journal of a project save in its folder (see folder_change.hpp): a save writes every file
// of the project under a temporary name first, so that a folder reads as wholly the old or
// wholly the new project whenever the save stopped.
inline constexpr std::string_view kProjectJournal = "project.journal";

// The names of the files in the folder: "project.csv" and "<key>.csv".
inline constexpr std::string_view kProjectListName = "project.csv";
std::string key_file_name(int32_t key);

// "<folder>/project.csv" and "<folder>/<key>.csv". Empty when the composed path would not fit the
// platform's path limit; the readers and writers then give -1.
std::string project_list_path(const std::string& folder);
std::string key_file_path(const std::string& folder, int32_t key);

// What the list file says: the project name (zero-filled to 128 bytes, the core's field) and the
// key numbers in file order.
struct ProjectList {
    char name[kProjectNameSize]{};
    std::vector<int32_t> keys;
};

// Reads a list file. Lines 1 to 4 are not used; line 5 without its line break is the name (at
// most its first 128 bytes); every later line is a key number (its leading integer; a line
// without digits is key 0). 0, -1 (fewer than five lines, a line longer than kShortLineMax, a key
// number beyond 32 bits), -6 (no memory); `out` is only changed on success.
int parse_project_list(std::string_view text, ProjectList& out);

// The date of the list file's third line.
struct ProjectDate {
    int32_t year;
    int32_t month;  // 1 to 12
    int32_t day;    // 1 to 31
};

// The list file's text, CR LF lines: "0.0", the core version ("%.1f"), the date "%Y/%m/%d", the
// axis count, the name (up to its first NUL, at most 128 bytes) and the keys. An axis count other
// than 6 or 7 gives an empty line 4, so the name stays on line 5.
std::string format_project_list(float core_version, const ProjectDate& date, int32_t axis_count,
                                const char (&name)[kProjectNameSize], const std::vector<int32_t>& keys);

// One key of a project to load: the requests of its points (class 3 code 40 with the key) and of
// its JUMP records (class 5 code 243 with the key), in order.
struct ProjectKey {
    int32_t key = 0;
    std::vector<PointTransfer> points;
    std::vector<zr70::JumpRecord> jumps;
};

struct ProjectLoad {
    char name[kProjectNameSize]{};  // sent first (class 3 code 214, cmd_data + 128)
    std::vector<ProjectKey> keys;
};

// The bytes of a project folder: the list file, read, and every key file it lists, in its order.
struct ProjectFiles {
    ProjectList list;
    std::vector<std::string> key_texts;
};

// Reads the list file and every key file it lists (each a regular file of at most kTextFileMax
// bytes), holding the folder against a save meanwhile and first finishing a save that stopped
// part-way: 0, -1 (a file missing, not regular, too large, or the list broken; a stopped save that
// cannot be finished), -6 (no memory).
int read_project_files(const std::string& folder, ProjectFiles& out);

// Checks and converts what read_project_files read, as read_project_folder does.
int parse_project_files(const ProjectFiles& files, const PointAngleLimits& limits, ProjectLoad& out);

// Reads a whole project folder before anything is sent: the list file, then every key file with
// its points and JUMP section. 0 with `out` filled, or the first failure with `out` empty: -1 (the
// list file or a key file missing or broken), -8 (an angle out of range), -6 (no memory).
int read_project_folder(const std::string& folder, const PointAngleLimits& limits, ProjectLoad& out);

}  // namespace zrlib
