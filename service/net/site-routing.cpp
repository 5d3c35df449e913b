#include "service/net/site-routing.h"

#include "service/net/geo-routing.h"
#include "service/net/site-list.h"

SiteRouting collectSiteRouting(const OrvoProto::InterfaceConfig& profile,
                               const std::function<void(const QString&)>& log)
{
    SiteRouting s;
    const int mode = profile.splitTunnelSitesMode;
    if (mode != 0) {
        parseSiteList(profile.splitTunnelSites, s.prefixes, &s.v4);
        log(QStringLiteral("site split mode %1: %2 prefixes, %3 v4 ips")
                .arg(mode)
                .arg(s.prefixes.size())
                .arg(s.v4.size()));
    }
    QString geoError;
    s.geoApplied = geoRoutingPrefixes(profile.geoDirectCategories, mode, s.prefixes, s.v4, &geoError);
    if (s.geoApplied) {
        log(QStringLiteral("geo-routing active (%1): plane %2 prefixes, %3 covers")
                .arg(profile.geoDirectCategories.join(QLatin1Char(',')))
                .arg(s.prefixes.size())
                .arg(s.v4.size()));
    } else if (!profile.geoDirectCategories.isEmpty() && mode != 2 && !geoError.isEmpty()) {
        log(QStringLiteral("warning: geo-routing not applied — %1").arg(geoError));
    }
    return s;
}
