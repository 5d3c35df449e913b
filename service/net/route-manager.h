// The one object through which a tunnel backend changes routing and name
// resolution for one tunnel: it captures the physical interface toward the
// server, installs and removes the server host, catch-all, site and blackhole
// routes, watches the routing table while the tunnel is up, and holds the
// adapter DNS and DNS policy of the tunnel.
//
// Destroying it removes nothing: owners undo their changes and stop the
// monitor first (the destructor still stops a running monitor, so no thread
// outlives the object).
//
// Threads: the owner's thread calls every operation; the monitor's thread
// rewrites the physical index and LUID (atomics) and reads the catch-all
// records without a lock, as owners start the monitor after those are in
// place and stop it before changing them.
#pragma once

#include "platform/netlink-routes.h"
#include "platform/socket-address.h"
#include "service/net/route-monitor.h"
#include "service/net/site-prefix.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class RouteManager
{
public:
    using NetLuid = OrvoPlatform::NetLuid;
    using RouteRow = OrvoPlatform::RouteRow;
    using SocketAddress = OrvoPlatform::SocketAddress;
    using LogSink = std::function<void(const QString&)>;

    // The monitor's notices from `notices` (the system's by default).
    explicit RouteManager(
        std::unique_ptr<RouteMonitor::NoticeSource> notices = RouteMonitor::systemNotices());
    ~RouteManager();
    RouteManager(const RouteManager&) = delete;
    RouteManager& operator=(const RouteManager&) = delete;

    // Sink of every progress line, on the thread that logs it; empty: nothing
    // is logged. Set before the monitor starts.
    void setLog(LogSink sink);

    // --- Physical interface (physical-capture.cpp) ---
    // Captures the interface the system would use toward `server` (port unused).
    // False with "GetBestInterfaceEx failed (error %1)" when no route leads there;
    // an earlier capture then stays.
    bool captureDefaultRoute(const SocketAddress& server, QString* error);
    // "ifIndex %1" once captured, else "none".
    QString physicalDescription() const;
    // Refills the local DNS servers and suffixes from the captured adapter.
    void readLocalDns();
    bool isCaptured() const { return captured; }
    // 2 or 23: the family of the last captured server, 2 before any capture.
    quint32 physicalFamily() const { return family; }
    // Any thread: the monitor moves them when the physical default moves.
    quint32 physicalIfIndex() const { return ifIndex.load(); }
    NetLuid physicalLuid() const { return luid.load(); }
    QStringList localDns() const { return localDnsServers; }
    QStringList localSuffixes() const { return localDnsSuffixes; }

    // --- Routes (route-operations.cpp) ---
    // Every add adopts an identical route of ours already present; removals
    // delete only what was recorded as installed and are harmless when there is nothing.
    bool addServerHostRoute(const SocketAddress& server, QString* error);
    void removeServerHostRoute();
    bool addCatchAllRoutes(NetLuid tunnel, QString* error);
    bool addCatchAllRoutesV6(NetLuid tunnel, QString* error);
    // Removes the DNS policy first, then every installed catch-all route.
    void removeCatchAllRoutes();
    // The adapter of the last addCatchAllRoutes call; 0 before.
    NetLuid tunnelLuid() const { return tunnel; }
    bool addSiteRoutes(const QList<SitePrefix>& prefixes, bool viaTunnel, NetLuid tunnel, QString* error);
    void removeSiteRoutes();
    int siteRouteCount() const { return int(siteRoutes.size()); }
    bool addBlackholeRoutes(NetLuid interfaceLuid, const QString& nextHop, QString* error);
    void removeBlackholeRoutes();
    // Every blackhole route of ours in the table, also those of a run that was
    // killed before it could remove them; how many went.
    static int removeStrayBlackholeRoutes();
    // The host routes (/32, /128) of ours toward these addresses, whoever of
    // ours put them there; how many went.
    static int removeStrayServerHostRoutes(const QStringList& servers);

    // --- Route monitor (route-manager.cpp) ---
    // Starts the monitor thread (true also when it already runs; the first
    // callback then stays). `onMoved` runs on the monitor thread.
    bool startRouteMonitor(std::function<void(quint32)> onMoved, QString* error);
    // Stops it and waits for its thread. Never call it from the callback.
    void stopRouteMonitor();

    // --- DNS policy: defined in dns-policy.cpp ---
    // What a backend's profile says about name resolution in the tunnel.
    struct DnsPolicyInput
    {
        QString tunnelDns;    // primaryDnsServer
        QString secondaryDns; // secondaryDnsServer, may be empty
        int sitesMode = 0;    // 0 none, 1 listed sites bypass, 2 only listed sites use the tunnel
        QStringList sites;    // splitTunnelSites
        bool killSwitch = false;
    };
    // Gives the tunnel adapter its DNS servers; an empty primary changes nothing.
    bool setAdapterDns(NetLuid tunnel, const QString& primary, const QString& secondary,
                       QString* error = nullptr);
    // Writes the NRPT rules of the tunnel (each commented "ORVO:") on a worker
    // that is waited for at most 3000 ms, then flushes the resolver cache.
    // True when no policy was needed or every rule was added.
    bool applyDnsPolicy(const DnsPolicyInput& input);
    // Removes every "ORVO:" rule, of earlier runs too, once this object has
    // applied a policy; removeCatchAllRoutes calls it first.
    void removeDnsPolicy();
    // Set when a policy went to the worker; never cleared.
    bool dnsPolicyApplied() const { return policyApplied; }
    // Stands in for what readLocalDns found (a caller that knows the local
    // resolver better, and tests without an adapter).
    void setLocalDns(const QStringList& servers, const QStringList& suffixes);
    // --- end of DNS policy ---

private:
    // Both halves of one address space, each with its installed flag.
    struct RoutePair
    {
        std::array<RouteRow, 2> rows{};
        std::array<bool, 2> installed{};
    };

    void emitLog(const QString& line) const;
    // One family's catch-all pair (false: IPv4, true: IPv6), and one half of it.
    bool addCatchAllPair(bool v6, NetLuid tunnel, QString* error);
    void removeCatchAllRoute(bool v6, int half);
    // The monitor's check, on its thread (route-operations.cpp, physical-capture.cpp).
    void repairCatchAllRoutes();
    void checkPhysicalDefault();

    LogSink log;
    bool captured = false;
    quint32 family = OrvoPlatform::FamilyV4;
    std::atomic<quint32> ifIndex{0};
    std::atomic<NetLuid> luid{0};
    NetLuid tunnel = 0;
    RoutePair catchAllV4;
    RoutePair catchAllV6;
    RoutePair blackhole;
    RouteRow serverHostRoute{};
    bool serverHostRouteInstalled = false;
    QList<RouteRow> siteRoutes;
    QStringList localDnsServers;
    QStringList localDnsSuffixes;
    bool policyApplied = false;
    std::function<void(quint32)> onPhysicalMoved;
    RouteMonitor monitor;
};

// Some interface that is neither loopback nor a tunnel holds a global unicast
// IPv6 address (2000::/3).
bool hasGlobalIpv6();
// A default route of `family` (2 or 23) lies on a usable interface: not
// loopback or tunnel, up, medium connected.
bool hasLocalNetwork(int family);
