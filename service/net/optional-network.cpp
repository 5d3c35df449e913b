/*
 * Applies a profile's DNS servers, DNS policy, application rules and site routes in that order,
 * once the tunnel's adapter exists. A failed step does not end the function, and an empty primary
 * DNS server or a split tunnel mode of 0 skips the step concerned.
 */
#include "service/net/optional-network.h"

#include "service/net/route-manager.h"
#include "service/net/split-tunnel-driver.h"

void applyOptionalNetwork(RouteManager& routes, SplitTunnelDriver& splitTunnel,
                          const OrvoProto::InterfaceConfig& profile, OrvoPlatform::NetLuid tunnel,
                          const SiteRouting& sites, bool killSwitch,
                          const std::function<void(const QString&)>& log)
{
    const int mode = profile.splitTunnelSitesMode;
    QString error;
    if (!profile.primaryDnsServer.isEmpty() &&
        !routes.setAdapterDns(tunnel, profile.primaryDnsServer, profile.secondaryDnsServer, &error))
        log(QStringLiteral("warning: DNS not applied — %1").arg(error));
    RouteManager::DnsPolicyInput dns;
    dns.tunnelDns = profile.primaryDnsServer;
    dns.secondaryDns = profile.secondaryDnsServer;
    dns.sitesMode = mode;
    dns.sites = profile.splitTunnelSites;
    dns.killSwitch = killSwitch;
    routes.applyDnsPolicy(dns);
    if (profile.splitTunnelMode != 0 &&
        !splitTunnel.applyRules(profile.splitTunnelMode, profile.splitTunnelApps, routes.physicalIfIndex(),
                                &error))
        log(QStringLiteral("warning: split tunnel not applied — %1").arg(error));
    // Geo prefixes need routes even in mode 0. Mode 2 sends the prefixes through the tunnel; mode
    // 1, and mode 0 with geo prefixes, passes false for it.
    if ((mode != 0 || sites.geoApplied) && !routes.addSiteRoutes(sites.prefixes, mode == 2, tunnel, &error))
        log(QStringLiteral("warning: site routes not applied — %1").arg(error));
}
