// Named shared memory on POSIX shm objects, created 0600 and checked for owner.
#include "platform/shm.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/errors.hpp"

namespace zr70::platform {

namespace {

// How long an opener waits for the creator to size a fresh object.
constexpr int kSizeWaitSteps = 1000;  // of 1 ms

void sleep_1ms() {
    timespec ts{0, 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Only the user's own objects, closed to group and others, are trusted: another
// user could otherwise plant an object under the arm's name and read or steer it.
int check_owner(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return kErrPermission;
    if (st.st_uid != geteuid()) return kErrPermission;
    if ((st.st_mode & 077) != 0) return kErrPermission;
    return kOk;
}

}  // namespace

int shm_object_path(const char* name, char* out, size_t out_size) {
    if (name == nullptr || out == nullptr) return kErrArgument;
    const size_t len = std::strlen(name);
    if (len == 0 || len > 200 || std::strchr(name, '/') != nullptr) return kErrArgument;
    if (len + 2 > out_size) return kErrArgument;
    out[0] = '/';
    std::memcpy(out + 1, name, len + 1);
    return kOk;
}

int shm_open_sized(const char* name, size_t size, int* fd_out, bool* created_out) {
    if (fd_out == nullptr || created_out == nullptr || size == 0) return kErrArgument;
    char path[256];
    int rc = shm_object_path(name, path, sizeof path);
    if (rc != kOk) return rc;

    // The object may be removed between a failed exclusive create and the open
    // of the existing one; a few rounds settle that.
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = shm_open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
                ::close(fd);
                shm_unlink(path);
                return kErrSystem;
            }
            *fd_out = fd;
            *created_out = true;
            return kOk;
        }
        if (errno != EEXIST) return errno == EACCES ? kErrPermission : kErrSystem;

        fd = shm_open(path, O_RDWR | O_CLOEXEC, 0);
        if (fd < 0) {
            if (errno == ENOENT) continue;
            return errno == EACCES ? kErrPermission : kErrSystem;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0) {
            ::close(fd);
            return kErrSystem;
        }
        rc = check_owner(st);
        if (rc != kOk) {
            ::close(fd);
            return rc;
        }
        for (int step = 0; st.st_size == 0 && step < kSizeWaitSteps; ++step) {
            sleep_1ms();
            if (fstat(fd, &st) != 0) {
                ::close(fd);
                return kErrSystem;
            }
        }
        if (st.st_size == 0) {
            // The creator died before sizing it. Sizing from nothing yields zeros,
            // and a late creator's own sizing to the same size changes nothing.
            if (ftruncate(fd, static_cast<off_t>(size)) != 0 || fstat(fd, &st) != 0) {
                ::close(fd);
                return kErrSystem;
            }
        }
        if (static_cast<size_t>(st.st_size) != size) {
            ::close(fd);
            return kErrSize;
        }
        *fd_out = fd;
        *created_out = false;
        return kOk;
    }
    return kErrSystem;
}

SharedMemory::~SharedMemory() {
    close();
}

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : data_(other.data_), size_(other.size_), created_(other.created_) {
    other.data_ = nullptr;
    other.size_ = 0;
    other.created_ = false;
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    if (this != &other) {
        close();
        data_ = other.data_;
        size_ = other.size_;
        created_ = other.created_;
        other.data_ = nullptr;
        other.size_ = 0;
        other.created_ = false;
    }
    return *this;
}

int SharedMemory::open(const char* name, size_t size) {
    close();
    int fd = -1;
    bool created = false;
    const int rc = shm_open_sized(name, size, &fd, &created);
    if (rc != kOk) return rc;
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) return kErrSystem;
    // No explicit clearing: a created object was sized from nothing and reads as
    // zeros, and clearing here could wipe what a fast opener already wrote.
    data_ = static_cast<uint8_t*>(view);
    size_ = size;
    created_ = created;
    return kOk;
}

void SharedMemory::close() {
    if (data_ != nullptr) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    created_ = false;
}

int SharedMemory::remove(const char* name) {
    char path[256];
    const int rc = shm_object_path(name, path, sizeof path);
    if (rc != kOk) return rc;
    if (shm_unlink(path) != 0) return errno == ENOENT ? kErrNotFound : kErrSystem;
    return kOk;
}

}  // namespace zr70::platform
