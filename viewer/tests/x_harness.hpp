// Test harness for the viewer's window: a private Xvfb server, child processes
// with their own environment, and key presses sent to a window found by title.
// Every process is ended by its pid.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zr70::viewer::testing {

// Starts `argv[0]` with the given arguments; extra environment entries
// ("NAME=value") are added in the child. Returns the pid or -1.
inline pid_t spawn_process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                           int keep_fd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
        dup2(devnull, STDOUT_FILENO);
        if (keep_fd != STDERR_FILENO) dup2(devnull, STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Waits for the child to end, polling `polls` times 10 ms apart. Returns its
// exit status, 128 + signal when killed, or -1 when it has not ended.
inline int wait_for_exit(pid_t pid, int polls) {
    for (int n = 0; n < polls; ++n) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10000);
    }
    return -1;
}

inline void end_process(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (wait_for_exit(pid, 300) == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// A private X server on a display number it picks itself (-displayfd).
class XvfbServer {
  public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, STDOUT_FILENO);
                dup2(devnull, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return false;
        }
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
        close(fds[0]);
        if (number.empty()) {
            stop();
            return false;
        }
        display_ = ":" + number;
        return true;
    }

    void stop() {
        end_process(pid_);
        pid_ = -1;
    }

    const std::string& display() const { return display_; }
    ~XvfbServer() { stop(); }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// A top-level window of the display whose name is `title`, or 0.
inline Window find_window_by_title(Display* dpy, const char* title) {
    Window root = DefaultRootWindow(dpy);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(dpy, root, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(dpy, children[i], &name) != 0 && name != nullptr) {
            if (std::strcmp(name, title) == 0) found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// Sends a press and release of the key that types `ch` (Esc for 27).
inline bool send_char_key(Display* dpy, Window w, unsigned char ch) {
    KeySym sym = 0;
    unsigned int state = 0;
    if (ch == 27) {
        sym = XK_Escape;
    } else {
        const char s[2] = {char(ch), 0};
        sym = XStringToKeysym(s);
        if (ch >= 'A' && ch <= 'Z') state = ShiftMask;
    }
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    if (code == 0) return false;
    XKeyEvent ev{};
    ev.display = dpy;
    ev.window = w;
    ev.root = DefaultRootWindow(dpy);
    ev.subwindow = 0;
    ev.time = CurrentTime;
    ev.same_screen = True;
    ev.keycode = code;
    ev.state = state;
    ev.type = KeyPress;
    XSendEvent(dpy, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&ev));
    ev.type = KeyRelease;
    XSendEvent(dpy, w, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&ev));
    XFlush(dpy);
    return true;
}

}  // namespace zr70::viewer::testing
