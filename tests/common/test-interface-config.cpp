/*
 * Pins how a JSON profile becomes an InterfaceConfig: which value each odd input reads as, which
 * message a bad profile gets, and that writing a config out and parsing it again loses nothing.
 * The table-driven tests build a profile, mostly by laying a few keys over a valid WireGuard one,
 * and pass it to parseInterfaceConfig. Reading rules are then checked through toJson, validation
 * through the error text. Because messages are compared word for word and some rows hold two
 * faults, both the wording and the order of the parser's checks are part of what is fixed here.
 */
#include "common/interface-config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <climits>

using OrvoProto::InterfaceConfig;

namespace {

QJsonObject json(const char* text)
{
    // Text that does not parse gives an empty object rather than a failure, so a typo in a literal
    // passed here shows up only as missing keys.
    return QJsonDocument::fromJson(text).object();
}

// A WireGuard-family profile that passes every rule.
QJsonObject wireguardProfile()
{
    return json(R"({"privateKey":"cHJpdg==","serverPublicKey":"cHVi","serverPort":51820,
                    "deviceIpv4Address":"10.8.0.2/32","serverIpv4AddrIn":"203.0.113.5"})");
}

// Keys in extra replace those of the base, which is how a row blanks or breaks one field of the
// valid profile. The merge is shallow: an array or object value is replaced whole. The base is
// taken by value, so the caller's object stays as it was.
QJsonObject merged(QJsonObject base, const QJsonObject& extra)
{
    for (auto it = extra.begin(); it != extra.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

} // namespace

class TestInterfaceConfig : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void readRules_data();
    void readRules();
    void validation_data();
    void validation();
    void listsAndCodes();
    void roundTrip();
};

void TestInterfaceConfig::defaults()
{
    InterfaceConfig c;
    QString error;
    // An empty object fails on the first required key, yet the config must still equal a default
    // one, so a failed parse of nothing leaves no half-set fields behind.
    QVERIFY(!OrvoProto::parseInterfaceConfig(QJsonObject(), &c, &error));
    QCOMPARE(error, QStringLiteral("privateKey is required"));
    QCOMPARE(c, InterfaceConfig());
    QCOMPARE(c.deviceMTU, 1420);
    QCOMPARE(c.xrayServerPort, 443);
    QCOMPARE(c.xraySocksPort, 10808);
    QCOMPARE(c.ovpnTransport, QStringLiteral("tcp"));
    QVERIFY(c.killSwitchEnabled);
}

// Each row: extra keys on a valid profile, the field to look at, what it must read.
void TestInterfaceConfig::readRules_data()
{
    // The extra keys must leave the profile valid, because readRules demands a successful parse
    // before it looks at the field.
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // Low values are raised to 1280 instead of being refused. Text is converted first, so "1500"
    // gives 1500, while "big" converts to 0 and is then raised to 1280. Null and a missing key
    // skip this and give the default 1420.
    QTest::newRow("mtu number below floor") << R"({"deviceMTU":1000})"
                                            << "deviceMTU" << QVariant(1280);
    QTest::newRow("mtu as text") << R"({"deviceMTU":"1500"})"
                                 << "deviceMTU" << QVariant(1500);
    QTest::newRow("mtu null") << R"({"deviceMTU":null})"
                              << "deviceMTU" << QVariant(1420);
    QTest::newRow("mtu missing") << R"({})"
                                 << "deviceMTU" << QVariant(1420);
    QTest::newRow("mtu not a number") << R"({"deviceMTU":"big"})"
                                      << "deviceMTU" << QVariant(1280);
    // Zero, as number or text, means the default port 443, but -5 is kept. It gets through here
    // since the WireGuard rules do not look at the xray port; the xray rows of the validation
    // table show it being refused.
    QTest::newRow("xray port zero") << R"({"xrayServerPort":0})"
                                    << "xrayServerPort" << QVariant(443);
    QTest::newRow("xray port text zero") << R"({"xrayServerPort":"0"})"
                                         << "xrayServerPort" << QVariant(443);
    QTest::newRow("xray port negative kept") << R"({"xrayServerPort":-5})"
                                             << "xrayServerPort" << QVariant(-5);
    QTest::newRow("port truncates") << R"({"serverPort":443.9})"
                                    << "serverPort" << QVariant(443);
    // 1e12 does not fit an int and must read as INT_MIN, not as a wrapped or clipped positive
    // number.
    QTest::newRow("port out of int range") << R"({"xrayAlterId":1e12})"
                                           << "xrayAlterId" << QVariant(INT_MIN);
    QTest::newRow("port bool is zero") << R"({"xrayAlterId":true})"
                                       << "xrayAlterId" << QVariant(0);
    // This field is text only: the number 25 is dropped and leaves an empty string, while "25" is
    // kept as it is.
    QTest::newRow("keepalive number ignored") << R"({"persistentKeepalive":25})"
                                              << "persistentKeepalive" << QVariant(QString());
    QTest::newRow("keepalive text") << R"({"persistentKeepalive":"25"})"
                                    << "persistentKeepalive" << QVariant(QStringLiteral("25"));
    // A key that is present counts as true only if it is a real JSON boolean true, so even the
    // text "true" and null switch it off. Only leaving the key out gives the default, true.
    QTest::newRow("kill switch text false") << R"({"killSwitchEnabled":"false"})"
                                            << "killSwitchEnabled" << QVariant(false);
    QTest::newRow("kill switch text true") << R"({"killSwitchEnabled":"true"})"
                                           << "killSwitchEnabled" << QVariant(false);
    QTest::newRow("kill switch null") << R"({"killSwitchEnabled":null})"
                                      << "killSwitchEnabled" << QVariant(false);
    QTest::newRow("kill switch missing") << R"({})"
                                         << "killSwitchEnabled" << QVariant(true);
    // Unlike the other flags, this one also accepts the text "true", in exactly that case; "True"
    // and the number 1 read as false.
    QTest::newRow("trailers text true") << R"({"random_trailers":"true"})"
                                        << "random_trailers" << QVariant(true);
    QTest::newRow("trailers text True") << R"({"random_trailers":"True"})"
                                        << "random_trailers" << QVariant(false);
    QTest::newRow("trailers number") << R"({"random_trailers":1})"
                                     << "random_trailers" << QVariant(false);
    QTest::newRow("flag text") << R"({"proxyOnly":"true"})"
                               << "proxyOnly" << QVariant(false);
    QTest::newRow("H1 number") << R"({"H1":5})"
                               << "H1" << QVariant(QStringLiteral("5"));
    // The result "1" alone cannot tell cutting off the fraction from falling back to a default.
    // The H3 row settles it: 7.25 reads as "3", not "7", so a fraction is dropped in favour of the
    // field's default.
    QTest::newRow("H1 fraction") << R"({"H1":1.5})"
                                 << "H1" << QVariant(QStringLiteral("1"));
    QTest::newRow("H3 fraction") << R"({"H3":7.25})"
                                 << "H3" << QVariant(QStringLiteral("3"));
    QTest::newRow("text or default") << R"({"xrayFlow":""})"
                                     << "xrayFlow" << QVariant(QStringLiteral("xtls-rprx-vision"));
    // The match is case-sensitive, and a value that is not recognised becomes tcp without an
    // error.
    QTest::newRow("transport UDP capitals") << R"({"ovpnTransport":"UDP"})"
                                            << "ovpnTransport" << QVariant(QStringLiteral("tcp"));
    QTest::newRow("transport udp") << R"({"ovpnTransport":"udp"})"
                                   << "ovpnTransport" << QVariant(QStringLiteral("udp"));
}

void TestInterfaceConfig::readRules()
{
    QFETCH(QString, extra);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    InterfaceConfig c;
    QString error;
    const bool ok = OrvoProto::parseInterfaceConfig(
        merged(wireguardProfile(), QJsonDocument::fromJson(extra.toUtf8()).object()), &c, &error);
    QVERIFY2(ok, qPrintable(error));
    // Reading through toJson lets a row name its field as a string, and so also relies on the key
    // being written under the same name. QVariant compares numbers by value, so an int in the
    // table matches whatever numeric type the JSON value turns into.
    QCOMPARE(c.toJson().value(field).toVariant(), expected);
}

void TestInterfaceConfig::validation_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("wireguardBase");
    QTest::addColumn<QString>("message"); // empty: passes

    // Rows made with wg are laid over the valid WireGuard profile, so only the keys given can
    // cause the message. Rows made with raw are the whole profile, and need every key that the
    // checks before the tested one ask for.
    auto wg = [](const char* name, const char* extra, const char* message) {
        QTest::newRow(name) << QString::fromUtf8(extra) << true << QString::fromUtf8(message);
    };
    auto raw = [](const char* name, const char* profile, const char* message) {
        QTest::newRow(name) << QString::fromUtf8(profile) << false << QString::fromUtf8(message);
    };

    wg("complete", "{}", "");
    wg("no public key", R"({"serverPublicKey":""})", "serverPublicKey is required");
    wg("port zero", R"({"serverPort":0})", "serverPort is out of range");
    wg("port high", R"({"serverPort":65536})", "serverPort is out of range");
    wg("no device address", R"({"deviceIpv4Address":""})", "at least one device address is required");
    wg("ipv6 device only", R"({"deviceIpv4Address":"","deviceIpv6Address":"fd00::2/128"})", "");
    wg("no server address", R"({"serverIpv4AddrIn":""})", "at least one server address is required");
    wg("Jc high", R"({"Jc":129})", "Jc is out of range (0..128)");
    wg("Jmax high", R"({"Jmax":1281})", "Jmin/Jmax are out of range (0..1280)");
    wg("Jmin negative", R"({"Jmin":-1})", "Jmin/Jmax are out of range (0..1280)");
    // Order matters only when Jc is above zero: 50 and 10 are reversed here and still pass, while
    // the next row has the same pair with Jc 3 and fails.
    wg("J order needs Jc", R"({"Jc":0,"Jmin":50,"Jmax":10})", "");
    wg("J order", R"({"Jc":3,"Jmin":50,"Jmax":10})", "Jmin must not exceed Jmax");
    wg("S high", R"({"S3":4001})", "S1..S4 are out of range (0..4000)");
    wg("H reversed", R"({"H3":"10-5"})", "H3 is not a valid range");
    wg("H three parts", R"({"H2":"1-2-3"})", "H2 is not a valid range");
    wg("H trailing dash", R"({"H4":"7-"})", "H4 is not a valid range");
    // 4294967296 is one more than the largest unsigned 32-bit number; the row below shows that the
    // largest itself is accepted.
    wg("H too big", R"({"H1":"4294967296"})", "H1 is not a valid range");
    wg("H max ok", R"({"H1":"4294967295","H2":"5","H3":"6","H4":"7"})", "");
    wg("H overlap", R"({"H1":"5","H2":"5-9"})", "H1..H4 ranges must not overlap");
    // Only H1 is given, so the clash is with a default of one of the others. A profile that sets
    // some H values is checked against the defaults of the rest.
    wg("H default overlap", R"({"H1":"2"})", "H1..H4 ranges must not overlap");
    // Both ends belong to a range, so 100-200 and 201-300 are neighbours without overlapping,
    // while "5" and "5-9" above share the value 5.
    wg("H ranges apart", R"({"H1":"100-200","H2":"201-300","H3":"1000","H4":"5000-6000"})", "");
    wg("protection needs S", R"({"header_protection_key":"k","S1":12,"S2":11,"S3":12,"S4":12})",
       "S2 must be >= 12 to use header protection");
    wg("protection ok", R"({"header_protection_key":"k","S1":12,"S2":12,"S3":12,"S4":40})", "");
    // The protocol name is case-sensitive, and capitals fall through to the WireGuard rules, which
    // this profile meets. Taken as xray it would fail for want of xrayUuid.
    wg("XRAY capitals is wireguard", R"({"protocol":"XRAY"})", "");
    wg("sites mode range", R"({"splitTunnelSitesMode":3})", "splitTunnelSitesMode must be 0, 1 or 2");
    wg("sites mode empty", R"({"splitTunnelSitesMode":1})",
       "splitTunnelSitesMode is set but splitTunnelSites is empty");
    // For apps the empty list is checked before the range, so -1 with no apps reports the list.
    // For sites it is the other way round, as the "sites range before empty" row shows. That is
    // why the next row must supply an app to reach the range message.
    wg("apps mode negative empty", R"({"splitTunnelMode":-1})",
       "splitTunnelMode is set but splitTunnelApps is empty");
    wg("apps mode range", R"({"splitTunnelMode":3,"splitTunnelApps":["a.exe"]})",
       "splitTunnelMode must be 0, 1 or 2");
    wg("geo code", R"({"geoDirectCategories":["ru","cn_x"]})",
       "geoDirectCategories code must be lowercase [a-z0-9-]: cn_x");
    wg("dns exception ipv6", R"({"killSwitchDnsExceptions":["1.1.1.1","2606:4700::1111"]})",
       "killSwitchDnsExceptions: '2606:4700::1111' is not an IPv4 address");
    wg("dns exception short", R"({"killSwitchDnsExceptions":["10.1"]})",
       "killSwitchDnsExceptions: '10.1' is not an IPv4 address");

    // Two faults at once: the earlier check in the parse or branch order speaks.
    wg("sites range before empty", R"({"splitTunnelSitesMode":-1})",
       "splitTunnelSitesMode must be 0, 1 or 2");
    wg("sites before geo", R"({"splitTunnelSitesMode":3,"geoDirectCategories":["a_b"]})",
       "splitTunnelSitesMode must be 0, 1 or 2");
    wg("geo before apps", R"({"geoDirectCategories":["a_b"],"splitTunnelMode":1})",
       "geoDirectCategories code must be lowercase [a-z0-9-]: a_b");
    wg("apps before dns exceptions", R"({"splitTunnelMode":1,"killSwitchDnsExceptions":["x"]})",
       "splitTunnelMode is set but splitTunnelApps is empty");
    // Exceptions are checked while the lists are being read, before the required fields are
    // validated, so a bad exception hides the missing private key.
    wg("parser before validator", R"({"killSwitchDnsExceptions":["x"],"privateKey":""})",
       "killSwitchDnsExceptions: 'x' is not an IPv4 address");
    wg("key before port", R"({"privateKey":"","serverPort":0})", "privateKey is required");
    wg("Jc before J range", R"({"Jc":200,"Jmin":-1})", "Jc is out of range (0..128)");
    wg("J range before order", R"({"Jc":3,"Jmin":1300,"Jmax":10})", "Jmin/Jmax are out of range (0..1280)");
    wg("S before H", R"({"S1":5000,"H1":"x"})", "S1..S4 are out of range (0..4000)");
    // H1 "2" overlaps a default and H3 is unreadable. The message names H3, so all four values
    // must be read before any two are compared.
    wg("every H read before overlap", R"({"H1":"2","H3":"x"})", "H3 is not a valid range");
    wg("overlap before protection", R"({"H1":"2","header_protection_key":"k"})",
       "H1..H4 ranges must not overlap");
    // S1 to S4 are tried in order and the first one under 12 is named: 11 for S1 speaks before the
    // shorter 3 for S2.
    wg("protection names first short S", R"({"header_protection_key":"k","S1":11,"S2":3})",
       "S1 must be >= 12 to use header protection");

    raw("xray no address", R"({"protocol":"xray","xrayUuid":"u"})", "xray server address is required");
    raw("xray address before port", R"({"protocol":"xray","xrayServerPort":-5})",
        "xray server address is required");
    raw("xray port", R"({"protocol":"xray","xrayServerAddress":"h","xrayServerPort":-5,"xrayUuid":"u"})",
        "xrayServerPort is out of range");
    raw("xray socks port",
        R"({"protocol":"xray","xrayServerAddress":"h","xraySocksPort":70000,"xrayUuid":"u"})",
        "xraySocksPort is out of range");
    raw("xray vless uuid", R"({"protocol":"xray","xrayServerAddress":"h"})", "xrayUuid is required");
    // A public key is what turns Reality on and makes the server name required. The next row has
    // neither and passes; it also shows that serverIpv4AddrIn will do in place of
    // xrayServerAddress.
    raw("xray reality sni",
        R"({"protocol":"xray","xrayServerAddress":"h","xrayUuid":"u","xrayPublicKey":"p"})",
        "xraySni is required for Reality");
    raw("xray vless ok", R"({"protocol":"xray","serverIpv4AddrIn":"h","xrayUuid":"u"})", "");
    raw("xray vmess", R"({"protocol":"xray","xrayServerAddress":"h","xrayProtocol":"vmess"})",
        "xrayUuid is required for vmess");
    raw("xray trojan", R"({"protocol":"xray","xrayServerAddress":"h","xrayProtocol":"trojan"})",
        "xrayPassword is required");
    raw("xray shadowsocks", R"({"protocol":"xray","xrayServerAddress":"h","xrayProtocol":"shadowsocks"})",
        "xrayPassword is required");
    raw("xray hysteria", R"({"protocol":"xray","xrayServerAddress":"h","xrayProtocol":"hysteria"})",
        "hysteria auth (xrayPassword) is required");
    raw("xray hysteria ok",
        R"({"protocol":"xray","xrayServerAddress":"h","xrayProtocol":"hysteria","xrayPassword":"p"})", "");

    // The three certificate texts are shared by the ovpn rows, so that each of them gets past the
    // certificate check.
    const char* ovpnCerts = R"("ovpnCaCert":"ca","ovpnClientCert":"cert","ovpnClientKey":"key")";
    // Extra is pasted in just before the closing brace, so it must be empty or start with a comma.
    // The two-argument arg() fills both places in one pass, so a percent sign inside the pasted
    // text is not taken for another place.
    auto ovpn = [&](const char* name, const QString& extra, const char* message) {
        QTest::newRow(name) << QStringLiteral(R"({"protocol":"openvpn","serverIpv4AddrIn":"h",%1%2})")
                                   .arg(QString::fromUtf8(ovpnCerts), extra)
                            << false << QString::fromUtf8(message);
    };
    raw("openvpn no address", R"({"protocol":"openvpn"})", "openvpn server address is required");
    // The transport defaults to tcp, which runs over Reality, and those needs are checked before
    // the OpenVPN ports: the bad port -1 goes unreported while xrayUuid is missing. Rows about the
    // OpenVPN ports therefore choose udp.
    ovpn("openvpn reality before ports", R"(,"ovpnServerPort":-1)",
         "xrayUuid is required for the Reality transport");
    ovpn("openvpn tcp needs uuid", "", "xrayUuid is required for the Reality transport");
    ovpn("openvpn tcp needs reality", R"(,"xrayUuid":"u","xraySni":"s")",
         "xraySni and xrayPublicKey are required for Reality");
    // The server name and public key are missing too, so the row also fixes that the Reality port
    // is checked after the uuid but before those two.
    ovpn("openvpn tcp reality port", R"(,"xrayServerPort":-1,"xrayUuid":"u")",
         "xrayServerPort (Reality transport) is out of range");
    ovpn("openvpn tcp ok", R"(,"xrayUuid":"u","xraySni":"s","xrayPublicKey":"p")", "");
    ovpn("openvpn udp without reality", R"(,"ovpnTransport":"udp")", "");
    ovpn("openvpn udp port", R"(,"ovpnTransport":"udp","ovpnServerPort":70000)",
         "ovpnServerPort is out of range");
    ovpn("openvpn local port", R"(,"ovpnTransport":"udp","ovpnLocalPort":-2)",
         "ovpnLocalPort is out of range");
    raw("openvpn certs",
        R"({"protocol":"openvpn","serverIpv4AddrIn":"h","ovpnTransport":"udp","ovpnCaCert":"c"})",
        "ovpnCaCert/ovpnClientCert/ovpnClientKey are required");

    raw("ipsec no address", R"({"protocol":"ipsec","ipsecUser":"u","ipsecPass":"p"})",
        "ipsec server address is required");
    // One IPv6 address is enough to get past the address check, so the missing password is what
    // gets reported.
    raw("ipsec credentials", R"({"protocol":"ipsec","serverIpv6AddrIn":"2001:db8::1","ipsecUser":"u"})",
        "ipsecUser and ipsecPass are required");
    raw("ipsec ok", R"({"protocol":"ipsec","serverIpv4AddrIn":"h","ipsecUser":"u","ipsecPass":"p"})", "");
}

void TestInterfaceConfig::validation()
{
    QFETCH(QString, profile);
    QFETCH(bool, wireguardBase);
    QFETCH(QString, message);
    QJsonParseError parseError{};
    const QJsonObject extra = QJsonDocument::fromJson(profile.toUtf8(), &parseError).object();
    // A row with broken JSON would turn into an empty object and could fail, or even pass, for the
    // wrong reason; this stops it first.
    QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(parseError.errorString()));
    InterfaceConfig c;
    QString error;
    const bool ok = OrvoProto::parseInterfaceConfig(wireguardBase ? merged(wireguardProfile(), extra) : extra,
                                                    &c, &error);
    // Comparing the text before the result makes a failing row print the message it got. It also
    // requires that a successful parse leaves the error empty.
    QCOMPARE(error, message);
    QCOMPARE(ok, message.isEmpty());
}

void TestInterfaceConfig::listsAndCodes()
{
    InterfaceConfig c;
    QString error;
    // The apps may come as one comma-separated string, which is split, trimmed and rid of blanks,
    // but the same string for sites gives nothing. Codes are trimmed and lowercased before
    // duplicates go, so "RU" and "ru" end up as one "ru".
    QJsonObject p = merged(wireguardProfile(), json(R"({"splitTunnelApps":" a.exe , , b.exe ",
        "splitTunnelSites":" a.exe , , b.exe ","geoDirectCategories":["RU","ru"," cn ",""],
        "killSwitchDnsExceptions":[" 9.9.9.9 ",""]})"));
    QVERIFY2(OrvoProto::parseInterfaceConfig(p, &c, &error), qPrintable(error));
    QCOMPARE(c.splitTunnelApps, QStringList({"a.exe", "b.exe"}));
    QVERIFY(c.splitTunnelSites.isEmpty());
    QCOMPARE(c.geoDirectCategories, QStringList({"ru", "cn"}));
    QCOMPARE(c.killSwitchDnsExceptions, QStringList({"9.9.9.9"}));

    // A site list given as a string is no list, so mode 1 then finds it empty.
    InterfaceConfig d;
    p.insert("splitTunnelSitesMode", 1);
    QVERIFY(!OrvoProto::parseInterfaceConfig(p, &d, &error));
    QCOMPARE(error, QStringLiteral("splitTunnelSitesMode is set but splitTunnelSites is empty"));

    QCOMPARE(OrvoProto::jsonInt(json(R"({"n":"25"})"), "n"), 25);
    QCOMPARE(OrvoProto::jsonInt(json(R"({"n":"abc"})"), "n"), 0);
    QCOMPARE(OrvoProto::jsonInt(json(R"({"n":-7.9})"), "n"), -7);
    // The plain helper turns null into 0. The deviceMTU field, which must give 1420 for null,
    // therefore cannot rest on it alone.
    QCOMPARE(OrvoProto::jsonInt(json(R"({"n":null})"), "n"), 0);
}

void TestInterfaceConfig::roundTrip()
{
    InterfaceConfig c;
    QString error;
    QVERIFY2(OrvoProto::parseInterfaceConfig(
                 merged(wireguardProfile(), json(R"({"attempt":7,"H1":"10-20","geoDirectCategories":["de"],
                     "splitTunnelMode":2,"splitTunnelApps":["x.exe"],"killSwitchEnabled":false,"Jc":4,
                     "Jmin":10,"Jmax":50,"random_trailers":true,"xrayFlow":"none"})")),
                 &c, &error),
             qPrintable(error));
    const QJsonObject written = c.toJson();
    // The comparison below cannot notice a key that toJson leaves out if its field holds the
    // default, since parsing would fill that in again. The count does notice, so it has to change
    // along with the set of written keys.
    QCOMPARE(written.size(), 81);
    InterfaceConfig back;
    QVERIFY2(OrvoProto::parseInterfaceConfig(written, &back, &error), qPrintable(error));
    QCOMPARE(back, c);
}

QTEST_GUILESS_MAIN(TestInterfaceConfig)
#include "test-interface-config.moc"
