// The OpenVPN backend: Debian's openvpn on the TUN adapter "ORVO-OVPN", either
// over UDP straight to the server ("udp direct") or over TCP to a local
// forwarding port of the xray host, which carries it inside a VLESS Reality
// connection ("tcp reality"), with the routes, DNS policy, kill switch and
// split-tunnel rules around it. Activation, teardown, status and the log live
// in openvpn-backend.cpp; the two configurations and program starts in
// openvpn-config.cpp; the adapter in openvpn-adapter.cpp; the process
// watchdog in openvpn-watchdog.cpp.
//
// Threads: the owner's (activate, deactivate, status, logs; it also starts the
// programs, whose parent-death signal is tied to it) and the watchdog's. The
// atomic `active` decides which of them tears down; every teardown runs under
// teardownMutex; the log ring's lock may be taken inside it, never the reverse.
#pragma once

#include "platform/socket-address.h"
#include "service/core/logging-backend.h"
#include "service/net/kill-switch.h"
#include "service/net/route-manager.h"
#include "service/net/site-routing.h"
#include "service/net/split-tunnel-driver.h"

#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace OrvoPlatform {
class ChildProcess;
class WaitEvent;
} // namespace OrvoPlatform

class OpenVpnBackend : public LoggingBackend
{
    Q_OBJECT
public:
    static constexpr const char* kAdapterName = "ORVO-OVPN";

    explicit OpenVpnBackend(QObject* parent = nullptr);
    ~OpenVpnBackend() override;
    OpenVpnBackend(const OpenVpnBackend&) = delete;
    OpenVpnBackend& operator=(const OpenVpnBackend&) = delete;

    void activate(const OrvoProto::InterfaceConfig& config) override;
    void deactivate() override;
    QJsonObject status() override;
    TunnelPermits tunnelPermits() override;
    // "udp direct" when "ovpnTransport" is exactly "udp", else "tcp reality".
    static bool isUdpDirect(const OrvoProto::InterfaceConfig& p);
    // The client configuration for openvpn; false with the reason when a
    // profile value could add a directive (then nothing may be written).
    static bool buildOvpnConfig(const OrvoProto::InterfaceConfig& p, const QString& serverHost, QString* text,
                                QString* error);
    // The xray host's configuration of the Reality transport, two-space indented.
    static QString buildRealityConfig(const OrvoProto::InterfaceConfig& p, const QString& serverHost);

    // Program data files.
    static QString ovpnConfigPath();    // orvo-ovpn.ovpn
    static QString ovpnLogPath();       // ovpn-run.log
    static QString realityConfigPath(); // xray-openvpn.json
    static QString realityLogPath();    // xray-openvpn-host.log

    // The adapter (openvpn-adapter.cpp).
    static bool ovpnAdapterExists(OrvoPlatform::NetLuid* luid = nullptr);
    bool listAdapters();
    bool ensureAdapter(QString* error);
    void flushAdapterAddresses();
    bool waitForAdapter(OrvoPlatform::NetLuid* luid, QString* error);
    bool waitForAdapterIpv6(OrvoPlatform::NetLuid luid);
    void disableOrphanAdapter();

    // The programs (openvpn-config.cpp). Debian's openvpn, and the xray host
    // beside the service; tests point them elsewhere.
    QString openVpnProgram = QStringLiteral("/usr/sbin/openvpn");
    QString xrayHostProgram;
    bool startOpenVpn(QString* error);
    bool startXrayHost(QString* error);
    // Kill the program's group, reap it and drop the handle; teardownMutex held.
    void stopOpenVpn();
    void stopXrayHost();
    bool waitForInitComplete(QString* error);

    // The pid of the running openvpn, 0 when none.
    qint64 openVpnPid() const;

private:
    bool resolveEndpoint(QString* error);
    bool startTransport(QString* error);
    bool engageNetwork(const SiteRouting& sites, QString* error);
    bool runIpv6Step(QString* error);
    void runDnsProbe();
    void goLive();
    void teardownLocked(); // teardownMutex held
    void failStart(const QString& error, bool stopPrograms);
    static QString logTail(const QString& path);

    // openvpn-watchdog.cpp
    void startWatchdog();
    void watchdogLoop(std::shared_ptr<OrvoPlatform::WaitEvent> stop, QList<int> exits, bool hostPresent);
    void emergencyCleanup();
    void stopWatchdog();
    void postFailure();

    RouteManager routes;
    KillSwitch killSwitch;
    SplitTunnelDriver splitTunnel;
    // Set and cleared under teardownMutex once the watchdog may run.
    std::unique_ptr<OrvoPlatform::ChildProcess> openvpn;
    std::unique_ptr<OrvoPlatform::ChildProcess> xrayHost;
    OrvoPlatform::SocketAddress serverEndpoint;
    QString serverHost;
    bool endpointResolved = false;
    OrvoPlatform::NetLuid adapterLuid = 0;
    QString ovpnText; // the built configuration, written by startOpenVpn
    std::atomic<bool> active{false};
    OrvoProto::InterfaceConfig profile;
    mutable std::mutex teardownMutex;
    std::thread watchdogThread;
    std::shared_ptr<OrvoPlatform::WaitEvent> watchdogStop;
};
