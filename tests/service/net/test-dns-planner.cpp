// The DNS policy's planner, name checks and time-limited worker: pure, no root.
#include "service/net/dns-planner.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <thread>

// Lets QTest store the rule list in a data column and QFETCH it back by type.
Q_DECLARE_METATYPE(QList<NrptRule>)

namespace {

const QString kAll = QStringLiteral("ORVO: all names -> the tunnel DNS");

QString local(const QString& label)
{
    return QStringLiteral("ORVO: %1 -> the local DNS").arg(label);
}

// Local DNS and the suffix "lan" are filled in for every plan, so a case about their absence has
// to clear them itself.
DnsPlan plan(const QString& tunnel, int sitesMode = 0, const QStringList& sites = {}, bool killSwitch = false)
{
    DnsPlan p;
    p.tunnelDns = tunnel;
    p.sitesMode = sitesMode;
    p.siteNames = sites;
    p.killSwitch = killSwitch;
    p.localDns = {"192.168.1.1"};
    p.localSuffixes = {"lan"};
    return p;
}

} // namespace

class TestDnsPlanner : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void ipLiterals_data();
    void ipLiterals();
    void dnsNames_data();
    void dnsNames();
    void timeLimit();
};

// The expected lists are ordered: the catch-all first, then the excluded sites, then the local
// suffixes.
void TestDnsPlanner::rules_data()
{
    QTest::addColumn<DnsPlan>("input");
    QTest::addColumn<QList<NrptRule>>("expected");

    const NrptRule all{".", {"10.8.2.1"}, kAll};
    const NrptRule lan{".lan", {"192.168.1.1"}, local("local domain lan")};
    QTest::newRow("no tunnel DNS") << plan("") << QList<NrptRule>{};
    QTest::newRow("host name as tunnel DNS") << plan("dns.example") << QList<NrptRule>{};
    QTest::newRow("only-sites mode") << plan("10.8.2.1", 2, {"example.com"}) << QList<NrptRule>{};
    QTest::newRow("excluded sites and suffix")
        << plan("10.8.2.1", 1, {"example.com", "10.0.0.0/8"})
        << QList<NrptRule>{all, {"example.com", {"192.168.1.1"}, local("site example.com")}, lan};
    // With the kill switch on, no name may go to the local DNS: both the site and the suffix rule
    // drop out and only the catch-all is left.
    QTest::newRow("kill switch on") << plan("10.8.2.1", 1, {"example.com"}, true) << QList<NrptRule>{all};
    // Without a local server the exclusions have nowhere to point, so they are left out rather
    // than written with an empty server list.
    DnsPlan noLocal = plan("10.8.2.1", 1, {"example.com"});
    noLocal.localDns.clear();
    QTest::newRow("no local DNS") << noLocal << QList<NrptRule>{all};
    QTest::newRow("sites ignored in mode 0")
        << plan("10.8.2.1", 0, {"example.com"}) << QList<NrptRule>{all, lan};
    DnsPlan secondary = plan("10.8.2.1");
    secondary.secondaryDns = "1.1.1.1";
    secondary.localSuffixes.clear();
    // The second server joins the catch-all rule, after the first; it gets no rule of its own.
    QTest::newRow("secondary address") << secondary << QList<NrptRule>{{".", {"10.8.2.1", "1.1.1.1"}, kAll}};
    // An unusable secondary is dropped and the plan goes on, whereas an unusable primary gives no
    // rules at all.
    secondary.secondaryDns = "dns.example";
    QTest::newRow("secondary not an address") << secondary << QList<NrptRule>{all};
    // The repeated site collapses into one rule, but "a.example" and ".a.example" are different
    // namespaces and both stay.
    DnsPlan twice = plan("10.8.2.1", 1, {"a.example", "a.example"});
    twice.localSuffixes = {"a.example"};
    QTest::newRow("site twice, suffix alike")
        << twice
        << QList<NrptRule>{all,
                           {"a.example", {"192.168.1.1"}, local("site a.example")},
                           {".a.example", {"192.168.1.1"}, local("local domain a.example")}};
}

void TestDnsPlanner::rules()
{
    QFETCH(DnsPlan, input);
    QFETCH(QList<NrptRule>, expected);
    QCOMPARE(buildNrptRules(input), expected);
}

void TestDnsPlanner::ipLiterals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("literal");
    QTest::newRow("v4") << "10.8.2.1" << true;
    QTest::newRow("two dots") << "1.2.3" << false;
    QTest::newRow("four dots") << "1.2.3.4.5" << false;
    QTest::newRow("loopback v6") << "::1" << true;
    QTest::newRow("link-local v6") << "fe80::1" << true;
    QTest::newRow("hex without colon") << "fe80" << false;
    QTest::newRow("scope") << "fe80::1%3" << false;
    QTest::newRow("empty") << "" << false;
    // The replacement keeps the length at 46, one more than the longest textual IPv6 address, and
    // adds the colon that the plain "fe80" case lacks.
    QTest::newRow("46 characters") << QString(46, '1').replace(1, 1, ':') << false;
}

void TestDnsPlanner::ipLiterals()
{
    QFETCH(QString, text);
    QFETCH(bool, literal);
    QCOMPARE(isIpLiteral(text), literal);
}

void TestDnsPlanner::dnsNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("name");
    const QString label63(63, 'a');
    QTest::newRow("plain") << "example.com" << true;
    QTest::newRow("underscore") << "_srv.example" << true;
    QTest::newRow("punycode") << "xn--80ak6aa92e.com" << true;
    QTest::newRow("63-character label") << label63 + ".example" << true;
    QTest::newRow("64-character label") << label63 + "a.example" << false;
    // Three labels of 63 with their dots make 192 characters; 62 more give 254, one over the
    // limit. The next row adds 61 and lands on 253, which is accepted.
    QTest::newRow("254 characters") << (label63 + ".").repeated(3) + QString(62, 'b') << false;
    QTest::newRow("253 characters") << (label63 + ".").repeated(3) + QString(61, 'b') << true;
    QTest::newRow("blank") << "a b.example" << false;
    QTest::newRow("trailing dot") << "example.com." << false;
    QTest::newRow("address") << "10.8.2.1" << false;
    QTest::newRow("prefix") << "10.0.0.0/8" << false;
}

void TestDnsPlanner::dnsNames()
{
    QFETCH(QString, text);
    QFETCH(bool, name);
    QCOMPARE(isDnsName(text), name);
}

void TestDnsPlanner::timeLimit()
{
    QVERIFY(runWithTimeLimit([] {}, 1000));
    // The flags are shared pointers captured by value because the worker outlives the call that
    // gave up on it, and could outlive this function if a check fails.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!runWithTimeLimit(
        [release, finished] {
            while (!release->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            finished->store(true);
        },
        100));
    // The lower bound shows the limit was waited out, the upper one that the call did not block on
    // a job that cannot end before release is set.
    QVERIFY(clock.elapsed() >= 100 && clock.elapsed() < 1000);
    release->store(true);
    QTRY_VERIFY(finished->load()); // the late worker still runs to its end
}

QTEST_GUILESS_MAIN(TestDnsPlanner)
#include "test-dns-planner.moc"
