// Privileged: needs root for a private network namespace (the probe targets
// are put on its loopback); skips otherwise. The Xray probes against a small
// SOCKS5 responder of their own and against v2ray.
#include "platform/ip-socket.h"
#include "service/backends/xray-probes.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using OrvoPlatform::Ip4Endpoint;
using OrvoPlatform::IpSocket;
using OrvoTest::NetLab;

namespace {

constexpr quint32 kLoopback = 0x7F000001;
const QByteArray kTlsAlert = QByteArray::fromHex("15030300020228"); // fatal handshake_failure

// TCP may deliver a message in pieces, so this reads on until into holds n bytes. It asks for no
// more than is still missing, which leaves the next message in the socket. The 3 s wait applies to
// each piece, not to the whole; a timeout, a close or an error gives false and leaves the bytes
// read so far in into.
bool readExactly(IpSocket& s, QByteArray* into, int n)
{
    char buffer[512];
    while (into->size() < n) {
        if (s.waitReadable(3000) != 1) return false;
        const long got = s.receive(buffer, size_t(qMin<int>(n - into->size(), sizeof buffer)));
        if (got <= 0) return false;
        into->append(buffer, int(got));
    }
    return true;
}

// A SOCKS5 server that answers CONNECT as told and never dials anything.
class FakeSocks
{
public:
    // What follows the ClientHello. Close needs no branch in answer(): the function returns and
    // serve() lets the connection go.
    enum class After
    {
        Alert,
        Silent,
        Close,
    };
    // Version 5 and the chosen method: 00 is no authentication, while ff, used by one test row,
    // means no offered method is acceptable. This and the other settings are read by the serving
    // thread without the lock, so they must be set before start().
    QByteArray greetingReply = QByteArray::fromHex("0500");
    quint8 replyCode = 0;
    // The SOCKS5 address type sent in the reply: 1 for IPv4, 3 for a name, 4 for IPv6. It decides
    // how many bytes boundAddress() adds.
    quint8 addressType = 1;
    QList<quint32> refused; // targets answered with "connection refused"
    After after = After::Alert;

    // Guards requests and hellos, which the serving thread appends to while a test may read them.
    QMutex lock;
    QList<QByteArray> requests; // CONNECT requests seen
    QList<QByteArray> hellos;

    // Binds to port 0 so that the kernel picks a port, then reads it back for the caller. The
    // socket listens before the thread exists, so a client may connect as soon as this returns.
    quint16 start()
    {
        IpSocket::open(IpSocket::Kind::Stream, &listener);
        listener.bind({kLoopback, 0});
        listener.listen(8);
        Ip4Endpoint at;
        listener.localEndpoint(&at);
        thread = std::thread([this] { serve(); });
        return at.port;
    }
    // Shutting the listener down makes a blocked accept() fail, which ends serve() and lets join()
    // return. start() must have been called, since joining a thread that was never started throws.
    ~FakeSocks()
    {
        listener.shutdownBoth();
        thread.join();
    }

private:
    void serve()
    {
        for (;;) {
            IpSocket c;
            if (listener.accept(&c, nullptr) != 0) return;
            answer(c);
        }
    }
    // Address and port as they follow the type byte: 4 + 2 bytes for IPv4, 16 + 2 for IPv6, 1 + 10
    // + 2 for the name with its length byte. A client that skips the wrong number of bytes reads
    // the TLS answer from the wrong place.
    QByteArray boundAddress() const
    {
        if (addressType == 1) return QByteArray::fromHex("0a000001") + QByteArray::fromHex("1f90");
        if (addressType == 4) return QByteArray(16, '\1') + QByteArray::fromHex("1f90");
        if (addressType == 3)
            return QByteArray(1, char(10)) + QByteArray("ten-bytes!") + QByteArray::fromHex("1f90");
        return QByteArray(6, '\0');
    }
    // Takes one client through the exchange with fixed sizes: 3 bytes of greeting with one method,
    // 10 of CONNECT with an IPv4 target, 58 of ClientHello. A client that gives up early closes,
    // readExactly() fails and the function returns.
    void answer(IpSocket& c)
    {
        QByteArray greeting, request, hello;
        if (!readExactly(c, &greeting, 3)) return;
        c.send(greetingReply.constData(), size_t(greetingReply.size()));
        if (!readExactly(c, &request, 10)) return;
        // Bytes 4 to 7 of the request hold the target in network order; they are put together in
        // host order to match refused, so 08 08 08 08 becomes 0x08080808.
        const quint32 target = quint32(quint8(request[4])) << 24 | quint32(quint8(request[5])) << 16 |
                               quint32(quint8(request[6])) << 8 | quint8(request[7]);
        {
            QMutexLocker l(&lock);
            requests << request;
        }
        const quint8 code = refused.contains(target) ? 5 : replyCode;
        // The '\0' is the reserved byte. As a char it is appended; the string literal "\0" would
        // add nothing.
        const QByteArray reply =
            QByteArray::fromHex("05") + char(code) + '\0' + char(addressType) + boundAddress();
        c.send(reply.constData(), size_t(reply.size()));
        if (!readExactly(c, &hello, 58)) return;
        {
            QMutexLocker l(&lock);
            // Recorded before the alert goes out, so a probe that succeeded is sure to find its
            // hello here.
            hellos << hello;
        }
        if (after == After::Alert) c.send(kTlsAlert.constData(), size_t(kTlsAlert.size()));
        // Keeps the connection open without a word for longer than the probe's 1500 ms, so the
        // probe has to end by its own limit.
        if (after == After::Silent) c.waitReadable(5000);
    }
    IpSocket listener;
    std::thread thread;
};

// The kernel picks the port for a bind to port 0. The socket never listens, so nothing answers on
// that port until a caller opens it.
quint16 freePort()
{
    IpSocket s;
    IpSocket::open(IpSocket::Kind::Stream, &s);
    s.bind({kLoopback, 0});
    Ip4Endpoint at;
    s.localEndpoint(&at);
    return at.port;
}

} // namespace

class TestXrayProbes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void probeAnswers_data();
    void probeAnswers();
    void probeMovesToTheNextTarget();
    void portCheck();
    void portInTimeWaitCountsAsFree();
    void inboundWait();
    void probeThroughV2ray();

private:
    bool isolated = false;
};

// A QSKIP in initTestCase() skips the whole class, so no test runs outside the private namespace.
void TestXrayProbes::initTestCase()
{
    QString why;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    isolated = true;
}

void TestXrayProbes::probeAnswers_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("addressType");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("ok");
    const QByteArray fine = QByteArray::fromHex("0500");
    const int alert = int(FakeSocks::After::Alert);
    QTest::newRow("IPv4 bound address, TLS alert") << fine << 0 << 1 << alert << true;
    QTest::newRow("10-byte name") << fine << 0 << 3 << alert << true;
    QTest::newRow("IPv6 bound address") << fine << 0 << 4 << alert << true;
    // Type 9 does not exist in SOCKS5, so the length of the address, and with it the start of the
    // TLS data, is unknown. The three rows above succeed on an alert: any TLS reply shows that the
    // far end answered.
    QTest::newRow("unknown address type") << fine << 0 << 9 << alert << false;
    QTest::newRow("authentication wanted") << QByteArray::fromHex("05ff") << 0 << 1 << alert << false;
    QTest::newRow("CONNECT refused") << fine << 5 << 1 << alert << false;
    QTest::newRow("silence after the hello") << fine << 0 << 1 << int(FakeSocks::After::Silent) << false;
    QTest::newRow("closed after the hello") << fine << 0 << 1 << int(FakeSocks::After::Close) << false;
}

void TestXrayProbes::probeAnswers()
{
    QFETCH(QByteArray, greeting);
    QFETCH(int, code);
    QFETCH(int, addressType);
    QFETCH(int, after);
    QFETCH(bool, ok);
    FakeSocks socks;
    socks.greetingReply = greeting;
    socks.replyCode = quint8(code);
    socks.addressType = quint8(addressType);
    socks.after = FakeSocks::After(after);
    const quint16 port = socks.start();
    QString error;
    QElapsedTimer t;
    t.start();
    QCOMPARE(XrayProbes::probeEndToEnd(port, 1500, &error), ok);
    // The 1500 ms cover the whole probe, not each target: two silent targets at 1500 ms apiece
    // would already reach this bound.
    QVERIFY(t.elapsed() < 3000);
    if (!ok) {
        QCOMPARE(error,
                 QString("the tunnel plane failed an end-to-end probe (server unreachable or blocked on "
                         "the direct path)"));
        return;
    }
    QMutexLocker l(&socks.lock);
    QCOMPARE(socks.requests.value(0).toHex(), QByteArray("05010001"
                                                         "01010101"
                                                         "01bb"));
    // Record and handshake headers, TLS 1.2, 32 zero random bytes, no session,
    // four suites, null compression, no extensions.
    const QByteArray hello = QByteArray("1603010035"
                                        "01000031"
                                        "0303") +
                             QByteArray(64, '0') +
                             "00"
                             "0008c02fc030002f0035"
                             "0100"
                             "0000";
    // The lengths nest: 4 + 2 + 32 + 1 + 2 + 8 + 2 + 2 = 53 = 0x35 bytes follow the 5-byte record
    // header, which makes the 58 bytes FakeSocks waits for.
    QCOMPARE(socks.hellos.value(0).toHex(), hello);
}

void TestXrayProbes::probeMovesToTheNextTarget()
{
    FakeSocks socks;
    socks.refused = {0x01010101};
    const quint16 port = socks.start();
    QVERIFY(XrayProbes::probeEndToEnd(port, 3000, nullptr));
    QMutexLocker l(&socks.lock);
    // Exactly two: the refused target and the one that answered, after which no further target is
    // tried.
    QCOMPARE(socks.requests.size(), 2);
    QCOMPARE(socks.requests[0].mid(4, 4), QByteArray::fromHex("01010101"));
    QCOMPARE(socks.requests[1].mid(4, 4), QByteArray::fromHex("08080808"));
}

void TestXrayProbes::portCheck()
{
    IpSocket holder;
    IpSocket::open(IpSocket::Kind::Stream, &holder);
    QCOMPARE(holder.bind({kLoopback, 0}), 0);
    QCOMPARE(holder.listen(1), 0);
    Ip4Endpoint at;
    holder.localEndpoint(&at);
    QString error;
    QVERIFY(!XrayProbes::checkPortFree(at.port, &error));
    QCOMPARE(error, QString("the socks port %1 is already taken by another application").arg(at.port));
    // No connection was ever made to this port, so closing the listener frees it at once.
    holder.close();
    QVERIFY(XrayProbes::checkPortFree(at.port, nullptr));
}

void TestXrayProbes::portInTimeWaitCountsAsFree()
{
    // The side that closes first keeps the port in TIME_WAIT, as the host's
    // inbound does after the last session.
    IpSocket listener, client, accepted;
    IpSocket::open(IpSocket::Kind::Stream, &listener);
    listener.setReuseAddress();
    QCOMPARE(listener.bind({kLoopback, 0}), 0);
    listener.listen(1);
    Ip4Endpoint at;
    listener.localEndpoint(&at);
    IpSocket::open(IpSocket::Kind::Stream, &client);
    QCOMPARE(client.connect(at), 0);
    QCOMPARE(listener.accept(&accepted, nullptr), 0);
    // The listener goes first, so that afterwards only the accepted connection still occupies the
    // port.
    listener.close();
    accepted.close();
    // The end of the stream makes the client readable. Its own close then completes the shutdown
    // and moves the accepted side into TIME_WAIT, which ss shows below.
    QCOMPARE(client.waitReadable(2000), 1);
    client.close();
    QTRY_VERIFY(
        NetLab::output({"ss", "-tan", "state", "time-wait"}).contains(":" + QByteArray::number(at.port)));
    // On Linux a plain bind to a port in TIME_WAIT fails, so the check must tell that state from a
    // port in use.
    QVERIFY(XrayProbes::checkPortFree(at.port, nullptr));
}

void TestXrayProbes::inboundWait()
{
    const quint16 port = freePort();
    QString error;
    QElapsedTimer t;
    t.start();
    QVERIFY(!XrayProbes::waitSocksInbound(port, 600, &error));
    QVERIFY(t.elapsed() >= 600);
    QCOMPARE(error, QString("the xray socks inbound on port %1 did not come up (the port may be taken by "
                            "another application)")
                        .arg(port));
    // Declared outside the thread so that the listener outlives it.
    IpSocket late;
    std::thread opener([&] {
        QThread::msleep(300);
        IpSocket::open(IpSocket::Kind::Stream, &late);
        late.bind({kLoopback, port});
        late.listen(4);
    });
    const bool up = XrayProbes::waitSocksInbound(port, 5000, nullptr);
    // Joined before the result is checked, because a failing QVERIFY returns at once and
    // destroying a joinable std::thread ends the program.
    opener.join();
    QVERIFY(up);
}

void TestXrayProbes::probeThroughV2ray()
{
    if (QStandardPaths::findExecutable("v2ray").isEmpty()) QSKIP("v2ray is needed");
    // The targets live on this namespace's loopback, with a responder that
    // answers any ClientHello with an alert, as a TLS server refusing it would.
    for (const char* target : {"1.1.1.1/32", "8.8.8.8/32", "9.9.9.9/32"})
        QCOMPARE(NetLab::run({"ip", "addr", "add", target, "dev", "lo"}), 0);
    IpSocket responder;
    IpSocket::open(IpSocket::Kind::Stream, &responder);
    responder.setReuseAddress();
    QCOMPARE(responder.bind({0x08080808, 443}), 0); // only the second target answers
    responder.listen(4);
    std::atomic<int> hellos{0};
    std::thread serve([&] {
        IpSocket c;
        while (responder.accept(&c, nullptr) == 0) {
            QByteArray hello;
            // Counts complete hellos only; the alert is sent either way.
            if (readExactly(c, &hello, 58)) ++hellos;
            c.send(kTlsAlert.constData(), size_t(kTlsAlert.size()));
            c.close();
        }
    });
    const quint16 port = freePort();
    QTemporaryDir dir;
    QFile config(dir.filePath("socks.json"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(R"({"inbounds":[{"listen":"127.0.0.1","port":%1,"protocol":"socks"}],)"
                                R"("outbounds":[{"protocol":"freedom"}]})")
                     .arg(port)
                     .toUtf8());
    config.close();
    QProcess v2ray;
    v2ray.start("v2ray", {"-config", config.fileName()});
    QVERIFY(XrayProbes::waitSocksInbound(port, 5000, nullptr));
    QString error;
    const bool ok = XrayProbes::probeEndToEnd(port, 8000, &error);
    // The probe's result is judged only after the responder thread is joined and v2ray is gone, as
    // a failing check leaves the function at once.
    responder.shutdownBoth();
    serve.join();
    v2ray.kill();
    v2ray.waitForFinished();
    QVERIFY2(ok, qPrintable(error));
    // One hello means the probe stopped at the first target that answered.
    QCOMPARE(hellos.load(), 1);
}

QTEST_GUILESS_MAIN(TestXrayProbes)
#include "test-xray-probes.moc"
