// The OpenVPN client configuration and the Reality transport's host
// configuration against golden files, and the profile texts that must never
// reach openvpn because they would add a directive.
#include "common/interface-config.h"
#include "service/backends/backend-factory.h"
#include "service/backends/openvpn-backend.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using OrvoProto::InterfaceConfig;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(ORVO_TEST_DATA_DIR "/openvpn/") + name;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool loadProfile(const QString& name, InterfaceConfig* p, QString* error)
{
    const QJsonObject json = QJsonDocument::fromJson(readFile(fixture(name + ".profile.json"))).object();
    return OrvoProto::parseInterfaceConfig(json, p, error);
}

// Compares with the golden file, or writes it when ORVO_WRITE_GOLDEN is set.
void compareGolden(const QString& text, const QString& path)
{
    if (qEnvironmentVariableIsSet("ORVO_WRITE_GOLDEN")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    const QByteArray golden = readFile(path);
    QVERIFY2(!golden.isEmpty(), qPrintable(path));
    QCOMPARE(text, QString::fromUtf8(golden));
}

const char* const kPem = "-----BEGIN CERTIFICATE-----\nMIIBdzCCAR2gAwIBAgIU\n-----END CERTIFICATE-----";

InterfaceConfig plainProfile()
{
    InterfaceConfig p;
    p.protocol = "openvpn";
    p.ovpnTransport = "udp";
    p.serverIpv4AddrIn = "192.0.2.10";
    p.ovpnCaCert = p.ovpnClientCert = kPem;
    p.ovpnClientKey = "-----BEGIN PRIVATE KEY-----\nMIGHAgEAMBMG\n-----END PRIVATE KEY-----";
    return p;
}

} // namespace

class TestOpenVpnConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OrvoTest::isolateFolders(root); }
    void golden_data();
    void golden();
    void endsAsItShould();
    void refused_data();
    void refused();
    void realityGolden();
    void realityValuesStayValues();
    void daemonBuildsIt();

private:
    QTemporaryDir root;
};

void TestOpenVpnConfig::golden_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::newRow("udp, trimmed certificates, no static key") << "udp"
                                                              << "192.0.2.10";
    QTest::newRow("udp, tls-auth, certificate with its text dump") << "udp-tls-auth"
                                                                   << "vpn.example.com";
    QTest::newRow("tcp through the Reality transport") << "tcp-reality"
                                                       << "192.0.2.20";
}

void TestOpenVpnConfig::golden()
{
    QFETCH(QString, name);
    QFETCH(QString, host);
    InterfaceConfig p;
    QString error;
    QVERIFY2(loadProfile(name, &p, &error), qPrintable(error));
    QString text;
    QVERIFY2(OpenVpnBackend::buildOvpnConfig(p, host, &text, &error), qPrintable(error));
    compareGolden(text, fixture(name + ".ovpn"));
}

void TestOpenVpnConfig::endsAsItShould()
{
    InterfaceConfig p;
    QString error, text;
    QVERIFY(loadProfile("udp", &p, &error));
    QVERIFY(OpenVpnBackend::buildOvpnConfig(p, "192.0.2.10", &text, &error));
    QVERIFY(text.endsWith("-----END PRIVATE KEY-----\n</key>\n"));
    QVERIFY(!text.contains("windows-driver") && !text.contains("dev-node"));
    QVERIFY(loadProfile("udp-tls-auth", &p, &error));
    QVERIFY(OpenVpnBackend::buildOvpnConfig(p, "vpn.example.com", &text, &error));
    QVERIFY(text.endsWith("-----END OpenVPN Static key V1-----\n</tls-auth>\nkey-direction 1\n"));
    QVERIFY(!text.contains("# 2048 bit") && !text.contains("Certificate:"));
}

void TestOpenVpnConfig::refused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    const QString pem = QString::fromLatin1(kPem);
    QTest::newRow("CA ends its block and adds directives")
        << "ovpnCaCert" << pem + "\n</ca>\nscript-security 2\nup /bin/sh\n<ca>\n" + pem
        << "ovpnCaCert holds \"</\", which would end its block";
    QTest::newRow("directive between the markers")
        << "ovpnClientKey"
        << "-----BEGIN PRIVATE KEY-----\nMIGH\nscript-security 2\n-----END PRIVATE KEY-----"
        << "ovpnClientKey: line 3 between BEGIN and END is not base64";
    QTest::newRow("PEM header line") << "ovpnClientKey"
                                     << "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nMIIE\n"
                                        "-----END RSA PRIVATE KEY-----"
                                     << "ovpnClientKey: line 2 between BEGIN and END is not base64";
    QTest::newRow("blank line inside")
        << "ovpnClientCert"
        << "-----BEGIN CERTIFICATE-----\nMIIB\n\nMIIB\n-----END CERTIFICATE-----"
        << "ovpnClientCert: line 3 between BEGIN and END is not base64";
    QTest::newRow("no END") << "ovpnClientCert"
                            << "-----BEGIN CERTIFICATE-----\nMIIB"
                            << "ovpnClientCert: BEGIN CERTIFICATE has no END";
    QTest::newRow("no PEM at all") << "ovpnCaCert"
                                   << "up /bin/sh"
                                   << "ovpnCaCert holds no PEM block";
    QTest::newRow("static key closes tls-auth")
        << "ovpnTaKey"
        << "-----BEGIN OpenVPN Static key V1-----\n00ff\n-----END OpenVPN Static key V1-----\n</tls-auth>"
        << "ovpnTaKey holds \"</\", which would end its block";
    QTest::newRow("server host with a second line")
        << "serverIpv4AddrIn"
        << "192.0.2.10\nup /bin/sh"
        << "\"192.0.2.10?up /bin/sh\" is not a plain word for the directive remote";
}

void TestOpenVpnConfig::refused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    InterfaceConfig p = plainProfile();
    QString host = p.serverIpv4AddrIn;
    if (field == "ovpnCaCert") p.ovpnCaCert = value;
    if (field == "ovpnClientCert") p.ovpnClientCert = value;
    if (field == "ovpnClientKey") p.ovpnClientKey = value;
    if (field == "ovpnTaKey") p.ovpnTaKey = value;
    if (field == "serverIpv4AddrIn") host = value;
    QString text = "untouched", error;
    QVERIFY(!OpenVpnBackend::buildOvpnConfig(p, host, &text, &error));
    QCOMPARE(error, reason);
    QCOMPARE(text, QString("untouched"));
}

void TestOpenVpnConfig::realityGolden()
{
    InterfaceConfig p;
    QString error;
    QVERIFY2(loadProfile("tcp-reality", &p, &error), qPrintable(error));
    compareGolden(OpenVpnBackend::buildRealityConfig(p, "192.0.2.20"),
                  fixture("tcp-reality.xray-openvpn.json"));
}

// A value that looks like JSON or like a second placeholder stays one string.
void TestOpenVpnConfig::realityValuesStayValues()
{
    InterfaceConfig p = plainProfile();
    p.xrayUuid = "u\", \"port\": 1, \"x\": \"";
    p.xraySni = "%1";
    const QString host = "host.example\"}]";
    const QJsonObject c =
        QJsonDocument::fromJson(OpenVpnBackend::buildRealityConfig(p, host).toUtf8()).object();
    const QJsonObject vnext = c["outbounds"][0]["settings"]["vnext"][0].toObject();
    QCOMPARE(vnext["users"][0]["id"].toString(), p.xrayUuid);
    QCOMPARE(vnext["address"].toString(), host);
    QCOMPARE(vnext["port"].toInt(), 443);
    QCOMPARE(c["outbounds"][0]["streamSettings"]["realitySettings"]["serverName"].toString(), QString("%1"));
    QCOMPARE(c["inbounds"][0]["settings"]["address"].toString(), host);
}

// The tunnel daemon builds this backend for "openvpn", and only for that spelling.
void TestOpenVpnConfig::daemonBuildsIt()
{
    using OrvoService::BackendHost;
    std::unique_ptr<VpnBackend> b(OrvoService::makeBackend("openvpn", BackendHost::TunnelDaemon));
    QVERIFY(qobject_cast<OpenVpnBackend*>(b.get()));
    QCOMPARE(OrvoService::makeBackend("OpenVPN", BackendHost::TunnelDaemon), nullptr);
    QCOMPARE(OrvoService::makeBackend("openvpn", BackendHost::MainService), nullptr);
}

QTEST_GUILESS_MAIN(TestOpenVpnConfig)
#include "test-openvpn-config.moc"
