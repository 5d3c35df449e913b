// RouteManager: physical capture, local DNS, the four route kinds and the
// route monitor. Privileged: runs in a private network namespace with a veth
// lab (lab0, gateway 192.0.2.2), a second uplink (up0, gateway 198.51.100.2)
// and a veth standing in for the tunnel adapter (tun0); skips without root.
#include "service/net/route-manager.h"

#include "platform/adapter-dns-table.h"
#include "platform/netlink-links.h"
#include "service/net/fake-route-notices.h"

#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace OrvoPlatform;
using OrvoTest::NetLab;

namespace {

// The parse result is not looked at, so callers pass literals known to parse. A mistyped address
// would surface later, as a failed capture or route check.
SocketAddress ip(const QString& text)
{
    SocketAddress a;
    SocketAddress::parse(text, &a);
    return a;
}

// Returns the output of ip route show, which lists the main table of one family. Tests match
// substrings of it, so their expected texts follow ip's own field order: prefix, via, dev, proto,
// scope, metric.
QByteArray routes(const char* family = "-4")
{
    QByteArray out;
    NetLab::run({"ip", family, "route", "show"}, &out);
    return out;
}

// True when the shell exits with 0. In a chain joined by && one failed step fails the call, while
// a list joined by semicolons reports only its last command, which is why setup steps use && and
// cleanup uses semicolons.
bool sh(const QString& command)
{
    return NetLab::run({"sh", "-c", command}) == 0;
}

// Gives 0 for a name that is not found; the kernel gives no interface that index, so a missing
// link cannot be mistaken for a real one.
quint32 indexOf(const char* name)
{
    LinkInfo info;
    return NetlinkLinks::findByName(QString::fromLatin1(name), &info) == 0 ? info.index : 0;
}

// Collects a RouteManager's log lines from any thread.
struct LogSink
{
    // Guards lines: with a route monitor running, log lines can arrive while the test thread reads
    // them.
    QMutex mutex;
    QStringList lines;
    void attach(RouteManager& m)
    {
        // The callback keeps a pointer to this sink, not a copy of it, so lines logged later still
        // land here.
        m.setLog([this](const QString& line) {
            QMutexLocker lock(&mutex);
            lines << line;
        });
    }
    // Hands over the collected lines and leaves the list empty under one lock, so a line shows up
    // in exactly one take. Tests also call it to drop setup lines before the step they check.
    QStringList take()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(lines, {});
    }
    // Matches a whole line, not a part of one, and leaves the list as it is. It can therefore be
    // polled in a QTRY loop while a later take still returns the same lines.
    bool contains(const QString& line)
    {
        QMutexLocker lock(&mutex);
        return lines.contains(line);
    }
};

} // namespace

// Qt Test runs these slots in the order they are declared, each data row as its own run, with
// cleanup after each run. The tests share one set of links and one routing table, so whatever a
// test changes beyond what cleanup resets, it must put back itself.
class TestRouteManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void capture_data();
    void capture();
    void captureFailure();
    void localDns_data();
    void localDns();
    void localDnsFromResolvConf();
    void serverHostRoute();
    void usersOwnHostRouteStays_data();
    void usersOwnHostRouteStays();
    void catchAllRoutes();
    void staleCatchAllAdopted();
    void catchAllFailure();
    void siteRoutes_data();
    void siteRoutes();
    void siteRoutesNeedCapture();
    void blackholeRoutes_data();
    void blackholeRoutes();
    void strayBlackholeRoutesRemoved();
    void monitorRepairsCatchAll();
    void monitorFollowsPhysicalDefault();
    void monitorStartStop();
    void localNetworkProbes();

private:
    // Looks tun0 up by name on each call, so it is valid only once initTestCase has created the
    // link.
    NetLuid tunnel() const { return NetlinkLinks::luidFromIndex(indexOf("tun0")); }
    // Holds the resolv.conf written by one test. The name no-resolv.conf is never created in it,
    // which gives the DNS table a path with nothing to read.
    QTemporaryDir dir;
    NetLab lab;
};

void TestRouteManager::initTestCase()
{
    QString why;
    // Must come before any link or route is made, since those would otherwise land in the host's
    // own network. A skip here, in initTestCase, skips the whole test class.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    QVERIFY2(lab.start(&why), qPrintable(why));
    QVERIFY(sh("ip link add up0 type veth peer name up0p && ip link set up0p up && ip link set up0 up && "
               "ip addr add 198.51.100.1/24 dev up0"));
    // The /32 address brings no connected subnet with it, so traffic reaches tun0 only through
    // routes that a test installs.
    QVERIFY(sh("ip link add tun0 type veth peer name tun0p && ip link set tun0p up && ip link set tun0 up && "
               "ip addr add 203.0.113.250/32 dev tun0"));
    // Keeps the host's real resolv.conf out of the results; a test that wants a seed points the
    // table at its own file.
    AdapterDnsTable::instance().setResolvConfPath(dir.filePath("no-resolv.conf"));
}

// Runs after failed tests too, so it assumes nothing about which routes are left. Addresses are
// not reset here.
void TestRouteManager::cleanup()
{
    // Semicolons let each step run even if the one before found nothing to do. Routes added
    // without a proto are not caught by the flushes, and several defaults with different metrics
    // may exist, so the loops delete one default at a time until none is left. Then exactly one
    // per family is added back on lab0.
    sh("ip route flush proto static; ip -6 route flush proto static; ip route flush proto 201; "
       "ip -6 route flush proto 201; ip link set up0p up; "
       "while ip route del default 2>/dev/null; do :; done; "
       "while ip -6 route del default 2>/dev/null; do :; done; "
       "ip route add default via 192.0.2.2 dev lab0; ip -6 route add default via 2001:db8:1::2 dev lab0");
    // The table is a single process-wide instance, so settings stored for lab0 or up0 would
    // otherwise show up in the next test's capture.
    AdapterDnsTable::instance().clear();
    AdapterDnsTable::instance().setResolvConfPath(dir.filePath("no-resolv.conf"));
}

// Both servers lie outside the lab's subnets, so each lookup falls through to the default route of
// its family.
void TestRouteManager::capture_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<quint32>("family");
    QTest::addColumn<QString>("familyText");
    QTest::newRow("v4") << "203.0.113.10" << quint32(FamilyV4) << "v4";
    QTest::newRow("v6") << "2001:db8:99::10" << quint32(FamilyV6) << "v6";
}

void TestRouteManager::capture()
{
    QFETCH(QString, server);
    QFETCH(quint32, family);
    QFETCH(QString, familyText);
    RouteManager m;
    LogSink sink;
    sink.attach(m);
    // Before any capture the description is none and the family reads as v4, so the family alone
    // does not tell whether a capture was made; isCaptured does.
    QCOMPARE(m.physicalDescription(), QStringLiteral("none"));
    QCOMPARE(m.physicalFamily(), quint32(FamilyV4));
    QString error;
    QVERIFY2(m.captureDefaultRoute(ip(server), &error), qPrintable(error));
    const quint32 lab0 = indexOf("lab0");
    QVERIFY(m.isCaptured());
    QCOMPARE(m.physicalFamily(), family);
    QCOMPARE(m.physicalIfIndex(), lab0);
    QCOMPARE(m.physicalLuid(), NetlinkLinks::luidFromIndex(lab0));
    const QString description = QStringLiteral("ifIndex %1").arg(lab0);
    QCOMPARE(m.physicalDescription(), description);
    // Compares the full list, so an extra line fails the test too. DNS and suffix are both none
    // because the table is empty and the resolv.conf path leads nowhere.
    QCOMPARE(sink.take(),
             (QStringList{QStringLiteral("physical interface captured (%1): %2").arg(familyText, description),
                          QStringLiteral("local DNS (%1): none; suffix: none").arg(description)}));
}

void TestRouteManager::captureFailure()
{
    RouteManager m;
    QString error;
    // A successful v4 capture comes first so that there is state which the failing v6 capture
    // could damage.
    QVERIFY(m.captureDefaultRoute(ip("203.0.113.10"), &error));
    // Without the default, no v6 route covers 2001:db8:99::10. cleanup adds the route back.
    QVERIFY(sh("ip -6 route del default"));
    QVERIFY(!m.captureDefaultRoute(ip("2001:db8:99::10"), &error));
    // Only the start of the message is checked; the error number after it is left open.
    QVERIFY2(error.startsWith("GetBestInterfaceEx failed (error "), qPrintable(error));
    // The earlier capture stays.
    QCOMPARE(m.physicalFamily(), quint32(FamilyV4));
    QCOMPARE(m.physicalIfIndex(), indexOf("lab0"));
}

// Columns are the adapter's raw servers and suffix, then the lists expected after capture has
// filtered them.
void TestRouteManager::localDns_data()
{
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("dns");
    QTest::addColumn<QStringList>("suffixes");
    QTest::newRow("filtered") << QStringList{"127.0.0.1", "0.0.0.0", "192.0.2.53", "fec0:0:0:ffff::1",
                                             "127.1.2.3"}
                              << "" << QStringList{"192.0.2.53"} << QStringList{};
    // Link-local is not treated like site-local: fe80::1 passes, and the order of the servers is
    // kept.
    QTest::newRow("link-local kept") << QStringList{"fe80::1", "2001:db8:1::53"} << ""
                                     << QStringList{"fe80::1", "2001:db8:1::53"} << QStringList{};
    // Every trailing dot goes, not just one: "corp.example.." becomes "corp.example".
    QTest::newRow("duplicate once") << QStringList{"192.0.2.53", "192.0.2.53"} << "corp.example.."
                                    << QStringList{"192.0.2.53"} << QStringList{"corp.example"};
    // A suffix that trims down to nothing must give an empty list, not a list holding one empty
    // string.
    QTest::newRow("blank suffix") << QStringList{} << "  " << QStringList{} << QStringList{};
    QTest::newRow("dots suffix") << QStringList{} << "..." << QStringList{} << QStringList{};
    // Spaces are trimmed before the dot: " lan. " becomes "lan." and then "lan".
    QTest::newRow("trimmed suffix") << QStringList{} << " lan. " << QStringList{} << QStringList{"lan"};
}

void TestRouteManager::localDns()
{
    QFETCH(QStringList, servers);
    QFETCH(QString, suffix);
    QFETCH(QStringList, dns);
    QFETCH(QStringList, suffixes);
    AdapterDnsSettings settings;
    for (const QString& s : servers)
        settings.servers << ip(s);
    settings.suffix = suffix;
    // Stored before the capture, because the capture is what reads the table and logs the DNS
    // line.
    AdapterDnsTable::instance().setSettings(NetlinkLinks::luidFromIndex(indexOf("lab0")), settings);
    // Another adapter's data never leaks in.
    AdapterDnsTable::instance().setSettings(NetlinkLinks::luidFromIndex(indexOf("up0")),
                                            AdapterDnsSettings{{ip("198.51.100.53")}, "other.example"});
    RouteManager m;
    LogSink sink;
    sink.attach(m);
    QVERIFY(m.captureDefaultRoute(ip("203.0.113.10"), nullptr));
    QCOMPARE(m.localDns(), dns);
    QCOMPARE(m.localSuffixes(), suffixes);
    // Mirrors the log format: an empty list is written as none, others are joined with a comma and
    // a space.
    const auto orNone = [](const QStringList& l) { return l.isEmpty() ? QString("none") : l.join(", "); };
    // The DNS line is the last one a capture logs, after the line naming the interface.
    QCOMPARE(sink.take().last(), QStringLiteral("local DNS (%1): %2; suffix: %3")
                                     .arg(m.physicalDescription(), orNone(dns), orNone(suffixes)));
}

// No adapter settings are stored here, so the values can come only from the file. The loopback
// nameserver is filtered as in the adapter case, and only the first search domain becomes the
// suffix.
void TestRouteManager::localDnsFromResolvConf()
{
    QFile conf(dir.filePath("resolv.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("# written by a test\nnameserver 192.0.2.53\nnameserver 127.0.0.53\nsearch home.example "
               "other.example\n");
    // Closing flushes the buffered text to disk; before that a reader could find the file empty.
    conf.close();
    AdapterDnsTable::instance().setResolvConfPath(conf.fileName());
    RouteManager m;
    QVERIFY(m.captureDefaultRoute(ip("203.0.113.10"), nullptr));
    QCOMPARE(m.localDns(), QStringList{"192.0.2.53"});
    QCOMPARE(m.localSuffixes(), QStringList{"home.example"});
    // The seed belongs to the interface holding the default route only.
    QVERIFY(m.captureDefaultRoute(ip("198.51.100.9"), nullptr));
    QCOMPARE(m.localDns(), QStringList{});
}

void TestRouteManager::serverHostRoute()
{
    RouteManager m;
    LogSink sink;
    sink.attach(m);
    QString error;
    // The host route copies the next hop and interface found by the capture, so without one the
    // call fails and sets the error.
    QVERIFY(!m.addServerHostRoute(ip("203.0.113.10"), &error));
    QCOMPARE(error, QStringLiteral("server host route needs captureDefaultRoute first"));
    QVERIFY(m.captureDefaultRoute(ip("203.0.113.10"), nullptr));
    // Drops the capture's two lines so that the next take holds only the host route's line.
    sink.take();
    QVERIFY(m.addServerHostRoute(ip("203.0.113.10"), &error));
    // Protocol 201 is the mark on the routes RouteManager creates. cleanup and the stray sweeps
    // rely on it to tell them from other routes.
    QVERIFY(routes().contains("203.0.113.10 via 192.0.2.2 dev lab0 proto 201"));
    QCOMPARE(sink.take(),
             QStringList{QStringLiteral("server host route installed: 203.0.113.10/32 (ifIndex %1)")
                             .arg(indexOf("lab0"))});
    // Installed once: a second call, even for another address, creates nothing.
    QVERIFY(m.addServerHostRoute(ip("203.0.113.11"), &error));
    QVERIFY(!routes().contains("203.0.113.11"));
    m.removeServerHostRoute();
    QVERIFY(!routes().contains("203.0.113.10"));
    // Removing again does nothing and logs nothing, so the take below finds one line for two
    // calls.
    m.removeServerHostRoute();
    QCOMPARE(sink.take(), QStringList{"server host route removed"});

    // A separate object shows the v6 path: the route uses the v6 gateway that its own capture
    // found.
    RouteManager v6;
    QVERIFY(v6.captureDefaultRoute(ip("2001:db8:99::10"), nullptr));
    QVERIFY(v6.addServerHostRoute(ip("2001:db8:99::10"), &error));
    QVERIFY(routes("-6").contains("2001:db8:99::10 via 2001:db8:1::2 dev lab0 proto 201"));
    v6.removeServerHostRoute();
    QVERIFY(!routes("-6").contains("2001:db8:99::10"));
}

void TestRouteManager::usersOwnHostRouteStays_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("gateway");
    QTest::newRow("v4") << "203.0.113.10"
                        << "-4"
                        << "192.0.2.2";
    QTest::newRow("v6") << "2001:db8:99::10"
                        << "-6"
                        << "2001:db8:1::2";
}

// A static route of the user's own to the server, the very route ours would be.
void TestRouteManager::usersOwnHostRouteStays()
{
    QFETCH(QString, server);
    QFETCH(QString, family);
    QFETCH(QString, gateway);
    // Kept in a named variable because routes takes a plain char pointer, which must stay valid
    // for as long as each call runs.
    const QByteArray f = family.toLatin1();
    // Matched as a substring, since ip may print further fields, such as a metric, after the
    // protocol.
    const QByteArray own = QStringLiteral("%1 via %2 dev lab0 proto static").arg(server, gateway).toLatin1();
    QVERIFY(
        sh(QStringLiteral("ip %1 route add %2 via %3 dev lab0 proto static").arg(family, server, gateway)));
    RouteManager m;
    QString error;
    QVERIFY(m.captureDefaultRoute(ip(server), nullptr));
    // An equal route that is already there counts as success: the server is reachable past the
    // tunnel either way. What matters is that the manager does not take it for its own, or the
    // removal below would delete it.
    QVERIFY2(m.addServerHostRoute(ip(server), &error), qPrintable(error));
    m.removeServerHostRoute();
    QVERIFY2(routes(f.constData()).contains(own), routes(f.constData()).constData());
    // No second route of the manager's may be left beside the user's.
    QVERIFY(!routes(f.constData()).contains("proto 201"));
    // A crashed daemon's sweep takes ours only, too.
    QVERIFY(m.addServerHostRoute(ip(server), &error));
    // This sweep works without an object's records: it gets only the server addresses and must
    // tell the owner from the route itself.
    RouteManager::removeStrayServerHostRoutes({server});
    QVERIFY(routes(f.constData()).contains(own));
}

void TestRouteManager::catchAllRoutes()
{
    RouteManager m;
    QString error;
    // Activation order: capture and server host route come before the catch-all pair.
    QVERIFY(m.captureDefaultRoute(ip("203.0.113.10"), nullptr));
    // The /32 is more specific than either /1, so packets to the server keep leaving through lab0.
    // Without it they would be routed into the tunnel that they are meant to carry.
    QVERIFY(m.addServerHostRoute(ip("203.0.113.10"), &error));
    LogSink sink;
    sink.attach(m);
    QVERIFY(m.addCatchAllRoutes(tunnel(), &error));
    QVERIFY(m.addCatchAllRoutesV6(tunnel(), &error));
    QCOMPARE(m.tunnelLuid(), tunnel());
    // Two /1 halves cover all of IPv4 and beat the /0 default by prefix length, so the default
    // route need not be changed or restored.
    QVERIFY(routes().contains("0.0.0.0/1 dev tun0 proto 201 scope link"));
    QVERIFY(routes().contains("128.0.0.0/1 dev tun0 proto 201 scope link"));
    QVERIFY(routes("-6").contains("::/1 dev tun0 proto 201"));
    QVERIFY(routes("-6").contains("8000::/1 dev tun0 proto 201"));
    // The default route stays untouched, yet everything but the server now leaves through the tunnel.
    QVERIFY(routes().contains("default via 192.0.2.2 dev lab0"));
    QByteArray path;
    NetLab::run({"ip", "route", "get", "203.0.113.10"}, &path);
    QVERIFY2(path.contains("via 192.0.2.2 dev lab0"), path.constData());
    NetLab::run({"ip", "route", "get", "203.0.113.99"}, &path);
    QVERIFY2(path.contains("dev tun0"), path.constData());
    NetLab::run({"ip", "-6", "route", "get", "2001:db8:99::1"}, &path);
    QVERIFY2(path.contains("dev tun0"), path.constData());
    // A repeated call succeeds and logs the installed line again, but no adopted line: the manager
    // knows these routes as its own.
    QVERIFY(m.addCatchAllRoutes(tunnel(), &error));
    QCOMPARE(sink.take(), (QStringList{"catch-all routes installed: 0.0.0.0/1 + 128.0.0.0/1",
                                       "catch-all routes installed (v6): ::/1 + 8000::/1",
                                       "catch-all routes installed: 0.0.0.0/1 + 128.0.0.0/1"}));
    m.removeCatchAllRoutes();
    // Four lines, one for each route. The repeated add above left no extra records that would be
    // removed twice.
    QCOMPARE(sink.take(), (QStringList{"catch-all route removed", "catch-all route (v6) removed",
                                       "catch-all route removed", "catch-all route (v6) removed"}));
    QVERIFY(!routes().contains("/1 dev tun0"));
    QVERIFY(!routes("-6").contains("/1 dev tun0"));
    // With the records gone, a second removal is silent.
    m.removeCatchAllRoutes();
    QCOMPARE(sink.take(), QStringList{});
    m.removeServerHostRoute();
}

void TestRouteManager::staleCatchAllAdopted()
{
    // Leaves three of the four routes behind as an earlier run would. 8000::/1 is missing on
    // purpose, so one family gets a mix of adopted and new.
    QVERIFY(sh("ip route add 0.0.0.0/1 dev tun0 proto 201 && ip route add 128.0.0.0/1 dev tun0 proto 201 && "
               "ip -6 route add ::/1 dev tun0 proto 201"));
    RouteManager m;
    LogSink sink;
    sink.attach(m);
    QString error;
    QVERIFY(m.addCatchAllRoutes(tunnel(), &error));
    QVERIFY(m.addCatchAllRoutesV6(tunnel(), &error));
    // No adopted line for 8000::/1, which had to be created. Both pairs still report a complete
    // install.
    QCOMPARE(sink.take(), (QStringList{"route 0.0.0.0/1 already present (stale) — adopted",
                                       "route 128.0.0.0/1 already present (stale) — adopted",
                                       "catch-all routes installed: 0.0.0.0/1 + 128.0.0.0/1",
                                       "route ::/1 (v6) already present (stale) — adopted",
                                       "catch-all routes installed (v6): ::/1 + 8000::/1"}));
    // Adopted routes are recorded like created ones, so the normal removal takes them too.
    m.removeCatchAllRoutes();
    QVERIFY(!routes().contains("/1 dev tun0"));
    QVERIFY(!routes("-6").contains("/1 dev tun0"));
}

void TestRouteManager::catchAllFailure()
{
    RouteManager m;
    LogSink sink;
    sink.attach(m);
    // No link has index 9999 here, so each route creation fails.
    const NetLuid gone = NetlinkLinks::luidFromIndex(9999);
    QString error;
    QVERIFY(!m.addCatchAllRoutes(gone, &error));
    // The count is routes in place out of routes wanted. Both halves are tried even though the
    // first one fails, as the two log lines per family show.
    QCOMPARE(error, QStringLiteral("catch-all routes incomplete (0/2)"));
    // The tunnel's LUID is stored even when no route could be made.
    QCOMPARE(m.tunnelLuid(), gone);
    QVERIFY(!m.addCatchAllRoutesV6(gone, &error));
    QCOMPARE(error, QStringLiteral("catch-all routes (v6) incomplete (0/2)"));
    QCOMPARE(sink.take(), (QStringList{"route 0.0.0.0/1 create failed (error 1168)",
                                       "route 128.0.0.0/1 create failed (error 1168)",
                                       "route ::/1 (v6) create failed (error 1168)",
                                       "route 8000::/1 (v6) create failed (error 1168)"}));
}

void TestRouteManager::siteRoutes_data()
{
    // result is true as soon as one route was installed; shown lists the routes expected in the
    // table, so its size is also the expected count.
    QTest::addColumn<QStringList>("sites"); // "address/prefix"
    QTest::addColumn<bool>("viaTunnel");
    QTest::addColumn<bool>("noV6Default");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("via tunnel") << QStringList{"198.51.100.0/24", "2001:db8:5::/48"} << true << false << true
                                << QStringList{"198.51.100.0/24 dev tun0", "2001:db8:5::/48 dev tun0"}
                                << QStringList{"site routes installed: 2/2 (via tunnel)"};
    QTest::newRow("via physical") << QStringList{"203.0.113.0/24", "2001:db8:5::/48"} << false << false
                                  << true
                                  << QStringList{"203.0.113.0/24 via 192.0.2.2 dev lab0",
                                                 "2001:db8:5::/48 via 2001:db8:1::2 dev lab0"}
                                  << QStringList{"site routes installed: 2/2 (via physical)"};
    // A prefix without a physical route is skipped, not failed: it stays in the total, giving 1/2,
    // and has its own log line.
    QTest::newRow("v6 skipped on a v4-only link")
        << QStringList{"203.0.113.0/24", "2001:db8:5::/48"} << false << true << true
        << QStringList{"203.0.113.0/24 via 192.0.2.2 dev lab0"}
        << QStringList{"site routes installed: 1/2 (via physical)",
                       "site routes: 1 skipped (no physical route, last error 31) — e.g. v6 prefixes on a "
                       "v4-only link"};
    // With every prefix skipped nothing was installed, so the call as a whole fails.
    QTest::newRow("all skipped") << QStringList{"2001:db8:5::/48"} << false << true << false << QStringList{}
                                 << QStringList{"site routes installed: 0/1 (via physical)",
                                                "site routes: 1 skipped (no physical route, last error 31) — "
                                                "e.g. v6 prefixes on a v4-only link"};
    // The v4 prefix length must lie in 0 to 32, so 33 and -1 are refused. The good entry between
    // them is still installed, giving 1/3 with two failures.
    QTest::newRow("prefix refused") << QStringList{"203.0.113.0/33", "198.51.100.128/25", "203.0.113.0/-1"}
                                    << true << false << true << QStringList{"198.51.100.128/25 dev tun0"}
                                    << QStringList{"site routes installed: 1/3 (via tunnel)",
                                                   "site routes: 2 create failed (last error 87)"};
}

void TestRouteManager::siteRoutes()
{
    QFETCH(QStringList, sites);
    QFETCH(bool, viaTunnel);
    QFETCH(bool, noV6Default);
    QFETCH(bool, result);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, log);
    // Removed before the capture and before the routes are added; the capture itself goes to a v4
    // server and still succeeds.
    if (noV6Default) QVERIFY(sh("ip -6 route del default"));
    QList<SitePrefix> prefixes;
    for (const QString& s : sites)
        prefixes << SitePrefix{ip(s.section('/', 0, 0)), s.section('/', 1).toInt()};
    RouteManager m;
    LogSink sink;
    sink.attach(m);
    QVERIFY(m.captureDefaultRoute(ip("203.0.113.10"), nullptr));
    sink.take();
    QString error;
    QCOMPARE(m.addSiteRoutes(prefixes, viaTunnel, tunnel(), &error), result);
    // A partial success leaves the error empty; skipped and refused prefixes are reported in the
    // log only.
    QCOMPARE(error, result ? QString() : QStringLiteral("no site route could be established"));
    QCOMPARE(sink.take(), log);
    const QByteArray table = routes() + routes("-6");
    for (const QString& s : shown)
        QVERIFY2(table.contains(s.toLatin1()), table.constData());
    // Only routes that were really created are counted and later removed.
    QCOMPARE(m.siteRouteCount(), shown.size());
    m.removeSiteRoutes();
    // If nothing was installed, the removal logs nothing, not a line with a zero count.
    QCOMPARE(sink.take(), shown.isEmpty()
                              ? QStringList{}
                              : QStringList{QStringLiteral("site routes removed (%1)").arg(shown.size())});
    const QByteArray after = routes() + routes("-6");
    for (const QString& s : shown)
        QVERIFY(!after.contains(s.toLatin1()));
}

void TestRouteManager::siteRoutesNeedCapture()
{
    RouteManager m;
    QString error;
    // An empty list succeeds with no capture and no tunnel, as there is nothing to route.
    QVERIFY(m.addSiteRoutes({}, false, 0, &error));
    const QList<SitePrefix> one{SitePrefix{ip("198.51.100.0"), 24}};
    QVERIFY(!m.addSiteRoutes(one, false, 0, &error));
    QCOMPARE(error, QStringLiteral("site routes need captureDefaultRoute first"));
    // Through the tunnel no capture is needed; a second call adds to the list.
    QVERIFY(m.addSiteRoutes(one, true, tunnel(), &error));
    QVERIFY(m.addSiteRoutes({SitePrefix{ip("203.0.113.0"), 24}}, true, tunnel(), &error));
    // Two, not three: the call refused for want of a capture recorded nothing.
    QCOMPARE(m.siteRouteCount(), 2);
    m.removeSiteRoutes();
    QCOMPARE(m.siteRouteCount(), 0);
}

// The pair takes its next hop as text, and the rows cover how that text shapes the route. All
// three carry metric 5, which the stray sweep uses to recognise them.
void TestRouteManager::blackholeRoutes_data()
{
    QTest::addColumn<QString>("nextHop");
    QTest::addColumn<QString>("shown");
    QTest::newRow("next hop") << "192.0.2.254"
                              << "0.0.0.0/1 via 192.0.2.254 dev lab0 proto 201 metric 5";
    // A next hop outside lab0's subnet would be rejected by the kernel as unreachable, so the
    // route carries the onlink flag.
    QTest::newRow("off the link") << "203.0.113.254"
                                  << "0.0.0.0/1 via 203.0.113.254 dev lab0 proto 201 metric 5 onlink";
    // Text that is no address gives a route on the device alone, without a next hop.
    QTest::newRow("not an address") << "gateway"
                                    << "0.0.0.0/1 dev lab0 proto 201 scope link metric 5";
}

void TestRouteManager::blackholeRoutes()
{
    QFETCH(QString, nextHop);
    QFETCH(QString, shown);
    RouteManager m;
    LogSink sink;
    sink.attach(m);
    QString error;
    const NetLuid lab0 = NetlinkLinks::luidFromIndex(indexOf("lab0"));
    QVERIFY2(m.addBlackholeRoutes(lab0, nextHop, &error), qPrintable(error));
    QVERIFY2(routes().contains(shown.toLatin1()), routes().constData());
    // The second half must look the same apart from its prefix, so the expected text is reused
    // with the prefix swapped.
    QVERIFY(routes().contains(QString(shown).replace("0.0.0.0/1", "128.0.0.0/1").toLatin1()));
    // Adding again is harmless: one removal afterwards clears everything.
    QVERIFY(m.addBlackholeRoutes(lab0, nextHop, &error));
    m.removeBlackholeRoutes();
    // The trailing space keeps the match to a length of exactly 1; "/1" alone would also match a
    // /16.
    QVERIFY(!routes().contains("/1 "));
    QCOMPARE(sink.take(), QStringList{});

    RouteManager failing;
    QVERIFY(!failing.addBlackholeRoutes(NetlinkLinks::luidFromIndex(9999), nextHop, &error));
    // The code is in hex here: 0x490 is 4*256 + 9*16 = 1168, the number that catchAllFailure sees
    // in decimal for the same missing interface.
    QCOMPARE(error, QStringLiteral("blackhole 128.0.0.0/1 failed (0x00000490)"));
}

// A service killed during a crash recovery leaves its pair behind: a later
// run's sweep finds it by protocol and metric, and leaves everything else.
void TestRouteManager::strayBlackholeRoutesRemoved()
{
    const NetLuid lab0 = NetlinkLinks::luidFromIndex(indexOf("lab0"));
    QString error;
    {
        // The destructor does not remove blackhole routes, so ending this scope leaves the pair in
        // the table, as a killed process would.
        RouteManager killed;
        QVERIFY(killed.addBlackholeRoutes(lab0, QStringLiteral("192.0.2.254"), &error));
    }
    RouteManager tunnelRoutes;
    // Same prefixes and protocol 201 as the stray pair, but without metric 5: the sweep must not
    // go by protocol alone.
    QVERIFY(tunnelRoutes.addCatchAllRoutes(tunnel(), &error));
    // Same prefix and metric as a stray route but another protocol: the metric alone is not enough
    // either. It uses append because add refuses a route whose prefix and metric already exist.
    QVERIFY(sh("ip route append 0.0.0.0/1 via 198.51.100.2 dev up0 metric 5 proto static"));
    QVERIFY(routes().contains("0.0.0.0/1 via 192.0.2.254 dev lab0 proto 201 metric 5"));
    // A fresh object knows nothing of them: removal by record leaves them.
    RouteManager fresh;
    fresh.removeBlackholeRoutes();
    QVERIFY(routes().contains("128.0.0.0/1 via 192.0.2.254 dev lab0 proto 201 metric 5"));
    // Returns the number of routes removed: the two halves. The second sweep below finds none.
    QCOMPARE(RouteManager::removeStrayBlackholeRoutes(), 2);
    const QByteArray after = routes();
    QVERIFY2(!after.contains("192.0.2.254"), after.constData());
    QVERIFY(after.contains("0.0.0.0/1 dev tun0 proto 201 scope link"));
    QVERIFY(after.contains("128.0.0.0/1 dev tun0 proto 201 scope link"));
    QVERIFY(after.contains("0.0.0.0/1 via 198.51.100.2 dev up0 proto static metric 5"));
    QCOMPARE(RouteManager::removeStrayBlackholeRoutes(), 0);
    tunnelRoutes.removeCatchAllRoutes();
}

void TestRouteManager::monitorRepairsCatchAll()
{
    RouteManager m;
    LogSink sink;
    sink.attach(m);
    QString error;
    QVERIFY(m.captureDefaultRoute(ip("203.0.113.10"), nullptr));
    QVERIFY(m.addCatchAllRoutes(tunnel(), &error));
    QVERIFY(m.addCatchAllRoutesV6(tunnel(), &error));
    // Deleted before the start: the first check runs at once.
    QVERIFY(sh("ip route del 128.0.0.0/1 dev tun0"));
    // Drops the setup lines, so that the monitor's start line is the first one left.
    sink.take();
    QVERIFY(m.startRouteMonitor([](quint32) {}, &error));
    QTRY_VERIFY_WITH_TIMEOUT(routes().contains("128.0.0.0/1 dev tun0"), 1000);
    QVERIFY(sh("ip route del 0.0.0.0/1 dev tun0"));
    QTRY_VERIFY_WITH_TIMEOUT(routes().contains("0.0.0.0/1 dev tun0"), 1000);
    QVERIFY(sh("ip -6 route del 8000::/1 dev tun0"));
    QTRY_VERIFY_WITH_TIMEOUT(routes("-6").contains("8000::/1 dev tun0"), 1000);
    // The route can appear in the kernel before the monitor has logged it, so the line is waited
    // for as well. Stopping without this wait could miss it.
    QTRY_VERIFY_WITH_TIMEOUT(sink.contains("catch-all route (v6) re-added by monitor"), 1000);
    // Stopped before the lines are read, so the list is final and ends with the stop line.
    m.stopRouteMonitor();
    const QStringList lines = sink.take();
    // Two v4 repairs: the half deleted before the start and the one deleted while running. The v6
    // repair has its own text.
    QCOMPARE(lines.count("catch-all route re-added by monitor"), 2);
    QCOMPARE(lines.first(), QStringLiteral("route monitor started"));
    QCOMPARE(lines.last(), QStringLiteral("route monitor stopped"));
    m.removeCatchAllRoutes();
}

void TestRouteManager::monitorFollowsPhysicalDefault()
{
    RouteManager m;
    LogSink sink;
    sink.attach(m);
    QString error;
    QVERIFY(m.captureDefaultRoute(ip("203.0.113.10"), nullptr));
    QVERIFY(m.addCatchAllRoutes(tunnel(), &error));
    // Written by the monitor's callback and polled by the test, hence atomic.
    std::atomic<quint32> movedTo{0};
    QMutex movesMutex;
    QList<quint32> moves; // every index the callback got, in order
    QVERIFY(m.startRouteMonitor(
        [&](quint32 index) {
            QMutexLocker lock(&movesMutex);
            moves << index;
            // Set after the append and under the lock, so once the test sees the new index here,
            // moves already holds it.
            movedTo = index;
        },
        &error));
    const auto movesSoFar = [&] {
        QMutexLocker lock(&movesMutex);
        return moves;
    };
    const quint32 lab0 = indexOf("lab0"), up0 = indexOf("up0");
    // A default route on the tunnel itself never counts, whatever its metric:
    // the monitor sees it before the uplink's and must not move there.
    QVERIFY(
        sh("ip route replace default via 192.0.2.2 dev lab0 metric 100 && ip route del default metric 0 && "
           "ip route add default dev tun0 metric 1"));
    // The metrics are now 1 on tun0, 50 on up0 and 100 on lab0. With the tunnel left out, 50 is
    // the lowest, so the physical default moves to up0.
    QVERIFY(sh("ip route add default via 198.51.100.2 dev up0 metric 50"));
    QTRY_COMPARE_WITH_TIMEOUT(movedTo.load(), up0, 1000);
    // The exact list matters: a brief move to tun0 before up0 would show as an extra entry.
    QCOMPARE(movesSoFar(), QList<quint32>{up0});
    QCOMPARE(m.physicalIfIndex(), up0);
    QCOMPARE(m.physicalLuid(), NetlinkLinks::luidFromIndex(up0));
    QCOMPARE(m.physicalDescription(), QStringLiteral("ifIndex %1").arg(up0));
    QVERIFY(sink.contains(
        QStringLiteral("physical default moved: ifIndex %1 -> %2 — rebind").arg(lab0).arg(up0)));
    // Losing the carrier takes that uplink's default route out of play.
    QVERIFY(sh("ip link set up0p down"));
    // lab0 with metric 100 is the only usable uplink left. The longer timeout allows for the
    // kernel's delay in reporting the lost carrier.
    QTRY_COMPARE_WITH_TIMEOUT(movedTo.load(), lab0, 5000);
    QCOMPARE(movesSoFar(), (QList<quint32>{up0, lab0}));
    // The callback refers to locals declared after m, which are destroyed before it. The monitor
    // must be stopped while they still exist.
    m.stopRouteMonitor();
    m.removeCatchAllRoutes();
}

void TestRouteManager::monitorStartStop()
{
    LogSink sink; // outlives the manager, whose destructor logs
    // The manager owns the fake, while this shared control lets the test send notices and see
    // which families are subscribed.
    auto notices = std::make_shared<FakeRouteNotices::Control>();
    RouteManager m(std::make_unique<FakeRouteNotices>(notices));
    sink.attach(m);
    QString error;
    // Stopping a monitor that never ran does nothing and logs nothing, as the empty take below
    // confirms.
    m.stopRouteMonitor();
    QVERIFY(!m.startRouteMonitor([](quint32) {}, &error));
    QCOMPARE(error, QStringLiteral("monitor needs captureDefaultRoute first"));
    QCOMPARE(sink.take(), QStringList{});
    QVERIFY(!notices->subscribed(FamilyV4));
    QVERIFY(m.captureDefaultRoute(ip("203.0.113.10"), nullptr));
    QVERIFY(m.addCatchAllRoutes(tunnel(), &error));
    std::atomic<int> first{0}, second{0};
    QVERIFY(m.startRouteMonitor([&](quint32) { ++first; }, &error));
    // Starting a running monitor succeeds but keeps the callback it already has.
    QVERIFY(m.startRouteMonitor([&](quint32) { ++second; }, &error));
    QVERIFY(notices->subscribed(FamilyV4) && notices->subscribed(FamilyV6));
    // The physical default moves and a notice says so: only the first callback hears it.
    QVERIFY(
        sh("ip route replace default via 192.0.2.2 dev lab0 metric 100 && ip route del default metric 0 && "
           "ip route add default via 198.51.100.2 dev up0 metric 50"));
    QVERIFY(notices->notify(FamilyV4));
    QTRY_COMPARE_WITH_TIMEOUT(first.load(), 1, 2000);
    QCOMPARE(second.load(), 0);
    QCOMPARE(m.physicalIfIndex(), indexOf("up0"));
    QElapsedTimer t;
    t.start();
    m.stopRouteMonitor();
    // Bounds how long a stop may block its caller.
    QVERIFY(t.elapsed() < 1000);
    QVERIFY(!notices->subscribed(FamilyV4) && !notices->subscribed(FamilyV6));
    // The filter leaves out capture and route lines. One start line for two calls shows that the
    // second started nothing.
    QCOMPARE(sink.take().filter("route monitor"),
             (QStringList{"route monitor started", "route monitor stopped"}));
    // It starts again after a stop, and the destructor stops a running monitor.
    QVERIFY(m.startRouteMonitor([](quint32) {}, &error));
    m.removeCatchAllRoutes();
}

void TestRouteManager::localNetworkProbes()
{
    QVERIFY(hasGlobalIpv6());
    QVERIFY(hasLocalNetwork(FamilyV4));
    QVERIFY(hasLocalNetwork(FamilyV6));
    // Only link-local and unique-local addresses left on the uplinks; a global one on a tunnel does not
    // count.
    QVERIFY(sh("ip -6 addr del 2001:db8:1::1/64 dev lab0 && ip -6 addr add fd00::1/64 dev lab0 nodad && "
               "ip tuntap add orvo-t6 mode tun && ip -6 addr add 2001:db8:6::1/64 dev orvo-t6 nodad"));
    // fd00::1 is unique-local, and 2001:db8:6::1 is global but sits on a tun device, so neither
    // counts. The nodad flag makes the new addresses usable at once instead of tentative.
    QVERIFY(!hasGlobalIpv6());
    // cleanup does not restore addresses, so the test puts lab0's own back and deletes the extra
    // device.
    QVERIFY(sh("ip -6 addr del fd00::1/64 dev lab0 && ip -6 addr add 2001:db8:1::1/64 dev lab0 nodad && "
               "ip link del orvo-t6"));
    QVERIFY(hasGlobalIpv6());
    // The only default route on a disconnected link: no local network until a connected one holds one.
    QVERIFY(
        sh("ip route del default && ip route add default via 198.51.100.2 dev up0 && ip link set up0p down"));
    // Carrier changes reach the kernel's link state with a delay of up to a second.
    QTRY_VERIFY_WITH_TIMEOUT(!hasLocalNetwork(FamilyV4), 5000);
    QVERIFY(sh("ip link set up0p up"));
    // up0 itself was never set down, so its default route stayed in the table and counts again
    // once the carrier returns.
    QTRY_VERIFY_WITH_TIMEOUT(hasLocalNetwork(FamilyV4), 5000);
    QVERIFY(sh("ip route del default"));
    // The links are up and still have their subnets, but without a default route that is no local
    // network.
    QVERIFY(!hasLocalNetwork(FamilyV4));
}

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRouteManager)
#include "test-route-manager.moc"
