// RouteManager's life and its route monitor; the operations live in
// physical-capture.cpp, route-operations.cpp and dns-policy.cpp.
#include "service/net/route-manager.h"

RouteManager::RouteManager(std::unique_ptr<RouteMonitor::NoticeSource> notices) : monitor(std::move(notices))
{
}

RouteManager::~RouteManager()
{
    // The monitor's thread calls back into this object, so it has to end while the members are
    // still alive.
    stopRouteMonitor();
}

void RouteManager::setLog(LogSink sink)
{
    log = std::move(sink);
}

void RouteManager::emitLog(const QString& line) const
{
    if (log) log(line);
}

void RouteManager::setLocalDns(const QStringList& servers, const QStringList& suffixes)
{
    localDnsServers = servers;
    localDnsSuffixes = suffixes;
}

bool RouteManager::startRouteMonitor(std::function<void(quint32)> onMoved, QString* error)
{
    // Returning here also keeps onPhysicalMoved from being replaced while the monitor's thread may
    // be reading it.
    if (monitor.isRunning()) return true;
    if (!captured) {
        if (error) *error = QStringLiteral("monitor needs captureDefaultRoute first");
        return false;
    }
    // Stored before the thread starts, since that thread reads it without a lock.
    onPhysicalMoved = std::move(onMoved);
    // Each wake first repairs the catch-all routes, then looks for a moved physical default.
    const auto check = [this] {
        repairCatchAllRoutes();
        checkPhysicalDefault();
    };
    if (!monitor.start(check, log, error)) return false;
    emitLog(QStringLiteral("route monitor started"));
    return true;
}

void RouteManager::stopRouteMonitor()
{
    if (monitor.stop()) emitLog(QStringLiteral("route monitor stopped"));
}
