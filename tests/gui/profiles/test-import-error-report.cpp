// The import error sheet's texts: title, error code and the sentence of each
// kind of failure, in English and in Russian, and the boot-log line.
#include "gui/base/text-translation.h"
#include "gui/profiles/import-error-report.h"
#include "gui/profiles/import-pipeline.h"

#include <QJsonObject>
#include <QTest>

namespace {

const QString kGeneral = QStringLiteral("The configuration has no data to connect to a server");

} // namespace

class TestImportErrorReport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { uiRussian = 0; }
    void reports_data();
    void reports();
    void russianTwins();
    void percentSignsStayAsTheyAre();
};

void TestImportErrorReport::reports_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("maybeLink");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("bootLine");

    const QString import = QStringLiteral("Cannot import configuration");
    QString bareWord;
    QJsonObject ignored;
    QVERIFY(!parseConfig(QStringLiteral("justaword"), ignored, bareWord));
    QTest::newRow("bare word from the add page")
        << bareWord << true << import
        << "ErrorCode: 900. " + kGeneral +
               ": the format is not recognized. Expected a vless://, orvo:// link, a WG/OWG config or an "
               ".ovpn file."
        << "uni99: import error code=900 kind=2";
    QTest::newRow("missing file from a restore")
        << bareWord << false << "Cannot open file"
        << "ErrorCode: 901. Could not open the configuration file. Check that it exists and is not damaged."
        << "uni99: import error code=901 kind=1";
    QTest::newRow("trojan without a password") << "trojan: missing password" << true << import
                                               << "ErrorCode: 900. " + kGeneral + ": trojan: missing password"
                                               << "uni99: import error code=900 kind=0";
    const QString longText(260, QLatin1Char('x'));
    QTest::newRow("unknown text is cut")
        << longText << true << import << "ErrorCode: 900. " + kGeneral + ": " + longText.left(200)
        << "uni99: import error code=900 kind=0";
    QTest::newRow("empty text") << QString() << true << import << "ErrorCode: 900. " + kGeneral + ": "
                                << "uni99: import error code=900 kind=0";
    QTest::newRow("vless transport") << "vless: transport 'grpc' is not supported (tcp only for now)" << true
                                     << import
                                     << "ErrorCode: 900. " + kGeneral +
                                            ": transport 'grpc' is not supported (tcp only)."
                                     << "uni99: import error code=900 kind=8";
    QTest::newRow("container export without data")
        << "vpnbox: no usable containers" << true << import
        << "ErrorCode: 900. The configuration contains no containers or credentials to connect to the server."
        << "uni99: import error code=900 kind=5";
    QTest::newRow("ovpn without remote")
        << "ovpn: no remote line" << true << import
        << "ErrorCode: 900. " + kGeneral + ": the .ovpn file has no remote host:port line."
        << "uni99: import error code=900 kind=14";
}

void TestImportErrorReport::reports()
{
    QFETCH(QString, error);
    QFETCH(bool, maybeLink);
    const ImportErrorReport report = importErrorReport(error, maybeLink);
    QTEST(report.title, "title");
    QTEST(report.body, "body");
    QTEST(report.bootLine, "bootLine");
}

void TestImportErrorReport::russianTwins()
{
    uiRussian = 1;
    ImportErrorReport report =
        importErrorReport(QStringLiteral("vless: security 'none' is not supported (reality/tls)"), true);
    QCOMPARE(report.title, QStringLiteral("Не удалось импортировать конфигурацию"));
    QCOMPARE(report.body,
             QStringLiteral("Код ошибки: 900. Конфигурация не содержит данных для подключения к серверу: "
                            "шифрование «none» не поддерживается (reality или tls)."));
    report = importErrorReport(QStringLiteral("cannot open x and it is not a vless:// URI"), false);
    QCOMPARE(report.title, QStringLiteral("Не удалось открыть файл"));
}

// An importer's text or a quoted value holding "%1" is shown as it stands.
void TestImportErrorReport::percentSignsStayAsTheyAre()
{
    const ImportErrorReport kind0 = importErrorReport(QStringLiteral("vmess: bad %1 %2"), true);
    QCOMPARE(kind0.body, "ErrorCode: 900. " + kGeneral + ": vmess: bad %1 %2");
    const ImportErrorReport kind8 = importErrorReport(QStringLiteral("vless: transport '%1' is odd"), true);
    QCOMPARE(kind8.body, "ErrorCode: 900. " + kGeneral + ": transport '%1' is not supported (tcp only).");
}

QTEST_GUILESS_MAIN(TestImportErrorReport)
#include "test-import-error-report.moc"
