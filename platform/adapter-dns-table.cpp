#include "platform/adapter-dns-table.h"

#include "platform/error-codes.h"
#include "platform/netlink-routes.h"
#include "platform/resolv-conf-file.h"

#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>

namespace OrvoPlatform {

AdapterDnsTable& AdapterDnsTable::instance()
{
    static AdapterDnsTable table;
    return table;
}

AdapterDnsSettings AdapterDnsTable::settings(NetLuid luid) const
{
    QString path;
    {
        QMutexLocker lock(&mutex);
        const auto it = entries.constFind(luid);
        if (it != entries.constEnd()) return *it;
        path = resolvConf;
    }
    return holdsDefaultRoute(luid) ? readResolvConf(path) : AdapterDnsSettings();
}

Result AdapterDnsTable::setNameServers(NetLuid luid, const QString& nameServers)
{
    quint32 index = 0;
    if (const int rc = NetlinkLinks::luidToIndex(luid, &index)) return rc;
    AdapterDnsSettings next = settings(luid);
    next.servers.clear();
    for (const QString& text : nameServers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        SocketAddress a;
        if (!SocketAddress::parse(text, &a)) return OrvoError::InvalidParameter;
        next.servers.append(a);
    }
    setSettings(luid, next);
    return OrvoError::Success;
}

void AdapterDnsTable::setSettings(NetLuid luid, const AdapterDnsSettings& settings)
{
    QMutexLocker lock(&mutex);
    entries.insert(luid, settings);
}

void AdapterDnsTable::clear()
{
    QMutexLocker lock(&mutex);
    entries.clear();
}

void AdapterDnsTable::setResolvConfPath(const QString& path)
{
    QMutexLocker lock(&mutex);
    resolvConf = path;
}

AdapterDnsSettings AdapterDnsTable::readResolvConf(const QString& path)
{
    AdapterDnsSettings result;
    const QByteArray content = ResolvConfFile(path).machineContent();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QByteArray& line : content.split('\n')) {
        const QStringList words = QString::fromUtf8(line).simplified().split(blanks);
        if (words.size() < 2) continue;
        SocketAddress a;
        if (words[0] == QLatin1String("nameserver") && SocketAddress::parse(words[1], &a))
            result.servers.append(a);
        else if (words[0] == QLatin1String("search") || words[0] == QLatin1String("domain"))
            result.suffix = words[1];
    }
    return result;
}

NetLuid AdapterDnsTable::linkWithServer(const SocketAddress& server) const
{
    QMutexLocker lock(&mutex);
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        if (it->servers.contains(server)) return it.key();
    return 0;
}

void AdapterDnsTable::flushResolverCache()
{
    QMutexLocker lock(&mutex);
    ++flushes;
}

int AdapterDnsTable::flushCount() const
{
    QMutexLocker lock(&mutex);
    return flushes;
}

bool AdapterDnsTable::holdsDefaultRoute(NetLuid luid) const
{
    for (const quint16 family : {quint16(FamilyV4), quint16(FamilyV6)}) {
        QList<RouteRow> routes;
        if (NetlinkRoutes::list(family, &routes) != 0) continue;
        const RouteRow* best = nullptr;
        for (const RouteRow& r : routes) {
            if (r.prefixLength == 0 && (!best || r.metric < best->metric)) best = &r;
        }
        if (best) return best->interfaceLuid == luid;
    }
    return false;
}

} // namespace OrvoPlatform
