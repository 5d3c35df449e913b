// IPv4 and IPv6 TCP/UDP packets with correct checksums for the offload tests,
// and checks of them with a byte-at-a-time checksum of the tests' own.
#pragma once

#include <QByteArray>

namespace OrvoTest {

struct Segment
{
    bool v6 = false;
    quint8 protocol = 6; // 6 TCP, 17 UDP
    quint16 sourcePort = 40000, destinationPort = 5201;
    quint32 seq = 1000, ack = 77;
    quint8 flags = 0x10; // ACK
    quint16 window = 512;
    quint16 id = 100;
    bool dontFragment = true;
    QByteArray options; // TCP options, a multiple of 4 bytes
    QByteArray payload;
};

// The packet with its IP (v4), TCP or UDP checksums filled in.
QByteArray buildPacket(const Segment& s);
// RFC 1071 over the bytes, the plain way.
quint16 plainChecksum(const QByteArray& bytes);
// The IPv4 header checksum (v4) and the transport checksum hold.
bool checksumsHold(const QByteArray& packet);
// Bytes after the IP and transport headers; the header length through `header`.
QByteArray payloadOf(const QByteArray& packet, int* header = nullptr);
quint16 get16(const QByteArray& b, int at);
quint32 get32(const QByteArray& b, int at);
QByteArray randomBytes(int n, quint32 seed);

} // namespace OrvoTest
