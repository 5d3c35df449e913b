// Privileged: needs root for a private network namespace; skips otherwise.
// The nftables filter engine: owned tables, transactions, rule order and sets.
#include "platform/error-codes.h"
#include "platform/nft-session.h"
#include "tests/support/test-environment.h"

#include <QProcess>
#include <QTest>

using namespace OrvoPlatform;
using Field = FilterCondition::Field;

namespace {

// The first group, 6f3a0100, shows up in the table name orvo_6f3a0100, so a new key means new
// expected strings in the checks below.
const QUuid kKey("{6f3a0100-8c2d-4e9b-a7f1-5d3e9c4208b6}");

// nft runs as a child process and so lists the private namespace entered in initTestCase().
// Without any table the listing is empty, which the tests compare with QString().
QString ruleset()
{
    QProcess p;
    p.start("nft", {"list", "ruleset"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Leaves the key at its default; a test that deletes the filter later sets one itself. An empty
// condition list stands for a filter without restrictions, as in "block all v4 out".
FilterSpec filter(const QString& name, FilterAction action, quint8 weight, QList<FilterCondition> conditions,
                  FilterLayer layer = FilterLayer::ConnectV4)
{
    FilterSpec f;
    f.name = name;
    f.action = action;
    f.weight = weight;
    f.conditions = std::move(conditions);
    f.layer = layer;
    return f;
}

// The prefix has to lie between 1 and 32, because a 32-bit value cannot be shifted by 32. For
// example 24 shifts by 8 and gives the mask 0xFFFFFF00.
FilterCondition site(const char* text, int prefix)
{
    const quint32 mask = 0xFFFFFFFFu << (32 - prefix);
    return FilterCondition::v4(QHostAddress(text).toIPv4Address(), mask);
}

} // namespace

// The tests share one network namespace and mostly one key, so a table left behind by one would
// disturb the next. The working order of calls is open, beginTransaction, addSublayer, addFilter,
// commit; stepsOutOfOrder() shows which code comes back when a step is missing.
class TestNftSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commitShowsWeightOrderAndSets();
    void failedFilterLeavesNothing();
    void secondSessionCannotTakeTheTable();
    void laterTransactionReplacesRulesAtOnce();
    void stepsOutOfOrder();
};

void TestNftSession::initTestCase()
{
    QString why;
    // A skip here makes Qt Test pass over the test functions as well, so none of them changes the
    // machine's own ruleset.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
}

void TestNftSession::commitShowsWeightOrderAndSets()
{
    NftSession s;
    QCOMPARE(s.open(), 0u);
    QCOMPARE(s.beginTransaction(), 0u);
    // A delete that finds nothing is reported but does not spoil the transaction: the steps below
    // still succeed and commit.
    QCOMPARE(s.deleteSublayer(kKey), quint32(OrvoError::FwpNotFound));
    QCOMPARE(s.addSublayer({kKey, "ORVO-KillSwitch-Sublayer", 0x7000}), 0u);
    // The block goes in first with weight 1, the permits follow with 15. The order check after the
    // commit thus proves that weight decides, not the order of adding.
    QCOMPARE(s.addFilter(filter("block all v4 out", FilterAction::Block, 1, {})), 0u);
    QCOMPARE(s.addFilter(
                 filter("permit site exception out", FilterAction::Permit, 15, {site("198.51.100.0", 24)})),
             0u);
    // An IPv6 exception in between does not split the IPv4 set.
    const std::array<quint8, 16> v6{0x20, 0x01, 0x0d, 0xb8, 0, 5};
    // The bytes 20 01 0d b8 00 05 fill the 48 bits of the prefix and the rest of the array is
    // zero, hence 2001:db8:5::/48 in the listing.
    QCOMPARE(s.addFilter(filter("permit site exception v6 out", FilterAction::Permit, 15,
                                {FilterCondition::v6(v6, 48)}, FilterLayer::ConnectV6)),
             0u);
    // Differs from the first IPv4 exception in its address alone, so both are expected in one set.
    QCOMPARE(
        s.addFilter(filter("permit site exception out", FilterAction::Permit, 15, {site("203.0.113.0", 24)})),
        0u);
    QCOMPARE(s.addFilter(filter("permit dhcp v4 in", FilterAction::Permit, 15,
                                {FilterCondition::make(Field::IpProtocol, 17),
                                 FilterCondition::make(Field::LocalPort, 68),
                                 FilterCondition::make(Field::RemotePort, 67)},
                                FilterLayer::RecvAcceptV4)),
             0u);
    QCOMPARE(ruleset(), QString());
    QCOMPARE(s.commit(), 0u);
    const QString rules = ruleset();
    QVERIFY2(rules.contains("table inet orvo_6f3a0100"), qPrintable(rules));
    // Whatever a filter lets through carries the session's flow mark; only
    // answers of marked flows pass on trust.
    const QString mark = QStringLiteral("jump permit");
    QCOMPARE(NftSession::flowMark(kKey), 0x04000000u);
    QVERIFY2(rules.contains("ct state established,related,new ct mark set ct mark | 0x04000000\n\t\taccept"),
             qPrintable(rules));
    QVERIFY2(rules.contains("ip daddr { 198.51.100.0/24, 203.0.113.0/24 } " + mark), qPrintable(rules));
    // The presence of the address is checked just above, so a -1 from indexOf() cannot make this
    // pass.
    QVERIFY(rules.indexOf("203.0.113.0/24") < rules.indexOf("drop"));
    QVERIFY2(rules.contains("ip6 daddr 2001:db8:5::/48 " + mark), qPrintable(rules));
    // Inbound filters see the remote port as the source port.
    QVERIFY2(rules.contains("udp sport 67 udp dport 68 " + mark), qPrintable(rules));
    QCOMPARE(rules.count("ct direction reply ct mark & 0x04000000 != 0x00000000 accept"), 2);
    s.close();
    QCOMPARE(ruleset(), QString());
}

void TestNftSession::failedFilterLeavesNothing()
{
    NftSession s;
    QCOMPARE(s.open(), 0u);
    QCOMPARE(s.beginTransaction(), 0u);
    QCOMPARE(s.addSublayer({kKey, "ORVO-KillSwitch-Sublayer", 0x7000}), 0u);
    QCOMPARE(
        s.addFilter(filter("ok", FilterAction::Permit, 15, {FilterCondition::make(Field::IpProtocol, 6)})),
        0u);
    QCOMPARE(s.addFilter(filter("ethernet", FilterAction::Permit, 15,
                                {FilterCondition::make(Field::InterfaceType, 6)})),
             quint32(OrvoError::InvalidArgHr));
    // The mask 0xFF00FF00 has zeros between its ones and matches no prefix length, unlike
    // 0xFFFFFF00, which is /24. It is refused when added, before any commit.
    QCOMPARE(
        s.addFilter(filter("holes", FilterAction::Permit, 15, {FilterCondition::v4(0x0A000000, 0xFF00FF00)})),
        quint32(OrvoError::InvalidArgHr));
    s.abort();
    QCOMPARE(s.commit(), quint32(OrvoError::FwpNoTxnInProgress));
    QCOMPARE(ruleset(), QString());
}

void TestNftSession::secondSessionCannotTakeTheTable()
{
    NftSession first, second;
    QCOMPARE(first.open(), 0u);
    QCOMPARE(first.beginTransaction(), 0u);
    QCOMPARE(first.addSublayer({kKey, "first", 0}), 0u);
    QCOMPARE(first.commit(), 0u);
    QCOMPARE(second.open(), 0u);
    QVERIFY(second.deleteSublayer(kKey) != 0);
    QCOMPARE(second.beginTransaction(), 0u);
    QCOMPARE(second.addSublayer({kKey, "second", 0}), quint32(OrvoError::FwpAlreadyExists));
    // Ends the transaction that the refused sublayer left open; otherwise the next
    // beginTransaction() would return FwpTxnInProgress.
    second.abort();
    QVERIFY(ruleset().contains("orvo_6f3a0100"));
    // Another key base stands beside it.
    QCOMPARE(second.beginTransaction(), 0u);
    const QUuid crashKey("{6f3f0100-8c2d-4e9b-a7f1-5d3e9c4208b6}");
    // Replies are accepted by flow mark, as the first test shows. With one shared mark, a table
    // would accept replies to flows that the other session let through.
    QVERIFY(NftSession::flowMark(crashKey) != NftSession::flowMark(kKey));
    QCOMPARE(second.addSublayer({crashKey, "crash", 0}), 0u);
    QCOMPARE(second.commit(), 0u);
    QVERIFY(ruleset().contains("orvo_6f3f0100"));
    first.close();
    QVERIFY(!ruleset().contains("orvo_6f3a0100"));
    QVERIFY(ruleset().contains("orvo_6f3f0100"));
}

// A second transaction on a committed table swaps filters in one batch: the
// table, its owner and the untouched filters stay.
void TestNftSession::laterTransactionReplacesRulesAtOnce()
{
    NftSession s;
    QCOMPARE(s.open(), 0u);
    QCOMPARE(s.beginTransaction(), 0u);
    QCOMPARE(s.addSublayer({kKey, "ORVO-KillSwitch-Sublayer", 0x7000}), 0u);
    FilterSpec tunnel = filter("permit tunnel v4 out", FilterAction::Permit, 15,
                               {FilterCondition::make(Field::LocalInterface, 0)});
    // deleteFilter() finds a filter by this key, so it has to be set before addFilter().
    tunnel.key = QUuid("{6f3a0103-8c2d-4e9b-a7f1-5d3e9c4208b6}");
    FilterSpec block = filter("block all v4 out", FilterAction::Block, 1, {});
    block.key = QUuid("{6f3a010b-8c2d-4e9b-a7f1-5d3e9c4208b6}");
    QCOMPARE(s.addFilter(tunnel), 0u);
    QCOMPARE(s.commit(), 0u);
    QVERIFY(!ruleset().contains("block all v4 out"));

    QCOMPARE(s.beginTransaction(), 0u);
    QCOMPARE(s.deleteFilter(block.key), quint32(OrvoError::FwpNotFound));
    QCOMPARE(s.deleteFilter(tunnel.key), 0u);
    QCOMPARE(s.addFilter(block), 0u);
    QVERIFY(ruleset().contains("permit tunnel v4 out")); // nothing happens before the commit
    QCOMPARE(s.commit(), 0u);
    const QString rules = ruleset();
    QVERIFY2(rules.contains("drop comment \"block all v4 out\""), qPrintable(rules));
    QVERIFY(!rules.contains("permit tunnel v4 out"));
    QCOMPARE(rules.count("service sockets"), 1);
    // The same count as after a single commit in commitShowsWeightOrderAndSets(): the second batch
    // neither lost nor doubled the fixed rules around the filters.
    QCOMPARE(rules.count("ct direction reply"), 2);

    // A transaction that is aborted changes nothing.
    QCOMPARE(s.beginTransaction(), 0u);
    QCOMPARE(s.deleteFilter(block.key), 0u);
    s.abort();
    QCOMPARE(ruleset(), rules);
    s.close();
    QCOMPARE(ruleset(), QString());
}

void TestNftSession::stepsOutOfOrder()
{
    NftSession s;
    QCOMPARE(s.beginTransaction(), quint32(OrvoError::InvalidHandleHr));
    QCOMPARE(s.open(), 0u);
    QCOMPARE(s.addSublayer({kKey, "x", 0}), quint32(OrvoError::FwpNoTxnInProgress));
    QCOMPARE(s.beginTransaction(), 0u);
    QCOMPARE(s.beginTransaction(), quint32(OrvoError::FwpTxnInProgress));
    // The code names the missing sublayer, not a missing transaction, so the refused second
    // beginTransaction() has left the first one open.
    QCOMPARE(s.addFilter(filter("x", FilterAction::Block, 1, {})), quint32(OrvoError::FwpSublayerNotFound));
    QCOMPARE(s.deleteFilter(QUuid::createUuid()), quint32(OrvoError::FwpNotFound));
}

QTEST_GUILESS_MAIN(TestNftSession)
#include "test-nft-session.moc"
