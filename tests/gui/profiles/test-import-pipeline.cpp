// The import road: dispatch by scheme, files recognised by content, the error
// classification, and what a failed import may log.
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/server-store.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char* const kWg = "[Interface]\nPrivateKey=k\n[Peer]\nPublicKey=p\nEndpoint=h.example:1\n";
const char* const kOvpn = "remote o.example 1\n<ca>\nA\n</ca>\n<cert>\nB\n</cert>\n<key>\nC\n</key>\n";

QString orvoLink(const QByteArray& json)
{
    return QStringLiteral("orvo://") + QString::fromLatin1(qCompress(json, 8).toBase64(
                                           QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

class TestImportPipeline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dispatches_data();
    void dispatches();
    void receivedTextNeverOpensAFile();
    void classifies_data();
    void classifies();
    void quotedPartTakesTheFirstPair_data();
    void quotedPartTakesTheFirstPair();
    void logLineHoldsNoInput();
    void namesUnnamedServers_data();
    void namesUnnamedServers();

private:
    QString write(const QString& name, const QByteArray& bytes);
    QTemporaryDir dir_;
};

QString TestImportPipeline::write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestImportPipeline::initTestCase()
{
    QVERIFY(dir_.isValid());
}

void TestImportPipeline::dispatches_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("key"); // a key that tells which importer ran
    QTest::addColumn<QString>("error");

    QTest::newRow("VLESS capitals") << "VLESS://id@h.example"
                                    << "xrayUuid" << QString();
    QTest::newRow("HY2 capitals") << "HY2://a@h.example"
                                  << "xrayPassword" << QString();
    QTest::newRow("Ss mixed") << "Ss://m:p@h:1"
                              << "xrayMethod" << QString();
    QTest::newRow("Trojan") << "TROJAN://p@h.example"
                            << "xrayPassword" << QString();
    QTest::newRow("leading blank is a path")
        << " vless://id@h.example" << QString()
        << "cannot open  vless://id@h.example and it is not a vless:// URI";
    QTest::newRow("bare host") << "vpn.example.org" << QString()
                               << "cannot open vpn.example.org and it is not a vless:// URI";
    QTest::newRow("empty") << "" << QString() << "cannot open  and it is not a vless:// URI";
    // Files are recognised by content only; the name plays no part.
    QTest::newRow("wg file named .ovpn") << write("a.ovpn", kWg) << "privateKey" << QString();
    QTest::newRow("both markers go to wg")
        << write("b.txt", QByteArray(kWg) + kOvpn) << "privateKey" << QString();
    QTest::newRow("ovpn file") << write("c.conf", kOvpn) << "ovpnCaCert" << QString();
    QTest::newRow("orvo link in a file")
        << write("d.txt", "\n\n  " + orvoLink(R"({"xrayUuid":"marker"})").toUtf8() + "\n\n") << "xrayUuid"
        << QString();
    // Pasted text is content, never a path.
    QTest::newRow("pasted wg config") << QString::fromLatin1(kWg) << "privateKey" << QString();
    QTest::newRow("pasted ovpn config") << QString::fromLatin1(kOvpn) << "ovpnCaCert" << QString();
    QTest::newRow("pasted text of no format")
        << "hello\nworld" << QString()
        << "unrecognized format: expected a ORVO backup, vless:// URI, wg/awg .conf or .ovpn file";
    QTest::newRow("json file") << write("e.json", R"(  {"containers":[]})") << QString()
                               << "config: unrecognized JSON export";
    QTest::newRow("unknown content")
        << write("f.json", "hello") << QString()
        << "unrecognized format: expected a ORVO backup, vless:// URI, wg/awg .conf or "
           ".ovpn file";
}

void TestImportPipeline::dispatches()
{
    QFETCH(QString, input);
    QFETCH(QString, key);
    QFETCH(QString, error);
    QJsonObject profile;
    QString got;
    QCOMPARE(parseConfig(input, profile, got, InputOrigin::UserTyped), error.isEmpty());
    QCOMPARE(got, error);
    if (!key.isEmpty()) QVERIFY2(profile.contains(key), qPrintable(QJsonDocument(profile).toJson()));
}

void TestImportPipeline::receivedTextNeverOpensAFile()
{
    const QString path = write("received.conf", kWg);
    QJsonObject profile;
    QString error;
    QVERIFY(!parseConfig(path, profile, error));
    QCOMPARE(error, QStringLiteral("cannot open %1 and it is not a vless:// URI").arg(path));
    QVERIFY(profile.isEmpty());
    QVERIFY(parseConfig("vless://id@h.example", profile, error));
}

void TestImportPipeline::classifies_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("detail");

    QTest::newRow("1") << "cannot open x and it is not a vless:// URI" << 1 << 901 << QString();
    QTest::newRow("2") << "unrecognized format: expected" << 2 << 900 << QString();
    QTest::newRow("3") << "config: not a JSON object (x)" << 3 << 900 << QString();
    QTest::newRow("4") << "config: unrecognized JSON export" << 4 << 900 << QString();
    QTest::newRow("5 vpnbox") << "vpnbox: empty openvpn last_config" << 5 << 900 << QString();
    QTest::newRow("5 empty") << "config: empty awg last_config" << 5 << 900 << QString();
    QTest::newRow("6") << "orvo:// payload is not a JSON config" << 6 << 900 << QString();
    QTest::newRow("7") << "vless: cannot parse URI" << 7 << 900 << QString();
    QTest::newRow("8") << "vless: transport 'ws' is not supported (tcp only for now)" << 8 << 900 << "ws";
    QTest::newRow("9") << "vless: security 'none' is not supported (reality/tls)" << 9 << 900 << "none";
    QTest::newRow("9 one apostrophe") << "vless: security 'none" << 9 << 900 << QString();
    QTest::newRow("10") << "vless: reality link without pbk" << 10 << 900 << QString();
    QTest::newRow("11") << "wg conf: need PrivateKey, [Peer] PublicKey and Endpoint" << 11 << 900
                        << QString();
    QTest::newRow("12") << "wg conf: Endpoint must be host:port" << 12 << 900 << QString();
    QTest::newRow("13") << "ovpn: <ca>/<cert>/<key> PEM blocks are required" << 13 << 900 << QString();
    QTest::newRow("14") << "ovpn: no remote host:port line found" << 14 << 900 << QString();
    QTest::newRow("0 vmess") << "vmess: no address" << 0 << 900 << QString();
    QTest::newRow("0 case matters") << "Cannot open x" << 0 << 900 << QString();
    QTest::newRow("0 quoted but other kind") << "ss: 'x' bad" << 0 << 900 << QString();
}

void TestImportPipeline::classifies()
{
    QFETCH(QString, error);
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, detail);
    const ImportErrorInfo info = classifyImportError(error);
    QCOMPARE(info.kind, kind);
    QCOMPARE(info.errorCode, code);
    QCOMPARE(info.detail, detail);
}

void TestImportPipeline::quotedPartTakesTheFirstPair_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::newRow("pair") << "a 'b c' d 'e'"
                          << "b c";
    QTest::newRow("empty pair") << "''"
                                << "";
    QTest::newRow("one") << "it's"
                         << "";
    QTest::newRow("none") << "plain"
                          << "";
}

void TestImportPipeline::quotedPartTakesTheFirstPair()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QCOMPARE(quotedPart(text), part);
}

void TestImportPipeline::logLineHoldsNoInput()
{
    const QString secretPath = "/home/u/wg-secret-key.conf";
    QString error = QStringLiteral("cannot open %1 and it is not a vless:// URI").arg(secretPath);
    const QString line = importFailureLogLine(secretPath, error);
    QVERIFY(line.startsWith("import failed"));
    QVERIFY2(!line.contains("secret"), qPrintable(line));
    const QString link = "vless://SECRET-UUID@h.example?type=ws";
    QJsonObject profile;
    QVERIFY(!parseConfig(link, profile, error));
    QCOMPARE(importFailureLogLine(link, error),
             QStringLiteral(
                 "import failed (vless link): vless: transport 'ws' is not supported (tcp only for now)"));
}

void TestImportPipeline::namesUnnamedServers_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QJsonValue>("name");
    QTest::newRow("no name") << QJsonObject{{"serverIpv4AddrIn", "h"}} << QJsonValue("Server 3");
    QTest::newRow("name is the address")
        << QJsonObject{{"serverIpv4AddrIn", "h"}, {"serverName", "h"}} << QJsonValue("Server 3");
    QTest::newRow("own name") << QJsonObject{{"serverIpv4AddrIn", "h"}, {"serverName", "Home"}}
                              << QJsonValue("Home");
    QTest::newRow("no address") << QJsonObject{{"xrayUuid", "u"}} << QJsonValue(QJsonValue::Undefined);
}

void TestImportPipeline::namesUnnamedServers()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QJsonValue, name);
    nameImportedProfile(profile, 3);
    QCOMPARE(profile.value("serverName"), name);
}

QTEST_GUILESS_MAIN(TestImportPipeline)
#include "test-import-pipeline.moc"
