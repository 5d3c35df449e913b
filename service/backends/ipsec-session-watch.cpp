// IpsecBackend: the session watch. Every two seconds it asks for the
// miniport's interface; five checks in a row that find it gone or down roll
// the tunnel back, unless deactivate got there first.
#include "service/backends/ipsec-backend.h"

#include "platform/error-codes.h"
#include "platform/netlink-links.h"

void IpsecBackend::startSessionWatch()
{
    {
        std::lock_guard<std::mutex> guard(watchMutex);
        // Cleared before the thread exists; a true left by the last stop would end the new watch
        // at its first wait.
        watchStop = false;
    }
    watchThread = std::thread([this] { sessionWatch(); });
}

bool IpsecBackend::interfaceUp() const
{
    quint32 index = 0;
    OrvoPlatform::LinkInfo link;
    return OrvoPlatform::NetlinkLinks::luidToIndex(tunnelLuid.load(), &index) == 0 &&
           OrvoPlatform::NetlinkLinks::find(index, &link) == 0 && link.operStatus == OrvoPlatform::OperUp;
}

void IpsecBackend::sessionWatch()
{
    int bad = 0;
    while (running.load()) {
        {
            std::unique_lock<std::mutex> lock(watchMutex);
            // The predicate is tested before sleeping too, so a stop requested between two waits
            // is not missed.
            if (watchWake.wait_for(lock, std::chrono::milliseconds(timings.watchPeriodMs),
                                   [this] { return watchStop; }))
                return;
        }
        if (!running.load() || !luidValid.load()) return;
        // One good check resets the count: four bad, one good and four bad again keep the tunnel,
        // while five bad in a row, about 10 s, drop it.
        bad = interfaceUp() ? 0 : bad + 1;
        if (bad < timings.badChecksToDrop) continue;
        bool expected = true;
        // Only the side that turns running from true to false tears down. If deactivate was first,
        // the watch leaves without touching anything.
        if (!running.compare_exchange_strong(expected, false)) return;
        tunnelUp = false;
        appendLog(QStringLiteral("IKEv2 session dropped — self-rollback"));
        teardown();
        removeCa();
        emit backendFailure(OrvoError::TunnelFailed);
        emit disconnected();
        return;
    }
}

void IpsecBackend::stopSessionWatch()
{
    {
        std::lock_guard<std::mutex> guard(watchMutex);
        watchStop = true;
    }
    watchWake.notify_all();
    // A thread cannot join itself, so a call that arrives on the watch thread only sets the flag.
    if (watchThread.joinable() && watchThread.get_id() != std::this_thread::get_id()) watchThread.join();
}
