// Log export and copy: the size texts in both languages, the proposed names,
// saving one log or the archive (whole or not at all), and the clipboard text.
#include "gui/base/text-translation.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/log-export.h"
#include "gui/shell/log-sizes.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The marker keeps a missing file apart from an empty one, so a comparison with the expected bytes
// fails in a visible way.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

class TestLogExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sizes_data();
    void sizes();
    void sizeLines();
    void names();
    void exportStream_data();
    void exportStream();
    void exportOntoItself();
    void saveAll();
    void failedSaveKeepsTarget_data();
    void failedSaveKeepsTarget();
    void copyText_data();
    void copyText();

private:
    QTemporaryDir root;
};

void TestLogExport::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    OrvoTest::isolateFolders(root);
}

void TestLogExport::init()
{
    // sizes() and sizeLines() switch the language, and the English texts expected by later tests
    // depend on it being switched back.
    uiRussian = 0;
    QFile::remove(appLogPath());
    QFile::remove(tunnelLogPath());
}

// Qt 6.4's separators as they are: English "," and ".", Russian a no-break
// space between groups and "," before the decimal.
void TestLogExport::sizes_data()
{
    QTest::addColumn<int>("russian");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    const QString nbsp = QStringLiteral("\u00A0");
    QTest::newRow("en 0") << 0 << qint64(0) << "0 B";
    QTest::newRow("en 1023") << 0 << qint64(1023) << "1,023 B";
    QTest::newRow("en 1024") << 0 << qint64(1024) << "1 KB";
    // 1535 / 1024 is just under 1.5 and gives 1; one byte more is exactly 1.5 and gives 2.
    QTest::newRow("en 1535 rounds down") << 0 << qint64(1535) << "1 KB";
    QTest::newRow("en 1536 half away from zero") << 0 << qint64(1536) << "2 KB";
    // The unit follows from the byte count, not from the rounded number: this is one byte short of
    // a megabyte, so it stays in KB and reads 1,024.
    QTest::newRow("en 1048575") << 0 << qint64(1048575) << "1,024 KB";
    QTest::newRow("en 1048576") << 0 << qint64(1048576) << "1.0 MB";
    // Megabytes are still used at this size, always with one decimal: 5 * 1024 = 5,120.0. Starting
    // from qint64 keeps the product from overflowing an int.
    QTest::newRow("en 5 GiB") << 0 << qint64(5) * 1024 * 1048576 << "5,120.0 MB";
    QTest::newRow("ru 1023") << 1 << qint64(1023) << QString("1" + nbsp + "023 Б");
    QTest::newRow("ru 1024") << 1 << qint64(1024) << "1 КБ";
    QTest::newRow("ru 1048575") << 1 << qint64(1048575) << QString("1" + nbsp + "024 КБ");
    QTest::newRow("ru 1572864") << 1 << qint64(1572864) << "1,5 МБ";
    QTest::newRow("ru 5 GiB") << 1 << qint64(5) * 1024 * 1048576 << QString("5" + nbsp + "120,0 МБ");
}

void TestLogExport::sizes()
{
    QFETCH(int, russian);
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    uiRussian = russian;
    QCOMPARE(formattedSize(bytes), text);
}

void TestLogExport::sizeLines()
{
    QCOMPARE(tunnelSizeLine(2048), QStringLiteral("Connection events \u00B7 2 KB"));
    QCOMPARE(appSizeLine(0), QStringLiteral("App events \u00B7 0 B"));
    uiRussian = 1;
    QCOMPARE(tunnelSizeLine(10), QStringLiteral("События подключения \u00B7 10 Б"));
    QCOMPARE(appSizeLine(1048576), QStringLiteral("События приложения \u00B7 1,0 МБ"));
}

void TestLogExport::names()
{
    // Hour, minute and second have one digit each, so the names show the padding: 7:05:03 becomes
    // 070503.
    const QDateTime at(QDate(2024, 3, 9), QTime(7, 5, 3));
    QCOMPARE(defaultLogName(QStringLiteral("app"), at), QStringLiteral("ORVO VPN-app-20240309-070503.log"));
    QCOMPARE(defaultLogName(QStringLiteral("tunnel"), at),
             QStringLiteral("ORVO VPN-tunnel-20240309-070503.log"));
    // "all" does not appear in its name as the other streams do: it becomes "logs", and the ending
    // changes to .zip.
    QCOMPARE(defaultLogName(QStringLiteral("all"), at), QStringLiteral("ORVO VPN-logs-20240309-070503.zip"));
    const QString proposed = proposedLogPath(QStringLiteral("all"));
    // proposedLogPath() is given no time, so the test can fix the folder and the start of the name
    // but not the stamp.
    QVERIFY2(proposed.startsWith(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                 QStringLiteral("/ORVO VPN-logs-")),
             qPrintable(proposed));
}

void TestLogExport::exportStream_data()
{
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("app") << "app" << QByteArray("app line\r\n");
    QTest::newRow("empty stream name is the app log") << "" << QByteArray("app line\r\n");
    // The two escaped bytes are one accented letter in UTF-8. Comparing bytes shows that the
    // export does not convert the text to another encoding.
    QTest::newRow("tunnel") << "tunnel" << QByteArray("tunnel \xC3\xA9 line\r\n");
}

// The whole file, not only what the viewer shows.
void TestLogExport::exportStream()
{
    QFETCH(QString, stream);
    QFETCH(QByteArray, expected);
    QVERIFY(writeFile(appLogPath(), "app line\r\n"));
    QVERIFY(writeFile(tunnelLogPath(), "tunnel \xC3\xA9 line\r\n"));
    const QString target = root.filePath(QStringLiteral("out/export.log"));
    QDir().mkpath(QFileInfo(target).path());
    // The old content is longer than either log, so writing over it without cutting the file would
    // leave a tail that the comparison finds.
    QVERIFY(writeFile(target, "old content that is longer than the log"));
    const LogSaveOutcome outcome = exportLog(stream, target);
    QVERIFY2(outcome.saved, qPrintable(outcome.error));
    QCOMPARE(outcome.toast, QStringLiteral("Logs file saved"));
    QCOMPARE(readAll(target), expected);
}

void TestLogExport::exportOntoItself()
{
    QVERIFY(writeFile(appLogPath(), "keep me\r\n"));
    // Source and target are the same file here. Emptying the target before the source has been
    // read would lose the log.
    QVERIFY(exportLog(QStringLiteral("app"), appLogPath()).saved);
    QCOMPARE(readAll(appLogPath()), QByteArray("keep me\r\n"));
}

void TestLogExport::saveAll()
{
    QVERIFY(writeFile(appLogPath(), "a\r\n"));
    const QString target = root.filePath(QStringLiteral("all.zip"));
    const LogSaveOutcome outcome = saveAllLogs(target); // the tunnel log is missing: an empty entry
    QVERIFY2(outcome.saved, qPrintable(outcome.error));
    const QByteArray zip = readAll(target);
    // Two empty logs make an archive of 208 bytes. The three bytes of "a\r\n" add exactly three,
    // so the content is stored without compression.
    QCOMPARE(zip.size(), 208 + 3);
    // The content follows the 7-character name at once, with no extra field between them.
    QCOMPARE(zip.mid(30, 10), QByteArray("app.loga\r\n"));
}

void TestLogExport::failedSaveKeepsTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing folder") << "no-such-folder/x.zip";
    QTest::newRow("target is a folder") << "a-folder";
}

void TestLogExport::failedSaveKeepsTarget()
{
    QFETCH(QString, target);
    // mkpath() also succeeds when the folder exists, so both rows can run this.
    QDir(root.path()).mkpath(QStringLiteral("a-folder"));
    QVERIFY(writeFile(appLogPath(), "a\r\n"));
    const QString path = root.filePath(target);
    // The list is built before the loop starts, so both saves have already run when the first
    // outcome is checked.
    for (const LogSaveOutcome& outcome : {saveAllLogs(path), exportLog(QStringLiteral("app"), path)}) {
        QVERIFY(!outcome.saved);
        QCOMPARE(outcome.toast, QStringLiteral("Failed to save logs. Try again later"));
        // The path belongs in the detailed error; the short toast text stays the same for both
        // kinds of save.
        QVERIFY2(outcome.error.contains(path), qPrintable(outcome.error));
    }
    // A failed save must not create the missing folder, nor replace the folder that stands at the
    // target path.
    QVERIFY(!QFileInfo(root.filePath(QStringLiteral("no-such-folder"))).exists());
    QVERIFY(QFileInfo(root.filePath(QStringLiteral("a-folder"))).isDir());
}

void TestLogExport::copyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("copied");
    const QString line = QStringLiteral("0123456789abcde\n"); // 16 characters
    const QString full = line.repeated(0x80000 / 16);         // exactly 524,288
    QTest::newRow("at the limit: all of it") << full << full;
    // 32,767 full lines and 11 more characters make 524,283. With the 6 characters of "PPPPP\n" in
    // front that is 524,289, one over the limit. Cutting one character leaves "PPPP\n" at the
    // start, and that broken line is dropped, so just this body remains.
    const QString body = line.repeated(0x80000 / 16 - 1) + QStringLiteral("0123456789\n");
    // 524,289 characters: the cut falls inside "PPPPP", which goes with its line feed.
    QTest::newRow("one more: the first partial line goes")
        << QString(QStringLiteral("PPPPP\n") + body) << body;
    // There is no line feed after the cut, so there is no full line to move on to. Dropping the
    // partial line here would leave nothing, so the text is kept from the cut onwards.
    QTest::newRow("one long line: its last 524,288 characters")
        << QString(QStringLiteral("Y") + QString(0x80000, QLatin1Char('z')))
        << QString(0x80000, QLatin1Char('z'));
}

void TestLogExport::copyText()
{
    QFETCH(QString, text);
    QFETCH(QString, copied);
    QCOMPARE(clipboardLogText(text), copied);
}

QTEST_GUILESS_MAIN(TestLogExport)
#include "test-log-export.moc"
