#include "service/backends/tunnel-dns-probe.h"

#include "platform/netlink-addresses.h"
#include "platform/system-clock.h"
#include "platform/udp-socket.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtEndian>

#include <cstring>

using namespace OrvoPlatform;

namespace {

constexpr quint32 kAddressNotAvailable = 10049; // WSAEADDRNOTAVAIL
constexpr int kResendMs = 1000;
constexpr int kWaitMs = 200;

SocketAddress v4(quint32 networkOrder, quint16 port)
{
    SocketAddress a;
    a.family = FamilyV4;
    a.port = qToBigEndian(port);
    std::memcpy(a.bytes.data(), &networkOrder, 4);
    return a;
}

bool addressPresent(const SocketAddress& local)
{
    QList<UnicastAddressRow> rows;
    if (NetlinkAddresses::list(FamilyV4, &rows) != 0) return true; // no table: go on without the check
    for (const UnicastAddressRow& r : rows)
        if (r.address.bytes == local.bytes) return true;
    return false;
}

QByteArray query(quint16 id)
{
    QByteArray q(2, '\0');
    qToBigEndian(id, q.data());
    q += QByteArray("\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
    q += QByteArray("\x07"
                    "example"
                    "\x03"
                    "com"
                    "\x00",
                    13);
    q += QByteArray("\x00\x01\x00\x01", 4);
    return q;
}

quint16 firstId()
{
    const quint64 mix = (quint64(QCoreApplication::applicationPid()) << 7) ^ SystemClock::bootTimeMs();
    const quint16 id = quint16(mix & 0xFFFF);
    return id == 0 ? 0x534F : id;
}

} // namespace

bool probeTunnelDns(quint32 localAddress, quint32 dnsAddress, int limitMs, quint32* socketError)
{
    if (socketError) *socketError = 0;
    const qint64 start = qint64(SystemClock::bootTimeMs());
    const SocketAddress local = v4(localAddress, 0);
    if (!addressPresent(local)) {
        if (socketError) *socketError = kAddressNotAvailable;
        return false;
    }
    int rc = 0;
    auto socket = UdpSocket::create(FamilyV4, &rc);
    if (socket) rc = socket->bindTo(local);
    if (!socket || rc != 0) {
        if (socketError) *socketError = quint32(rc);
        return false;
    }
    const SocketAddress server = v4(dnsAddress, 53);
    quint16 id = firstId();
    qint64 lastSend = -kResendMs;
    for (qint64 now = start; now - start < limitMs; now = qint64(SystemClock::bootTimeMs())) {
        if (now - lastSend >= kResendMs) {
            ++id;
            const QByteArray q = query(id);
            socket->sendTo(server, q.constData(), size_t(q.size()));
            lastSend = now;
        }
        if (!socket->waitReadable(kWaitMs)) continue;
        char reply[512];
        SocketAddress from;
        const qint64 n = socket->receiveFrom(reply, sizeof reply, &from);
        if (n >= 12 && qFromBigEndian<quint16>(reply) == id && (quint8(reply[2]) & 0x80)) return true;
    }
    return false;
}

bool firstIpv4OfInterface(quint64 luid, quint32* address)
{
    QList<UnicastAddressRow> rows;
    quint32 index = 0;
    if (NetlinkLinks::luidToIndex(luid, &index) != 0 || NetlinkAddresses::list(FamilyV4, &rows) != 0)
        return false;
    for (const UnicastAddressRow& r : rows) {
        if (r.interfaceIndex != index && r.interfaceLuid != luid) continue;
        std::memcpy(address, r.address.bytes.data(), 4);
        return true;
    }
    return false;
}
