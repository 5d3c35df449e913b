// The route monitor: while a tunnel is up it puts deleted catch-all routes
// back and follows the physical default route to another interface. One
// thread, woken by route-change notices for IPv4 (required) and IPv6
// (optional) and at the latest every 60 s.
//
// monitorMutex serialises start and stop only; the monitor thread never takes
// it, so a stop that waits for the thread under the mutex cannot deadlock.
// The thread reads the catch-all records without a lock: owners start the
// monitor after those are in place and stop it before changing them.
#include "service/net/route-manager.h"

#include "platform/netlink-links.h"
#include "platform/netlink-route-notifier.h"
#include "platform/netlink-routes.h"
#include "platform/wait-event.h"

#include <system_error>

using namespace OrvoPlatform;

namespace {

constexpr int kCheckIntervalMs = 60000;

} // namespace

bool RouteManager::startRouteMonitor(std::function<void(quint32)> onMoved, QString* error)
{
    std::lock_guard<std::mutex> lock(monitorMutex);
    if (monitorRunning) return true;
    if (!captured) {
        if (error) *error = QStringLiteral("monitor needs captureDefaultRoute first");
        return false;
    }
    onPhysicalMoved = std::move(onMoved);
    if (!createMonitorEventsLocked(error)) return false;
    v4Notification = std::make_unique<RouteChangeNotifier>();
    if (const int rc = v4Notification->start(
            FamilyV4, [this] { onRouteChange(); }, true)) {
        if (error) *error = QStringLiteral("NotifyRouteChange2 failed (error %1)").arg(rc);
        v4Notification.reset();
        closeMonitorEventsLocked();
        return false;
    }
    v6Notification = std::make_unique<RouteChangeNotifier>();
    if (const int rc = v6Notification->start(
            FamilyV6, [this] { onRouteChange(); }, true)) {
        emitLog(QStringLiteral("warning: NotifyRouteChange2(AF_INET6) failed (error %1)").arg(rc));
        v6Notification.reset();
    }
    monitorRunning = true;
    try {
        monitorThread = std::thread(&RouteManager::monitorLoop, this);
    } catch (const std::system_error& e) {
        v4Notification.reset();
        v6Notification.reset();
        monitorRunning = false;
        closeMonitorEventsLocked();
        if (error) *error = QStringLiteral("route monitor thread start failed: %1").arg(e.what());
        return false;
    }
    emitLog(QStringLiteral("route monitor started"));
    return true;
}

void RouteManager::stopRouteMonitor()
{
    std::lock_guard<std::mutex> lock(monitorMutex);
    if (!monitorRunning) return;
    // Cancelling waits for a notice in progress, so no callback touches the events afterwards.
    v4Notification.reset();
    v6Notification.reset();
    stopEvent->set();
    monitorThread.join();
    monitorRunning = false;
    closeMonitorEventsLocked();
    emitLog(QStringLiteral("route monitor stopped"));
}

bool RouteManager::createMonitorEventsLocked(QString* error)
{
    OrvoPlatform::Result made;
    stopEvent = WaitEvent::create(WaitEvent::Reset::Manual, &made);
    if (stopEvent) changeEvent = WaitEvent::create(WaitEvent::Reset::Automatic, &made);
    if (stopEvent && changeEvent) return true;
    closeMonitorEventsLocked();
    if (error) *error = QStringLiteral("monitor events create failed (error %1)").arg(made.code());
    return false;
}

void RouteManager::closeMonitorEventsLocked()
{
    stopEvent.reset();
    changeEvent.reset();
}

void RouteManager::onRouteChange()
{
    if (changeEvent) changeEvent->set();
}

void RouteManager::monitorLoop()
{
    const QList<WaitEvent*> events{stopEvent.get(), changeEvent.get()};
    for (;;) {
        const int which = WaitEvent::waitAny(events, kCheckIntervalMs);
        if (which == 0) return;
        // A failing wait must not turn into a busy loop.
        if (which == WaitEvent::kFailed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        repairCatchAllRoutes();
        checkPhysicalDefault();
    }
}

void RouteManager::repairCatchAllRoutes()
{
    for (int i = 0; i < 2; ++i) {
        if (catchAllV4Installed[i] && NetlinkRoutes::find(catchAllV4[i]) != 0) {
            const int rc = NetlinkRoutes::add(catchAllV4[i]);
            emitLog(rc == 0 ? QStringLiteral("catch-all route re-added by monitor")
                            : QStringLiteral("catch-all route re-add failed (error %1)").arg(rc));
        }
        if (catchAllV6Installed[i] && NetlinkRoutes::find(catchAllV6[i]) != 0) {
            const int rc = NetlinkRoutes::add(catchAllV6[i]);
            emitLog(rc == 0 ? QStringLiteral("catch-all route (v6) re-added by monitor")
                            : QStringLiteral("catch-all route (v6) re-add failed (error %1)").arg(rc));
        }
    }
}

void RouteManager::checkPhysicalDefault()
{
    if (!catchAllV4Installed[0] && !catchAllV4Installed[1]) return;
    QList<RouteRow> routes;
    if (NetlinkRoutes::list(quint16(physicalFamily), &routes) != 0) return;
    const RouteRow* best = nullptr;
    for (const RouteRow& r : std::as_const(routes)) {
        if (r.destination.family != physicalFamily || r.prefixLength != 0) continue;
        if (tunnelLuid != 0 && r.interfaceLuid == tunnelLuid) continue;
        if (!best || r.metric < best->metric) best = &r;
    }
    const quint32 previous = physicalIfIndex;
    if (!best || best->interfaceIndex == previous) return;
    const quint32 next = best->interfaceIndex;
    NetLuid luid = 0;
    if (NetlinkLinks::indexToLuid(next, &luid) != 0) luid = 0;
    emitLog(QStringLiteral("physical default moved: ifIndex %1 -> %2 — rebind").arg(previous).arg(next));
    physicalIfIndex = next;
    physicalLuid = luid;
    if (onPhysicalMoved) onPhysicalMoved(next);
}
