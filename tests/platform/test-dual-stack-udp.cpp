// Privileged: needs root for a private network namespace; skips otherwise.
// One socket answers IPv4 and IPv6 peers; endpoints read back as text.
#include "platform/dual-stack-udp.h"
#include "platform/signal-watch.h"
#include "tests/support/test-environment.h"

#include <QTest>

using OrvoPlatform::DualStackUdp;
using OrvoPlatform::UdpEndpoint;

namespace {

UdpEndpoint at(const char* text, uint16_t port)
{
    UdpEndpoint e;
    uint8_t b[16] = {};
    const size_t n = OrvoPlatform::parseIpAddress(text, b);
    if (n == 4) {
        e.address[10] = e.address[11] = 0xff;
        std::copy(b, b + 4, e.address.begin() + 12);
    } else {
        std::copy(b, b + 16, e.address.begin());
    }
    e.port = port;
    return e;
}

long waitAndReceive(DualStackUdp& s, char* buf, size_t cap, UdpEndpoint* from)
{
    const int fd = s.descriptor();
    bool ready = false;
    OrvoPlatform::SignalWatch::waitReadable(&fd, &ready, 1, 2000);
    return s.receiveFrom(buf, cap, from);
}

} // namespace

class TestDualStackUdp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bothFamiliesOnOneSocket_data();
    void bothFamiliesOnOneSocket();
    void endpointText();
};

void TestDualStackUdp::initTestCase()
{
    QString why;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
}

void TestDualStackUdp::bothFamiliesOnOneSocket_data()
{
    QTest::addColumn<QString>("loopback");
    QTest::newRow("IPv4") << "127.0.0.1";
    QTest::newRow("IPv6") << "::1";
}

void TestDualStackUdp::bothFamiliesOnOneSocket()
{
    QFETCH(QString, loopback);
    DualStackUdp server, client;
    QCOMPARE(server.open(0), 0);
    QCOMPARE(client.open(0), 0);
    const uint16_t port = server.localPort();
    QVERIFY(port != 0);
    QCOMPARE(client.sendTo("ping", 4, at(loopback.toLatin1(), port)), 4L);
    char buf[16];
    UdpEndpoint from;
    QCOMPARE(waitAndReceive(server, buf, sizeof buf, &from), 4L);
    QCOMPARE(from.isV4(), loopback == "127.0.0.1");
    QCOMPARE(from.port, client.localPort());
    // The answer goes back to where the datagram came from.
    QCOMPARE(server.sendTo("pong", 4, from), 4L);
    QCOMPARE(waitAndReceive(client, buf, sizeof buf, &from), 4L);
    QCOMPARE(from.port, port);
    QCOMPARE(server.receiveFrom(buf, sizeof buf, &from), -long(EAGAIN));
}

void TestDualStackUdp::endpointText()
{
    QCOMPARE(at("192.0.2.7", 51820).text(), std::string("192.0.2.7:51820"));
    QCOMPARE(at("2001:db8::1", 443).text(), std::string("[2001:db8::1]:443"));
    uint8_t b[16];
    QCOMPARE(OrvoPlatform::parseIpAddress("192.0.2.300", b), size_t(0));
    QCOMPARE(OrvoPlatform::parseIpAddress("not an address", b), size_t(0));
}

QTEST_GUILESS_MAIN(TestDualStackUdp)
#include "test-dual-stack-udp.moc"
