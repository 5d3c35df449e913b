// The profile merge: preferences read from the settings store, the plane
// overlay, DNS override and the SOCKS port moved off a busy port.
#include "gui/base/settings-keys.h"
#include "gui/connection/connection-settings.h"
#include "gui/connection/profile-merge.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSettings>
#include <QTcpServer>
#include <QTest>

namespace {

// Malformed text gives an empty object, so the expected strings must be valid JSON, or the loops
// over them would check nothing.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Clears first, so a key left out of a row is really unset and the default applies.
void writeStore(const QVariantMap& values)
{
    QSettings settings;
    settings.clear();
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.setValue(it.key(), it.value());
}

// Merges into its own copy of the profile and returns it. The store is read during the call, so
// writeStore() has to come first.
QJsonObject merged(QJsonObject profile, const OrvoSettings::AppSplitSettings& apps = {},
                   const QSet<int>& busy = {}, QStringList* log = nullptr)
{
    MergeEnvironment env;
    // Replaces the real port probe with a set lookup, so the results do not depend on what is
    // running on the machine.
    env.portFree = [busy](int port) { return !busy.contains(port); };
    env.bootLog = [log](const QString& line) {
        if (log) *log << line;
    };
    mergeConnectionSettings(profile, readConnectionSettings(apps), env);
    return profile;
}

// Both ends are included: 20000 to 20032 is 33 ports.
QSet<int> range(int first, int last)
{
    QSet<int> ports;
    for (int p = first; p <= last; ++p)
        ports.insert(p);
    return ports;
}

} // namespace

class TestProfileMerge : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void preferences_data();
    void preferences();
    void appSplit_data();
    void appSplit();
    void planeOverlay_data();
    void planeOverlay();
    void socksPort_data();
    void socksPort();
    void loopbackProbe();

private:
    QTemporaryDir root;
};

void TestProfileMerge::initTestCase()
{
    QVERIFY(root.isValid());
    // Has to happen before the first QSettings is created, because writeStore() clears the whole
    // store and must never touch the user's own.
    OrvoTest::isolateUserFolders(root);
    // A default-constructed QSettings finds its store through these two names, so the test and the
    // code it calls share one store.
    QCoreApplication::setOrganizationName(OrvoSettings::kOrganizationName);
    QCoreApplication::setApplicationName(OrvoSettings::kApplicationName);
}

void TestProfileMerge::preferences_data()
{
    QTest::addColumn<QVariantMap>("store");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("expected"); // keys whose values must match
    QTest::addColumn<QStringList>("absent");
    const QString wg = R"({"privateKey":"k","primaryDnsServer":"192.0.2.53"})";
    // Pins the defaults: the kill switch is on, while site splitting, geo routing, fragmenting and
    // proxy-only are off. Optional keys are left out rather than written empty.
    QTest::newRow("nothing stored") << QVariantMap() << wg
                                    << R"({"killSwitchEnabled":true,"killSwitchDnsExceptions":[],
            "splitTunnelSites":[],"splitTunnelSitesMode":0,"geoDirectCategories":[],
            "xrayFragmentEnabled":false,"proxyOnly":false,"primaryDnsServer":"192.0.2.53"})"
                                    << QStringList{"secondaryDnsServer", "failoverEnabled"};
    // Geo routing without a stored list falls back to "ru"; the next row shows that a stored list
    // replaces it.
    QTest::newRow("geo on without a list") << QVariantMap{{"geoRoutingEnabled", true}} << wg
                                           << R"({"geoDirectCategories":["ru"]})" << QStringList();
    QTest::newRow("geo on with a list")
        << QVariantMap{{"geoRoutingEnabled", true}, {"geoCategories", QStringList{"cn", "ir"}}} << wg
        << R"({"geoDirectCategories":["cn","ir"]})" << QStringList();
    QTest::newRow("geo off keeps no list")
        << QVariantMap{{"geoRoutingEnabled", false}, {"geoCategories", QStringList{"cn"}}} << wg
        << R"({"geoDirectCategories":[]})" << QStringList();
    // dnsOverrideEnabled is not stored, so the override is on by default. Three spaces count as
    // blank, and a blank field neither clears the profile's server nor adds a new key.
    QTest::newRow("dns override on, blank fields keep the profile's")
        << QVariantMap{{"dnsPrimary", "   "}, {"dnsSecondary", ""}} << wg
        << R"({"primaryDnsServer":"192.0.2.53"})" << QStringList{"secondaryDnsServer"};
    QTest::newRow("dns override on, trimmed values")
        << QVariantMap{{"dnsPrimary", " 198.51.100.1 "}, {"dnsSecondary", "198.51.100.2"}} << wg
        << R"({"primaryDnsServer":"198.51.100.1","secondaryDnsServer":"198.51.100.2"})" << QStringList();
    QTest::newRow("dns override off never writes")
        << QVariantMap{{"dnsOverrideEnabled", false},
                       {"dnsPrimary", "198.51.100.1"},
                       {"dnsSecondary", "198.51.100.2"}}
        << wg << R"({"primaryDnsServer":"192.0.2.53"})" << QStringList{"secondaryDnsServer"};
    // fragmentEnabled reaches the profile as xrayFragmentEnabled. The last two stored settings
    // must not reach it at all.
    QTest::newRow("kill switch and proxy settings")
        << QVariantMap{{"killSwitchEnabled", false},
                       {"killSwitchDnsExceptions", QStringList{"192.0.2.1"}},
                       {"fragmentEnabled", true},
                       {"proxyOnly", true},
                       {"strictKillSwitchEnabled", true},
                       {"failoverEnabled", true}}
        << wg << R"({"killSwitchEnabled":false,"killSwitchDnsExceptions":["192.0.2.1"],
              "xrayFragmentEnabled":true,"proxyOnly":true})"
        << QStringList{"strictKillSwitchEnabled", "failoverEnabled"};
    QTest::newRow("sites: mode 2 reads the vpn list")
        << QVariantMap{{"splitSitesEnabled", true},
                       {"splitSitesMode", 2},
                       {"splitSitesVpn", QStringList{"vpn.example"}},
                       {"splitSitesDirect", QStringList{"direct.example"}}}
        << wg << R"({"splitTunnelSitesMode":2,"splitTunnelSites":["vpn.example"]})" << QStringList();
    // Turning the feature off changes only the mode sent, 2 becoming 0. The list still follows the
    // stored mode.
    QTest::newRow("sites: off still sends the current list")
        << QVariantMap{{"splitSitesEnabled", false},
                       {"splitSitesMode", 2},
                       {"splitSitesVpn", QStringList{"a.example"}}}
        << wg << R"({"splitTunnelSitesMode":0,"splitTunnelSites":["a.example"]})" << QStringList();
    // No mode is stored, so mode 1 applies, and without splitSitesDirect the older splitSites key
    // is read.
    QTest::newRow("sites: the older list for mode 1")
        << QVariantMap{{"splitSitesEnabled", true}, {"splitSites", QStringList{"old.example"}}} << wg
        << R"({"splitTunnelSitesMode":1,"splitTunnelSites":["old.example"]})" << QStringList();
    // A key stored with an empty list differs from a missing key: the user's cleared list must not
    // bring the old sites back.
    QTest::newRow("sites: an empty direct list hides the older one")
        << QVariantMap{{"splitSitesEnabled", true},
                       {"splitSitesDirect", QStringList()},
                       {"splitSites", QStringList{"old.example"}}}
        << wg << R"({"splitTunnelSites":[]})" << QStringList();
    // The older list belongs to mode 1 only, so mode 2 without its own list sends an empty one.
    QTest::newRow("sites: mode 2 without its list")
        << QVariantMap{{"splitSitesEnabled", true},
                       {"splitSitesMode", 2},
                       {"splitSites", QStringList{"old.example"}}}
        << wg << R"({"splitTunnelSitesMode":2,"splitTunnelSites":[]})" << QStringList();
}

void TestProfileMerge::preferences()
{
    QFETCH(QVariantMap, store);
    QFETCH(QString, profile);
    QFETCH(QString, expected);
    QFETCH(QStringList, absent);
    writeStore(store);
    const QJsonObject out = merged(json(profile.toUtf8()));
    const QJsonObject want = json(expected.toUtf8());
    // Compares just the keys named in the row. A missing key reads as undefined, which equals no
    // expected value, so it fails as well.
    for (auto it = want.begin(); it != want.end(); ++it)
        QVERIFY2(out.value(it.key()) == it.value(),
                 qPrintable(it.key() + ": " + QJsonDocument(out).toJson()));
    for (const QString& key : absent)
        QVERIFY2(!out.contains(key), qPrintable(key));
}

void TestProfileMerge::appSplit_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("sent");
    QTest::newRow("on, mode 2") << true << 2 << 2;
    QTest::newRow("on, mode 1") << true << 1 << 1;
    // The stored mode is 2 but 0 is sent, so off is expressed through the mode and not through a
    // key of its own.
    QTest::newRow("off sends 0 whatever the mode") << false << 2 << 0;
}

void TestProfileMerge::appSplit()
{
    QFETCH(bool, enabled);
    QFETCH(int, mode);
    QFETCH(int, sent);
    // The store gets the opposite switch on purpose. In the "on, mode 2" row, reading it would
    // give 0 instead of 2; in the "off" row, 1 instead of 0.
    writeStore({{"splitAppsEnabled", !enabled}, {"splitAppsMode", 1}}); // the window's members win
    const QStringList apps{"/usr/bin/firefox", "/opt/app/bin/app"};
    const QJsonObject out = merged(json(R"({"privateKey":"k"})"), {enabled, mode, apps});
    // The fallback of -1 keeps a missing key apart from a real 0.
    QCOMPARE(out.value("splitTunnelMode").toInt(-1), sent);
    // The apps are sent in all three rows, also when splitting is off.
    QCOMPARE(out.value("splitTunnelApps").toArray(), QJsonArray::fromStringList(apps));
}

void TestProfileMerge::planeOverlay_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("hasProtocol");
    // The plane_awg values replace the flat ones, so the key goes from "old" to "A" and Jc from 3
    // to 4, and the protocol key is removed.
    QTest::newRow("owg overlay drops protocol")
        << R"({"protocol":"awg","privateKey":"old","Jc":3,"plane_awg":{"privateKey":"A","Jc":4}})"
        << R"({"privateKey":"A","Jc":4})" << false;
    QTest::newRow("wireguard overlay names its plane")
        << R"({"protocol":"wireguard","privateKey":"old","plane_wireguard":{"privateKey":"W","serverPort":51820}})"
        << R"({"protocol":"wireguard","privateKey":"W","serverPort":51820})" << true;
    // Without a plane object the flat keys pass through, and no protocol key is added.
    QTest::newRow("no snapshot keeps the flat keys") << R"({"privateKey":"flat","Jc":2})"
                                                     << R"({"privateKey":"flat","Jc":2})" << false;
    QTest::newRow("xray keeps its protocol") << R"({"protocol":"xray","xrayUuid":"u","xraySocksPort":20000})"
                                             << R"({"protocol":"xray","xrayUuid":"u"})" << true;
}

void TestProfileMerge::planeOverlay()
{
    QFETCH(QString, profile);
    QFETCH(QString, expected);
    QFETCH(bool, hasProtocol);
    writeStore({});
    const QJsonObject out = merged(json(profile.toUtf8()));
    const QJsonObject want = json(expected.toUtf8());
    for (auto it = want.begin(); it != want.end(); ++it)
        QCOMPARE(out.value(it.key()), it.value());
    // The loop above can only check keys that should be there, so the absence of the protocol
    // needs its own check.
    QCOMPARE(out.contains("protocol"), hasProtocol);
    QVERIFY(out.contains("killSwitchEnabled")); // the preferences still follow the overlay
}

void TestProfileMerge::socksPort_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QSet<int>>("busy");
    QTest::addColumn<int>("port"); // -1: no key written
    QTest::addColumn<QString>("log");
    const QString xray = R"({"protocol":"xray","xrayUuid":"u"})";
    // The default port is not written into the profile when it is free; the key appears only after
    // a move.
    QTest::newRow("default port free: no key") << xray << QSet<int>() << -1 << QString();
    QTest::newRow("default port busy: the next one")
        << xray << QSet<int>{10808} << 10809 << "connect: socks port 10808 busy -> 10809";
    // Five ports are busy, 20000 to 20004, so the search goes up one at a time and stops at 20005.
    QTest::newRow("first free after a busy run")
        << R"({"protocol":"xray","xraySocksPort":20000})" << range(20000, 20004) << 20005
        << "connect: socks port 20000 busy -> 20005";
    // The search covers the wanted port and the 32 after it. When all are busy it keeps 20000, and
    // the log line still appears, naming the same port twice.
    QTest::newRow("all 33 busy keeps the first")
        << R"({"protocol":"xray","xraySocksPort":20000})" << range(20000, 20032) << 20000
        << "connect: socks port 20000 busy -> 20000";
    // 20000 + 32 = 20032 is the last candidate. Together with the row above, this fixes the end of
    // the search from both sides.
    QTest::newRow("the 32nd after it is still tried")
        << R"({"protocol":"xray","xraySocksPort":20000})" << range(20000, 20031) << 20032
        << "connect: socks port 20000 busy -> 20032";
    // There is no protocol key here, and the private key beside the uuid does not turn the profile
    // into another kind.
    QTest::newRow("a uuid alone counts as xray") << R"({"xrayUuid":"u","privateKey":"k"})" << QSet<int>{10808}
                                                 << 10809 << "connect: socks port 10808 busy -> 10809";
    // The text cannot be read as a port, so the search starts from 10808 and writes a number in
    // its place.
    QTest::newRow("not a number reads as the default")
        << R"({"protocol":"xray","xraySocksPort":"abc"})" << QSet<int>{10808} << 10809
        << "connect: socks port 10808 busy -> 10809";
    QTest::newRow("other protocols are left alone")
        << R"({"privateKey":"k"})" << QSet<int>{10808} << -1 << QString();
}

void TestProfileMerge::socksPort()
{
    QFETCH(QString, profile);
    QFETCH(QSet<int>, busy);
    QFETCH(int, port);
    QFETCH(QString, log);
    writeStore({});
    QStringList lines;
    const QJsonObject out = merged(json(profile.toUtf8()), {}, busy, &lines);
    if (port < 0)
        QVERIFY(!out.contains("xraySocksPort"));
    else
        QCOMPARE(out.value("xraySocksPort").toInt(), port);
    // Exactly one line is logged when the wanted port is busy, and none otherwise.
    QCOMPARE(lines, log.isEmpty() ? QStringList() : QStringList{log});
}

void TestProfileMerge::loopbackProbe()
{
    QTcpServer holder;
    // Port 0 lets the system pick a free port, which stays taken for as long as holder is in
    // scope.
    QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
    QVERIFY(!loopbackPortFree(holder.serverPort()));
    // Ports run from 1 to 65535. Both neighbours of that range must be refused; 65536 cut to 16
    // bits would become 0, which a bind accepts as "any port".
    QVERIFY(!loopbackPortFree(0));
    QVERIFY(!loopbackPortFree(65536));

    // The merge's own probe moves off the held port.
    writeStore({});
    QJsonObject profile{{"protocol", "xray"}, {"xraySocksPort", int(holder.serverPort())}};
    QStringList lines;
    // portFree is left as constructed, unlike in merged(), so real sockets are probed.
    MergeEnvironment env;
    env.bootLog = [&](const QString& line) { lines << line; };
    mergeConnectionSettings(profile, readConnectionSettings({}), env);
    // The exact port is not compared, because the next ones may be in use on this machine.
    QVERIFY(profile.value("xraySocksPort").toInt() != int(holder.serverPort()));
    QCOMPARE(lines.size(), 1);
}

QTEST_GUILESS_MAIN(TestProfileMerge)
#include "test-profile-merge.moc"
