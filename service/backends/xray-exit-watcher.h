// The tun2socks death watcher: waits for the program to end and, when no
// teardown stopped it first, has the owner clean up after it.
#pragma once

#include "service/backends/xray-guard-owner.h"

#include <memory>

namespace OrvoPlatform {
class ProcessExitHandle;
}

class XrayExitWatcher
{
public:
    // On a detached thread, which holds its own handle on the exit and ends
    // when the program does (every teardown stops it). The owner must outlive it.
    static bool start(XrayGuardOwner& owner, std::unique_ptr<OrvoPlatform::ProcessExitHandle> exit);
};
