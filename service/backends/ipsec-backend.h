// The IKEv2 backend: a tunnel over IKEv2 with EAP-MSCHAPv2 through the
// system's own IKEv2 client (here the private strongSwan instance of the
// platform layer), with the routes, DNS policy, kill switch and split-tunnel
// rules around it. Activation, teardown, status and the log live in
// ipsec-backend.cpp; the CA, entry, dial, miniport and hang-up steps in
// ipsec-dial.cpp; the session watch in ipsec-session-watch.cpp.
//
// Threads: the daemon's service-main thread (activate, deactivate, status,
// logs), the dialler's thread (the dial notifier, which only writes the
// atomic dial state) and the session watch. Running and tunnel up are atomic;
// whoever clears running first owns the teardown, and teardownMutex keeps two
// teardowns apart. Lock order: teardownMutex, then rasMutex, then the log's.
#pragma once

#include "platform/ipsec-ca-store.h"
#include "platform/ipsec-dialer.h"
#include "platform/ipsec-miniport.h"
#include "platform/socket-address.h"
#include "service/core/logging-backend.h"
#include "service/net/kill-switch.h"
#include "service/net/route-manager.h"
#include "service/net/split-tunnel-driver.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Timings of the dial, the miniport wait and the watch; tests shorten some.
struct IpsecTimings
{
    int dialLimitMs = 45000;
    int dialPollMs = 50;
    int miniportRounds = 50;
    int miniportDelayMs = 200;
    int watchPeriodMs = 2000;
    int badChecksToDrop = 5;
    int hangUpPolls = 100;
    int hangUpPollMs = 50;
    int dnsProbeMs = 6000;
};

class IpsecBackend : public LoggingBackend
{
    Q_OBJECT
public:
    static constexpr const char* kEntryName = "ORVO IPsec";
    static constexpr int kLogLines = 500;
    static constexpr quint16 kIkePort = 500;
    static constexpr quint32 kIfTypePpp = 23;

    explicit IpsecBackend(QObject* parent = nullptr);
    // Tests hand in a dialler of their own (the platform's by default) and the
    // instance folder of the CA store (empty: the dialler's default).
    explicit IpsecBackend(std::unique_ptr<OrvoPlatform::IpsecDialer> dialer, const QString& folder = {},
                          QObject* parent = nullptr);
    ~IpsecBackend() override;
    IpsecBackend(const IpsecBackend&) = delete;
    IpsecBackend& operator=(const IpsecBackend&) = delete;

    void activate(const OrvoProto::InterfaceConfig& config) override;
    void deactivate() override;
    QJsonObject status() override;
    TunnelPermits tunnelPermits() override;

    // The profile's server must be an IPv4 address as inet_addr reads it.
    bool checkServerAddress(const OrvoProto::InterfaceConfig& config, QString* error);
    // inet_addr(3): one to four parts, each decimal, octal (leading 0) or hex
    // (0x); the last part fills the remaining bytes. 255.255.255.255 is
    // refused, as it is the function's failure value. `address` in host order.
    static bool parseInetAddr(const QString& text, quint32* address);
    // The miniport among `adapters` (only those up): the first named like the
    // entry (description, else friendly name), else the last described as
    // "IKEv2", else the only PPP adapter; 0 when none.
    static quint64 chooseMiniport(const QList<OrvoPlatform::AdapterEntry>& adapters,
                                  const QString& entryName);
    // FormatMessage for a dial error.
    static QString systemErrorText(int code);

    IpsecTimings timings;
    RouteManager routes;
    KillSwitch killSwitch;
    SplitTunnelDriver splitTunnel;

private:
    // ipsec-backend.cpp
    bool engageKillSwitch(const QStringList& v4, bool geoApplied, QString* error);
    void runDnsProbe();
    void failActivation(const QString& error);
    void teardown();
    bool bringUpTunnel(QString* error);
    bool routeTunnel();
    void sweepEarlierRun();

    // ipsec-dial.cpp
    bool installCa(const OrvoProto::InterfaceConfig& config, QString* error);
    void removeCa();
    bool createVpnEntry(const OrvoProto::InterfaceConfig& config, QString* error);
    bool dial(const OrvoProto::InterfaceConfig& config, QString* error);
    quint64 waitForMiniport(QString* error);
    void hangUp();

    // ipsec-session-watch.cpp
    void startSessionWatch();
    void sessionWatch();
    void stopSessionWatch();
    bool interfaceUp() const;

    std::unique_ptr<OrvoPlatform::IpsecDialer> dialer;
    OrvoPlatform::IpsecCaStore caStore;
    const QString entryName;
    OrvoPlatform::SocketAddress serverEndpoint; // port 500, network order
    bool serverValid = false;
    QString serverAddress;
    QString caCertificate;
    OrvoProto::InterfaceConfig profile;
    std::atomic<bool> running{false};
    std::atomic<bool> tunnelUp{false};
    std::atomic<quint64> tunnelLuid{0};
    std::atomic<bool> luidValid{false};

    // Dial state, written by the dialler's notifier.
    std::atomic<bool> dialDone{false};
    std::atomic<int> dialError{0};
    std::atomic<int> dialState{0};
    std::mutex rasMutex;
    quint32 connection = 0; // rasMutex

    std::mutex teardownMutex;

    std::mutex watchMutex; // guards watchStop, with watchWake
    std::condition_variable watchWake;
    bool watchStop = false;
    std::thread watchThread;
};
