// ICMP echo and icmpPing. Privileged: echoes go to addresses on the loopback
// of a private network namespace, one of them dropped by a filter rule; the
// reply matching runs without root on packets made here.
#include "gui/monitoring/latency-measure.h"
#include "platform/icmp-echo.h"

#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtConcurrent/QtConcurrentMap>

using OrvoPlatform::IcmpEcho;

namespace {

constexpr char kDropped[] = "198.51.100.9";

// Copies the four address bytes as they lie in `bytes` and does not shift them into a number, so
// replyPacket can copy the same value straight into an IP header.
quint32 v4(const char* text)
{
    OrvoPlatform::SocketAddress a;
    OrvoPlatform::SocketAddress::parseV4(QString::fromLatin1(text), &a);
    quint32 out = 0;
    std::memcpy(&out, a.bytes.data(), 4);
    return out;
}

// An echo reply with an IP header of `ihl` words, as a raw socket delivers it.
QByteArray replyPacket(const char* source, quint16 id, quint16 seq, quint8 type = 0, int ihl = 5)
{
    // Starts from a real request, so identifier and sequence sit where the sender puts them. The
    // checksum stays the one made for type 8, so the rows that expect a match rely on isReplyTo
    // not verifying it.
    QByteArray icmp = IcmpEcho::request(id, seq, QByteArray(32, '\0'));
    icmp[0] = char(type);
    QByteArray ip(ihl * 4, '\0');
    // Version 4 in the high half, header length in 32-bit words in the low half: ihl 5 gives 0x45
    // and 20 bytes, ihl 7 gives 0x47 and 28 bytes.
    ip[0] = char(0x40 | ihl);
    // Protocol number 1 is ICMP. The header fields not set here stay zero.
    ip[9] = 1;
    const quint32 src = v4(source);
    std::memcpy(ip.data() + 12, &src, 4);
    return ip + icmp;
}

} // namespace

class TestIcmpPing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replyMatching_data();
    void replyMatching();
    void requestChecksum();
    void loopbackEchoIsZero();
    void socketKinds();
    void droppedEchoWaitsOneSecond();
    void noIpv4Literal_data();
    void noIpv4Literal();
    void unreachableFailsAtOnce();
    void parallelProbesKeepTheirReplies();

private:
    // Empty means the network set-up worked. Otherwise it holds the reason that tests needing the
    // namespace give when they skip.
    QString whyNoNamespace;
};

// Records a failure and does not assert it, because a failing initTestCase would keep the rows
// that need no root from running.
void TestIcmpPing::initTestCase()
{
    if (!OrvoTest::enterPrivateNetworkNamespace(&whyNoNamespace)) return;
    const QList<QStringList> setup = {
        {"ip", "addr", "add", QString(kDropped) + "/32", "dev", "lo"},
        {"nft", "add table ip probe"},
        {"nft", "add chain ip probe in { type filter hook input priority 0 ; }"},
        {"nft", QString("add rule ip probe in ip daddr %1 icmp type echo-request drop").arg(kDropped)},
    };
    // The order matters: the chain needs its table and the rule needs its chain. The loop goes on
    // after a failure, so the last failing command is the one reported.
    for (const QStringList& c : setup) {
        // An nft command is written as one string and split at the blanks, so "add table ip probe"
        // becomes four arguments. The ip command is already a list.
        const QStringList command = c.first() == "nft" ? QStringList{"nft"} + c.at(1).split(' ') : c;
        if (OrvoTest::NetLab::run(command) != 0) whyNoNamespace = "'" + command.join(' ') + "' failed";
    }
}

void TestIcmpPing::replyMatching_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<bool>("withIpHeader");
    // The sender as the socket reports it, kept apart from the source inside the packet's header
    // so that the two can disagree.
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("matches");

    const QByteArray good = replyPacket("192.0.2.7", 0x1234, 7);
    QTest::newRow("raw reply") << good << true << "192.0.2.7" << true;
    // Seven words make a 28-byte header. A matcher that assumed 20 bytes would read zero option
    // bytes as the ICMP header and miss the identifier.
    QTest::newRow("raw reply, IP options")
        << replyPacket("192.0.2.7", 0x1234, 7, 0, 7) << true << "192.0.2.7" << true;
    // Cutting off the 20 header bytes leaves the bare ICMP message, the form a datagram ICMP
    // socket delivers.
    QTest::newRow("datagram reply") << good.mid(20) << false << "192.0.2.7" << true;
    QTest::newRow("other sender") << good << true << "192.0.2.8" << false;
    // The socket's sender is the expected one and only the header's source differs, so this row
    // fails if the matcher ignores the header.
    QTest::newRow("header names other source")
        << replyPacket("192.0.2.8", 0x1234, 7) << true << "192.0.2.7" << false;
    QTest::newRow("other identifier") << replyPacket("192.0.2.7", 0x1235, 7) << true << "192.0.2.7" << false;
    QTest::newRow("other sequence") << replyPacket("192.0.2.7", 0x1234, 8) << true << "192.0.2.7" << false;
    // Identifier, sequence and addresses all fit here. Only type 8 in place of 0 tells the request
    // from its reply.
    QTest::newRow("own request looped back")
        << replyPacket("192.0.2.7", 0x1234, 7, 8) << true << "192.0.2.7" << false;
    // 24 bytes are the IP header and four bytes of ICMP, so the message ends before its identifier
    // and sequence.
    QTest::newRow("truncated") << good.left(24) << true << "192.0.2.7" << false;
    QTest::newRow("empty") << QByteArray() << false << "192.0.2.7" << false;
}

void TestIcmpPing::replyMatching()
{
    QFETCH(QByteArray, packet);
    QFETCH(bool, withIpHeader);
    QFETCH(QString, from);
    QFETCH(bool, matches);
    const auto* bytes = reinterpret_cast<const quint8*>(packet.constData());
    // The expected peer, identifier and sequence are the same for each row; the packet, its form
    // and the sender vary.
    QCOMPARE(IcmpEcho::isReplyTo(bytes, size_t(packet.size()), withIpHeader, v4(from.toLatin1().constData()),
                                 v4("192.0.2.7"), 0x1234, 7),
             matches);
}

void TestIcmpPing::requestChecksum()
{
    // A message with its checksum in place sums to 0xFFFF (RFC 1071).
    const QByteArray m =
        IcmpEcho::request(0xBEEF, 0x0102, QByteArray("orvo-latency-probe").leftJustified(32, '\0'));
    // 8 header bytes and 32 of payload. The even length also lets the loop below read byte pairs
    // without running past the end.
    QCOMPARE(m.size(), 40);
    quint32 sum = 0;
    for (int i = 0; i < m.size(); i += 2)
        sum += quint8(m[i]) << 8 | quint8(m[i + 1]);
    // Folds the carries back into the low 16 bits until none is left: 0x2FFFD becomes 0xFFFD + 2 =
    // 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    QCOMPARE(sum, 0xFFFFu);
    QCOMPARE(quint8(m[0]), quint8(8));
}

void TestIcmpPing::loopbackEchoIsZero()
{
    if (!whyNoNamespace.isEmpty()) QSKIP(qPrintable(whyNoNamespace));
    // Loopback answers within the send; a busy machine may still stretch one try past a millisecond.
    int best = 1000;
    for (int i = 0; i < 5; ++i) {
        const int ms = icmpPing("127.0.0.1");
        QVERIFY2(ms >= 0 && ms < 1000, qPrintable(QString::number(ms)));
        // Each of the five tries must succeed, but only the fastest has to round down to 0 ms.
        best = qMin(best, ms);
    }
    QCOMPARE(best, 0);
}

// Calls IcmpEcho::echo with an explicit socket kind, so each kind is tested by itself and neither
// can stand in for the other.
void TestIcmpPing::socketKinds()
{
    if (!whyNoNamespace.isEmpty()) QSKIP(qPrintable(whyNoNamespace));
    OrvoPlatform::SocketAddress loopback;
    OrvoPlatform::SocketAddress::parseV4("127.0.0.1", &loopback);
    const QByteArray payload(32, '\0');
    quint32 rtt = 99;
    QCOMPARE(IcmpEcho::echo(loopback, payload, 1000, &rtt, IcmpEcho::SocketKind::Raw), 0);
    QVERIFY(rtt < 1000);
    // The namespace starts with datagram sockets refused to every group.
    QCOMPARE(OrvoTest::NetLab::output({"sysctl", "-n", "net.ipv4.ping_group_range"}).simplified(), "1 0");
    QCOMPARE(IcmpEcho::echo(loopback, payload, 1000, &rtt, IcmpEcho::SocketKind::Datagram), 5);
    // "1 0" is an empty range, its lower end being above its upper. "0 0" admits group 0 alone,
    // which is enough for a datagram socket opened here.
    QCOMPARE(OrvoTest::NetLab::run({"sysctl", "-qw", "net.ipv4.ping_group_range=0 0"}), 0);
    rtt = 99;
    QCOMPARE(IcmpEcho::echo(loopback, payload, 1000, &rtt, IcmpEcho::SocketKind::Datagram), 0);
    QVERIFY(rtt < 1000);
    // Puts the empty range back, so the tests that follow meet the namespace as it started.
    OrvoTest::NetLab::run({"sysctl", "-qw", "net.ipv4.ping_group_range=1 0"});
}

void TestIcmpPing::droppedEchoWaitsOneSecond()
{
    if (!whyNoNamespace.isEmpty()) QSKIP(qPrintable(whyNoNamespace));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(icmpPing(kDropped), -1);
    const qint64 elapsed = clock.elapsed();
    // The upper bound shows that icmpPing sends a single echo: a second one-second wait would
    // bring the total to 2000 ms.
    QVERIFY2(elapsed >= 1000 && elapsed < 2000, qPrintable(QString::number(elapsed)));
}

void TestIcmpPing::noIpv4Literal_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("host name") << "server.example";
    QTest::newRow("IPv6") << "::1";
    QTest::newRow("out of range") << "300.1.1.1";
    QTest::newRow("empty") << "";
}

void TestIcmpPing::noIpv4Literal()
{
    QFETCH(QString, host);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(icmpPing(host), -1);
    // Needs no namespace. The limit is half the echo timeout, so a text that was sent somewhere
    // and waited for would fail here.
    QVERIFY(clock.elapsed() < 500);
}

void TestIcmpPing::unreachableFailsAtOnce()
{
    if (!whyNoNamespace.isEmpty()) QSKIP(qPrintable(whyNoNamespace));
    // Only loopback exists in the namespace: no route to this documentation address.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(icmpPing("203.0.113.5"), -1);
    // Tells an immediate send error from a timeout, since both return -1.
    QVERIFY(clock.elapsed() < 500);
}

void TestIcmpPing::parallelProbesKeepTheirReplies()
{
    if (!whyNoNamespace.isEmpty()) QSKIP(qPrintable(whyNoNamespace));
    // Every raw socket sees every reply: a probe of the dropped address must not take one of loopback's.
    QStringList hosts;
    for (int i = 0; i < 6; ++i)
        hosts << "127.0.0.1" << kDropped;
    QElapsedTimer clock;
    clock.start();
    // blockingMapped keeps the input order, so results[i] belongs to hosts[i] whichever probe ends
    // first.
    const QList<int> results =
        QtConcurrent::blockingMapped(hosts, [](const QString& h) { return icmpPing(h); });
    for (int i = 0; i < hosts.size(); ++i) {
        if (hosts[i] == kDropped)
            QCOMPARE(results[i], -1);
        else
            QVERIFY2(results[i] >= 0 && results[i] < 1000, qPrintable(QString::number(results[i])));
    }
    // Six dropped echoes one after another would take 6 s, so the bound also requires the probes
    // to overlap.
    QVERIFY(clock.elapsed() < 3000);
}

QTEST_GUILESS_MAIN(TestIcmpPing)
#include "test-icmp-ping.moc"
