// The geoip.dat reader on files the test writes: one by its own small encoder,
// one by protoc from the published GeoIP message definitions.
#include "service/net/geo-routing.h"
#include "service/net/kill-switch.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Import root handed to protoc; the message file is looked up under it, and the protoc test skips
// when it is not there.
const char* kGeoProtoRoot = "/usr/share/gocode/src/v2ray.com/core";

// Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes AC
// 02. The do-while writes one byte even for 0, which still needs a value byte after its key.
QByteArray varint(quint64 v)
{
    QByteArray out;
    do {
        out.append(char((v & 0x7F) | (v > 0x7F ? 0x80 : 0)));
        v >>= 7;
    } while (v);
    return out;
}

// A length-delimited field: the key is the field number shifted left by 3 with wire type 2 in the
// low bits, so field 1 starts with byte 0A. The length is taken from the bytes given, so damaged
// input has to be spelled out or cut by the caller.
QByteArray field(quint32 number, const QByteArray& bytes)
{
    return varint(quint64(number) << 3 | 2) + varint(quint64(bytes.size())) + bytes;
}

// Wire type 0 leaves the low three bits of the key clear: field 2 with value 24 encodes as 10 18.
QByteArray number(quint32 fieldNumber, quint64 value)
{
    return varint(quint64(fieldNumber) << 3) + varint(value);
}

QByteArray cidr(const QByteArray& ip, int prefix)
{
    return field(1, ip) + number(2, quint64(prefix));
}

// The byte count is not checked, so tests can build addresses of 3 or 5 bytes that the reader has
// to skip.
QByteArray ip(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// Field 1 is used on two levels, inside for the code and outside for the entry in the list.
// Concatenated entries therefore form a whole file, as the list has no header of its own.
QByteArray entry(const QByteArray& code, const QList<QByteArray>& cidrs)
{
    QByteArray body = field(1, code);
    for (const QByteArray& c : cidrs)
        body += field(2, c);
    return field(1, body);
}

QByteArray v6(const char* text)
{
    OrvoPlatform::SocketAddress a;
    OrvoPlatform::SocketAddress::parseV6(text, &a);
    return QByteArray(reinterpret_cast<const char*>(a.bytes.data()), 16);
}

// The reference file: RU with ranges worth covering and two to skip, CN, noise fields.
QByteArray referenceFile()
{
    // The 5-byte address and the /33 on IPv4 are the two to skip. number(3, 1) sits inside the
    // last RU range as an extra field and must not cost that range. Between the entries stand a
    // varint field 7 and a field 9 of wire type 5, whose body is four bytes.
    return entry("RU", {cidr(ip({1, 2, 3, 0}), 24), cidr(ip({1, 2, 200, 0}), 22), cidr(ip({5, 0, 0, 0}), 8),
                        cidr(ip({1, 2, 3, 4, 5}), 24), cidr(ip({9, 9, 9, 9}), 33),
                        cidr(v6("2001:db8:1234::"), 48) + number(3, 1)}) +
           number(7, 42) + varint(quint64(9) << 3 | 5) + QByteArray(4, 'x') +
           entry("cn", {cidr(ip({198, 51, 100, 0}), 24)});
}

QStringList texts(const QList<SitePrefix>& prefixes)
{
    QStringList out;
    for (const SitePrefix& p : prefixes)
        out << QStringLiteral("%1/%2").arg(p.address.toString()).arg(p.prefixLength);
    return out;
}

} // namespace

class TestGeoRouting : public QObject
{
    Q_OBJECT
private slots:
    void cidrCovers_data();
    void cidrCovers();
    void readsRequestedCategories();
    void refusedFiles_data();
    void refusedFiles();
    void nothingUsable();
    void protocEncodedFile();

private:
    QString write(const QByteArray& data);
    QTemporaryDir dir;
};

// Each call rewrites the same path, so a test must be done with one file before it writes the
// next. The QFile closes on return, which flushes the data before the caller reads it.
QString TestGeoRouting::write(const QByteArray& data)
{
    const QString path = dir.filePath("geoip.dat");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
    return path;
}

void TestGeoRouting::cidrCovers_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<QString>("cover");
    // Prefixes longer than /16 on IPv4 or /32 on IPv6 widen to that length; shorter ones stay as
    // stored.
    QTest::newRow("v4 /24 to /16") << ip({1, 2, 3, 0}) << 24 << "1.2.0.0/16";
    QTest::newRow("v4 /16 stays") << ip({5, 8, 0, 0}) << 16 << "5.8.0.0/16";
    QTest::newRow("v4 /8 as stored") << ip({5, 0, 0, 0}) << 8 << "5.0.0.0/8";
    QTest::newRow("v6 /48 to /32") << v6("2001:db8:1234::") << 48 << "2001:db8::/32";
    QTest::newRow("v6 /20 as stored") << v6("2001:db0::") << 20 << "2001:db0::/20";
}

void TestGeoRouting::cidrCovers()
{
    QFETCH(QByteArray, address);
    QFETCH(int, prefix);
    QFETCH(QString, cover);
    QCOMPARE(cidrText(address, prefix), cover);
}

void TestGeoRouting::readsRequestedCategories()
{
    const QString path = write(referenceFile());
    // Both lists start with one element to show that results are appended to what the caller
    // already has.
    QList<SitePrefix> prefixes{SitePrefix{}};
    QStringList covers{"kept"};
    QString error;
    // The padded name has to match the stored RU, so requested names are trimmed.
    QVERIFY(geoRoutingPrefixes({" RU "}, 1, prefixes, covers, &error, path));
    QVERIFY(error.isEmpty());
    QCOMPARE(texts(prefixes.mid(1)),
             (QStringList{"1.2.3.0/24", "1.2.200.0/22", "5.0.0.0/8", "2001:db8:1234::/48"}));
    covers.sort();
    QCOMPARE(covers, (QStringList{"1.2.0.0/16", "2001:db8::/32", "5.0.0.0/8", "kept"}));

    // Sites mode 2 or no categories: nothing is read, not even a missing file.
    QList<SitePrefix> none;
    QStringList noCovers;
    error.clear();
    QVERIFY(!geoRoutingPrefixes({"ru"}, 2, none, noCovers, &error, dir.filePath("missing")));
    QVERIFY(!geoRoutingPrefixes({}, 0, none, noCovers, &error, dir.filePath("missing")));
    QVERIFY(none.isEmpty() && noCovers.isEmpty() && error.isEmpty());
}

void TestGeoRouting::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");
    const QByteArray good = referenceFile();
    QTest::newRow("empty") << QByteArray() << "geoip.dat is empty";
    QTest::newRow("last field cut short") << good.left(good.size() - 3) << "geoip.dat is malformed";
    // The key has wire type 3, a group start, which is refused rather than skipped.
    QTest::newRow("group wire type") << good + varint(5 << 3 | 3) << "geoip.dat is malformed";
    // No byte here ends the varint, and a 64-bit value needs at most ten.
    QTest::newRow("varint over 10 bytes") << good + QByteArray(11, char(0x80)) << "geoip.dat is malformed";
    QTest::newRow("no requested code")
        << entry("cn", {cidr(ip({1, 1, 1, 0}), 24)}) << "no requested geo category found in geoip.dat";
}

void TestGeoRouting::refusedFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    const QString path = write(data);
    QList<SitePrefix> prefixes;
    QStringList covers{"kept"};
    QString text;
    // In three rows a sound RU entry precedes the damage, yet nothing of it may reach the lists:
    // an error at the top level refuses the whole file.
    QVERIFY(!geoRoutingPrefixes({"ru"}, 1, prefixes, covers, &text, path));
    QCOMPARE(text, error);
    QVERIFY(prefixes.isEmpty());
    QCOMPARE(covers, QStringList{"kept"});

    QVERIFY(!loadGeoIp({"ru"}, prefixes, covers, &text, dir.filePath("missing.dat")));
    QCOMPARE(text, "geoip.dat not found at " + dir.filePath("missing.dat"));
}

void TestGeoRouting::nothingUsable()
{
    // Parse errors inside a range or an entry keep what came before them.
    const QByteArray brokenRange("\x0a\x04\x01\x02", 4);
    // brokenRange announces four address bytes and holds two; the entry then ends with a field 2
    // announcing 127 bytes that do not follow. The entry's own length is right, so the top level
    // still parses.
    const QByteArray brokenEntry = field(1, "xx") + field(2, cidr(ip({1, 2, 3, 0}), 24)) +
                                   field(2, brokenRange) + QByteArray("\x12\x7f", 2);
    const QString path =
        write(entry("ru", {cidr(ip({1, 2, 3}), 24), cidr(ip({1, 2, 3, 4}), 33)}) + field(1, brokenEntry));
    QList<SitePrefix> prefixes;
    QStringList covers;
    QString error;
    // The category exists but both its ranges are unusable. loadGeoIp succeeds because the code
    // was found, while geoRoutingPrefixes returns false without an error because there is nothing
    // to route.
    QVERIFY(loadGeoIp({"ru"}, prefixes, covers, &error, path));
    QVERIFY(prefixes.isEmpty() && covers.isEmpty());
    QVERIFY(!geoRoutingPrefixes({"ru"}, 0, prefixes, covers, &error, path));
    QVERIFY(error.isEmpty());
    QVERIFY(loadGeoIp({"xx"}, prefixes, covers, &error, path));
    QCOMPARE(texts(prefixes), QStringList{"1.2.3.0/24"});
}

void TestGeoRouting::protocEncodedFile()
{
    const QString protoc = QStandardPaths::findExecutable("protoc");
    const QString proto = QString(kGeoProtoRoot) + "/app/router/config.proto";
    if (protoc.isEmpty() || !QFile::exists(proto))
        QSKIP("needs protoc and the GeoIP message definitions (protobuf-compiler, golang-v2ray-core-dev)");
    QProcess p;
    p.start(protoc,
            {"--encode=v2ray.core.app.router.GeoIPList", "-I", kGeoProtoRoot, "app/router/config.proto"});
    // The raw string keeps the backslashes, so protoc itself reads the octal escapes:
    // \300\000\002\000 is 192.0.2.0.
    p.write(R"(entry { country_code: "CN" cidr { ip: "\306\063\144\000" prefix: 24 } }
entry { country_code: "ru" cidr { ip: "\005\010\000\000" prefix: 16 }
        cidr { ip: "\040\001\015\270\000\002\000\000\000\000\000\000\000\000\000\000" prefix: 48 } }
entry { country_code: "private" cidr { ip: "\300\000\002\000" prefix: 24 } }
)");
    // protoc reads its input to the end, so without this it would not finish and the wait below
    // would run out.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    const QString path = write(p.readAllStandardOutput());

    QList<SitePrefix> prefixes;
    QStringList covers;
    QString error;
    // RU finds the entry stored as ru, so case does not matter; CN was not requested and must stay
    // out.
    QVERIFY2(geoRoutingPrefixes({"RU", "private"}, 1, prefixes, covers, &error, path), qPrintable(error));
    QCOMPARE(texts(prefixes), (QStringList{"5.8.0.0/16", "2001:db8:2::/48", "192.0.2.0/24"}));
    covers.sort();
    QCOMPARE(covers, (QStringList{"192.0.0.0/16", "2001:db8::/32", "5.8.0.0/16"}));

    // The covers become kill-switch site exceptions with the masks they name.
    KillSwitch::FilterInput in;
    in.server = QHostAddress("192.0.2.2");
    in.siteExceptions = covers;
    int v4 = 0, v6 = 0;
    for (const auto& f : KillSwitch::planFilters(in)) {
        // Only the filters numbered from 131072 up are looked at; their first condition holds the
        // remote address.
        if (f.id < 131072) continue;
        const auto& c = f.spec.conditions.first();
        if (c.field == OrvoPlatform::FilterCondition::Field::RemoteAddressV4) {
            QCOMPARE(c.v4Mask, 0xFFFF0000u);
            ++v4;
        } else {
            QCOMPARE(int(c.v6PrefixLength), 32);
            ++v6;
        }
    }
    // Two IPv4 covers give four filters and one IPv6 cover gives two, so each cover yields two.
    QCOMPARE(v4, 4);
    QCOMPARE(v6, 2);
}

QTEST_GUILESS_MAIN(TestGeoRouting)
#include "test-geo-routing.moc"
