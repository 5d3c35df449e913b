// The adapter DNS model: resolv.conf seed, per-interface name servers, the
// recorded cache flush. Privileged: needs interfaces of its own in a private
// network namespace (the resolv.conf reader runs without root).
#include "platform/adapter-dns-table.h"
#include "platform/error-codes.h"

#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace OrvoPlatform;
using OrvoTest::NetLab;

namespace {

QStringList texts(const QList<SocketAddress>& list)
{
    QStringList out;
    for (const SocketAddress& a : list)
        out << a.toString();
    return out;
}

// Gives 0 when the interface is not found, so a lookup that fails does not stop the test by
// itself.
NetLuid luidOf(const char* name)
{
    LinkInfo info;
    return NetlinkLinks::findByName(QString::fromLatin1(name), &info) == 0 ? info.luid : 0;
}

} // namespace

class TestAdapterDnsTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readResolvConf_data();
    void readResolvConf();
    void seedFollowsDefaultRoute();
    void setNameServers();
    void flushIsRecorded();

private:
    QString write(const QByteArray& content);
    QTemporaryDir dir;
    NetLab lab;
    // Empty means the private namespace is in place. The tests that need interfaces skip when it
    // holds a reason.
    QString whyNot;
    // Numbers the files, so each write gets a path of its own: resolv-1.conf, then resolv-2.conf.
    int files = 0;
};

QString TestAdapterDnsTable::write(const QByteArray& content)
{
    QFile f(dir.filePath(QStringLiteral("resolv-%1.conf").arg(++files)));
    if (f.open(QIODevice::WriteOnly)) f.write(content);
    return f.fileName();
}

void TestAdapterDnsTable::initTestCase()
{
    QVERIFY(dir.isValid());
    // The two failures are treated differently. Without a namespace the reason stays in whyNot and
    // only the interface tests skip; once inside one, a lab that does not start is a real failure.
    if (OrvoTest::enterPrivateNetworkNamespace(&whyNot) && !lab.start(&whyNot)) QFAIL(qPrintable(whyNot));
}

void TestAdapterDnsTable::readResolvConf_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<QString>("suffix");
    // Only the first domain of a search line becomes the suffix, so other.example is dropped.
    QTest::newRow("servers and search")
        << QByteArray("# comment\nnameserver 192.0.2.53\nnameserver 2001:db8:1::53\n"
                      "search corp.example other.example\n")
        << QStringList{"192.0.2.53", "2001:db8:1::53"} << "corp.example";
    // domain and search set the same suffix, and the later line replaces the earlier one.
    QTest::newRow("last domain line wins")
        << QByteArray("domain a.example\nsearch b.example\n") << QStringList{} << "b.example";
    // A nameserver line with no address or with a host name is passed over without ending the
    // read; blanks around a valid address are ignored, and so is the options line.
    QTest::newRow("bad entries skipped") << QByteArray("nameserver\nnameserver resolver.example\n"
                                                       "  nameserver   192.0.2.54  \noptions ndots:2\n")
                                         << QStringList{"192.0.2.54"} << "";
    QTest::newRow("empty") << QByteArray() << QStringList{} << "";
}

void TestAdapterDnsTable::readResolvConf()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, servers);
    QFETCH(QString, suffix);
    const AdapterDnsSettings s = AdapterDnsTable::readResolvConf(write(content));
    QCOMPARE(texts(s.servers), servers);
    QCOMPARE(s.suffix, suffix);
    // A file that does not exist reads as no servers, like an empty one.
    QVERIFY(AdapterDnsTable::readResolvConf(dir.filePath("missing")).servers.isEmpty());
}

void TestAdapterDnsTable::seedFollowsDefaultRoute()
{
    if (!whyNot.isEmpty()) QSKIP(qPrintable(whyNot));
    AdapterDnsTable& table = AdapterDnsTable::instance();
    // The table is one instance for the whole process, so records left by another test must go
    // before the seed can show through.
    table.clear();
    table.setResolvConfPath(write("nameserver 192.0.2.53\nsearch home.example\n"));
    QCOMPARE(texts(table.settings(luidOf("lab0")).servers), QStringList{"192.0.2.53"});
    QCOMPARE(table.settings(luidOf("lab0")).suffix, QStringLiteral("home.example"));
    // The resolv.conf servers are expected on lab0 and not on the loopback interface.
    QVERIFY(table.settings(luidOf("lo")).servers.isEmpty());
    // A record set for the interface replaces the seed.
    table.setSettings(luidOf("lab0"), AdapterDnsSettings{{}, "set.example"});
    QCOMPARE(table.settings(luidOf("lab0")).suffix, QStringLiteral("set.example"));
    table.clear();
}

void TestAdapterDnsTable::setNameServers()
{
    if (!whyNot.isEmpty()) QSKIP(qPrintable(whyNot));
    AdapterDnsTable& table = AdapterDnsTable::instance();
    table.clear();
    table.setResolvConfPath(write("nameserver 192.0.2.53\nsearch home.example\n"));
    const NetLuid lab0 = luidOf("lab0");
    // The list is separated by commas without blanks and may mix IPv4 and IPv6. Only the servers
    // change: the suffix checked below still comes from the seed.
    QCOMPARE(table.setNameServers(lab0, "198.51.100.1,2001:db8:2::1"), 0);
    QCOMPARE(texts(table.settings(lab0).servers), (QStringList{"198.51.100.1", "2001:db8:2::1"}));
    QCOMPARE(table.settings(lab0).suffix, QStringLiteral("home.example"));
    // The blank after the comma makes the whole list invalid. Nothing of it is applied, not even
    // the valid first address, so the earlier two servers remain.
    QCOMPARE(table.setNameServers(lab0, "198.51.100.1, 198.51.100.2"), int(OrvoError::InvalidParameter));
    QCOMPARE(texts(table.settings(lab0).servers), (QStringList{"198.51.100.1", "2001:db8:2::1"}));
    // Index 9999 belongs to no interface in the namespace, so a well-formed list is still turned
    // down.
    QCOMPARE(table.setNameServers(NetlinkLinks::luidFromIndex(9999), "198.51.100.1"),
             int(OrvoError::NotFound));
    table.clear();
}

void TestAdapterDnsTable::flushIsRecorded()
{
    AdapterDnsTable& table = AdapterDnsTable::instance();
    // Other code in the process may already have flushed, so the test counts from the present
    // value rather than from zero.
    const int before = table.flushCount();
    table.flushResolverCache();
    table.flushResolverCache();
    QCOMPARE(table.flushCount(), before + 2);
}

QTEST_GUILESS_MAIN(TestAdapterDnsTable)
#include "test-adapter-dns-table.moc"
