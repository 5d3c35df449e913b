// AwgBackend's packet pump: adapter packets into the engine, datagrams into
// the engine, the engine's timers, the handshake leash, suspend and missing
// network detection, heartbeat lines, and the roll-back of a dead tunnel; and
// the engine's callbacks, which run on the pump (or the watchdog) thread.
#include "service/wg/awg-backend.h"

#include "platform/error-codes.h"
#include "platform/wait-event.h"
#include "platform/wait-set.h"
#include "service/wg/pump-hold-policy.h"

#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

using OrvoPlatform::WaitEvent;

namespace {

// The pump's wait set: which slot holds which event.
enum WaitSlot
{
    StopSlot = 0,
    AdapterSlot = 1,
    SocketSlot = 2,
    PlaneDeadSlot = 3,
};

constexpr qint64 bit(WaitSlot slot)
{
    return qint64(1) << slot;
}

QString sourceText(const OrvoPlatform::SocketAddress& from)
{
    return from.toString() + QLatin1Char(':') + QString::number(qFromBigEndian(from.port));
}

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void AwgBackend::sendDatagram(const uint8_t* data, size_t len)
{
    transport.post(data, len);
}

void AwgBackend::sendDatagrams(std::vector<uint8_t>* const* datagrams, size_t count)
{
    transport.postSwapping(datagrams, count);
}

void AwgBackend::deliverPacket(const uint8_t* data, size_t len)
{
    if (watchdog.consumeEchoReply(data, len)) return;
    if (len == 0) return;
    if (adapter->offloads()) {
        coalescer.add(data, len); // written when the batch ends
        return;
    }
    uint8_t* packet = adapter->allocateSendPacket(quint32(len));
    if (!packet) return; // ring full: dropped
    std::memcpy(packet, data, len);
    adapter->sendPacket(packet);
}

void AwgBackend::handshakeComplete(bool initiator)
{
    sessionUp = true;
    hadSession = true;
    appendLog(initiator
                  ? QStringLiteral("handshake complete (initiator)")
                  : QStringLiteral("handshake complete — the server initiated (simultaneous handshake)"));
    // Completions come from received datagrams, so on the pump: its leash is ours to read.
    const qint32 rebinds = leash.flowRebinds;
    if (rebinds > 0 && rebinds != flowRebindsReported.load()) {
        flowRebindsReported = rebinds;
        appendLog(QStringLiteral("handshake complete after %1 flow rebind(s)").arg(rebinds));
    }
    const QString key = profile.serverPublicKey;
    postEvent([this, key] { emit connected(key); });
}

void AwgBackend::handshakeFailed(const char* reason)
{
    const bool netDown = hadSession.load() && !hasLocalNetwork(int(routes.physicalFamily()));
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

// Packets are sealed and sent a batch at a time, and a pass reads a bounded
// amount: a busy sender refills the device as fast as it is read, and the
// datagrams waiting on the socket (acknowledgements, a ping's reply) must
// not wait for the device to run dry.
int AwgBackend::readAdapterPackets()
{
    constexpr size_t kBatch = 128;
    constexpr int kFramesPerPass = 4;    // up to 256 KiB of super-segments
    constexpr int kPacketsPerPass = 256; // one at a time without offloads
    if (adapter->offloads()) {
        const quint32 capacity = quint32(adapterFrame.size());
        int frames = 0;
        for (; frames < kFramesPerPass; ++frames) {
            const quint32 n = adapter->receiveFrame(adapterFrame.data(), capacity);
            if (n == 0) break;
            windowBytes += n;
            windowSendBytes += n;
            splitter.split(adapterFrame.data(), n, toEngine);
            if (sendBatch.size() >= kBatch) engine.sendQueued(sendBatch);
        }
        engine.sendQueued(sendBatch);
        return frames;
    }
    quint32 size = 0;
    int packets = 0;
    for (; packets < kPacketsPerPass; ++packets) {
        uint8_t* packet = adapter->receivePacket(&size);
        if (!packet) break;
        windowBytes += size;
        windowSendBytes += size;
        engine.queuePacket(sendBatch, packet, size);
        adapter->releaseReceivePacket(packet);
        if (sendBatch.size() >= kBatch) engine.sendQueued(sendBatch);
    }
    engine.sendQueued(sendBatch);
    return packets;
}

AwgBackend::ReceivePool::ReceivePool()
{
    for (int i = 0; i < kDatagrams; ++i)
        buffers[i] = storage.data() + size_t(i) * kBytes;
    datagrams.reserve(kDatagrams * 64); // the most segments the kernel coalesces
}

// A bounded amount a pass, for the same reason as the device's bound: a few
// batches of acknowledgements (which arrive one datagram each), or one full
// batch of coalesced data.
int AwgBackend::receiveDatagrams(ReceivePool& pool)
{
    constexpr int kRoundsPerPass = 4;
    constexpr quint64 kDatagramsPerPass = 1024;
    quint64 datagrams = 0, bytes = 0;
    for (int round = 0; round < kRoundsPerPass && datagrams < kDatagramsPerPass; ++round) {
        const int got =
            transport.receiveBatch(pool.buffers, ReceivePool::kBytes, pool.received, ReceivePool::kDatagrams);
        if (got <= 0) break;
        pool.datagrams.clear();
        for (int i = 0; i < got; ++i) {
            const OrvoPlatform::UdpSocket::Incoming& in = pool.received[i];
            // A coalesced receive is several datagrams of one flow back to back.
            const size_t step = std::max<size_t>(in.segment, 1);
            for (size_t at = 0; at < in.len; at += step) {
                const size_t n = std::min(in.segment, in.len - at);
                if (!firstDatagramLogged.exchange(true)) {
                    appendLog(
                        in.from.isV4()
                            ? QStringLiteral("udp recv #1: %1 bytes from %2").arg(n).arg(sourceText(in.from))
                            : QStringLiteral("udp recv #1: %1 bytes (v6)").arg(n));
                }
                pool.datagrams.push_back({pool.buffers[i] + at, n});
                ++datagrams;
                bytes += quint64(n);
            }
        }
        engine.receiveDatagrams(pool.datagrams.data(), pool.datagrams.size());
        if (got < ReceivePool::kDatagrams) break;
    }
    coalescer.flush();
    drainDatagrams += datagrams;
    drainBytes += bytes;
    windowBytes += bytes;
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
    return int(datagrams);
}

bool AwgBackend::runLeash(qint64 now)
{
    AwgLeashInput in;
    in.now = now;
    in.session = engine.hasSession();
    in.hadSession = hadSession.load();
    in.localNetwork = !in.session && hasLocalNetwork(int(routes.physicalFamily()));
    in.fast = profile.fastHandshake > 0;
    const AwgLeashStep step = decideLeash(leash, in, timings);
    leash = step.next;
    if (step.restartLapsed) engine.startHandshake();
    if (step.sessionResumed) {
        appendLog(QStringLiteral("local network back — tunnel resumed"));
        handshakeHold = false;
    }
    if (step.networkBack) {
        appendLog(QStringLiteral("local network back after %1 s — resuming").arg(step.heldForMs / 1000));
        if (handshakeHold.exchange(false)) engine.startHandshake();
    }
    if (step.rebind && transport.rebind()) engine.startHandshake();
    switch (step.end) {
    case AwgLeashStep::End::Keep:
        return false;
    case AwgLeashStep::End::HoldStarted:
        appendLog(QStringLiteral("no handshake: the local network is down — tunnel held, waiting for it"));
        return false;
    case AwgLeashStep::End::RollBackNoHandshake:
        appendLog(QStringLiteral("no handshake within %1s — self-rollback").arg(step.leashSeconds));
        return true;
    case AwgLeashStep::End::RollBackNoNetwork:
        appendLog(QStringLiteral("no local network for %1 minutes — self-rollback")
                      .arg(timings.noNetworkLimitMs / 60000));
        return true;
    }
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
                  .arg(transport.recovered())
                  .arg(transport.dropped())
                  .arg(leash.flowRebinds));
}

// The roll-back of a dead tunnel, on the pump: 701, everything undone, then
// `disconnected`, so the machine is never left blackholed behind a dead server.
void AwgBackend::rollBack()
{
    postEvent([this] { emit backendFailure(OrvoError::TunnelFailed); });
    active = false;
    undoTunnel();
    postEvent([this] { emit disconnected(); });
}

// One window closed: the policy's verdict goes to the engine before the next batch.
void AwgBackend::judgeWorkers(WorkerWindow& window, qint64 nowNs)
{
    const qint64 elapsed = nowNs - window.startNs;
    if (elapsed < qint64(workerPolicy.windowMs) * 1000000) return;
    CryptoWorkerSample sample;
    sample.busy = double(window.busyNs) / double(elapsed);
    sample.bytesPerSecond = double(windowBytes) * 1e9 / double(elapsed);
    sample.sendShare = windowBytes > 0 ? double(windowSendBytes) / double(windowBytes) : 0;
    const CryptoWorkerState before = window.state;
    window.state = decideCryptoWorkers(before, sample, workerPolicy);
    window.startNs = nowNs;
    window.busyNs = 0;
    windowBytes = windowSendBytes = 0;
    if (before.workers() != window.state.workers()) engine.engageWorkers(window.state.workers());
    using Mode = CryptoWorkerState::Mode;
    if (before.mode == Mode::Trial && window.state.mode == Mode::Engaged)
        appendLog(QStringLiteral("crypto workers engaged: %1 Mbit/s with them, %2 alone")
                      .arg(sample.bytesPerSecond * 8 / 1e6, 0, 'f', 0)
                      .arg(before.baseline * 8 / 1e6, 0, 'f', 0));
    else if (before.mode == Mode::Engaged && window.state.mode == Mode::Alone)
        appendLog(QStringLiteral("crypto workers released: the pump keeps up alone"));
}

// Every signalled event at once, from a set registered once (a rebind
// replaces the socket's); without a set, the first signalled as waitAny finds it.
qint64 AwgBackend::waitForWork(OrvoPlatform::WaitSet* set)
{
    WaitEvent* const adapterEvent = adapter->readWaitEvent();
    WaitEvent* const socketEvent = transport.readEvent();
    if (!adapterEvent || !socketEvent) return -1;
    if (set) {
        if (!set->watching(SocketSlot, socketEvent)) set->watch(SocketSlot, socketEvent);
        if (!set->watching(AdapterSlot, adapterEvent)) set->watch(AdapterSlot, adapterEvent);
        return set->wait(timings.pumpWaitMs);
    }
    const int index = WaitEvent::waitAny({stopEvent.get(), adapterEvent, socketEvent, planeDeadEvent.get()},
                                         timings.pumpWaitMs);
    if (index == AdapterSlot) return bit(AdapterSlot) | bit(SocketSlot); // the socket may be ready too
    return index >= 0 ? qint64(1) << index : index == WaitEvent::kTimeout ? 0 : -1;
}

void AwgBackend::pumpLoop()
{
    ReceivePool pool;
    WorkerWindow window;
    window.startNs = steadyNs();
    windowBytes = windowSendBytes = 0;
    engine.engageWorkers(false);
    lastPass = awgNowMs();
    engine.startHandshake();
    PumpHoldTunables holdPolicy;
    if (qEnvironmentVariableIsSet("ORVO_PUMP_HOLD_US")) // 0: never hold, for comparison
        holdPolicy.holdUs = qEnvironmentVariableIntValue("ORVO_PUMP_HOLD_US");
    PumpHoldState holdState;
    int holdUs = 0;
    std::unique_ptr<OrvoPlatform::WaitSet> set = OrvoPlatform::WaitSet::create();
    if (set) {
        set->watch(StopSlot, stopEvent.get());
        set->watch(PlaneDeadSlot, planeDeadEvent.get());
    }
    for (;;) {
        if (!active.load()) {
            if (WaitEvent::waitAny({planeDeadEvent.get()}, 0) != 0) return;
            appendLog(QStringLiteral("plane dead: self-rollback (anti-blackhole)"));
            rollBack();
            return;
        }
        const qint64 waitStart = steadyNs();
        // In a heavy transfer a pass that found little lets work gather: a wake per acknowledgement costs
        // more than it.
        if (holdUs > 0) OrvoPlatform::WaitSet::hold(holdUs);
        const qint64 ready = waitForWork(set.get());
        const qint64 workStart = steadyNs();
        if (ready < 0 && !waitFailedLogged.exchange(true))
            appendLog(QStringLiteral("WaitForMultipleObjects FAILED (error %1) — spinning").arg(6));
        if (ready > 0 && (ready & bit(StopSlot))) return;
        if (ready > 0 && (ready & bit(PlaneDeadSlot))) {
            appendLog(QStringLiteral("plane dead: self-rollback (anti-blackhole)"));
            rollBack();
            return;
        }
        const qint64 now = awgNowMs();
        if (now - lastPass >= timings.suspendGapMs) {
            appendLog(QStringLiteral("suspend/resume: %1 s pause — the handshake leash starts afresh")
                          .arg((now - lastPass) / 1000));
            leash.leashStart = now;
            leash.flowRebinds = 0;
        }
        lastPass = now;
        // A failed wait reads both, as the old spin did.
        PumpPassSample pass;
        pass.waitedUs = (workStart - waitStart) / 1000;
        if (ready < 0 || (ready & bit(AdapterSlot))) pass.packets = readAdapterPackets();
        if (ready < 0 || (ready & bit(SocketSlot))) pass.datagrams = receiveDatagrams(pool);
        const PumpHoldStep held = decidePumpHold(holdState, pass, holdPolicy);
        holdState = held.next;
        holdUs = held.holdUs;
        if (controlHandshakeRequest.exchange(false)) engine.startHandshake();
        engine.tick();
        if (!watchdogArmed && engine.hasSession()) {
            watchdogArmed = true;
            watchdog.arm(profile.deviceIpv4Address, profile.serverIpv4Gateway, profile.primaryDnsServer);
        }
        if (active.load() && runLeash(awgNowMs())) {
            rollBack();
            return;
        }
        writeHeartbeat(awgNowMs());
        const qint64 workEnd = steadyNs();
        window.busyNs += workEnd - workStart;
        judgeWorkers(window, workEnd);
    }
}
