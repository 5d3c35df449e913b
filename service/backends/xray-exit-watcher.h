// The tun2socks death watcher: waits for the program to end and, when no
// teardown stopped it first, has the owner clean up after it.
#pragma once

#include "service/backends/xray-guard-owner.h"

#include <memory>
#include <thread>

namespace OrvoPlatform {
class ProcessExitHandle;
}

class XrayExitWatcher
{
public:
    XrayExitWatcher() = default;
    ~XrayExitWatcher(); // joins: stop the program first
    XrayExitWatcher(const XrayExitWatcher&) = delete;
    XrayExitWatcher& operator=(const XrayExitWatcher&) = delete;

    // Watches on a thread of its own, which holds its own handle on the exit
    // and ends when the program does (every teardown stops it). False without
    // a handle or while an earlier watch has not been joined.
    bool start(XrayGuardOwner& owner, std::unique_ptr<OrvoPlatform::ProcessExitHandle> exit);
    // Waits for the watch to end, so the owner may go away. Only once the
    // program has ended, and never from the owner's cleanup, which runs on
    // the watch's own thread.
    void join();

private:
    std::thread thread;
};
