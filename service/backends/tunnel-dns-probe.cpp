/*
 * Checks whether DNS works through the tunnel by sending a small query from the tunnel's own
 * address and waiting for a matching reply. probe first makes sure the local address exists, binds
 * to it, then alternates between sending and short waits until an answer or the time limit.
 * Addresses stay in network order up to the socket calls, which get them converted.
 */
#include "service/backends/tunnel-dns-probe.h"

#include "platform/error-codes.h"
#include "platform/ip-socket.h"
#include "platform/netlink-addresses.h"
#include "platform/system-clock.h"
#include "platform/win32-error.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtEndian>

using OrvoPlatform::IpSocket;

namespace {

// The longest single wait, and so how late the loop may notice its limit: with `limitMs` 300 and
// no traffic it checks at 0 and 200 and gives up at about 400.
constexpr int kWaitStepMs = 200;

qint64 nowMs()
{
    return qint64(OrvoPlatform::SystemClock::bootTimeMs());
}

// Some interface holds `address` (network order). Linux keeps no duplicate-
// address state for IPv4, so a present address is a usable one; an unreadable
// table is no reason to wait.
bool addressPresent(quint32 address)
{
    QList<OrvoPlatform::UnicastAddressRow> rows;
    if (OrvoPlatform::NetlinkAddresses::list(OrvoPlatform::FamilyV4, &rows) != 0) return true;
    for (const auto& row : rows)
        if (qFromUnaligned<quint32>(row.address.bytes.data()) == address) return true;
    return false;
}

bool isAnswerTo(const quint8* data, long length, quint16 identifier)
{
    // The length test comes first: it covers the 12-byte DNS header and also turns away a negative
    // result from a failed receive. The top bit of byte 2 marks a response.
    return length >= 12 && qFromBigEndian<quint16>(data) == identifier && (data[2] & 0x80);
}

} // namespace

QByteArray TunnelDnsProbe::query(quint16 identifier)
{
    QByteArray q(2, '\0');
    qToBigEndian(identifier, q.data());
    q += QByteArray::fromHex("0100"
                             "0001000000000000");
    // The literals are split because "\x07e" would be read as the single character 0x7E. The
    // length 12 is 1 + 7 + 1 + 3; with the 12-byte header and the 5 bytes below the query has 29
    // bytes.
    q += QByteArray("\x07"
                    "example"
                    "\x03"
                    "com",
                    12);
    q += QByteArray::fromHex("00"         // root
                             "00010001"); // type A, class IN
    return q;
}

quint16 TunnelDnsProbe::firstIdentifier(qint64 processId, quint64 tick)
{
    // Only the low 16 bits remain: process 2 at tick 5 gives 256 ^ 5 = 261. Process 1 at tick 128
    // gives 0, which is replaced.
    const quint16 id = quint16((quint64(processId) << 7) ^ tick);
    return id ? id : 0x534F;
}

bool TunnelDnsProbe::probe(quint32 local, quint32 server, int limitMs, quint32* socketError)
{
    const qint64 start = nowMs();
    if (socketError) *socketError = 0;
    if (!addressPresent(local)) {
        if (socketError) *socketError = OrvoError::WsaAddressNotAvailable;
        return false;
    }
    IpSocket s;
    int rc = IpSocket::open(IpSocket::Kind::Datagram, &s);
    // Binding to the tunnel's address makes it the query's source; port 0 lets the system choose
    // one.
    if (rc == 0) rc = s.bind({qFromBigEndian(local), 0});
    if (rc != 0) {
        if (socketError) *socketError = OrvoPlatform::winsockFromErrno(rc);
        return false;
    }
    quint16 identifier = firstIdentifier(QCoreApplication::applicationPid(), quint64(start));
    qint64 lastSend = 0;
    bool sent = false;
    while (nowMs() - start < limitMs) {
        if (!sent || nowMs() - lastSend >= kResendMs) {
            // Each send uses a new identifier, so the first query carries firstIdentifier + 1.
            // Only a reply to the latest query is accepted.
            const QByteArray q = query(++identifier);
            s.sendTo(q.constData(), size_t(q.size()), {qFromBigEndian(server), 53});
            lastSend = nowMs();
            sent = true;
        }
        // A timeout and a failed wait are treated alike: the loop checks the limit and resends
        // when due.
        if (s.waitReadable(kWaitStepMs) != 1) continue;
        quint8 answer[512];
        const long n = s.receive(answer, sizeof answer);
        if (isAnswerTo(answer, n, identifier)) return true;
    }
    return false;
}

// Takes the first match in table order; `address` is left untouched on false.
bool TunnelDnsProbe::firstIpv4OfInterface(OrvoPlatform::NetLuid luid, quint32* address)
{
    QList<OrvoPlatform::UnicastAddressRow> rows;
    if (OrvoPlatform::NetlinkAddresses::list(OrvoPlatform::FamilyV4, &rows) != 0) return false;
    for (const auto& row : rows) {
        if (row.interfaceLuid == luid && row.address.isV4()) {
            *address = qFromUnaligned<quint32>(row.address.bytes.data());
            return true;
        }
    }
    return false;
}
