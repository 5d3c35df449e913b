// Privileged: needs root for a private network namespace (and SO_MARK); skips otherwise.
#include "platform/error-codes.h"
#include "platform/udp-socket.h"
#include "platform/wait-event.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <vector>

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/socket.h>

using OrvoPlatform::SocketAddress;
using OrvoPlatform::UdpSocket;
using OrvoTest::NetLab;

namespace {

// Datagrams to the discard port counted by the output hook, per link or per mark.
quint64 counted(const QString& match)
{
    // Lists the chain and reads the packet figure printed right after the matched rule text:
    // "oifname "lab0" udp dport 9 counter packets 3" gives 3. The text must be spelled as nft
    // prints it. A rule that isn't found captures nothing and yields 0, the same as a rule that
    // counted no packets.
    QByteArray out;
    NetLab::run({"nft", "list", "chain", "inet", "udptest", "out"}, &out);
    const QRegularExpression re(QRegularExpression::escape(match) +
                                QStringLiteral(" counter packets (\\d+)"));
    return re.match(QString::fromLatin1(out)).captured(1).toULongLong();
}

quint64 sentVia(const QString& link)
{
    return counted(QStringLiteral("oifname \"%1\" udp dport 9").arg(link));
}

quint32 ifIndex(const char* link)
{
    return ::if_nametoindex(link);
}

SocketAddress address(const char* text, quint16 port)
{
    SocketAddress a;
    SocketAddress::parse(QString::fromLatin1(text), &a);
    // The port is kept in network byte order, which is why the tests apply ntohs() before
    // comparing it with localPort().
    a.port = htons(port);
    return a;
}

} // namespace

// Exercises UDP sockets against real kernel routing, nftables counters and loopback traffic.
// initTestCase() builds the network once: a lab link, a decoy link with more specific routes to
// the same peers, and a chain that counts what leaves by link and by mark. The pinning test reads
// those counters before and after sending, while the round trip and batch tests pass data between
// two sockets over loopback. The counters keep running across tests, so they are compared as
// differences.
class TestUdpSocket : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void roundTripOnLoopback_data();
    void roundTripOnLoopback();
    void pinOverridesMoreSpecificRoute_data();
    void pinOverridesMoreSpecificRoute();
    void pinToUnknownInterfaceFails();
    void sendBufferAndMark();
    void createRejectsOtherFamily();
    void batchesKeepOrder_data();
    void batchesKeepOrder();

private:
    NetLab lab;
};

void TestUdpSocket::initTestCase()
{
    QString why;
    // Entering the namespace comes first so that the links, routes and rules below are made inside
    // it. A skip here skips the whole test class.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    QVERIFY2(lab.start(&why, false), qPrintable(why));
    // A decoy that would take the traffic to the peer unless the socket is pinned.
    QCOMPARE(NetLab::run({"ip", "link", "add", "decoy0", "type", "veth", "peer", "name", "decoy1"}), 0);
    QCOMPARE(NetLab::run({"ip", "link", "set", "decoy0", "up"}), 0);
    // A veth end has carrier only while its peer is up too, so both ends are raised although
    // traffic is sent through decoy0 alone.
    QCOMPARE(NetLab::run({"ip", "link", "set", "decoy1", "up"}), 0);
    // Table, chain and rules must be added in this order. The rules count without giving a
    // verdict, so a packet goes on to the next one: a marked datagram leaving by lab0 raises both
    // the lab0 counter and the mark counter.
    const QStringList rules = {
        "add table inet udptest",
        "add chain inet udptest out { type filter hook output priority 0; }",
        "add rule inet udptest out oifname \"decoy0\" udp dport 9 counter",
        "add rule inet udptest out oifname \"lab0\" udp dport 9 counter",
        "add rule inet udptest out meta mark 0x4f52564f udp dport 9 counter",
    };
    // Splitting at spaces gives nft one argument per word, and it joins them again before parsing.
    // The quotes around the link names are part of the rule text.
    for (const QString& rule : rules)
        QCOMPARE(NetLab::run(QStringList{"nft"} + rule.split(' ')), 0);
    // A /32 route, like the /128 below for IPv6, is the longest possible prefix, so it wins over a
    // wider route to the peer through the lab link.
    QCOMPARE(NetLab::run({"ip", "route", "add", QString(NetLab::kPeer4) + "/32", "dev", "decoy0"}), 0);
    QCOMPARE(NetLab::run({"ip", "-6", "route", "add", QString(NetLab::kPeer6) + "/128", "dev", "decoy0"}), 0);
}

void TestUdpSocket::roundTripOnLoopback_data()
{
    QTest::addColumn<quint16>("family");
    QTest::addColumn<QString>("loopback");
    QTest::newRow("v4") << quint16(OrvoPlatform::FamilyV4) << "127.0.0.1";
    QTest::newRow("v6") << quint16(OrvoPlatform::FamilyV6) << "::1";
}

void TestUdpSocket::roundTripOnLoopback()
{
    QFETCH(quint16, family);
    QFETCH(QString, loopback);
    auto server = UdpSocket::create(family);
    auto client = UdpSocket::create(family);
    QVERIFY(server && client);
    // Port 0 lets the kernel choose a free port, which localPort() reports when the destination
    // address is built below.
    QCOMPARE(server->bindAny(0), 0);
    QCOMPARE(client->localPort(), quint16(0)); // no port before the first send
    char buf[64];
    QCOMPARE(server->receiveFrom(buf, sizeof buf, nullptr), qint64(-1)); // nothing waits, no block

    SocketAddress to = address(loopback.toLatin1().constData(), server->localPort());
    // The pump waits on the socket's readability.
    auto readable = OrvoPlatform::WaitEvent::readable(server->descriptor());
    // A timeout of 0 only polls. Checking before the send shows that the event turns ready because
    // of the datagram and was not ready from the start.
    QCOMPARE(OrvoPlatform::WaitEvent::waitAny({readable.get()}, 0), OrvoPlatform::WaitEvent::kTimeout);
    QCOMPARE(client->sendTo(to, "hello", 5), 0);
    QVERIFY(client->localPort() != 0);
    QCOMPARE(OrvoPlatform::WaitEvent::waitAny({readable.get()}, 2000), 0);

    SocketAddress from;
    // QTRY_VERIFY may evaluate its expression again after it has become true. Testing n first
    // stops a second receive, which would find the queue empty and overwrite the length with -1.
    qint64 n = -1;
    QTRY_VERIFY(n >= 0 || (n = server->receiveFrom(buf, sizeof buf, &from)) >= 0); // receives once
    QCOMPARE(n, qint64(5));
    QCOMPARE(QByteArray(buf, 5), QByteArray("hello"));
    QCOMPARE(from.family, family);
    QCOMPARE(ntohs(from.port), client->localPort());
    QCOMPARE(from.toString(), loopback);
}

void TestUdpSocket::pinOverridesMoreSpecificRoute_data()
{
    QTest::addColumn<quint16>("family");
    QTest::addColumn<QString>("peer");
    QTest::newRow("v4 IP_UNICAST_IF") << quint16(OrvoPlatform::FamilyV4) << NetLab::kPeer4;
    QTest::newRow("v6 IPV6_UNICAST_IF") << quint16(OrvoPlatform::FamilyV6) << NetLab::kPeer6;
}

void TestUdpSocket::pinOverridesMoreSpecificRoute()
{
    QFETCH(quint16, family);
    QFETCH(QString, peer);
    const SocketAddress to = address(peer.toLatin1().constData(), 9);
    auto unpinned = UdpSocket::create(family);
    auto pinned = UdpSocket::create(family);
    // Index 0 lifts a pin, so a missing link would otherwise turn the next call into a successful
    // request for no pin at all.
    QVERIFY(ifIndex(NetLab::kLocalLink) != 0);
    QCOMPARE(pinned->pinToInterface(ifIndex(NetLab::kLocalLink)), 0);

    // Both family rows use the same counters, so the checks are made against these starting
    // values.
    const quint64 decoyBefore = sentVia("decoy0");
    const quint64 labBefore = sentVia(NetLab::kLocalLink);
    const quint64 markedBefore = counted("meta mark 0x4f52564f udp dport 9");
    QCOMPARE(unpinned->sendTo(to, "x", 1), 0);
    // The output hook runs inside the send call, before the peer's link address is resolved, so
    // the count is already up to date and needs no answer from the peer.
    QCOMPARE(sentVia("decoy0"), decoyBefore + 1);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pinned->sendTo(to, "y", 1), 0);
    QCOMPARE(sentVia("decoy0"), decoyBefore + 1);
    QCOMPARE(sentVia(NetLab::kLocalLink), labBefore + 3);
    // Every datagram carries the mark the kill switch lets out.
    QCOMPARE(counted("meta mark 0x4f52564f udp dport 9"), markedBefore + 4);

    // Lifting the pin sends through the routing table again.
    QCOMPARE(pinned->pinToInterface(0), 0);
    // Decoy total for this row: one datagram from the unpinned socket, none from the three pinned
    // sends, and this one, hence decoyBefore + 2.
    QCOMPARE(pinned->sendTo(to, "z", 1), 0);
    QCOMPARE(sentVia("decoy0"), decoyBefore + 2);
}

void TestUdpSocket::pinToUnknownInterfaceFails()
{
    for (quint16 family : {quint16(OrvoPlatform::FamilyV4), quint16(OrvoPlatform::FamilyV6)}) {
        auto s = UdpSocket::create(family);
        // The error has to come from the pinning call itself, with no datagram sent. The test
        // relies on no link in the namespace having index 4242.
        QCOMPARE(s->pinToInterface(4242), int(OrvoError::NotFound));
    }
}

void TestUdpSocket::sendBufferAndMark()
{
    auto s = UdpSocket::create(OrvoPlatform::FamilyV4);
    QVERIFY(s->markApplied());
    QCOMPARE(s->setSendBuffer(524288), 0);
    int size = 0;
    QCOMPARE(s->sendBuffer(&size), 0);
    // Linux doubles a requested buffer size to allow for its own bookkeeping, so 524288 may read
    // back as 1048576; hence a lower bound instead of equality.
    QVERIFY(size >= 524288);
    QVERIFY(s->waitWritable(0));
}

void TestUdpSocket::createRejectsOtherFamily()
{
    OrvoPlatform::Result error;
    // Failure shows in two ways: the returned pointer is empty and the optional result object
    // carries the code.
    QVERIFY(!UdpSocket::create(OrvoPlatform::FamilyUnspec, &error));
    QCOMPARE(error.code(), int(OrvoError::InvalidParameter));
}

void TestUdpSocket::batchesKeepOrder_data()
{
    QTest::addColumn<quint16>("family");
    QTest::addColumn<QString>("loopback");
    // Each family runs with offloads in use and with them refused, so the fallback path has to
    // deliver the same datagrams as the joined one.
    QTest::addColumn<bool>("refused");
    QTest::newRow("v4 offloads") << quint16(OrvoPlatform::FamilyV4) << "127.0.0.1" << false;
    QTest::newRow("v4 offloads refused") << quint16(OrvoPlatform::FamilyV4) << "127.0.0.1" << true;
    QTest::newRow("v6 offloads") << quint16(OrvoPlatform::FamilyV6) << "::1" << false;
    QTest::newRow("v6 offloads refused") << quint16(OrvoPlatform::FamilyV6) << "::1" << true;
}

// A batch with runs of equal lengths broken by shorter datagrams arrives whole
// and in order, joined by the kernel or not.
void TestUdpSocket::batchesKeepOrder()
{
    QFETCH(quint16, family);
    QFETCH(QString, loopback);
    QFETCH(bool, refused);
    auto server = UdpSocket::create(family);
    auto client = UdpSocket::create(family);
    QVERIFY(server && client);
    QCOMPARE(server->bindAny(0), 0);
    // Room for the whole burst datagram by datagram.
    const int room = 1 << 22;
    // A full receive buffer drops UDP datagrams silently, and nothing is read until the whole
    // batch is sent. The FORCE option may go beyond the system's limit but needs CAP_NET_ADMIN.
    // The 4194304 bytes leave ample room for the 117401 bytes of payload.
    QCOMPARE(::setsockopt(server->descriptor(), SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room), 0);
    if (refused) {
        server->refuseOffloads();
        client->refuseOffloads();
        QVERIFY(!server->enableReceiveCoalescing());
    } else {
        QVERIFY(server->enableReceiveCoalescing());
    }
    QList<QByteArray> sent;
    for (int i = 0; i < 100; ++i) {
        // Segmentation offload cuts a send into equal pieces of which only the last may be
        // shorter, so a short datagram ends a run. Here 30 datagrams of 1200 bytes are followed by
        // one of 500, then 33 by one of 1, then 34 by one of 500.
        const int len = (i == 30 || i == 99) ? 500 : i == 64 ? 1 : 1200;
        // The fill byte is the index, so a lost, repeated or swapped datagram shows up in the
        // final comparison.
        sent << QByteArray(len, char(i));
    }
    // The entries point into the byte arrays held by sent, which must stay unchanged until
    // sendBatch() returns.
    QList<UdpSocket::Outgoing> out;
    for (const QByteArray& d : sent)
        out.append({reinterpret_cast<const uint8_t*>(d.constData()), size_t(d.size())});
    const SocketAddress to = address(loopback.toLatin1().constData(), server->localPort());
    size_t done = 0;
    QCOMPARE(client->sendBatch(to, out.constData(), size_t(out.size()), &done), 0);
    QCOMPARE(done, size_t(out.size()));
    QCOMPARE(client->sendSegmentation(), !refused);

    // Joined datagrams can come to nearly 64 KiB in one receive, so each slot gets 65536 bytes.
    std::vector<uint8_t> storage(UdpSocket::kMaxBatch * 65536);
    uint8_t* buffers[UdpSocket::kMaxBatch];
    for (int i = 0; i < UdpSocket::kMaxBatch; ++i)
        buffers[i] = storage.data() + i * 65536;
    UdpSocket::Incoming in[UdpSocket::kMaxBatch];
    QList<QByteArray> received;
    int receives = 0;
    auto readable = OrvoPlatform::WaitEvent::readable(server->descriptor());
    // Two seconds without data end the loop, so a lost datagram leads to a failed comparison below
    // and not to an endless wait.
    while (received.size() < sent.size() && OrvoPlatform::WaitEvent::waitAny({readable.get()}, 2000) == 0) {
        const int n = server->receiveBatch(buffers, 65536, in, UdpSocket::kMaxBatch);
        QVERIFY(n >= 0);
        for (int i = 0; i < n; ++i) {
            ++receives;
            QCOMPARE(ntohs(in[i].from.port), client->localPort());
            // segment is the step of the loop below, so a 0 would keep it from advancing. Without
            // offloads a buffer holds one datagram and the step equals the length.
            QVERIFY(refused ? in[i].segment == in[i].len : in[i].segment > 0);
            // Splits a joined receive back into datagrams. With len 36500 and segment 1200 it
            // takes 30 pieces of 1200 bytes, then min(1200, 500) = 500 for the last.
            for (size_t at = 0; at < in[i].len; at += in[i].segment)
                received << QByteArray(reinterpret_cast<const char*>(buffers[i]) + at,
                                       int(std::min(in[i].segment, in[i].len - at)));
        }
    }
    QCOMPARE(received, sent);
    // receives counts filled buffers, not datagrams: exactly 100 when nothing may be joined, fewer
    // once at least one buffer held several.
    if (refused)
        QCOMPARE(receives, sent.size());
    else
        QVERIFY2(receives < sent.size(), "the kernel joined nothing");
}

QTEST_GUILESS_MAIN(TestUdpSocket)
#include "test-udp-socket.moc"
