// Files replaced by a complete new copy: an unnamed temporary file (O_TMPFILE) that gets a name
// only to be renamed over the target, or a named one where the file system has no unnamed files.
#include "platform/replacing_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <new>

namespace zr70::platform {

namespace {

constexpr std::string_view kTempMark = ".tmp";

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files that earlier saves of `path` by processes that no longer run left behind
// (killed between naming and renaming, or on a file system without unnamed files): the name of
// the target, ".tmp", the pid, "_" and a serial number, owned by this user.
void remove_stale_temporaries(const std::string& path) {
    const std::string folder = folder_of(path);
    const std::string prefix = name_of(path) + std::string(kTempMark);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = name.substr(prefix.size());
        const std::size_t underscore = rest.find('_');
        if (underscore == std::string_view::npos || underscore == 0) continue;
        const std::string_view serial = rest.substr(underscore + 1);
        if (serial.empty() || serial.find_first_not_of("0123456789") != std::string_view::npos) continue;
        int32_t pid = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + underscore, pid);
        if (ec != std::errc() || end != rest.data() + underscore || pid <= 0) continue;
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        const std::string file = folder + "/" + std::string(name);
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(file.c_str());
    }
    ::closedir(dir);
}

std::string temporary_name(const std::string& path) {
    static std::atomic<unsigned> serial{0};
    return path + std::string(kTempMark) + std::to_string(::getpid()) + "_" + std::to_string(serial++);
}

}  // namespace

ReplacingFile::~ReplacingFile() {
    abandon();
}

int ReplacingFile::open(const std::string& path, unsigned mode) {
    abandon();
    if (path.empty()) return -1;
    try {
        remove_stale_temporaries(path);
        // The temporary file lies in the target's folder, so that the rename stays within one
        // file system; the kernel applies the umask as for any new file.
        // An unnamed file is named through /proc at the commit: without it, a named one is used.
        const int unnamed =
            ::access("/proc/self/fd", X_OK) == 0
                ? ::open(folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode))
                : -1;
        if (unnamed >= 0) {
            target_ = path;
            unnamed_ = true;
            fd_ = unnamed;
            failed_ = false;
            last_count_ = 0;
            return 0;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string temp = temporary_name(path);
            const int fd =
                ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
            if (fd >= 0) {
                target_ = path;
                temp_ = std::move(temp);
                unnamed_ = false;
                fd_ = fd;
                failed_ = false;
                last_count_ = 0;
                return 0;
            }
            if (errno != EEXIST) return -1;
        }
    } catch (const std::bad_alloc&) {
    }
    return -1;
}

int ReplacingFile::write(std::string_view bytes) {
    if (fd_ < 0 || failed_) {
        failed_ = true;
        last_count_ = 0;
        return -1;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            last_count_ = static_cast<int64_t>(done);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    last_count_ = static_cast<int64_t>(done);
    return 0;
}

int ReplacingFile::link_unnamed(const std::string& path) {
    const std::string own = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, own.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        ::linkat(fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    return -1;
}

int ReplacingFile::name_temporary() {
    // A name only for the moment of the rename; a name that is taken is tried again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = temporary_name(target_);
        if (link_unnamed(temp) == 0) {
            temp_ = std::move(temp);
            return 0;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

int ReplacingFile::commit() {
    if (fd_ < 0) return -1;
    bool ok = !failed_;
    ok = (::fsync(fd_) == 0) && ok;
    if (ok && unnamed_) ok = name_temporary() == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok && ::rename(temp_.c_str(), target_.c_str()) == 0) {
        temp_.clear();
        return 0;
    }
    abandon();
    return -1;
}

int ReplacingFile::keep_as(const std::string& path) {
    if (fd_ < 0) return -1;
    bool ok = !failed_ && !path.empty() && ::fsync(fd_) == 0;
    bool linked = false;
    if (ok) {
        // A link, not a rename: a file that already has the name stays as it is.
        linked = unnamed_ ? link_unnamed(path) == 0 : ::link(temp_.c_str(), path.c_str()) == 0;
        ok = linked;
    }
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (linked && !ok) ::unlink(path.c_str());
    abandon();  // the named temporary, if any; the content lives on under path
    return ok ? 0 : -1;
}

void ReplacingFile::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace zr70::platform
