/*
 * Works in two steps: the route list is reduced to the set of interface indexes that hold an IPv4
 * default route or one of its halves, then the adapters are walked in order until one in that set
 * has a telling name. The decision takes both lists as arguments, so it runs without touching the
 * machine; the other entry point reads them and passes them on.
 */
#include "gui/connection/foreign-vpn.h"

#include <QSet>

using namespace OrvoPlatform;

namespace {

bool isDefaultOrHalf(const RouteRow& route)
{
    if (!route.destination.isV4()) return false;
    const quint8 first = route.destination.bytes[0];
    const bool restZero =
        route.destination.bytes[1] == 0 && route.destination.bytes[2] == 0 && route.destination.bytes[3] == 0;
    if (!restZero) return false;
    if (route.prefixLength == 0) return first == 0;
    return route.prefixLength == 1 && (first == 0 || first == 128);
}

bool looksLikeVpn(const AdapterNames& adapter)
{
    // The space keeps a word from forming across the two texts.
    const QString text = adapter.friendlyName + QLatin1Char(' ') + adapter.description;
    for (const char* word : {"wintun", "tunnel", "tap"}) {
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    }
    return false;
}

QSet<quint32> defaultRouteHolders(const QList<RouteRow>& routes)
{
    QSet<quint32> holders;
    for (const RouteRow& route : routes) {
        if (isDefaultOrHalf(route)) holders.insert(route.interfaceIndex);
    }
    return holders;
}

} // namespace

QString foreignVpnAdapterIn(const QList<RouteRow>& routes, const QList<AdapterNames>& adapters)
{
    const QSet<quint32> holders = defaultRouteHolders(routes);
    for (const AdapterNames& adapter : adapters) {
        if (!holders.contains(adapter.index)) continue;
        if (adapter.friendlyName.compare(QLatin1String(kOwnAdapterName), Qt::CaseInsensitive) == 0) continue;
        if (looksLikeVpn(adapter)) return adapter.friendlyName;
    }
    return {};
}

QString foreignVpnAdapter()
{
    QList<RouteRow> routes;
    if (NetlinkRoutes::listEveryTable(FamilyV4, &routes) != 0) return {};
    // With no holder the answer is already empty, so the adapters are not read.
    if (defaultRouteHolders(routes).isEmpty()) return {};
    QList<AdapterNames> adapters;
    if (NetlinkLinks::adapters(&adapters) != 0) return {};
    return foreignVpnAdapterIn(routes, adapters);
}
