// TCP connect times and the fallbacks of the three measurements. Privileged:
// a private network and mount namespace in which a hosts file of the test's
// own resolves the eight health hosts to listeners on 443 on the namespace's
// loopback (Cloudflare's literal address is put there too), one of them slow
// to accept and one dropped by a filter rule; no packet leaves the namespace.
// Which profiles get a TCP fallback is checked without root.
#include "gui/monitoring/health-service.h"
#include "gui/monitoring/latency-measure.h"
#include "gui/monitoring/latency-probes.h"
#include "platform/ip-socket.h"

#include "tests/service/net/hosts-fixture.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonObject>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

using OrvoPlatform::IpSocket;

namespace {

// initTestCase gives service i the address 198.51.100.(i + 1), so .5 is index 4 and .6 is index 5
// in the results that servicesInOrder checks.
constexpr char kSlowAddress[] = "198.51.100.5";    // www.notion.so
constexpr char kDroppedAddress[] = "198.51.100.6"; // www.instagram.com
constexpr char kServer[] = "198.51.100.30";        // server.test: no ICMP answer, TCP on 8443
constexpr int kServerPort = 8443;

quint32 hostOrder(const char* text)
{
    quint32 a = 0;
    OrvoPlatform::parseIp4(text, &a);
    return a;
}

// TcpExt ListenOverflows of this namespace: SYNs dropped at a full accept queue.
qint64 listenOverflows()
{
    QFile f("/proc/net/netstat");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The file pairs a line of column names with a line of values under the same prefix. The loop
    // stops one line early, so lines[i + 1] exists.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("TcpExt:")) continue;
        const int column = int(lines[i].split(' ').indexOf("ListenOverflows"));
        // The position of the name is also the position of the value, since both lines begin with
        // the "TcpExt:" word. Where the file or the column is missing the result is -1, a count
        // that never rises, so servicesInOrder would time out and not pass by accident.
        return column < 0 ? -1 : lines[i + 1].split(' ').value(column).toLongLong();
    }
    return -1;
}

// An empty xrayProtocol and an undefined port leave their keys out altogether. The port keeps its
// JSON type, so the text "443" stays a string and can be told from the number.
QJsonObject profile(const QString& protocol, const QString& xrayProtocol, const QJsonValue& port)
{
    QJsonObject p{{"protocol", protocol}, {"serverIpv4AddrIn", "203.0.113.1"}};
    if (!xrayProtocol.isEmpty()) p.insert("xrayProtocol", xrayProtocol);
    if (!port.isUndefined()) p.insert("xrayServerPort", port);
    return p;
}

} // namespace

class TestLatencyMeasure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void targets_data();
    void targets();
    void servicesInOrder();
    void connectOutcomes_data();
    void connectOutcomes();
    void currentServerFallback_data();
    void currentServerFallback();
    void serversFallback();
    void serversProbedAtOnce();
    void probeFallbackByProfile_data();
    void probeFallbackByProfile();

private:
    // Binds a TCP listener and keeps it for the whole run. Returns false, keeping nothing, when
    // any step fails.
    bool listen(const char* address, int port, int backlog = 16);
    QTemporaryDir dir;
    // Why the private network could not be set up, or empty when it was. The tests that need it
    // skip with this text.
    QString why;
    // Owns the listening sockets and the connection that fills the slow queue. Closing a listener
    // early would turn its expected answers into refusals.
    std::vector<std::unique_ptr<IpSocket>> listeners;
    // Not owned: points at an element of `listeners`. It stays valid as the vector grows, because
    // the unique_ptr moves and the socket does not.
    IpSocket* slowListener = nullptr;
};

bool TestLatencyMeasure::listen(const char* address, int port, int backlog)
{
    auto s = std::make_unique<IpSocket>();
    // These calls return zero on success, so the chain stops at the first failure. The address
    // reuse option has to be set before bind to take effect.
    if (IpSocket::open(IpSocket::Kind::Stream, s.get()) || s->setReuseAddress() ||
        s->bind({hostOrder(address), quint16(port)}) || s->listen(backlog))
        return false;
    listeners.push_back(std::move(s));
    return true;
}

void TestLatencyMeasure::initTestCase()
{
    QVERIFY(dir.isValid());
    QFile hosts(dir.filePath("hosts"));
    QVERIFY(hosts.open(QIODevice::WriteOnly));
    hosts.write("127.0.0.1 localhost\n");
    const QList<HealthService> services = defaultHealthServices();
    for (int i = 0; i < 7; ++i)
        hosts.write(QString("198.51.100.%1 %2\n").arg(i + 1).arg(services[i].host).toUtf8());
    // refused.test gets an address on lo further down but no listener, so a connect to it is
    // refused by the kernel and not left unanswered.
    hosts.write(QByteArray(kServer) + " server.test\n198.51.100.20 refused.test\n");
    hosts.close();
    // Empty, so it names no server outside. A name that the hosts file lacks then fails quickly,
    // as the "unknown name" row expects.
    QFile resolv(dir.filePath("resolv.conf"));
    QVERIFY(resolv.open(QIODevice::WriteOnly));
    resolv.close();
    // Must come before the first `ip` or `nft` command, so that the addresses and rules land in
    // the private namespace and not on the host.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why) ||
        !OrvoTest::useHostsFile(hosts.fileName(), resolv.fileName(), &why))
        return;
    // The three addresses that are not named services come first, because the listener loop below
    // skips them with mid(3).
    QStringList addresses{"1.1.1.1", kServer, "198.51.100.20"};
    for (int i = 1; i <= 7; ++i)
        addresses << QString("198.51.100.%1").arg(i);
    for (const QString& a : addresses)
        OrvoTest::NetLab::run({"ip", "addr", "add", a + "/32", "dev", "lo"});
    // The first rule makes a TCP connect to one service go unanswered. The second silences only
    // echoes to kServer, so its TCP port still answers and the fallback from ICMP can be seen.
    const QStringList rules{
        "add table ip probe",
        "add chain ip probe in { type filter hook input priority 0 ; }",
        QString("add rule ip probe in ip daddr %1 tcp dport 443 drop").arg(kDroppedAddress),
        QString("add rule ip probe in ip daddr %1 icmp type echo-request drop").arg(kServer),
    };
    for (const QString& r : rules) {
        if (OrvoTest::NetLab::run(QStringList{"nft"} + r.split(' ')) != 0) why = "nft " + r + " failed";
    }
    for (const QString& a : addresses.mid(3)) {
        // Opened last, with a backlog of 0 in place of the default 16.
        if (a == kSlowAddress) continue;
        if (!listen(a.toLatin1().constData(), 443)) why = "cannot listen on " + a;
    }
    // The slow service's queue holds one unaccepted connection, so the next
    // SYN is dropped and only its retransmission, a second later, gets in.
    if (!listen("1.1.1.1", 443) || !listen(kServer, kServerPort) || !listen(kSlowAddress, 443, 0))
        why = "cannot listen";
    // back() is the slow listener only because its listen call ran last, and this line has to come
    // before the filler socket is appended.
    slowListener = listeners.back().get();
    auto filler = std::make_unique<IpSocket>();
    IpSocket::open(IpSocket::Kind::Stream, filler.get());
    // The kernel completes this handshake without an accept, so the connect succeeds and its
    // connection takes the one place in the queue.
    if (filler->connect({hostOrder(kSlowAddress), 443})) why = "cannot fill the slow queue";
    listeners.push_back(std::move(filler));
}

void TestLatencyMeasure::targets_data()
{
    QTest::addColumn<QJsonObject>("profile");
    // 0 stands for no TCP fallback for the current server.
    QTest::addColumn<int>("currentPort");
    QTest::addColumn<bool>("udp");
    QTest::addColumn<int>("serversPort");

    QTest::newRow("vless") << profile("xray", "vless", 443) << 443 << false << 443;
    // An Xray profile that runs over UDP: the current server gets no TCP port, while the server
    // list keeps 443 and relies on the udp flag to rule the fallback out.
    QTest::newRow("hysteria 2") << profile("xray", "hysteria", 443) << 0 << true << 443;
    QTest::newRow("xray without port") << profile("xray", "trojan", QJsonValue::Undefined) << 0 << false << 0;
    // A port stored as text counts as no port and is not converted.
    QTest::newRow("port as text") << profile("xray", "vmess", "443") << 0 << false << 0;
    QTest::newRow("owg") << profile("", "", 443) << 0 << true << 443;
    QTest::newRow("wireguard") << profile("wireguard", "", 443) << 0 << true << 443;
    QTest::newRow("ipsec") << profile("ipsec", "", 443) << 0 << true << 443;
    // The two targets differ here: the server list may fall back to TCP on 443, but the current
    // server gets no port because this is not an Xray profile.
    QTest::newRow("openvpn tcp") << profile("openvpn", "", 443) << 0 << false << 443;
}

void TestLatencyMeasure::targets()
{
    QFETCH(QJsonObject, profile);
    QFETCH(int, currentPort);
    QFETCH(bool, udp);
    QFETCH(int, serversPort);
    QCOMPARE(currentServerTarget(profile).host, "203.0.113.1");
    QCOMPARE(currentServerTarget(profile).port, currentPort);
    const ServerProbeTarget t = serverProbeTarget("/s.json", profile);
    QCOMPARE(t.udp, udp);
    QCOMPARE(t.port, serversPort);
    // Once xrayServerAddress is present it wins over serverIpv4AddrIn, in both kinds of target.
    profile.insert("xrayServerAddress", "vpn.example");
    QCOMPARE(currentServerTarget(profile).host, "vpn.example");
    QCOMPARE(serverProbeTarget("/s.json", profile).host, "vpn.example");
}

void TestLatencyMeasure::servicesInOrder()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QList<ServiceProbeTarget> targets;
    for (const HealthService& s : defaultHealthServices())
        targets.append({s.host, s.port});
    // Read before the run starts. Read later, it could already include the drop waited for below,
    // and the wait would never end.
    const qint64 overflows = listenOverflows();
    // Runs on another thread because this one has to accept a connection while the measurement is
    // still waiting.
    QFuture<QList<int>> run = QtConcurrent::run(measureServicesLatency, targets);
    // Once the slow service's first SYN was dropped, make room for its retransmission.
    QTRY_VERIFY_WITH_TIMEOUT(listenOverflows() > overflows, 5000);
    IpSocket accepted;
    OrvoPlatform::Ip4Endpoint peer;
    // Takes the filler connection made in initTestCase out of the queue, which frees the place for
    // the retransmitted SYN.
    QCOMPARE(slowListener->accept(&accepted, &peer), 0);
    QTRY_VERIFY_WITH_TIMEOUT(run.isFinished(), 15000);
    const QList<int> ms = run.result();
    QCOMPARE(ms.size(), 8);
    // The positions show that results come back in the order of the targets: the slow service at 4
    // and the dropped one at 5 have to stay in their places among the quick ones.
    for (int i : {0, 1, 2, 3, 6, 7})
        QVERIFY2(ms[i] >= 0 && ms[i] < 500, qPrintable(QString::number(ms[i])));
    // The first SYN was lost, so the time includes the wait of about a second before its
    // retransmission. A value near 0 would mean that the queue had not been full.
    QVERIFY2(ms[4] >= 900 && ms[4] < 3000, qPrintable(QString::number(ms[4])));
    QCOMPARE(ms[5], -1);
}

void TestLatencyMeasure::connectOutcomes_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");

    QTest::newRow("listener by name") << "www.google.com" << 443 << true << 0 << 500;
    QTest::newRow("literal") << "1.1.1.1" << 443 << true << 0 << 500;
    QTest::newRow("refused at once") << "refused.test" << 443 << false << 0 << 500;
    // The SYN is dropped without an answer, so only tcpPing's own limit ends the attempt.
    QTest::newRow("blackholed for 3 s") << "www.instagram.com" << 443 << false << 3000 << 4500;
    QTest::newRow("unknown name") << "missing.test" << 443 << false << 0 << 1000;
    QTest::newRow("port 0") << "www.google.com" << 0 << false << 0 << 100;
    // 65536 cut to 16 bits would be 0, so the port has to be checked before it is narrowed. The
    // 100 ms limit leaves no room for a connection attempt that waits.
    QTest::newRow("port above range") << "www.google.com" << 65536 << false << 0 << 100;
}

void TestLatencyMeasure::connectOutcomes()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, connects);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    QElapsedTimer clock;
    clock.start();
    const int ms = tcpPing(host, port);
    const qint64 elapsed = clock.elapsed();
    // Checked for failures too: -1 alone would not tell a refusal from a timeout.
    QVERIFY2(elapsed >= minMs && elapsed < maxMs, qPrintable(QString::number(elapsed)));
    if (connects)
        QVERIFY2(ms >= 0 && ms <= elapsed, qPrintable(QString::number(ms)));
    else
        QCOMPARE(ms, -1);
}

void TestLatencyMeasure::currentServerFallback_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<int>("minMs");

    // A host name is never pinged: straight to TCP, or -1 without a port.
    QTest::newRow("name, TCP") << "server.test" << kServerPort << true << 0;
    QTest::newRow("name, no port") << "server.test" << 0 << false << 0;
    // A literal that drops echoes is pinged twice before the TCP fallback.
    QTest::newRow("literal, two echoes then TCP") << kServer << kServerPort << true << 2000;
    // Port 0 rules out TCP, so the result is -1 after both echoes have timed out.
    QTest::newRow("literal, echoes only") << kServer << 0 << false << 2000;
    QTest::newRow("echo answers") << "127.0.0.1" << kServerPort << true << 0;
}

void TestLatencyMeasure::currentServerFallback()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, answers);
    QFETCH(int, minMs);
    QElapsedTimer clock;
    clock.start();
    const int ms = measureLatency(host, port);
    const qint64 elapsed = clock.elapsed();
    // The window is one second wide. For the literals it runs from 2000 to 3000 ms, so a single
    // echo would end too early and a third too late.
    QVERIFY2(elapsed >= minMs && elapsed < minMs + 1000, qPrintable(QString::number(elapsed)));
    if (answers)
        QVERIFY2(ms >= 0 && ms < 500, qPrintable(QString::number(ms)));
    else
        QCOMPARE(ms, -1);
}

void TestLatencyMeasure::serversFallback()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    const QList<ServerProbeTarget> targets{
        {"/wg.json", kServer, true, kServerPort},    // UDP: ICMP alone
        {"/ovpn.json", kServer, false, kServerPort}, // TCP profile: fallback to its port
        {"/nohost.json", "", false, kServerPort},
        {"/loop.json", "127.0.0.1", true, 0},
        {"/dup.json", "", false, 0},
        {"/dup.json", "127.0.0.1", true, 0}, // a later duplicate path wins
    };
    const QMap<QString, int> ms = measureServersLatency(targets);
    // Six targets but five paths, since /dup.json is listed twice.
    QCOMPARE(ms.size(), 5);
    // kServer does listen on this port, so -1 shows that the UDP flag kept TCP from being tried.
    QCOMPARE(ms["/wg.json"], -1);
    // The result is the connect time alone. The two seconds spent on unanswered echoes are not
    // added to it.
    QVERIFY(ms["/ovpn.json"] >= 0 && ms["/ovpn.json"] < 500);
    QCOMPARE(ms["/nohost.json"], -1);
    QVERIFY(ms["/loop.json"] >= 0 && ms["/loop.json"] < 500);
    QVERIFY(ms["/dup.json"] >= 0);
    QVERIFY(measureServersLatency({}).isEmpty());
}

// Silent servers are waited for side by side: 64 of them take two ICMP
// timeouts, not 64.
void TestLatencyMeasure::serversProbedAtOnce()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QList<ServerProbeTarget> targets;
    // Twice as many servers as may be probed at once, so the second half has to wait for places.
    // Port 0 and the UDP flag leave ICMP as the only measurement.
    for (int i = 0; i < 2 * kServerProbesAtOnce; ++i)
        targets.append({QStringLiteral("/s%1.json").arg(i), kServer, true, 0});
    QElapsedTimer clock;
    clock.start();
    QMutex lock;
    QStringList told;
    const QMap<QString, int> ms = measureServersLatency(targets, [&](const QString& path, int result) {
        // Servers are measured side by side, so reports may come from several threads, and the
        // lock keeps the appends apart.
        const QMutexLocker hold(&lock);
        if (result == -1) told << path;
    });
    const qint64 elapsed = clock.elapsed();
    // The limit grows with the timeout and not with the number of servers. Probing them one by one
    // would pass it many times over.
    QVERIFY2(elapsed < 4 * kIcmpTimeoutMs, qPrintable(QString::number(elapsed)));
    QCOMPARE(ms.size(), targets.size());
    for (int value : ms)
        QCOMPARE(value, -1);
    // Each server was told once, as it was measured.
    told.sort();
    // Reports come in finishing order, so both lists are sorted before they are compared. The
    // map's keys are unique, so a path told twice or not at all makes the lists differ.
    QStringList paths = ms.keys();
    paths.sort();
    QCOMPARE(told, paths);
}

void TestLatencyMeasure::probeFallbackByProfile_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("xrayProtocol");
    QTest::addColumn<bool>("answers");

    QTest::newRow("vless") << "xray"
                           << "vless" << true;
    QTest::newRow("hysteria 2") << "xray"
                                << "hysteria" << false;
    // The port below does accept TCP, so a failure here comes from the profile and not from the
    // network.
    QTest::newRow("openvpn") << "openvpn"
                             << "" << false;
    QTest::newRow("owg") << ""
                         << "" << false;
}

void TestLatencyMeasure::probeFallbackByProfile()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QFETCH(QString, protocol);
    QFETCH(QString, xrayProtocol);
    QFETCH(bool, answers);
    // Each row gets the same listening port and the same host name. Names are not pinged, so
    // whether a result arrives depends only on whether the profile is given TCP.
    QJsonObject p = profile(protocol, xrayProtocol, kServerPort);
    p.insert("xrayServerAddress", "server.test");
    // Only the profile callback is filled in, as probeLatency is the only probe used here. With no
    // Measures passed, the real measurement runs.
    LatencyProbes probes({[p] { return p; }, {}, {}});
    QSignalSpy done(&probes, &LatencyProbes::latencyProbed);
    probes.probeLatency();
    QVERIFY(done.wait(5000));
    QCOMPARE(probes.latencyHost(), "server.test");
    QCOMPARE(probes.latencyMs() >= 0, answers);
    // The success time is set only by an answer, so a first probe that fails leaves it invalid.
    QCOMPARE(probes.latencyOkAt().isValid(), answers);
}

QTEST_GUILESS_MAIN(TestLatencyMeasure)
#include "test-latency-measure.moc"
