// The adapter names behind GetAdaptersAddresses (friendly name, and the
// description from the link's alias, else its kind) and the route dump over
// every table. Privileged: runs in a private network namespace; skips
// without root.
#include "platform/error-codes.h"
#include "platform/netlink-links.h"
#include "platform/netlink-routes.h"

#include "tests/support/test-environment.h"

#include <QProcess>
#include <QTest>

using namespace OrvoPlatform;

namespace {

// Gives the command's exit code, or a negative value if it could not be started or crashed, so
// comparing with 0 covers all of these failures.
int run(const QStringList& command)
{
    return QProcess::execute(command.first(), command.mid(1));
}

// Compares destination, prefix length and interface, but neither next hop nor table. In a dump of
// every table, a match therefore does not tell which table the route came from.
bool hasRoute(const QList<RouteRow>& routes, const char* destination, int prefix, quint32 index)
{
    SocketAddress dst;
    SocketAddress::parse(QString::fromLatin1(destination), &dst);
    return std::any_of(routes.begin(), routes.end(), [&](const RouteRow& r) {
        return r.destination == dst && r.prefixLength == prefix && r.interfaceIndex == index;
    });
}

// Returns 0 when the lookup fails; Linux numbers its links from 1, so 0 cannot be mistaken for a
// real one.
quint32 indexOf(const char* name)
{
    LinkInfo info;
    return NetlinkLinks::findByName(QString::fromLatin1(name), &info) == 0 ? info.index : 0;
}

} // namespace

class TestNetlinkAdapters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void descriptions_data();
    void descriptions();
    void everyTable();
};

void TestNetlinkAdapters::initTestCase()
{
    QString why;
    // Must come before the first "ip" command: the child processes inherit this namespace, and
    // without it the links and routes would be made on the host.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    QCOMPARE(run({"ip", "link", "add", "v0", "type", "veth", "peer", "name", "v0p"}), 0);
    // Only v0 gets an alias. Its peer v0p stays without one, so the pair shows both the alias and
    // the fallback to the link kind.
    QCOMPARE(run({"ip", "link", "set", "v0", "alias", "TAP-Windows Adapter V9"}), 0);
    for (const char* link : {"v0", "v0p"})
        QCOMPARE(run({"ip", "link", "set", link, "up"}), 0);
    QCOMPARE(run({"ip", "addr", "add", "192.0.2.1/24", "dev", "v0"}), 0);
    // A TAP device nobody holds: up, but without carrier.
    QCOMPARE(run({"ip", "tuntap", "add", "mode", "tap", "name", "tt0"}), 0);
    QCOMPARE(run({"ip", "link", "set", "tt0", "up"}), 0);
}

void TestNetlinkAdapters::descriptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("alias") << "v0"
                           << "TAP-Windows Adapter V9";
    QTest::newRow("kind without alias") << "v0p"
                                        << "veth";
    // The kernel reports the kind "tun" for TAP devices too, so tt0 is expected as "tun" although
    // it was made in tap mode.
    QTest::newRow("tun driver kind") << "tt0"
                                     << "tun";
    QTest::newRow("neither") << "lo"
                             << "";
}

void TestNetlinkAdapters::descriptions()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QList<AdapterNames> adapters;
    QCOMPARE(NetlinkLinks::adapters(&adapters), int(OrvoError::Success));
    const auto it = std::find_if(adapters.begin(), adapters.end(),
                                 [&](const AdapterNames& a) { return a.friendlyName == name; });
    // Guards the two dereferences below, as a name that is not listed leaves `it` at the end.
    QVERIFY(it != adapters.end());
    QCOMPARE(it->description, description);
    QCOMPARE(it->index, indexOf(name.toLatin1()));
    QVERIFY(std::is_sorted(adapters.begin(), adapters.end(),
                           [](const AdapterNames& a, const AdapterNames& b) { return a.index < b.index; }));
}

void TestNetlinkAdapters::everyTable()
{
    const quint32 v0 = indexOf("v0");
    const quint32 tt0 = indexOf("tt0");
    // The two routes on v0 differ in prefix length, so hasRoute() can tell them apart: the /1 is
    // in the main table and must be in both lists, while the /0 is in table 51820 and must be
    // missing from the first.
    QCOMPARE(run({"ip", "route", "add", "0.0.0.0/1", "dev", "v0"}), 0);
    QCOMPARE(run({"ip", "route", "add", "0.0.0.0/0", "dev", "v0", "table", "51820"}), 0);
    // The command succeeds because tt0 is set up, even without carrier. The route does exist in
    // the kernel, so its absence below is the work of the listing.
    QCOMPARE(run({"ip", "route", "add", "203.0.113.0/24", "dev", "tt0"}), 0);
    QList<RouteRow> main, every;
    QCOMPARE(NetlinkRoutes::list(FamilyV4, &main), int(OrvoError::Success));
    QCOMPARE(NetlinkRoutes::listEveryTable(FamilyV4, &every), int(OrvoError::Success));
    QVERIFY(hasRoute(main, "0.0.0.0", 1, v0));
    QVERIFY(hasRoute(every, "0.0.0.0", 1, v0));
    QVERIFY(!hasRoute(main, "0.0.0.0", 0, v0));
    QVERIFY(hasRoute(every, "0.0.0.0", 0, v0));        // the policy table's default
    QVERIFY(!hasRoute(every, "203.0.113.0", 24, tt0)); // no carrier, no route
    // Local and broadcast entries of the local table are no unicast routes.
    QVERIFY(!hasRoute(every, "192.0.2.1", 32, v0));
}

QTEST_GUILESS_MAIN(TestNetlinkAdapters)
#include "test-netlink-adapters.moc"
