// The xray host's client configuration against golden files, its security
// rules, and a VMess link carried through to the configuration.
#include "common/interface-config.h"
#include "gui/profiles/share-link-parsers.h"
#include "service/backends/xray-client-config.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using OrvoProto::InterfaceConfig;

namespace {

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString fixture(const QString& name)
{
    return QStringLiteral(ORVO_TEST_DATA_DIR "/xray/") + name;
}

// The host the endpoint resolution would choose.
QString hostOf(const InterfaceConfig& p)
{
    return p.xrayServerAddress.isEmpty() ? p.serverIpv4AddrIn : p.xrayServerAddress;
}

QJsonObject proxyOutbound(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object().value("outbounds").toArray().at(0).toObject();
}

InterfaceConfig vmessProfile(const QString& tls)
{
    QJsonObject link{{"add", "192.0.2.10"}, {"port", 10086}, {"id", "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"}};
    if (!tls.isNull()) link.insert("tls", tls);
    QJsonObject json;
    QString error;
    const QString text = "vmess://" + QJsonDocument(link).toJson(QJsonDocument::Compact).toBase64();
    InterfaceConfig p;
    if (!parseVmessLink(text, json, error) || !OrvoProto::parseInterfaceConfig(json, &p, &error))
        qWarning() << "vmess link rejected:" << error;
    return p;
}

} // namespace

class TestXrayClientConfig : public QObject
{
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void realityKeyIgnoresTheFingerprintAndAnEmptyName();
    void securityRules_data();
    void securityRules();
    void profileTextStaysAValue();
    void vmessLinkRoundTrip_data();
    void vmessLinkRoundTrip();
};

void TestXrayClientConfig::golden_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"vless-reality", "vless-tls", "vmess-plain", "vmess-tls-ws", "trojan-ws-fragment", "trojan-reality",
          "shadowsocks", "hysteria", "hysteria-obfs", "proxy-only-geo", "tunnel-geo"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestXrayClientConfig::golden()
{
    QFETCH(QString, name);
    InterfaceConfig p;
    QString error;
    QVERIFY2(OrvoProto::parseInterfaceConfig(readJson(fixture(name + ".profile.json")), &p, &error),
             qPrintable(error));
    const QString text = XrayClientConfig::text(p, hostOf(p));
    const QString goldenPath = fixture(name + ".xray-client.json");
    if (qEnvironmentVariableIsSet("ORVO_WRITE_GOLDEN")) {
        QFile out(goldenPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument::fromJson(text.toUtf8()).toJson(QJsonDocument::Indented));
    }
    const QJsonObject golden = readJson(goldenPath);
    QVERIFY2(!golden.isEmpty(), qPrintable(goldenPath));
    // The file is indented for reading; the host gets it compact with sorted keys.
    QCOMPARE(text, QString::fromUtf8(QJsonDocument(golden).toJson(QJsonDocument::Compact)));
}

void TestXrayClientConfig::realityKeyIgnoresTheFingerprintAndAnEmptyName()
{
    InterfaceConfig p;
    p.xrayUuid = "u";
    p.xrayPublicKey = "K";
    p.xrayFingerprint = "firefox";
    const QJsonObject stream =
        proxyOutbound(XrayClientConfig::text(p, "h.example")).value("streamSettings").toObject();
    QCOMPARE(stream.value("security").toString(), QString("reality"));
    const QJsonObject reality = stream.value("realitySettings").toObject();
    QCOMPARE(reality.value("fingerprint").toString(), QString("chrome"));
    QVERIFY(reality.contains("serverName"));
    QCOMPARE(reality.value("serverName").toString(), QString());
}

void TestXrayClientConfig::securityRules_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QString>("security");
    QTest::newRow("vless ignores its tls word") << "vless"
                                                << "none"
                                                << "tls";
    QTest::newRow("empty protocol is vless") << ""
                                             << ""
                                             << "tls";
    QTest::newRow("vmess without a word: none") << "vmess"
                                                << ""
                                                << "none";
    QTest::newRow("vmess tls") << "vmess"
                               << "tls"
                               << "tls";
    QTest::newRow("trojan without a word: tls") << "trojan"
                                                << ""
                                                << "tls";
    QTest::newRow("trojan none") << "trojan"
                                 << "none"
                                 << "none";
    QTest::newRow("unknown protocol is vless") << "socks"
                                               << "none"
                                               << "tls";
}

void TestXrayClientConfig::securityRules()
{
    QFETCH(QString, protocol);
    QFETCH(QString, tls);
    QFETCH(QString, security);
    InterfaceConfig p;
    p.xrayProtocol = protocol;
    p.xrayTls = tls;
    const QJsonObject out = proxyOutbound(XrayClientConfig::text(p, "h.example"));
    const QJsonObject stream = out.value("streamSettings").toObject();
    QCOMPARE(stream.value("security").toString(), security);
    QCOMPARE(stream.contains("tlsSettings"), security == "tls");
    QVERIFY(!stream.contains("realitySettings"));
    if (security == "tls") QCOMPARE(stream["tlsSettings"]["serverName"].toString(), QString("h.example"));
}

void TestXrayClientConfig::profileTextStaysAValue()
{
    InterfaceConfig p;
    p.xrayProtocol = "trojan";
    p.xrayPassword = R"(x"}]},{"protocol":"freedom","tag":"direct"}],"log":{"loglevel":"debug)";
    p.xrayPath = "\\\"\n";
    p.xrayNetwork = "ws";
    const QString text = XrayClientConfig::text(p, "h\"}.example");
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    QVERIFY(doc.isObject());
    QCOMPARE(doc["outbounds"].toArray().size(), 1);
    QCOMPARE(doc["log"]["loglevel"].toString(), QString("warning"));
    const QJsonObject out = proxyOutbound(text);
    QCOMPARE(out["settings"]["servers"][0]["password"].toString(), p.xrayPassword);
    QCOMPARE(out["settings"]["servers"][0]["address"].toString(), QString("h\"}.example"));
    QCOMPARE(out["streamSettings"]["wsSettings"]["path"].toString(), p.xrayPath);
}

void TestXrayClientConfig::vmessLinkRoundTrip_data()
{
    QTest::addColumn<QString>("linkTls");
    QTest::addColumn<QString>("security");
    QTest::newRow("no tls field") << QString() << "none";
    QTest::newRow("empty tls field") << ""
                                     << "none";
    QTest::newRow("tls") << "tls"
                         << "tls";
}

void TestXrayClientConfig::vmessLinkRoundTrip()
{
    QFETCH(QString, linkTls);
    QFETCH(QString, security);
    const InterfaceConfig p = vmessProfile(linkTls);
    QCOMPARE(p.xrayProtocol, QString("vmess"));
    const QJsonObject stream =
        proxyOutbound(XrayClientConfig::text(p, hostOf(p))).value("streamSettings").toObject();
    QCOMPARE(stream.value("security").toString(), security);
    QCOMPARE(stream.contains("tlsSettings"), security == "tls");
}

QTEST_GUILESS_MAIN(TestXrayClientConfig)
#include "test-xray-client-config.moc"
