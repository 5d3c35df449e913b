// Site list parser. Privileged: host names are looked up in a private network
// and mount namespace against a hosts file of the test's own; the literal
// cases run without root.
#include "service/net/site-list.h"

#include "tests/service/net/hosts-fixture.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Feeds lists of site entries to parseSiteList() and compares what it appends: the prefix records,
// which describe() turns into text, and the optional list of prefix strings. The literal cases
// need nothing but the parser. The host name cases depend on initTestCase(), which writes a hosts
// file and puts it in place inside a private namespace; if that fails, whyNoHosts keeps the reason
// and they skip. Two further cases pin the limit of 256 records, one with literals alone and one
// with a name that resolves to more addresses than there is room for.
class TestSiteList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void literals_data();
    void literals();
    void literalLimit();
    void hostNames_data();
    void hostNames();
    void hostNameLimit();

private:
    static QStringList describe(const QList<SitePrefix>& prefixes);
    QTemporaryDir dir;
    QString whyNoHosts;
};

QStringList TestSiteList::describe(const QList<SitePrefix>& prefixes)
{
    QStringList out;
    for (const SitePrefix& p : prefixes)
        out << QStringLiteral("%1 %2/%3")
                   .arg(p.address.isV6() ? "v6" : "v4", p.address.toString())
                   .arg(p.prefixLength);
    return out;
}

void TestSiteList::initTestCase()
{
    QVERIFY(dir.isValid());
    QFile hosts(dir.filePath("hosts"));
    QVERIFY(hosts.open(QIODevice::WriteOnly));
    hosts.write("127.0.0.1 localhost\n"
                "192.0.2.10 one.test\n"
                "2001:db8:1::10 one.test\n"
                "192.0.2.20 v4only.test\n");
    for (int i = 0; i < 40; ++i)
        hosts.write(QByteArray("192.0.2.") + QByteArray::number(100 + i) + " many.test\n");
    hosts.close();
    // Left empty, so the resolver gets no name server from the machine's own settings.
    QFile resolv(dir.filePath("resolv.conf"));
    QVERIFY(resolv.open(QIODevice::WriteOnly));
    resolv.close();
    // The namespace comes first, so the hosts file is put in place there and not over the
    // machine's own. A failure in either step isn't a test failure: the literal cases still run.
    if (OrvoTest::enterPrivateNetworkNamespace(&whyNoHosts))
        OrvoTest::useHostsFile(hosts.fileName(), resolv.fileName(), &whyNoHosts);
}

void TestSiteList::literals_data()
{
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("v4 prefix") << QStringList{"10.0.0.0/8"} << QStringList{"v4 10.0.0.0/8"}
                               << QStringList{"10.0.0.0/8"};
    QTest::newRow("v4 host") << QStringList{"10.1.2.3"} << QStringList{"v4 10.1.2.3/32"}
                             << QStringList{"10.1.2.3/32"};
    QTest::newRow("v6 prefix") << QStringList{"2001:db8::/32"} << QStringList{"v6 2001:db8::/32"}
                               << QStringList{"2001:db8::/32"};
    // Blanks around an entry are dropped, and an address without a slash gets the full length of
    // its family: 128 here, 32 for IPv4.
    QTest::newRow("v6 host") << QStringList{" 2001:db8::1 "} << QStringList{"v6 2001:db8::1/128"}
                             << QStringList{"2001:db8::1/128"};
    // A negative length is a number, so the entry is kept and narrowed to a single host: -5
    // becomes /32 and -1 on IPv6 becomes /128. The rows below show that text which is no number,
    // or a length above the maximum, drops the whole entry.
    QTest::newRow("negative prefix") << QStringList{"10.0.0.0/-5", "2001:db8::/-1"}
                                     << QStringList{"v4 10.0.0.0/32", "v6 2001:db8::/128"}
                                     << QStringList{"10.0.0.0/32", "2001:db8::/128"};
    // A /0 that was really written is valid and stays; both ends of the range are covered.
    QTest::newRow("bounds kept") << QStringList{"0.0.0.0/0", "10.0.0.0/32", "2001:db8::/128"}
                                 << QStringList{"v4 0.0.0.0/0", "v4 10.0.0.0/32", "v6 2001:db8::/128"}
                                 << QStringList{"0.0.0.0/0", "10.0.0.0/32", "2001:db8::/128"};
    // A typo must not become /0 and route everything.
    QTest::newRow("prefix not a number")
        << QStringList{"10.0.0.0/abc", "10.0.0.0/", "10.0.0.0/8x"} << QStringList{} << QStringList{};
    QTest::newRow("prefix too long") << QStringList{"10.0.0.0/33", "2001:db8::/129"} << QStringList{}
                                     << QStringList{};
    QTest::newRow("blank entries") << QStringList{"", "   ", "\t", "192.0.2.1"}
                                   << QStringList{"v4 192.0.2.1/32"} << QStringList{"192.0.2.1/32"};
    // Repeated literals are not merged, neither as records nor as texts. Resolved names behave
    // differently, see "resolved again adds no text".
    QTest::newRow("literal twice") << QStringList{"192.0.2.1", "192.0.2.1"}
                                   << QStringList{"v4 192.0.2.1/32", "v4 192.0.2.1/32"}
                                   << QStringList{"192.0.2.1/32", "192.0.2.1/32"};
}

void TestSiteList::literals()
{
    QFETCH(QStringList, sites);
    QFETCH(QStringList, records);
    QFETCH(QStringList, texts);
    QList<SitePrefix> prefixes;
    QStringList v4;
    parseSiteList(sites, prefixes, &v4);
    QCOMPARE(describe(prefixes), records);
    QCOMPARE(v4, texts);
    for (const SitePrefix& p : prefixes)
        QCOMPARE(p.address.port, quint16(0));

    // The text list is optional: a null pointer must give the same records.
    QList<SitePrefix> withoutTexts;
    parseSiteList(sites, withoutTexts, nullptr);
    QCOMPARE(describe(withoutTexts), records);
}

void TestSiteList::literalLimit()
{
    QStringList sites;
    for (int i = 0; i < 300; ++i)
        sites << QStringLiteral("10.%1.%2.0/24").arg(i / 256).arg(i % 256);
    QList<SitePrefix> prefixes;
    QStringList v4;
    parseSiteList(sites, prefixes, &v4);
    QCOMPARE(prefixes.size(), 256);
    QCOMPARE(v4.size(), 256);
    QCOMPARE(v4.last(), QStringLiteral("10.0.255.0/24"));

    // A full list takes nothing more, a list with room continues after what is there.
    parseSiteList({"192.0.2.1"}, prefixes, &v4);
    QCOMPARE(prefixes.size(), 256);
}

void TestSiteList::hostNames_data()
{
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("both families") << QStringList{"one.test"}
                                   << QStringList{"v4 192.0.2.10/32", "v6 2001:db8:1::10/128"}
                                   << QStringList{"192.0.2.10/32", "2001:db8:1::10/128"};
    // Unlike a literal, a name loses what follows the slash: the 24 is not applied and each
    // address found becomes a single host.
    QTest::newRow("prefix after name ignored")
        << QStringList{"one.test/24"} << QStringList{"v4 192.0.2.10/32", "v6 2001:db8:1::10/128"}
        << QStringList{"192.0.2.10/32", "2001:db8:1::10/128"};
    QTest::newRow("v4 only") << QStringList{"v4only.test"} << QStringList{"v4 192.0.2.20/32"}
                             << QStringList{"192.0.2.20/32"};
    // With nothing before the slash the entry isn't cut down to one.test, which would have
    // resolved; it yields no record.
    QTest::newRow("leading slash is a name") << QStringList{"/one.test"} << QStringList{} << QStringList{};
    QTest::newRow("unknown name") << QStringList{"nowhere.test"} << QStringList{} << QStringList{};
    QTest::newRow("resolved again adds no text")
        << QStringList{"192.0.2.20", "v4only.test", "v4only.test"}
        << QStringList{"v4 192.0.2.20/32", "v4 192.0.2.20/32", "v4 192.0.2.20/32"}
        << QStringList{"192.0.2.20/32"};
}

void TestSiteList::hostNames()
{
    if (!whyNoHosts.isEmpty()) QSKIP(qPrintable(whyNoHosts));
    QFETCH(QStringList, sites);
    QFETCH(QStringList, records);
    QFETCH(QStringList, texts);
    QList<SitePrefix> prefixes;
    QStringList v4;
    parseSiteList(sites, prefixes, &v4);
    QCOMPARE(describe(prefixes), records);
    QCOMPARE(v4, texts);
}

void TestSiteList::hostNameLimit()
{
    if (!whyNoHosts.isEmpty()) QSKIP(qPrintable(whyNoHosts));
    QStringList sites;
    for (int i = 0; i < 250; ++i)
        sites << QStringLiteral("10.0.%1.0/24").arg(i);
    sites << "many.test"
          << "192.0.2.1";
    QList<SitePrefix> prefixes;
    QStringList v4;
    parseSiteList(sites, prefixes, &v4);
    QCOMPARE(prefixes.size(), 256);
    // The exact address relies on the lookup returning the addresses in the order of the hosts
    // file.
    QCOMPARE(describe(prefixes).last(), QStringLiteral("v4 192.0.2.105/32"));
    QCOMPARE(v4.size(), 256);
}

QTEST_GUILESS_MAIN(TestSiteList)
#include "test-site-list.moc"
