// eventfd(2), poll(2).
#include "platform/wait-event.h"

#include "platform/win32-error.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

namespace OrvoPlatform {

WaitEvent::WaitEvent(int fd, bool owned, Reset reset) : fd(fd), owned(owned), mode(reset) {}

// An event from readable() leaves its descriptor open for the caller.
WaitEvent::~WaitEvent()
{
    if (owned && fd >= 0) ::close(fd);
}

std::unique_ptr<WaitEvent> WaitEvent::create(Reset reset, Result* error)
{
    // The counter starts at 0, which poll() does not report as readable. Non-blocking matters to
    // consume(): reading a counter of 0 returns at once instead of hanging.
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        if (error) *error = Result::fromErrno(QStringLiteral("eventfd"), errno);
        return nullptr;
    }
    return std::unique_ptr<WaitEvent>(new WaitEvent(fd, true, reset));
}

std::unique_ptr<WaitEvent> WaitEvent::readable(int fd)
{
    return std::unique_ptr<WaitEvent>(new WaitEvent(fd, false, Reset::Manual));
}

void WaitEvent::set()
{
    if (!owned) return;
    // An eventfd takes 8-byte writes and adds them up. Two set() calls before a wait make the
    // counter 2, and one read brings it back to 0, so they count as one signal.
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

void WaitEvent::reset()
{
    if (owned) consume();
}

void WaitEvent::consume()
{
    quint64 count = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd, &count, sizeof count);
}

int WaitEvent::waitAny(const QList<WaitEvent*>& events, int timeoutMs)
{
    std::vector<pollfd> fds;
    // Built in the order of `events`, so an index into one is an index into the other.
    for (const WaitEvent* e : events)
        fds.push_back(pollfd{e->fd, POLLIN, 0});
    int n;
    do {
        n = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return kFailed;
    if (n == 0) return kTimeout;
    for (size_t i = 0; i < fds.size(); ++i) {
        // poll() reports errors and hang-ups without being asked; they count as signalled, so the
        // waiter wakes and meets the condition itself.
        if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
        WaitEvent* e = events[qsizetype(i)];
        // Only the returned event is cleared. If events 0 and 2 are both signalled, 0 is returned
        // and 2 stays signalled for the next wait.
        if (e->owned && e->mode == Reset::Automatic) e->consume();
        return int(i);
    }
    return kFailed;
}

} // namespace OrvoPlatform
