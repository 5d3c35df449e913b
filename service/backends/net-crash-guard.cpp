#include "service/backends/net-crash-guard.h"

#include "platform/netlink-links.h"
#include "platform/netlink-routes.h"
#include "platform/socket-address.h"
#include "service/net/nrpt-sweep.h"
#include "service/wg/wintun-adapter.h"

#include <algorithm>

void NetCrashGuard::sweepDnsPolicy(int attempts, int delayMs, std::function<void(const QString&)> log)
{
    startNrptSweep(QStringLiteral("ORVO:"), std::move(log), attempts, delayMs);
}

bool NetCrashGuard::armKillSwitch(const QHostAddress& server, quint16 port, const QStringList& dnsExceptions,
                                  bool blockAll, QString* error)
{
    OrvoPlatform::LinkInfo adapter;
    if (OrvoPlatform::NetlinkLinks::findByName(QLatin1String(WintunAdapter::kAdapterName), &adapter) != 0) {
        if (error) *error = QStringLiteral("no tunnel adapter");
        return false;
    }
    if (killSwitch.isEngaged()) return killSwitch.change(adapter.luid, !blockAll, error);
    killSwitch.keyBase = KillSwitch::kCrashKeyBase;
    return killSwitch.engage(adapter.luid, server, port, dnsExceptions, error, {}, !blockAll);
}

bool NetCrashGuard::engageKillSwitch(const QHostAddress& server, quint16 port,
                                     const QStringList& dnsExceptions, QString* error)
{
    if (killSwitch.isEngaged()) {
        if (killSwitch.change(0, false, error)) return true;
        // Not narrowed: start over rather than keep a switch that lets a dead tunnel's traffic pass.
        killSwitch.disengage();
        if (error) error->clear();
    }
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

int NetCrashGuard::removeServerHostRoutes(const QStringList& servers)
{
    using namespace OrvoPlatform;
    int removed = 0;
    for (const QString& text : servers) {
        SocketAddress server;
        if (!SocketAddress::parse(text, &server)) continue;
        QList<RouteRow> table;
        if (NetlinkRoutes::list(server.family, &table) != 0) continue;
        for (const RouteRow& row : table) {
            // Ours as the route code makes them: a static host route to the server.
            if (row.protocol != ProtocolNetMgmt || row.prefixLength != server.length() * 8) continue;
            if (!std::equal(server.bytes.begin(), server.bytes.begin() + server.length(),
                            row.destination.bytes.begin()))
                continue;
            if (NetlinkRoutes::remove(row) == 0) ++removed;
        }
    }
    return removed;
}
