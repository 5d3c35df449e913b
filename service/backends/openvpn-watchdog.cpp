// OpenVpnBackend: the process watchdog. It waits on its own handles on the
// programs' exits; when one ends while the tunnel is up, it claims the
// teardown, undoes the network state and reports the tunnel as failed.
#include "service/backends/openvpn-backend.h"

#include "platform/child-process.h"
#include "platform/error-codes.h"
#include "platform/wait-event.h"

#include <QMetaObject>

#include <vector>

using OrvoPlatform::ProcessExitHandle;
using OrvoPlatform::WaitEvent;

namespace {

using ExitHandles = std::vector<std::unique_ptr<ProcessExitHandle>>;

void addExit(ExitHandles& exits, const OrvoPlatform::ChildProcess* child)
{
    if (!child) return;
    if (auto h = child->exitHandle()) exits.push_back(std::move(h));
}

} // namespace

void OpenVpnBackend::startWatchdog()
{
    ExitHandles exits;
    bool hostPresent = false;
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        addExit(exits, openvpn.get());
        addExit(exits, xrayHost.get());
        hostPresent = xrayHost != nullptr;
    }
    watchdogStop = WaitEvent::create(WaitEvent::Reset::Manual);
    if (!watchdogStop) {
        appendLog(QStringLiteral("warning: watchdog not started (no wait event)"));
        return;
    }
    watchdogThread = std::thread([this, stop = watchdogStop, exits = std::move(exits), hostPresent] {
        QList<int> descriptors;
        for (const auto& e : exits)
            descriptors << e->descriptor();
        watchdogLoop(stop, descriptors, hostPresent);
    });
}

void OpenVpnBackend::watchdogLoop(std::shared_ptr<WaitEvent> stop, QList<int> exits, bool hostPresent)
{
    appendLog(QStringLiteral("watchdog: monitoring %1 process handles (xray-host present: %2)")
                  .arg(exits.size())
                  .arg(hostPresent ? QStringLiteral("yes") : QStringLiteral("no")));
    std::vector<std::unique_ptr<WaitEvent>> watches;
    QList<WaitEvent*> events{stop.get()};
    for (int fd : exits) {
        watches.push_back(WaitEvent::readable(fd));
        events << watches.back().get();
    }
    const int which = WaitEvent::waitAny(events, -1);
    if (which == 0) return; // a teardown ended the watch
    if (!active.exchange(false)) return;
    appendLog(QStringLiteral("openvpn/xrayhost died mid-session — emergency cleanup"));
    emergencyCleanup();
    postFailure();
}

// The programs are ended but their handles stay for deactivate.
void OpenVpnBackend::emergencyCleanup()
{
    std::lock_guard<std::mutex> lock(teardownMutex);
    routes.stopRouteMonitor();
    routes.removeCatchAllRoutes();
    routes.removeServerHostRoute();
    splitTunnel.clear();
    killSwitch.disengage();
    if (xrayHost) xrayHost->stop();
    if (openvpn) openvpn->stop();
    disableOrphanAdapter();
}

// Delivered on the owner's thread, in order.
void OpenVpnBackend::postFailure()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit backendFailure(OrvoError::TunnelFailed);
            emit disconnected();
        },
        Qt::QueuedConnection);
}

void OpenVpnBackend::stopWatchdog()
{
    if (watchdogStop) watchdogStop->set();
    if (watchdogThread.joinable()) watchdogThread.join();
    watchdogStop.reset();
}
