// Host channel on AF_UNIX datagram sockets, one per arm, guarded by a lock file
// so that exactly one live host serves an arm.
#include "platform/host_channel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/errors.hpp"
#include "platform/names.hpp"

namespace zr70::platform {

namespace {

int fill_address(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.size() + 1 > sizeof addr->sun_path) return kErrArgument;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return kOk;
}

// Connects fd to path; kOk, kErrNotFound when nobody listens there.
int connect_to(int fd, const std::string& path) {
    sockaddr_un addr;
    const int rc = fill_address(path, &addr);
    if (rc != kOk) return rc;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return kOk;
    if (errno == ECONNREFUSED || errno == ENOENT) return kErrNotFound;
    return kErrSystem;
}

}  // namespace

int channel_folder(std::string* out) {
    if (out == nullptr) return kErrArgument;
    out->clear();
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        folder = std::string(runtime) + "/zr70";
    } else {
        folder = "/tmp/zr70-" + std::to_string(static_cast<unsigned long>(geteuid()));
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return kErrSystem;
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) return kErrSystem;
    // A folder someone else made (or a link to one) would let that user see,
    // replace or squat the arms' sockets.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) return kErrPermission;
    *out = std::move(folder);
    return kOk;
}

int host_channel_path(int arm, std::string* out) {
    if (out == nullptr) return kErrArgument;
    std::string name;
    int rc = host_channel_name(arm, &name);
    if (rc != kOk) return rc;
    std::string folder;
    rc = channel_folder(&folder);
    if (rc != kOk) return rc;
    *out = folder + "/" + name;
    sockaddr_un addr;
    return fill_address(*out, &addr);
}

HostChannelServer::~HostChannelServer() {
    close();
}

int HostChannelServer::bind(int arm) {
    close();
    std::string path;
    int rc = host_channel_path(arm, &path);
    if (rc != kOk) return rc;

    // The lock is held for the host's lifetime and released by the system when
    // it dies, so a dead host's socket file can be told from a live one without
    // racing another starting host.
    const std::string lock_path = path + ".lock";
    lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd_ < 0) return kErrSystem;
    if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        rc = (errno == EWOULDBLOCK) ? kErrBusy : kErrSystem;
        close();
        return rc;
    }

    socket_fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (socket_fd_ < 0 || wake_fd_ < 0) {
        close();
        return kErrSystem;
    }
    sockaddr_un addr;
    fill_address(path, &addr);
    unlink(path.c_str());  // a stale socket of a host that died
    if (::bind(socket_fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close();
        return kErrSystem;
    }
    path_ = path;
    return kOk;
}

int HostChannelServer::run(const Handler& handler) {
    if (socket_fd_ < 0) return kErrState;
    for (;;) {
        pollfd fds[2] = {{socket_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return kErrSystem;
        }
        if (fds[1].revents != 0) return kOk;
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return kErrSystem;
        if ((fds[0].revents & POLLIN) == 0) continue;
        for (;;) {
            HostSignal signal{};
            const ssize_t n = recv(socket_fd_, &signal, sizeof signal, MSG_DONTWAIT | MSG_TRUNC);
            if (n < 0) {
                if (errno == EINTR) continue;
                break;  // drained
            }
            if (n != static_cast<ssize_t>(sizeof signal)) continue;
            if (handler) handler(signal.arm, signal.param);
        }
    }
}

void HostChannelServer::stop() {
    if (wake_fd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wake_fd_, &one, sizeof one);
    }
}

void HostChannelServer::close() {
    if (socket_fd_ >= 0) {
        // Still holding the lock, so the file removed is our own.
        if (!path_.empty()) unlink(path_.c_str());
        ::close(socket_fd_);
    }
    if (wake_fd_ >= 0) ::close(wake_fd_);
    if (lock_fd_ >= 0) ::close(lock_fd_);
    socket_fd_ = wake_fd_ = lock_fd_ = -1;
    path_.clear();
}

int host_channel_find(int arm) {
    std::string path;
    int rc = host_channel_path(arm, &path);
    if (rc != kOk) return rc;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kErrSystem;
    rc = connect_to(fd, path);
    ::close(fd);
    return rc;
}

HostChannelSender::~HostChannelSender() {
    close();
}

int HostChannelSender::connect_now() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return kErrSystem;
    const int rc = connect_to(fd_, path_);
    if (rc != kOk) {
        ::close(fd_);
        fd_ = -1;
    }
    return rc;
}

int HostChannelSender::open(int arm) {
    close();
    const int rc = host_channel_path(arm, &path_);
    if (rc != kOk) {
        path_.clear();
        return rc;
    }
    arm_ = arm;
    return connect_now();
}

int HostChannelSender::signal() {
    if (path_.empty()) return kErrState;
    const HostSignal message{arm_, 0};
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (fd_ < 0) {
            const int rc = connect_now();
            if (rc != kOk) return rc;
        }
        const ssize_t n = send(fd_, &message, sizeof message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(sizeof message)) return kOk;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kOk;
        if (n < 0 && errno == EINTR) continue;
        // The host we were connected to is gone; a new one has a new socket.
        ::close(fd_);
        fd_ = -1;
    }
    return kErrNotFound;
}

void HostChannelSender::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    arm_ = -1;
    path_.clear();
}

}  // namespace zr70::platform
