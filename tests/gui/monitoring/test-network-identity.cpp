// Network identity. The choice is checked on snapshots made here; the
// privileged cases build links and default routes in a private network
// namespace (veth pairs, documentation addresses) and ask currentNetwork.
// There is no Wi-Fi here: the wireless model stands in for nl80211.
#include "gui/base/text-translation.h"
#include "gui/monitoring/network-identity.h"

#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QTest>

using namespace OrvoPlatform;

// Two layers are tested. choice() and displayLabel() feed made-up values to chooseNetwork() and
// networkDisplayLabel() and need no privileges, while the later cases set up links with ip.
// initTestCase() leaves a reason in why if the private namespace cannot be entered, and each case
// that needs it skips itself on that reason. veth() notes its links in links so that cleanup() can
// delete them, and their routes go with them. The declaration below lets a snapshot travel through
// a QTest data column.
Q_DECLARE_METATYPE(NetworkSnapshot)

namespace {

// The defaults describe a working wired adapter without a gateway, so a row spells out only what
// it tests. The parameters are in a different order from the fields of AdapterRow, which the
// braces fill by position: description and type come before the state, and the gateway is last.
AdapterRow adapter(quint32 index, const QString& name, const QString& gateway = {}, quint32 oper = OperUp,
                   const QString& description = {}, quint32 type = IfTypeEthernet)
{
    return {index, name, description, type, oper, gateway};
}

// The gateway is filled in on purpose: the Wi-Fi rows expect an SSID or adapter name as the id,
// which shows that the gateway does not decide it there.
AdapterRow wifiAdapter(quint32 index, const QString& name)
{
    return adapter(index, name, "192.0.2.254", OperUp, {}, IfTypeWireless);
}

// The command is split at each single space without any quoting, so no argument may contain a
// space, and a doubled space would pass an empty argument. Callers take 0 as success.
int run(const QString& command)
{
    return OrvoTest::NetLab::run(command.split(' '));
}

} // namespace

class TestNetworkIdentity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void choice_data();
    void choice();
    void displayLabel_data();
    void displayLabel();
    void noDefaultRoute();
    void ownAdaptersSkipped();
    void metricsCompared();
    void downLinkIgnored();
    void noGateway();
    void tieGoesToLowerIndex();
    void unknownStateCountsAsUp();
    void wifiModel();
    void noWirelessStack();

private:
    bool veth(const QString& name, const QString& address, bool peerUp = true);
    // Empty means the namespace is in place; otherwise this is the text given to QSKIP.
    QString why;
    QStringList links;
};

void TestNetworkIdentity::initTestCase()
{
    // The result is not checked here, so the snapshot cases still run where namespaces are not
    // permitted.
    OrvoTest::enterPrivateNetworkNamespace(&why);
}

void TestNetworkIdentity::cleanup()
{
    // Deleting one end of a veth pair removes its peer as well. The exit status is ignored because
    // a name may be listed whose link was never created.
    for (const QString& l : links)
        run("ip link del " + l);
    links.clear();
    // The wireless model outlives the test that installs it, so it has to be removed before the
    // next one asks for the current network.
    WirelessInterfaces::removeModel();
    uiRussian = 0;
}

bool TestNetworkIdentity::veth(const QString& name, const QString& address, bool peerUp)
{
    // The name is noted before the link is made, so a setup that fails halfway is still cleaned
    // up.
    links << name;
    // Linux allows 15 characters in an interface name. Cutting to 11 and adding two gives 13 at
    // most; lan0 becomes lan0-p.
    const QString peer = name.left(11) + "-p";
    // The steps depend on each other, and && stops at the first failure. A veth end has carrier
    // only while both ends are up, so peerUp = false gives a link that is set up but has no
    // carrier.
    return run(QString("ip link add %1 type veth peer name %2").arg(name, peer)) == 0 &&
           run(QString("ip addr add %1/24 dev %2").arg(address, name)) == 0 &&
           run("ip link set " + name + " up") == 0 && (!peerUp || run("ip link set " + peer + " up") == 0);
}

void TestNetworkIdentity::choice_data()
{
    QTest::addColumn<NetworkSnapshot>("snapshot");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("wifi");

    const AdapterRow cable = adapter(2, "eth0", "192.168.1.1");
    // One snapshot is changed from row to row and copied into each, so a row inherits whatever it
    // does not assign. Moving a row or adding one in between can change the input of those after
    // it.
    NetworkSnapshot s;
    s.adapters = {cable, adapter(5, "ORVO", "10.8.0.1")};
    // Each pair is an adapter index and a metric. Adapter 5 has the lower metric, 5 against 25,
    // and would win if it were not passed over; the next rows keep these routes and vary only the
    // reason.
    s.defaultRoutes = {{5, 5}, {2, 25}};
    QTest::newRow("own tunnel skipped") << s << "eth:192.168.1.1"
                                        << "192.168.1.1" << false;
    s.adapters = {cable, adapter(5, "vpn0", "10.8.0.1", OperUp, "Wintun Userspace Tunnel")};
    QTest::newRow("wintun by description") << s << "eth:192.168.1.1"
                                           << "192.168.1.1" << false;
    s.adapters = {cable, adapter(5, "Ethernet 3", "10.8.0.1", OperUp, "tAp-Windows Adapter V9")};
    QTest::newRow("tap in any case") << s << "eth:192.168.1.1"
                                     << "192.168.1.1" << false;
    s.adapters = {cable, adapter(5, "eth1", "10.0.0.1", OperDown)};
    QTest::newRow("down adapter") << s << "eth:192.168.1.1"
                                  << "192.168.1.1" << false;
    s.adapters = {cable, adapter(5, "eth1", "10.0.0.1", OperLowerLayerDown)};
    QTest::newRow("no carrier") << s << "eth:192.168.1.1"
                                << "192.168.1.1" << false;
    // Adapter 5 is gone from the list but its route with metric 5 remains, so a route without a
    // matching adapter must be passed over instead of ending the search.
    s.adapters = {cable};
    QTest::newRow("route to an unknown adapter") << s << "eth:192.168.1.1"
                                                 << "192.168.1.1" << false;
    s.adapters = {cable, adapter(5, "eth1", "10.0.0.1")};
    // With equal metrics the first route in the list wins, although its adapter has the higher
    // index. Compare tieGoesToLowerIndex(), where the routes come from the system.
    s.defaultRoutes = {{5, 25}, {2, 25}};
    QTest::newRow("tie keeps the earlier route") << s << "eth:10.0.0.1"
                                                 << "10.0.0.1" << false;
    // Without a gateway the adapter name serves as both id suffix and label.
    s.adapters = {adapter(2, "Ethernet")};
    s.defaultRoutes = {{2, 10}};
    QTest::newRow("no gateway") << s << "eth:Ethernet"
                                << "Ethernet" << false;
    s.defaultRoutes = {};
    QTest::newRow("no default route") << s << ""
                                      << "" << false;
    s.adapters = {adapter(2, "Ethernet")};
    // This is the largest quint32. Adapter and route are otherwise usable, so the metric alone
    // rules them out and the identity stays empty.
    s.defaultRoutes = {{2, 0xFFFFFFFFu}};
    QTest::newRow("largest metric is no candidate") << s << ""
                                                    << "" << false;
    s.adapters = {wifiAdapter(3, "wlan0"), cable};
    s.defaultRoutes = {{3, 10}, {2, 20}};
    s.wireless = {{3, "wlan0", true, "Home"}};
    QTest::newRow("wi-fi") << s << "wifi:Home"
                           << "Home" << true;
    // An unconnected interface has no SSID, so the adapter name takes its place; the network still
    // counts as Wi-Fi.
    s.wireless = {{3, "wlan0", false, {}}};
    QTest::newRow("wi-fi without ssid") << s << "wifi:wlan0"
                                        << "wlan0" << true;
    // The SSID comes from the first connected interface, whichever adapter carries the route.
    s.wireless = {{7, "wlan1", false, {}}, {8, "wlan2", true, "Caf\xc3\xa9"}, {3, "wlan0", true, "Home"}};
    // wlan1 comes first but is not connected, so wlan2 supplies the name, ahead of Home on wlan0,
    // whose index 3 has the best route. The two escaped bytes are é in UTF-8.
    QTest::newRow("first connected ssid") << s << "wifi:Café"
                                          << "Café" << true;
}

void TestNetworkIdentity::choice()
{
    QFETCH(NetworkSnapshot, snapshot);
    QFETCH(QString, id);
    QFETCH(QString, label);
    QFETCH(bool, wifi);
    const NetworkIdentity n = chooseNetwork(snapshot);
    QCOMPARE(n.id, id);
    QCOMPARE(n.label, label);
    QCOMPARE(n.wifi, wifi);
}

void TestNetworkIdentity::displayLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("wifi");
    QTest::addColumn<int>("russian");
    QTest::addColumn<QString>("display");

    QTest::newRow("wi-fi") << "Home" << true << 0 << "Wi-Fi · Home";
    QTest::newRow("ethernet") << "192.168.1.1" << false << 0 << "Ethernet · 192.168.1.1";
    QTest::newRow("ethernet ru") << "192.168.1.1" << false << 1 << "Ethernet · 192.168.1.1";
    QTest::newRow("no label, wi-fi") << "" << true << 1 << "Wi-Fi";
    QTest::newRow("no label") << "" << false << 0 << "Mobile network";
    QTest::newRow("no label ru") << "" << false << 1 << "Мобильная сеть";
    // An SSID may contain place markers of QString::arg(). They must come out unchanged, so the
    // label may not pass through a further substitution.
    QTest::newRow("percent in ssid") << "%1 %2" << true << 0 << "Wi-Fi · %1 %2";
}

void TestNetworkIdentity::displayLabel()
{
    QFETCH(QString, label);
    QFETCH(bool, wifi);
    QFETCH(int, russian);
    QFETCH(QString, display);
    uiRussian = russian;
    // The id is a dummy, as it does not appear in any expected text.
    QCOMPARE(networkDisplayLabel({"x", label, wifi}), display);
}

void TestNetworkIdentity::noDefaultRoute()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    // The address brings a route to its own subnet but no default route, so a link that is up is
    // not enough to be the current network.
    QVERIFY(veth("lan0", "192.0.2.1"));
    const NetworkIdentity n = currentNetwork();
    QVERIFY(n.id.isEmpty());
    QVERIFY(n.label.isEmpty());
}

void TestNetworkIdentity::ownAdaptersSkipped()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QVERIFY(veth("lan0", "192.0.2.1"));
    QVERIFY(veth("ORVO", "198.51.100.1"));
    QVERIFY(veth("lan1", "203.0.113.1"));
    // lan1 has an ordinary name, so only the alias, which stands for the adapter description here,
    // can rule it out.
    QCOMPARE(run("ip link set lan1 alias TAP-Windows"), 0);
    QCOMPARE(run("ip route add default via 192.0.2.254 dev lan0 metric 25"), 0);
    QCOMPARE(run("ip route add default via 198.51.100.254 dev ORVO metric 5"), 0);
    // Both adapters to be skipped have better metrics, 1 and 5 against 25, so lan0 can win only if
    // each of them is passed over.
    QCOMPARE(run("ip route add default via 203.0.113.254 dev lan1 metric 1"), 0);
    QCOMPARE(currentNetwork().id, "eth:192.0.2.254");
}

void TestNetworkIdentity::metricsCompared()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QVERIFY(veth("lan0", "192.0.2.1"));
    QVERIFY(veth("lan1", "203.0.113.1"));
    QCOMPARE(run("ip route add default via 192.0.2.254 dev lan0 metric 30"), 0);
    QCOMPARE(run("ip route add default via 203.0.113.254 dev lan1 metric 20"), 0);
    QCOMPARE(currentNetwork().id, "eth:203.0.113.254");
    // Removing the better route and asking again shows that the answer follows the routing table
    // and is not kept from the first call.
    QCOMPARE(run("ip route del default via 203.0.113.254 dev lan1 metric 20"), 0);
    QCOMPARE(currentNetwork().id, "eth:192.0.2.254");
}

void TestNetworkIdentity::downLinkIgnored()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QVERIFY(veth("lan0", "192.0.2.1"));
    QVERIFY(veth("wan0", "203.0.113.1", false)); // its peer is down: no carrier
    QCOMPARE(run("ip route add default via 192.0.2.254 dev lan0 metric 25"), 0);
    // onlink makes the kernel accept the gateway without checking that it can be reached. Metric 1
    // would win if the missing carrier were not taken into account.
    QCOMPARE(run("ip route add default via 203.0.113.254 dev wan0 metric 1 onlink"), 0);
    QCOMPARE(currentNetwork().id, "eth:192.0.2.254");
}

void TestNetworkIdentity::noGateway()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QVERIFY(veth("lan0", "192.0.2.1"));
    QCOMPARE(run("ip route add default dev lan0 metric 10"), 0);
    const NetworkIdentity n = currentNetwork();
    QCOMPARE(n.id, "eth:lan0");
    QCOMPARE(n.label, "lan0");
    QVERIFY(!n.wifi);
}

void TestNetworkIdentity::tieGoesToLowerIndex()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QVERIFY(veth("lan0", "192.0.2.1"));
    QVERIFY(veth("lan1", "203.0.113.1"));
    // The higher index's route comes first in the table.
    QCOMPARE(run("ip route add default via 203.0.113.254 dev lan1 metric 10"), 0);
    // append is needed because the kernel refuses a plain add for a second route with the same
    // destination and metric.
    QCOMPARE(run("ip route append default via 192.0.2.254 dev lan0 metric 10"), 0);
    QCOMPARE(currentNetwork().id, "eth:192.0.2.254");
}

void TestNetworkIdentity::unknownStateCountsAsUp()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    // Loopback reports no operational state, like a TUN device.
    QVERIFY(OrvoTest::NetLab::output({"ip", "-o", "link", "show", "lo"}).contains("state UNKNOWN"));
    QCOMPARE(run("ip route add default dev lo metric 50"), 0);
    QCOMPARE(currentNetwork().id, "eth:lo");
    // Loopback is not in links, so cleanup() would leave this route behind for the next case.
    QCOMPARE(run("ip route del default dev lo metric 50"), 0);
}

void TestNetworkIdentity::wifiModel()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QVERIFY(veth("lan0", "192.0.2.1"));
    QVERIFY(veth("wl0", "203.0.113.1"));
    QCOMPARE(run("ip route add default via 192.0.2.254 dev lan0 metric 600"), 0);
    QCOMPARE(run("ip route add default via 203.0.113.254 dev wl0 metric 20"), 0);
    // Linux numbers interfaces from 1, so index 0 matches no link and the name wl0 has to make the
    // connection. Metric 20 against 600 makes wl0 the carrier of the route.
    WirelessInterfaces::installModel({{0, "wl0", true, "Home"}});
    NetworkIdentity n = currentNetwork();
    QCOMPARE(n.id, "wifi:Home");
    QCOMPARE(n.label, "Home");
    QVERIFY(n.wifi);
    QCOMPARE(networkDisplayLabel(n), "Wi-Fi · Home");
    // The second model replaces the first, and without a connection the identity falls back to the
    // interface name.
    WirelessInterfaces::installModel({{0, "wl0", false, {}}});
    QCOMPARE(currentNetwork().id, "wifi:wl0");
}

void TestNetworkIdentity::noWirelessStack()
{
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    // The list starts with a dummy entry to prove that list() empties it. Having no wireless stack
    // is reported as success, 0, with nothing found.
    QList<WirelessInterface> list{{1, "x", true, "y"}};
    QCOMPARE(WirelessInterfaces::list(&list), 0);
    QVERIFY(list.isEmpty());
}

QTEST_GUILESS_MAIN(TestNetworkIdentity)
#include "test-network-identity.moc"
