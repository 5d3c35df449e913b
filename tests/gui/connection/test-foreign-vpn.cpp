// The foreign-VPN question: the decision over route and adapter rows, and
// the same over real routes and links. Privileged: the second half runs in a
// private network namespace with veth links; it skips without root.
#include "gui/connection/foreign-vpn.h"
#include "tests/support/test-environment.h"

#include <QProcess>
#include <QTest>

using namespace OrvoPlatform;

namespace {

// The index ties a row to the AdapterNames entry with the same number. The prefix is narrowed to
// quint8, so callers must keep it within 0 to 255.
RouteRow route(const char* destination, int prefix, quint32 index)
{
    RouteRow r;
    SocketAddress::parse(QString::fromLatin1(destination), &r.destination);
    r.prefixLength = quint8(prefix);
    r.interfaceIndex = index;
    return r;
}

// Runs the program without a shell, so each argument must be its own list element. The call blocks
// until the program ends and gives its exit code, or a negative value if it could not start or
// crashed, so comparing with 0 covers every failure.
int run(const QStringList& command)
{
    return QProcess::execute(command.first(), command.mid(1));
}

} // namespace

using Routes = QList<RouteRow>;
using Adapters = QList<AdapterNames>;
// Lets the lists travel through the QVariant-based data table. The aliases give the macros a plain
// type name.
Q_DECLARE_METATYPE(Routes)
Q_DECLARE_METATYPE(Adapters)

class TestForeignVpn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void decision_data();
    void decision();
    void machineScan();

private:
    QString whyNoNamespace;
};

// Only keeps the reason instead of skipping here: a QSKIP in initTestCase would skip the whole
// class, including decision(), which needs no privileges.
void TestForeignVpn::initTestCase()
{
    // An empty reason means the namespace was entered, so a failure that gives no reason needs a
    // text of its own, or machineScan() would run on the real network.
    if (!OrvoTest::enterPrivateNetworkNamespace(&whyNoNamespace) && whyNoNamespace.isEmpty())
        whyNoNamespace = QStringLiteral("no private network namespace");
}

void TestForeignVpn::decision_data()
{
    QTest::addColumn<Routes>("routes");
    QTest::addColumn<Adapters>("adapters");
    QTest::addColumn<QString>("asks"); // the adapter named in the question, empty: no question
    const AdapterNames tap{7, "Ethernet 3", "TAP-Windows Adapter V9"};
    // The description holds a word that makes a foreign adapter ask (see the "WINTUN" row below),
    // so only the name ORVO can exempt this one.
    const AdapterNames ours{9, "ORVO", "Wintun Userspace Tunnel"};
    const AdapterNames plain{2, "eth0", "veth"};
    // Two /1 routes cover all of IPv4, 0 to 127 and 128 to 255 in the first byte. Being longer
    // than /0, they win over an existing default without replacing it.
    const Routes halvesOn9{route("0.0.0.0", 1, 9), route("128.0.0.0", 1, 9)};
    QTest::newRow("our adapter") << halvesOn9 << Adapters{plain, ours} << QString();
    QTest::newRow("our adapter, other case")
        << halvesOn9 << Adapters{{9, "orvo", "Wintun Userspace Tunnel"}} << QString();
    QTest::newRow("tap-described adapter with 0.0.0.0/0")
        << Routes{route("0.0.0.0", 0, 7)} << Adapters{plain, tap} << "Ethernet 3";
    QTest::newRow("no default route")
        << Routes{route("10.0.0.0", 8, 7), route("192.0.2.0", 24, 7)} << Adapters{tap} << QString();
    QTest::newRow("no routes at all") << Routes() << Adapters{tap} << QString();
    // Only the upper half is present, and the adapter is still named.
    QTest::newRow("one half is enough")
        << Routes{route("128.0.0.0", 1, 4)} << Adapters{{4, "wg0", "WireGuard Tunnel"}} << "wg0";
    // The /2 rows share their addresses with the default and the halves, so the prefix length has
    // to be compared as well as the destination.
    QTest::newRow("other short prefixes do not count")
        << Routes{route("0.0.0.0", 2, 7), route("64.0.0.0", 2, 7), route("128.0.0.0", 2, 7)} << Adapters{tap}
        << QString();
    QTest::newRow("a default on a plain adapter")
        << Routes{route("0.0.0.0", 0, 2)} << Adapters{plain} << QString();
    QTest::newRow("the word in the name")
        << Routes{route("0.0.0.0", 0, 5)} << Adapters{{5, "tap0", "tun"}} << "tap0";
    QTest::newRow("words ignore case")
        << Routes{route("0.0.0.0", 0, 5)} << Adapters{{5, "x", "WINTUN"}} << "x";
    // The routes list index 7 first and the adapters list index 4 first. The answer is wg0, so the
    // order of adapters decides.
    QTest::newRow("first in adapter order") << Routes{route("0.0.0.0", 1, 7), route("0.0.0.0", 1, 4)}
                                            << Adapters{{4, "wg0", "WireGuard Tunnel"}, tap} << "wg0";
    // Meeting our own adapter must not end the search, even when it holds a matching route.
    QTest::newRow("ours is skipped, the other asks")
        << Routes{route("0.0.0.0", 1, 9), route("0.0.0.0", 0, 7)} << Adapters{ours, tap} << "Ethernet 3";
    QTest::newRow("an ipv6 default does not count")
        << Routes{route("::", 0, 7)} << Adapters{tap} << QString();
}

void TestForeignVpn::decision()
{
    QFETCH(Routes, routes);
    QFETCH(Adapters, adapters);
    QFETCH(QString, asks);
    QCOMPARE(foreignVpnAdapterIn(routes, adapters), asks);
}

void TestForeignVpn::machineScan()
{
    if (!whyNoNamespace.isEmpty()) QSKIP(qPrintable(whyNoNamespace));
    QCOMPARE(foreignVpnAdapter(), QString()); // loopback only
    // Our own adapter holding both halves.
    QCOMPARE(run({"ip", "link", "add", "ORVO", "type", "veth", "peer", "name", "orvo-p"}), 0);
    // Gives the link the same description text as our adapter in the table above.
    QCOMPARE(run({"ip", "link", "set", "ORVO", "alias", "Wintun Userspace Tunnel"}), 0);
    // A veth link has carrier only while both ends are up, and the kernel refuses a route through
    // a device that is down.
    for (const char* link : {"ORVO", "orvo-p"})
        QCOMPARE(run({"ip", "link", "set", link, "up"}), 0);
    QCOMPARE(run({"ip", "addr", "add", "198.51.100.2/24", "dev", "ORVO"}), 0);
    QCOMPARE(run({"ip", "route", "add", "0.0.0.0/1", "dev", "ORVO"}), 0);
    QCOMPARE(run({"ip", "route", "add", "128.0.0.0/1", "dev", "ORVO"}), 0);
    QCOMPARE(foreignVpnAdapter(), QString());
    // A TAP-described adapter without a default route.
    QCOMPARE(run({"ip", "link", "add", "vpn0", "type", "veth", "peer", "name", "vpn0-p"}), 0);
    QCOMPARE(run({"ip", "link", "set", "vpn0", "alias", "TAP-Windows Adapter V9"}), 0);
    for (const char* link : {"vpn0", "vpn0-p"})
        QCOMPARE(run({"ip", "link", "set", link, "up"}), 0);
    QCOMPARE(run({"ip", "addr", "add", "192.0.2.2/24", "dev", "vpn0"}), 0);
    QCOMPARE(foreignVpnAdapter(), QString());
    // With 0.0.0.0/0 it asks.
    QCOMPARE(run({"ip", "route", "add", "0.0.0.0/0", "dev", "vpn0"}), 0);
    QCOMPARE(foreignVpnAdapter(), QStringLiteral("vpn0"));
    // A default kept in a policy-routing table of its own counts as well.
    QCOMPARE(run({"ip", "route", "del", "0.0.0.0/0", "dev", "vpn0"}), 0);
    // Proves the main table's default is gone, so the next answer can come only from table 51820.
    QCOMPARE(foreignVpnAdapter(), QString());
    QCOMPARE(run({"ip", "route", "add", "0.0.0.0/0", "dev", "vpn0", "table", "51820"}), 0);
    QCOMPARE(foreignVpnAdapter(), QStringLiteral("vpn0"));
}

QTEST_GUILESS_MAIN(TestForeignVpn)
#include "test-foreign-vpn.moc"
