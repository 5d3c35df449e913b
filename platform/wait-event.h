// Event objects (CreateEvent / SetEvent / WaitForMultipleObjects) on
// eventfd(2) and poll(2). An event either owns an eventfd (manual or
// automatic reset) or watches a descriptor that is signalled while readable.
#pragma once

#include "platform/result.h"

#include <QList>

#include <memory>

namespace OrvoPlatform {

class WaitEvent
{
public:
    enum class Reset
    {
        Manual,    // stays signalled until reset()
        Automatic, // a wait that returns it clears it
    };

    ~WaitEvent();
    WaitEvent(const WaitEvent&) = delete;
    WaitEvent& operator=(const WaitEvent&) = delete;

    // A new, not signalled event; null with the failure in `error`.
    static std::unique_ptr<WaitEvent> create(Reset reset, Result* error = nullptr);
    // An event signalled while `fd` is readable; `fd` stays the caller's.
    static std::unique_ptr<WaitEvent> readable(int fd);

    void set();
    void reset();
    int descriptor() const { return fd; }

    // Waits until one of `events` is signalled or `timeoutMs` passes (-1: no
    // limit). Returns the index of the first signalled event (clearing it when
    // it resets automatically), kTimeout, or kFailed.
    static constexpr int kTimeout = -1;
    static constexpr int kFailed = -2;
    static int waitAny(const QList<WaitEvent*>& events, int timeoutMs);

private:
    WaitEvent(int fd, bool owned, Reset reset);
    void consume();

    int fd = -1;
    bool owned = false;
    Reset mode = Reset::Manual;
};

} // namespace OrvoPlatform
