/*
 * Checks the interface's log files: where they lie, how lines are written, rolled over, expired
 * and read back, and what is recorded when the program terminates. Folders are redirected into a
 * temporary root once, and init() wipes settings and logs before each test, so the tests do not
 * depend on their order. ApplicationLog sends a line to its lineShown signal and, while recording
 * is on, to a file; the tests connect a text view to that signal and compare both ends. For the
 * terminate path the program starts itself again with a switch that main() handles.
 */
#include "gui/base/settings-keys.h"
#include "gui/base/text-translation.h"
#include "gui/shell/application-log.h"
#include "gui/shell/interface-logs.h"
#include "platform/emergency-record.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTextBlock>

#include <cstring>
#include <stdexcept>

namespace {

// Date and time to the second, one space, then the text, which is capture 1.
const QRegularExpression kFileLine(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d (.*)$"));

// A missing file reads as empty, so callers cannot tell it from an empty one; where that matters
// the tests ask QFileInfo::exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY only leaves this helper: the test is marked failed, but the caller carries on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// The lines of a log file, each ended by CR LF, with their time stamps checked
// and removed.
QStringList texts(const QString& path)
{
    const QString content = QString::fromUtf8(readAll(path));
    QStringList out;
    if (!content.isEmpty() && !content.endsWith(QStringLiteral("\r\n")))
        out << QStringLiteral("<no CR LF at the end>");
    // Skipping empty parts drops the piece after the last CR LF, and would also hide blank lines
    // inside the file.
    for (const QString& line : content.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const auto match = kFileLine.match(line);
        out << (match.hasMatch() ? match.captured(1) : QStringLiteral("<bad line> ") + line);
    }
    return out;
}

} // namespace

class TestInterfaceLogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void paths();
    void bootLogLine();
    void bootLogRollsOver_data();
    void bootLogRollsOver();
    void appendWithoutRecording();
    void appendWhileRecording();
    void openLogFolderClosed();
    void viewKeepsLastBlocks();
    void recordingSwitch_data();
    void recordingSwitch();
    void expiry_data();
    void expiry();
    void tail_data();
    void tail();
    void wholeFile();
    void terminateRecordFolder_data();
    void terminateRecordFolder();
    void terminatePath_data();
    void terminatePath();

private:
    QTemporaryDir root;
};

void TestInterfaceLogs::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    OrvoTest::isolateFolders(root);
    // A default QSettings finds its store by these two names, so they must be set before init()
    // clears it.
    QCoreApplication::setOrganizationName(OrvoSettings::kOrganizationName);
    QCoreApplication::setApplicationName(OrvoSettings::kApplicationName);
}

// QTest calls this before each test and each data row. It covers settings, the application log and
// the runtime folder; files lying directly in root, such as tail.log, stay.
void TestInterfaceLogs::init()
{
    QSettings().clear();
    QDir(root.filePath("data")).removeRecursively();
    QDir(root.filePath("runtime/orvo")).removeRecursively();
    uiRussian = 0;
}

void TestInterfaceLogs::paths()
{
    QCOMPARE(appLogDir(), root.filePath("data/ORVO/orvo-gui/log"));
    QCOMPARE(appLogPath(), root.filePath("data/ORVO/orvo-gui/log/orvo-gui.log"));
    QCOMPARE(tunnelLogPath(), root.filePath("programdata/tunnel-daemon.log"));
    QCOMPARE(bootLogPath(), root.filePath("runtime/orvo/orvo-gui-boot.log"));
    QCOMPARE(terminateLogPath(), root.filePath("runtime/orvo/orvo-gui-terminate.log"));
}

void TestInterfaceLogs::bootLogLine()
{
    bootLog(QStringLiteral("single instance: ok"));
    bootLog(QStringLiteral("ünï"));
    QCOMPARE(texts(bootLogPath()), (QStringList{"single instance: ok", "ünï"}));
    const QByteArray written = readAll(bootLogPath());
    QCOMPARE(written.count("\r\n"), 2);
    // Equal counts of LF and CR LF mean that no line ends in a bare LF.
    QCOMPARE(written.count('\n'), 2);
    // In Qt's permission bits 0x0070 is the group and 0x0007 is others, so nobody but the owner
    // may have access to the folder.
    QCOMPARE(QFile::permissions(root.filePath("runtime/orvo")) & 0x0077, QFileDevice::Permissions());
}

void TestInterfaceLogs::bootLogRollsOver_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("rolled");
    // The limit is 2 * 1024 * 1024 bytes; a file of exactly that size is still appended to, and
    // one more byte makes the next line start a new file.
    QTest::newRow("at the limit") << qint64(2097152) << false;
    QTest::newRow("one byte over") << qint64(2097153) << true;
}

void TestInterfaceLogs::bootLogRollsOver()
{
    QFETCH(qint64, size);
    QFETCH(bool, rolled);
    // Only here to make bootLog create the folder, without which writeFile could not open its
    // file; the line itself is overwritten.
    bootLog(QStringLiteral("make folder"));
    const QString path = bootLogPath();
    // size - 1 letters plus the LF make exactly size bytes.
    writeFile(path, QByteArray(size - 1, 'x') + '\n');
    writeFile(path + ".1", "older generation\n");
    bootLog(QStringLiteral("next"));
    if (rolled) {
        // The full file has taken the place of the older ".1", whose content is gone, and the new
        // file holds just the line that caused the roll.
        QCOMPARE(QFileInfo(path + ".1").size(), size);
        QCOMPARE(texts(path), QStringList{"next"});
    } else {
        QCOMPARE(readAll(path + ".1"), QByteArray("older generation\n"));
        QVERIFY(QFileInfo(path).size() > size);
        QVERIFY(readAll(path).startsWith(QByteArray(size - 1, 'x') + '\n'));
    }
}

void TestInterfaceLogs::appendWithoutRecording()
{
    ApplicationLog log;
    // Sent while nobody listens. The pattern below must match the view's whole text, so it also
    // proves that this line is not replayed to a view connected later.
    log.append(QStringLiteral("before the view"));
    QPlainTextEdit view;
    connect(&log, &ApplicationLog::lineShown, &view, &QPlainTextEdit::appendPlainText);
    log.append(QStringLiteral("x"));
    QVERIFY(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d x$")).match(view.toPlainText()).hasMatch());
    // With recording off not even the folder may appear.
    QVERIFY(!QFileInfo::exists(appLogDir()));
}

void TestInterfaceLogs::appendWhileRecording()
{
    QSettings().setValue(QStringLiteral("loggingEnabled"), true);
    ApplicationLog log;
    log.append(QStringLiteral("file only"));
    {
        // The inner scope destroys the view, which also drops its connection; the next append must
        // then reach the file alone.
        QPlainTextEdit view;
        connect(&log, &ApplicationLog::lineShown, &view, &QPlainTextEdit::appendPlainText);
        log.append(QStringLiteral("both"));
        QVERIFY(view.toPlainText().endsWith(QStringLiteral(" both")));
        // An empty document has one block as well, so this only says "one line" together with the
        // check above.
        QCOMPARE(view.blockCount(), 1);
    }
    log.append(QStringLiteral("view gone"));
    QCOMPARE(texts(appLogPath()), (QStringList{"file only", "both", "view gone"}));
    // The mask leaves out 0x0700, the bits Qt reports for the current user, and compares owner,
    // group and others: full access for the owner, none for the rest.
    QCOMPARE(QFile::permissions(appLogDir()) & 0x7077,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A folder an older version made readable by everyone is closed on the next line.
void TestInterfaceLogs::openLogFolderClosed()
{
    QSettings().setValue(QStringLiteral("loggingEnabled"), true);
    QVERIFY(QDir().mkpath(appLogDir()));
    // Adds read and enter rights for group and others to whatever the folder has, so the check
    // below fails if append leaves an existing folder as it is.
    QVERIFY(QFile::setPermissions(appLogDir(), QFile::permissions(appLogDir()) | QFile::ReadOther |
                                                   QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    ApplicationLog log;
    log.append(QStringLiteral("line"));
    QCOMPARE(QFile::permissions(appLogDir()) & 0x0077, QFileDevice::Permissions());
}

void TestInterfaceLogs::viewKeepsLastBlocks()
{
    QPlainTextEdit view;
    view.setMaximumBlockCount(ApplicationLog::kViewBlocks); // as the log page caps its view
    ApplicationLog log;
    connect(&log, &ApplicationLog::lineShown, &view, &QPlainTextEdit::appendPlainText);
    for (int i = 0; i < 450; ++i)
        log.append(QString::number(i));
    QCOMPARE(view.blockCount(), 400);
    QVERIFY(view.document()->firstBlock().text().endsWith(QStringLiteral(" 50")));
}

void TestInterfaceLogs::recordingSwitch_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("russian");
    QTest::addColumn<QString>("line");
    QTest::newRow("off") << false << 0 << QString();
    QTest::newRow("on") << true << 0 << "log recording enabled";
    QTest::newRow("on in russian") << true << 1 << "запись логов включена";
}

void TestInterfaceLogs::recordingSwitch()
{
    QFETCH(bool, on);
    QFETCH(int, russian);
    QFETCH(QString, line);
    uiRussian = russian;
    QPlainTextEdit view;
    ApplicationLog log;
    connect(&log, &ApplicationLog::lineShown, &view, &QPlainTextEdit::appendPlainText);
    // One second of slack, so that a date stored without its milliseconds does not look older than
    // the start.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    log.setLoggingEnabled(on);
    QSettings settings;
    QCOMPARE(settings.value("loggingEnabled").toBool(), on);
    const QDateTime since = settings.value("logEnableDate").toDateTime();
    // Switching on stores the date that expiry later counts from; after switching off there must
    // be no valid date.
    QCOMPARE(since.isValid(), on);
    if (on) QVERIFY(since >= before && since <= QDateTime::currentDateTime());
    QCOMPARE(texts(appLogPath()), line.isEmpty() ? QStringList() : QStringList{line});
    // The view's lines start with the time and a space; section() from field 1 drops the time and
    // keeps the rest, spaces included. For "off" both sides are empty.
    QCOMPARE(view.toPlainText().section(QLatin1Char(' '), 1), line);
}

void TestInterfaceLogs::expiry_data()
{
    QTest::addColumn<QVariant>("enabled");
    QTest::addColumn<QVariant>("since");
    QTest::addColumn<bool>("stillOn");
    const QDateTime now = QDateTime::currentDateTime();
    QTest::newRow("13 days") << QVariant(true) << QVariant(now.addDays(-13)) << true;
    // Exactly 14 days is already over, since the clock has moved on a little by the time the row
    // runs.
    QTest::newRow("14 days") << QVariant(true) << QVariant(now.addDays(-14)) << false;
    QTest::newRow("a year") << QVariant(true) << QVariant(now.addYears(-1)) << false;
    // Without a date the age is unknown, and recording stays on.
    QTest::newRow("no date") << QVariant(true) << QVariant() << true;
    QTest::newRow("off") << QVariant(false) << QVariant(now.addDays(-30)) << false;
    QTest::newRow("absent") << QVariant() << QVariant() << false;
}

void TestInterfaceLogs::expiry()
{
    QFETCH(QVariant, enabled);
    QFETCH(QVariant, since);
    QFETCH(bool, stillOn);
    {
        // The scope ends this object before expiry runs, and its destructor writes pending changes
        // out.
        QSettings settings;
        if (enabled.isValid()) settings.setValue("loggingEnabled", enabled);
        if (since.isValid()) settings.setValue("logEnableDate", since);
    }
    QDir().mkpath(appLogDir());
    writeFile(appLogPath(), "old\n");
    const bool expired = expireLogRecording();
    const bool wasOn = enabled.toBool();
    // True is returned only when this call switched recording off. "off" with a date 30 days old
    // returns false and, as checked below, keeps its file.
    QCOMPARE(expired, wasOn && !stillOn);
    QSettings settings;
    QCOMPARE(settings.value("loggingEnabled", false).toBool(), stillOn);
    if (expired) QVERIFY(!settings.value("logEnableDate").toDateTime().isValid());
    QCOMPARE(QFileInfo::exists(appLogPath()), !expired);
}

void TestInterfaceLogs::tail_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("expected");
    const QByteArray lines = "ab\ncdef\ngh\n";
    QTest::newRow("small file whole") << QByteArray("0123456789") << qint64(100) << "0123456789";
    // The three lines take 3 + 5 + 3 = 11 bytes, so nothing is cut and no first line is dropped.
    QTest::newRow("limit equals size") << lines << qint64(11) << QString::fromUtf8(lines);
    QTest::newRow("cut at a line start") << lines << qint64(3) << "gh\n";
    // The last 4 bytes start at the LF that ends "cdef"; this remnant is dropped and the text
    // begins at "gh". With 3 bytes the cut already falls on a line start and nothing is lost.
    QTest::newRow("cut inside a line") << lines << qint64(4) << "gh\n";
    QTest::newRow("two lines") << lines << qint64(8) << "cdef\ngh\n";
    // "aé€" is 61 C3 A9 E2 82 AC: the last 2 bytes start inside the euro sign.
    QTest::newRow("cut inside a character") << QByteArray("a\xC3\xA9\xE2\x82\xAC") << qint64(2) << "";
    QTest::newRow("cut before a character") << QByteArray("a\xC3\xA9\xE2\x82\xAC") << qint64(3) << "€";
    // The last 4 bytes start with A9, the second half of "é", which is skipped. There is no LF to
    // move on to, so the rest of the broken line is kept.
    QTest::newRow("cut inside the first") << QByteArray("a\xC3\xA9\xE2\x82\xAC") << qint64(4) << "€";
    // The file has 10 bytes, so the last 6 start between the CR and LF of "one"; the stray LF
    // goes, while the CR LF after "two" stays.
    QTest::newRow("crlf kept") << QByteArray("one\r\ntwo\r\n") << qint64(6) << "two\r\n";
    QTest::newRow("zero") << lines << qint64(0) << "";
    QTest::newRow("negative") << lines << qint64(-5) << "";
}

void TestInterfaceLogs::tail()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, limit);
    QFETCH(QString, expected);
    const QString path = root.filePath("tail.log");
    writeFile(path, content);
    QCOMPARE(readFileTail(path, limit), expected);
    QCOMPARE(readFileTail(root.filePath("missing.log"), limit), QString());
}

void TestInterfaceLogs::wholeFile()
{
    const QString path = root.filePath("whole.log");
    writeFile(path, "a\r\nb\xFF\n");
    // FF is never valid in UTF-8 and decodes to U+FFFD; line ends come back unchanged.
    QCOMPARE(readFile(path), QString::fromUtf16(u"a\r\nb\uFFFD\n"));
    QCOMPARE(readFile(root.filePath("missing.log")), QString());
}

void TestInterfaceLogs::terminateRecordFolder_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("written");
    // The slash and the 22-character file name add 23, so the full path has 250 characters here
    // and 251 in the next row, where no record may be written.
    QTest::newRow("227 characters") << 227 << true;
    QTest::newRow("228 characters") << 228 << false;
    QTest::newRow("empty") << 0 << false;
}

void TestInterfaceLogs::terminateRecordFolder()
{
    QFETCH(int, length);
    QFETCH(bool, written);
    QString folder;
    if (length > 0) {
        folder = root.filePath("t");
        // Pads the name until the whole path has the wanted length, so the temporary root's own
        // path must be shorter than that.
        folder += QString(length - folder.size(), QLatin1Char('x'));
        QVERIFY(QDir().mkpath(folder));
    }
    OrvoPlatform::prepareEmergencyRecord(QFile::encodeName(folder), "orvo-gui-terminate.log");
    emergencyLog("terminate");
    // Clears the prepared path before the first check, since a failing check would return and
    // leave this folder set for later tests.
    OrvoPlatform::prepareEmergencyRecord(QByteArray(), "");
    const QByteArray record = readAll(folder + "/orvo-gui-terminate.log");
    QCOMPARE(!record.isEmpty(), written);
    if (!written) return;
    QVERIFY(!record.contains('\r'));
    const QList<QByteArray> lines = record.split('\n');
    QCOMPARE(lines.constFirst(), QByteArray("===== terminate ====="));
    QVERIFY(
        QRegularExpression("^exe-base 0x[0-9A-F]{16}$").match(QString::fromLatin1(lines.at(1))).hasMatch());
    // With one frame the split gives four parts, and 4 - 3 = 1.
    const qsizetype frames = lines.size() - 3; // banner, base and the empty rest after the last LF
    QVERIFY(frames >= 1 && frames <= 16);
    for (int i = 0; i < frames; ++i) {
        const QString expected = QStringLiteral("^  #%1 0x[0-9A-F]{16}$").arg(i);
        QVERIFY(QRegularExpression(expected).match(QString::fromLatin1(lines.at(2 + i))).hasMatch());
    }
    QVERIFY(lines.constLast().isEmpty());
}

void TestInterfaceLogs::terminatePath_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("record");
    QTest::newRow("uncaught exception") << "--throw" << true;
    QTest::newRow("abort") << "--abort" << false;
}

// A child copy of this program fails on purpose; it must end with 3 at once.
void TestInterfaceLogs::terminatePath()
{
    QFETCH(QString, how);
    QFETCH(bool, record);
    QFile::remove(terminateLogPath());
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {how});
    QVERIFY(child.waitForFinished(10000));
    // An abort that nobody handles ends a process by a signal, which QProcess reports as
    // CrashExit, so this shows the handler ended it by a regular exit.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 3);
    const QByteArray written = readAll(terminateLogPath());
    // An uncaught exception must leave a record that opens with the banner and the base address;
    // after a plain abort there must be no such record.
    QCOMPARE(written.startsWith("===== terminate =====\nexe-base 0x"), record);
}

// Written out instead of QTEST_MAIN because the two child modes must be handled before
// QApplication and QTest see the arguments. Otherwise the child would run the tests itself.
int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--throw") == 0) {
        installTerminateHandlers();
        throw std::runtime_error("nobody catches this");
    }
    if (argc == 2 && std::strcmp(argv[1], "--abort") == 0) {
        installTerminateHandlers();
        std::abort();
    }
    QApplication app(argc, argv);
    TestInterfaceLogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "test-interface-logs.moc"
