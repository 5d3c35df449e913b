// epoll_create1(2), epoll_ctl(2), epoll_wait(2), clock_nanosleep(2).
#include "platform/wait-set.h"

#include "platform/wait-event.h"

#include <cerrno>
#include <sys/epoll.h>
#include <time.h>
#include <unistd.h>

namespace OrvoPlatform {

WaitSet::WaitSet(int fd) : fd(fd)
{
    // Descriptor 0 is valid, so -1 marks an empty slot.
    for (int& d : descriptors)
        d = -1;
}

WaitSet::~WaitSet()
{
    ::close(fd);
}

std::unique_ptr<WaitSet> WaitSet::create(Result* error)
{
    const int fd = ::epoll_create1(EPOLL_CLOEXEC);
    if (fd < 0) {
        if (error) *error = Result::fromErrno(QStringLiteral("epoll_create1"), errno);
        return nullptr;
    }
    return std::unique_ptr<WaitSet>(new WaitSet(fd));
}

bool WaitSet::watch(int slot, const WaitEvent* event)
{
    if (slot < 0 || slot >= kSlots) return false;
    // The old entry goes first, because epoll refuses to add a descriptor it already holds; this
    // lets a slot be given the same event again.
    if (descriptors[slot] >= 0) {
        // Fails harmlessly when the descriptor has closed, which took it out of the set.
        ::epoll_ctl(fd, EPOLL_CTL_DEL, descriptors[slot], nullptr);
        descriptors[slot] = -1;
        watchedEvents[slot] = nullptr;
    }
    if (!event) return true;
    epoll_event e{};
    e.events = EPOLLIN;
    // epoll hands this number back with the event, and wait() turns it into the slot's bit.
    e.data.u32 = quint32(slot);
    if (::epoll_ctl(fd, EPOLL_CTL_ADD, event->descriptor(), &e) != 0) return false;
    descriptors[slot] = event->descriptor();
    watchedEvents[slot] = event;
    return true;
}

bool WaitSet::watching(int slot, const WaitEvent* event) const
{
    if (slot < 0 || slot >= kSlots) return false;
    // A null `event` asks whether the slot is empty.
    return watchedEvents[slot] == event && (!event || descriptors[slot] == event->descriptor());
}

qint64 WaitSet::wait(int timeoutMs)
{
    // Each slot registers at most one descriptor, so one call has room for everything that is
    // ready.
    epoll_event ready[kSlots];
    int n;
    do {
        n = ::epoll_wait(fd, ready, kSlots, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    qint64 mask = 0;
    // Slots 0 and 3 give 1 + 8 = 9. The 64-bit shift keeps slot 31 positive, so no mask can equal
    // the -1 of a failed wait.
    for (int i = 0; i < n; ++i)
        if (ready[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP)) mask |= qint64(1) << ready[i].data.u32;
    return mask;
}

void WaitSet::hold(int microseconds)
{
    if (microseconds <= 0) return;
    // 1500000 microseconds become 1 s and 500000000 ns, keeping the nanoseconds below one second.
    timespec t{microseconds / 1000000, long(microseconds % 1000000) * 1000};
    // clock_nanosleep() returns its error rather than setting errno, and writes the time left into
    // `t`, so an interrupted sleep resumes with the remainder.
    while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) == EINTR) {
    }
}

} // namespace OrvoPlatform
