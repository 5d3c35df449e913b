// Privileged for the adapter DNS cases only (they need an interface in a
// private network namespace; they skip without root). The policy runs
// against the NRPT model store in a private program-data folder.
#include "platform/adapter-dns-table.h"
#include "platform/models/nrpt-store.h"
#include "platform/netlink-links.h"
#include "service/net/nrpt-client.h"
#include "service/net/route-manager.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using OrvoPlatform::AdapterDnsTable;
using OrvoPlatform::NrptStore;

namespace {

// Reads through a client of its own, so the tests see what is in the store and not what a
// RouteManager believes it wrote.
QList<NrptRuleInfo> storedRules()
{
    QList<NrptRuleInfo> rules;
    QString error;
    NrptClient().listRules(&rules, &error);
    return rules;
}

// With the suffix from manager() this plans three rules: ".", "example.com" and ".lan". With the
// kill switch only "." remains.
RouteManager::DnsPolicyInput sitesInput(bool killSwitch = false)
{
    return {"10.8.2.1", "", 1, {"example.com", "10.0.0.0/8"}, killSwitch};
}

} // namespace

class TestDnsPolicy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void noPolicyNeeded_data();
    void noPolicyNeeded();
    void applyAndRemove();
    void partialApply();
    void removalFailures();
    void stalledStore();
    void adapterDns();

private:
    void manager(RouteManager& m);
    QTemporaryDir root;
    QStringList lines;
    QString netWhy;
    bool inNamespace = false;
};

// Folders are isolated before anything asks for the store's path. A failed namespace is only
// remembered, so that the cases that need no root still run.
void TestDnsPolicy::initTestCase()
{
    OrvoTest::isolateFolders(root);
    inNamespace = OrvoTest::enterPrivateNetworkNamespace(&netWhy);
}

// QTest calls this before each test function and each data row, so faults, stored rules and
// captured lines never leak into the next case.
void TestDnsPolicy::init()
{
    QFile::remove(NrptStore::storePath());
    NrptStore::setFaults({});
    lines.clear();
}

void TestDnsPolicy::manager(RouteManager& m)
{
    m.setLog([this](const QString& l) { lines << l; });
    m.setLocalDns({"192.168.1.1"}, {"lan"});
}

void TestDnsPolicy::noPolicyNeeded_data()
{
    QTest::addColumn<RouteManager::DnsPolicyInput>("input");
    QTest::addColumn<QString>("line");
    // A tunnel DNS of blanks counts as none; the host name row likewise expects its value trimmed
    // in the message.
    QTest::newRow("no tunnel DNS") << RouteManager::DnsPolicyInput{" ", "", 0, {}, false}
                                   << "DNS policy: none (no tunnel DNS)";
    QTest::newRow("only-sites mode")
        << RouteManager::DnsPolicyInput{"10.8.2.1", "", 2, {"example.com"}, false}
        << "DNS policy: none (only-sites mode keeps the local resolver)";
    QTest::newRow("host name") << RouteManager::DnsPolicyInput{" dns.example ", "", 0, {}, false}
                               << "DNS policy: none (the tunnel DNS «dns.example» is not an address)";
}

void TestDnsPolicy::noPolicyNeeded()
{
    QFETCH(RouteManager::DnsPolicyInput, input);
    QFETCH(QString, line);
    RouteManager m;
    manager(m);
    QVERIFY(m.applyDnsPolicy(input));
    QCOMPARE(lines, QStringList{line});
    QVERIFY(!m.dnsPolicyApplied());
    m.removeDnsPolicy();
    // Zero connects shows that the removal never reached the store, which is more than finding
    // nothing there to remove.
    QCOMPARE(NrptStore::callCount("connect"), 0);
}

void TestDnsPolicy::applyAndRemove()
{
    // Rules of someone else and an earlier run of ours that ended uncleanly.
    QString error;
    // Ownership goes by the comment: "Corporate" has to survive, while the next rule carries the
    // ORVO prefix and must be swept as stale.
    QVERIFY(NrptClient().addRule({"corp.example"}, {"192.0.2.53"}, "Corporate", &error));
    QVERIFY(NrptClient().addRule({"."}, {"192.0.2.1"}, "ORVO: all names -> the tunnel DNS", &error));
    // The table is one instance for the whole process, so only the difference in flushes means
    // anything.
    const int flushes = AdapterDnsTable::instance().flushCount();
    RouteManager m;
    manager(m);
    QVERIFY(m.applyDnsPolicy(sitesInput()));
    QCOMPARE(lines,
             (QStringList{"DNS policy applied: all names -> 10.8.2.1 (3 rule(s)); 2 site/local name(s) -> "
                          "192.168.1.1; 1 stale rule(s) from an unclean end removed",
                          "resolver cache flushed"}));
    QCOMPARE(AdapterDnsTable::instance().flushCount(), flushes + 1);
    const QList<NrptRuleInfo> rules = storedRules();
    // The foreign rule at index 0 plus three new ones; the stale "." rule is gone, so index 1 is
    // the fresh catch-all.
    QCOMPARE(rules.size(), 4);
    QCOMPARE(rules[1].namespaceText, QStringLiteral("."));
    QCOMPARE(rules[2].namespaceText, QStringLiteral("example.com"));
    QCOMPARE(rules[2].comment, QStringLiteral("ORVO: site example.com -> the local DNS"));
    QCOMPARE(rules[3].namespaceText, QStringLiteral(".lan"));

    lines.clear();
    m.removeDnsPolicy();
    QCOMPARE(lines, QStringList{"DNS policy removed (3 rule(s))"});
    QCOMPARE(storedRules().size(), 1);
    lines.clear();
    m.removeDnsPolicy(); // runs again, finds nothing, says nothing
    QVERIFY(lines.isEmpty());
    // The flag stays set after a removal, which is why the second call above still looked in the
    // store.
    QVERIFY(m.dnsPolicyApplied());

    // An object that never applied a policy leaves the table alone.
    QVERIFY(NrptClient().addRule({"."}, {"192.0.2.1"}, "ORVO: left", &error));
    // Here the flag was never set, so even a rule with the ORVO prefix stays: with the corporate
    // one that makes two.
    RouteManager fresh;
    fresh.removeDnsPolicy();
    QCOMPARE(storedRules().size(), 2);
}

void TestDnsPolicy::partialApply()
{
    // One Add gets through and the next fails, so the catch-all is stored and example.com is the
    // rule named in the warning.
    NrptStore::setFaults({.failMethod = "Add", .failCode = 0x80041003u, .failAfter = 1});
    const int flushes = AdapterDnsTable::instance().flushCount();
    RouteManager m;
    manager(m);
    QVERIFY(!m.applyDnsPolicy(sitesInput()));
    QCOMPARE(lines,
             QStringList{"warning: DNS policy 1 of 3 rule(s) applied - example.com: Add failed (0x80041003: "
                         "Access denied)"});
    QCOMPARE(AdapterDnsTable::instance().flushCount(), flushes);
    lines.clear();
    NrptStore::setFaults({});
    // The failed attempt is not rolled back: its catch-all is still stored, and this apply counts
    // it as the one stale rule. The kill switch cuts the new plan to a single rule.
    QVERIFY(m.applyDnsPolicy(sitesInput(true)));
    QCOMPARE(lines.first(),
             QStringLiteral("DNS policy applied: all names -> 10.8.2.1 (1 rule(s)); 1 stale rule(s) "
                            "from an unclean end removed"));
}

void TestDnsPolicy::removalFailures()
{
    RouteManager m;
    manager(m);
    QVERIFY(m.applyDnsPolicy(sitesInput()));
    lines.clear();
    NrptStore::setFaults({.failMethod = "Get", .failCode = 0x80041001u});
    m.removeDnsPolicy();
    QCOMPARE(lines,
             QStringList{"warning: DNS policy not removed - Get failed (0x80041001: Generic failure)"});
    QCOMPARE(NrptStore::callCount("Get"), 3);
    lines.clear();
    // The failed listing above removed nothing, so all three rules are still there for this
    // failing Remove to report.
    NrptStore::setFaults({.failMethod = "Remove", .failCode = 0x80041001u});
    m.removeDnsPolicy();
    QCOMPARE(lines, QStringList{"warning: DNS policy: 3 rule(s) still present"});
}

void TestDnsPolicy::stalledStore()
{
    // The provider hangs on the first two calls: the apply and the removal that follows.
    NrptStore::setFaults({.stallMs = 3300, .stallCalls = 2});
    RouteManager m;
    manager(m);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m.applyDnsPolicy(sitesInput(true)));
    // The stall outlasts the 3000 ms limit by 300 ms; returning before 3300 shows the apply gave
    // up and did not wait for the store.
    QVERIFY(clock.elapsed() >= 3000 && clock.elapsed() < 3300);
    QCOMPARE(lines, QStringList{"warning: DNS policy not confirmed within 3000 ms - WMI did not answer"});
    // An unconfirmed apply still counts as applied, because its worker may add the rule later;
    // otherwise the removal would skip the store.
    QVERIFY(m.dnsPolicyApplied());
    m.removeDnsPolicy();
    QCOMPARE(lines.last(),
             QStringLiteral("warning: DNS policy removal not confirmed within 3000 ms - the service "
                            "sweeps after the tunnel is gone"));
    // The late apply worker still adds its rule; a later removal takes it out.
    QTRY_COMPARE_WITH_TIMEOUT(NrptStore::callCount("Add"), 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(NrptStore::callCount("Get"), 3, 4000); // both late workers listed
    // Only two calls stall, so this one is answered. It has to come after both late workers, or a
    // rule could be added behind it.
    m.removeDnsPolicy();
    QVERIFY(storedRules().isEmpty());
}

void TestDnsPolicy::adapterDns()
{
    if (!inNamespace) QSKIP(qPrintable(netWhy));
    QCOMPARE(OrvoTest::NetLab::run({"ip", "tuntap", "add", "dev", "orvodns", "mode", "tun"}), 0);
    OrvoPlatform::LinkInfo info;
    QCOMPARE(OrvoPlatform::NetlinkLinks::findByName("orvodns", &info), 0);
    RouteManager m;
    manager(m);
    QString error;
    // Without a primary server the call succeeds and changes nothing, even though a secondary is
    // given.
    QVERIFY(m.setAdapterDns(info.luid, "", "192.0.2.54", &error));
    QVERIFY(AdapterDnsTable::instance().settings(info.luid).servers.isEmpty());
    QVERIFY(lines.isEmpty());
    QVERIFY2(m.setAdapterDns(info.luid, "192.0.2.53", "2001:db8::53", &error), qPrintable(error));
    QCOMPARE(lines, QStringList{"adapter DNS set: 192.0.2.53, 2001:db8::53"});
    const auto servers = AdapterDnsTable::instance().settings(info.luid).servers;
    QCOMPARE(servers.size(), 2);
    QCOMPARE(servers[1].toString(), QStringLiteral("2001:db8::53"));
    // No interface has index 4000 here, so the call fails while resolving the LUID, before any
    // server is set.
    QVERIFY(!m.setAdapterDns(OrvoPlatform::NetlinkLinks::luidFromIndex(4000), "192.0.2.53", "", &error));
    QCOMPARE(error, QStringLiteral("ConvertInterfaceLuidToGuid failed (error 1168)"));
    // A bad secondary fails the whole call here, unlike in the rule planner, which leaves it out.
    QVERIFY(!m.setAdapterDns(info.luid, "192.0.2.53", "not-an-address", &error));
    QCOMPARE(error, QStringLiteral("SetInterfaceDnsSettings failed (error 87)"));
}

QTEST_GUILESS_MAIN(TestDnsPolicy)
#include "test-dns-policy.moc"
