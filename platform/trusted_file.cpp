// Opening programs and libraries in place (O_PATH, no link followed) and the owner and mode
// checks that decide whether what was opened may be run or loaded.
#include "platform/trusted_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zr70::platform {

namespace {

// Owned by this process's user or by root, and writable by no group or other user.
const char* untrusted_owner_or_mode(const struct stat& st) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return "belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "may be written by other users";
    return nullptr;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

FileDescriptor open_in_place(int folder_fd, const std::string& name) {
    if (name.empty()) return FileDescriptor();
    return FileDescriptor(::openat(folder_fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

FileDescriptor open_folder(const std::string& path) {
    if (path.empty()) return FileDescriptor();
    return FileDescriptor(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

const char* untrusted_file(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "is a link";
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    return untrusted_owner_or_mode(st);
}

const char* untrusted_file(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return "cannot be examined";
    return untrusted_file(st);
}

const char* untrusted_folder(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return "cannot be examined";
    if (!S_ISDIR(st.st_mode)) return "is not a folder";
    return untrusted_owner_or_mode(st);
}

bool may_execute(int fd) {
    if (::faccessat(fd, "", X_OK, AT_EMPTY_PATH) == 0) return true;
    // Kernels without the empty-path form of the access check: the descriptor's /proc name.
    return (errno == EINVAL || errno == ENOSYS) && ::access(descriptor_path(fd).c_str(), X_OK) == 0;
}

std::string descriptor_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace zr70::platform
