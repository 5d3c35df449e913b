// The signals a foreground server answers (TERM, INT, HUP) as a readable
// descriptor (signalfd(2)), and a wait over several descriptors (poll(2)).
// Results are errno values (0 success).
#pragma once

#include <cstddef>

namespace OrvoPlatform {

class SignalWatch
{
public:
    enum class Signal
    {
        None,
        Stop,   // SIGTERM or SIGINT
        Reload, // SIGHUP
    };

    SignalWatch() = default;
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Blocks the three signals for this thread (call before starting threads) and opens the descriptor.
    int open();
    int descriptor() const { return fd; }
    // The next pending signal, None when none is.
    Signal take();

    // Waits until one of `count` descriptors is readable or `timeoutMs` passes;
    // ready[i] tells which. 0, or the errno of poll(2) (EINTR is retried).
    static int waitReadable(const int* fds, bool* ready, size_t count, int timeoutMs);

private:
    int fd = -1;
};

} // namespace OrvoPlatform
