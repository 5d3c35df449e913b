// Privileged: needs root for a private network namespace; skips otherwise.
// One socket answers IPv4 and IPv6 peers; endpoints read back as text.
#include "platform/dual-stack-udp.h"
#include "platform/signal-watch.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstring>
#include <vector>

#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef UDP_SEGMENT
// For system headers that lack these names; the values are those of the Linux kernel's UDP
// options.
#define UDP_SEGMENT 103
#endif
#ifndef UDP_NO_CHECK6_TX
#define UDP_NO_CHECK6_TX 101
#define UDP_NO_CHECK6_RX 102
#endif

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

// Waits for a datagram and then reads whether or not one came. After a timeout the read returns a
// negative error, so the caller's length check fails instead of the test hanging.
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
    void batchedReceives_data();
    void batchedReceives();
    void batchedSends_data();
    void batchedSends();
    void endpointText();
};

void TestDualStackUdp::initTestCase()
{
    QString why;
    // A skip here skips the whole class, the plain text checks included.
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
    // Port 0 lets the system choose a free port, which is why the tests read it back with
    // localPort.
    QCOMPARE(server.open(0), 0);
    QCOMPARE(client.open(0), 0);
    const uint16_t port = server.localPort();
    QVERIFY(port != 0);
    QCOMPARE(client.sendTo("ping", 4, at(loopback.toLatin1(), port)), 4L);
    char buf[16];
    UdpEndpoint from;
    QCOMPARE(waitAndReceive(server, buf, sizeof buf, &from), 4L);
    // An IPv4 peer must be recognised as such although the same socket also serves IPv6.
    QCOMPARE(from.isV4(), loopback == "127.0.0.1");
    QCOMPARE(from.port, client.localPort());
    // The answer goes back to where the datagram came from.
    QCOMPARE(server.sendTo("pong", 4, from), 4L);
    QCOMPARE(waitAndReceive(client, buf, sizeof buf, &from), 4L);
    QCOMPARE(from.port, port);
    // The one datagram has been taken, so the queue is empty and the read must return at once with
    // the negated error code, not block.
    QCOMPARE(server.receiveFrom(buf, sizeof buf, &from), -long(EAGAIN));
}

void TestDualStackUdp::batchedReceives_data()
{
    QTest::addColumn<bool>("coalescing");
    QTest::newRow("coalesced receives") << true;
    QTest::newRow("one datagram each") << false;
}

// Three datagrams sent apart, then one segmented send of three 1000-byte
// datagrams and a short one: with coalescing the last comes as one run of
// 1000-byte segments, without it as four datagrams.
void TestDualStackUdp::batchedReceives()
{
    QFETCH(bool, coalescing);
    DualStackUdp server, client;
    QCOMPARE(server.open(0), 0);
    QCOMPARE(client.open(0), 0);
    if (coalescing && !server.enableReceiveCoalescing()) QSKIP("the kernel has no UDP_GRO");
    const UdpEndpoint to = at("127.0.0.1", server.localPort());
    for (const char* word : {"one", "two", "three"})
        QCOMPARE(client.sendTo(word, std::strlen(word), to), long(std::strlen(word)));
    QByteArray run(3500, 0);
    // Fills the bytes by thousands: 1000 of 'a', 1000 of 'b', 1000 of 'c' and 500 of 'd', so
    // pieces lost or swapped show in the joined text.
    for (int i = 0; i < run.size(); ++i)
        run[i] = char(i / 1000 + 'a');
    // A plain socket, so the segment size can be set directly. It has a port of its own, and the
    // run therefore does not come from the client's port.
    const int raw = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int segment = 1000;
    // The kernel cuts the single 3500-byte send into datagrams of 1000, 1000, 1000 and 500 bytes.
    QVERIFY(::setsockopt(raw, SOL_UDP, UDP_SEGMENT, &segment, sizeof segment) == 0);
    sockaddr_in dst{};
    dst.sin_family = AF_INET;
    dst.sin_port = htons(to.port);
    dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(
        ::sendto(raw, run.constData(), size_t(run.size()), 0, reinterpret_cast<sockaddr*>(&dst), sizeof dst),
        ssize_t(run.size()));
    ::close(raw);

    // A coalesced run can be nearly 64 KiB long, so each of the eight buffers has room for a full
    // one.
    std::vector<uint8_t> storage(8 * 65536);
    uint8_t* buffers[8];
    for (int i = 0; i < 8; ++i)
        buffers[i] = storage.data() + i * 65536;
    DualStackUdp::Incoming in[8];
    QList<QByteArray> got;
    QByteArray joined;
    QElapsedTimer t;
    t.start();
    // Counts bytes, 3511 in all, because the number of receives depends on coalescing. The time
    // limit ends the loop if something is lost.
    while (joined.size() < 3 + 3 + 5 + run.size() && t.elapsed() < 5000) {
        const int n = server.receiveBatch(buffers, 65536, in, 8);
        QVERIFY(n >= 0);
        for (int i = 0; i < n; ++i) {
            // Only the first three receives, the words, must come from the client's port; for
            // later ones the value is compared with itself.
            QCOMPARE(in[i].from.port, i < 3 && got.size() < 3 ? client.localPort() : in[i].from.port);
            got << QByteArray(reinterpret_cast<const char*>(buffers[i]), int(in[i].len));
            joined += got.last();
            // The words have at most 5 bytes, so this picks the pieces of the run. A coalesced
            // 3500-byte receive reports segments of 1000; a single datagram reports its own
            // length, 1000 or 500.
            if (in[i].len > 5)
                QCOMPARE(in[i].segment, size_t(coalescing && in[i].len > 1000 ? 1000 : in[i].len));
        }
        if (n == 0) QTest::qWait(10);
    }
    QCOMPARE(joined, QByteArray("onetwothree") + run);
    // Three words plus one run make 4 receives; three words plus four separate datagrams make 7.
    QCOMPARE(got.size(), coalescing ? 4 : 7);
}

enum class Segmenting
{
    Taken,
    RefusedByTheKernel, // checksums off on the socket: the kernel answers a segmented send with EINVAL
    RefusedUpFront,
};
// Lets the enum travel through the test data table, which stores its values as QVariant.
Q_DECLARE_METATYPE(Segmenting)

void TestDualStackUdp::batchedSends_data()
{
    QTest::addColumn<QString>("loopback");
    QTest::addColumn<Segmenting>("segmenting");
    QTest::newRow("v4 segmented") << "127.0.0.1" << Segmenting::Taken;
    QTest::newRow("v6 segmented") << "::1" << Segmenting::Taken;
    QTest::newRow("v4 refused by the kernel") << "127.0.0.1" << Segmenting::RefusedByTheKernel;
    QTest::newRow("v6 refused by the kernel") << "::1" << Segmenting::RefusedByTheKernel;
    QTest::newRow("v4 refused up front") << "127.0.0.1" << Segmenting::RefusedUpFront;
}

// Runs of equal length with a shorter datagram and a longer one among them,
// more than one system call carries: every datagram arrives whole and in
// order, and a refusal holds for the next batch too.
void TestDualStackUdp::batchedSends()
{
    QFETCH(QString, loopback);
    QFETCH(Segmenting, segmenting);
    DualStackUdp server, client;
    QCOMPARE(server.open(0), 0);
    QCOMPARE(client.open(0), 0);
    const bool v4 = loopback == "127.0.0.1";
    // Turns checksums off on the sending socket to provoke the refusal. IPv4 and IPv6 have
    // separate options for this.
    if (segmenting == Segmenting::RefusedByTheKernel) {
        const int on = 1;
        QVERIFY(v4 ? ::setsockopt(client.descriptor(), SOL_SOCKET, SO_NO_CHECK, &on, sizeof on) == 0
                   : ::setsockopt(client.descriptor(), SOL_UDP, UDP_NO_CHECK6_TX, &on, sizeof on) == 0);
        // IPv6 drops datagrams without a checksum unless the receiver takes them.
        QVERIFY(v4 || ::setsockopt(server.descriptor(), SOL_UDP, UDP_NO_CHECK6_RX, &on, sizeof on) == 0);
    }
    // Must be called before the first batch, since sendSegmentation is expected to be false from
    // the first round on.
    if (segmenting == Segmenting::RefusedUpFront) client.refuseSendSegmentation();
    const UdpEndpoint to = at(loopback.toLatin1(), server.localPort());
    QList<QByteArray> payloads;
    for (int i = 0; i < 150; ++i) {
        // Gives 40 datagrams of 1200 bytes, one of 700, one of 1400 and then 108 of 1200. The
        // short one may end a segmented run, but the long one cannot join a run of 1200. Together
        // they are 179700 bytes, far beyond what one UDP send can hold.
        const int len = i == 40 ? 700 : i == 41 ? 1400 : 1200;
        // Neighbours get different letters, so a swap between them is noticed; the letters repeat
        // after 50 datagrams.
        payloads << QByteArray(len, char('A' + i % 50));
    }
    std::vector<DualStackUdp::Datagram> out;
    // Holds only pointers into payloads, which must stay unchanged as long as the batch is in use.
    for (const QByteArray& p : payloads)
        out.push_back({reinterpret_cast<const uint8_t*>(p.constData()), size_t(p.size())});
    // The second round sends the same batch on the same sockets, so it starts with whatever the
    // first one learned about segmentation.
    for (int round = 0; round < 2; ++round) {
        size_t sent = 0;
        QCOMPARE(client.sendBatch(to, out.data(), out.size(), &sent), 0);
        // Every datagram must be counted as sent, also when segmentation was refused along the
        // way.
        QCOMPARE(sent, out.size());
        QCOMPARE(client.sendSegmentation(), segmenting == Segmenting::Taken);
        std::vector<uint8_t> storage(16 * 65536);
        uint8_t* buffers[16];
        for (int i = 0; i < 16; ++i)
            buffers[i] = storage.data() + i * 65536;
        DualStackUdp::Incoming in[16];
        QList<QByteArray> got;
        QElapsedTimer t;
        t.start();
        while (got.size() < payloads.size() && t.elapsed() < 5000) {
            const int n = server.receiveBatch(buffers, 65536, in, 16);
            QVERIFY(n >= 0);
            for (int i = 0; i < n; ++i) {
                QCOMPARE(in[i].from.port, client.localPort());
                // Coalescing is not switched on for this server, so each buffer holds one datagram
                // and the list can be compared with the payloads item by item.
                got << QByteArray(reinterpret_cast<const char*>(buffers[i]), int(in[i].len));
            }
            if (n == 0) QTest::qWait(5);
        }
        QCOMPARE(got, payloads);
    }
}

void TestDualStackUdp::endpointText()
{
    QCOMPARE(at("192.0.2.7", 51820).text(), std::string("192.0.2.7:51820"));
    // IPv6 is put in brackets, so that the colon before the port is not taken for part of the
    // address.
    QCOMPARE(at("2001:db8::1", 443).text(), std::string("[2001:db8::1]:443"));
    uint8_t b[16];
    // A length of 0 means the text is not an address; 300 does not fit in one byte of an IPv4
    // address.
    QCOMPARE(OrvoPlatform::parseIpAddress("192.0.2.300", b), size_t(0));
    QCOMPARE(OrvoPlatform::parseIpAddress("not an address", b), size_t(0));
}

QTEST_GUILESS_MAIN(TestDualStackUdp)
#include "test-dual-stack-udp.moc"
