// Export texts: exact .ovpn, .conf, vless:// and Xray JSON texts, and round trips
// through the matching importers.
#include "gui/profiles/export-texts.h"
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/ovpn-import.h"
#include "gui/profiles/share-link-parsers.h"
#include "gui/profiles/wg-conf-import.h"
#include "tests/gui/profiles/profile-fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using OrvoTest::json;

namespace {

const char* const kOvpnHead = "client\ndev ORVO-OVPN\ndev-type tun\n";
const char* const kOvpnMiddle =
    "resolv-retry infinite\nnobind\npersist-key\npersist-tun\nremote-cert-tls server\n"
    "verify-x509-name orvo-server name\ndata-ciphers AES-256-GCM\nauth SHA256\n"
    "tun-mtu 1420\nverb 3\n";

QString ovpnText(const char* protoAndRemote, const char* blocks)
{
    return QString::fromLatin1(kOvpnHead) + QLatin1String(protoAndRemote) + QLatin1String(kOvpnMiddle) +
           QLatin1String(blocks);
}

const char* const kWgProfile = R"({"privateKey":"cHJpdg==","deviceIpv4Address":"10.8.2.7/32",
    "primaryDnsServer":"1.1.1.1","serverIpv4AddrIn":"vpn.example.org","serverPort":"51820","deviceMTU":1380,
    "Jc":4,"Jmin":"40","Jmax":70,"S1":15,"S2":92,"S3":9,"H1":"100-200","H2":2345,"H3":"7","I1":"<b 0x01>",
    "serverPublicKey":"cHVi","serverPskKey":"cHNr","persistentKeepalive":"25"})";

const char* const kReality =
    R"({"xrayUuid":"11111111-2222-3333-4444-555555555555","serverIpv4AddrIn":"vpn.example.org",
    "xrayServerPort":8443,"xrayFlow":"","xraySni":"www.example.com","xrayPublicKey":"PUB+KEY/x","xrayShortId":"ab12",
    "xraySocksPort":2080,"xrayProtocol":"vmess"})";

} // namespace

class TestExportTexts : public QObject
{
    Q_OBJECT

private slots:
    void ovpn_data();
    void ovpn();
    void wgConf_data();
    void wgConf();
    void vlessLink_data();
    void vlessLink();
    void xrayJson();
    void roundTrips();
};

void TestExportTexts::ovpn_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("text");

    QTest::newRow("udp with tls-auth")
        << json(R"({"ovpnTransport":"udp","ovpnServerPort":1194,"xrayServerPort":443,
        "serverIpv4AddrIn":"o.example","ovpnCaCert":"\nCA\n","ovpnClientCert":"CERT","ovpnClientKey":" KEY ",
        "ovpnTaKey":"\nTA\n"})")
        << ovpnText("proto udp\nremote o.example 1194\n",
                    "<ca>\nCA\n</ca>\n<cert>\nCERT\n</cert>\n<key>\nKEY\n</key>\n"
                    "<tls-auth>\nTA\n</tls-auth>\nkey-direction 1\n");
    QTest::newRow("UDP capitals is tcp on the xray port")
        << json(R"({"ovpnTransport":"UDP","ovpnServerPort":1194,
        "xrayServerPort":443,"serverIpv4AddrIn":"o.example","ovpnTaKey":"   "})")
        << ovpnText("proto tcp\nremote o.example 443\n",
                    "<ca>\n\n</ca>\n<cert>\n\n</cert>\n<key>\n\n</key>\n");
    QTest::newRow("port as text gives 0")
        << json(R"({"ovpnTransport":"udp","ovpnServerPort":"1194"})")
        << ovpnText("proto udp\nremote  0\n", "<ca>\n\n</ca>\n<cert>\n\n</cert>\n<key>\n\n</key>\n");
}

void TestExportTexts::ovpn()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QString, text);
    QCOMPARE(buildNativeOvpn(profile), text);
}

void TestExportTexts::wgConf_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<bool>("awgLines");
    QTest::addColumn<QString>("text");

    const QString peer =
        "\n[Peer]\nPublicKey = cHVi\nEndpoint = vpn.example.org:51820\nAllowedIPs = 0.0.0.0/0\n"
        "PresharedKey = cHNr\nPersistentKeepalive = 25\n";
    const QString iface =
        "[Interface]\nPrivateKey = cHJpdg==\nAddress = 10.8.2.7/32\nDNS = 1.1.1.1\nMTU = 1380\n";
    QTest::newRow("wireguard") << json(kWgProfile) << false << iface + peer;
    // A header range gives its lower bound; a header held as a number is written as that number.
    QTest::newRow("owg")
        << json(kWgProfile) << true
        << iface +
               "Jc = 4\nJmin = 40\nJmax = 70\nS1 = 15\nS2 = 92\nH1 = 100\nH2 = 2345\nH3 = 7\n"
               "H4 = \n" +
               peer;
    QTest::newRow("empty")
        << QJsonObject() << true
        << "[Interface]\nPrivateKey = \nAddress = \nJc = 0\nJmin = 0\nJmax = 0\nS1 = 0\nS2 = 0\n"
           "H1 = \nH2 = \nH3 = \nH4 = \n\n[Peer]\nPublicKey = \nEndpoint = :0\n"
           "AllowedIPs = 0.0.0.0/0\n";
}

void TestExportTexts::wgConf()
{
    QFETCH(QJsonObject, profile);
    QFETCH(bool, awgLines);
    QFETCH(QString, text);
    QCOMPARE(buildNativeWgConf(profile, awgLines), text);
}

void TestExportTexts::vlessLink_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("link");

    QTest::newRow("reality, default flow, encoded name")
        << json(kReality) << "Мой сервер"
        << "vless://"
           "11111111-2222-3333-4444-555555555555@vpn.example.org:8443?type=tcp&security=reality&encryption="
           "none"
           "&flow=xtls-rprx-vision&sni=www.example.com&fp=chrome&pbk=PUB+KEY/x&sid=ab12"
           "#%D0%9C%D0%BE%D0%B9%20%D1%81%D0%B5%D1%80%D0%B2%D0%B5%D1%80";
    QTest::newRow("ipv6, text port, empty sid")
        << json(R"({"xrayUuid":"u","serverIpv4AddrIn":"2001:db8::1","xrayServerPort":"443","xrayFlow":"f"})")
        << "Server 1"
        << "vless://"
           "u@[2001:db8::1]:0?type=tcp&security=reality&encryption=none&flow=f&sni=&fp=chrome&pbk=&sid="
           "#Server%201";
}

void TestExportTexts::vlessLink()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QString, name);
    QFETCH(QString, link);
    QCOMPARE(buildVlessLink(profile, name), link);
}

void TestExportTexts::xrayJson()
{
    const QJsonObject expected = json(R"({
        "inbounds":[{"listen":"127.0.0.1","port":10808,"protocol":"socks"}],
        "outbounds":[{"protocol":"vless",
            "settings":{"vnext":[{"address":"vpn.example.org","port":8443,
                "users":[{"id":"11111111-2222-3333-4444-555555555555","encryption":"none","flow":"xtls-rprx-vision"}]}]},
            "streamSettings":{"network":"tcp","security":"reality",
                "realitySettings":{"serverName":"www.example.com","fingerprint":"chrome","publicKey":"PUB+KEY/x",
                    "shortId":"ab12"}}}]})");
    const QString text = buildXrayJson(json(kReality));
    QCOMPARE(text, QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Indented)));
}

void TestExportTexts::roundTrips()
{
    QJsonObject back;
    QString error;

    const QJsonObject wg = json(kWgProfile);
    QVERIFY(parseWgConf(buildNativeWgConf(wg, true), back, error));
    for (const char* key : {"privateKey", "deviceIpv4Address", "primaryDnsServer", "serverPublicKey",
                            "serverIpv4AddrIn", "serverPskKey", "persistentKeepalive"})
        QCOMPARE(back.value(key), wg.value(key));
    QCOMPARE(back.value("serverPort").toInt(), 51820);
    QCOMPARE(back.value("deviceMTU").toString(), QStringLiteral("1380"));
    QCOMPARE(back.value("Jmin").toInt(), 40);
    QCOMPARE(back.value("H2").toInt(), 2345);

    back = {};
    const QJsonObject ovpn =
        json(R"({"ovpnTransport":"udp","ovpnServerPort":1194,"serverIpv4AddrIn":"o.example",
        "ovpnCaCert":"-----BEGIN-----\nA\n-----END-----","ovpnClientCert":"B","ovpnClientKey":"C","ovpnTaKey":"T"})");
    QVERIFY(parseOvpnConfig(buildNativeOvpn(ovpn), back, error));
    for (const char* key : {"ovpnTransport", "ovpnServerPort", "serverIpv4AddrIn", "ovpnCaCert",
                            "ovpnClientCert", "ovpnClientKey"})
        QCOMPARE(back.value(key), ovpn.value(key));

    back = {};
    const QJsonObject reality = json(kReality);
    QVERIFY(parseConfig(buildVlessLink(reality, "Home"), back, error));
    for (const char* key :
         {"xrayUuid", "serverIpv4AddrIn", "xrayServerPort", "xrayPublicKey", "xraySni", "xrayShortId"})
        QCOMPARE(back.value(key), reality.value(key));
    QCOMPARE(back.value("xrayFlow").toString(), QStringLiteral("xtls-rprx-vision"));

    // The Xray document has no importer; its members carry the same values back.
    const QJsonObject outbound = QJsonDocument::fromJson(buildXrayJson(reality).toUtf8())
                                     .object()
                                     .value("outbounds")
                                     .toArray()
                                     .at(0)
                                     .toObject();
    const QJsonObject vnext = outbound.value("settings").toObject().value("vnext").toArray().at(0).toObject();
    const QJsonObject realitySettings =
        outbound.value("streamSettings").toObject().value("realitySettings").toObject();
    QCOMPARE(vnext.value("address"), reality.value("serverIpv4AddrIn"));
    QCOMPARE(vnext.value("port"), reality.value("xrayServerPort"));
    QCOMPARE(vnext.value("users").toArray().at(0).toObject().value("id"), reality.value("xrayUuid"));
    QCOMPARE(realitySettings.value("publicKey"), reality.value("xrayPublicKey"));
    QCOMPARE(realitySettings.value("shortId"), reality.value("xrayShortId"));
    QCOMPARE(realitySettings.value("serverName"), reality.value("xraySni"));

    // A non-VLESS profile still exports as Reality, which the reader refuses without a key.
    QVERIFY(!parseVlessLink(buildVlessLink(json(R"({"xrayUuid":"u","serverIpv4AddrIn":"h"})"), "x"), back,
                            error));
    QCOMPARE(error, QStringLiteral("vless: reality link without pbk"));
}

QTEST_GUILESS_MAIN(TestExportTexts)
#include "test-export-texts.moc"
