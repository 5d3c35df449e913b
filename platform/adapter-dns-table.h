// platform/adapter-dns-table.h: the adapter DNS table. Per-adapter DNS
// settings (the DNS part of GetAdaptersAddresses, SetInterfaceDnsSettings,
// DnsFlushResolverCache) as a process-wide model:
// Linux keeps no per-interface resolver list. An interface nobody has set
// reads the servers and the first search domain of /etc/resolv.conf when it
// holds the default route (IPv4 first, then IPv6), and nothing otherwise.
#pragma once

#include "platform/netlink-links.h"
#include "platform/result.h"
#include "platform/socket-address.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

namespace OrvoPlatform {

struct AdapterDnsSettings
{
    QList<SocketAddress> servers; // adapter order
    QString suffix;               // connection-specific suffix, as configured
};

class AdapterDnsTable
{
public:
    static AdapterDnsTable& instance();

    // What the interface's resolver settings read now (set value, else seed).
    AdapterDnsSettings settings(NetLuid luid) const;
    // SetInterfaceDnsSettings with only the name servers: `nameServers` is
    // "a" or "a,b" (no blanks). Keeps the suffix. 0; 1168 when no interface
    // has that LUID; 87 when an entry is not an address.
    Result setNameServers(NetLuid luid, const QString& nameServers);
    // Replaces the interface's whole record.
    void setSettings(NetLuid luid, const AdapterDnsSettings& settings);
    // Forgets every record set so far; seeds apply again.
    void clear();

    // The resolver file the seed is read from (default /etc/resolv.conf).
    void setResolvConfPath(const QString& path);
    // Servers and suffix (first domain of the last search or domain line) of a
    // resolv.conf(5) file; while ours stands in for it, of the machine's original.
    static AdapterDnsSettings readResolvConf(const QString& path);
    // The interface that was given `server` as one of its name servers; 0 when none.
    NetLuid linkWithServer(const SocketAddress& server) const;

    // DnsFlushResolverCache: nothing to flush here; counted for the callers' tests.
    void flushResolverCache();
    int flushCount() const;

private:
    AdapterDnsTable() = default;
    bool holdsDefaultRoute(NetLuid luid) const;

    mutable QMutex mutex;
    QMap<NetLuid, AdapterDnsSettings> entries;
    QString resolvConf = QStringLiteral("/etc/resolv.conf");
    int flushes = 0;
};

} // namespace OrvoPlatform
