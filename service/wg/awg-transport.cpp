// AwgBackend's UDP transport: one non-blocking socket to the server, pinned to
// the physical interface so the tunnel's own datagrams never enter the
// catch-all routes, replaced by a fresh source port while no handshake succeeds.
#include "service/wg/awg-backend.h"

#include "platform/name-resolver.h"
#include "platform/udp-socket.h"
#include "platform/wait-event.h"

#include <QtEndian>

#include <thread>

using OrvoPlatform::UdpSocket;
using OrvoPlatform::WaitEvent;

namespace {

constexpr int kSendBufferBytes = 524288;

QString serverText(const OrvoProto::InterfaceConfig& p)
{
    QString text = p.serverIpv4AddrIn;
    if (!p.serverIpv6AddrIn.isEmpty() && (hasGlobalIpv6() || p.serverIpv4AddrIn.isEmpty()))
        text = p.serverIpv6AddrIn;
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

bool AwgBackend::openTransport(const OrvoProto::InterfaceConfig& config, QString* error)
{
    const QString text = serverText(config);
    if (text.isEmpty()) {
        *error = QStringLiteral("config has no server address (v4/v6)");
        return false;
    }
    const quint16 family = text.contains(QLatin1Char(':')) ? OrvoPlatform::FamilyV6 : OrvoPlatform::FamilyV4;
    QList<OrvoPlatform::SocketAddress> found;
    if (!OrvoPlatform::NameResolver::resolve(text, family, &found) || found.isEmpty()) {
        *error = QStringLiteral("cannot resolve server address %1").arg(text);
        return false;
    }
    serverEndpoint = found.first();
    serverEndpoint.port = qToBigEndian(quint16(config.serverPort));
    appendLog(QStringLiteral("transport endpoint: %1 %2:%3 (physical v6: %4)")
                  .arg(family == OrvoPlatform::FamilyV6 ? QStringLiteral("v6") : QStringLiteral("v4"), text)
                  .arg(config.serverPort)
                  .arg(hasGlobalIpv6() ? QStringLiteral("yes") : QStringLiteral("no")));
    if (!routes.captureDefaultRoute(serverEndpoint, error)) return false;
    int code = 0;
    auto socket = UdpSocket::create(family, &code);
    if (!socket) {
        *error = QStringLiteral("socket() failed (error %1)").arg(code);
        return false;
    }
    if (const int rc = socket->setSendBuffer(kSendBufferBytes); rc != 0) {
        appendLog(QStringLiteral("warning: SO_SNDBUF not applied (error %1)").arg(rc));
    } else if (int size = 0; socket->sendBuffer(&size) == 0) {
        appendLog(QStringLiteral("udp send buffer: %1 bytes").arg(size));
    }
    {
        std::lock_guard<std::mutex> lock(transportMutex);
        udpSocket = std::move(socket);
        bindSocketEventLocked();
    }
    repinSocket(routes.physicalIfIndex.load());
    return true;
}

bool AwgBackend::bindSocketEventLocked()
{
    socketEvent = udpSocket ? WaitEvent::readable(udpSocket->descriptor()) : nullptr;
    return socketEvent != nullptr;
}

void AwgBackend::closeSocket()
{
    std::lock_guard<std::mutex> lock(transportMutex);
    socketEvent.reset();
    udpSocket.reset();
}

void AwgBackend::pinSocketToInterface(UdpSocket* socket, quint32 ifIndex)
{
    const int rc = socket->pinToInterface(ifIndex);
    if (rc == 0) {
        appendLog(QStringLiteral("socket protected: egress pinned to ifIndex %1").arg(ifIndex));
        return;
    }
    appendLog(
        QStringLiteral("%1 bind failed ifIndex %2 (error %3)")
            .arg(serverEndpoint.isV6() ? QStringLiteral("IPV6_UNICAST_IF") : QStringLiteral("IP_UNICAST_IF"))
            .arg(ifIndex)
            .arg(rc));
}

void AwgBackend::repinSocket(quint32 ifIndex)
{
    std::lock_guard<std::mutex> lock(transportMutex);
    if (udpSocket) pinSocketToInterface(udpSocket.get(), ifIndex);
}

void AwgBackend::onPhysicalRebind(quint32 ifIndex)
{
    repinSocket(ifIndex);
}

bool AwgBackend::rebindFlow()
{
    int code = 0;
    auto fresh = UdpSocket::create(serverEndpoint.family, &code);
    if (!fresh) {
        appendLog(QStringLiteral("flow rebind: socket() failed (error %1) — keeping this flow").arg(code));
        return false;
    }
    fresh->bindAny(0);
    fresh->setSendBuffer(kSendBufferBytes);
    quint16 oldPort = 0, newPort = 0;
    {
        std::lock_guard<std::mutex> lock(transportMutex);
        oldPort = udpSocket ? udpSocket->localPort() : 0;
        socketEvent.reset();
        udpSocket = std::move(fresh);
        if (!bindSocketEventLocked())
            appendLog(QStringLiteral("flow rebind: WSAEventSelect failed (error 8)"));
        newPort = udpSocket->localPort();
        pinSocketToInterface(udpSocket.get(), routes.physicalIfIndex.load());
    }
    appendLog(
        QStringLiteral("flow rebind: no handshake — udp source port %1 -> %2").arg(oldPort).arg(newPort));
    return true;
}

void AwgBackend::sendDatagram(const uint8_t* data, size_t len)
{
    // Waiting for room stands in for the retry of a full socket buffer.
    if (sender.post(data, len, timings.sendRetryMs)) return;
    std::lock_guard<std::mutex> lock(transportMutex);
    noteDropLocked(UdpSocket::kWouldBlock);
}

void AwgBackend::sendNow(const uint8_t* data, size_t len)
{
    std::lock_guard<std::mutex> lock(transportMutex);
    if (!udpSocket) {
        appendLog(QStringLiteral("send skipped: udp socket invalid"));
        return;
    }
    int rc = udpSocket->sendTo(serverEndpoint, data, len);
    if (rc == 0) return;
    if (rc == UdpSocket::kWouldBlock) {
        const qint64 until = awgNowMs() + timings.sendRetryMs;
        while (rc == UdpSocket::kWouldBlock && awgNowMs() < until) {
            udpSocket->waitWritable(2);
            rc = udpSocket->sendTo(serverEndpoint, data, len);
        }
        if (rc == 0) {
            ++sendRecovered;
            return;
        }
    }
    noteDropLocked(rc);
}

void AwgBackend::noteDropLocked(int error)
{
    const quint64 dropped = ++sendDropped;
    const qint64 now = awgNowMs();
    if (dropLineAt != 0 && now - dropLineAt < timings.dropLineMs) return;
    dropLineAt = now;
    appendLog(QStringLiteral("sendto failed (error %1): %2 packets dropped so far, %3 recovered by a retry")
                  .arg(error)
                  .arg(dropped)
                  .arg(sendRecovered.load()));
}
