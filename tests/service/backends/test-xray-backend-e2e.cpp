// End to end (e2e): XrayBackend against Debian's v2ray as the server in a
// peer namespace, with the real orvo-xrayhost and orvo-tun2socks. Needs
// root, v2ray and openssl; skips otherwise.
#include "platform/child-process.h"
#include "platform/process.h"
#include "service/backends/xray-backend.h"
#include "service/backends/xray-probes.h"
#include "tests/service/backends/xray-server-lab.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using OrvoTest::NetLab;
using OrvoTest::XrayServerLab;

namespace {

// The built programs, with the backend's own timings.
XrayBackend::Setup built()
{
    XrayBackend::Setup s;
    s.programFolder = QStringLiteral(ORVO_BIN_DIR);
    return s;
}

// Gives empty bytes for a file that can't be opened, so a search for text in a missing log fails
// the check just as a wrong log does.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The programs by name only.
QStringList names(const QStringList& programs)
{
    QStringList out;
    for (const QString& p : programs)
        out << p.section(' ', 0, 0);
    return out;
}

// The second word of a program line is its pid: "orvo-tun2socks 812 790" gives 812. The space
// added to the name keeps a longer name with the same start from matching, and 0 means that no
// such program runs.
qint64 pidOf(const QString& name)
{
    for (const QString& p : XrayServerLab::programsHere())
        if (p.startsWith(name + " ")) return p.section(' ', 1, 1).toLongLong();
    return 0;
}

// What the backend said, in order, on the test's thread; deaf once gone.
struct Events
{
    // Declare it after the backend, as the tests do: it is then destroyed first, and signals from
    // the backend's destructor find no receiver. Signals emitted on another thread are queued for
    // the context's thread and reach the list only while the event loop runs, which is why late
    // events are awaited with QTRY.
    explicit Events(XrayBackend& b)
    {
        QObject::connect(&b, &VpnBackend::connected, &context,
                         [this](const QString& name) { list << "up " + name; });
        QObject::connect(&b, &VpnBackend::disconnected, &context, [this] { list << "down"; });
        QObject::connect(&b, &VpnBackend::backendFailure, &context,
                         [this](int code) { list << QStringLiteral("failure %1").arg(code); });
    }
    QObject context;
    QStringList list;
};

// Compared as a whole with the names of the running programs, so order and number both count: a
// second copy of a program fails too.
const QStringList kTunnelPrograms{"orvo-tun2socks", "orvo-xrayhost", "v2ray"};

} // namespace

// Each test builds its own backend inside the test process and checks with verifyNothingLeft after
// it, so a leftover is charged to the test that made it. The lab server and the two baselines are
// shared by them all. The outcome of activate is read from the events as soon as it returns;
// failures that come later, from a dead program or the watchdog, are waited for.
class TestXrayBackendE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void protocolsConnect_data();
    void protocolsConnect();
    void profileVariants_data();
    void profileVariants();
    void proxyOnlyOffersTheSocksPortOnly();
    void unspokenProtocolsFailWithTheHostsReason_data();
    void unspokenProtocolsFailWithTheHostsReason();
    void adapterThatNeverAppears();
    void tun2socksDeathIsCleanedUp();
    void deadPlaneIsReleasedByTheWatchdog();

private:
    void verifyNothingLeft();

    QTemporaryDir root;
    XrayServerLab server;
    QByteArray baseRoutes, baseTables;
};

void TestXrayBackendE2e::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (!XrayServerLab::prepareHost(&why)) QSKIP(qPrintable(why));
    QVERIFY2(server.start(&why), qPrintable(why));
    baseRoutes = NetLab::output({"ip", "route"});
    baseTables = NetLab::output({"nft", "list", "tables"});
}

// A failed check returns only from this helper; Qt Test records the failure, but the calling test
// runs on.
void TestXrayBackendE2e::verifyNothingLeft()
{
    QVERIFY(!NetLab::output({"ip", "-o", "link"}).contains("ORVO"));
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
    // One search finds both IPv6 halves, as "8000::/1" contains "::/1" as well. The rest of the
    // IPv6 table is not compared.
    QCOMPARE(NetLab::output({"ip", "-6", "route"}).contains("::/1"), false);
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QCOMPARE(XrayServerLab::programsHere(), QStringList());
}

void TestXrayBackendE2e::protocolsConnect_data()
{
    QTest::addColumn<QString>("protocol");
    for (const char* p : {"vmess", "trojan", "shadowsocks", "vless"})
        QTest::newRow(p) << QString(p);
}

void TestXrayBackendE2e::protocolsConnect()
{
    QFETCH(QString, protocol);
    XrayBackend b(built());
    Events events(b);
    const quint64 straysBefore = server.strays();
    b.activate(server.profile(protocol));
    // The list is compared without waiting and as a whole: exactly one event, already there when
    // activate returns.
    QVERIFY2(events.list == QStringList{"up 192.0.2.2"}, qPrintable(b.logs()));
    QVERIFY(NetLab::output({"ip", "-o", "-4", "addr", "show", "dev", "ORVO"}).contains("inet 198.18.0.1/17"));
    QVERIFY(NetLab::output({"ip", "route", "get", XrayServerLab::kWeb}).contains("dev ORVO"));

    // TCP and UDP through the tunnel: the responders behind the server see
    // the server's side of the connection, never this host's.
    const QByteArray answer = XrayServerLab::askWeb("hello");
    QVERIFY2(answer.startsWith("hello from "), answer.constData());
    QVERIFY(!answer.contains(NetLab::kLocal4) && !answer.contains("198.18."));
    QCOMPARE(XrayServerLab::lookUp(), QString(XrayServerLab::kDnsAnswer));
    QVERIFY(b.logs().contains("tunnel DNS answered in "));

    const QJsonObject s = b.status();
    QCOMPARE(s.value("state").toString(), QStringLiteral("connected"));
    QCOMPARE(s.value("backend").toString(), QStringLiteral("xray"));
    QCOMPARE(s.value("server").toString(), QString(NetLab::kPeer4));
    QVERIFY(s.value("rxBytes").toDouble() > 0 && s.value("txBytes").toDouble() > 0);
    QCOMPARE(names(XrayServerLab::programsHere()), kTunnelPrograms);
    // Nothing leaves beside the tunnel while it is up.
    server.sendStrays();
    QCOMPARE(server.strays(), straysBefore);

    b.deactivate();
    QCOMPARE(events.list.last(), QStringLiteral("down"));
    verifyNothingLeft();
    const QString faults = OrvoTest::logModeFaults(
        {root.filePath("programdata/tunnel-daemon.log")},
        {root.filePath("programdata/xray-host.log"), root.filePath("programdata/tun2socks-run.log")});
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    server.sendStrays(); // the same packets pass again: the check above could see them
    QVERIFY(server.strays() > straysBefore);
}

void TestXrayBackendE2e::profileVariants_data()
{
    QTest::addColumn<QString>("ipv6");
    QTest::addColumn<int>("sitesMode");
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<bool>("skipKillSwitch");
    QTest::addColumn<QStringList>("routes"); // lines of "ip route" and "ip -6 route" there must be
    QTest::addColumn<QString>("absent");     // a route there must not be
    QTest::addColumn<QString>("line");
    // ::/1 and 8000::/1 together cover all of IPv6 and, being longer prefixes, beat a default
    // route without replacing it.
    QTest::newRow("IPv6 catch-alls") << "fd00:6f3a::2" << 0 << QStringList() << false
                                     << QStringList(
                                            {"::/1 dev ORVO", "8000::/1 dev ORVO", "0.0.0.0/1 dev ORVO"})
                                     << ""
                                     << "IPv6 catch-alls applied (::/1 + 8000::/1)";
    // Both lab addresses are listed because the test asks the web and DNS responders through the
    // tunnel in this row too. Each gets a route of its own, and the IPv4 catch-all must be
    // missing.
    QTest::newRow("only listed sites use the tunnel")
        << "" << 2 << QStringList({XrayServerLab::kWeb, XrayServerLab::kDns}) << false
        << QStringList({"203.0.113.10 dev ORVO", "203.0.113.53 dev ORVO"}) << "0.0.0.0/1"
        << "site split mode 2: 2 prefixes, 2 v4 ips";
    QTest::newRow("kill switch skipped by the environment")
        << "" << 0 << QStringList() << true << QStringList({"0.0.0.0/1 dev ORVO"}) << ""
        << "kill-switch skipped (ORVO_NO_KILLSWITCH)";
}

void TestXrayBackendE2e::profileVariants()
{
    QFETCH(QString, ipv6);
    QFETCH(int, sitesMode);
    QFETCH(QStringList, sites);
    QFETCH(bool, skipKillSwitch);
    QFETCH(QStringList, routes);
    QFETCH(QString, absent);
    QFETCH(QString, line);
    // Set before the backend is built and cleared right after activate, ahead of the first check:
    // a failing QVERIFY leaves the function at once, and the variable would otherwise reach the
    // following rows.
    if (skipKillSwitch) qputenv("ORVO_NO_KILLSWITCH", "1");
    XrayBackend b(built());
    Events events(b);
    OrvoProto::InterfaceConfig p = server.profile("trojan");
    p.deviceIpv6Address = ipv6;
    p.splitTunnelSitesMode = sitesMode;
    p.splitTunnelSites = sites;
    b.activate(p);
    qunsetenv("ORVO_NO_KILLSWITCH");
    QVERIFY2(events.list == QStringList{"up 192.0.2.2"}, qPrintable(b.logs()));
    QVERIFY2(b.logs().contains(line), qPrintable(b.logs()));
    const QByteArray table = NetLab::output({"ip", "route"}) + NetLab::output({"ip", "-6", "route"});
    for (const QString& r : routes)
        QVERIFY2(table.contains(r.toUtf8()), table.constData());
    // Every byte array contains the empty one, so a row without a forbidden route has to skip this
    // check.
    if (!absent.isEmpty()) QVERIFY(!table.contains(absent.toUtf8()));
    // Covers both cases in one line: with the kill switch skipped the tables must equal the
    // baseline, otherwise they must differ from it.
    QCOMPARE(NetLab::output({"nft", "list", "tables"}) == baseTables, skipKillSwitch);
    QVERIFY(XrayServerLab::askWeb("variant").startsWith("variant from "));
    QVERIFY(b.logs().contains("tunnel DNS answered in "));
    b.deactivate();
    verifyNothingLeft();
}

void TestXrayBackendE2e::proxyOnlyOffersTheSocksPortOnly()
{
    XrayBackend b(built());
    Events events(b);
    OrvoProto::InterfaceConfig p = server.profile("vmess");
    p.proxyOnly = true;
    p.xraySocksPort = 10909;
    b.activate(p);
    QVERIFY2(events.list == QStringList{"up 192.0.2.2"}, qPrintable(b.logs()));
    QVERIFY(b.logs().contains("xray proxy-only active: 192.0.2.2:10001 — socks :10909 (no TUN)"));
    QString error;
    // With no adapter, ordinary traffic says nothing about the proxy, so the probe goes through
    // the SOCKS port itself.
    QVERIFY2(XrayProbes::probeEndToEnd(10909, 5000, &error), qPrintable(error));
    QCOMPARE(names(XrayServerLab::programsHere()), QStringList({"orvo-xrayhost", "v2ray"}));
    QVERIFY(!NetLab::output({"ip", "-o", "link"}).contains("ORVO"));
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);

    QJsonObject s = b.status();
    QCOMPARE(s.value("state").toString(), QStringLiteral("connected"));
    QVERIFY(!s.contains("rxBytes") && !s.contains("txBytes")); // no statistics file
    // No tun2socks runs in this mode, so the test writes the statistics file itself, and the next
    // status() has to pick up its figures.
    QFile stats(root.filePath("programdata/xray-stats.json"));
    QVERIFY(stats.open(QIODevice::WriteOnly));
    stats.write(R"({"rxBytes": 1234, "txBytes": 56})");
    stats.close();
    s = b.status();
    QCOMPARE(s.value("rxBytes").toDouble(), 1234.0);
    QCOMPARE(s.value("txBytes").toDouble(), 56.0);
    // Removed so that these made-up figures can't turn up in the status of a later test.
    QFile::remove(stats.fileName());

    b.deactivate();
    verifyNothingLeft();
}

void TestXrayBackendE2e::unspokenProtocolsFailWithTheHostsReason_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("publicKey");
    QTest::addColumn<QByteArray>("reason");
    // The two rows fail at different places: here the launcher turns the profile down itself, in
    // the next one v2ray rejects the transport. The backend must report both alike.
    QTest::newRow("Reality, refused by the launcher")
        << "vless"
        << "c29tZS1yZWFsaXR5LWtleQ" << QByteArray("v2ray cannot speak the security \"reality\"");
    QTest::newRow("Hysteria 2, refused by v2ray") << "hysteria"
                                                  << "" << QByteArray("unknown transport protocol: hysteria");
}

void TestXrayBackendE2e::unspokenProtocolsFailWithTheHostsReason()
{
    QFETCH(QString, protocol);
    QFETCH(QString, publicKey);
    QFETCH(QByteArray, reason);
    XrayBackend b(built());
    Events events(b);
    OrvoProto::InterfaceConfig p = server.profile(protocol);
    p.xrayPublicKey = publicKey;
    if (protocol == "hysteria") {
        p.xrayPassword = XrayServerLab::kPassword;
        p.xrayServerPort = 443;
    }
    QElapsedTimer t;
    t.start();
    b.activate(p);
    // One failure and nothing else: no "up" came first, so no "down" may follow.
    QCOMPARE(events.list, QStringList{"failure 701"});
    QVERIFY(t.elapsed() < 5000); // the host's end is noticed, not waited out
    // The exact reason stands in the host's own log, while the backend's log is only expected to
    // say that the host ended early.
    QVERIFY2(readAll(root.filePath("programdata/xray-host.log")).contains(reason),
             readAll(root.filePath("programdata/xray-host.log")).constData());
    QVERIFY2(b.logs().contains("activate failed: the xray host ended before its socks inbound came up"),
             qPrintable(b.logs()));
    QCOMPARE(b.status().value("state").toString(), QStringLiteral("disconnected"));
    verifyNothingLeft();
}

void TestXrayBackendE2e::adapterThatNeverAppears()
{
    // A tun2socks that makes no adapter: everything started is stopped again.
    QTemporaryDir programs;
    // The real host is linked in so that the xray part starts as usual and the failure comes from
    // the adapter step.
    QVERIFY(QFile::link(OrvoTest::programPath("orvo-xrayhost"), programs.filePath("orvo-xrayhost")));
    QFile fake(programs.filePath("orvo-tun2socks"));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    // exec puts sleep in the shell's place, so stopping that one process leaves no child behind.
    // It outlives the shortened wait of 5 rounds of 100 ms, so the missing adapter is what fails,
    // not an early exit.
    fake.write("#!/bin/sh\nexec sleep 60\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    XrayBackend::Setup setup = built();
    setup.programFolder = programs.path();
    setup.timings.adapterRounds = 5;
    setup.timings.adapterDelayMs = 100;
    XrayBackend b(setup);
    Events events(b);
    b.activate(server.profile("vmess"));
    QCOMPARE(events.list, QStringList{"failure 701"});
    const QString logs = b.logs();
    QVERIFY2(logs.contains("activate failed: ORVO adapter (tun2socks) did not appear in 10s"),
             qPrintable(logs));
    // Teardown runs in this order: tun2socks, then the adapter, then the host. lastIndexOf takes
    // the final stop of the host, whatever the log says of an earlier one.
    QVERIFY(logs.indexOf("tun2socks stopped") < logs.indexOf("orphan ORVO adapter disabled"));
    QVERIFY(logs.indexOf("orphan ORVO adapter disabled") < logs.lastIndexOf("xray host stopped"));
    verifyNothingLeft();
}

void TestXrayBackendE2e::tun2socksDeathIsCleanedUp()
{
    XrayBackend b(built());
    Events events(b);
    b.activate(server.profile("vmess"));
    QVERIFY2(events.list == QStringList{"up 192.0.2.2"}, qPrintable(b.logs()));
    // Refused with code 1 because a tunnel is already up. The list now holds "up" and "failure 1",
    // which mid(2) below steps over.
    b.activate(server.profile("trojan"));
    QCOMPARE(events.list.last(), QStringLiteral("failure 1"));
    QVERIFY(b.logs().contains("activate ignored: already active"));
    QVERIFY(XrayServerLab::askWeb("still").startsWith("still from ")); // the running tunnel is untouched

    QVERIFY(OrvoPlatform::terminateProcess(pidOf("orvo-tun2socks")).ok());
    QTRY_COMPARE_WITH_TIMEOUT(events.list.mid(2), QStringList({"failure 701", "down"}), 10000);
    QVERIFY(b.logs().contains("tun2socks died mid-session — emergency cleanup"));
    QCOMPARE(b.status().value("state").toString(), QStringLiteral("disconnected"));
    // The network is back to normal but the host and v2ray still run, so verifyNothingLeft would
    // fail here; its network checks are made one by one instead.
    QVERIFY(!NetLab::output({"ip", "-o", "link"}).contains("ORVO"));
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QCOMPARE(names(XrayServerLab::programsHere()),
             QStringList({"orvo-xrayhost", "v2ray"})); // the host waits for deactivate

    // A new activation clears what the cleanup left: the host holds the SOCKS port.
    b.activate(server.profile("vmess"));
    // Only the last event is checked, because the list still holds those of the first session.
    QVERIFY2(events.list.last() == "up 192.0.2.2", qPrintable(b.logs()));
    QVERIFY(XrayServerLab::askWeb("again").startsWith("again from "));
    b.deactivate();
    verifyNothingLeft();
}

void TestXrayBackendE2e::deadPlaneIsReleasedByTheWatchdog()
{
    // The lab's probe targets answer at once: the watchdog may look often.
    XrayBackend::Setup setup = built();
    setup.timings.watchdog.idleMs = 300;
    setup.timings.watchdog.retryMs = 200;
    setup.timings.watchdog.probeLimitMs = 3000;
    XrayBackend b(setup);
    Events events(b);
    b.activate(server.profile("shadowsocks"));
    QVERIFY2(events.list == QStringList{"up 192.0.2.2"}, qPrintable(b.logs()));
    const int hellos = server.probeHellos();
    // With 4 hellos so far this waits for 6: the second new one shows that the probe repeats.
    QTRY_VERIFY(server.probeHellos() > hellos + 1); // the watchdog probes through the plane

    // No local program is killed here, so failed probes are what must reveal the dead tunnel.
    server.stopServer();
    QTRY_COMPARE_WITH_TIMEOUT(events.list.mid(1), QStringList({"failure 701", "down"}), 20000);
    const QString logs = b.logs();
    QVERIFY(logs.contains("health probe failed (1/3): "));
    QVERIFY(logs.contains("tunnel plane dead (3 failed probes) — emergency cleanup (anti-blackhole)"));
    QCOMPARE(b.status().value("state").toString(), QStringLiteral("disconnected"));
    // Unlike after the death of tun2socks, the host has to be gone as well, with no deactivate in
    // between.
    verifyNothingLeft();
    QString why;
    // The server is shared by the whole class, so it is started again for any test that runs after
    // this one.
    QVERIFY2(server.startServer(&why), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestXrayBackendE2e)
#include "test-xray-backend-e2e.moc"
