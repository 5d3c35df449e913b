// The DNS policy through systemd-resolved: a stand-in org.freedesktop.resolve1
// on a private bus records the calls, in a private network namespace with a
// "physical" link (the lab, default route, the local DNS behind it) and a
// "tunnel" link (one end of a veth pair the tunnel DNS is routed to). Privileged: skips
// without root, or without dbus-daemon.
#include "platform/models/nrpt-store.h"
#include "platform/netlink-links.h"
#include "platform/resolved-client.h"
#include "platform/system-dns.h"
#include "service/net/nrpt-sweep.h"
#include "service/net/route-manager.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <mutex>

using OrvoPlatform::NrptStore;
using OrvoPlatform::SystemDns;
using OrvoTest::NetLab;

namespace {

const char* kTunnelLink = "orvodns0";
const char* kTunnelDns = "198.51.100.53";

quint32 indexOf(const char* name)
{
    OrvoPlatform::LinkInfo info;
    return OrvoPlatform::NetlinkLinks::findByName(QString::fromLatin1(name), &info) == 0 ? info.index : 0;
}

} // namespace

class TestDnsResolved : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void applyAndRemove();
    void rollBackReverts();
    void sweepRevertsAfterACrash();
    void startSweepRevertsWhatNoRuleExplains();

private:
    QStringList calls();
    QStringList applied(const RouteManager::DnsPolicyInput& input);
    void manager(RouteManager& m);

    QTemporaryDir root;
    NetLab lab;
    QProcess daemon, standIn;
    QString busAddress;
    quint32 tunnel = 0, physical = 0;
    QStringList seen;
};

void TestDnsResolved::initTestCase()
{
    OrvoTest::isolateFolders(root);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) QSKIP("dbus-daemon is not installed");
    QString why;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    QVERIFY2(lab.start(&why), qPrintable(why));
    QCOMPARE(NetLab::run({"ip", "link", "add", kTunnelLink, "type", "veth", "peer", "name", "orvodns1"}), 0);
    QCOMPARE(NetLab::run({"ip", "link", "set", "orvodns1", "up"}), 0);
    QCOMPARE(NetLab::run({"ip", "addr", "add", "198.51.100.2/24", "dev", kTunnelLink}), 0);
    QCOMPARE(NetLab::run({"ip", "link", "set", kTunnelLink, "up"}), 0);
    tunnel = indexOf(kTunnelLink);
    physical = indexOf(NetLab::kLocalLink);
    QVERIFY(tunnel != 0 && physical != 0);

    daemon.start(program, {"--session", "--nofork", "--print-address",
                           "--address=unix:path=" + root.filePath("system-bus")});
    QVERIFY(daemon.waitForStarted() && daemon.waitForReadyRead(5000));
    busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
    // Before the first use of the system bus in this process.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.toUtf8());
    QVERIFY(!OrvoPlatform::ResolvedClient::isRunning());
    standIn.start(QStringLiteral(ORVO_BIN_DIR "/../tests/resolve1-stand-in"),
                  {busAddress, QStringLiteral("%1=lan.example").arg(physical)});
    QVERIFY(standIn.waitForStarted());
    QVERIFY(QTest::qWaitFor([this] { return standIn.canReadLine() || standIn.waitForReadyRead(50); }, 5000));
    QCOMPARE(standIn.readLine().trimmed(), QByteArray("ready"));
    QVERIFY(OrvoPlatform::ResolvedClient::isRunning());
    QVERIFY(SystemDns::usesResolved());
}

void TestDnsResolved::cleanupTestCase()
{
    standIn.kill();
    standIn.waitForFinished();
    daemon.kill();
    daemon.waitForFinished();
}

void TestDnsResolved::init()
{
    calls();
    seen.clear();
    QFile::remove(NrptStore::storePath());
    QFile::remove(SystemDns::statePath());
}

// The calls the stand-in printed since the last look.
QStringList TestDnsResolved::calls()
{
    standIn.waitForReadyRead(50);
    QStringList out;
    while (standIn.canReadLine())
        out << QString::fromUtf8(standIn.readLine()).trimmed();
    seen << out;
    return out;
}

void TestDnsResolved::manager(RouteManager& m)
{
    m.setLocalDns({NetLab::kPeer4}, {"lan"});
}

void TestDnsResolved::applyAndRemove()
{
    RouteManager m;
    manager(m);
    QStringList lines;
    m.setLog([&lines](const QString& l) { lines << l; });
    QVERIFY(m.applyDnsPolicy({kTunnelDns, "2001:db8::53", 1, {"example.com"}, false}));
    QVERIFY2(lines.contains("resolver cache flushed"), qPrintable(lines.join('\n')));
    const QString t = QString::number(tunnel), p = QString::number(physical);
    const QStringList tunnelCalls{"SetLinkDNS " + t + " 2:198.51.100.53,10:2001:db8::53",
                                  "SetLinkDomains " + t + " ~.", "SetLinkDefaultRoute " + t + " true"};
    // Each added rule takes effect at once: the catch-all, then each exclusion.
    QStringList expected = tunnelCalls;
    expected << tunnelCalls << "GetLink " + p << "Get " + p + " Domains"
             << "SetLinkDomains " + p + " lan.example,~example.com";
    expected << tunnelCalls << "SetLinkDomains " + p + " lan.example,~example.com,~lan";
    expected << "FlushCaches";
    QVERIFY(QTest::qWaitFor(
        [&] {
            calls();
            return seen.size() >= expected.size();
        },
        3000));
    QCOMPARE(seen, expected);

    seen.clear();
    lines.clear();
    m.removeDnsPolicy();
    QCOMPARE(lines, QStringList{"DNS policy removed (3 rule(s))"});
    QVERIFY(QTest::qWaitFor(
        [&] {
            calls();
            return seen.size() >= 2;
        },
        3000));
    // The physical link gets its own domains back; it is never reverted.
    QCOMPARE(seen, (QStringList{"RevertLink " + t, "SetLinkDomains " + p + " lan.example"}));
    QVERIFY(!QFile::exists(SystemDns::statePath()));
    m.removeDnsPolicy();
    QVERIFY(calls().isEmpty());
}

// A roll-back takes the catch-all routes down, and the DNS policy with them.
void TestDnsResolved::rollBackReverts()
{
    RouteManager m;
    manager(m);
    QVERIFY(m.applyDnsPolicy({kTunnelDns, "", 0, {}, true}));
    QVERIFY(QTest::qWaitFor(
        [&] {
            calls();
            return seen.contains("FlushCaches");
        },
        3000));
    seen.clear();
    m.removeCatchAllRoutes();
    QVERIFY(QTest::qWaitFor(
        [&] {
            calls();
            return !seen.isEmpty();
        },
        3000));
    QCOMPARE(seen, QStringList{"RevertLink " + QString::number(tunnel)});
    QVERIFY(!QFile::exists(SystemDns::statePath()));
}

// The process that applied the policy is gone; the service's sweep removes
// its rules and with them what they did.
void TestDnsResolved::sweepRevertsAfterACrash()
{
    {
        RouteManager m;
        manager(m);
        QVERIFY(m.applyDnsPolicy({kTunnelDns, "", 0, {}, true}));
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            calls();
            return seen.contains("FlushCaches");
        },
        3000));
    QVERIFY(!seen.join('\n').contains(QString::number(physical) + " "));
    seen.clear();
    std::mutex lock;
    QStringList logged;
    startNrptSweep(
        "ORVO:",
        [&](const QString& l) {
            std::lock_guard<std::mutex> g(lock);
            logged << l;
        },
        3, 100);
    QVERIFY(QTest::qWaitFor(
        [&] {
            calls();
            return seen.contains("RevertLink " + QString::number(tunnel));
        },
        5000));
    QVERIFY(QTest::qWaitFor(
        [&] {
            std::lock_guard<std::mutex> g(lock);
            return !logged.isEmpty();
        },
        3000));
    QCOMPARE(logged.first(), QStringLiteral("DNS policy sweep: removed 1 rule(s), 0 left (attempt 1)"));
    QVERIFY(!QFile::exists(SystemDns::statePath()));
}

// A crash between the rules' removal and the undo leaves a record that no rule
// explains any more; the sweep at the next start still reverts the link.
void TestDnsResolved::startSweepRevertsWhatNoRuleExplains()
{
    QVERIFY(SystemDns::apply({{".", {kTunnelDns}}}).ok());
    QVERIFY(QTest::qWaitFor(
        [&] {
            calls();
            return seen.size() >= 3;
        },
        3000));
    seen.clear();
    QFile::remove(NrptStore::storePath());
    startNrptSweep("ORVO:", {}, 1, 0);
    QVERIFY(QTest::qWaitFor(
        [&] {
            calls();
            return seen.contains("RevertLink " + QString::number(tunnel));
        },
        5000));
    QVERIFY(QTest::qWaitFor([] { return !QFile::exists(SystemDns::statePath()); }, 3000));
}

QTEST_GUILESS_MAIN(TestDnsResolved)
#include "test-dns-resolved.moc"
