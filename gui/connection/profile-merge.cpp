#include "gui/connection/profile-merge.h"

#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/protocol-planes.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QTcpServer>

namespace {

QJsonArray textArray(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

void overlayPlane(QJsonObject& profile)
{
    QJsonObject planed;
    if (withPlane(profile, protocolOf(profile), planed)) profile = planed;
}

void writePreferences(QJsonObject& p, const ConnectionSettings& s)
{
    p.insert(QStringLiteral("splitTunnelMode"), s.appSplit.enabled ? s.appSplit.mode : 0);
    p.insert(QStringLiteral("splitTunnelApps"), textArray(s.appSplit.apps));
    p.insert(QStringLiteral("splitTunnelSites"), textArray(s.splitSites));
    p.insert(QStringLiteral("splitTunnelSitesMode"), s.splitSitesEnabled ? s.splitSitesMode : 0);
    QStringList geo;
    if (s.geoRoutingEnabled)
        geo = s.geoCategories.isEmpty() ? QStringList{QStringLiteral("ru")} : s.geoCategories;
    p.insert(QStringLiteral("geoDirectCategories"), textArray(geo));
    p.insert(QStringLiteral("killSwitchEnabled"), s.killSwitchEnabled);
    p.insert(QStringLiteral("killSwitchDnsExceptions"), textArray(s.killSwitchDnsExceptions));
    p.insert(QStringLiteral("xrayFragmentEnabled"), s.fragmentEnabled);
    p.insert(QStringLiteral("proxyOnly"), s.proxyOnly);
}

void writeDns(QJsonObject& p, const ConnectionSettings& s)
{
    if (!s.dnsOverrideEnabled) return;
    const QString primary = s.dnsPrimary.trimmed();
    const QString secondary = s.dnsSecondary.trimmed();
    if (!primary.isEmpty()) p.insert(QStringLiteral("primaryDnsServer"), primary);
    if (!secondary.isEmpty()) p.insert(QStringLiteral("secondaryDnsServer"), secondary);
}

bool usesSocksPort(const QJsonObject& p)
{
    return p.value(QLatin1String("protocol")).toString() == QLatin1String("xray") ||
           p.contains(QLatin1String("xrayUuid"));
}

void moveBusySocksPort(QJsonObject& p, const MergeEnvironment& env)
{
    const QJsonValue stored = p.value(QLatin1String("xraySocksPort"));
    const int port = stored.isDouble() ? stored.toInt() : kDefaultSocksPort;
    const auto portFree = env.portFree ? env.portFree : loopbackPortFree;
    if (portFree(port)) return;
    int chosen = port;
    for (int next = port + 1; next <= port + kSocksPortTries; ++next) {
        if (portFree(next)) {
            chosen = next;
            break;
        }
    }
    p.insert(QStringLiteral("xraySocksPort"), chosen);
    if (env.bootLog) env.bootLog(QStringLiteral("connect: socks port %1 busy -> %2").arg(port).arg(chosen));
}

} // namespace

bool loopbackPortFree(int port)
{
    if (port < 1 || port > 65535) return false;
    QTcpServer probe;
    const bool free = probe.listen(QHostAddress::LocalHost, quint16(port));
    probe.close();
    return free;
}

void mergeConnectionSettings(QJsonObject& profile, const ConnectionSettings& settings,
                             const MergeEnvironment& environment)
{
    overlayPlane(profile);
    writePreferences(profile, settings);
    writeDns(profile, settings);
    if (usesSocksPort(profile)) moveBusySocksPort(profile, environment);
}
