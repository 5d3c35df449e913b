// A lasting set of events to wait on, on epoll(7): the events are registered
// once rather than at every wait as WaitEvent::waitAny does with poll(2), and
// a wait reports every signalled one at once, so a loop that serves several
// sources pays one cheap call a pass and reads only what is ready. Events are
// watched level-triggered: a wait does not clear them (automatic-reset events
// included), the waiter reads or resets what it serves.
#pragma once

#include "platform/result.h"

#include <QtGlobal>

#include <memory>

namespace OrvoPlatform {

class WaitEvent;

class WaitSet
{
public:
    // Slots are 0 .. kSlots - 1.
    static constexpr int kSlots = 32;

    ~WaitSet();
    WaitSet(const WaitSet&) = delete;
    WaitSet& operator=(const WaitSet&) = delete;

    // An empty set; null with the failure (epoll_create1) in `error`.
    static std::unique_ptr<WaitSet> create(Result* error = nullptr);

    // Watches `event` in `slot`, in place of whatever the slot held; null
    // empties the slot. The event must outlive its slot. False for a slot out
    // of range or a descriptor epoll_ctl(2) refuses (the slot is then empty).
    bool watch(int slot, const WaitEvent* event);
    // Whether `slot` holds `event` on the descriptor it has now (an event
    // made in place of a freed one may share its address, not its descriptor
    // while the old one is still open).
    bool watching(int slot, const WaitEvent* event) const;

    // Waits until one watched event is signalled or `timeoutMs` passes (-1: no
    // limit): a bit (1 << slot) for each signalled slot, 0 on timeout, -1 when
    // the wait failed.
    qint64 wait(int timeoutMs);

    // Sleeps `microseconds` without watching anything, so that work gathers
    // for the next wait to find at once.
    static void hold(int microseconds);

private:
    explicit WaitSet(int fd);

    int fd = -1;
    const WaitEvent* watchedEvents[kSlots] = {};
    int descriptors[kSlots]; // as registered, so a slot can be emptied after its event's descriptor closed
};

} // namespace OrvoPlatform
