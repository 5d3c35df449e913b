// The routes a tunnel holds: the server host route on the physical interface,
// the catch-all halves on the tunnel adapter, site routes and the blackhole
// pair. Each record is kept exactly as created so that the same record can be
// deleted later; a route that is already there counts as created and adopted.
#include "service/net/route-manager.h"

#include "platform/error-codes.h"

#include <algorithm>

using namespace OrvoPlatform;

namespace {

const char* const kCatchAllV4[2] = {"0.0.0.0", "128.0.0.0"};
// Below the catch-all pairs' metric 0, so a tunnel that comes up wins over them.
constexpr quint32 kBlackholeMetric = 5;

// The two halves of one family's address space and the words its lines carry.
struct CatchAllFamily
{
    const char* halves[2];
    const char* tag; // after "route <half>/1" and "catch-all route(s)"
    const char* summary;
};

const CatchAllFamily& catchAllFamily(bool v6)
{
    static const CatchAllFamily v4{{kCatchAllV4[0], kCatchAllV4[1]}, "", "0.0.0.0/1 + 128.0.0.0/1"};
    static const CatchAllFamily six{{"::", "8000::"}, " (v6)", "::/1 + 8000::/1"};
    return v6 ? six : v4;
}

bool created(int rc)
{
    return rc == OrvoError::Success || rc == OrvoError::ObjectAlreadyExists;
}

void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

// A record from all zero with the fields every route of ours shares.
RouteRow baseRow(NetLuid luid, quint32 index, const SocketAddress& destination, int prefixLength)
{
    RouteRow r;
    r.interfaceLuid = luid;
    r.interfaceIndex = index;
    r.destination = destination;
    r.destination.port = 0;
    r.prefixLength = quint8(prefixLength);
    r.nextHop = SocketAddress::anyOf(destination.family);
    r.protocol = ProtocolOrvo;
    r.validLifetime = kInfiniteLifetime;
    r.preferredLifetime = kInfiniteLifetime;
    return r;
}

SocketAddress addressOf(const char* text)
{
    SocketAddress a;
    SocketAddress::parse(QString::fromLatin1(text), &a);
    return a;
}

} // namespace

bool RouteManager::addServerHostRoute(const SocketAddress& server, QString* error)
{
    if (serverHostRouteInstalled) return true;
    if (!captured) {
        setError(error, QStringLiteral("server host route needs captureDefaultRoute first"));
        return false;
    }
    SocketAddress destination = SocketAddress::anyOf(server.isV6() ? FamilyV6 : FamilyV4);
    std::copy_n(server.bytes.begin(), destination.length(), destination.bytes.begin());
    const quint32 index = ifIndex;
    RouteRow best;
    if (const int rc = NetlinkRoutes::bestRoute(index, destination, &best)) {
        setError(error, QStringLiteral("GetBestRoute2 failed (error %1)").arg(rc));
        return false;
    }
    const int length = destination.isV6() ? 128 : 32;
    serverHostRoute = baseRow(luid, index, destination, length);
    serverHostRoute.nextHop = best.nextHop;
    const int rc = NetlinkRoutes::add(serverHostRoute);
    if (!created(rc)) {
        setError(error, QStringLiteral("server host route create failed (error %1)").arg(rc));
        return false;
    }
    serverHostRouteInstalled = true;
    emitLog(QStringLiteral("server host route installed: %1/%2 (ifIndex %3)")
                .arg(destination.toString())
                .arg(length)
                .arg(index));
    return true;
}

void RouteManager::removeServerHostRoute()
{
    if (!serverHostRouteInstalled) return;
    const int rc = NetlinkRoutes::remove(serverHostRoute);
    serverHostRouteInstalled = false;
    emitLog(rc == 0 ? QStringLiteral("server host route removed")
                    : QStringLiteral("server host route remove reported error %1").arg(rc));
}

bool RouteManager::addCatchAllRoutes(NetLuid tunnel, QString* error)
{
    return addCatchAllPair(false, tunnel, error);
}

bool RouteManager::addCatchAllRoutesV6(NetLuid tunnel, QString* error)
{
    return addCatchAllPair(true, tunnel, error);
}

bool RouteManager::addCatchAllPair(bool v6, NetLuid tunnel, QString* error)
{
    const CatchAllFamily& f = catchAllFamily(v6);
    RoutePair& pair = v6 ? catchAllV6 : catchAllV4;
    std::array<RouteRow, 2>& rows = pair.rows;
    std::array<bool, 2>& installed = pair.installed;
    this->tunnel = tunnel;
    int inPlace = 0;
    for (int i = 0; i < 2; ++i) {
        if (installed[i]) {
            ++inPlace;
            continue;
        }
        rows[i] = baseRow(tunnel, 0, addressOf(f.halves[i]), 1);
        const int rc = NetlinkRoutes::add(rows[i]);
        if (created(rc)) {
            installed[i] = true;
            ++inPlace;
            if (rc == OrvoError::ObjectAlreadyExists)
                emitLog(
                    QStringLiteral("route %1/1%2 already present (stale) — adopted").arg(f.halves[i], f.tag));
        } else {
            emitLog(QStringLiteral("route %1/1%2 create failed (error %3)").arg(f.halves[i], f.tag).arg(rc));
        }
    }
    if (inPlace < 2) {
        setError(error, QStringLiteral("catch-all routes%1 incomplete (%2/2)").arg(f.tag).arg(inPlace));
        return false;
    }
    emitLog(QStringLiteral("catch-all routes installed%1: %2").arg(f.tag, f.summary));
    return true;
}

void RouteManager::removeCatchAllRoutes()
{
    removeDnsPolicy();
    // 0.0.0.0/1, ::/1, 128.0.0.0/1, 8000::/1
    for (int i = 0; i < 2; ++i) {
        removeCatchAllRoute(false, i);
        removeCatchAllRoute(true, i);
    }
}

void RouteManager::removeCatchAllRoute(bool v6, int half)
{
    RoutePair& pair = v6 ? catchAllV6 : catchAllV4;
    bool& installed = pair.installed[half];
    if (!installed) return;
    const int rc = NetlinkRoutes::remove(pair.rows[half]);
    installed = false;
    const char* tag = catchAllFamily(v6).tag;
    emitLog(rc == 0 ? QStringLiteral("catch-all route%1 removed").arg(tag)
                    : QStringLiteral("catch-all route%1 remove reported error %2").arg(tag).arg(rc));
}

bool RouteManager::addSiteRoutes(const QList<SitePrefix>& prefixes, bool viaTunnel, NetLuid tunnel,
                                 QString* error)
{
    if (prefixes.isEmpty()) return true;
    if (!viaTunnel && !captured) {
        setError(error, QStringLiteral("site routes need captureDefaultRoute first"));
        return false;
    }
    int installed = 0, skipped = 0, failed = 0, lastSkipError = 0, lastCreateError = 0;
    const quint32 index = ifIndex;
    for (const SitePrefix& prefix : prefixes) {
        SocketAddress destination = SocketAddress::anyOf(prefix.address.isV6() ? FamilyV6 : FamilyV4);
        std::copy_n(prefix.address.bytes.begin(), destination.length(), destination.bytes.begin());
        RouteRow row = viaTunnel ? baseRow(tunnel, 0, destination, prefix.prefixLength)
                                 : baseRow(luid, index, destination, prefix.prefixLength);
        if (!viaTunnel) {
            RouteRow best;
            if (const int rc = NetlinkRoutes::bestRoute(index, destination, &best)) {
                ++skipped;
                lastSkipError = rc;
                continue;
            }
            row.nextHop = best.nextHop;
        }
        // A length outside the family's range goes to the system, which refuses it;
        // a negative one must never become a short prefix.
        const bool representable = prefix.prefixLength >= 0 && prefix.prefixLength <= 255;
        row.prefixLength = quint8(representable ? prefix.prefixLength : 255);
        const int rc = NetlinkRoutes::add(row);
        if (created(rc)) {
            siteRoutes.append(row);
            ++installed;
        } else {
            ++failed;
            lastCreateError = rc;
        }
    }
    emitLog(QStringLiteral("site routes installed: %1/%2 (%3)")
                .arg(installed)
                .arg(prefixes.size())
                .arg(viaTunnel ? QStringLiteral("via tunnel") : QStringLiteral("via physical")));
    if (skipped > 0)
        emitLog(
            QStringLiteral("site routes: %1 skipped (no physical route, last error %2) — e.g. v6 prefixes "
                           "on a v4-only link")
                .arg(skipped)
                .arg(lastSkipError));
    if (failed > 0)
        emitLog(
            QStringLiteral("site routes: %1 create failed (last error %2)").arg(failed).arg(lastCreateError));
    if (installed == 0) {
        setError(error, QStringLiteral("no site route could be established"));
        return false;
    }
    return true;
}

void RouteManager::removeSiteRoutes()
{
    if (siteRoutes.isEmpty()) return;
    for (const RouteRow& row : std::as_const(siteRoutes))
        NetlinkRoutes::remove(row);
    emitLog(QStringLiteral("site routes removed (%1)").arg(siteRoutes.size()));
    siteRoutes.clear();
}

bool RouteManager::addBlackholeRoutes(NetLuid interfaceLuid, const QString& nextHop, QString* error)
{
    SocketAddress hop = SocketAddress::anyOf(FamilyV4);
    SocketAddress::parseV4(nextHop, &hop);
    int inPlace = 0;
    for (int i = 0; i < 2; ++i) {
        if (blackhole.installed[i]) {
            ++inPlace;
            continue;
        }
        RouteRow& row = blackhole.rows[i];
        row = baseRow(interfaceLuid, 0, addressOf(kCatchAllV4[i]), 1);
        row.nextHop = hop;
        row.metric = kBlackholeMetric;
        const int rc = NetlinkRoutes::add(row);
        if (created(rc)) {
            blackhole.installed[i] = true;
            ++inPlace;
        } else {
            setError(error, QStringLiteral("blackhole %1/1 failed (0x%2)")
                                .arg(kCatchAllV4[i])
                                .arg(quint32(rc), 8, 16, QLatin1Char('0')));
        }
    }
    return inPlace == 2;
}

void RouteManager::removeBlackholeRoutes()
{
    for (int i = 0; i < 2; ++i) {
        if (!blackhole.installed[i]) continue;
        NetlinkRoutes::remove(blackhole.rows[i]);
        blackhole.installed[i] = false;
    }
}

// On the monitor's thread: puts back the catch-all routes someone deleted.
void RouteManager::repairCatchAllRoutes()
{
    for (int i = 0; i < 2; ++i) {
        for (const bool v6 : {false, true}) {
            const RoutePair& pair = v6 ? catchAllV6 : catchAllV4;
            if (!pair.installed[i] || NetlinkRoutes::find(pair.rows[i]) == 0) continue;
            const int rc = NetlinkRoutes::add(pair.rows[i]);
            const char* tag = catchAllFamily(v6).tag;
            emitLog(rc == 0 ? QStringLiteral("catch-all route%1 re-added by monitor").arg(tag)
                            : QStringLiteral("catch-all route%1 re-add failed (error %2)").arg(tag).arg(rc));
        }
    }
}

int RouteManager::removeStrayBlackholeRoutes()
{
    QList<RouteRow> table;
    if (NetlinkRoutes::list(FamilyV4, &table) != 0) return 0;
    int removed = 0;
    for (const RouteRow& row : std::as_const(table)) {
        if (row.protocol != ProtocolOrvo || row.prefixLength != 1 || row.metric != kBlackholeMetric) continue;
        if (NetlinkRoutes::remove(row) == 0) ++removed;
    }
    return removed;
}

int RouteManager::removeStrayServerHostRoutes(const QStringList& servers)
{
    int removed = 0;
    for (const QString& text : servers) {
        SocketAddress server;
        if (!SocketAddress::parse(text, &server)) continue;
        QList<RouteRow> table;
        if (NetlinkRoutes::list(server.family, &table) != 0) continue;
        for (const RouteRow& row : std::as_const(table)) {
            if (row.protocol != ProtocolOrvo || row.prefixLength != server.length() * 8) continue;
            if (!std::equal(server.bytes.begin(), server.bytes.begin() + server.length(),
                            row.destination.bytes.begin()))
                continue;
            if (NetlinkRoutes::remove(row) == 0) ++removed;
        }
    }
    return removed;
}
