// The WireGuard/OWG backend that runs inside the service process: one engine
// for the one server, the UDP transport pinned to the physical interface
// (awg-transport), the tunnel adapter "ORVO", the routes, DNS policy, kill
// switch and split-tunnel rules around them, and the health watchdog
// (awg-health-watchdog). This class keeps the activation and undo order; its
// packet pump thread lives in awg-pump.cpp and keeps its handshake leash as
// a pure decision (awg-leash).
//
// Threads: the owner's (activate, deactivate, status, logs), the packet pump,
// the transport's sender, the health watchdog and the route monitor's (which
// re-pins the socket). Flags read across threads are atomics; `profile` is
// written only by activate before the pump starts; the fields marked "pump"
// are set before the pump starts and then touched by the pump alone. Lock
// order: the engine's mutex, then the transport's, then the log ring's. The
// engine calls its delegate with its mutex held, so the delegate never
// re-enters it. Signals raised on worker threads go through postEvent, so
// consumers see them in order.
#pragma once

#include "service/core/logging-backend.h"
#include "service/net/kill-switch.h"
#include "service/net/route-manager.h"
#include "service/net/site-routing.h"
#include "service/net/split-tunnel-driver.h"
#include "service/wg/awg-health-watchdog.h"
#include "service/wg/awg-leash.h"
#include "service/wg/awg-timings.h"
#include "service/wg/awg-transport.h"
#include "service/wg/crypto-worker-policy.h"
#include "service/wg/engine/crypto-workers.h"
#include "service/wg/engine/engine.h"
#include "service/wg/offloads/gro-coalescer.h"
#include "service/wg/offloads/gso-splitter.h"
#include "service/wg/wintun-adapter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace OrvoPlatform {
class WaitEvent;
class WaitSet;
} // namespace OrvoPlatform

class AwgBackend : public LoggingBackend, private OrvoWg::Engine::Delegate, private AwgHealthWatchdog::Host
{
    Q_OBJECT
public:
    // Where the tunnel adapter comes from.
    using AdapterFactory = std::function<std::unique_ptr<WintunAdapter>()>;
    // Stand-ins for tests; empty factories give the system's adapter and sockets.
    struct Setup
    {
        AwgTimings timings;
        AdapterFactory adapter;
        AwgTransport::SocketFactory socket;
        // Threads beside the pump that seal and open batches carrying at
        // least `parallelBytes` (about 90 full packets, two TSO frames');
        // -1: one fewer than the cores, at most 3. They take batches only
        // while `workerPolicy` finds that they pay.
        int cryptoThreads = -1;
        size_t parallelBytes = 128 * 1024;
        CryptoWorkerTunables workerPolicy;
    };

    explicit AwgBackend(QObject* parent = nullptr);
    explicit AwgBackend(Setup setup, QObject* parent = nullptr);
    ~AwgBackend() override;
    AwgBackend(const AwgBackend&) = delete;
    AwgBackend& operator=(const AwgBackend&) = delete;

    void activate(const OrvoProto::InterfaceConfig& config) override;
    void deactivate() override;
    QJsonObject status() override;

    // Profile to engine parameters; false with the activation's error text.
    static bool buildEngineConfig(const OrvoProto::InterfaceConfig& profile, OrvoWg::EngineConfig* config,
                                  QString* error);
    // "7" -> (7,7), "10-20" -> (10,20); anything unusable -> (d,d).
    static OrvoWg::Range parseRange(const QString& text, uint32_t d);

private:
    // OrvoWg::Engine::Delegate (awg-pump.cpp): on the pump's or the
    // watchdog's thread, handshakeFailed also inside activate.
    void sendDatagram(const uint8_t* data, size_t len) override;
    void sendDatagrams(std::vector<uint8_t>* const* datagrams, size_t count) override;
    void deliverPacket(const uint8_t* data, size_t len) override;
    void handshakeComplete(bool initiator) override;
    void handshakeFailed(const char* reason) override;

    // AwgHealthWatchdog::Host: on the watchdog's thread.
    bool tunnelActive() const override;
    bool hasSession() const override;
    bool sendProbes(const QList<AwgHealthWatchdog::Probe>& probes) override;
    quint64 handshakeCount() const override;
    void requestHandshake() override;
    bool localNetworkUp() const override;
    bool planeDead() override;
    void log(const QString& line) override;

    // The one logging routine: the ring, and through it the service log file.

    // Activation and undo, on the owner's thread.
    bool openTransport(const OrvoProto::InterfaceConfig& config, QString* error);
    void resetForActivation();
    bool engageNetwork(const QStringList& v4, bool geoApplied, QString* error);
    void applyOptionalNetworkAndMonitor(const SiteRouting& sites);
    bool killSwitchSkipped() const;
    void failActivation();
    // Everything after the pump, in reverse order of activation; also run by the pump's roll-back.
    void undoTunnel();

    // The packet pump (awg-pump.cpp).
    void pumpLoop();
    // The pump's events signalled (bits by slot), 0 on timeout, -1 when the
    // wait failed or an event is missing.
    qint64 waitForWork(OrvoPlatform::WaitSet* set);
    int readAdapterPackets(); // packets (or super-segments) read
    // The pump's receive buffers, one per datagram of a batch, reused every pass.
    struct ReceivePool
    {
        static constexpr int kDatagrams = 16;
        static constexpr size_t kBytes = 65536; // holds a coalesced receive
        std::vector<uint8_t> storage = std::vector<uint8_t>(kDatagrams * kBytes);
        uint8_t* buffers[kDatagrams];
        OrvoPlatform::UdpSocket::Incoming received[kDatagrams];
        std::vector<OrvoWg::Engine::Datagram> datagrams; // the batch, coalesced receives split
        ReceivePool();
    };
    int receiveDatagrams(ReceivePool& pool); // datagrams received
    // The pump's share of busy time and its bytes over short windows, and
    // whether the crypto workers take its batches.
    struct WorkerWindow
    {
        qint64 startNs = 0;
        qint64 busyNs = 0;
        CryptoWorkerState state;
    };
    void judgeWorkers(WorkerWindow& window, qint64 nowNs);
    bool runLeash(qint64 now); // true: roll back
    void writeHeartbeat(qint64 now);
    void rollBack();

    // Delivers a signal on the owner's thread, in order, unless a later
    // activate or deactivate made it stale.
    void postEvent(std::function<void()> emitter);

    // First in, last out: every other member logs into it.
    const AwgTimings timings;
    std::unique_ptr<WintunAdapter> adapter;
    RouteManager routes;
    KillSwitch killSwitch;
    SplitTunnelDriver splitTunnel;
    OrvoWg::CryptoWorkers cryptoWorkers; // lent to the engine, so it outlives it
    const CryptoWorkerTunables workerPolicy;
    OrvoWg::Engine engine{this};
    AwgTransport transport;
    AwgHealthWatchdog watchdog;

    OrvoProto::InterfaceConfig profile;
    std::unique_ptr<OrvoPlatform::WaitEvent> stopEvent;      // tells the pump to end
    std::unique_ptr<OrvoPlatform::WaitEvent> planeDeadEvent; // the watchdog hands the roll-back to the pump
    std::thread pumpThread;
    std::atomic<bool> active{false};
    std::atomic<bool> sessionUp{false};
    std::atomic<bool> hadSession{false};
    std::atomic<bool> handshakeHold{false}; // a handshake failed with the network down
    std::atomic<bool> controlHandshakeRequest{false};
    std::atomic<bool> firstDatagramLogged{false};
    std::atomic<bool> waitFailedLogged{false};
    // Read by status() while the pump may be tearing the kill switch down.
    std::atomic<bool> killSwitchEngaged{false};
    std::atomic<qint32> flowRebindsReported{-1};
    // Bumped by every activate and deactivate: events queued by an earlier
    // activation's threads are dropped instead of reaching consumers late.
    std::atomic<quint64> generation{0};
    // Set around engine.configure on the owner's thread: a rejection then
    // fails the activation at once.
    bool configuring = false;
    bool configureRejected = false;

    // pump
    AwgLeashState leash;
    bool watchdogArmed = false;
    qint64 lastPass = 0;
    qint64 heartbeatAt = 0;
    qint64 drainLineAt = 0;
    quint64 drainDatagrams = 0;
    quint64 drainBytes = 0;
    quint64 windowBytes = 0;     // carried both ways since the worker window began
    quint64 windowSendBytes = 0; // of those, read from the adapter
    // With the adapter's offloads: super-segments read whole and split for the
    // engine, and received packets of one flow written up joined.
    std::vector<uint8_t> adapterFrame = std::vector<uint8_t>(16 + 65536);
    GsoSplitter splitter;
    OrvoWg::Engine::SendBatch sendBatch;
    const GsoSplitter::Emit toEngine = [this](const uint8_t* p, size_t n) {
        engine.queuePacket(sendBatch, p, n);
    };
    GroCoalescer coalescer{[this](const uint8_t* frame, size_t n) { adapter->sendFrame(frame, quint32(n)); }};
};
