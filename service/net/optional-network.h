// The steps after a tunnel's routes whose failure is only a warning, the
// same for every backend: the tunnel adapter's DNS servers, the DNS policy,
// the split tunnel's application rules and the site routes.
#pragma once

#include "common/interface-config.h"
#include "platform/netlink-links.h"
#include "service/net/site-routing.h"

#include <QString>

#include <functional>

class RouteManager;
class SplitTunnelDriver;

// `tunnel` is the adapter the DNS servers and site routes go to;
// `killSwitch` whether the DNS policy may count on a kill switch standing.
// Each failure goes to `log` as a warning and the next step still runs.
void applyOptionalNetwork(RouteManager& routes, SplitTunnelDriver& splitTunnel,
                          const OrvoProto::InterfaceConfig& profile, OrvoPlatform::NetLuid tunnel,
                          const SiteRouting& sites, bool killSwitch,
                          const std::function<void(const QString&)>& log);
