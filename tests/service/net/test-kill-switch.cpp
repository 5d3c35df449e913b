// The kill switch's filter table and its use of the filter engine, checked
// against a recording engine: no root needed.
#include "platform/recording-filter-engine.h"
#include "service/net/kill-switch.h"

#include <QTest>

using OrvoPlatform::FilterCondition;
using OrvoPlatform::RecordingFilterEngine;
using Field = FilterCondition::Field;

// The id table passes its expected lists through addColumn and QFETCH, which store values by meta
// type, so the list type has to be declared before either is used.
Q_DECLARE_METATYPE(QList<quint32>)

namespace {

// Both ends are included: range(37, 40) gives 37, 38, 39, 40. A start above the end gives an empty
// list, and the end has to stay below the largest quint32 for the loop to finish.
QList<quint32> range(quint32 from, quint32 to)
{
    QList<quint32> ids;
    for (quint32 i = from; i <= to; ++i)
        ids << i;
    return ids;
}

// These six ids stand in every row of the id table, include mode too. Ids 17 and 18 are kept apart
// because they come later, behind the v6 DNS blocks and v6 site exceptions, and are absent in
// include mode.
const QList<quint32> kV6Tail{13, 14, 15, 16, 19, 20};

// Port and tunnel are fixed, so rows differ in what is under test. The family of the server
// address picks the endpoint ids: 7 to 10 for v4, 21 to 24 for v6.
KillSwitch::FilterInput input(const QString& server, bool ipsec = false, bool include = false)
{
    KillSwitch::FilterInput in;
    in.server = QHostAddress(server);
    in.serverPort = 51820;
    in.tunnelLuid = 7ull << 24;
    in.allowIpsec = ipsec;
    in.siteIncludeMode = include;
    return in;
}

// Plan order is kept, so comparing the result checks the order of the filters as well as their
// presence.
QList<quint32> ids(const QList<KillSwitch::PlannedFilter>& filters)
{
    QList<quint32> out;
    for (const auto& f : filters)
        out << f.id;
    return out;
}

// The result points into the list passed in, so that list has to outlive it; callers keep the plan
// in a variable first. Null means that the id was not planned.
const KillSwitch::PlannedFilter* byId(const QList<KillSwitch::PlannedFilter>& filters, quint32 id)
{
    for (const auto& f : filters)
        if (f.id == id) return &f;
    return nullptr;
}

} // namespace

// The tests up to keysNamesAndConditions call the static planFilters and need no engine. The later
// ones drive a switch made by recorded() and read the engine calls, the pending changes and the
// committed filters from the journal.
class TestKillSwitch : public QObject
{
    Q_OBJECT
private slots:
    void filterIds_data();
    void filterIds();
    void siteExceptions_data();
    void siteExceptions();
    void keysNamesAndConditions();
    void engageLogsAndIsIdempotent();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void relaxedLineBeforeOpen();
    void changeSwapsFiltersAtOnce();
    void failedChangeKeepsTheOldSet_data();
    void failedChangeKeepsTheOldSet();

private:
    // Shared with the engines the factory makes, so it can still be read once an engine is closed.
    // Each call of recorded() replaces it, so faults have to be set after that call.
    std::shared_ptr<RecordingFilterEngine::Journal> journal;
    KillSwitch recorded(QStringList* lines);
};

// The log callback keeps the raw pointer, so the caller's list has to live as long as the switch.
// The tests declare it first, and locals are destroyed in reverse order.
KillSwitch TestKillSwitch::recorded(QStringList* lines)
{
    journal = std::make_shared<RecordingFilterEngine::Journal>();
    KillSwitch ks;
    ks.engineFactory = [j = journal] { return std::make_unique<RecordingFilterEngine>(j); };
    ks.log = [lines](const QString& line) { *lines << line; };
    return ks;
}

void TestKillSwitch::filterIds_data()
{
    QTest::addColumn<KillSwitch::FilterInput>("in");
    QTest::addColumn<QList<quint32>>("expected");

    const QList<quint32> blocks4{11, 12}, blocks6{17, 18};
    // The DNS blocks follow every permit of the tunnel, the server and the DNS
    // exceptions of their family, and come before its site exceptions.
    const QList<quint32> dns4 = range(37, 40), dns6 = range(41, 44);
    // The parts add up to 10 + 4 + 2 + 6 + 4 + 2 = 28 filters, the number that the engage tests
    // build on.
    QTest::newRow("v4 server") << input("192.0.2.2")
                               << range(1, 10) + dns4 + blocks4 + kV6Tail + dns6 + blocks6;
    QTest::newRow("v6 server") << input("2001:db8:1::2")
                               << range(1, 6) + range(21, 24) + dns4 + blocks4 + kV6Tail + dns6 + blocks6;
    // IPsec adds six ids for the family of the server only: 25 to 28, 33 and 34 for v4, or 29 to
    // 32, 35 and 36 for v6. They precede the DNS blocks, as the other permits of the server do.
    QTest::newRow("v4 ipsec") << input("192.0.2.2", true)
                              << range(1, 10) + range(25, 28) + QList<quint32>{33, 34} + dns4 + blocks4 +
                                     kV6Tail + dns6 + blocks6;
    QTest::newRow("v6 ipsec") << input("2001:db8:1::2", true)
                              << range(1, 6) + range(21, 24) + range(29, 32) + QList<quint32>{35, 36} + dns4 +
                                     blocks4 + kV6Tail + dns6 + blocks6;
    // Include mode leaves out the DNS blocks and both block-all pairs, so 28 filters shrink to 16.
    QTest::newRow("include mode") << input("192.0.2.2", false, true) << range(1, 10) + kV6Tail;

    // Skipped entries still use up their two ids.
    KillSwitch::FilterInput dns = input("192.0.2.2");
    // Entry n owns the ids 65536 + 2n and 65537 + 2n. Entries 0 (v6), 1 (a host name) and 3
    // (leading blank) are skipped, so entry 2 gets 65540 and 65541, and entry 4 gets 65544 and
    // 65545.
    dns.dnsExceptions = {"2001:db8::53", "dns.example", "192.0.2.53", " 192.0.2.54", "192.0.2.55"};
    QTest::newRow("dns exceptions") << dns
                                    << range(1, 10) + QList<quint32>{65540, 65541, 65544, 65545} + dns4 +
                                           blocks4 + kV6Tail + dns6 + blocks6;
    KillSwitch::FilterInput sites = input("192.0.2.2");
    // Site ids follow the same scheme from 131072. Entry 0 is skipped but uses 131072 and 131073,
    // so the v4 network gets 131074 and 131075 and the v6 one 131076 and 131077, each pair just
    // before the block-all pair of its family.
    sites.siteExceptions = {"nonsense", "198.51.100.0/24", "2001:db8:2::/48"};
    QTest::newRow("site exceptions") << sites
                                     << range(1, 10) + dns4 + QList<quint32>{131074, 131075} + blocks4 +
                                            kV6Tail + dns6 + QList<quint32>{131076, 131077} + blocks6;
    // Site exceptions stay in include mode and keep their ids; only the blocks around them go.
    KillSwitch::FilterInput includeSites = sites;
    includeSites.siteIncludeMode = true;
    QTest::newRow("include mode, site exceptions")
        << includeSites
        << range(1, 10) + QList<quint32>{131074, 131075} + kV6Tail + QList<quint32>{131076, 131077};
}

void TestKillSwitch::filterIds()
{
    QFETCH(KillSwitch::FilterInput, in);
    QFETCH(QList<quint32>, expected);
    QCOMPARE(ids(KillSwitch::planFilters(in)), expected);
}

void TestKillSwitch::siteExceptions_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("address"); // masked, as the condition holds it
    QTest::addColumn<int>("prefix");

    QTest::newRow("mask applied") << "10.1.2.3/8" << true << "10.0.0.0" << 8;
    // Prefix 0 is a valid entry, unlike an empty prefix, and clears the whole address.
    QTest::newRow("prefix 0 permits all") << "10.1.2.3/0" << true << "0.0.0.0" << 0;
    QTest::newRow("no prefix") << " 198.51.100.7 " << true << "198.51.100.7" << 32;
    QTest::newRow("v6 without prefix") << "2001:db8::1" << true << "2001:db8::1" << 128;
    // A v6 address keeps its host bits, unlike the v4 one in the first row; the prefix length in
    // the condition limits the match.
    QTest::newRow("v6 prefix") << "2001:db8::1/32" << true << "2001:db8::1" << 32;
    QTest::newRow("prefix 33") << "10.1.2.3/33" << false << "" << 0;
    QTest::newRow("prefix x") << "10.1.2.3/x" << false << "" << 0;
    QTest::newRow("empty prefix") << "10.1.2.3/" << false << "" << 0;
    QTest::newRow("negative prefix") << "10.1.2.3/-1" << false << "" << 0;
    QTest::newRow("v6 prefix 129") << "2001:db8::/129" << false << "" << 0;
    QTest::newRow("host name") << "example.com" << false << "" << 0;
    // A plain address parser may read this as an address with parts left out, so the row makes
    // sure that the short form is refused.
    QTest::newRow("short v4 form") << "10.1" << false << "" << 0;
}

void TestKillSwitch::siteExceptions()
{
    QFETCH(QString, entry);
    QFETCH(bool, kept);
    QFETCH(QString, address);
    QFETCH(int, prefix);
    KillSwitch::FilterInput in = input("192.0.2.2");
    in.siteExceptions = {entry};
    const auto filters = KillSwitch::planFilters(in);
    // The single entry has index 0, so its outbound and inbound filters are 131072 and 131073.
    const auto* out = byId(filters, 131072);
    const auto* inbound = byId(filters, 131073);
    QCOMPARE(out != nullptr, kept);
    // A refused entry has no filter to look at, so the checks below would follow a null pointer.
    if (!kept) return;
    QVERIFY(inbound);
    // Both directions have to match the same remote network, so checking one condition below
    // covers the pair.
    QCOMPARE(out->spec.conditions, inbound->spec.conditions);
    QCOMPARE(out->spec.conditions.size(), 1);
    const FilterCondition c = out->spec.conditions.first();
    if (c.field == Field::RemoteAddressV4) {
        QCOMPARE(QHostAddress(c.v4Address).toString(), address);
        // Prefix 8 gives 0xFFFFFFFF << 24 = 0xFF000000. Prefix 0 needs its own case because
        // shifting a 32-bit value by 32 is undefined in C++.
        QCOMPARE(c.v4Mask, prefix == 0 ? 0u : 0xFFFFFFFFu << (32 - prefix));
        QCOMPARE(out->spec.name, QStringLiteral("permit site exception out"));
    } else {
        // QHostAddress takes the sixteen raw bytes in this type, and its text form can then be
        // compared with the table.
        Q_IPV6ADDR raw;
        std::copy(c.v6Address.begin(), c.v6Address.end(), raw.c);
        QCOMPARE(QHostAddress(raw).toString(), address);
        QCOMPARE(int(c.v6PrefixLength), prefix);
        QCOMPARE(inbound->spec.name, QStringLiteral("permit site exception v6 in"));
        QCOMPARE(out->spec.layer, OrvoPlatform::FilterLayer::ConnectV6);
    }
}

void TestKillSwitch::keysNamesAndConditions()
{
    // The key is pinned to a literal because it is the filter's identity in the engine: change()
    // deletes and adds by it.
    QCOMPARE(KillSwitch::objectKey(1), QUuid("{6F3A0101-8C2D-4E9B-A7F1-5D3E9C4208B6}"));
    KillSwitch::FilterInput in = input("192.0.2.2", true);
    // Another key base changes only the first group of the key, 6F3A to 6F3F for id 1, so the two
    // sets do not share a key.
    in.keyBase = KillSwitch::kCrashKeyBase;
    const auto filters = KillSwitch::planFilters(in);
    QCOMPARE(filters.first().spec.key, QUuid("{6F3F0101-8C2D-4E9B-A7F1-5D3E9C4208B6}"));

    const auto* server = byId(filters, 8);
    QCOMPARE(server->spec.name, QStringLiteral("permit server endpoint v4 in"));
    QCOMPARE(server->spec.layer, OrvoPlatform::FilterLayer::RecvAcceptV4);
    // Permits have weight 15 and the block-all filters weight 1. The engine tries higher weights
    // first, so a block-all filter decides only what no permit matched.
    QCOMPARE(server->spec.weight, quint8(15));
    QCOMPARE(server->spec.conditions,
             (QList<FilterCondition>{FilterCondition::make(Field::IpProtocol, 17),
                                     FilterCondition::v4(0xC0000202u, 0xFFFFFFFFu),
                                     FilterCondition::make(Field::RemotePort, 51820)}));
    // Protocol 4 is IPv4 encapsulated in IP. The v6 plan below expects 41, IPv6 encapsulation, in
    // the same place.
    QCOMPARE(byId(filters, 34)->spec.conditions.first(), FilterCondition::make(Field::IpProtocol, 4));
    // UDP from local port 68 to remote port 67 is a DHCP client talking to its server, which the
    // block-all filters would otherwise stop.
    QCOMPARE(byId(filters, 5)->spec.conditions,
             (QList<FilterCondition>{FilterCondition::make(Field::IpProtocol, 17),
                                     FilterCondition::make(Field::LocalPort, 68),
                                     FilterCondition::make(Field::RemotePort, 67)}));
    QCOMPARE(byId(filters, 3)->spec.conditions.first(),
             FilterCondition::make(Field::LocalInterface, 7ull << 24));
    const auto* block = byId(filters, 17);
    QCOMPARE(block->spec.name, QStringLiteral("block all v6 out"));
    QCOMPARE(block->spec.weight, quint8(1));
    QCOMPARE(block->spec.action, OrvoPlatform::FilterAction::Block);
    // No condition means that the filter matches all traffic of its layer.
    QVERIFY(block->spec.conditions.isEmpty());

    const auto* dot = byId(filters, 39);
    QCOMPARE(dot->spec.name, QStringLiteral("block dns-over-tls v4 out"));
    QCOMPARE(dot->spec.layer, OrvoPlatform::FilterLayer::ConnectV4);
    QCOMPARE(dot->spec.action, OrvoPlatform::FilterAction::Block);
    QCOMPARE(dot->spec.weight, quint8(15)); // ordered among the permits, by its place
    // Protocol 6 is TCP, so only DNS over TLS on port 853 is caught here; filter 41 below covers
    // plain DNS over UDP on port 53.
    QCOMPARE(dot->spec.conditions, (QList<FilterCondition>{FilterCondition::make(Field::IpProtocol, 6),
                                                           FilterCondition::make(Field::RemotePort, 853)}));
    QCOMPARE(byId(filters, 41)->spec.name, QStringLiteral("block dns udp v6 out"));
    QCOMPARE(byId(filters, 41)->spec.layer, OrvoPlatform::FilterLayer::ConnectV6);
    QCOMPARE(byId(filters, 41)->spec.conditions.last(), FilterCondition::make(Field::RemotePort, 53));

    const auto v6 = KillSwitch::planFilters(input("2001:db8:1::2", true));
    QCOMPARE(byId(v6, 35)->spec.conditions.first(), FilterCondition::make(Field::IpProtocol, 41));
    // Condition 1 is the server address, after the protocol. Prefix 128 permits that single v6
    // host, as the full mask does for v4.
    QCOMPARE(byId(v6, 21)->spec.conditions.at(1).v6PrefixLength, quint8(128));
}

void TestKillSwitch::engageLogsAndIsIdempotent()
{
    QStringList lines;
    KillSwitch ks = recorded(&lines);
    QString error;
    QVERIFY(ks.engage(5ull << 24, QHostAddress("2001:db8:1::2"), 443, {"192.0.2.53", "dns.example"}, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(journal->sublayers.size(), 1);
    QCOMPARE(journal->sublayers.first().name, QStringLiteral("ORVO-KillSwitch-Sublayer"));
    QCOMPARE(journal->sublayers.first().weight, quint16(0x7000));
    QCOMPARE(journal->filters.size(), 30);
    QCOMPARE(lines, QStringList{"kill-switch engaged: 30 filters, endpoint 2001:db8:1::2:443 (v6), "
                                "dns exceptions: 192.0.2.53,dns.example"});
    const QStringList calls = journal->calls;
    // The old sublayer is deleted and the new one added after begin, so both steps belong to the
    // transaction that the commit ends.
    QCOMPARE(calls.mid(0, 4), (QStringList{"open", "begin", "deleteSublayer", "addSublayer"}));
    QCOMPARE(calls.last(), QStringLiteral("commit"));

    // Engaging an engaged switch succeeds but ignores the new arguments: no engine call is made
    // and the first DNS exceptions stay.
    QVERIFY(ks.engage(0, QHostAddress("192.0.2.9"), 1, {}));
    QCOMPARE(journal->calls, calls);
    QCOMPARE(ks.dnsExceptions, (QStringList{"192.0.2.53", "dns.example"}));

    ks.disengage();
    // The second call has nothing to remove and logs nothing, so two lines remain in all.
    ks.disengage();
    QCOMPARE(lines.last(), QStringLiteral("kill-switch disengaged (30 filters removed)"));
    QCOMPARE(lines.size(), 2);
    QVERIFY(journal->filters.isEmpty());
    QVERIFY(!ks.isEngaged());
}

void TestKillSwitch::failureLeavesNothing_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("error");
    // The last engine calls expected after the failure. What has to be undone grows with progress:
    // nothing after a failed open, close after a failed begin, abort and close from then on.
    QTest::addColumn<QStringList>("tail");

    QTest::newRow("open") << "open"
                          << ""
                          << "FwpmEngineOpen failed (0x80070005)" << QStringList{"open"};
    QTest::newRow("begin") << "begin"
                           << ""
                           << "FwpmTransactionBegin failed (0x80070005)" << QStringList{"begin", "close"};
    QTest::newRow("sublayer") << "addSublayer"
                              << ""
                              << "FwpmSubLayerAdd failed (0x80070005)"
                              << QStringList{"addSublayer", "abort", "close"};
    QTest::newRow("filter") << "addFilter"
                            << "permit tunnel v4 in"
                            << "FwpmFilterAdd(permit tunnel v4 in) failed (0x80070005)"
                            << QStringList{"addFilter", "abort", "close"};
    QTest::newRow("commit") << "commit"
                            << ""
                            << "FwpmTransactionCommit failed (0x80070005)"
                            << QStringList{"commit", "abort", "close"};
}

void TestKillSwitch::failureLeavesNothing()
{
    QFETCH(QString, call);
    QFETCH(QString, filter);
    QFETCH(QString, error);
    QFETCH(QStringList, tail);
    QStringList lines;
    KillSwitch ks = recorded(&lines);
    // The fault stays set for the rest of the test, so the second engage at the end fails as well.
    journal->failCall = call;
    journal->failFilter = filter;
    journal->failCode = 0x80070005u;
    QString text;
    QVERIFY(!ks.engage(0, QHostAddress("192.0.2.2"), 51820, {}, &text));
    QCOMPARE(text, error);
    QCOMPARE(journal->calls.mid(journal->calls.size() - tail.size()), tail);
    // Filters after the failing one are never offered.
    QCOMPARE(journal->calls.count("addFilter"), call == "addFilter" ? 4 : call == "commit" ? 28 : 0);
    QVERIFY(journal->filters.isEmpty() && journal->sublayers.isEmpty() && journal->pending.isEmpty());
    QVERIFY(!ks.isEngaged());
    QVERIFY(lines.isEmpty());
    QVERIFY(!ks.engage(0, QHostAddress("192.0.2.2"), 51820, {})); // null error is fine
}

void TestKillSwitch::relaxedLineBeforeOpen()
{
    QStringList lines;
    KillSwitch ks = recorded(&lines);
    journal->failCall = "open";
    QVERIFY(!ks.engage(0, QHostAddress("192.0.2.2"), 51820, {}, nullptr, {}, true));
    // Opening fails, yet the line is there, so it does not wait for a working engine. In normal
    // mode a failed engage logs nothing.
    QCOMPARE(lines, QStringList{"kill-switch RELAXED (site include mode): no block-all filters"});
}

// Narrowing a relaxed switch that permits the tunnel to one that permits no
// tunnel and blocks everything else: one transaction, same keys.
void TestKillSwitch::changeSwapsFiltersAtOnce()
{
    QStringList lines;
    KillSwitch ks = recorded(&lines);
    QVERIFY(ks.engage(7ull << 24, QHostAddress("192.0.2.2"), 51820, {"192.0.2.53"}, nullptr, {}, true));
    // 16 filters of include mode plus two for the DNS exception.
    QCOMPARE(journal->filters.size(), 18);
    // Clearing the record leaves only the calls of change(), so the first one has to be begin on
    // the engine that is already open.
    journal->calls.clear();
    QString error;
    QVERIFY2(ks.change(0, false, &error), qPrintable(error));
    QCOMPARE(journal->calls.first(), QStringLiteral("begin"));
    QCOMPARE(journal->calls.count("deleteFilter"), 18);
    QCOMPARE(journal->calls.last(), QStringLiteral("commit"));
    QVERIFY(!journal->calls.contains("open") && !journal->calls.contains("close"));
    // The expected set is planned straight from the same server and DNS exception, with tunnel 0
    // and include mode off.
    const auto planned = KillSwitch::planFilters({0, 0, QHostAddress("192.0.2.2"), 51820, {"192.0.2.53"}});
    QCOMPARE(journal->filters.size(), planned.size());
    for (const auto& f : planned) {
        // Filters are matched by key, not by position. With equal sizes, finding each planned key
        // shows that no filter of the old set is left over.
        const auto match = std::find_if(journal->filters.begin(), journal->filters.end(),
                                        [&f](const auto& committed) { return committed.key == f.spec.key; });
        QVERIFY2(match != journal->filters.end(), qPrintable(f.spec.name));
        QCOMPARE(match->conditions, f.spec.conditions);
    }
    QCOMPARE(lines.last(), QStringLiteral("kill-switch changed: 30 filters, tunnel interface 0"));

    journal->calls.clear();
    // Asking for the state already in force succeeds without a transaction.
    QVERIFY(ks.change(0, false));
    QVERIFY(journal->calls.isEmpty());
    ks.disengage();
    QCOMPARE(lines.last(), QStringLiteral("kill-switch disengaged (30 filters removed)"));
    QVERIFY(!ks.change(7ull << 24, true, &error));
    QCOMPARE(error, QStringLiteral("kill-switch not engaged"));
}

void TestKillSwitch::failedChangeKeepsTheOldSet_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("error");
    QTest::newRow("begin") << "begin"
                           << ""
                           << "FwpmTransactionBegin failed (0x80070005)";
    // No filter name is set, so the first delete fails, and the error names the first filter of
    // the old set.
    QTest::newRow("delete") << "deleteFilter"
                            << ""
                            << "FwpmFilterDeleteByKey(permit loopback v4 out) failed (0x80070005)";
    // This is the last filter of the new plan, so the old set is already deleted and the rest
    // added inside the transaction when it fails.
    QTest::newRow("add") << "addFilter"
                         << "block all v6 in"
                         << "FwpmFilterAdd(block all v6 in) failed (0x80070005)";
    QTest::newRow("commit") << "commit"
                            << ""
                            << "FwpmTransactionCommit failed (0x80070005)";
}

void TestKillSwitch::failedChangeKeepsTheOldSet()
{
    QFETCH(QString, call);
    QFETCH(QString, filter);
    QFETCH(QString, error);
    QStringList lines;
    KillSwitch ks = recorded(&lines);
    QVERIFY(ks.engage(7ull << 24, QHostAddress("192.0.2.2"), 51820, {}, nullptr, {}, true));
    const auto before = journal->filters;
    journal->failCall = call;
    journal->failFilter = filter;
    journal->failCode = 0x80070005u;
    QString text;
    QVERIFY(!ks.change(0, false, &text));
    QCOMPARE(text, error);
    // Committed filters are compared with the copy taken before, so the abort has to bring back
    // the relaxed set whole.
    QCOMPARE(journal->filters, before);
    QVERIFY(journal->pending.isEmpty());
    QVERIFY(ks.isEngaged());
    ks.disengage();
    // The count has to be that of the old set, 16, not the 28 of the plan that failed.
    QCOMPARE(lines.last(), QStringLiteral("kill-switch disengaged (16 filters removed)"));
}

QTEST_GUILESS_MAIN(TestKillSwitch)
#include "test-kill-switch.moc"
