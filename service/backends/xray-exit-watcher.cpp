#include "service/backends/xray-exit-watcher.h"

#include "platform/child-process.h"

XrayExitWatcher::~XrayExitWatcher()
{
    join();
}

bool XrayExitWatcher::start(XrayGuardOwner& owner, std::unique_ptr<OrvoPlatform::ProcessExitHandle> exit)
{
    if (!exit || thread.joinable()) return false;
    thread = std::thread([&owner, handle = std::move(exit)] {
        handle->wait(-1);
        if (!owner.claimTeardown()) return; // a teardown stopped it
        owner.guardLog(QStringLiteral("tun2socks died mid-session — emergency cleanup"));
        owner.tun2socksCleanup();
    });
    return true;
}

void XrayExitWatcher::join()
{
    if (thread.joinable()) thread.join();
}
