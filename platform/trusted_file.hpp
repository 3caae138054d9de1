// Programs and libraries that this system runs or loads: each is opened once, without following
// a link, checked on what was opened, and run or loaded through that descriptor, so that no
// other user can plant one or swap it between the check and its use.
#pragma once

#include <sys/stat.h>

#include <string>

namespace zr70::platform {

// An open file descriptor, closed with its owner.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor up to the caller, who closes it.
    int release();

  private:
    int fd_ = -1;
};

// Opens name, relative to the folder open on folder_fd (AT_FDCWD: the current folder; an
// absolute name ignores it), as a close-on-exec descriptor of the object itself (O_PATH): a
// link in the last component is opened as the link, not followed. Invalid when there is nothing
// of that name (errno tells why).
FileDescriptor open_in_place(int folder_fd, const std::string& name);
// Opens a folder as a close-on-exec O_PATH descriptor, for open_in_place and untrusted_folder.
FileDescriptor open_folder(const std::string& path);

// Why the object is not to be run or loaded, as a message words it after its name ("is a
// link"); nullptr when it is a regular file owned by this process's user or by root that no
// group or other user may write.
const char* untrusted_file(const struct stat& st);
const char* untrusted_file(int fd);
// The same for a folder whose entries are taken: nullptr when it is a folder owned by this
// process's user or by root that no group or other user may write (a sticky bit does not help:
// others may still add names to it).
const char* untrusted_folder(int fd);

// True when this process's (real) user may run the open file.
bool may_execute(int fd);

// The name under /proc by which exactly the open file is reached: a loader that takes a path
// loads what was opened and checked.
std::string descriptor_path(int fd);

}  // namespace zr70::platform
