// The one object through which a tunnel backend changes routing and name
// resolution for one tunnel: it captures the physical interface toward the
// server, installs and removes the server host, catch-all, site and blackhole
// routes, watches the routing table while the tunnel is up, and holds the
// adapter DNS and DNS policy of the tunnel.
//
// Destroying it removes nothing: owners undo their changes and stop the
// monitor first (the destructor still stops a running monitor, so no thread
// outlives the object).
#pragma once

#include "platform/netlink-routes.h"
#include "platform/socket-address.h"
#include "service/net/site-prefix.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace OrvoPlatform {
class RouteChangeNotifier;
class WaitEvent;
} // namespace OrvoPlatform

class RouteManager
{
public:
    using NetLuid = OrvoPlatform::NetLuid;
    using RouteRow = OrvoPlatform::RouteRow;
    using SocketAddress = OrvoPlatform::SocketAddress;

    RouteManager();
    ~RouteManager();
    RouteManager(const RouteManager&) = delete;
    RouteManager& operator=(const RouteManager&) = delete;

    // --- Physical interface (physical-capture.cpp) ---
    // Captures the interface the system would use toward `server` (port unused).
    // False with "GetBestInterfaceEx failed (error %1)" when no route leads there;
    // an earlier capture then stays.
    bool captureDefaultRoute(const SocketAddress& server, QString* error);
    // "ifIndex %1" once captured, else "none".
    QString physicalDescription() const;
    // Refills localDns and localSuffixes from the captured adapter.
    void readLocalDns();

    // --- Routes (route-operations.cpp) ---
    // Every add adopts an identical route already present; removals delete only
    // what was recorded as installed and are harmless when there is nothing.
    bool addServerHostRoute(const SocketAddress& server, QString* error);
    void removeServerHostRoute();
    bool addCatchAllRoutes(NetLuid tunnel, QString* error);
    bool addCatchAllRoutesV6(NetLuid tunnel, QString* error);
    // Removes the DNS policy first, then every installed catch-all route.
    void removeCatchAllRoutes();
    bool addSiteRoutes(const QList<SitePrefix>& prefixes, bool viaTunnel, NetLuid tunnel, QString* error);
    void removeSiteRoutes();
    bool addBlackholeRoutes(NetLuid interfaceLuid, const QString& nextHop, QString* error);
    void removeBlackholeRoutes();

    // --- Route monitor (route-monitor.cpp) ---
    // Starts the monitor thread (true also when it already runs; the first
    // callback then stays). `onMoved` runs on the monitor thread.
    bool startRouteMonitor(std::function<void(quint32)> onMoved, QString* error);
    // Stops it and waits for its thread. Never call it from the callback.
    void stopRouteMonitor();

    // Log sink of every progress line; empty: nothing is logged.
    std::function<void(const QString&)> log;

    bool captured = false;
    quint32 physicalFamily = OrvoPlatform::FamilyV4;
    // Rewritten by the monitor thread while the owner reads them.
    std::atomic<quint32> physicalIfIndex{0};
    std::atomic<NetLuid> physicalLuid{0};
    NetLuid tunnelLuid = 0;
    std::array<RouteRow, 2> catchAllV4{};
    std::array<bool, 2> catchAllV4Installed{};
    std::array<RouteRow, 2> catchAllV6{};
    std::array<bool, 2> catchAllV6Installed{};
    std::array<RouteRow, 2> blackhole{};
    std::array<bool, 2> blackholeInstalled{};
    RouteRow serverHostRoute{};
    bool serverHostRouteInstalled = false;
    QList<RouteRow> siteRoutes;
    QStringList localDns;
    QStringList localSuffixes;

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
    bool dnsPolicyApplied = false;
    // --- end of DNS policy ---

    std::function<void(quint32)> onPhysicalMoved;
    std::thread monitorThread;
    std::unique_ptr<OrvoPlatform::WaitEvent> stopEvent;
    std::unique_ptr<OrvoPlatform::WaitEvent> changeEvent;
    std::unique_ptr<OrvoPlatform::RouteChangeNotifier> v4Notification;
    std::unique_ptr<OrvoPlatform::RouteChangeNotifier> v6Notification;
    bool monitorRunning = false;
    std::mutex monitorMutex;

private:
    void emitLog(const QString& line) const;
    // One family's catch-all pair (false: IPv4, true: IPv6), and one half of it.
    bool addCatchAllPair(bool v6, NetLuid tunnel, QString* error);
    void removeCatchAllRoute(bool v6, int half);
    // Route monitor internals (route-monitor.cpp).
    void onRouteChange();
    void monitorLoop();
    void repairCatchAllRoutes();
    void checkPhysicalDefault();
    bool createMonitorEventsLocked(QString* error); // monitorMutex held
    void closeMonitorEventsLocked();                // monitorMutex held
};

// Some interface that is neither loopback nor a tunnel holds a global unicast
// IPv6 address (2000::/3).
bool hasGlobalIpv6();
// A default route of `family` (2 or 23) lies on a usable interface: not
// loopback or tunnel, up, medium connected.
bool hasLocalNetwork(int family);
