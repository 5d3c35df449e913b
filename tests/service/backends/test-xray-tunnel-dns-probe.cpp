// Privileged: needs root for a private network namespace; skips otherwise.
// The tunnel DNS probe from an address on the namespace's loopback against a
// responder that answers as each case says.
#include "platform/error-codes.h"
#include "platform/ip-socket.h"
#include "platform/netlink-links.h"
#include "service/backends/tunnel-dns-probe.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTest>
#include <QtEndian>

#include <thread>

using OrvoPlatform::Ip4Endpoint;
using OrvoPlatform::IpSocket;
using OrvoTest::NetLab;

namespace {

// Host order, as bind() takes it here; the probe wants network order, hence the qToBigEndian() at
// its calls.
constexpr quint32 kTunnel = 0xC6120001; // 198.18.0.1, host order
constexpr quint32 kServer = 0xCB007135; // 203.0.113.53

enum class Mode
{
    Answer,     // every query
    SecondOnly, // ignores the first query
    StaleOnly,  // answers the second query with the first one's identifier
    NameError,  // NXDOMAIN
    Silent,
    NoResponseBit, // echoes the query back as it is
};

// A DNS server on a thread of its own that records each query before deciding on the reply, so
// queries() also counts those left unanswered.
class Responder
{
public:
    explicit Responder(Mode m) : mode(m)
    {
        IpSocket::open(IpSocket::Kind::Datagram, &socket);
        socket.bind({kServer, 53});
        // Started in the constructor's body, when the members declared after it, such as stopping
        // and lock, already exist.
        thread = std::thread([this] { serve(); });
    }
    // The loop in serve() wakes every 50 ms to look at stopping, so the join is short and the
    // socket needs no shutdown.
    ~Responder()
    {
        stopping = true;
        thread.join();
    }
    int queries()
    {
        QMutexLocker l(&lock);
        return seen.size();
    }

private:
    void serve()
    {
        while (!stopping) {
            if (socket.waitReadable(50) != 1) continue;
            quint8 q[512];
            Ip4Endpoint from;
            const long n = socket.receiveFrom(q, sizeof q, &from);
            // Shorter than a DNS header; neither counted nor answered.
            if (n < 12) continue;
            QByteArray query(reinterpret_cast<const char*>(q), int(n));
            int index;
            {
                QMutexLocker l(&lock);
                seen << query;
                index = seen.size();
            }
            QByteArray reply = query;
            // The top bit of byte 2 marks a response: 0x01 in the query becomes 0x81.
            if (mode != Mode::NoResponseBit) reply[2] = char(quint8(reply[2]) | 0x80);
            // Recursion available plus response code 3, NXDOMAIN.
            if (mode == Mode::NameError) reply[3] = char(0x83);
            if (mode == Mode::Silent || (mode == Mode::SecondOnly && index == 1)) continue;
            if (mode == Mode::StaleOnly) {
                if (index != 2) continue;
                QMutexLocker l(&lock);
                // Gives the reply to the second query the first one's identifier. seen[0] exists,
                // as index is 2 here.
                reply[0] = seen[0][0];
                reply[1] = seen[0][1];
            }
            socket.sendTo(reply.constData(), size_t(reply.size()), from);
        }
    }
    Mode mode;
    IpSocket socket;
    std::thread thread;
    std::atomic<bool> stopping{false};
    QMutex lock;
    QList<QByteArray> seen;
};

} // namespace

class TestXrayTunnelDnsProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outcomes_data();
    void outcomes();
    void absentAddressFailsAtOnce();
    void queryShape();
    void firstAddressOfTheInterface();
};

// The probe's source address and the responder's address both have to be on lo before a test binds
// to them.
void TestXrayTunnelDnsProbe::initTestCase()
{
    QString why;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    QCOMPARE(NetLab::run({"ip", "addr", "add", "198.18.0.1/32", "dev", "lo"}), 0);
    QCOMPARE(NetLab::run({"ip", "addr", "add", "203.0.113.53/32", "dev", "lo"}), 0);
}

void TestXrayTunnelDnsProbe::outcomes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("minQueries");
    QTest::newRow("answer") << int(Mode::Answer) << 3000 << true << 1;
    QTest::newRow("only the second query answered") << int(Mode::SecondOnly) << 3000 << true << 2;
    // With about one query a second, 2500 ms have room for three, at 0, 1 and 2 s; the 1500 ms of
    // a row below have room for two.
    QTest::newRow("late answer to the first query ignored") << int(Mode::StaleOnly) << 2500 << false << 3;
    QTest::newRow("name error counts") << int(Mode::NameError) << 3000 << true << 1;
    QTest::newRow("a query echoed back is no answer") << int(Mode::NoResponseBit) << 1500 << false << 2;
    QTest::newRow("silence") << int(Mode::Silent) << 2500 << false << 3;
}

void TestXrayTunnelDnsProbe::outcomes()
{
    QFETCH(int, mode);
    QFETCH(int, limit);
    QFETCH(bool, answered);
    QFETCH(int, minQueries);
    // The braces matter: with parentheses this line would declare a function.
    Responder responder{Mode(mode)};
    // A value the probe cannot leave in place: the comparison with 0 shows that it writes the
    // error, even when it merely ran out of time.
    quint32 error = 77;
    QElapsedTimer t;
    t.start();
    QCOMPARE(TunnelDnsProbe::probe(qToBigEndian(kTunnel), qToBigEndian(kServer), limit, &error), answered);
    const qint64 took = t.elapsed();
    QCOMPARE(error, 0u);
    QVERIFY(responder.queries() >= minQueries);
    if (!answered) {
        QVERIFY(took >= limit);
        // An upper bound on resending: at 1000 ms apart, a limit of 2500 allows 2500 / 1000 + 1 =
        // 3 queries.
        QVERIFY(responder.queries() <= limit / TunnelDnsProbe::kResendMs + 1); // about one a second
    }
    if (Mode(mode) == Mode::SecondOnly) QVERIFY(took >= TunnelDnsProbe::kResendMs);
}

void TestXrayTunnelDnsProbe::absentAddressFailsAtOnce()
{
    Responder responder{Mode::Answer};
    quint32 error = 0;
    QElapsedTimer t;
    t.start();
    QVERIFY(!TunnelDnsProbe::probe(qToBigEndian(0xC6120009u), qToBigEndian(kServer), 6000, &error));
    QVERIFY(t.elapsed() < 500);
    QCOMPARE(error, quint32(OrvoError::WsaAddressNotAvailable));
    QCOMPARE(responder.queries(), 0);
}

void TestXrayTunnelDnsProbe::queryShape()
{
    // Identifier, flags with recursion desired, one question, the name with its length bytes, then
    // type A and class IN: 12 + 13 + 4 = 29 bytes.
    QCOMPARE(TunnelDnsProbe::query(0x1234).toHex(), QByteArray("1234"
                                                               "0100"
                                                               "0001000000000000"
                                                               "076578616d706c6503636f6d00"
                                                               "00010001"));
    QCOMPARE(TunnelDnsProbe::query(1).size(), 29);
    // (2 << 7) ^ 5 is 0x100 ^ 5 = 0x105. In the next line (1 << 7) ^ 0x80 comes out as 0, so the
    // substitute value is used.
    QCOMPARE(TunnelDnsProbe::firstIdentifier(2, 5), quint16(0x105));     // (pid << 7) ^ tick
    QCOMPARE(TunnelDnsProbe::firstIdentifier(1, 0x80), quint16(0x534F)); // never 0
}

void TestXrayTunnelDnsProbe::firstAddressOfTheInterface()
{
    OrvoPlatform::LinkInfo lo;
    QCOMPARE(OrvoPlatform::NetlinkLinks::findByName("lo", &lo), 0);
    quint32 address = 0;
    QVERIFY(TunnelDnsProbe::firstIpv4OfInterface(lo.luid, &address));
    // lo also carries the two addresses added in initTestCase(), so this shows that the first one
    // is taken. The result is in network order.
    QCOMPARE(qFromBigEndian(address), 0x7F000001u);
    QVERIFY(!TunnelDnsProbe::firstIpv4OfInterface(lo.luid + 999, &address));
}

QTEST_GUILESS_MAIN(TestXrayTunnelDnsProbe)
#include "test-xray-tunnel-dns-probe.moc"
