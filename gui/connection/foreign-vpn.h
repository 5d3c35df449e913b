// Another VPN's adapter holding the default route: two tunnels that both
// claim 0.0.0.0/0 (or its halves 0.0.0.0/1 and 128.0.0.0/1) break the
// network, so a connect asks first.
#pragma once

#include "platform/netlink-links.h"
#include "platform/netlink-routes.h"

#include <QList>
#include <QString>

// Our own adapter, never counted as foreign (compared ignoring case).
inline constexpr char kOwnAdapterName[] = "ORVO";

// The decision: the friendly name of the first adapter (in the given order)
// that carries one of the default routes, is not ours, and whose friendly
// name or description mentions "wintun", "tunnel" or "tap"; else empty.
QString foreignVpnAdapterIn(const QList<OrvoPlatform::RouteRow>& routes,
                            const QList<OrvoPlatform::AdapterNames>& adapters);

// The same over the machine's IPv4 routes and adapters; empty when either
// cannot be read.
QString foreignVpnAdapter();
