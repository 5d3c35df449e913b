#include "service/backends/xray-probes.h"

#include "platform/ip-socket.h"
#include "platform/system-clock.h"
#include "platform/win32-error.h"

#include <QByteArray>
#include <QThread>

using OrvoPlatform::Ip4Endpoint;
using OrvoPlatform::IpSocket;

namespace {

constexpr quint32 kLoopback = 0x7F000001;
constexpr int kConnectWaitMs = 400;
constexpr int kRetryPauseMs = 150;
constexpr int kReadStepMs = 200;

qint64 nowMs()
{
    return qint64(OrvoPlatform::SystemClock::bootTimeMs());
}

int left(qint64 deadlineMs)
{
    return int(qBound<qint64>(0, deadlineMs - nowMs(), qint64(1) << 30));
}

// A non-blocking connect to the inbound that must finish within 400 ms.
bool connectInbound(IpSocket& s, quint16 port)
{
    s.setNonBlocking(true);
    const int rc = s.connect({kLoopback, port});
    if (rc == 0) return true;
    return rc == EINPROGRESS && s.waitWritable(kConnectWaitMs) == 1 && s.pendingError() == 0;
}

bool sendAll(IpSocket& s, const QByteArray& bytes, qint64 deadlineMs)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const long n = s.send(bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n > 0) {
            sent += n;
        } else if (n != -EAGAIN || left(deadlineMs) == 0 || s.waitWritable(left(deadlineMs)) != 1) {
            return false;
        }
    }
    return true;
}

} // namespace

QList<quint32> XrayProbes::defaultTargets()
{
    return {0x01010101, 0x08080808, 0x09090909}; // 1.1.1.1, 8.8.8.8, 9.9.9.9
}

QByteArray XrayProbes::clientHello()
{
    QByteArray hello = QByteArray::fromHex("1603010035"     // record: handshake, TLS 1.0, 53 bytes
                                           "01000031"       // ClientHello, 49 bytes
                                           "0303");         // TLS 1.2
    hello.append(32, '\0');                                 // random
    hello.append(QByteArray::fromHex("00"                   // no session id
                                     "0008c02fc030002f0035" // four suites
                                     "0100"                 // null compression
                                     "0000"));              // no extensions
    return hello;
}

bool XrayProbes::checkPortFree(quint16 port, QString* error)
{
    int bindError = 0;
    if (const int e = OrvoPlatform::checkTcpPortFree(port, &bindError)) {
        if (error)
            *error =
                QStringLiteral("port probe socket() failed (error %1)").arg(OrvoPlatform::win32FromErrno(e));
        return false;
    }
    if (bindError == 0) return true;
    if (error) *error = QStringLiteral("the socks port %1 is already taken by another application").arg(port);
    return false;
}

bool XrayProbes::waitSocksInbound(quint16 port, int limitMs, QString* error)
{
    const qint64 deadline = nowMs() + limitMs;
    while (nowMs() < deadline) {
        IpSocket s;
        if (const int e = IpSocket::open(IpSocket::Kind::Stream, &s)) {
            if (error)
                *error = QStringLiteral("socks probe socket() failed (error %1)")
                             .arg(OrvoPlatform::win32FromErrno(e));
            return false;
        }
        if (connectInbound(s, port)) return true;
        s.close();
        QThread::msleep(kRetryPauseMs);
    }
    if (error)
        *error = QStringLiteral("the xray socks inbound on port %1 did not come up (the port may be taken by "
                                "another application)")
                     .arg(port);
    return false;
}

bool XrayProbes::recvExact(IpSocket& s, quint8* buffer, int length, qint64 deadlineMs)
{
    int got = 0;
    while (got < length) {
        const int remaining = left(deadlineMs);
        if (remaining <= 0 || s.waitReadable(remaining) != 1) return false;
        const long n = s.receive(buffer + got, size_t(length - got));
        if (n <= 0) return false;
        got += int(n);
    }
    return true;
}

bool XrayProbes::socksConnect(IpSocket& s, quint32 target, qint64 deadlineMs)
{
    quint8 reply[4];
    if (!sendAll(s, QByteArray::fromHex("050100"), deadlineMs) || !recvExact(s, reply, 2, deadlineMs) ||
        reply[0] != 5 || reply[1] != 0)
        return false;
    QByteArray request = QByteArray::fromHex("05010001");
    for (int shift = 24; shift >= 0; shift -= 8)
        request.append(char(target >> shift));
    request.append(QByteArray::fromHex("01bb"));
    if (!sendAll(s, request, deadlineMs) || !recvExact(s, reply, 4, deadlineMs) || reply[0] != 5 ||
        reply[1] != 0)
        return false;
    int rest = 0;
    if (reply[3] == 1) rest = 6;
    if (reply[3] == 4) rest = 18;
    if (reply[3] == 3) {
        quint8 nameLength = 0;
        if (!recvExact(s, &nameLength, 1, deadlineMs)) return false;
        rest = nameLength + 2;
    }
    if (rest == 0) return false; // an address type SOCKS5 does not have
    quint8 piece[256];
    for (int chunk; rest > 0; rest -= chunk) {
        chunk = qMin(rest, int(sizeof piece));
        if (!recvExact(s, piece, chunk, deadlineMs)) return false;
    }
    return true;
}

bool XrayProbes::probeTarget(quint16 socksPort, quint32 target, qint64 deadlineMs)
{
    IpSocket s;
    if (IpSocket::open(IpSocket::Kind::Stream, &s) != 0 || !connectInbound(s, socksPort)) return false;
    if (!socksConnect(s, target, deadlineMs) || !sendAll(s, clientHello(), deadlineMs)) return false;
    while (left(deadlineMs) > 0) {
        const int ready = s.waitReadable(qMin(kReadStepMs, left(deadlineMs)));
        if (ready < 0) return false;
        if (ready == 0) continue;
        quint8 answer[64];
        return s.receive(answer, sizeof answer) > 0; // anything, a TLS alert too
    }
    return false;
}

bool XrayProbes::probeEndToEnd(quint16 socksPort, int limitMs, QString* error, const QList<quint32>& targets)
{
    const qint64 deadline = nowMs() + limitMs;
    for (quint32 target : targets) {
        if (nowMs() >= deadline) break;
        if (probeTarget(socksPort, target, deadline)) return true;
    }
    if (error)
        *error = QStringLiteral(
            "the tunnel plane failed an end-to-end probe (server unreachable or blocked on the direct path)");
    return false;
}
