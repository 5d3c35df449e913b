// The Xray backend proves its tunnel from outside the host program: the SOCKS
// port is free before the host starts, the host's SOCKS5 inbound accepts, and
// a TLS ClientHello sent through the inbound to well-known anycast servers
// gets any answer at all (a TLS alert included). Every wait is bounded.
#pragma once

#include <QList>
#include <QString>

namespace OrvoPlatform {
class IpSocket;
}

class XrayProbes
{
public:
    // The end-to-end probe's targets, in order, each on port 443 (host order).
    static QList<quint32> defaultTargets();

    // False with "the socks port %1 is already taken by another application";
    // the bind test sets SO_REUSEADDR so a port in TIME_WAIT counts as free.
    static bool checkPortFree(quint16 port, QString* error);
    // Connects to 127.0.0.1:`port` until it accepts or `limitMs` passes.
    static bool waitSocksInbound(quint16 port, int limitMs, QString* error);
    // SOCKS5 greeting, CONNECT to each target in turn, a minimal ClientHello,
    // and one byte or more back, all within `limitMs`.
    static bool probeEndToEnd(quint16 socksPort, int limitMs, QString* error,
                              const QList<quint32>& targets = defaultTargets());

    // Exactly `length` bytes before the monotonic `deadlineMs`.
    static bool recvExact(OrvoPlatform::IpSocket& socket, quint8* buffer, int length, qint64 deadlineMs);

    // The ClientHello the probe sends: 58 bytes, zero random, four suites, no extensions.
    static QByteArray clientHello();

private:
    static bool probeTarget(quint16 socksPort, quint32 target, qint64 deadlineMs);
    static bool socksConnect(OrvoPlatform::IpSocket& s, quint32 target, qint64 deadlineMs);
};
