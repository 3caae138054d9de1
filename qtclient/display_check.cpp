// The display check of the Qt clients.
#include "qtclient/display_check.hpp"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zr70::forms {
namespace {

// Decides from the environment whether windows can be shown, and opens a connection only to probe
// an X display. DisplayAvailable picks the platform from three variables, answers at once for
// platforms other than xcb and wayland, and hands DISPLAY to x_display_opens, which parses it and
// tries Unix or TCP sockets. The probes close their descriptors before returning, so no connection
// outlives the check. RequireDisplay turns a refusal into one line on standard error. An unset
// variable and an empty one count the same here.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// A socket of that path, or (abstract) of that name, as X servers listen on both.
bool connects_unix(const std::string& path, bool abstract = false) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    // sun_path is a fixed array that the memcpy below would overrun; >= also keeps one byte for
    // the ending zero, which the zeroed address supplies.
    if (path.size() + offset >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path + offset, path.c_str(), path.size());
    // An abstract name starts with a zero byte and its length is part of it, so the length must
    // end with the last byte of path; trailing zeros would name another socket.
    const socklen_t length =
        abstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size())
                 : sizeof address;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return ok;
}

bool connects_tcp(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool ok = false;
    // One host may resolve to several addresses; the first that accepts ends the loop.
    for (addrinfo* a = found; a != nullptr && !ok; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return ok;
}

// An X display "[host]:N[.S]" (or "unix:N") that accepts a connection.
bool x_display_opens(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    // atoi stops at the dot, so ":1.0" gives 1.
    const int number = std::atoi(rest.c_str());
    if (rest.empty() || rest[0] < '0' || rest[0] > '9') return false;
    // A display given by a socket path (as some systems set it) is tried as it stands.
    if (!host.empty() && host[0] == '/') return connects_unix(host);
    if (host.empty() || host == "unix") {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        return connects_unix(socket) || connects_unix(socket, true);
    }
    // Display N is served on TCP port 6000 + N: "host:1" tries 6001.
    return connects_tcp(host, 6000 + number);
}

}  // namespace

bool DisplayAvailable(std::string* why) {
    std::string platform = env("QT_QPA_PLATFORM");
    // "xcb:option" and a list "wayland;xcb" name the platform first.
    platform = platform.substr(0, platform.find_first_of(":;"));
    const std::string display = env("DISPLAY");
    const std::string wayland = env("WAYLAND_DISPLAY");
    if (!platform.empty() && platform != "xcb" && platform.rfind("wayland", 0) != 0) return true;
    // With no platform named, WAYLAND_DISPLAY wins even when DISPLAY is set too.
    if (platform.rfind("wayland", 0) == 0 || (platform.empty() && !wayland.empty())) {
        if (!wayland.empty()) return true;
        if (why) *why = "WAYLAND_DISPLAY is not set";
        return false;
    }
    if (display.empty()) {
        if (why) *why = "DISPLAY is not set";
        return false;
    }
    if (x_display_opens(display)) return true;
    if (why) *why = "the display " + display + " cannot be opened";
    return false;
}

bool RequireDisplay(const char* program) {
    std::string why;
    if (DisplayAvailable(&why)) return true;
    std::fprintf(stderr, "%s: cannot show its windows: %s\n", program, why.c_str());
    return false;
}

}  // namespace zr70::forms
