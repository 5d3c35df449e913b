// AwgBackend's packet pump: adapter packets into the engine, datagrams into
// the engine, the engine's timers, the handshake leash, suspend and missing
// network detection, heartbeat lines, and the roll-back of a dead tunnel.
#include "service/wg/awg-backend.h"

#include "platform/error-codes.h"
#include "platform/udp-socket.h"
#include "platform/wait-event.h"

#include <QtEndian>

#include <cstring>
#include <vector>

using OrvoPlatform::WaitEvent;

namespace {

enum WaitIndex
{
    StopIndex = 0,
    AdapterIndex = 1,
    SocketIndex = 2,
    PlaneDeadIndex = 3,
};

QString sourceText(const OrvoPlatform::SocketAddress& from)
{
    return from.toString() + QLatin1Char(':') + QString::number(qFromBigEndian(from.port));
}

} // namespace

void AwgBackend::deliverPacket(const uint8_t* data, size_t len)
{
    const quint16 id = probeId.load();
    // Only an option-less IPv4 header puts the ICMP fields at these offsets.
    if (id != 0 && len >= 28 && data[0] == 0x45 && data[9] == 1 && data[20] == 0 &&
        qFromBigEndian<quint16>(data + 24) == id) {
        const quint32 source = qFromBigEndian<quint32>(data + 12);
        const quint16 sequence = qFromBigEndian<quint16>(data + 26);
        if (source == probeGateway.load())
            gatewayEchoSeq = sequence;
        else if (source != 0 && source == probeResolver.load())
            resolverEchoSeq = sequence;
        return;
    }
    if (len == 0) return;
    uint8_t* packet = adapter.allocateSendPacket(quint32(len));
    if (!packet) return; // ring full: dropped
    std::memcpy(packet, data, len);
    adapter.sendPacket(packet);
}

void AwgBackend::readAdapterPackets()
{
    quint32 size = 0;
    while (uint8_t* packet = adapter.receivePacket(&size)) {
        engine.sendPacket(packet, size);
        adapter.releaseReceivePacket(packet);
    }
}

void AwgBackend::receiveDatagrams(uint8_t* buffer)
{
    quint64 datagrams = 0, bytes = 0;
    OrvoPlatform::SocketAddress from;
    for (;;) {
        // Only the pump replaces or closes the socket while it runs.
        OrvoPlatform::UdpSocket* socket = udpSocket.get();
        if (!socket) break;
        const qint64 n = socket->receiveFrom(buffer, 65535, &from);
        if (n <= 0) break;
        if (!firstDatagramLogged.exchange(true)) {
            appendLog(from.isV4()
                          ? QStringLiteral("udp recv #1: %1 bytes from %2").arg(n).arg(sourceText(from))
                          : QStringLiteral("udp recv #1: %1 bytes (v6)").arg(n));
        }
        engine.receiveDatagram(buffer, size_t(n));
        ++datagrams;
        bytes += quint64(n);
    }
    drainDatagrams += datagrams;
    drainBytes += bytes;
    const qint64 now = awgNowMs();
    if (datagrams > 0 && (drainLineAt == 0 || now - drainLineAt >= timings.drainLineMs)) {
        drainLineAt = now;
        const OrvoWg::EngineStats s = engine.stats();
        appendLog(QStringLiteral("udp drain: %1 datagrams %2 bytes since last line (engine rx=%3 tx=%4)")
                      .arg(drainDatagrams)
                      .arg(drainBytes)
                      .arg(s.rxPackets)
                      .arg(s.txPackets));
        drainDatagrams = drainBytes = 0;
    }
}

bool AwgBackend::runLeash(qint64 now)
{
    const bool session = engine.hasSession();
    if (!session && pumpSawSession) {
        // A lapsed session (a responder-made one expires without rekeying) gets
        // a fresh leash and handshake instead of an instant roll-back.
        leashStart = now;
        flowRebinds = 0;
        engine.startHandshake();
    }
    pumpSawSession = session;
    if (session) {
        if (netDownSince != 0) {
            appendLog(QStringLiteral("local network back — tunnel resumed"));
            netDownSince = 0;
            handshakeHold = false;
        }
        return false;
    }
    const bool fast = profile.fastHandshake > 0;
    const QList<int>& schedule = fast ? timings.fastRebindSeconds : timings.rebindSeconds;
    const int leash = fast ? timings.fastLeashSeconds : timings.leashSeconds;
    const bool network = hasLocalNetwork(int(routes.physicalFamily));
    if (netDownSince != 0 && network) {
        appendLog(
            QStringLiteral("local network back after %1 s — resuming").arg((now - netDownSince) / 1000));
        netDownSince = 0;
        leashStart = now;
        flowRebinds = 0;
        if (handshakeHold.exchange(false)) engine.startHandshake();
    }
    const qint64 elapsed = now - leashStart;
    if (network && flowRebinds.load() < schedule.size() &&
        elapsed / 1000 >= schedule.at(flowRebinds.load())) {
        ++flowRebinds;
        if (rebindFlow()) engine.startHandshake();
    }
    if (elapsed <= qint64(leash) * 1000) return false;
    if (!hadSession.load() || network) {
        appendLog(QStringLiteral("no handshake within %1s — self-rollback").arg(leash));
        return true;
    }
    if (netDownSince == 0) {
        netDownSince = now;
        appendLog(QStringLiteral("no handshake: the local network is down — tunnel held, waiting for it"));
    } else if (now - netDownSince > timings.noNetworkLimitMs) {
        appendLog(QStringLiteral("no local network for %1 minutes — self-rollback")
                      .arg(timings.noNetworkLimitMs / 60000));
        return true;
    }
    leashStart = now;
    return false;
}

void AwgBackend::writeHeartbeat(qint64 now)
{
    if (heartbeatAt != 0 && now - heartbeatAt < timings.heartbeatMs) return;
    heartbeatAt = now;
    const OrvoWg::EngineStats s = engine.stats();
    appendLog(QStringLiteral("heartbeat: session=%1 pending=%2 tx=%3 rx=%4 handshakes=%5 sendRetried=%6 "
                             "sendFailed=%7 flowRebinds=%8")
                  .arg(engine.hasSession() ? QStringLiteral("up") : QStringLiteral("down"))
                  .arg(engine.isHandshaking() ? QStringLiteral("yes") : QStringLiteral("no"))
                  .arg(s.txPackets)
                  .arg(s.rxPackets)
                  .arg(s.handshakes)
                  .arg(sendRecovered.load())
                  .arg(sendDropped.load())
                  .arg(flowRebinds.load()));
}

void AwgBackend::rollBack()
{
    postEvent([this] { emit backendFailure(OrvoError::TunnelFailed); });
    teardown();
}

void AwgBackend::pumpLoop()
{
    std::vector<uint8_t> buffer(65535);
    lastPass = awgNowMs();
    pumpSawSession = false;
    engine.startHandshake();
    for (;;) {
        if (!active.load()) {
            if (WaitEvent::waitAny({planeDeadEvent.get()}, 0) != 0) return;
            appendLog(QStringLiteral("plane dead: self-rollback (anti-blackhole)"));
            rollBack();
            return;
        }
        QList<WaitEvent*> events{stopEvent.get(), adapter.readWaitEvent(), socketEvent.get(),
                                 planeDeadEvent.get()};
        const int index =
            events.contains(nullptr) ? WaitEvent::kFailed : WaitEvent::waitAny(events, timings.pumpWaitMs);
        if (index == WaitEvent::kFailed && !waitFailedLogged.exchange(true))
            appendLog(QStringLiteral("WaitForMultipleObjects FAILED (error %1) — spinning").arg(6));
        if (index == StopIndex) return;
        if (index == PlaneDeadIndex) {
            appendLog(QStringLiteral("plane dead: self-rollback (anti-blackhole)"));
            rollBack();
            return;
        }
        const qint64 now = awgNowMs();
        if (now - lastPass >= timings.suspendGapMs) {
            appendLog(QStringLiteral("suspend/resume: %1 s pause — the handshake leash starts afresh")
                          .arg((now - lastPass) / 1000));
            leashStart = now;
            flowRebinds = 0;
        }
        lastPass = now;
        if (index == AdapterIndex) readAdapterPackets();
        receiveDatagrams(buffer.data());
        if (controlHandshakeRequest.exchange(false)) engine.startHandshake();
        engine.tick();
        if (!watchdogArmed.load() && engine.hasSession()) {
            watchdogArmed = true;
            startHealthWatchdog();
        }
        if (active.load() && runLeash(awgNowMs())) {
            rollBack();
            return;
        }
        writeHeartbeat(awgNowMs());
    }
}
