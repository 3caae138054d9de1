// A set of files in one folder that change together, through a journal that names their complete
// temporary files before the first of them is renamed into place.
#include "zrlib/folder_change.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <utility>

#include "zrlib/file_io.hpp"

namespace zrlib {
namespace {

using zr70::platform::ReplacingFile;

// The journal's text: its first line, one temporary's name per line, and the last line once every
// temporary is complete.
constexpr std::string_view kJournalHeader = "ZR70 folder change";
constexpr std::string_view kJournalEnd = "end";
constexpr std::string_view kPartMark = ".part";
constexpr std::size_t kJournalMax = std::size_t{16} << 20;

constexpr std::string_view::size_type npos = std::string_view::npos;

bool digits_only(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == npos;
}

// A file of the folder itself: no folder part, not "." or "..".
bool plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == npos && name.find('\0') == npos;
}

// The target of a temporary "<target>.part<pid>_<n>", or empty for any other name.
std::string_view target_of(std::string_view temporary) {
    const std::size_t mark = temporary.rfind(kPartMark);
    if (mark == npos || !plain_name(temporary)) return {};
    const std::string_view number = temporary.substr(mark + kPartMark.size());
    const std::size_t underscore = number.find('_');
    if (underscore == npos || !digits_only(number.substr(0, underscore)) ||
        !digits_only(number.substr(underscore + 1)))
        return {};
    const std::string_view target = temporary.substr(0, mark);
    return plain_name(target) ? target : std::string_view{};
}

struct Journal {
    std::vector<std::string> temporaries;  // the well-formed names it lists
    bool complete = false;
};

// 1 with `out` filled when the folder has the journal, 0 when it has none, -1 when the name is
// something else than a regular file (a link is not followed) or cannot be read.
int read_journal(int dir, const std::string& name, Journal& out) {
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : -1;
    std::string text;
    struct stat st {};
    bool ok =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kJournalMax;
    char chunk[4096];
    while (ok) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (text.size() + static_cast<std::size_t>(got) > kJournalMax) ok = false;
        if (ok) text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!ok) return -1;

    // Complete: the header, names only, and the end line last (with its line break).
    LineCursor lines(text);
    std::size_t number = 0;
    bool well_formed = true;
    bool ended = false;
    while (const auto line = lines.next()) {
        ++number;
        if (ended) well_formed = false;
        if (number == 1) {
            well_formed = well_formed && line->text == kJournalHeader;
        } else if (line->text == kJournalEnd && line->had_break) {
            ended = true;
        } else if (!target_of(line->text).empty()) {
            out.temporaries.emplace_back(line->text);
        } else {
            well_formed = false;
        }
    }
    out.complete = well_formed && ended;
    return 1;
}

// The journal's text for the entries' temporaries, with the end line when complete.
std::string journal_text(const std::vector<std::string>& temporaries, bool complete) {
    std::string text(kJournalHeader);
    text.push_back('\n');
    for (const std::string& name : temporaries) {
        text.append(name);
        text.push_back('\n');
    }
    if (complete) {
        text.append(kJournalEnd);
        text.push_back('\n');
    }
    return text;
}

void remove_names(int dir, const std::vector<std::string>& names) {
    for (const std::string& name : names) ::unlinkat(dir, name.c_str(), 0);
}

std::atomic<unsigned> g_serial{0};

}  // namespace

FolderHold::FolderHold(const std::string& folder) : folder_(folder) {
    if (folder.empty()) return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    // A file system without locks still gets its journal: only the exclusion of other processes
    // is lost there.
    fd_ = fd;
}

FolderHold::~FolderHold() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

int finish_folder_change(const FolderHold& hold, std::string_view journal_name) {
    if (!hold.held()) return kErrFile;
    const std::string journal(journal_name);
    try {
        Journal found;
        const int read = read_journal(hold.fd(), journal, found);
        if (read <= 0) return read == 0 ? kFileOk : kErrFile;
        if (found.complete) {
            // Renamed already: a temporary that is gone. Anything but a regular file stops here.
            for (const std::string& temporary : found.temporaries) {
                struct stat st {};
                if (::fstatat(hold.fd(), temporary.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    if (errno == ENOENT) continue;
                    return kErrFile;
                }
                const std::string target(target_of(temporary));
                if (!S_ISREG(st.st_mode) || target == journal) return kErrFile;
                if (::renameat(hold.fd(), temporary.c_str(), hold.fd(), target.c_str()) != 0) return kErrFile;
            }
            if (::fsync(hold.fd()) != 0) return kErrFile;
        } else {
            // Stopped before its temporaries were complete: the old files stand.
            remove_names(hold.fd(), found.temporaries);
        }
        if (::unlinkat(hold.fd(), journal.c_str(), 0) != 0 && errno != ENOENT) return kErrFile;
        ::fsync(hold.fd());
        return kFileOk;
    } catch (const std::bad_alloc&) {
        return kErrLibraryMemory;
    }
}

FolderChange::FolderChange(std::string folder, std::string journal_name)
    : folder_(std::move(folder)), journal_(std::move(journal_name)) {}

void FolderChange::add(std::unique_ptr<ReplacingFile> file, std::string target_name) {
    entries_.push_back(Entry{std::move(file), std::move(target_name), {}});
}

int FolderChange::commit(const ChangeStep& step) {
    auto stepped = [&](int32_t kind, std::size_t count) {
        if (step) step(kind, count);
    };
    try {
        FolderHold hold(folder_);
        if (!hold.held() || finish_folder_change(hold, journal_) != kFileOk) return kErrFile;
        const std::string pid = std::to_string(::getpid());
        std::vector<std::string> temporaries;
        for (Entry& entry : entries_) {
            if (!plain_name(entry.target) || entry.target == journal_ || entry.file == nullptr)
                return kErrFile;
            entry.temporary = entry.target + std::string(kPartMark) + pid + "_" + std::to_string(g_serial++);
            temporaries.push_back(entry.temporary);
        }
        const std::string journal_path = folder_ + "/" + journal_;

        // The journal names the temporaries before any of them exists: a change stopped while they
        // are written leaves a journal that is not complete, which removes them.
        if (replace_file(journal_path, journal_text(temporaries, false)) != kFileOk) return kErrFile;
        stepped('J', 1);
        std::vector<std::string> kept;
        auto undo = [&](bool journal_may_be_complete) {
            // A complete journal goes first, so that a stop in between never renames a part.
            if (journal_may_be_complete && ::unlinkat(hold.fd(), journal_.c_str(), 0) != 0 && errno != ENOENT)
                return;
            remove_names(hold.fd(), kept);
            ::unlinkat(hold.fd(), journal_.c_str(), 0);
        };
        for (Entry& entry : entries_) {
            if (entry.file->keep_as(folder_ + "/" + entry.temporary) != kFileOk) {
                undo(false);
                return kErrFile;
            }
            kept.push_back(entry.temporary);
            stepped('K', kept.size());
        }
        if (replace_file(journal_path, journal_text(temporaries, true)) != kFileOk ||
            ::fsync(hold.fd()) != 0) {
            undo(true);
            return kErrFile;
        }
        stepped('J', 2);

        // From here on the change is made: a stop is finished by the next save or load.
        std::size_t renamed = 0;
        for (const Entry& entry : entries_) {
            if (::renameat(hold.fd(), entry.temporary.c_str(), hold.fd(), entry.target.c_str()) != 0)
                return kErrFile;
            stepped('R', ++renamed);
        }
        if (::fsync(hold.fd()) != 0) return kErrFile;
        if (::unlinkat(hold.fd(), journal_.c_str(), 0) != 0) return kErrFile;
        ::fsync(hold.fd());
        return kFileOk;
    } catch (const std::bad_alloc&) {
        return kErrLibraryMemory;
    }
}

}  // namespace zrlib
