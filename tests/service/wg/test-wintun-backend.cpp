// Privileged: needs root for a private network namespace and a TUN device; skips otherwise.
#include "common/frame-reader.h"
#include "platform/local-pipe.h"
#include "service/wg/wintun-backend.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using OrvoTest::NetLab;

namespace {

// Runs the backend against a real TUN device: ping and a UDP sender push packets in through the
// kernel, and the backend has to answer echo requests to the gateway from user space and merely
// count the rest. Most cases call activate and deactivate directly and read signals, logs and
// status, while the last starts the service program and drives it with frames over its local
// socket. initTestCase must enter the private namespace first; the child processes inherit it and
// so reach the same device.
OrvoProto::InterfaceConfig profile(const QString& device, const QString& gateway)
{
    OrvoProto::InterfaceConfig c;
    c.deviceIpv4Address = device;
    // May be empty, in which case the backend derives the gateway from the device address.
    c.serverIpv4Gateway = gateway;
    c.serverIpv4AddrIn = QStringLiteral("192.0.2.2");
    // The connected signal and the service's connected frame hand this text back, which is how the
    // cases recognise their own profile.
    c.serverPublicKey = QStringLiteral("test-key");
    return c;
}

bool ping(const QString& address, int count = 1)
{
    // ping exits with 0 once at least one reply came back, so a count of 2 tolerates one loss.
    return NetLab::run({"ping", "-n", "-q", "-c", QString::number(count), "-i", "0.2", "-W", "2", address}) ==
           0;
}

// Sends one IPv4 UDP datagram into the adapter through the kernel.
void sendUdp(const QString& address)
{
    // The /dev/udp path is a feature of bash, not a real file, so another shell would not do.
    NetLab::run({"bash", "-c", QStringLiteral("echo x > /dev/udp/%1/9").arg(address)});
}

} // namespace

class TestWintunBackend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void answersPingsToTheGateway_data();
    void answersPingsToTheGateway();
    void otherPacketsAreOnlyCounted();
    void secondActivateAndIdleDeactivate();
    void consoleServiceAnswersPings();

private:
    QTemporaryDir root;
};

void TestWintunBackend::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    // A skip in initTestCase makes QtTest skip the whole class, so the cases need no check of
    // their own.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
}

void TestWintunBackend::answersPingsToTheGateway_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("target");
    QTest::newRow("derived gateway") << "198.51.100.2/24"
                                     << ""
                                     << "198.51.100.1";
    QTest::newRow("given gateway") << "198.51.100.2/24"
                                   << "198.51.100.77"
                                   << "198.51.100.77";
}

void TestWintunBackend::answersPingsToTheGateway()
{
    QFETCH(QString, device);
    QFETCH(QString, gateway);
    QFETCH(QString, target);
    WintunBackend b;
    QSignalSpy up(&b, &VpnBackend::connected);
    b.activate(profile(device, gateway));
    // Checked without running an event loop, so the signal has to be emitted before activate
    // returns.
    QCOMPARE(up.count(), 1);
    QCOMPARE(up.first().first().toString(), QStringLiteral("test-key"));
    QVERIFY2(b.logs().contains(
                 QStringLiteral("tunnel up: 198.51.100.2 via %1 (mtu 1420) — ping %1 to test").arg(target)),
             qPrintable(b.logs()));
    QByteArray out;
    QCOMPARE(NetLab::run({"ping", "-n", "-q", "-c", "3", "-i", "0.2", "-W", "2", target}, &out), 0);
    const qint64 received =
        QRegularExpression(R"re((\d+) received)re").match(QString::fromLatin1(out)).captured(1).toLongLong();
    // The pump counts and logs a reply just after writing it: ping may see it first.
    QTRY_VERIFY(b.logs().contains("first ICMP echo reply sent from userspace"));
    // Each call takes a fresh status, so the retrying checks see the pump's progress.
    const auto counter = [&b](const char* key) { return b.status().value(key).toInteger(); };
    QTRY_VERIFY2(counter("txPackets") >= received, out.constData());
    QTRY_VERIFY(counter("rxPackets") >= counter("txPackets"));
    // One snapshot for the remaining checks, so that their counters belong together.
    const QJsonObject s = b.status();
    QCOMPARE(s.value("connected").toBool(), true);
    QCOMPARE(s.value("state").toString(), QStringLiteral("connected"));
    QCOMPARE(s.value("server").toString(), QStringLiteral("192.0.2.2"));
    // Every reply ping saw was written by the pump; every request was read.
    const qint64 tx = s.value("txPackets").toInteger();
    // Bounded by what ping saw and by the three requests sent: if one reply is lost on the way,
    // received is 2 while tx may be 3.
    QVERIFY2(tx >= received && tx <= 3, out.constData());
    // May be larger than tx, because the kernel also sends packets of its own into the device.
    QVERIFY(s.value("rxPackets").toInteger() >= tx);

    QSignalSpy down(&b, &VpnBackend::disconnected);
    b.deactivate();
    QCOMPARE(down.count(), 1);
    QVERIFY(b.logs().contains("pump stopped, rx="));
    // The one value fills both places: echo replies are the only packets the backend sends.
    QVERIFY(b.logs().contains(QStringLiteral(" tx=%1 icmp-replies=%1").arg(tx)));
    // Once down, the status is exactly these two fields; the counters and the server are gone.
    QCOMPARE(b.status(), QJsonObject({{"connected", false}, {"state", "disconnected"}}));
    QVERIFY(!ping(target));
}

void TestWintunBackend::otherPacketsAreOnlyCounted()
{
    WintunBackend b;
    b.activate(profile("198.51.100.2/24", ""));
    // The kernel may already have sent packets of its own, so the three datagrams are counted from
    // this value.
    const qint64 before = b.status().value("rxPackets").toInteger();
    for (int i = 0; i < 3; ++i)
        sendUdp("198.51.100.1");
    QTRY_VERIFY(b.status().value("rxPackets").toInteger() >= before + 3);
    QCOMPARE(b.status().value("txPackets").toInteger(), 0);
    QVERIFY(!b.logs().contains("first ICMP echo reply"));
}

void TestWintunBackend::secondActivateAndIdleDeactivate()
{
    WintunBackend b;
    QSignalSpy failures(&b, &VpnBackend::backendFailure);
    QSignalSpy down(&b, &VpnBackend::disconnected);
    b.deactivate();
    // Even an idle deactivate emits disconnected, so a caller waiting for the signal is not left
    // hanging.
    QCOMPARE(down.count(), 1);
    QVERIFY(b.logs().endsWith("deactivate ignored: not active"));

    b.activate(profile("198.51.100.2/24", ""));
    b.activate(profile("198.51.100.9/24", ""));
    QCOMPARE(failures.count(), 1);
    // Code 1 stands for a second activate. The first tunnel is untouched and still answers the
    // ping below.
    QCOMPARE(failures.first().first().toInt(), 1);
    QVERIFY(b.logs().endsWith("activate ignored: already active"));
    QVERIFY(ping("198.51.100.1"));

    b.cleanLogs();
    // Cleaning leaves its own line behind, so the log is not empty afterwards.
    QCOMPARE(b.logs(), QStringLiteral("logs cleaned"));
    b.deactivate();

    // An address that does not parse fails the adapter set-up with code 2.
    b.activate(profile("198.51.100", ""));
    QCOMPARE(failures.count(), 2);
    QCOMPARE(failures.last().first().toInt(), 2);
    QVERIFY(b.logs().contains("activate failed: cannot parse IPv4 addresses"));
    QCOMPARE(b.status().value("connected").toBool(), false);
}

void TestWintunBackend::consoleServiceAnswersPings()
{
    QProcess service;
    // Both output streams are read as one, so the listening line is found whichever it is written
    // to.
    service.setProcessChannelMode(QProcess::MergedChannels);
    service.start(OrvoTest::programPath("orvo-service"), {"--console", "--backend=wintun"});
    QVERIFY(service.waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    QByteArray output;
    // Output is accumulated because the line may arrive in pieces; connecting before it appears
    // could find no socket.
    while (!output.contains("[orvo-service] listening") && t.elapsed() < 5000) {
        service.waitForReadyRead(100);
        output += service.readAll();
    }
    QVERIFY2(output.contains("listening"), output.constData());

    QLocalSocket socket;
    // Turns the pipe name into the path of the local socket that stands for it here.
    socket.connectToServer(OrvoPlatform::LocalPipe::socketPath(QStringLiteral("\\\\.\\pipe\\orvo")));
    QVERIFY(socket.waitForConnected(2000));
    QJsonObject frame = profile("198.51.100.2/24", "").toJson();
    frame.insert("type", "activate");
    frame.insert("privateKey", "k");
    frame.insert("serverPort", 51820);
    socket.write(OrvoProto::encodeFrame(frame));
    socket.flush();
    OrvoProto::FrameReader reader;
    QJsonObject event;
    // The reader keeps incomplete frames between calls, so one frame may span several reads.
    for (t.restart(); event.isEmpty() && t.elapsed() < 3000;) {
        socket.waitForReadyRead(50);
        for (const QByteArray& f : reader.feed(socket.readAll()))
            event = QJsonDocument::fromJson(f).object();
    }
    // Compares the whole object, so an extra or missing field fails too.
    QCOMPARE(event, QJsonObject({{"type", "connected"}, {"pubkey", "test-key"}, {"attempt", 0}}));
    QVERIFY(ping("198.51.100.1", 2));

    socket.write(OrvoProto::encodeFrame({{"type", "quit"}}));
    socket.flush();
    // The quit frame alone must end the process, with a normal exit code.
    QVERIFY(service.waitForFinished(5000));
    QCOMPARE(service.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestWintunBackend)
#include "test-wintun-backend.moc"
