// The project folder: the list file and the key files named by key number.
#include "zrlib/project_folder.hpp"

#include <climits>
#include <cstring>
#include <new>

#include "zrlib/file_io.hpp"
#include "zrlib/folder_change.hpp"

namespace zrlib {
namespace {

constexpr std::size_t kHeaderLines = 4;  // format, version, date, axis count

// PATH_MAX counts the closing zero byte, so the longest path kept has PATH_MAX - 1 characters. A
// longer one becomes empty, which callers test for, rather than being cut to a different file's
// name.
std::string within_path_limit(std::string path) {
    if (path.size() >= PATH_MAX) path.clear();
    return path;
}

}  // namespace

std::string key_file_name(int32_t key) {
    std::string name;
    append_int(name, key);
    name += ".csv";
    return name;
}

std::string project_list_path(const std::string& folder) {
    if (folder.empty()) return {};
    return within_path_limit(folder + "/" + std::string(kProjectListName));
}

std::string key_file_path(const std::string& folder, int32_t key) {
    if (folder.empty()) return {};
    return within_path_limit(folder + "/" + key_file_name(key));
}

// Works on a local list that is moved into `out` only at the end, so every early return leaves the
// caller's data as it was.
int parse_project_list(std::string_view text, ProjectList& out) {
    try {
        ProjectList list;
        LineCursor lines(text);
        std::size_t number = 0;
        while (const auto line = lines.next()) {
            ++number;
            if (line->text.size() > kShortLineMax) return kErrFile;
            if (number <= kHeaderLines) continue;
            if (number == kHeaderLines + 1) {
                // Only the line break goes: a last line without one keeps all its characters.
                const std::string_view name = line->text.substr(0, kProjectNameSize);
                // The field starts zeroed, so a shorter name stays zero-filled. A name of 128
                // bytes fills it with no closing zero, so readers must bound its length.
                if (!name.empty()) std::memcpy(list.name, name.data(), name.size());
                continue;
            }
            int32_t key = 0;
            if (!parse_leading_int(line->text, key)) return kErrFile;
            list.keys.push_back(key);
        }
        // Five lines are enough: a list that ends at the name is valid and has no keys.
        if (number < kHeaderLines + 1) return kErrFile;
        out = std::move(list);
        return kFileOk;
    } catch (const std::bad_alloc&) {
        return kErrLibraryMemory;
    }
}

std::string format_project_list(float core_version, const ProjectDate& date, int32_t axis_count,
                                const char (&name)[kProjectNameSize], const std::vector<int32_t>& keys) {
    std::string text;
    append_fixed(text, 0.0, 1);
    text.append(kLineBreak);
    append_fixed(text, core_version, 1);
    text.append(kLineBreak);
    // Pads month and day to two places: 3 becomes "03", 12 stays "12".
    auto two_digits = [&](int32_t v) {
        if (v >= 0 && v < 10) text.push_back('0');
        append_int(text, v);
    };
    append_int(text, date.year);
    text.push_back('/');
    two_digits(date.month);
    text.push_back('/');
    two_digits(date.day);
    text.append(kLineBreak);
    // The line break below is written in either case, because parse_project_list finds the name by
    // its line number.
    if (axis_count == 6 || axis_count == 7) append_int(text, axis_count);
    text.append(kLineBreak);
    text.append(bounded_text(name, sizeof name));
    text.append(kLineBreak);
    for (int32_t key : keys) {
        append_int(text, key);
        text.append(kLineBreak);
    }
    return text;
}

int read_project_files(const std::string& folder, ProjectFiles& out) {
    out = ProjectFiles{};
    try {
        const std::string list_path = project_list_path(folder);
        if (list_path.empty()) return kErrFile;
        // Held until the function returns, so the list and the key files it names are read under
        // one hold.
        const FolderHold hold(folder);
        if (!hold.held()) return kErrFile;
        // Must run under the hold and before the first read; otherwise the list could come from
        // one save and the key files from another.
        int result = finish_folder_change(hold, kProjectJournal);
        if (result != kFileOk) return result;
        std::string text;
        result = read_file_bytes(list_path, text);
        if (result != kFileOk) return result;
        ProjectFiles files;
        result = parse_project_list(text, files.list);
        if (result != kFileOk) return result;
        files.key_texts.reserve(files.list.keys.size());
        // Adds one text per key, in list order, so key_texts[i] belongs to keys[i]. A key listed
        // twice is read twice.
        for (int32_t key : files.list.keys) {
            const std::string path = key_file_path(folder, key);
            if (path.empty()) return kErrFile;
            result = read_file_bytes(path, files.key_texts.emplace_back());
            if (result != kFileOk) return result;
        }
        out = std::move(files);
        return kFileOk;
    } catch (const std::bad_alloc&) {
        out = ProjectFiles{};
        return kErrLibraryMemory;
    }
}

int parse_project_files(const ProjectFiles& files, const PointAngleLimits& limits, ProjectLoad& out) {
    out = ProjectLoad{};
    try {
        ProjectLoad load;
        std::memcpy(load.name, files.list.name, sizeof load.name);
        load.keys.reserve(files.list.keys.size());
        // Pairs keys and texts by index and ends with the shorter vector: three keys with two
        // texts give two entries.
        for (std::size_t k = 0; k < files.list.keys.size() && k < files.key_texts.size(); ++k) {
            ProjectKey& entry = load.keys.emplace_back();
            entry.key = files.list.keys[k];
            // Both parsers go over the same text, one for the points and one for the jumps. A
            // failure in either drops the keys already converted, since `load` is local.
            int result = parse_point_lines(files.key_texts[k], limits, entry.points);
            if (result != kFileOk) return result;
            result = parse_jump_section(files.key_texts[k], entry.jumps);
            if (result != kFileOk) return result;
        }
        out = std::move(load);
        return kFileOk;
    } catch (const std::bad_alloc&) {
        out = ProjectLoad{};
        return kErrLibraryMemory;
    }
}

// The folder is held only while its files are read; the conversion then works on the copies in
// memory.
int read_project_folder(const std::string& folder, const PointAngleLimits& limits, ProjectLoad& out) {
    out = ProjectLoad{};
    ProjectFiles files;
    const int result = read_project_files(folder, files);
    if (result != kFileOk) return result;
    return parse_project_files(files, limits, out);
}

}  // namespace zrlib
