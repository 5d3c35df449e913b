#include "service/wg/awg-transport.h"

#include "platform/error-codes.h"
#include "platform/name-resolver.h"
#include "platform/udp-socket.h"
#include "platform/wait-event.h"
#include "service/net/route-manager.h"

#include <QtEndian>

#include <algorithm>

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

AwgTransport::AwgTransport(const AwgTimings& timings, Log log, PhysicalIndex physicalIndex,
                           SocketFactory factory)
    : timings(timings), log(std::move(log)), physicalIndex(std::move(physicalIndex)),
      makeSocket(factory ? std::move(factory) : SocketFactory(&UdpSocket::create))
{
}

AwgTransport::~AwgTransport()
{
    sender.stop();
    close();
}

bool AwgTransport::resolve(const OrvoProto::InterfaceConfig& config, QString* error)
{
    const QString text = serverText(config);
    if (text.isEmpty()) {
        *error = QStringLiteral("config has no server address (v4/v6)");
        return false;
    }
    const quint16 family = text.contains(QLatin1Char(':')) ? OrvoPlatform::FamilyV6 : OrvoPlatform::FamilyV4;
    QList<OrvoPlatform::SocketAddress> found;
    if (!OrvoPlatform::NameResolver::resolve(text, family, &found).ok() || found.isEmpty()) {
        *error = QStringLiteral("cannot resolve server address %1").arg(text);
        return false;
    }
    server = found.first();
    server.port = qToBigEndian(quint16(config.serverPort));
    log(QStringLiteral("transport endpoint: %1 %2:%3 (physical v6: %4)")
            .arg(family == OrvoPlatform::FamilyV6 ? QStringLiteral("v6") : QStringLiteral("v4"), text)
            .arg(config.serverPort)
            .arg(hasGlobalIpv6() ? QStringLiteral("yes") : QStringLiteral("no")));
    return true;
}

bool AwgTransport::open(QString* error)
{
    OrvoPlatform::Result made;
    auto fresh = makeSocket(server.family, &made);
    if (!fresh) {
        *error = QStringLiteral("socket() failed (error %1)").arg(made.code());
        return false;
    }
    if (const int rc = fresh->setSendBuffer(kSendBufferBytes); rc != 0) {
        log(QStringLiteral("warning: SO_SNDBUF not applied (error %1)").arg(rc));
    } else if (int size = 0; fresh->sendBuffer(&size) == 0) {
        log(QStringLiteral("udp send buffer: %1 bytes").arg(size));
    }
    const bool coalescing = fresh->enableReceiveCoalescing();
    log(QStringLiteral("udp offloads: segmented sends %1, coalesced receives %2")
            .arg(fresh->sendSegmentation() ? QStringLiteral("tried") : QStringLiteral("off"),
                 coalescing ? QStringLiteral("on") : QStringLiteral("off")));
    {
        std::lock_guard<std::mutex> lock(mutex);
        socket = std::move(fresh);
        bindEventLocked();
    }
    repin(physicalIndex());
    return true;
}

bool AwgTransport::bindEventLocked()
{
    socketEvent = socket ? WaitEvent::readable(socket->descriptor()) : nullptr;
    return socketEvent != nullptr;
}

void AwgTransport::close()
{
    std::lock_guard<std::mutex> lock(mutex);
    socketEvent.reset();
    socket.reset();
}

void AwgTransport::pinLocked(quint32 ifIndex)
{
    const int rc = socket->pinToInterface(ifIndex);
    if (rc == 0) {
        log(QStringLiteral("socket protected: egress pinned to ifIndex %1").arg(ifIndex));
        return;
    }
    log(QStringLiteral("%1 bind failed ifIndex %2 (error %3)")
            .arg(server.isV6() ? QStringLiteral("IPV6_UNICAST_IF") : QStringLiteral("IP_UNICAST_IF"))
            .arg(ifIndex)
            .arg(rc));
}

void AwgTransport::repin(quint32 ifIndex)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (socket) pinLocked(ifIndex);
}

bool AwgTransport::rebind()
{
    OrvoPlatform::Result made;
    auto fresh = makeSocket(server.family, &made);
    if (!fresh) {
        log(QStringLiteral("flow rebind: socket() failed (error %1) — keeping this flow").arg(made.code()));
        return false;
    }
    fresh->bindAny(0);
    fresh->setSendBuffer(kSendBufferBytes);
    fresh->enableReceiveCoalescing();
    quint16 oldPort = 0, newPort = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        oldPort = socket ? socket->localPort() : 0;
        socketEvent.reset();
        socket = std::move(fresh);
        if (!bindEventLocked())
            log(QStringLiteral("flow rebind: WSAEventSelect failed (error %1)")
                    .arg(OrvoError::NotEnoughMemory));
        newPort = socket->localPort();
        pinLocked(physicalIndex());
    }
    log(QStringLiteral("flow rebind: no handshake — udp source port %1 -> %2").arg(oldPort).arg(newPort));
    return true;
}

void AwgTransport::startSending()
{
    sender.start();
}

void AwgTransport::stopSending()
{
    sender.stop();
}

void AwgTransport::post(const uint8_t* data, size_t len)
{
    // Waiting for room stands in for the retry of a full socket buffer.
    if (sender.post(data, len, timings.sendRetryMs)) return;
    std::lock_guard<std::mutex> lock(mutex);
    noteDropLocked(OrvoError::WouldBlock);
}

void AwgTransport::postSwapping(std::vector<uint8_t>* const* datagrams, size_t n)
{
    const size_t dropped = sender.postSwapping(datagrams, n, timings.sendRetryMs);
    if (dropped == 0) return;
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t i = 0; i < dropped; ++i)
        noteDropLocked(OrvoError::WouldBlock);
}

qint64 AwgTransport::receive(uint8_t* buffer, size_t capacity, OrvoPlatform::SocketAddress* from)
{
    // Only the pump replaces or closes the socket while it runs.
    UdpSocket* s = socket.get();
    return s ? s->receiveFrom(buffer, capacity, from) : -1;
}

int AwgTransport::receiveBatch(uint8_t* const* buffers, size_t capacity, UdpSocket::Incoming* out, int count)
{
    // Only the pump replaces or closes the socket while it runs.
    UdpSocket* s = socket.get();
    return s ? s->receiveBatch(buffers, capacity, out, count) : 0;
}

// A batch as few system calls as the kernel allows; a full socket buffer is
// waited out for up to sendRetryMs, and what still finds no room is dropped.
void AwgTransport::send(const std::vector<uint8_t>* datagrams, size_t count)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!socket) {
        for (size_t i = 0; i < count; ++i)
            log(QStringLiteral("send skipped: udp socket invalid"));
        return;
    }
    UdpSocket::Outgoing out[DatagramSender::kBatch];
    count = std::min(count, DatagramSender::kBatch);
    for (size_t i = 0; i < count; ++i)
        out[i] = {datagrams[i].data(), datagrams[i].size()};
    size_t done = 0;
    while (done < count) {
        size_t sent = 0;
        int rc = socket->sendBatch(server, out + done, count - done, &sent);
        done += sent;
        if (rc == OrvoError::WouldBlock) {
            const qint64 until = awgNowMs() + timings.sendRetryMs;
            while (rc == OrvoError::WouldBlock && awgNowMs() < until) {
                socket->waitWritable(2);
                rc = socket->sendBatch(server, out + done, count - done, &sent);
                sendRecovered += sent;
                done += sent;
            }
        }
        if (rc == 0) break;
        if (rc == OrvoError::WouldBlock) {
            // The buffer stayed full for the whole wait: the rest of the batch is lost too.
            noteDropLocked(rc, count - done);
            break;
        }
        // The datagram the kernel turned down is lost; the rest get their own chance.
        noteDropLocked(rc);
        ++done;
    }
    noteOffloadsLocked();
}

void AwgTransport::noteOffloadsLocked()
{
    if (socket->sendSegmentation() || segmentationLogged) return;
    segmentationLogged = true;
    log(QStringLiteral("udp segmented sends off — datagram by datagram"));
}

void AwgTransport::noteDropLocked(int error, quint64 lost)
{
    const quint64 dropped = sendDropped += lost;
    const qint64 now = awgNowMs();
    if (dropLineAt != 0 && now - dropLineAt < timings.dropLineMs) return;
    dropLineAt = now;
    log(QStringLiteral("sendto failed (error %1): %2 packets dropped so far, %3 recovered by a retry")
            .arg(error)
            .arg(dropped)
            .arg(sendRecovered.load()));
}
