// The host channel: how a client finds the simulator host of an arm and signals
// it that a request waits in the arm's shared block. A local datagram socket
// per arm, which the host binds, in a folder only the user can reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zr70::platform {

// One signal: the arm number and a second word that is always 0.
struct HostSignal {
    int32_t arm;
    int32_t param;
};
static_assert(sizeof(HostSignal) == 8);
static_assert(offsetof(HostSignal, arm) == 0 && offsetof(HostSignal, param) == 4);

// The folder of the channels: $XDG_RUNTIME_DIR/zr70, or /tmp/zr70-<uid> when
// XDG_RUNTIME_DIR is unset. Created 0700; refused (kErrPermission) unless it is
// a real folder owned by the user and closed to group and others.
int channel_folder(std::string* out);

// Folder + "/" + host_channel_name(arm). kOk, kErrArgument, kErrScope,
// kErrPermission or kErrSystem.
int host_channel_path(int arm, std::string* out);

// The host's side.
class HostChannelServer {
  public:
    using Handler = std::function<void(int32_t arm, int32_t param)>;

    HostChannelServer() = default;
    ~HostChannelServer();
    HostChannelServer(const HostChannelServer&) = delete;
    HostChannelServer& operator=(const HostChannelServer&) = delete;

    // Binds the channel of arm. kErrBusy while a live host holds it; a socket
    // file left by a host that died is replaced.
    int bind(int arm);

    // Receives signals and hands each to handler, on the calling thread, until
    // stop(). Datagrams that are not exactly one HostSignal are dropped.
    // kOk after stop(), kErrState when not bound, kErrSystem.
    int run(const Handler& handler);

    // Makes run() return. Async-signal-safe; callable from any thread.
    void stop();

    // Unbinds: removes the socket file and releases the arm.
    void close();

    bool is_bound() const { return socket_fd_ >= 0; }

  private:
    int socket_fd_ = -1;
    int lock_fd_ = -1;
    int wake_fd_ = -1;
    std::string path_;
};

// kOk when a host listens on arm's channel, kErrNotFound when none does.
int host_channel_find(int arm);

// The client's side: a socket kept connected to the host of one arm.
class HostChannelSender {
  public:
    HostChannelSender() = default;
    ~HostChannelSender();
    HostChannelSender(const HostChannelSender&) = delete;
    HostChannelSender& operator=(const HostChannelSender&) = delete;

    // Connects to arm's host. kOk, kErrNotFound (no host), or the path's errors.
    int open(int arm);

    // Sends {arm, 0} without ever blocking. A full queue of the host is not an
    // error (kOk; the signal is dropped as a posted message would be). A host
    // that went away and came back is reconnected once. kOk, kErrNotFound,
    // kErrState (not open) or kErrSystem.
    int signal();

    void close();

    bool is_open() const { return fd_ >= 0; }

  private:
    int connect_now();

    int fd_ = -1;
    int arm_ = -1;
    std::string path_;
};

}  // namespace zr70::platform
