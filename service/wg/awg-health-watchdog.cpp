/*
 * Checks in cycles whether a tunnel still carries traffic, and reports it dead when it does not.
 * Each cycle sends echo probes through the host, then polls two atomics in which consumeEchoReply,
 * on the packet pump, leaves the sequence number of the latest answer. cycleFailure turns what was
 * seen into a verdict, and recordGood or recordFailed carries it into the state that sets the next
 * wait. A cycle with no session or with a dropped probe counts neither way. The thread lives
 * between arm and stop, and stop joins it before freeing the event it waits on.
 */
#include "service/wg/awg-health-watchdog.h"

#include "platform/wait-event.h"

#include <QCoreApplication>
#include <QtEndian>

using OrvoPlatform::WaitEvent;

// What the thread is given when it starts.
struct AwgHealthWatchdog::Targets
{
    quint32 own = 0; // host order, as every address here
    quint32 gateway = 0;
    quint32 resolver = 0; // 0: none
    quint16 identifier = 0;
    QString resolverText;
};

// What the thread keeps across cycles.
struct AwgHealthWatchdog::State
{
    Memory memory;
    quint16 sequence = 0; // never 0 once used
    // Failed cycles since the last good one; skipped cycles and gaps without a session leave it
    // unchanged.
    int failures = 0;
    bool lastFailed = false;
    // Counts good cycles in a row without a gateway echo, so it grows only while a handshake or
    // the resolver vouches for the path.
    int gatewayMisses = 0;
    int resolverMisses = 0;
    // When the hold for a missing local network began; 0 means no hold.
    qint64 holdStart = 0;
    bool firstAnswerLogged = false;
    bool controlFallbackLogged = false;
    bool gatewaySilentLogged = false;
    bool resolverSilentLogged = false;
};

AwgHealthWatchdog::AwgHealthWatchdog(Host& host, const AwgTimings& timings) : host(host), timings(timings) {}

AwgHealthWatchdog::~AwgHealthWatchdog()
{
    // Destroying a std::thread that is still joinable would terminate the process.
    stop();
}

void AwgHealthWatchdog::arm(const QString& deviceIpv4Address, const QString& gatewayText,
                            const QString& primaryDns)
{
    if (stopEvent) return;
    quint32 own = 0, gateway = 0, resolver = 0;
    if (!parseIpv4HostOrder(deviceIpv4Address.section(QLatin1Char('/'), 0, 0), &own) ||
        !parseIpv4HostOrder(gatewayText, &gateway) || gateway == 0) {
        host.log(QStringLiteral("health watchdog: no v4 tunnel address — passive"));
        return;
    }
    QString resolverText;
    // A DNS server at the gateway's own address counts as none, because consumeEchoReply matches
    // the gateway first and would never credit the resolver.
    if (parseIpv4HostOrder(primaryDns, &resolver) && resolver != gateway)
        resolverText = primaryDns.trimmed();
    else
        resolver = 0;
    const quintptr self = reinterpret_cast<quintptr>(this);
    quint16 id =
        quint16((quint64(QCoreApplication::applicationPid()) << 9) ^ (self >> 3) ^ quint64(awgNowMs()));
    // 0 is reserved for "no probe expected", so an identifier that comes out as 0 is replaced.
    if (id == 0) id = 0x4F52;
    auto stop = WaitEvent::create(WaitEvent::Reset::Manual);
    if (!stop) {
        host.log(QStringLiteral("health watchdog: no stop event — passive"));
        return;
    }
    probeGateway = gateway;
    probeResolver = resolver;
    gatewayEchoSeq = 0;
    resolverEchoSeq = 0;
    // Stored last: until it is non-zero consumeEchoReply ignores every packet, so no reply is
    // matched against half-set addresses.
    probeId = id;
    host.log(QStringLiteral("health watchdog armed: gateway %1%2")
                 .arg(gatewayText.trimmed(),
                      resolver ? QStringLiteral(", resolver %1").arg(resolverText) : QString()));
    if (thread.joinable()) thread.join();
    stopEvent = std::move(stop);
    const Targets targets{own, gateway, resolver, id, resolverText};
    // The thread borrows the event as a raw pointer and owns a copy of the targets.
    thread = std::thread([this, event = stopEvent.get(), targets] { run(event, targets); });
}

void AwgHealthWatchdog::stop()
{
    // Cleared even when not armed; from here on echo replies are no longer consumed.
    probeId = 0;
    if (!stopEvent) return;
    stopEvent->set();
    if (thread.joinable()) thread.join();
    stopEvent.reset();
}

bool AwgHealthWatchdog::consumeEchoReply(const uint8_t* data, size_t len)
{
    // 28 bytes are the 20-byte IPv4 header plus the 8-byte ICMP echo header: protocol at byte 9,
    // type at 20 (0 is an echo reply), identifier at 24, sequence at 26.
    const quint16 id = probeId.load();
    // Only an option-less IPv4 header puts the ICMP fields at these offsets.
    if (id == 0 || len < 28 || data[0] != 0x45 || data[9] != 1 || data[20] != 0 ||
        qFromBigEndian<quint16>(data + 24) != id)
        return false;
    const quint32 source = qFromBigEndian<quint32>(data + 12);
    const quint16 sequence = qFromBigEndian<quint16>(data + 26);
    if (source == probeGateway.load())
        gatewayEchoSeq = sequence;
    else if (source != 0 && source == probeResolver.load())
        resolverEchoSeq = sequence;
    // A reply with our identifier from another source is consumed too, but credits neither target.
    return true;
}

QString AwgHealthWatchdog::cycleFailure(const Cycle& r, const Memory& m)
{
    // Once the gateway has answered, its silence alone fails the cycle, even if the resolver
    // replied.
    if (!r.gatewayAnswered && m.gatewayKnown)
        return QStringLiteral("the tunnel gateway is silent (server unreachable or blocked)");
    if (!r.gatewayAnswered && !r.controlAnswered && !r.resolverAnswered)
        return QStringLiteral("the tunnel gateway is silent and a control handshake gets no answer");
    // A resolver that has never answered may simply ignore pings, so its silence is no failure.
    if (r.gatewayAnswered && m.hasResolver && !r.resolverAnswered && m.resolverKnown)
        return QStringLiteral("the tunnel path is up but nothing behind the server answers");
    return QString();
}

// Sleeps up to `ms` on the stop event; false when the watchdog must end.
bool AwgHealthWatchdog::pause(WaitEvent* stop, int ms) const
{
    // Index 0 is the stop event; a wait of 0 ms only polls it.
    if (WaitEvent::waitAny({stop}, ms) == 0) return false;
    return host.tunnelActive();
}

void AwgHealthWatchdog::run(WaitEvent* stop, const Targets& targets)
{
    State w;
    w.memory.hasResolver = targets.resolver != 0;
    for (bool first = true;; first = false) {
        // The first cycle starts at once, and a failure takes precedence over the silent-gateway
        // pace.
        const int wait = first                  ? 0
                         : w.lastFailed         ? timings.watchdogAfterFailureMs
                         : w.gatewayMisses >= 3 ? timings.watchdogSilentGatewayMs
                                                : timings.watchdogNormalMs;
        if (!pause(stop, wait)) return;
        if (!host.hasSession()) continue;
        Cycle r;
        if (!probe(stop, targets, w, &r)) return;
        if (r.skipped) continue; // neither good nor failed
        const QString failure = cycleFailure(r, w.memory);
        w.lastFailed = !failure.isEmpty();
        if (failure.isEmpty())
            recordGood(targets, r, w);
        else if (recordFailed(failure, w))
            return;
    }
}

bool AwgHealthWatchdog::probe(WaitEvent* stop, const Targets& targets, State& w, Cycle* r)
{
    w.sequence = quint16(w.sequence + 1);
    // After 65535 the number wraps to 1, since 0 is what arm puts in the echo fields and would
    // match without any reply.
    if (w.sequence == 0) w.sequence = 1;
    QList<Probe> probes{buildIcmpEchoProbe(targets.own, targets.gateway, targets.identifier, w.sequence)};
    if (targets.resolver)
        probes << buildIcmpEchoProbe(targets.own, targets.resolver, targets.identifier, w.sequence);
    r->skipped = !host.sendProbes(probes);
    const qint64 start = awgNowMs();
    quint64 handshakesBefore = 0;
    for (;;) {
        const qint64 elapsed = awgNowMs() - start;
        if (!r->gatewayAnswered && gatewayEchoSeq.load() == w.sequence) {
            r->gatewayAnswered = true;
            r->gatewayMs = elapsed;
        }
        if (targets.resolver && !r->resolverAnswered && resolverEchoSeq.load() == w.sequence) {
            r->resolverAnswered = true;
            r->resolverMs = elapsed;
        }
        if (r->gatewayAnswered && (r->resolverAnswered || !targets.resolver)) return true;
        // Only for a gateway not yet known to answer, and once per cycle. The count is read before
        // the request so that a quick handshake is not missed.
        if (!w.memory.gatewayKnown && !r->gatewayAnswered && !r->controlRequested &&
            elapsed >= timings.controlHandshakeAfterMs) {
            handshakesBefore = host.handshakeCount();
            r->controlRequested = true;
            r->controlMs = elapsed;
            host.requestHandshake(); // the pump starts it
        }
        if (r->controlRequested && host.handshakeCount() > handshakesBefore) {
            r->controlAnswered = true;
            // controlMs held the time of the request and now becomes the duration: requested at
            // 2000 ms and seen at 2150 ms gives 150.
            r->controlMs = elapsed - r->controlMs;
            return true;
        }
        if (elapsed >= timings.probeWindowMs) return true;
        if (!pause(stop, timings.probePollMs)) return false;
    }
}

void AwgHealthWatchdog::recordGood(const Targets& targets, const Cycle& r, State& w)
{
    if (!r.gatewayAnswered && r.controlAnswered && !w.controlFallbackLogged) {
        w.controlFallbackLogged = true;
        host.log(QStringLiteral(
                     "health watchdog: no echo from the gateway — a control handshake answered in %1 ms")
                     .arg(r.controlMs));
    }
    // Once true this stays true, because a later cycle without a gateway echo fails and never gets
    // here.
    w.memory.gatewayKnown = r.gatewayAnswered;
    if (r.resolverAnswered) w.memory.resolverKnown = true;
    w.gatewayMisses = r.gatewayAnswered ? 0 : w.gatewayMisses + 1;
    if (w.gatewayMisses >= 3 && !w.gatewaySilentLogged) {
        w.gatewaySilentLogged = true;
        host.log(QStringLiteral("health watchdog: the gateway never answers in-tunnel probes — the path is "
                                "verified by a control handshake every %1 s")
                     .arg(timings.watchdogSilentGatewayMs / 1000));
    }
    w.resolverMisses = (r.resolverAnswered || !targets.resolver) ? 0 : w.resolverMisses + 1;
    if (w.resolverMisses >= 3 && !w.memory.resolverKnown && !w.resolverSilentLogged) {
        w.resolverSilentLogged = true;
        host.log(
            QStringLiteral("health watchdog: %1 does not answer in-tunnel probes — watching the path only")
                .arg(targets.resolverText));
    }
    // One good cycle clears the count: two failures, a success and a failure stand at 1/3, not
    // 3/3.
    w.failures = 0;
    if (w.holdStart != 0) {
        w.holdStart = 0;
        host.log(QStringLiteral("local network back — the watchdog resumes"));
    }
    if (r.gatewayAnswered && !w.firstAnswerLogged) {
        w.firstAnswerLogged = true;
        host.log(
            QStringLiteral("health watchdog: first probe answered — gateway %1 ms%2")
                .arg(r.gatewayMs)
                .arg(r.resolverAnswered ? QStringLiteral(", resolver %1 ms").arg(r.resolverMs) : QString()));
    }
}

bool AwgHealthWatchdog::recordFailed(const QString& failure, State& w)
{
    ++w.failures;
    if (w.failures <= 3)
        host.log(QStringLiteral("health probe failed (%1/3): %2").arg(w.failures).arg(failure));
    if (w.failures < 3) return false;
    // With the network down the third failure starts a hold instead of ending the tunnel. The
    // count is kept, so if the network returns and the next judged cycle still fails, the plane is
    // declared dead at once.
    if (!host.localNetworkUp()) {
        const qint64 now = awgNowMs();
        if (w.holdStart == 0) {
            w.holdStart = now;
            host.log(QStringLiteral("local network down — the watchdog holds the tunnel until it returns"));
            return false;
        }
        if (now - w.holdStart <= timings.noNetworkLimitMs) return false;
        host.log(QStringLiteral("no local network for %1 minutes — releasing the tunnel")
                     .arg(timings.noNetworkLimitMs / 60000));
    }
    w.holdStart = 0;
    return host.planeDead();
}
