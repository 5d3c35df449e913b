// rtnetlink stand-ins of the IP Helper calls: links, addresses, routes, best
// route, route-change notices, wait events. Privileged: runs in a private
// network namespace with a veth lab and a second veth link; skips without root.
#include "platform/error-codes.h"
#include "platform/netlink-addresses.h"
#include "platform/netlink-links.h"
#include "platform/netlink-route-notifier.h"
#include "platform/netlink-routes.h"
#include "platform/wait-event.h"

#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>

using namespace OrvoPlatform;
using OrvoTest::NetLab;

class TestNetlink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void links_data();
    void links();
    void luidConversion();
    void bestRoute_data();
    void bestRoute();
    void routes();
    void routeBesideOtherInterface_data();
    void routeBesideOtherInterface();
    void oursBesideAnothersTwin_data();
    void oursBesideAnothersTwin();
    void addresses();
    void interfaceSettings();
    void notifier();
    void waitEvents();

private:
    // Ignores the result of the parse, so it is meant for the literal addresses in this file.
    static SocketAddress ip(const char* text);
    static RouteRow row(const char* dst, int len, const char* via, quint32 index, quint32 metric = 0);
    static QByteArray ipRoute(const QStringList& args = {});
    quint32 indexOf(const char* name);
    NetLab lab;
};

SocketAddress TestNetlink::ip(const char* text)
{
    SocketAddress a;
    SocketAddress::parse(QString::fromLatin1(text), &a);
    return a;
}

// Builds a route with the defaults the tests share: infinite lifetimes and ProtocolNetMgmt, which
// "ip route" then shows as "proto static". Tests that need another protocol or a LUID change the
// returned row.
RouteRow TestNetlink::row(const char* dst, int len, const char* via, quint32 index, quint32 metric)
{
    RouteRow r;
    r.destination = ip(dst);
    r.prefixLength = quint8(len);
    r.nextHop = via ? ip(via) : SocketAddress::anyOf(r.destination.family);
    r.interfaceIndex = index;
    r.metric = metric;
    r.protocol = ProtocolNetMgmt;
    r.validLifetime = r.preferredLifetime = kInfiniteLifetime;
    return r;
}

// Puts `args` before "route", where ip expects its family option. Without "-6" it lists IPv4
// routes, and in both cases just the main table. This gives the tests a view of the kernel that
// does not pass through NetlinkRoutes.
QByteArray TestNetlink::ipRoute(const QStringList& args)
{
    QByteArray out;
    NetLab::run(QStringList{"ip"} + args + QStringList{"route", "show"}, &out);
    return out;
}

// Returns 0 when no link has the name, a number the kernel gives to no link.
quint32 TestNetlink::indexOf(const char* name)
{
    LinkInfo info;
    return NetlinkLinks::findByName(QString::fromLatin1(name), &info) == 0 ? info.index : 0;
}

void TestNetlink::initTestCase()
{
    QString why;
    // Comes first, since everything after it changes links, addresses and routes, and those
    // changes must stay inside the private namespace.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    QVERIFY2(lab.start(&why), qPrintable(why));
    QCOMPARE(NetLab::run({"ip", "link", "add", "d0", "type", "veth", "peer", "name", "d0p"}), 0);
    // A veth end has carrier only while its peer is up too. Without this, d0 would not reach the
    // OperUp and MediaConnected states that links() expects.
    QCOMPARE(NetLab::run({"ip", "link", "set", "d0p", "up"}), 0);
    QCOMPARE(NetLab::run({"ip", "addr", "add", "198.51.100.1/24", "dev", "d0"}), 0);
    QCOMPARE(NetLab::run({"ip", "link", "set", "d0", "up"}), 0);
}

void TestNetlink::links_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<quint32>("oper");
    QTest::newRow("loopback") << "lo" << quint32(IfTypeSoftwareLoopback) << quint32(OperUp);
    QTest::newRow("veth") << "lab0" << quint32(IfTypeEthernet) << quint32(OperUp);
    QTest::newRow("second veth") << "d0" << quint32(IfTypeEthernet) << quint32(OperUp);
}

// Goes from name to index and back to a name, so a wrong index in the first answer shows up in the
// second. The full list must hold the link as well.
void TestNetlink::links()
{
    QFETCH(QString, name);
    QFETCH(quint32, type);
    QFETCH(quint32, oper);
    LinkInfo byName, byIndex;
    QCOMPARE(NetlinkLinks::findByName(name, &byName), 0);
    QCOMPARE(NetlinkLinks::find(byName.index, &byIndex), 0);
    QCOMPARE(byIndex.name, name);
    QCOMPARE(byIndex.type, type);
    QCOMPARE(byIndex.operStatus, oper);
    QCOMPARE(byIndex.mediaConnectState, quint32(MediaConnected));
    QList<LinkInfo> all;
    QCOMPARE(NetlinkLinks::list(&all), 0);
    QVERIFY(std::any_of(all.begin(), all.end(), [&](const LinkInfo& l) { return l.name == name; }));
}

void TestNetlink::luidConversion()
{
    const quint32 index = indexOf("lab0");
    NetLuid luid = 0;
    QCOMPARE(NetlinkLinks::indexToLuid(index, &luid), 0);
    QVERIFY(luid != 0);
    // The LUID is worked out from the index alone, so both ways must agree. That is also why
    // luidFromIndex(9999) can be used below to get a LUID for a link that does not exist.
    QCOMPARE(luid, NetlinkLinks::luidFromIndex(index));
    quint32 back = 0;
    QCOMPARE(NetlinkLinks::luidToIndex(luid, &back), 0);
    QCOMPARE(back, index);
    QCOMPARE(NetlinkLinks::indexToLuid(9999, &luid), int(OrvoError::NotFound));
    // Turning a LUID back into an index checks that the link is there: a well-formed LUID for a
    // missing link gives NotFound, as does the arbitrary number on the next line.
    QCOMPARE(NetlinkLinks::luidToIndex(NetlinkLinks::luidFromIndex(9999), &back), int(OrvoError::NotFound));
    QCOMPARE(NetlinkLinks::luidToIndex(12345, &back), int(OrvoError::NotFound));
    // Index 0 is rejected as a bad argument, whereas 9999 is a valid number that merely has no
    // link.
    QCOMPARE(NetlinkLinks::indexToLuid(0, &luid), int(OrvoError::InvalidParameter));
}

void TestNetlink::bestRoute_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("nextHop"); // empty: no route out of that link
    QTest::newRow("via gateway") << "203.0.113.5"
                                 << "lab0"
                                 << "192.0.2.2";
    QTest::newRow("on link") << "192.0.2.2"
                             << "lab0"
                             << "0.0.0.0";
    QTest::newRow("other link") << "198.51.100.9"
                                << "d0"
                                << "0.0.0.0";
    // Same destination as the first row, which is reachable through lab0. Asked for d0 it must
    // fail, which shows that bestRoute() keeps to the given link and does not fall back to
    // another.
    QTest::newRow("not through that link") << "203.0.113.5"
                                           << "d0"
                                           << "";
    QTest::newRow("v6 on link") << "2001:db8:1::2"
                                << "lab0"
                                << "::";
    QTest::newRow("v6 via gateway") << "2001:db8:99::1"
                                    << "lab0"
                                    << "2001:db8:1::2";
    QTest::newRow("v6 not through that link") << "2001:db8:99::1"
                                              << "d0"
                                              << "";
}

void TestNetlink::bestRoute()
{
    QFETCH(QString, destination);
    QFETCH(QString, link);
    QFETCH(QString, nextHop);
    SocketAddress dst;
    QVERIFY(SocketAddress::parse(destination, &dst));
    const quint32 index = indexOf(qPrintable(link));
    quint32 best = 0;
    RouteRow route;
    // The exact error is left open here. bestInterface() is not asked, because it searches all
    // links and could rightly name another one.
    if (nextHop.isEmpty()) {
        QVERIFY(NetlinkRoutes::bestRoute(index, dst, &route) != 0);
        return;
    }
    QCOMPARE(NetlinkRoutes::bestInterface(dst, &best), 0);
    QCOMPARE(best, index);
    QCOMPARE(NetlinkRoutes::bestRoute(index, dst, &route), 0);
    QCOMPARE(route.interfaceIndex, index);
    QCOMPARE(route.nextHop.toString(), nextHop);
}

// Takes each route through its whole life: not found, added, refused as a duplicate, found,
// removed, and not found again. The text from "ip route" confirms that the kernel really changed.
// Since each case removes its route, the half-default routes do not disturb the later cases or
// tests.
void TestNetlink::routes()
{
    const quint32 lab0 = indexOf("lab0");
    const quint32 d0 = indexOf("d0");
    struct Case
    {
        RouteRow route;
        // A fragment of the expected "ip route" line. contains() is used because ip may print more
        // after it, as it does for IPv6.
        const char* shown;
        // Extra arguments for ipRoute(): empty for IPv4, "-6" for IPv6.
        QStringList family;
    };
    // Rows that leave the metric at 0 show no metric for IPv4, but 1024 for IPv6, where the kernel
    // puts in its default.
    const QList<Case> cases = {
        {row("203.0.113.0", 24, "192.0.2.2", lab0), "203.0.113.0/24 via 192.0.2.2 dev lab0 proto static", {}},
        {row("0.0.0.0", 1, nullptr, d0), "0.0.0.0/1 dev d0 proto static scope link", {}},
        // A next hop outside every subnet of the link, as the blackhole routes use.
        {row("128.0.0.0", 1, "203.0.113.254", d0, 5),
         "128.0.0.0/1 via 203.0.113.254 dev d0 proto static metric 5 onlink",
         {}},
        {row("8000::", 1, nullptr, d0), "8000::/1 dev d0 proto static metric 1024", {"-6"}},
        {row("2001:db8:5::", 48, "2001:db8:1::2", lab0),
         "2001:db8:5::/48 via 2001:db8:1::2 dev lab0 proto static metric 1024",
         {"-6"}},
        // Host bits are cleared, as the destination prefix says.
        {row("203.0.113.77", 25, nullptr, lab0), "203.0.113.0/25 dev lab0 proto static scope link", {}},
    };
    for (const Case& c : cases) {
        // Makes sure that the route seen after add() was not there before.
        QCOMPARE(NetlinkRoutes::find(c.route), int(OrvoError::NotFound));
        QCOMPARE(NetlinkRoutes::add(c.route), 0);
        QVERIFY2(ipRoute(c.family).contains(c.shown), ipRoute(c.family).constData());
        QCOMPARE(NetlinkRoutes::add(c.route), int(OrvoError::ObjectAlreadyExists));
        QCOMPARE(NetlinkRoutes::find(c.route), 0);
        QCOMPARE(NetlinkRoutes::remove(c.route), 0);
        QVERIFY(!ipRoute(c.family).contains(c.shown));
        QCOMPARE(NetlinkRoutes::remove(c.route), int(OrvoError::NotFound));
    }
    // 33 is one more than an IPv4 prefix can have. The next line has a valid prefix but no such
    // interface, and must give a different error.
    QCOMPARE(NetlinkRoutes::add(row("203.0.113.0", 33, nullptr, d0)), int(OrvoError::InvalidParameter));
    QCOMPARE(NetlinkRoutes::add(row("203.0.113.0", 24, nullptr, 9999)), int(OrvoError::NotFound));
}

void TestNetlink::routeBesideOtherInterface_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("v4") << "0.0.0.0";
    QTest::newRow("v6") << "::";
}

void TestNetlink::routeBesideOtherInterface()
{
    QFETCH(QString, prefix);
    // Another interface's route to the same prefix is not "already there".
    const QByteArray dst = prefix.toLatin1();
    const RouteRow onLab = row(dst.constData(), 1, nullptr, indexOf("lab0"));
    // The index stays 0 and the link is named by its LUID alone, so add(), find() and remove()
    // must all work from either field.
    RouteRow onOther = row(dst.constData(), 1, nullptr, 0);
    onOther.interfaceLuid = NetlinkLinks::luidFromIndex(indexOf("d0"));
    QCOMPARE(NetlinkRoutes::add(onLab), 0);
    QCOMPARE(NetlinkRoutes::add(onOther), 0);
    QCOMPARE(NetlinkRoutes::add(onOther), int(OrvoError::ObjectAlreadyExists));
    QList<RouteRow> all;
    QCOMPARE(NetlinkRoutes::list(onLab.destination.family, &all), 0);
    // Counts by prefix length alone, so it relies on no other /1 route of this family being left
    // over from earlier tests.
    QCOMPARE(std::count_if(all.begin(), all.end(), [](const RouteRow& r) { return r.prefixLength == 1; }), 2);
    QCOMPARE(NetlinkRoutes::remove(onOther), 0);
    QCOMPARE(NetlinkRoutes::find(onOther), int(OrvoError::NotFound));
    // Removing d0's route must not touch lab0's route to the same prefix, so the interface has to
    // be part of what remove() matches.
    QCOMPARE(NetlinkRoutes::find(onLab), 0);
    QCOMPARE(NetlinkRoutes::remove(onLab), 0);
}

void TestNetlink::oursBesideAnothersTwin_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("twin"); // the other's route as "ip route" shows it
    // ip prints a host route without its /32 or /128, so the expected text has none.
    QTest::newRow("v4") << "-4"
                        << "203.0.113.10"
                        << "192.0.2.2"
                        << "203.0.113.10 via 192.0.2.2 dev lab0 proto static";
    QTest::newRow("v6") << "-6"
                        << "2001:db8:99::10"
                        << "2001:db8:1::2"
                        << "2001:db8:99::10 via 2001:db8:1::2 dev lab0 proto static";
}

// The two routes agree in destination, gateway and link and differ only in protocol. The test
// shows that the protocol decides which route is ours, so that remove() does not take away a route
// somebody else set.
void TestNetlink::oursBesideAnothersTwin()
{
    QFETCH(QString, family);
    QFETCH(QString, destination);
    QFETCH(QString, gateway);
    QFETCH(QString, twin);
    // Someone's own static route of exactly the shape ours takes.
    QCOMPARE(NetLab::run({"ip", family, "route", "add", destination, "via", gateway, "dev", "lab0", "proto",
                          "static"}),
             0);
    const QByteArray d = destination.toLatin1(), g = gateway.toLatin1();
    // The destinations are single hosts, so the prefix is the full address length of the family.
    RouteRow ours = row(d.constData(), family == "-4" ? 32 : 128, g.constData(), indexOf("lab0"));
    ours.protocol = ProtocolOrvo;
    // The twin is already in the table at this point; finding it here would mean that the protocol
    // is not compared.
    QCOMPARE(NetlinkRoutes::find(ours), int(OrvoError::NotFound));
    // IPv4 keeps ours beside it; IPv6 keeps one route per next hop.
    const int added = NetlinkRoutes::add(ours);
    QCOMPARE(added, family == "-4" ? 0 : int(OrvoError::ObjectAlreadyExists));
    if (added == 0) {
        // ProtocolOrvo appears as number 201 in the output of ip, which sets our route apart from
        // the "proto static" twin.
        QVERIFY(ipRoute({family}).contains(QByteArray(d + " via " + g + " dev lab0 proto 201")));
        QCOMPARE(NetlinkRoutes::find(ours), 0);
        QCOMPARE(NetlinkRoutes::remove(ours), 0);
    }
    // Reached in both families with none of our routes present: removed just above for IPv4, never
    // added for IPv6. The twin is the one route left that could match, and the next check shows
    // that it survived.
    QCOMPARE(NetlinkRoutes::remove(ours), int(OrvoError::NotFound));
    QVERIFY2(ipRoute({family}).contains(twin.toLatin1()), ipRoute({family}).constData());
    QVERIFY(!ipRoute({family}).contains("proto 201"));
    // Takes the other's route away again with ip itself, so that the tests which follow do not
    // meet it.
    QCOMPARE(NetLab::run({"ip", family, "route", "del", destination, "via", gateway, "dev", "lab0"}), 0);
}

void TestNetlink::addresses()
{
    UnicastAddressRow a;
    a.address = ip("198.51.100.7");
    a.interfaceLuid = NetlinkLinks::luidFromIndex(indexOf("d0"));
    a.onLinkPrefixLength = 32;
    // Copying keeps the LUID of d0, so both families are tested on the same link.
    UnicastAddressRow b = a;
    b.address = ip("2001:db8:7::7");
    b.onLinkPrefixLength = 64;
    for (const UnicastAddressRow& r : {a, b}) {
        QCOMPARE(NetlinkAddresses::add(r), 0);
        QCOMPARE(NetlinkAddresses::add(r), int(OrvoError::ObjectAlreadyExists));
        QList<UnicastAddressRow> all;
        QCOMPARE(NetlinkAddresses::list(r.address.family, &all), 0);
        // Compares the LUID as well as the address, so the list must fill in the LUID for each row
        // it returns.
        QVERIFY(std::any_of(all.begin(), all.end(), [&](const UnicastAddressRow& x) {
            return x.address == r.address && x.interfaceLuid == r.interfaceLuid;
        }));
        QCOMPARE(NetlinkAddresses::remove(r), 0);
        QCOMPARE(NetlinkAddresses::remove(r), int(OrvoError::NotFound));
    }
    // One above the IPv4 maximum of 32. The address is no longer present at this point, so the
    // error comes from the prefix and not from a duplicate.
    a.onLinkPrefixLength = 33;
    QCOMPARE(NetlinkAddresses::add(a), int(OrvoError::InvalidParameter));
}

void TestNetlink::interfaceSettings()
{
    const NetLuid luid = NetlinkLinks::luidFromIndex(indexOf("d0"));
    IpInterfaceRow r;
    // Reads the settings first, so that the row given to setIpInterface() already carries the
    // family and the LUID, and just two values change.
    QCOMPARE(NetlinkLinks::ipInterface(FamilyV4, luid, &r), 0);
    QCOMPARE(r.mtu, 1500u);
    r.metric = 1;
    r.mtu = 1420;
    QCOMPARE(NetlinkLinks::setIpInterface(r), 0);
    // A fresh row, so the values compared below come from the second read and not from what was
    // written to `r`.
    IpInterfaceRow again;
    QCOMPARE(NetlinkLinks::ipInterface(FamilyV4, luid, &again), 0);
    QCOMPARE(again.metric, 1u);
    QCOMPARE(again.mtu, 1420u);
    QVERIFY(NetLab::run({"ip", "link", "show", "d0"}) == 0);
    QCOMPARE(NetlinkLinks::ipInterface(FamilyV4, NetlinkLinks::luidFromIndex(9999), &again),
             int(OrvoError::NotFound));
}

void TestNetlink::notifier()
{
    // The callback runs on the notifier's own thread while this one reads the count, hence the
    // atomic. It is declared before the notifier and so outlives it.
    std::atomic<int> calls{0};
    RouteChangeNotifier n;
    // The last argument asks for a first call without any change: the count must reach 1 before
    // the test touches a route.
    QCOMPARE(n.start(
                 FamilyV4, [&] { ++calls; }, true),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(calls.load() >= 1, 2000);
    const int before = calls.load();
    const RouteRow r = row("203.0.113.0", 24, nullptr, indexOf("d0"));
    QCOMPARE(NetlinkRoutes::add(r), 0);
    // Waits for more calls than before, not for an exact number, since one change may be reported
    // more than once.
    QTRY_VERIFY_WITH_TIMEOUT(calls.load() > before, 2000);
    QCOMPARE(NetlinkRoutes::remove(r), 0);
    QElapsedTimer t;
    t.start();
    n.cancel();
    // cancel() must wake the waiting thread, not sit until the next route change, because none is
    // coming.
    QVERIFY(t.elapsed() < 1000);
    // Read after cancel(), so a late call for the removal above is already counted and cannot
    // upset the comparison below.
    const int after = calls.load();
    NetlinkRoutes::add(r);
    NetlinkRoutes::remove(r);
    QCOMPARE(calls.load(), after); // cancel() joined the thread: nothing can call any more
}

// waitAny() returns the position in the list, so 0 stands for the manual event and 1 for the
// automatic one. The order of the list therefore matters to every check here.
void TestNetlink::waitEvents()
{
    auto manual = WaitEvent::create(WaitEvent::Reset::Manual);
    auto automatic = WaitEvent::create(WaitEvent::Reset::Automatic);
    QVERIFY(manual && automatic);
    const QList<WaitEvent*> both{manual.get(), automatic.get()};
    QCOMPARE(WaitEvent::waitAny(both, 10), WaitEvent::kTimeout);
    automatic->set();
    QCOMPARE(WaitEvent::waitAny(both, 10), 1);
    // The successful wait used up the automatic event, so the same wait now runs into its timeout.
    QCOMPARE(WaitEvent::waitAny(both, 10), WaitEvent::kTimeout);
    manual->set();
    QCOMPARE(WaitEvent::waitAny(both, 10), 0);
    // Asked a second time on purpose: a manual event stays set through a wait and is cleared only
    // by reset().
    QCOMPARE(WaitEvent::waitAny(both, 10), 0);
    manual->reset();
    QCOMPARE(WaitEvent::waitAny(both, 10), WaitEvent::kTimeout);
}

QTEST_GUILESS_MAIN(TestNetlink)
#include "test-netlink.moc"
