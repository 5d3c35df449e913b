// Privileged: needs root for a private network namespace and a peer; skips
// otherwise. orvo-tun2socks against a v2ray SOCKS5 server (socks inbound,
// freedom outbound) in the peer, with TCP and UDP echo servers behind it.
#include "platform/child-process.h"
#include "platform/ip-socket.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using OrvoPlatform::ChildProcess;
using OrvoPlatform::IpSocket;
using OrvoTest::NetLab;

namespace {

constexpr uint32_t kTarget = 0xCB007101; // 203.0.113.1, on the peer's loopback
const char* kTargetText = "203.0.113.1";
constexpr uint16_t kEchoPort = 7;
constexpr uint16_t kClosedPort = 9;

bool adapterPresent()
{
    return NetLab::run({"ip", "link", "show", "ORVO"}) == 0;
}

bool accepts(OrvoPlatform::Ip4Endpoint at)
{
    IpSocket s;
    return IpSocket::open(IpSocket::Kind::Stream, &s) == 0 && s.connect(at) == 0;
}

bool receiveAll(IpSocket& s, QByteArray* into, int want)
{
    char buffer[65536];
    while (into->size() < want) {
        if (s.waitReadable(5000) != 1) return false;
        const long n = s.receive(buffer, sizeof buffer);
        if (n <= 0) return false;
        into->append(buffer, int(n));
    }
    return true;
}

} // namespace

class TestTun2socksE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void adapterHoldsItsAddress();
    void tcpEchoesThroughTheProxy();
    void udpEchoesThroughTheProxy();
    void refusedDestinationResetsTheConnection();
    void killedProgramTakesTheAdapterAlong();

private:
    QTemporaryDir dir;
    NetLab lab;
    std::unique_ptr<QProcess> v2ray, tcpEcho, udpEcho;
    std::unique_ptr<ChildProcess> tun2socks;
};

void TestTun2socksE2e::initTestCase()
{
    QString why;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    if (QStandardPaths::findExecutable("v2ray").isEmpty() ||
        QStandardPaths::findExecutable("socat").isEmpty())
        QSKIP("v2ray and socat are needed");
    QVERIFY2(lab.start(&why, false), qPrintable(why));
    QCOMPARE(lab.runInPeer({"ip", "addr", "add", QString(kTargetText) + "/32", "dev", "lo"}), 0);
    QFile config(dir.filePath("server.json"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(
        QStringLiteral(R"({"inbounds":[{"listen":"%1","port":1080,"protocol":"socks",)"
                       R"("settings":{"udp":true,"ip":"%1"}}],"outbounds":[{"protocol":"freedom"}]})")
            .arg(NetLab::kPeer4)
            .toUtf8());
    config.close();
    v2ray.reset(lab.startInPeer({"v2ray", "-config", config.fileName()}));
    tcpEcho.reset(lab.startInPeer(
        {"socat", QStringLiteral("TCP4-LISTEN:%1,bind=%2,fork,reuseaddr").arg(kEchoPort).arg(kTargetText),
         "EXEC:cat"}));
    udpEcho.reset(lab.startInPeer(
        {"socat", QStringLiteral("UDP4-RECVFROM:%1,bind=%2,fork").arg(kEchoPort).arg(kTargetText),
         "EXEC:cat"}));

    ChildProcess::Options o;
    o.program = OrvoTest::programPath("orvo-tun2socks");
    o.arguments = {
        "-device",
        "ORVO",
        "-proxy",
        QStringLiteral("socks5://%1:1080").arg(NetLab::kPeer4),
        "-mtu",
        "1420",
        "-tun-post-up",
        "netsh interface ip set address name=ORVO source=static addr=198.18.0.1 mask=255.255.128.0",
        "-loglevel",
        "info"};
    OrvoPlatform::Result error;
    tun2socks = ChildProcess::start(o, &error);
    QVERIFY2(tun2socks, qPrintable(error.text()));
    QTRY_VERIFY_WITH_TIMEOUT(
        adapterPresent() && NetLab::output({"ip", "-4", "addr", "show", "ORVO"}).contains("inet"), 5000);
    QCOMPARE(NetLab::run({"ip", "route", "add", "203.0.113.0/24", "dev", "ORVO"}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(accepts(OrvoPlatform::Ip4Endpoint{0xC0000202, 1080}), 5000); // 192.0.2.2
    QTRY_VERIFY_WITH_TIMEOUT(accepts({kTarget, kEchoPort}), 5000);
}

void TestTun2socksE2e::cleanupTestCase()
{
    tun2socks.reset();
    for (auto* p : {v2ray.get(), tcpEcho.get(), udpEcho.get()}) {
        if (!p) continue;
        p->kill();
        p->waitForFinished(3000);
    }
}

void TestTun2socksE2e::adapterHoldsItsAddress()
{
    const QByteArray shown = NetLab::output({"ip", "-4", "addr", "show", "ORVO"});
    QVERIFY2(shown.contains("inet 198.18.0.1/17"), shown.constData());
    QVERIFY2(shown.contains("mtu 1420"), shown.constData());
    QVERIFY(shown.contains(",UP"));
}

void TestTun2socksE2e::tcpEchoesThroughTheProxy()
{
    // Several connections in a row, each longer than one window of segments.
    for (int round = 0; round < 3; ++round) {
        IpSocket s;
        QCOMPARE(IpSocket::open(IpSocket::Kind::Stream, &s), 0);
        QCOMPARE(s.connect({kTarget, kEchoPort}), 0);
        QByteArray sent(256 * 1024, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(sent.data()), sent.size() / 4);
        QByteArray echoed;
        for (int at = 0; at < sent.size(); at += 16384) {
            QCOMPARE(s.send(sent.constData() + at, 16384), 16384L);
            QVERIFY(receiveAll(s, &echoed, at + 16384));
        }
        QCOMPARE(echoed, sent);
    }
}

void TestTun2socksE2e::udpEchoesThroughTheProxy()
{
    IpSocket s;
    QCOMPARE(IpSocket::open(IpSocket::Kind::Datagram, &s), 0);
    char answer[64];
    OrvoPlatform::Ip4Endpoint from;
    long n = -1;
    // The first datagram opens the association; a lost one is sent again.
    for (int attempt = 0; attempt < 10 && n <= 0; ++attempt) {
        QCOMPARE(s.sendTo("dns?", 4, {kTarget, kEchoPort}), 4L);
        if (s.waitReadable(1000) == 1) n = s.receiveFrom(answer, sizeof answer, &from);
    }
    QCOMPARE(n, 4L);
    QCOMPARE(QByteArray(answer, 4), QByteArray("dns?"));
    QCOMPARE(from.address, kTarget);
    QCOMPARE(from.port, kEchoPort);
}

void TestTun2socksE2e::refusedDestinationResetsTheConnection()
{
    // The kernel accepts before the proxy is asked; the refusal then resets.
    IpSocket s;
    QCOMPARE(IpSocket::open(IpSocket::Kind::Stream, &s), 0);
    QCOMPARE(s.connect({kTarget, kClosedPort}), 0);
    QCOMPARE(s.waitReadable(10000), 1);
    char c;
    QVERIFY(s.receive(&c, 1) <= 0);
}

void TestTun2socksE2e::killedProgramTakesTheAdapterAlong()
{
    QVERIFY(tun2socks->stop());
    QCOMPARE(tun2socks->exitCode(), 128 + 9);
    QTRY_VERIFY_WITH_TIMEOUT(!adapterPresent(), 5000);
}

QTEST_GUILESS_MAIN(TestTun2socksE2e)
#include "test-tun2socks-e2e.moc"
