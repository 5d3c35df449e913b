// AwgBackend's guard against a dead tunnel: the engine's handshake results,
// the in-tunnel ICMP probes of the health watchdog with a control handshake
// when the gateway does not answer pings, and the roll-back that the pump
// runs, so the machine is never left blackholed behind a dead server.
#include "service/wg/awg-backend.h"

#include "platform/error-codes.h"
#include "platform/wait-event.h"
#include "service/wg/icmp-echo.h"

#include <QCoreApplication>

using OrvoPlatform::WaitEvent;

struct AwgBackend::ProbeTargets
{
    quint32 own = 0; // host order, as every address here
    quint32 gateway = 0;
    quint32 resolver = 0; // 0: none
    quint16 identifier = 0;
    QString resolverText;
};

struct AwgBackend::WatchState
{
    quint16 sequence = 0; // never 0 once used
    int failures = 0;
    bool lastFailed = false;
    bool gatewayKnown = false;
    bool resolverKnown = false;
    int gatewayMisses = 0;
    int resolverMisses = 0;
    qint64 holdStart = 0;
    bool firstAnswerLogged = false;
    bool controlFallbackLogged = false;
    bool gatewaySilentLogged = false;
    bool resolverSilentLogged = false;
};

struct AwgBackend::ProbeCycle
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

void AwgBackend::handshakeComplete(bool initiator)
{
    sessionUp = true;
    hadSession = true;
    appendLog(initiator
                  ? QStringLiteral("handshake complete (initiator)")
                  : QStringLiteral("handshake complete — the server initiated (simultaneous handshake)"));
    const qint32 rebinds = flowRebinds.load();
    if (rebinds > 0 && rebinds != flowRebindsReported.load()) {
        flowRebindsReported = rebinds;
        appendLog(QStringLiteral("handshake complete after %1 flow rebind(s)").arg(rebinds));
    }
    const QString key = profile.serverPublicKey;
    postEvent([this, key] { emit connected(key); });
}

void AwgBackend::handshakeFailed(const char* reason)
{
    const bool netDown = hadSession.load() && !hasLocalNetwork(int(routes.physicalFamily));
    appendLog(QStringLiteral("handshake failed: %1%2")
                  .arg(QString::fromLatin1(reason),
                       netDown ? QStringLiteral(
                                     " — the local network is down; the handshake restarts when it returns")
                               : QString()));
    sessionUp = false;
    if (configuring) {
        configureRejected = true; // activate reports it and undoes everything
        return;
    }
    if (netDown) {
        handshakeHold = true;
        return;
    }
    postEvent([this] { emit backendFailure(OrvoError::TunnelFailed); });
}

void AwgBackend::startHealthWatchdog()
{
    if (watchdogStopEvent.load()) return;
    quint32 own = 0, gateway = 0, resolver = 0;
    if (!parseIpv4HostOrder(profile.deviceIpv4Address.section(QLatin1Char('/'), 0, 0), &own) ||
        !parseIpv4HostOrder(profile.serverIpv4Gateway, &gateway) || gateway == 0) {
        appendLog(QStringLiteral("health watchdog: no v4 tunnel address — passive"));
        return;
    }
    QString resolverText;
    if (parseIpv4HostOrder(profile.primaryDnsServer, &resolver) && resolver != gateway)
        resolverText = profile.primaryDnsServer.trimmed();
    else
        resolver = 0;
    const quintptr self = reinterpret_cast<quintptr>(this);
    quint16 id =
        quint16((quint64(QCoreApplication::applicationPid()) << 9) ^ (self >> 3) ^ quint64(awgNowMs()));
    if (id == 0) id = 0x4F52;
    auto stop = WaitEvent::create(WaitEvent::Reset::Manual);
    if (!stop) {
        appendLog(QStringLiteral("health watchdog: no stop event — passive"));
        return;
    }
    probeGateway = gateway;
    probeResolver = resolver;
    gatewayEchoSeq = 0;
    resolverEchoSeq = 0;
    probeId = id;
    appendLog(QStringLiteral("health watchdog armed: gateway %1%2")
                  .arg(profile.serverIpv4Gateway.trimmed(),
                       resolver ? QStringLiteral(", resolver %1").arg(resolverText) : QString()));
    if (watchdogThread.joinable()) watchdogThread.join();
    WaitEvent* event = stop.release();
    watchdogStopEvent = event;
    const ProbeTargets targets{own, gateway, resolver, id, resolverText};
    watchdogThread = std::thread([this, event, targets] { healthWatchdogLoop(event, targets); });
}

void AwgBackend::stopHealthWatchdog()
{
    probeId = 0;
    WaitEvent* event = watchdogStopEvent.exchange(nullptr);
    if (!event) return;
    event->set();
    if (watchdogThread.joinable()) watchdogThread.join();
    delete event;
}

namespace {

// Sleeps up to `ms` on the stop event; false when the watchdog must end.
bool pause(WaitEvent* stop, const std::atomic<bool>& active, int ms)
{
    if (WaitEvent::waitAny({stop}, ms) == 0) return false;
    return active.load();
}

} // namespace

void AwgBackend::healthWatchdogLoop(WaitEvent* stop, const ProbeTargets& targets)
{
    WatchState w;
    for (bool first = true;; first = false) {
        const int wait = first                  ? 0
                         : w.lastFailed         ? timings.watchdogAfterFailureMs
                         : w.gatewayMisses >= 3 ? timings.watchdogSilentGatewayMs
                                                : timings.watchdogNormalMs;
        if (!pause(stop, active, wait)) return;
        if (!engine.hasSession()) continue;
        ProbeCycle r;
        if (!runProbeCycle(stop, targets, w, &r)) return;
        if (r.skipped) continue; // neither good nor failed
        QString failure;
        if (!r.gatewayAnswered && w.gatewayKnown)
            failure = QStringLiteral("the tunnel gateway is silent (server unreachable or blocked)");
        else if (!r.gatewayAnswered && !r.controlAnswered && !r.resolverAnswered)
            failure = QStringLiteral("the tunnel gateway is silent and a control handshake gets no answer");
        else if (r.gatewayAnswered && targets.resolver && !r.resolverAnswered && w.resolverKnown)
            failure = QStringLiteral("the tunnel path is up but nothing behind the server answers");
        w.lastFailed = !failure.isEmpty();
        if (failure.isEmpty())
            recordGoodCycle(targets, r, w);
        else if (recordFailedCycle(failure, w))
            return;
    }
}

bool AwgBackend::runProbeCycle(WaitEvent* stop, const ProbeTargets& targets, WatchState& w, ProbeCycle* r)
{
    w.sequence = quint16(w.sequence + 1);
    if (w.sequence == 0) w.sequence = 1;
    const quint64 droppedBefore = sendDropped.load();
    const auto toGateway = buildIcmpEchoProbe(targets.own, targets.gateway, targets.identifier, w.sequence);
    engine.sendPacket(toGateway.data(), toGateway.size());
    if (targets.resolver) {
        const auto toResolver =
            buildIcmpEchoProbe(targets.own, targets.resolver, targets.identifier, w.sequence);
        engine.sendPacket(toResolver.data(), toResolver.size());
    }
    r->skipped = sendDropped.load() != droppedBefore;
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
        if (!w.gatewayKnown && !r->gatewayAnswered && !r->controlRequested &&
            elapsed >= timings.controlHandshakeAfterMs) {
            handshakesBefore = engine.stats().handshakes;
            r->controlRequested = true;
            r->controlMs = elapsed;
            controlHandshakeRequest = true; // the pump starts it
        }
        if (r->controlRequested && engine.stats().handshakes > handshakesBefore) {
            r->controlAnswered = true;
            r->controlMs = elapsed - r->controlMs;
            return true;
        }
        if (elapsed >= timings.probeWindowMs) return true;
        if (!pause(stop, active, timings.probePollMs)) return false;
    }
}

void AwgBackend::recordGoodCycle(const ProbeTargets& targets, const ProbeCycle& r, WatchState& w)
{
    if (!r.gatewayAnswered && r.controlAnswered && !w.controlFallbackLogged) {
        w.controlFallbackLogged = true;
        appendLog(QStringLiteral(
                      "health watchdog: no echo from the gateway — a control handshake answered in %1 ms")
                      .arg(r.controlMs));
    }
    w.gatewayKnown = r.gatewayAnswered;
    if (r.resolverAnswered) w.resolverKnown = true;
    w.gatewayMisses = r.gatewayAnswered ? 0 : w.gatewayMisses + 1;
    if (w.gatewayMisses >= 3 && !w.gatewaySilentLogged) {
        w.gatewaySilentLogged = true;
        appendLog(QStringLiteral("health watchdog: the gateway never answers in-tunnel probes — the path is "
                                 "verified by a control handshake every %1 s")
                      .arg(timings.watchdogSilentGatewayMs / 1000));
    }
    w.resolverMisses = (r.resolverAnswered || !targets.resolver) ? 0 : w.resolverMisses + 1;
    if (w.resolverMisses >= 3 && !w.resolverKnown && !w.resolverSilentLogged) {
        w.resolverSilentLogged = true;
        appendLog(
            QStringLiteral("health watchdog: %1 does not answer in-tunnel probes — watching the path only")
                .arg(targets.resolverText));
    }
    w.failures = 0;
    if (w.holdStart != 0) {
        w.holdStart = 0;
        appendLog(QStringLiteral("local network back — the watchdog resumes"));
    }
    if (r.gatewayAnswered && !w.firstAnswerLogged) {
        w.firstAnswerLogged = true;
        appendLog(
            QStringLiteral("health watchdog: first probe answered — gateway %1 ms%2")
                .arg(r.gatewayMs)
                .arg(r.resolverAnswered ? QStringLiteral(", resolver %1 ms").arg(r.resolverMs) : QString()));
    }
}

bool AwgBackend::recordFailedCycle(const QString& failure, WatchState& w)
{
    ++w.failures;
    if (w.failures <= 3)
        appendLog(QStringLiteral("health probe failed (%1/3): %2").arg(w.failures).arg(failure));
    if (w.failures < 3) return false;
    if (!hasLocalNetwork(int(routes.physicalFamily))) {
        const qint64 now = awgNowMs();
        if (w.holdStart == 0) {
            w.holdStart = now;
            appendLog(QStringLiteral("local network down — the watchdog holds the tunnel until it returns"));
            return false;
        }
        if (now - w.holdStart <= timings.noNetworkLimitMs) return false;
        appendLog(QStringLiteral("no local network for %1 minutes — releasing the tunnel")
                      .arg(timings.noNetworkLimitMs / 60000));
    }
    w.holdStart = 0;
    // Clear active first: the pump then tells a dead plane from a deactivation.
    if (!active.exchange(false)) return false;
    sessionUp = false;
    appendLog(QStringLiteral(
        "tunnel plane dead (3 unanswered probes) — rollback handed to the pump (anti-blackhole)"));
    planeDeadEvent->set();
    return true;
}

// Everything after the pump: watchdog, sender, monitor, socket, routes (the
// DNS policy goes with the catch-all routes), kill switch, split rules, adapter.
void AwgBackend::undoTunnel()
{
    stopHealthWatchdog();
    sender.stop();
    routes.stopRouteMonitor();
    closeSocket();
    sessionUp = false;
    routes.removeCatchAllRoutes();
    routes.removeServerHostRoute();
    routes.removeSiteRoutes();
    killSwitchEngaged = false;
    killSwitch.disengage();
    splitTunnel.clear();
    adapter.close();
}

void AwgBackend::teardown()
{
    active = false;
    undoTunnel();
    postEvent([this] { emit disconnected(); });
}
