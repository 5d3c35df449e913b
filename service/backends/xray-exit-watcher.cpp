#include "service/backends/xray-exit-watcher.h"

#include "platform/child-process.h"

#include <thread>

bool XrayExitWatcher::start(XrayGuardOwner& owner, std::unique_ptr<OrvoPlatform::ProcessExitHandle> exit)
{
    if (!exit) return false;
    std::thread([&owner, handle = std::move(exit)] {
        handle->wait(-1);
        if (!owner.claimTeardown()) return; // a teardown stopped it
        owner.guardLog(QStringLiteral("tun2socks died mid-session — emergency cleanup"));
        owner.tun2socksCleanup();
    }).detach();
    return true;
}
