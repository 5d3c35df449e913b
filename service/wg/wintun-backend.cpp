#include "service/wg/wintun-backend.h"

#include "platform/error-codes.h"
#include "platform/wait-event.h"
#include "service/wg/icmp-echo.h"

#include <cstring>

namespace StatusKey = OrvoProto::StatusKey;

using OrvoPlatform::WaitEvent;

WintunBackend::WintunBackend(QObject* parent)
    : LoggingBackend(LogRing::kDefaultCapacity, LogRing::Stamp::None, {}, parent)
{
    stopEvent = WaitEvent::create(WaitEvent::Reset::Manual);
    appendLog(QStringLiteral("wintun backend constructed"));
    adapter.setLogCallback([this](const QString& line) { appendLog(line); });
}

WintunBackend::~WintunBackend()
{
    deactivate();
}

void WintunBackend::activate(const OrvoProto::InterfaceConfig& config)
{
    if (active.load()) {
        appendLog(QStringLiteral("activate ignored: already active"));
        emit backendFailure(OrvoError::AlreadyActive);
        return;
    }
    const QString address = stripPrefixLength(config.deviceIpv4Address);
    QString error;
    if (!adapter.open(&error) || !adapter.configureIpv4(address, config.serverIpv4Gateway, 0, &error) ||
        !adapter.startSession(&error)) {
        appendLog(QStringLiteral("activate failed: %1").arg(error));
        emit backendFailure(OrvoError::ProfileRejected);
        return;
    }
    profile = config;
    gatewayText =
        stripPrefixLength(config.serverIpv4Gateway.isEmpty() ? deriveGateway(config.deviceIpv4Address)
                                                             : config.serverIpv4Gateway);
    stopEvent->reset();
    rxPackets = txPackets = icmpReplies = 0;
    active = true;
    pumpThread = std::thread([this] { pumpLoop(); });
    appendLog(QStringLiteral("tunnel up: %1 via %2 (mtu %3) — ping %4 to test")
                  .arg(address, gatewayText)
                  .arg(config.deviceMTU)
                  .arg(gatewayText));
    emit connected(profile.serverPublicKey);
}

void WintunBackend::pumpLoop()
{
    for (;;) {
        WaitEvent* readable = adapter.readWaitEvent();
        if (!readable || WaitEvent::waitAny({stopEvent.get(), readable}, -1) != 1) return;
        quint32 len = 0;
        while (uint8_t* packet = adapter.receivePacket(&len)) {
            if (isIcmpEchoRequest(packet, len)) answer(packet, len);
            adapter.releaseReceivePacket(packet);
            ++rxPackets;
        }
    }
}

void WintunBackend::answer(const uint8_t* packet, quint32 len)
{
    uint8_t* reply = adapter.allocateSendPacket(len);
    if (!reply) return; // ring full: the reply is dropped
    std::memcpy(reply, packet, len);
    makeIcmpEchoReply(reply, len);
    adapter.sendPacket(reply);
    ++txPackets;
    if (++icmpReplies == 1) appendLog(QStringLiteral("first ICMP echo reply sent from userspace"));
}

void WintunBackend::deactivate()
{
    if (active.exchange(false)) {
        stopEvent->set();
        if (pumpThread.joinable()) pumpThread.join();
        appendLog(QStringLiteral("pump stopped, rx=%1 tx=%2 icmp-replies=%3")
                      .arg(rxPackets.load())
                      .arg(txPackets.load())
                      .arg(icmpReplies.load()));
        adapter.close();
    } else {
        adapter.close();
        appendLog(QStringLiteral("deactivate ignored: not active"));
    }
    emit disconnected();
}

QJsonObject WintunBackend::status()
{
    const bool up = active.load();
    QJsonObject o = baseStatus(up, false);
    if (!up) return o;
    o.insert(StatusKey::Server, profile.serverIpv4AddrIn);
    o.insert(StatusKey::Pubkey, profile.serverPublicKey);
    o.insert(StatusKey::RxPackets, qint64(rxPackets.load()));
    o.insert(StatusKey::TxPackets, qint64(txPackets.load()));
    return o;
}
