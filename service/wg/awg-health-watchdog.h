// The WireGuard backend's guard against a dead tunnel: a thread that sends
// ICMP echo probes through the tunnel to the tunnel gateway (and resolver),
// falls back to a control handshake when the gateway never answers pings, and
// after three failed cycles declares the plane dead, so that the packet pump
// rolls the tunnel back. It never undoes anything itself.
//
// Threads: arm() and consumeEchoReply() run on the packet pump, stop() on the
// pump or on the owner's thread once the pump is joined, so arming and
// stopping never overlap and `thread` and `stopEvent` need no lock. The probe
// fields the pump and the watchdog thread share are atomics; the cycle state
// is the watchdog thread's alone.
#pragma once

#include "service/wg/awg-timings.h"
#include "service/wg/icmp-echo.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace OrvoPlatform {
class WaitEvent;
}

class AwgHealthWatchdog
{
public:
    using Probe = std::array<uint8_t, kIcmpProbeSize>;

    // What the watchdog needs of the tunnel it guards; called on its thread.
    class Host
    {
    public:
        virtual ~Host() = default;
        // False ends the watchdog.
        virtual bool tunnelActive() const = 0;
        virtual bool hasSession() const = 0;
        // Into the tunnel as if from the adapter; false when the send path dropped one.
        virtual bool sendProbes(const QList<Probe>& probes) = 0;
        // Completed handshakes so far, and the request that the pump start one.
        virtual quint64 handshakeCount() const = 0;
        virtual void requestHandshake() = 0;
        virtual bool localNetworkUp() const = 0;
        // Ends the tunnel and hands its roll-back to the pump; false when it
        // had ended already.
        virtual bool planeDead() = 0;
        virtual void log(const QString& line) = 0;
    };

    // What one probe cycle saw.
    struct Cycle
    {
        bool skipped = false; // a probe was dropped by the send path
        bool gatewayAnswered = false;
        bool resolverAnswered = false;
        bool controlRequested = false;
        bool controlAnswered = false;
        qint64 gatewayMs = 0;
        qint64 resolverMs = 0;
        qint64 controlMs = 0;
    };

    // What earlier cycles left behind.
    struct Memory
    {
        bool hasResolver = false;
        bool gatewayKnown = false;  // the gateway answered in the last good cycle
        bool resolverKnown = false; // the resolver has answered at least once
    };

    AwgHealthWatchdog(Host& host, const AwgTimings& timings);
    ~AwgHealthWatchdog();
    AwgHealthWatchdog(const AwgHealthWatchdog&) = delete;
    AwgHealthWatchdog& operator=(const AwgHealthWatchdog&) = delete;

    // Starts the thread for the tunnel's own address, gateway and DNS server,
    // once until stop(); without a usable address or gateway the tunnel runs
    // without a watchdog.
    void arm(const QString& deviceIpv4Address, const QString& gateway, const QString& primaryDns);
    // Ends the thread and forgets the probes; harmless when not armed.
    void stop();
    // True when the inner packet answers one of our probes: it is consumed
    // and must not reach the adapter.
    bool consumeEchoReply(const uint8_t* data, size_t len);

    // The failure a cycle shows, or an empty text for a good cycle.
    static QString cycleFailure(const Cycle& cycle, const Memory& memory);

private:
    struct Targets;
    struct State;
    void run(OrvoPlatform::WaitEvent* stop, const Targets& targets);
    bool probe(OrvoPlatform::WaitEvent* stop, const Targets& targets, State& w, Cycle* r); // false: end
    void recordGood(const Targets& targets, const Cycle& r, State& w);
    bool recordFailed(const QString& failure, State& w); // true: end
    bool pause(OrvoPlatform::WaitEvent* stop, int ms) const;

    Host& host;
    const AwgTimings timings;
    std::thread thread;
    std::unique_ptr<OrvoPlatform::WaitEvent> stopEvent; // set while armed
    std::atomic<quint16> probeId{0};                    // 0: no probe expected
    std::atomic<quint32> probeGateway{0};               // host order
    std::atomic<quint32> probeResolver{0};              // host order; 0: none
    std::atomic<quint16> gatewayEchoSeq{0};
    std::atomic<quint16> resolverEchoSeq{0};
};
