#include "service/backends/net-crash-guard.h"

#include "platform/netlink-routes.h"
#include "service/net/nrpt-sweep.h"

void NetCrashGuard::sweepDnsPolicy(int attempts, int delayMs, std::function<void(const QString&)> log)
{
    startNrptSweep(QStringLiteral("ORVO:"), std::move(log), attempts, delayMs);
}

bool NetCrashGuard::engageKillSwitch(const QHostAddress& server, quint16 port,
                                     const QStringList& dnsExceptions, QString* error)
{
    killSwitch.keyBase = KillSwitch::kCrashKeyBase;
    return killSwitch.engage(0, server, port, dnsExceptions, error);
}

void NetCrashGuard::disengageKillSwitch()
{
    killSwitch.disengage();
}

bool NetCrashGuard::defaultRouteInterface(quint64* luid)
{
    QList<OrvoPlatform::RouteRow> table;
    if (OrvoPlatform::NetlinkRoutes::list(OrvoPlatform::FamilyV4, &table) != 0) return false;
    const OrvoPlatform::RouteRow* best = nullptr;
    for (const OrvoPlatform::RouteRow& row : table) {
        if (row.prefixLength == 0 && (!best || row.metric < best->metric)) best = &row;
    }
    if (!best) return false;
    *luid = best->interfaceLuid;
    return true;
}

bool NetCrashGuard::addBlackholeRoutes(quint64 luid, const QString& nextHop, QString* error)
{
    return routes.addBlackholeRoutes(luid, nextHop, error);
}

void NetCrashGuard::removeBlackholeRoutes()
{
    routes.removeBlackholeRoutes();
}
