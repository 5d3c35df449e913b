#include "tests/service/wg/tcp-packets.h"

#include <QRandomGenerator>

namespace OrvoTest {

namespace {

void put16(QByteArray& b, int at, quint16 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void put32(QByteArray& b, int at, quint32 v)
{
    put16(b, at, quint16(v >> 16));
    put16(b, at + 2, quint16(v));
}

int ipHeader(const QByteArray& p)
{
    return (quint8(p[0]) >> 4) == 4 ? (quint8(p[0]) & 15) * 4 : 40;
}

quint8 protocolOf(const QByteArray& p)
{
    return quint8((quint8(p[0]) >> 4) == 4 ? p[9] : p[6]);
}

// Pseudo header, then the transport header and data.
QByteArray pseudo(const QByteArray& p)
{
    const bool v4 = (quint8(p[0]) >> 4) == 4;
    const int l3 = ipHeader(p);
    QByteArray out = v4 ? p.mid(12, 8) : p.mid(8, 32);
    QByteArray tail(8, 0);
    put32(tail, 0, quint32(p.size() - l3));
    tail[7] = char(protocolOf(p));
    return out + tail + p.mid(l3);
}

} // namespace

quint16 get16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) << 8 | quint8(b[at + 1]));
}

quint32 get32(const QByteArray& b, int at)
{
    return quint32(get16(b, at)) << 16 | get16(b, at + 2);
}

quint16 plainChecksum(const QByteArray& data)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < data.size(); i += 2)
        sum += quint8(data[i]) << 8 | quint8(data[i + 1]);
    if (data.size() % 2) sum += quint8(data.back()) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

QByteArray buildPacket(const Segment& s)
{
    const bool tcp = s.protocol == 6;
    QByteArray l4(tcp ? 20 + s.options.size() : 8, 0);
    put16(l4, 0, s.sourcePort);
    put16(l4, 2, s.destinationPort);
    if (tcp) {
        put32(l4, 4, s.seq);
        put32(l4, 8, s.ack);
        l4[12] = char((l4.size() / 4) << 4);
        l4[13] = char(s.flags);
        put16(l4, 14, s.window);
        l4.replace(20, s.options.size(), s.options);
    } else {
        put16(l4, 4, quint16(8 + s.payload.size()));
    }
    l4 += s.payload;
    QByteArray ip;
    if (!s.v6) {
        ip = QByteArray(20, 0);
        ip[0] = 0x45;
        put16(ip, 2, quint16(20 + l4.size()));
        put16(ip, 4, s.id);
        ip[6] = s.dontFragment ? char(0x40) : char(0);
        ip[8] = 64;
        ip[9] = char(s.protocol);
        ip.replace(12, 8, QByteArray::fromHex("c6336402c6336401")); // 198.51.100.2 -> .1
        put16(ip, 10, plainChecksum(ip));
    } else {
        ip = QByteArray(40, 0);
        ip[0] = 0x60;
        put16(ip, 4, quint16(l4.size()));
        ip[6] = char(s.protocol);
        ip[7] = 64;
        ip.replace(8, 32,
                   QByteArray::fromHex("20010db8000000000000000000000002"
                                       "20010db8000000000000000000000001"));
    }
    QByteArray p = ip + l4;
    const int at = ip.size() + (tcp ? 16 : 6);
    quint16 sum = plainChecksum(pseudo(p));
    if (!tcp && sum == 0) sum = 0xffff;
    put16(p, at, sum);
    return p;
}

bool checksumsHold(const QByteArray& p)
{
    if ((quint8(p[0]) >> 4) == 4 && plainChecksum(p.left(ipHeader(p))) != 0) return false;
    return plainChecksum(pseudo(p)) == 0;
}

QByteArray payloadOf(const QByteArray& p, int* header)
{
    const int l3 = ipHeader(p);
    const int h = l3 + (protocolOf(p) == 6 ? (quint8(p[l3 + 12]) >> 4) * 4 : 8);
    if (header) *header = h;
    return p.mid(h);
}

QByteArray randomBytes(int n, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray out(n, 0);
    for (char& c : out)
        c = char(g.bounded(256));
    return out;
}

} // namespace OrvoTest
