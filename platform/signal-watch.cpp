// sigprocmask(2), signalfd(2), poll(2).
#include "platform/signal-watch.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace OrvoPlatform {

// Closes the descriptor; the signals stay blocked in the thread that called open().
SignalWatch::~SignalWatch()
{
    if (fd >= 0) ::close(fd);
}

int SignalWatch::open()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    // Blocking comes first: an unblocked signal would still take its default action and end the
    // process instead of waiting in the descriptor.
    if (::sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return errno;
    fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    return fd >= 0 ? 0 : errno;
}

SignalWatch::Signal SignalWatch::take()
{
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so with nothing pending the read fails at once and gives
    // None.
    if (::read(fd, &info, sizeof info) != ssize_t(sizeof info)) return Signal::None;
    return info.ssi_signo == SIGHUP ? Signal::Reload : Signal::Stop;
}

int SignalWatch::waitReadable(const int* fds, bool* ready, size_t count, int timeoutMs)
{
    std::vector<pollfd> p(count);
    for (size_t i = 0; i < count; ++i)
        p[i] = pollfd{fds[i], POLLIN, 0};
    int rc;
    do {
        rc = ::poll(p.data(), p.size(), timeoutMs);
    } while (rc < 0 && errno == EINTR);
    // An error or hang-up counts as ready too, so the caller's next read meets it. After a timeout
    // `rc` is 0 and every entry becomes false.
    for (size_t i = 0; i < count; ++i)
        ready[i] = rc > 0 && (p[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
    return rc < 0 ? errno : 0;
}

} // namespace OrvoPlatform
