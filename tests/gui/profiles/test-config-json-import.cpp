// Own profile JSON and container exports to profiles: fixture or inline text to the exact profile or error.
#include "gui/profiles/config-json-import.h"
#include "tests/gui/profiles/profile-fixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using OrvoTest::fixture;
using OrvoTest::json;

namespace {

// A container export holding one container whose last_config is `lastConfig`.
QString exportOf(const char* name, const char* section, const QJsonValue& lastConfig)
{
    // Name and section are separate arguments, so a row can pair a known section with a container
    // name that is not recognized.
    const QJsonObject container{{"container", name}, {section, QJsonObject{{"last_config", lastConfig}}}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"containers", QJsonArray{container}}}).toJson());
}

QString xrayExport(const char* lastConfig)
{
    // The config goes in as a JSON string, not as a nested object, so the importer has to parse
    // JSON a second time to reach its keys.
    return exportOf("xray", "xray", QString::fromUtf8(lastConfig));
}

// Serves as both input and expected result in the first row, so the keys beyond the connection
// data, such as plane_awg and killSwitchEnabled, must come through untouched.
const char* const kOwn = R"({"privateKey":"k","serverPublicKey":"p","serverIpv4AddrIn":"h","serverPort":"1",
    "plane_awg":{"Jc":1},"awgInstalled":true,"serverName":"Mine","killSwitchEnabled":false})";

} // namespace

class TestConfigJsonImport : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
};

void TestConfigJsonImport::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonObject>("expected");
    // An empty error marks a row that must succeed. Rows with an error carry an empty expected
    // object, which reads() does not compare.
    QTest::addColumn<QString>("error");

    QTest::newRow("own profile, copied whole") << QString::fromUtf8(kOwn) << json(kOwn) << QString();
    // The same three keys as in kOwn but no serverPort: that alone is enough for the text not to
    // count as an own profile.
    QTest::newRow("own profile without serverPort")
        << R"({"privateKey":"k","serverPublicKey":"p","serverIpv4AddrIn":"h"})" << QJsonObject()
        << "config: unrecognized JSON export";
    QTest::newRow("backup document") << R"({"version":1,"servers":[]})" << QJsonObject()
                                     << "config: unrecognized JSON export";
    // The part in brackets is Qt's own parse error text. In the next row the array is valid JSON,
    // so Qt reports no error, yet it is still refused for not being an object.
    QTest::newRow("broken json") << "{\"a\":" << QJsonObject()
                                 << "config: not a JSON object (unterminated object)";
    QTest::newRow("array") << "[1]" << QJsonObject() << "config: not a JSON object (no error occurred)";

    // The .conf's OWG lines (numbers) win over the copied values; I1 and the header keys come
    // from the copy; the profile carries no protocol key.
    QTest::newRow("awg container") << fixture("export-awg.json") << json(R"({
        "Jc":5,"H1":10,"I1":"<b 0x01>","random_trailers":true,
        "header_protection_key":"0000000000000000000000000000000000000000000000000000000000000000",
        "privateKey":"a2V5","serverPublicKey":"cGVlcg==","serverIpv4AddrIn":"awg.example","serverPort":443,
        "deviceIpv4Address":"10.8.2.9/32"})")
                                   << QString();
    // A failed container leaves none of its keys behind; site wins over host; an empty short_id
    // and a missing flow give no xrayShortId and the default flow.
    QTest::newRow("broken awg then xray") << fixture("export-awg-broken-then-xray.json") << json(R"({
        "protocol":"xray","serverIpv4AddrIn":"site.example","xrayServerPort":8443,"xrayUuid":"U",
        "xrayPublicKey":"PK","xraySni":"sni.example","xrayFlow":"xtls-rprx-vision","primaryDnsServer":"1.1.1.1"})")
                                          << QString();
    // A port given as text is not converted: "8443" gives the default 443. An empty flow leaves
    // xrayFlow out, while a missing flow, in the row above, gets the default value.
    QTest::newRow("xray port text, empty flow")
        << xrayExport(R"({"host":"h","port":"8443","uuid":"U","public_key":"K","flow":""})")
        << json(R"({"protocol":"xray","serverIpv4AddrIn":"h","xrayServerPort":443,"xrayUuid":"U",
        "xrayPublicKey":"K","primaryDnsServer":"1.1.1.1"})")
        << QString();
    // Here last_config is the plain config text, not JSON. The remote line is split into host and
    // port, and each block loses its tags and the line breaks around its content.
    QTest::newRow("openvpn container")
        << exportOf("openvpn", "openvpn",
                    "remote o.example 1194\n<ca>\nA\n</ca>\n<cert>\nB\n</cert>\n<key>\nC\n</key>")
        << json(
               R"({"protocol":"openvpn","serverIpv4AddrIn":"o.example","ovpnServerPort":1194,"ovpnCaCert":"A",
        "ovpnClientCert":"B","ovpnClientKey":"C","primaryDnsServer":"1.1.1.1"})")
        << QString();
    QTest::newRow("empty containers")
        << R"({"containers":[]})" << QJsonObject() << "config: unrecognized JSON export";
    // The container's name decides, not its section: an awg section is present, but under this
    // name it is never read, so the error is "not found" and not one about its last_config.
    QTest::newRow("unknown container") << exportOf("Vpnbox-AWG", "awg", "{}") << QJsonObject()
                                       << "vpnbox: no awg/xray/openvpn container found";
    // Text that does not parse as JSON is reported the same way as an empty last_config. In the
    // next row the JSON is fine, so the failure comes from the conf inside it and carries that
    // parser's message.
    QTest::newRow("awg last_config not json")
        << exportOf("vpnbox-wg", "awg", "[Interface]") << QJsonObject() << "config: empty awg last_config";
    QTest::newRow("awg broken conf") << exportOf("vpnbox-wireguard", "awg", R"({"config":"[Peer]"})")
                                     << QJsonObject()
                                     << "wg conf: need PrivateKey, [Peer] PublicKey and Endpoint";
    // Empty text is caught before the config is parsed; the "client" of the next row gets further
    // and fails on the missing blocks.
    QTest::newRow("openvpn empty") << exportOf("vpnbox-openvpn", "openvpn", "") << QJsonObject()
                                   << "vpnbox: empty openvpn last_config";
    QTest::newRow("openvpn broken") << exportOf("openvpn", "openvpn", "client") << QJsonObject()
                                    << "ovpn: <ca>/<cert>/<key> PEM blocks are required";
    // The site stands in for the host and a uuid is present, so only public_key is missing, though
    // the message names all three.
    QTest::newRow("xray lacks key") << xrayExport(R"({"site":"s","uuid":"U"})") << QJsonObject()
                                    << "vpnbox: xray last_config lacks host/uuid/public_key";
}

void TestConfigJsonImport::reads()
{
    QFETCH(QString, text);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, error);
    // No row means to pass empty text, so this stops a row whose fixture yielded nothing before
    // its result can be mistaken for a parser error.
    QVERIFY(!text.isEmpty());
    QJsonObject profile;
    QString got;
    // The return value and the error text must agree: true goes with an empty error, false with
    // the exact message.
    QCOMPARE(parseConfigJson(text, profile, got), error.isEmpty());
    QCOMPARE(got, error);
    // The whole object is compared, so an extra key, such as an empty xrayShortId, fails just as a
    // missing one does.
    if (error.isEmpty()) QCOMPARE(profile, expected);
}

QTEST_GUILESS_MAIN(TestConfigJsonImport)
#include "test-config-json-import.moc"
