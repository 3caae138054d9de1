// simhost: hosts the controller core for one arm. It binds the arm's host
// channel, starts the core, tells its starter that it is ready, and hands every
// request signal of the channel to the core until it is asked to end.
#include <signal.h>

#include <cstdio>
#include <string>

#include "platform/errors.hpp"
#include "platform/host_channel.hpp"
#include "platform/process.hpp"
#include "platform/task.hpp"
#include "simhost/core_binding.hpp"
#include "simhost/host_arguments.hpp"

namespace {

zr70::platform::HostChannelServer* g_server = nullptr;

// The close request and the end of the session: leave the receive loop, so that
// the core is stopped on the main thread.
extern "C" void on_end_signal(int) {
    if (g_server != nullptr) g_server->stop();
}

sigset_t end_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zr70;
    simhost::HostArguments args;
    const int parsed = simhost::parse_host_arguments(argc, argv, &args);
    if (parsed == simhost::kArgsNoToken) {
        std::fprintf(stderr, "%s\n", simhost::kIndependentStartText);
        return 0;
    }
    const std::string title = simhost::host_title(args.arm_text);
    if (parsed == simhost::kArgsBadArm) {
        std::fprintf(stderr, "%s: the arm number must be 0 to 15.\n", title.c_str());
        return 0;
    }

    // The core's threads inherit this mask, so the end signals reach only the
    // main thread, which waits for them in the receive loop.
    const sigset_t signals = end_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    platform::HostChannelServer server;
    int rc = server.bind(args.arm);
    if (rc == platform::kErrBusy) {
        std::fprintf(stderr, "%s simulator is already started.\n", title.c_str());
        return 0;
    }
    if (rc != platform::kOk) {
        std::fprintf(stderr, "%s: the host channel cannot be bound (%d).\n", title.c_str(), rc);
        return 1;
    }

    simhost::CoreBinding core;
    std::string error;
    const std::string folder = simhost::executable_folder();
    if (folder.empty() || simhost::bind_core(folder + "/libmotcore.so", &core, &error) != 0) {
        std::fprintf(stderr, "%s: the controller core cannot be loaded: %s\n", title.c_str(),
                     folder.empty() ? "the host's own folder is unknown" : error.c_str());
        return 1;
    }

    core.set_arm(args.arm);
    if (core.ini_sys() != 0) {
        // A core that could not map its block can never be reached: do not
        // claim the arm.
        std::fprintf(stderr, "%s: the controller core did not start.\n", title.c_str());
        return 1;
    }

    g_server = &server;
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);

    // Started by hand (with the token) there is no starter to tell.
    platform::signal_ready();

    // This thread hands the requests to the core's tasks: it runs at their
    // priority, so that a request is not left waiting behind other work.
    platform::set_this_thread_priority(platform::TaskPriority::highest);

    // The arm word of a signal is not looked at: only this arm's clients reach
    // this channel, and the core takes the request of slot 0.
    rc = server.run([&core](int32_t, int32_t) { core.req_int(0); });
    if (rc != platform::kOk) std::fprintf(stderr, "%s: the host channel failed (%d).\n", title.c_str(), rc);

    // The channel stays bound until the core has stopped, so that no second
    // host starts a core on the same block while this one is still ending.
    core.ter_sys();
    g_server = nullptr;
    server.close();
    return 0;
}
