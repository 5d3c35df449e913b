// Privileged: needs root for a private network namespace (loopback only);
// skips otherwise. The WireGuard backend's UDP transport against a receiving
// socket on loopback: which server it takes, sending through the sender,
// receiving, pinning, flow rebinds with a new source port, sockets that
// cannot be made, and counted drops whose line comes at most every 5 s.
#include "service/wg/awg-transport.h"

#include "platform/udp-socket.h"
#include "platform/wait-event.h"
#include "tests/support/test-environment.h"

#include <QMutex>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <sys/socket.h>
#include <vector>

using OrvoPlatform::SocketAddress;
using OrvoPlatform::UdpSocket;
using OrvoPlatform::WaitEvent;

namespace {

constexpr quint32 kLoopback = 1; // the first link of a fresh namespace

// Collects the transport's lines from any thread.
struct Lines
{
    QMutex mutex;
    QStringList lines;
    AwgTransport::Log sink()
    {
        return [this](const QString& line) {
            QMutexLocker lock(&mutex);
            lines << line;
        };
    }
    QStringList take()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(lines, {});
    }
};

// One datagram within two seconds; its source port in host order.
QByteArray receive(UdpSocket& socket, quint16* fromPort = nullptr)
{
    auto readable = WaitEvent::readable(socket.descriptor());
    if (WaitEvent::waitAny({readable.get()}, 2000) != 0) return {};
    QByteArray data(65535, '\0');
    SocketAddress from;
    const qint64 n = socket.receiveFrom(data.data(), size_t(data.size()), &from);
    if (fromPort) *fromPort = qFromBigEndian(from.port);
    return n < 0 ? QByteArray() : data.left(n);
}

OrvoProto::InterfaceConfig profile(const QString& v4, const QString& v6, int port)
{
    OrvoProto::InterfaceConfig c;
    c.serverIpv4AddrIn = v4;
    c.serverIpv6AddrIn = v6;
    c.serverPort = port;
    return c;
}

void post(AwgTransport& t, const QByteArray& d)
{
    t.post(reinterpret_cast<const uint8_t*>(d.constData()), size_t(d.size()));
}

} // namespace

class TestAwgTransport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void serverChoice_data();
    void serverChoice();
    void sendsReceivesAndRebinds();
    void socketsThatCannotBeMade();
    void dropsAreCounted();
    void burstsArriveInOrder_data();
    void burstsArriveInOrder();

private:
    std::unique_ptr<UdpSocket> server; // stands in for the VPN server
    quint16 serverPort = 0;
};

void TestAwgTransport::initTestCase()
{
    QString why;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
}

void TestAwgTransport::init()
{
    server = UdpSocket::create(OrvoPlatform::FamilyV4);
    QVERIFY(server);
    QCOMPARE(server->bindAny(0), 0);
    serverPort = server->localPort();
}

void TestAwgTransport::serverChoice_data()
{
    QTest::addColumn<QString>("v4");
    QTest::addColumn<QString>("v6");
    QTest::addColumn<QString>("result"); // the endpoint line's start, or the error
    QTest::newRow("v4") << "127.0.0.1"
                        << ""
                        << "transport endpoint: v4 127.0.0.1:";
    // Without a global IPv6 address the IPv4 server is taken.
    QTest::newRow("both") << "127.0.0.1"
                          << "::1"
                          << "transport endpoint: v4 127.0.0.1:";
    QTest::newRow("v6 in brackets") << ""
                                    << "[::1]"
                                    << "transport endpoint: v6 ::1:";
    QTest::newRow("none") << ""
                          << ""
                          << "config has no server address (v4/v6)";
}

void TestAwgTransport::serverChoice()
{
    QFETCH(QString, v4);
    QFETCH(QString, v6);
    QFETCH(QString, result);
    Lines lines;
    AwgTransport t(AwgTimings{}, lines.sink(), [] { return kLoopback; });
    QString error;
    const bool resolved = t.resolve(profile(v4, v6, 51820), &error);
    QCOMPARE(resolved, result.startsWith("transport"));
    if (!resolved) {
        QCOMPARE(error, result);
        return;
    }
    QCOMPARE(lines.take(), QStringList{result + "51820 (physical v6: no)"});
    QCOMPARE(t.endpoint().isV6(), result.contains("v6"));
    QCOMPARE(qFromBigEndian(t.endpoint().port), quint16(51820));
}

void TestAwgTransport::sendsReceivesAndRebinds()
{
    Lines lines;
    AwgTransport t(AwgTimings{}, lines.sink(), [] { return kLoopback; });
    QString error;
    QVERIFY(t.resolve(profile("127.0.0.1", "", serverPort), &error));
    lines.take();
    QVERIFY2(t.open(&error), qPrintable(error));
    QVERIFY(t.readEvent());
    const QStringList opened = lines.take();
    QCOMPARE(opened.size(), 3);
    QVERIFY(opened.first().startsWith("udp send buffer: "));
    QCOMPARE(opened.at(1), QStringLiteral("udp offloads: segmented sends tried, coalesced receives on"));
    QCOMPARE(opened.last(), QStringLiteral("socket protected: egress pinned to ifIndex 1"));

    // Through the sender thread, and at once without it.
    t.startSending();
    post(t, "one");
    quint16 first = 0, second = 0;
    QCOMPARE(receive(*server, &first), QByteArray("one"));
    t.stopSending();
    post(t, "two");
    QCOMPARE(receive(*server), QByteArray("two"));

    // A flow rebind moves to a new source port; answers reach the new socket.
    QVERIFY(t.rebind());
    post(t, "three");
    QCOMPARE(receive(*server, &second), QByteArray("three"));
    QVERIFY(second != first);
    QCOMPARE(
        lines.take(),
        (QStringList{
            "socket protected: egress pinned to ifIndex 1",
            QStringLiteral("flow rebind: no handshake — udp source port %1 -> %2").arg(first).arg(second)}));
    SocketAddress client;
    QVERIFY(SocketAddress::parse("127.0.0.1", &client));
    client.port = qToBigEndian(second);
    QCOMPARE(server->sendTo(client, "back", 4), 0);
    QCOMPARE(WaitEvent::waitAny({t.readEvent()}, 2000), 0);
    QByteArray buffer(100, '\0');
    SocketAddress from;
    QCOMPARE(t.receive(reinterpret_cast<uint8_t*>(buffer.data()), 100, &from), 4);
    QCOMPARE(buffer.left(4), QByteArray("back"));
    QCOMPARE(t.receive(reinterpret_cast<uint8_t*>(buffer.data()), 100, &from), -1);

    // The route monitor moves the pin; an unknown link is refused, the socket kept.
    t.repin(9999);
    QCOMPARE(lines.take(), QStringList{"IP_UNICAST_IF bind failed ifIndex 9999 (error 1168)"});
    t.repin(kLoopback);
    t.close();
    QVERIFY(!t.readEvent());
    post(t, "four");
    QCOMPARE(lines.take(), (QStringList{"socket protected: egress pinned to ifIndex 1",
                                        "send skipped: udp socket invalid"}));
    QCOMPARE(t.dropped(), 0u);
}

void TestAwgTransport::socketsThatCannotBeMade()
{
    std::atomic<bool> refuse{true};
    const AwgTransport::SocketFactory factory = [&](quint16 family, OrvoPlatform::Result* error) {
        if (!refuse) return UdpSocket::create(family, error);
        *error = OrvoPlatform::Result(24);
        return std::unique_ptr<UdpSocket>();
    };
    Lines lines;
    AwgTransport t(
        AwgTimings{}, lines.sink(), [] { return kLoopback; }, factory);
    QString error;
    QVERIFY(t.resolve(profile("127.0.0.1", "", serverPort), &error));
    QVERIFY(!t.open(&error));
    QCOMPARE(error, QStringLiteral("socket() failed (error 24)"));
    refuse = false;
    QVERIFY(t.open(&error));
    post(t, "one");
    quint16 port = 0, later = 0;
    QCOMPARE(receive(*server, &port), QByteArray("one"));
    lines.take();
    // A rebind without a new socket keeps the flow it has.
    refuse = true;
    QVERIFY(!t.rebind());
    QCOMPARE(lines.take(), QStringList{"flow rebind: socket() failed (error 24) — keeping this flow"});
    post(t, "two");
    QCOMPARE(receive(*server, &later), QByteArray("two"));
    QCOMPARE(later, port);
}

void TestAwgTransport::dropsAreCounted()
{
    Lines lines;
    // Unpinned, toward an address no route leads to.
    AwgTransport t(AwgTimings{}, lines.sink(), [] { return 0u; });
    QString error;
    QVERIFY(t.resolve(profile("192.0.2.1", "", 9), &error));
    QVERIFY(t.open(&error));
    lines.take();
    for (int i = 0; i < 3; ++i)
        post(t, "lost");
    QCOMPARE(t.dropped(), 3u);
    QCOMPARE(t.recovered(), 0u);
    const QStringList logged = lines.take();
    QCOMPARE(logged.size(), 1);
    QVERIFY2(QRegularExpression("^sendto failed \\(error \\d+\\): 1 packets dropped so far, 0 recovered by a "
                                "retry$")
                 .match(logged.first())
                 .hasMatch(),
             qPrintable(logged.first()));
}

void TestAwgTransport::burstsArriveInOrder_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("offloads") << false;
    QTest::newRow("offloads refused") << true;
}

// A burst through the sender thread leaves in batches and arrives whole and
// in order; answers come back in one batched receive. With the offloads
// refused the same holds datagram by datagram.
void TestAwgTransport::burstsArriveInOrder()
{
    QFETCH(bool, refused);
    Lines lines;
    AwgTransport t(
        AwgTimings{}, lines.sink(), [] { return kLoopback; },
        [refused](quint16 family, OrvoPlatform::Result* error) {
            auto s = UdpSocket::create(family, error);
            if (s && refused) s->refuseOffloads();
            return s;
        });
    QString error;
    QVERIFY(t.resolve(profile("127.0.0.1", "", serverPort), &error));
    QVERIFY2(t.open(&error), qPrintable(error));
    QVERIFY(lines.take().contains(refused ? "udp offloads: segmented sends off, coalesced receives off"
                                          : "udp offloads: segmented sends tried, coalesced receives on"));
    // Room for the whole burst at the stand-in server.
    const int room = 1 << 22;
    ::setsockopt(server->descriptor(), SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room);
    t.startSending();
    for (int i = 0; i < 100; ++i)
        post(t, QByteArray(i % 20 == 19 ? 333 : 1000, char(i)));
    quint16 clientPort = 0;
    for (int i = 0; i < 100; ++i) {
        const QByteArray d = receive(*server, &clientPort);
        QCOMPARE(d, QByteArray(i % 20 == 19 ? 333 : 1000, char(i)));
    }
    QCOMPARE(t.dropped(), 0u);
    QCOMPARE(lines.take().contains("udp segmented sends off — datagram by datagram"), refused);

    SocketAddress client;
    QVERIFY(SocketAddress::parse("127.0.0.1", &client));
    client.port = qToBigEndian(clientPort);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(server->sendTo(client, QByteArray(700, char(i)).constData(), 700), 0);
    std::vector<uint8_t> storage(10 * 65536);
    uint8_t* buffers[10];
    for (int i = 0; i < 10; ++i)
        buffers[i] = storage.data() + i * 65536;
    UdpSocket::Incoming in[10];
    int got = 0;
    QTRY_VERIFY((got += std::max(0, t.receiveBatch(buffers + got, 65536, in + got, 10 - got))) == 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(in[i].len, size_t(700));
        QCOMPARE(buffers[i][0], uint8_t(i));
    }
    t.stopSending();
}

QTEST_GUILESS_MAIN(TestAwgTransport)
#include "test-awg-transport.moc"
