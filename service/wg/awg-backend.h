// The WireGuard/OWG backend that runs inside the service process: one engine
// for the one server, a UDP socket pinned to the physical interface, the
// tunnel adapter "ORVO", and the routes, DNS policy, kill switch and
// split-tunnel rules around them. Activation and status live in
// awg-backend.cpp, the socket in awg-transport.cpp, the packet pump in
// awg-pump.cpp, the health watchdog and the roll-back in
// awg-health-watchdog.cpp.
//
// Threads: the owner's (activate, deactivate, status, logs), the packet pump,
// the datagram sender (sendNow), the health watchdog, and the route monitor's
// (onPhysicalRebind). Lock order: the engine's mutex, then the sender's queue
// or transportMutex, then logMutex. The engine calls its delegate with its
// mutex held, so the delegate never re-enters it. Signals raised on worker
// threads go through postEvent, so consumers see them in order.
#pragma once

#include "service/core/vpn-backend.h"
#include "service/net/kill-switch.h"
#include "service/net/route-manager.h"
#include "service/net/split-tunnel-driver.h"
#include "service/wg/datagram-sender.h"
#include "service/wg/engine/engine.h"
#include "service/wg/wintun-adapter.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace OrvoPlatform {
class UdpSocket;
class WaitEvent;
} // namespace OrvoPlatform

// Our tunables around the protocol's own timers. Tests shorten them; the
// service runs the defaults.
struct AwgTimings
{
    int leashSeconds = 15;
    int fastLeashSeconds = 8;
    QList<int> rebindSeconds{4, 8, 12};
    QList<int> fastRebindSeconds{3, 6};
    qint64 suspendGapMs = 15000;
    qint64 noNetworkLimitMs = 600000;
    int pumpWaitMs = 1000;
    qint64 heartbeatMs = 5000;
    qint64 drainLineMs = 5000;
    qint64 dropLineMs = 5000;
    int sendRetryMs = 12;
    int watchdogNormalMs = 10000;
    int watchdogSilentGatewayMs = 30000;
    int watchdogAfterFailureMs = 2000;
    int probeWindowMs = 5000;
    int controlHandshakeAfterMs = 2000;
    int probePollMs = 50;
};

class AwgBackend : public VpnBackend, public OrvoWg::Engine::Delegate
{
    Q_OBJECT
public:
    explicit AwgBackend(QObject* parent = nullptr);
    ~AwgBackend() override;
    AwgBackend(const AwgBackend&) = delete;
    AwgBackend& operator=(const AwgBackend&) = delete;

    void activate(const OrvoProto::InterfaceConfig& config) override;
    void deactivate() override;
    QJsonObject status() override;
    QString logs() override;
    void cleanLogs() override;

    // OrvoWg::Engine::Delegate
    void sendDatagram(const uint8_t* data, size_t len) override;
    void deliverPacket(const uint8_t* data, size_t len) override;
    void handshakeComplete(bool initiator) override;
    void handshakeFailed(const char* reason) override;

    // The one logging routine: ring of 512 bare lines plus the service log file.
    void appendLog(const QString& line);

    // Profile to engine parameters; false with the activation's error text.
    static bool buildEngineConfig(const OrvoProto::InterfaceConfig& profile, OrvoWg::EngineConfig* config,
                                  QString* error);
    // "7" -> (7,7), "10-20" -> (10,20); anything unusable -> (d,d).
    static OrvoWg::Range parseRange(const QString& text, uint32_t d);

    AwgTimings timings;

    // State shared by the owner, the pump, the watchdog and the route monitor.
    WintunAdapter adapter;
    RouteManager routes;
    KillSwitch killSwitch;
    SplitTunnelDriver splitTunnel;
    OrvoWg::Engine engine{this};
    OrvoProto::InterfaceConfig profile;
    std::unique_ptr<OrvoPlatform::UdpSocket> udpSocket; // transportMutex
    std::mutex transportMutex;
    std::unique_ptr<OrvoPlatform::WaitEvent> socketEvent; // readable udpSocket; pump-owned while it runs
    OrvoPlatform::SocketAddress serverEndpoint;
    std::atomic<bool> active{false};
    std::atomic<bool> sessionUp{false};
    qint64 leashStart = 0;
    std::unique_ptr<OrvoPlatform::WaitEvent> stopEvent;
    std::unique_ptr<OrvoPlatform::WaitEvent> planeDeadEvent;
    std::thread pumpThread;
    qint64 heartbeatAt = 0;
    qint64 drainLineAt = 0;
    quint64 drainDatagrams = 0;
    quint64 drainBytes = 0;
    qint64 dropLineAt = 0; // transportMutex
    std::atomic<quint64> sendDropped{0};
    std::atomic<quint64> sendRecovered{0};
    std::atomic<bool> hadSession{false};
    qint64 lastPass = 0;
    bool pumpSawSession = false; // pump only
    qint64 netDownSince = 0;
    std::atomic<bool> handshakeHold{false};
    std::atomic<qint32> flowRebinds{0};
    std::atomic<qint32> flowRebindsReported{-1};
    std::atomic<bool> waitFailedLogged{false};
    std::atomic<bool> firstDatagramLogged{false};
    std::atomic<OrvoPlatform::WaitEvent*> watchdogStopEvent{nullptr};
    std::thread watchdogThread;
    std::atomic<bool> watchdogArmed{false};
    std::atomic<quint16> probeId{0};
    std::atomic<quint32> probeGateway{0};
    std::atomic<quint32> probeResolver{0};
    std::atomic<quint16> gatewayEchoSeq{0};
    std::atomic<quint16> resolverEchoSeq{0};
    std::atomic<bool> controlHandshakeRequest{false};
    std::mutex logMutex;
    QStringList logRing; // logMutex

    // Sends the engine's datagrams beside the pump (sendNow on its thread).
    DatagramSender sender{[this](const uint8_t* data, size_t len) { sendNow(data, len); }};

    // Read by status() while the pump may be tearing the kill switch down.
    std::atomic<bool> killSwitchEngaged{false};
    // Bumped by every activate and deactivate: events queued by an earlier
    // activation's threads are dropped instead of reaching consumers late.
    std::atomic<quint64> generation{0};
    // Set around engine.configure: a rejection then fails the activation at once.
    bool configuring = false;
    bool configureRejected = false;

    // awg-transport.cpp
    bool openTransport(const OrvoProto::InterfaceConfig& config, QString* error);
    void closeSocket();
    void pinSocketToInterface(OrvoPlatform::UdpSocket* socket, quint32 ifIndex); // transportMutex held
    void repinSocket(quint32 ifIndex);
    void onPhysicalRebind(quint32 ifIndex);
    bool rebindFlow();
    bool bindSocketEventLocked(); // transportMutex held
    void sendNow(const uint8_t* data, size_t len);
    void noteDropLocked(int error); // transportMutex held

    // awg-pump.cpp
    void pumpLoop();
    void receiveDatagrams(uint8_t* buffer);
    void readAdapterPackets();
    bool runLeash(qint64 now); // true: roll back
    void writeHeartbeat(qint64 now);
    void rollBack();

    // awg-health-watchdog.cpp
    void startHealthWatchdog();
    // What the watchdog thread is given, what it keeps across cycles, and what one cycle saw.
    struct ProbeTargets;
    struct WatchState;
    struct ProbeCycle;
    void healthWatchdogLoop(OrvoPlatform::WaitEvent* stop, const ProbeTargets& targets);
    bool runProbeCycle(OrvoPlatform::WaitEvent* stop, const ProbeTargets& targets, WatchState& w,
                       ProbeCycle* r); // false: the watchdog ends
    void recordGoodCycle(const ProbeTargets& targets, const ProbeCycle& r, WatchState& w);
    bool recordFailedCycle(const QString& failure, WatchState& w); // true: the watchdog ends
    void stopHealthWatchdog();
    void undoTunnel();
    void teardown();

    // Delivers a signal on the owner's thread, in order, unless a later
    // activate or deactivate made it stale.
    void postEvent(std::function<void()> emitter);

private:
    void failActivation();
    void applySites(QList<SitePrefix>* prefixes, QStringList* v4, bool* geoApplied);
    bool engageNetwork(const QStringList& v4, bool geoApplied, QString* error);
    void applyOptionalNetwork(const QList<SitePrefix>& prefixes, bool geoApplied);
    bool killSwitchSkipped() const;
    void resetForActivation();
};

// Now on the monotonic clock that keeps counting through suspend, in ms.
qint64 awgNowMs();
