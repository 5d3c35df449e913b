// Outside text in the logs: a server name or peer text with CR/LF or other
// control characters never starts a line of its own, neither in a backend's
// log ring nor in tunnel-daemon.log that every backend of the daemon copies to.
#include "service/backends/backend-factory.h"
#include "service/core/logging-backend.h"
#include "service/core/service-log.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kForged = QStringLiteral("2026-01-01T00:00:00 [ipsec] tunnel up");

QStringList daemonLogLines()
{
    QFile log(OrvoService::daemonLogPath());
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class TestLogForging : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void safeLogText_data();
    void safeLogText();
    void serverNameCannotForgeALine_data();
    void serverNameCannotForgeALine();
    void serviceLogLineStaysOne();

private:
    QTemporaryDir root;
};

void TestLogForging::initTestCase()
{
    OrvoTest::isolateFolders(root);
}

void TestLogForging::safeLogText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "server vpn.example:443"
                           << "server vpn.example:443";
    QTest::newRow("CR LF") << "a\r\nb"
                           << "a??b";
    QTest::newRow("lone LF") << "a\nb"
                             << "a?b";
    QTest::newRow("tab, NUL, ESC, DEL") << QString::fromUtf16(u"a\tb\0c\x1B[31md\x7F", 12) << "a?b?c?[31md?";
    QTest::newRow("C1 next line") << QString::fromUtf16(u"a\u0085b") << "a?b";
    QTest::newRow("line and paragraph separators") << QString::fromUtf16(u"a\u2028b\u2029c") << "a?b?c";
    QTest::newRow("other text kept") << QString::fromUtf16(u"«сервер» — 東京")
                                     << QString::fromUtf16(u"«сервер» — 東京");
    QTest::newRow("empty") << ""
                           << "";
}

void TestLogForging::safeLogText()
{
    QFETCH(QString, text);
    QFETCH(QString, safe);
    QCOMPARE(LoggingBackend::safeLogText(text), safe);
}

void TestLogForging::serverNameCannotForgeALine_data()
{
    QTest::addColumn<QString>("backend");
    for (const char* name : {"awg", "openvpn", "xray", "ipsec"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A profile's server name on its way into a backend's log line, as every
// backend writes them ("transport endpoint: …", "cannot resolve server …").
void TestLogForging::serverNameCannotForgeALine()
{
    QFETCH(QString, backend);
    std::unique_ptr<VpnBackend> b(OrvoService::makeBackend(backend, OrvoService::BackendHost::TunnelDaemon));
    auto* logging = qobject_cast<LoggingBackend*>(b.get());
    QVERIFY(logging);
    const QStringList before = daemonLogLines();
    logging->cleanLogs();
    const QString server = QStringLiteral("vpn.example\r\n") + kForged;
    logging->appendLog(QStringLiteral("cannot resolve server %1").arg(server));
    const QStringList added = daemonLogLines().mid(before.size());
    QVERIFY2(!added.isEmpty(), "nothing reached the daemon log");
    for (const QString& line : added)
        QVERIFY2(!line.startsWith(kForged), qPrintable(line));
    QVERIFY(added.last().endsWith(QStringLiteral("cannot resolve server vpn.example??") + kForged));
    const QStringList ring = logging->logs().split(QLatin1Char('\n'));
    QVERIFY(ring.last().endsWith(QStringLiteral("vpn.example??") + kForged));
    for (const QString& line : ring)
        QVERIFY(!line.startsWith(kForged));
}

void TestLogForging::serviceLogLineStaysOne()
{
    const int before = daemonLogLines().size();
    OrvoService::appendDaemonLog(QStringLiteral("peer said: ok\r\n") + kForged + QStringLiteral("\n"));
    const QStringList lines = daemonLogLines();
    QCOMPARE(lines.size(), before + 1);
    QVERIFY(lines.last().endsWith(QStringLiteral("peer said: ok??") + kForged + QStringLiteral("?")));
}

QTEST_GUILESS_MAIN(TestLogForging)
#include "test-log-forging.moc"
