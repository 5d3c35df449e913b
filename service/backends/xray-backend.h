// The Xray backend: a tunnel through an Xray proxy protocol carried by two
// outside programs beside the service, the xray host (orvo-xrayhost, which
// runs v2ray on the client configuration and offers a SOCKS5 inbound on
// 127.0.0.1) and orvo-tun2socks (which makes the adapter "ORVO" and feeds its
// packets into that inbound), with the routes, DNS policy, kill switch and
// split-tunnel rules around them. A proxy-only profile gets the host and its
// SOCKS port alone. xray-backend.cpp keeps the activation order, the
// teardown, the status and the log; xray-programs.cpp starts and stops the
// two programs and waits for the adapter; the probes and the two guards are
// xray-probes and xray-health-watchdog / xray-exit-watcher.
//
// Threads: the owner's (activate, deactivate, status, logs; in the tunnel
// daemon its service main, which must outlive the programs it starts, as
// their parent-death signal is tied to it), the health watchdog, the
// tun2socks death watcher and the tun2socks log pump. `active` is cleared
// with an exchange by every teardown path, and only the path that found it
// set runs its cleanup. Lock order: teardownMutex, then the log ring's.
// guardMutex only guards the watchdog pointer and is never held with another.
#pragma once

#include "platform/netlink-links.h"
#include "platform/socket-address.h"
#include "service/backends/xray-exit-watcher.h"
#include "service/backends/xray-guard-owner.h"
#include "service/backends/xray-health-watchdog.h"
#include "service/core/logging-backend.h"
#include "service/net/kill-switch.h"
#include "service/net/route-manager.h"
#include "service/net/split-tunnel-driver.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace OrvoPlatform {
class ChildProcess;
}
class XrayOutputLog;

// Limits of the activation's waits; tests shorten the watchdog's.
struct XrayTimings
{
    int inboundMs = 5000;
    int probeMs = 12000; // before routes; 8000 with fastHandshake
    int fastProbeMs = 8000;
    int restartProbeMs = 10000; // after the host restart; 8000 with fastHandshake
    int adapterRounds = 50;
    int adapterDelayMs = 200;
    int dnsProbeMs = 6000;
    int stopMs = 5000;
    XrayWatchdogTimings watchdog;
};

class XrayBackend : public LoggingBackend, private XrayGuardOwner
{
    Q_OBJECT
public:
    static constexpr const char* kAdapterName = "ORVO";
    static constexpr const char* kAdapterAddress = "198.18.0.1";
    static constexpr int kMtu = 1420;

    struct Setup
    {
        XrayTimings timings;
        // Where orvo-xrayhost and orvo-tun2socks are; empty: beside the service.
        QString programFolder;
    };

    explicit XrayBackend(QObject* parent = nullptr);
    explicit XrayBackend(Setup setup, QObject* parent = nullptr);
    ~XrayBackend() override;
    XrayBackend(const XrayBackend&) = delete;
    XrayBackend& operator=(const XrayBackend&) = delete;

    void activate(const OrvoProto::InterfaceConfig& config) override;
    void deactivate() override;
    QJsonObject status() override;
    TunnelPermits tunnelPermits() override;

    // The server host the endpoint is resolved from: "xrayServerAddress", else
    // "serverIpv4AddrIn", replaced by "serverIpv6AddrIn" when that is set and
    // the machine has global IPv6 or no IPv4 address is given; brackets
    // dropped. Empty when the profile names none.
    static QString serverHost(const OrvoProto::InterfaceConfig& profile, bool globalIpv6);
    // The name the logs and status give the server: "xrayServerAddress", else "serverIpv4AddrIn".
    static QString serverName(const OrvoProto::InterfaceConfig& profile);
    // The client configuration for the kept profile and resolved host.
    QString writeClientConfig() const;

private:
    // XrayGuardOwner, on the guards' threads.
    bool guardActive() const override;
    bool claimTeardown() override;
    void guardLog(const QString& line) override;
    void healthCleanup() override;
    void tun2socksCleanup() override;

    // The one logging routine: the ring, and through it the service log file.

    // Activation (xray-backend.cpp), on the owner's thread.
    bool resolveEndpoint(const OrvoProto::InterfaceConfig& config, QString* error);
    bool bringUpPlane();
    void finishProxyOnly();
    bool bringUpTunnel();
    void setAdapterIpv6();
    bool engageKillSwitch(const QStringList& v4, bool geoApplied, QString* error);
    bool routeTunnel(const QStringList& v4, bool geoApplied, QString* error);
    bool restartHost(QString* error);
    void runDnsProbe();
    void startGuards();
    bool killSwitchSkipped() const;
    quint16 socksPort() const;
    int probeLimit(int normalMs) const;
    // Undo after a failure of the routed steps: everything, then 701.
    void failTunnel(const QString& line);

    // Teardown (xray-backend.cpp).
    void teardownLocked(); // teardownMutex held
    void stopWatchdog();   // never with teardownMutex held: its cleanup takes it
    // Joins the guards of an earlier tunnel and clears what an emergency
    // cleanup left for deactivate.
    void retireEarlierTunnel();

    // The outside programs (xray-programs.cpp).
    QString programPath(const char* name) const;
    QString dataPath(const char* name) const;
    bool startXrayHost(QString* error);
    bool startTun2socks(QString* error);
    // teardownMutex held: the group killed and reaped, the handle cleared.
    void stopXrayHostLocked();
    void stopTun2socksLocked(); // also disables the orphan adapter
    void stopProgramsLocked();
    void disableOrphanAdapter();
    bool hostEnded();
    bool waitForInbound(QString* error);
    bool waitForAdapter(OrvoPlatform::NetLuid* luid, QString* error);
    bool waitForAdapterIpv6(OrvoPlatform::NetLuid luid);
    quint32 hostInterfaceIndex() const;

    // First in, last out: every other member logs into it.
    const XrayTimings timings;
    const QString programFolder;
    RouteManager routes;
    KillSwitch killSwitch;
    SplitTunnelDriver splitTunnel;

    OrvoProto::InterfaceConfig profile;   // written by activate only
    OrvoPlatform::SocketAddress endpoint; // with the port, network order
    QString host;                         // the resolved host text
    bool endpointResolved = false;

    std::atomic<bool> active{false};
    std::atomic<bool> planeProven{false};
    std::atomic<OrvoPlatform::NetLuid> adapterLuid{0};

    // teardownMutex: the programs and everything network control holds
    // while a tunnel is up.
    std::mutex teardownMutex;
    std::unique_ptr<OrvoPlatform::ChildProcess> xrayHost;
    std::unique_ptr<OrvoPlatform::ChildProcess> tun2socks;
    std::unique_ptr<XrayOutputLog> tun2socksLog;
    std::thread tun2socksPump;

    std::mutex guardMutex;
    std::unique_ptr<XrayHealthWatchdog> watchdog; // guardMutex
    XrayExitWatcher exitWatcher;                  // owner's thread only
};
