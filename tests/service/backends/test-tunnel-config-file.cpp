// The sealed hand-over file between the main service and the tunnel daemon.
#include "common/sealed-blob.h"
#include "service/backends/tunnel-config-file.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using OrvoProto::InterfaceConfig;
using OrvoService::TunnelConfigFile;

namespace {

InterfaceConfig wireGuardProfile()
{
    InterfaceConfig c;
    c.attempt = 9;
    c.privateKey = QStringLiteral("private-key");
    c.serverPublicKey = QStringLiteral("server-key");
    c.serverPort = 51820;
    c.deviceIpv4Address = QStringLiteral("10.8.0.2/32");
    c.serverIpv4AddrIn = QStringLiteral("192.0.2.1");
    return c;
}

InterfaceConfig obfuscated()
{
    InterfaceConfig c = wireGuardProfile();
    c.Jc = 4;
    c.Jmin = 10;
    c.Jmax = 50;
    c.S1 = 15;
    c.I1 = QStringLiteral("<b 0xff>");
    c.content_padding_addition = QStringLiteral("8");
    c.random_trailers = true;
    return c;
}

QStringList keysOf(const QString& list)
{
    return list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestTunnelConfigFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void members_data();
    void members();
    void commonMembersKeepTheirTypes();
    void writeSealsForRootOnly();
    void writeRefusesWhenSealFails();
    void writeDetectsShortWrite();
    void writeFailsWhenFolderCannotBeMade();
    void read_data();
    void read();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestTunnelConfigFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    OrvoTest::isolateFolders(*dir);
}

void TestTunnelConfigFile::members_data()
{
    QTest::addColumn<InterfaceConfig>("profile");
    QTest::addColumn<QJsonObject>("expected"); // members with their values
    QTest::addColumn<QString>("absent");       // keys that must not be written

    InterfaceConfig wg = obfuscated();
    wg.protocol = QStringLiteral("wireguard");
    wg.H1 = QStringLiteral("100-200");
    wg.header_protection_key = QStringLiteral("hpk");
    QTest::newRow("wireguard forces obfuscation off") << wg
                                                      << QJsonObject{{"protocol", "wireguard"},
                                                                     {"backend", "awg"},
                                                                     {"Jc", 0},
                                                                     {"Jmin", 0},
                                                                     {"Jmax", 0},
                                                                     {"S1", 0},
                                                                     {"H1", ""},
                                                                     {"H4", ""},
                                                                     {"header_protection_key", ""},
                                                                     {"random_trailers", false}}
                                                      << "I1 I2 I5 content_padding_addition attempt xrayUuid";

    InterfaceConfig owg = wireGuardProfile();
    owg.Jc = 4;
    QTest::newRow("owg fills empty headers with message types")
        << owg
        << QJsonObject{{"backend", "awg"}, {"Jc", 4}, {"H1", "1"}, {"H2", "2"}, {"H3", "3"}, {"H4", "4"}}
        << "protocol I1 header_protection_key content_padding_addition random_trailers";

    QTest::newRow("owg optional members only when set") << obfuscated()
                                                        << QJsonObject{{"backend", "awg"},
                                                                       {"Jmin", 10},
                                                                       {"Jmax", 50},
                                                                       {"S1", 15},
                                                                       {"I1", "<b 0xff>"},
                                                                       {"content_padding_addition", "8"},
                                                                       {"random_trailers", true}}
                                                        << "protocol I2 header_protection_key";

    InterfaceConfig jOnly = wireGuardProfile();
    jOnly.Jmin = 10;
    jOnly.Jmax = 20;
    QTest::newRow("junk sizes alone are no obfuscation, still awg")
        << jOnly << QJsonObject{{"backend", "awg"}} << "protocol Jc Jmin Jmax S1 H1 random_trailers";

    QTest::newRow("plain imported wireguard without protocol")
        << wireGuardProfile() << QJsonObject{{"backend", "awg"}, {"serverPort", 51820}} << "protocol Jc H1";

    InterfaceConfig capital = obfuscated();
    capital.protocol = QStringLiteral("Xray");
    QTest::newRow("Xray with a capital is the owg family")
        << capital << QJsonObject{{"backend", "awg"}, {"Jc", 4}} << "protocol xrayUuid xraySocksPort";

    InterfaceConfig xray;
    xray.protocol = QStringLiteral("xray");
    xray.xrayUuid = QStringLiteral("uuid");
    xray.xrayAlterId = 2;
    xray.Jc = 3;
    QTest::newRow("xray") << xray
                          << QJsonObject{{"protocol", "xray"},
                                         {"backend", "xray"},
                                         {"xrayUuid", "uuid"},
                                         {"xrayServerPort", 443},
                                         {"xraySocksPort", 10808},
                                         {"xrayAlterId", 2},
                                         {"xrayFlow", "xtls-rprx-vision"},
                                         {"xrayFragmentEnabled", false},
                                         {"xrayBandwidthDown", "100 mbps"}}
                          << "Jc H1 ovpnServerPort ipsecUser";

    InterfaceConfig ovpn;
    ovpn.protocol = QStringLiteral("openvpn");
    ovpn.ovpnTransport = QStringLiteral("udp");
    QTest::newRow("openvpn") << ovpn << QJsonObject{{"protocol", "openvpn"},  {"backend", "openvpn"},
                                                    {"ovpnServerPort", 1194}, {"ovpnLocalPort", 51195},
                                                    {"ovpnTransport", "udp"}, {"xrayServerPort", 443},
                                                    {"xraySni", ""}}
                             << "xraySocksPort xrayProtocol xrayCongestion Jc ipsecPass";

    InterfaceConfig ipsec;
    ipsec.protocol = QStringLiteral("ipsec");
    ipsec.ipsecUser = QStringLiteral("u");
    ipsec.ipsecPass = QStringLiteral("p");
    QTest::newRow("ipsec") << ipsec
                           << QJsonObject{{"protocol", "ipsec"},
                                          {"backend", "ipsec"},
                                          {"ipsecUser", "u"},
                                          {"ipsecPass", "p"},
                                          {"ipsecCaCert", ""}}
                           << "xrayUuid xrayServerAddress ovpnCaCert Jc H1 random_trailers";

    InterfaceConfig split = wireGuardProfile();
    split.splitTunnelMode = 1;
    split.splitTunnelApps = QStringList{QStringLiteral("/usr/bin/app")};
    split.splitTunnelSitesMode = 2;
    split.splitTunnelSites = QStringList{QStringLiteral("192.0.2.0/24")};
    split.geoDirectCategories = QStringList{QStringLiteral("ru")};
    QTest::newRow("split members with a non-zero mode")
        << split
        << QJsonObject{{"splitTunnelMode", 1},
                       {"splitTunnelApps", QJsonArray{"/usr/bin/app"}},
                       {"splitTunnelSitesMode", 2},
                       {"splitTunnelSites", QJsonArray{"192.0.2.0/24"}},
                       {"geoDirectCategories", QJsonArray{"ru"}}}
        << "";

    InterfaceConfig listsOnly = wireGuardProfile();
    listsOnly.splitTunnelApps = QStringList{QStringLiteral("/usr/bin/app")};
    listsOnly.splitTunnelSites = QStringList{QStringLiteral("192.0.2.0/24")};
    QTest::newRow("split lists without a mode are not written")
        << listsOnly << QJsonObject{}
        << "splitTunnelMode splitTunnelApps splitTunnelSitesMode splitTunnelSites geoDirectCategories";
}

void TestTunnelConfigFile::members()
{
    QFETCH(InterfaceConfig, profile);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, absent);
    const QJsonObject written = TunnelConfigFile::build(profile);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(written.value(it.key()) == it.value(), qPrintable(it.key()));
    for (const QString& key : keysOf(absent))
        QVERIFY2(!written.contains(key), qPrintable(key));
}

void TestTunnelConfigFile::commonMembersKeepTheirTypes()
{
    InterfaceConfig c = wireGuardProfile();
    c.fastHandshake = 1;
    c.killSwitchEnabled = false;
    c.killSwitchDnsExceptions = QStringList{QStringLiteral("192.0.2.53")};
    c.persistentKeepalive = QStringLiteral("25");
    const QJsonObject o = TunnelConfigFile::build(c);
    QCOMPARE(o.value("privateKey").toString(), QStringLiteral("private-key"));
    QVERIFY(o.value("serverPort").isDouble());
    QVERIFY(o.value("deviceMTU").isDouble());
    QCOMPARE(o.value("persistentKeepalive").toString(), QStringLiteral("25"));
    QCOMPARE(o.value("killSwitchEnabled"), QJsonValue(false));
    QCOMPARE(o.value("killSwitchDnsExceptions").toArray(), QJsonArray{"192.0.2.53"});
    QCOMPARE(o.value("proxyOnly"), QJsonValue(false));
    QCOMPARE(o.value("fastHandshake"), QJsonValue(1));
    for (const char* key : {"serverPskKey", "deviceIpv6Address", "serverIpv6AddrIn", "serverIpv4Gateway",
                            "serverIpv6Gateway", "primaryDnsServer", "secondaryDnsServer"})
        QVERIFY2(o.value(QLatin1String(key)).isString(), key);
}

void TestTunnelConfigFile::writeSealsForRootOnly()
{
    const QString file = TunnelConfigFile::path();
    QVERIFY(file.startsWith(qEnvironmentVariable("ORVO_PROGRAMDATA")));
    QVERIFY(file.endsWith(QLatin1String("/tunnel-config.json")));
    // An older file with wide access is narrowed before the secret goes in.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4096, 'x'));
    old.close();
    QVERIFY(old.setPermissions(QFileDevice::Permissions(0x6644)));

    QString error;
    QVERIFY2(TunnelConfigFile::write(file, wireGuardProfile(), &error), qPrintable(error));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray stored = in.readAll();
    QVERIFY(stored.startsWith(OrvoProto::kSealTag));
    QVERIFY(!stored.contains("private-key"));
    QCOMPARE(in.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QJsonObject back = QJsonDocument::fromJson(OrvoProto::unsealConfig(stored)).object();
    QCOMPARE(back, TunnelConfigFile::build(wireGuardProfile()));
}

void TestTunnelConfigFile::writeRefusesWhenSealFails()
{
    // A file where root's key folder should be: no key can be made.
    QFile blocker(qEnvironmentVariable("ORVO_PROGRAMDATA") + QStringLiteral("/private"));
    QDir().mkpath(QFileInfo(blocker).absolutePath());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker.fileName()));
    QString error;
    QVERIFY(!TunnelConfigFile::write(TunnelConfigFile::path(), wireGuardProfile(), &error));
    QVERIFY(error.startsWith(QLatin1String("seal failed: ")));
    QVERIFY(!QFile::exists(TunnelConfigFile::path()));
}

void TestTunnelConfigFile::writeDetectsShortWrite()
{
    // A file size limit far below the sealed profile: the kernel writes part of it.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &tiny);
    QString error;
    const bool written = TunnelConfigFile::write(TunnelConfigFile::path(), wireGuardProfile(), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    QCOMPARE(error, QStringLiteral("write failed"));
    QVERIFY(!QFile::exists(TunnelConfigFile::path())); // no torn file left for the daemon
}

void TestTunnelConfigFile::writeFailsWhenFolderCannotBeMade()
{
    QFile blocker(dir->filePath("plain-file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    QVERIFY(!TunnelConfigFile::write(blocker.fileName() + QStringLiteral("/ORVO/tunnel-config.json"),
                                     wireGuardProfile(), &error));
    QCOMPARE(error, QStringLiteral("write failed"));
}

void TestTunnelConfigFile::read_data()
{
    QTest::addColumn<QByteArray>("stored"); // "SEAL:" prefix: sealed before storing; "-": no file
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected"); // backend or error

    const QByteArray valid = QJsonDocument(TunnelConfigFile::build(wireGuardProfile())).toJson();
    QJsonObject noBackend = TunnelConfigFile::build(wireGuardProfile());
    noBackend.remove("backend");
    QJsonObject upper = TunnelConfigFile::build(wireGuardProfile());
    upper.insert("backend", "AWG");
    QJsonObject invalid = TunnelConfigFile::build(wireGuardProfile());
    invalid.insert("privateKey", "");

    QTest::newRow("sealed") << "SEAL:" + valid << true << "awg";
    QTest::newRow("plain text accepted") << valid << true << "awg";
    QTest::newRow("backend taken as written") << QJsonDocument(upper).toJson() << true << "AWG";
    QTest::newRow("missing file") << QByteArray("-") << false << "bad config";
    QTest::newRow("not json") << QByteArray("{oops") << false << "bad config";
    QTest::newRow("json array") << QByteArray("[1,2]") << false << "bad config";
    QTest::newRow("damaged seal") << OrvoProto::kSealTag + QByteArray(40, 'z') << false << "bad config";
    QTest::newRow("profile fails validation") << QJsonDocument(invalid).toJson() << false << "bad config";
    QTest::newRow("no backend") << QJsonDocument(noBackend).toJson() << false << "no backend in the config";
}

void TestTunnelConfigFile::read()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    const QString file = TunnelConfigFile::path();
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (stored != "-") {
        QByteArray bytes = stored;
        if (stored.startsWith("SEAL:")) QVERIFY(OrvoProto::sealConfig(stored.mid(5), &bytes));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    InterfaceConfig profile;
    QString backend, error;
    QCOMPARE(TunnelConfigFile::read(file, &profile, &backend, &error), ok);
    if (ok) {
        QCOMPARE(backend, expected);
        InterfaceConfig want = wireGuardProfile();
        want.attempt = 0; // never written
        QCOMPARE(profile, want);
    } else {
        QCOMPARE(error, expected);
    }
}

QTEST_GUILESS_MAIN(TestTunnelConfigFile)
#include "test-tunnel-config-file.moc"
